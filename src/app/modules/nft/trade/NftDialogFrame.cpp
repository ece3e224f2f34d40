/*
 * Draws the card shared by the NFT dialogs and opens it as a layer of the overlay host. The
 * constructor builds the header and an empty column, which derived dialogs fill through body().
 * openDialog then picks the host, refuses while another dialog is on top, and otherwise pushes the
 * card and connects the closing callback. Callers give up the card with that call, whether it
 * opens or not.
 */
#include "app/modules/nft/trade/NftDialogFrame.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/modules/nft/NftSizes.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/TextLabel.h"

using nft_sizes::ofHeight;
using nft_sizes::ofWidth;

namespace nft_trade {

NftDialogCard::NftDialogCard(const QString &title, QWidget *parent) : QWidget(parent)
{
    // Leaves the corners outside the rounded shape see-through; paintEvent fills the rest.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(ofWidth(60));
    const auto &t = brevane_theme::theme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ofWidth(2), ofHeight(2), ofWidth(2), ofHeight(2));
    column->setSpacing(ofHeight(1));
    auto *header = new QHBoxLayout();
    const int side = ofHeight(2);
    auto *spacer = new QWidget(this);
    header->addWidget(spacer);
    QLabel *heading = ui::textLabel(title, t.text(brevane_theme::TextRole::titleMedium), this);
    heading->setObjectName(QStringLiteral("nftDialogTitle"));
    heading->setAlignment(Qt::AlignCenter);
    header->addWidget(heading, 1);
    auto *close = new ui::IconButton(AssetsImagesGen::clear.resource(), side, t.colorScheme.onSurface, this);
    close->setObjectName(QStringLiteral("nftDialogClose"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        // The layer is looked up at the click because the card is built before it is pushed. A
        // card outside any layer ignores the click.
        if (ui::OverlayEntry *entry = ui::OverlayEntry::enclosing(this))
            entry->close();
    });
    header->addWidget(close);
    spacer->setFixedSize(close->sizeHint()); // keeps the title centred
    column->addLayout(header);
    m_body = new QVBoxLayout();
    m_body->setSpacing(ofHeight(1));
    column->addLayout(m_body);
}

// With a translucent background nothing else paints the card's surface, so it has to be filled
// here, beneath the child widgets.
void NftDialogCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(card, brevane_theme::theme().colorScheme.background);
}

ui::OverlayEntry *openDialog(QWidget *context, NftDialogCard *card, std::function<void()> onClosed)
{
    ui::OverlayHost *host = context ? ui::OverlayHost::of(context) : ui::OverlayHost::primary();
    // A refused card was never handed to a host, so it is deleted here. After a null result the
    // caller must not touch its card pointer.
    if (!host || host->isDialogOnTop()) {
        delete card;
        return nullptr;
    }
    ui::OverlayEntry *entry = host->push(card, ui::OverlayOptions::dialog(true, true, true));
    // The closing value is dropped, so the callback cannot tell a confirmed dialog from a
    // dismissed one.
    if (onClosed)
        QObject::connect(entry, &ui::OverlayEntry::closed, entry, [onClosed](const QVariant &) { onClosed(); });
    return entry;
}

} // namespace nft_trade
