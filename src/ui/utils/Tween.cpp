/*
 * Animates a number to its target, or sets it at once, depending on the time and distance to
 * cover.
 */
#include "ui/utils/Tween.h"

#include <QVariantAnimation>
#include <QtGlobal>

namespace ui {

bool tweenTo(QVariantAnimation *animation, double from, double to, int ms, const std::function<void(double)> &apply)
{
    animation->stop();
    // qFuzzyCompare is unreliable near 0, so both sides are shifted by 1.
    if (ms <= 0 || qFuzzyCompare(from + 1, to + 1)) {
        apply(to);
        return false;
    }
    animation->setDuration(ms);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
    return true;
}

} // namespace ui
