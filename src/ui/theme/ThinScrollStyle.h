#pragma once
// The application's style: Fusion, with the theme's slim scroll bars (a
// 6 px track that draws nothing but a rounded handle in the outline colour,
// no arrow buttons) and its tool tips (the palette's tool tip colours in a
// frame of the outline colour). Drawn by the style
// rather than an application style sheet: a sheet made every widget of
// every screen go through the style sheet machinery when it was shown or
// moved to another parent, which was most of what building a screen cost.
#include <QProxyStyle>

namespace brevane_theme {

class ThinScrollStyle : public QProxyStyle
{
public:
    static constexpr int kExtent = 6;
    static constexpr int kHandleMin = 24;

    ThinScrollStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

} // namespace brevane_theme
