/*
 * Lays out one transfer as a two-column grid on a rounded card it paints itself. The texts are set
 * once in the constructor from a finished TrxRow, so a changed transfer needs a new view. The tap
 * handler goes to the TapArea base, and the row is kept for row().
 */
#include "app/modules/nft/detail/NftTrxItemView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "app/modules/nft/NftSizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;
using nft_sizes::ofHeight;
using nft_sizes::ofWidth;

NftTrxItemView::NftTrxItemView(const nft_detail::TrxRow &row, std::function<void()> onTap, QWidget *parent)
    : ui::TapArea(std::move(onTap), parent), m_row(row)
{
    setObjectName(QStringLiteral("nftTrxItem"));
    // The hand cursor appears only where a tap has something to open; the handler itself is
    // installed in both cases.
    if (!row.link.isEmpty())
        setCursor(Qt::PointingHandCursor);
    const auto &t = brevane_theme::theme();
    auto *grid = new QGridLayout(this);
    const int pad = ofWidth(2);
    grid->setContentsMargins(pad, pad, pad, pad);
    grid->setVerticalSpacing(ofHeight(1) / 2);
    const auto small = t.text(TextRole::labelSmall);
    const auto value = t.text(TextRole::labelMedium);
    grid->addWidget(ui::textLabel(row.number, value, this), 0, 0);
    QLabel *date = ui::textLabel(row.date, small, this);
    date->setAlignment(Qt::AlignRight);
    grid->addWidget(date, 0, 1);
    // Grid row 1 holds no widget: its minimum height parts the number and date from the captions
    // below.
    grid->setRowMinimumHeight(1, ofHeight(1));
    grid->addWidget(ui::textLabel(QStringLiteral("Trx Hash"), small, this), 2, 0);
    QLabel *methodCaption = ui::textLabel(QStringLiteral("Method Name"), small, this);
    methodCaption->setAlignment(Qt::AlignRight);
    grid->addWidget(methodCaption, 2, 1);
    grid->addWidget(ui::textLabel(row.shortHash, value, this), 3, 0);
    QLabel *method = ui::textLabel(row.method, value, this);
    method->setAlignment(Qt::AlignRight);
    grid->addWidget(method, 3, 1);
}

void NftTrxItemView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Follows the widget's current size, as the path is built anew on each paint.
    card.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(card, brevane_theme::theme().colorScheme.surface);
}
