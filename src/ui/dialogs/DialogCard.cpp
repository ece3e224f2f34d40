/*
 * Gives dialog bodies their rounded background and a way to close the overlay layer around them,
 * found by searching from the card at the moment of the call.
 */
#include "ui/dialogs/DialogCard.h"

#include <QPainter>
#include <QPointer>

#include "ui/overlay/OverlayHost.h"
#include "ui/theme/ThemeData.h"

namespace ui {

DialogCard::DialogCard(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void DialogCard::closeLayer()
{
    // A card outside any layer has no entry, and nothing happens.
    if (OverlayEntry *entry = OverlayEntry::enclosing(this))
        entry->close();
}

std::function<void()> DialogCard::orCloseLayer(std::function<void()> action)
{
    if (action)
        return action;
    // The returned callback may outlive the card; the QPointer then turns null and the call does
    // nothing.
    QPointer<DialogCard> self(this);
    return [self] {
        if (self)
            self->closeLayer();
    };
}

void DialogCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(brevane_theme::theme().colorScheme.surface);
    p.drawRoundedRect(rect(), 10, 10);
}

} // namespace ui
