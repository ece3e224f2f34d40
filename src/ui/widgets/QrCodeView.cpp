/*
 * Encodes the text once, in the constructor, and keeps a copy of the module grid that paintEvent
 * draws at whatever size the widget has. If encoding fails, m_side stays 0 and nothing is painted.
 */
#include "ui/widgets/QrCodeView.h"

#include <QPainter>

#include <qrencode.h>

#include "core/common/Log.h"

namespace ui {

QrCodeView::QrCodeView(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest size that fits; the last argument keeps upper
    // and lower case apart.
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code) {
        Log::write(QStringLiteral("QR Code :: cannot encode a text of %1 bytes").arg(utf8.size()));
        return;
    }
    m_side = code->width;
    m_modules.resize(std::size_t(m_side) * m_side);
    for (std::size_t i = 0; i < m_modules.size(); ++i)
        m_modules[i] = code->data[i] & 1; // bit 0: dark module
    // The result is ours to free, and its data is gone afterwards, hence the copy above.
    QRcode_free(code);
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    if (m_side == 0)
        return;
    QPainter p(this);
    // Whole pixels per module, so every module has the same size on screen.
    const int module = std::max(1, std::min(width(), height()) / m_side);
    // Centres what whole pixels leave over: 33 modules in 200 px get 6 px each, 198 in all, so
    // drawing starts at 1.
    const QPoint origin((width() - module * m_side) / 2, (height() - module * m_side) / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int y = 0; y < m_side; ++y) {
        for (int x = 0; x < m_side; ++x) {
            if (isDark(x, y))
                p.drawRect(origin.x() + x * module, origin.y() + y * module, module, module);
        }
    }
}

} // namespace ui
