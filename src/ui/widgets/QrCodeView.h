#pragma once
// A QR code of a text (automatic version, error correction L): black square
// modules on a transparent background, scaled to fill the widget's square.
#include <QWidget>

#include <vector>

namespace ui {

class QrCodeView : public QWidget
{
    Q_OBJECT
public:
    explicit QrCodeView(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // Modules per side; 0 when the text could not be encoded.
    int moduleCount() const { return m_side; }
    bool isDark(int x, int y) const { return m_modules[std::size_t(y) * m_side + x]; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_side = 0;
    std::vector<bool> m_modules; // row by row
};

} // namespace ui
