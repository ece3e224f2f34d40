/*
 * Draws one entry of the bridge history as a card, from a row whose texts, icons and links are
 * already worked out. The constructor lays out the time and status on top and, below, a source and
 * a destination block with the icons between them. Both blocks come from block(), which reads the
 * stored m_row, so that member has to be set before the layout is built. A tap on a block hands
 * its explorer link to onOpen. paintEvent only fills the background; the child widgets draw the
 * content over it.
 */
#include "app/modules/convert/bridge/BridgeTrxItemView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

namespace bridge_rows {
// The switch has no default, so a compiler that checks enum switches can point out a colour added
// later. Gold leaves the switch and shares the final return, which also keeps a value outside the
// enum from running off the end.
QColor colourOf(StatusColour colour)
{
    const auto &t = brevane_theme::theme();
    switch (colour) {
    case StatusColour::Primary:
        return t.colorScheme.primary;
    case StatusColour::Green:
        return AppColors::green1;
    case StatusColour::Error:
        return t.colorScheme.error;
    case StatusColour::Gold:
        break;
    }
    return AppColors::appGolden;
}
} // namespace bridge_rows

BridgeTrxItemView::BridgeTrxItemView(const bridge_rows::HistoryRow &row, bool first, std::function<void(QString)> onOpen,
                                     QWidget *parent)
    : QWidget(parent), m_row(row)
{
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("bridgeTrxItem"));
    auto *outer = new QVBoxLayout(this);
    // The first item gets twice the top margin, 1 + 1 units instead of 1, to stand clear of what
    // is above the list.
    outer->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1) + (first ? ui::Sizes::hPx(1) : 0), ui::Sizes::wPx(2),
                              ui::Sizes::hPx(1));
    outer->setSpacing(ui::Sizes::hPx(1));

    auto *top = new QHBoxLayout();
    top->addWidget(ui::textLabel(row.timeText, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), this));
    top->addStretch(1);
    m_status = ui::textLabel(row.status.text,
                             t.text(TextRole::bodySmall).withColor(bridge_rows::colourOf(row.status.colour)), this);
    m_status->setObjectName(QStringLiteral("bridgeTrxStatus"));
    top->addWidget(m_status);
    // Compared by the shown text, so this word must stay the same as the one statusOf gives for
    // "0" and "1"; otherwise the busy sign disappears.
    if (row.status.text == QLatin1String("Active")) {
        top->addSpacing(ui::Sizes::wPx(1));
        auto *busy = new ui::Flickr(ui::Sizes::hPx(2), this);
        busy->setObjectName(QStringLiteral("bridgeTrxActive"));
        top->addWidget(busy);
    }
    outer->addLayout(top);

    auto *bottom = new QHBoxLayout();
    bottom->setSpacing(ui::Sizes::wPx(1));
    m_source = block(true, onOpen);
    // Both blocks have a stretch of 1, so they share the spare width equally and the icons stay in
    // the middle when the names differ in length.
    bottom->addWidget(m_source, 1);
    const int icon = ui::Sizes::hPx(3.2);
    bottom->addWidget(CachedImage::coinIcon(row.sourceIcon, row.sourceToken, icon, icon));
    bottom->addWidget(AssetsImagesGen::transferIndicator.svg({.height = 14, .width = 40}));
    bottom->addWidget(CachedImage::coinIcon(row.destinationIcon, row.destinationToken, icon, icon));
    m_destination = block(false, onOpen);
    bottom->addWidget(m_destination, 1);
    // The icons were created without a parent; adding this layout to the widget's own makes them
    // its children.
    outer->addLayout(bottom);
}

QWidget *BridgeTrxItemView::block(bool source, std::function<void(QString)> onOpen)
{
    const auto &t = brevane_theme::theme();
    const QString link = source ? m_row.sourceLink : m_row.destinationLink;
    // Without a link the area gets an empty function, so there is no handler to call. The link is
    // captured by value because the tap comes long after this method has returned.
    auto *area = new ui::TapArea(
        link.isEmpty() ? std::function<void()>{} : [onOpen, link] { onOpen(link); }, this);
    area->setObjectName(source ? QStringLiteral("bridgeTrxSource") : QStringLiteral("bridgeTrxDestination"));
    const Qt::Alignment align = source ? Qt::AlignLeft : Qt::AlignRight;
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::Sizes::hPx(0.3));

    // The stretch goes after the content for the source and before it for the destination, so the
    // two blocks mirror each other and sit against the card's outer edges.
    auto *title = new QHBoxLayout();
    if (!source)
        title->addStretch(1);
    title->addWidget(ui::textLabel(source ? QStringLiteral("Source") : QStringLiteral("Destination"),
                                   t.text(TextRole::labelSmall).withColor(t.colorScheme.onSurface), area));
    // The arrow depends on the same test as the tap handler, so it appears only where a tap opens
    // something.
    if (!link.isEmpty()) {
        QWidget *open = AssetsImagesGen::arrowUpTilt.svg({.colorFilter = t.colorScheme.primary, .height = 12, .width = 12},
                                                         area);
        open->setObjectName(QStringLiteral("bridgeTrxOpen"));
        title->addWidget(open);
    }
    if (source)
        title->addStretch(1);
    column->addLayout(title);
    column->addWidget(ui::textLabel(source ? m_row.sourceName : m_row.destinationName, t.text(TextRole::bodyMedium), area),
                      0, align);
    auto *amount = new QHBoxLayout();
    amount->setSpacing(0);
    if (!source)
        amount->addStretch(1);
    // Both sides show the same amount; only the token after it differs.
    amount->addWidget(ui::CUtil::fiatAmountValueText(area, QString(), m_row.amount));
    amount->addWidget(ui::textLabel(QLatin1Char(' ') + (source ? m_row.sourceToken : m_row.destinationToken),
                                    t.text(TextRole::labelMedium), area));
    if (source)
        amount->addStretch(1);
    column->addLayout(amount);
    return area;
}

void BridgeTrxItemView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The card ends a little above the widget's lower edge, which leaves a gap to the next item.
    // If hPx(0.5) is 4, a widget 100 high gets a card 96 high.
    card.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -ui::Sizes::hPx(0.5)), 8, 8);
    p.fillPath(card, brevane_theme::theme().colorScheme.surface);
}
