/*
 * Presents one address in two forms, both made once in the constructor: the QR code carries it in
 * full, while the chip below shows a short form. Closing and copying are left to the caller's
 * callbacks, though an empty onClose falls back to closing the dialog's layer. A tap on the chip
 * only runs onCopy, which receives no address, so the caller must supply the full text itself.
 */
#include "ui/dialogs/ReceiveView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/i18n/AppTranslation.h"
#include "core/utils/Web3Utils.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/QrCodeView.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

using brevane_theme::TextRole;

ReceiveView::ReceiveView(const QString &address, std::function<void()> onClose, std::function<void()> onCopy,
                         QWidget *parent)
    : DialogCard(parent)
{
    const auto &t = brevane_theme::theme();
    const QMargins inset = dialogInsetPadding();
    // Leaves the standard dialog inset free at both sides: a 1000 px window with insets of 40 px
    // gives a 920 px card.
    setFixedWidth(Sizes::recorded().width() - inset.left() - inset.right());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Sizes::wPx(3), Sizes::hPx(1.5), Sizes::wPx(3), Sizes::hPx(2.5));
    column->setSpacing(Sizes::hPx(1.5));

    auto *top = new QHBoxLayout();
    // The title's stretch factor takes the spare width and keeps the close button at the end.
    top->addWidget(textLabel(i18n::tr(QStringLiteral("receive")), t.text(TextRole::titleMedium), this), 1);
    auto *close = new IconButton(AssetsImagesGen::clear.resource(), 20, t.colorScheme.onBackground, this);
    close->setObjectName(QStringLiteral("closeButton"));
    // With the view as context object, the connection ends when the view is destroyed.
    connect(close, &QAbstractButton::clicked, this, orCloseLayer(std::move(onClose)));
    top->addWidget(close);
    column->addLayout(top);

    const int side = Sizes::wPx(24);
    auto *square = new FilledBox(t.colorScheme.onBackground, 8, this);
    square->setFixedSize(side, side);
    auto *squareLayout = new QVBoxLayout(square);
    // A QR code needs a plain border for readers to find it. The margin provides it inside the
    // coloured square: of 24 width units, 1.5 go at each side and about 21 remain for the code.
    const int quiet = Sizes::wPx(1.5);
    squareLayout->setContentsMargins(quiet, quiet, quiet, quiet);
    m_qr = new QrCodeView(address, square);
    m_qr->setObjectName(QStringLiteral("qrCode"));
    squareLayout->addWidget(m_qr);
    column->addWidget(square, 0, Qt::AlignHCenter);

    QLabel *hint = textLabel(i18n::tr(QStringLiteral("scan_address")),
                             t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);

    m_chip = new TapArea(std::move(onCopy), this);
    m_chip->setObjectName(QStringLiteral("addressChip"));
    m_chip->setCursor(Qt::PointingHandCursor);
    auto *chipBox = new FilledBox(t.colorScheme.background, 14, m_chip);
    // The box covers the whole chip and would be the widget under the pointer. This attribute
    // takes it and its children out of mouse handling, so presses go to the TapArea.
    chipBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *chipRow = new QHBoxLayout(chipBox);
    chipRow->setContentsMargins(Sizes::wPx(2), Sizes::hPx(0.6), Sizes::wPx(2), Sizes::hPx(0.6));
    chipRow->setSpacing(Sizes::wPx(1));
    // Shortened for display only; the QR code above was given the whole address.
    QLabel *shortAddress = textLabel(web3_wallet_backend::Utils::shortForm(address), t.text(TextRole::bodyMedium), chipBox);
    shortAddress->setObjectName(QStringLiteral("shortAddress"));
    chipRow->addWidget(shortAddress);
    chipRow->addWidget(
        AssetsImagesGen::copy.svg({.colorFilter = t.colorScheme.onBackground, .height = 16, .width = 16}, chipBox));
    auto *chipLayout = new QVBoxLayout(m_chip);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->addWidget(chipBox);
    // Centring keeps the chip at its own width; without an alignment it would stretch, and taps
    // far from the text would count too.
    column->addWidget(m_chip, 0, Qt::AlignHCenter);
}

} // namespace ui
