#pragma once
// The framed box of most screens: a dark body lightly tinted with `color`
// and a 1 px rim that shines in `color` towards the bottom-left corner.
#include <QColor>
#include <QMargins>
#include <QWidget>

#include <optional>

namespace ui {

// The amber of warning cards and boxes (the other coloured frames are in the
// theme's error colour).
inline const QColor kWarningColor = QColor::fromRgba(0xFFFFD33D);

struct MainCardOptions
{
    std::optional<QColor> color = std::nullopt;     // primary when absent
    std::optional<QMargins> margin = std::nullopt;  // 4 %w left and right when absent
    std::optional<QMargins> padding = std::nullopt; // 4 %w left/right, 1 %h top/bottom when absent
    std::optional<int> width = std::nullopt;
};

class MainCard : public QWidget
{
    Q_OBJECT
public:
    using Options = MainCardOptions;
    explicit MainCard(QWidget *child, const Options &options = {}, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    QMargins margin() const { return m_margin; }
    QMargins padding() const { return m_padding; }
    static QMargins defaultMargin();
    static QMargins defaultPadding();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QMargins m_margin;
    QMargins m_padding;
};

} // namespace ui
