/*
 * Turns the asset handles into widgets and pixmaps by passing the bundle path, or for an animation
 * the bare file name, to the picture classes.
 */
#include "ui/assets/AssetGen.h"

#include <QFileInfo>

#include "ui/assets/AssetImage.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/assets/SvgIcon.h"

ui::SvgIcon *SvgGenImage::svg(const Options &options, QWidget *parent) const
{
    return new ui::SvgIcon(resource(), options.colorFilter, options.width, options.height, parent);
}

QPixmap SvgGenImage::pixmap(QSize size, std::optional<QColor> tint, qreal dpr) const
{
    return ui::renderSvg(resource(), size, tint, dpr);
}

ui::AssetImage *AssetGenImage::image(const Options &options, QWidget *parent) const
{
    return new ui::AssetImage(resource(), options.width, options.height, parent);
}

QPixmap AssetGenImage::pixmap() const
{
    return QPixmap(resource());
}

QString LottieGenAnim::name() const
{
    return QFileInfo(path()).completeBaseName();
}

ui::PaintedAnimation *LottieGenAnim::anim(int height, const Options &options, QWidget *parent) const
{
    // The width falls back to the height, so a height of 60 with no width gives a 60 x 60 box.
    return new ui::PaintedAnimation(name(), height, options.width.value_or(height), options.repeat, parent);
}
