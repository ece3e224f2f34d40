#pragma once
// Pieces the node's sign-in dialogs share: the dialog body, its column with
// the title row and the close cross, a text field, the error line and Submit.
#include <QString>
#include <QWidget>

#include <functional>

#include "ui/dialogs/DialogCard.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace node_signin {

// A dialog body 44 % of the window wide: room for the captcha box (36 %) and its refresh button.
class SignInCard : public ui::DialogCard
{
    Q_OBJECT
public:
    explicit SignInCard(QWidget *parent = nullptr);
};

QWidget *titleRow(const QString &title, std::function<void()> onClose, QWidget *parent);
// The column every node dialog lays its rows in: the body's margins, `spacing`
// (in Sizes::hPx units) between rows, and the title row first, whose cross
// runs `onClose`, or closes the layer when that is empty.
QVBoxLayout *dialogColumn(ui::DialogCard *card, const QString &title, double spacing = 1.5,
                          std::function<void()> onClose = {});
QLineEdit *textField(const QString &hint, const QString &name, QWidget *parent);
QLabel *errorLine(QWidget *parent);
QPushButton *submitButton(QWidget *parent);
// Puts `text` into the field without moving the cursor when it already holds it.
void showText(QLineEdit *field, const QString &text);

} // namespace node_signin
