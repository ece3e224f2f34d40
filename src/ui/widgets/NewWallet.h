#pragma once
// The "Add Account" card at the end of the wallet list; the whole card is
// one tap target.
#include <QMargins>

#include "ui/widgets/TapArea.h"

namespace ui {

class NewWallet : public TapArea
{
    Q_OBJECT
public:
    NewWallet(std::function<void()> onTap, QMargins margin, QMargins padding, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMargins m_margin;
};

} // namespace ui
