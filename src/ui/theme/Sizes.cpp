/*
 * Keeps the last usable window size in one static and turns relative units into pixels from it at
 * each call.
 */
#include "ui/theme/Sizes.h"

#include <algorithm>

namespace ui {

namespace {
QSize &current()
{
    static QSize size(1000, 600);
    return size;
}
} // namespace

void Sizes::record(QSize windowSize)
{
    // A zero or negative side is ignored, so the units never drop to 0.
    if (windowSize.width() > 0 && windowSize.height() > 0)
        current() = windowSize;
}

QSize Sizes::recorded()
{
    return current();
}

qreal Sizes::w(qreal n)
{
    const QSize s = current();
    return n * std::min(s.width(), s.height()) / 100.0;
}

qreal Sizes::h(qreal n)
{
    const QSize s = current();
    return n * std::max(s.width(), s.height()) / 100.0;
}

qreal Sizes::sp(qreal n)
{
    return w(n) / 3.0;
}

} // namespace ui
