#pragma once
// The size a picture takes when a caller may give its width, its height,
// both or neither: both are taken as given, one alone keeps the picture's
// proportions, neither gives its own size (24 x 24 when it has none).
#include <QSize>
#include <QtGlobal>

#include <optional>

namespace ui {

inline QSize pictureSize(QSize natural, std::optional<int> width, std::optional<int> height)
{
    if (natural.isEmpty())
        natural = QSize(24, 24);
    if (width && height)
        return {*width, *height};
    if (width)
        return {*width, qRound(*width * qreal(natural.height()) / natural.width())};
    if (height)
        return {qRound(*height * qreal(natural.width()) / natural.height()), *height};
    return natural;
}

} // namespace ui
