#pragma once
// The receive dialog's body: the title with a close icon, the address's QR
// code in a light square, a hint and a chip with the short address that
// copies the full one when tapped. The close icon runs `onClose` (closes the
// dialog when absent).
#include <QString>

#include <functional>

#include "ui/dialogs/DialogCard.h"

namespace ui {

class QrCodeView;
class TapArea;

class ReceiveView : public DialogCard
{
    Q_OBJECT
public:
    ReceiveView(const QString &address, std::function<void()> onClose, std::function<void()> onCopy,
                QWidget *parent = nullptr);

    QrCodeView *qrCode() const { return m_qr; }
    TapArea *addressChip() const { return m_chip; }

private:
    QrCodeView *m_qr;
    TapArea *m_chip;
};

} // namespace ui
