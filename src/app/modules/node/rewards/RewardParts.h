#pragma once
// Pieces the rewards dialogs share beside the sign-in dialogs' (title row,
// text field, error line): a card of a given share of the window's width, a
// field with its paste icon, and the row of two buttons.
#include <QString>
#include <QWidget>

#include <functional>

#include "ui/dialogs/DialogCard.h"

class QLineEdit;
class QPushButton;

namespace node_rewards {

class RewardCard : public ui::DialogCard
{
    Q_OBJECT
public:
    // `widthShare`: of the window's width (0.6 = 60 %).
    explicit RewardCard(double widthShare, QWidget *parent = nullptr);
};

// The field with the paste icon ("pasteButton" + the field's name) at its right.
QWidget *withPaste(QLineEdit *field, std::function<void()> onPaste, QWidget *parent);
// An obscured field.
QLineEdit *passwordField(const QString &hint, const QString &name, QWidget *parent);
// The left button (outlined) and the right one (filled), each half the row.
QWidget *buttonRow(QPushButton *left, QPushButton *right, QWidget *parent);
QPushButton *outlinedButton(const QString &text, const QString &name, QWidget *parent);
QPushButton *actionButton(const QString &text, const QString &name, QWidget *parent);

} // namespace node_rewards
