#pragma once
// The transaction-complete dialog's body: the title with a close icon, the
// done animation played once, a note and the explorer button. The close
// icon runs `onClose` (closes the dialog when absent); the button runs
// `onExplorer` and the dialog stays.
#include <QString>

#include <functional>
#include <optional>

#include "ui/dialogs/DialogCard.h"

class QLabel;
class QPushButton;

namespace ui {

class TrxCompleteView : public DialogCard
{
    Q_OBJECT
public:
    // `content` replaces the default note when given. `onExplorer` absent:
    // the button is shown disabled.
    TrxCompleteView(const QString &title, const std::optional<QString> &content, std::function<void()> onClose,
                    std::function<void()> onExplorer, QWidget *parent = nullptr);

    static QString defaultNote();

    QPushButton *explorerButton() const { return m_explorer; }

private:
    QPushButton *m_explorer;
};

} // namespace ui
