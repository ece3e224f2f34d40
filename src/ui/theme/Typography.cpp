/*
 * Builds the text tables by filling one scale with a given colour, once per colour in a static,
 * and turns a TextStyle into a QFont. The font does not carry the colour, so whoever draws the
 * text has to apply it separately.
 */
#include "ui/theme/Typography.h"

namespace brevane_theme {

QFont TextStyle::font() const
{
    QFont f;
    f.setFamilies({kFontFamily, kFallbackFontFamily});
    f.setPixelSize(pixelSize);
    // Cast without conversion, so weight must already be on QFont's own scale.
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

TextTheme typography2018(const QColor &color)
{
    auto s = [&color](int px, int weight, qreal spacing) { return TextStyle{px, weight, spacing, color, false}; };
    // The order must match TextRole, whose value is the index: bodyMedium is 10, so it gets 14 px,
    // weight 400, spacing 0.25.
    return TextTheme{{
        s(96, 300, -1.5), s(60, 300, -0.5), s(48, 400, 0),   // display
        s(40, 400, 0.25), s(34, 400, 0.25), s(24, 400, 0),   // headline
        s(20, 500, 0.15), s(16, 400, 0.15), s(14, 500, 0.1), // title
        s(16, 400, 0.5), s(14, 400, 0.25), s(12, 400, 0.4),  // body
        s(14, 500, 1.25), s(11, 400, 1.5), s(10, 400, 1.5),  // label
    }};
}

const TextTheme &whiteTextTheme()
{
    static const TextTheme theme = typography2018(Qt::white);
    return theme;
}

const TextTheme &blackTextTheme()
{
    static const TextTheme theme = typography2018(Qt::black);
    return theme;
}

const TextTheme &darkPrimaryTextTheme()
{
    static const TextTheme theme = typography2018(QColor::fromRgba(0xFFFF7425));
    return theme;
}

} // namespace brevane_theme
