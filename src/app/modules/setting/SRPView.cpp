/*
 * Shows the stored wallets as a scrolling list of cards between a fixed warning and a fixed
 * removal button. The constructor builds the frame once; redraw() fills only the m_rows layout,
 * first directly and then on each updated signal of the controller. Clicks change nothing here:
 * they go to the controller, which asks for the PIN, does the work and reloads its wallet list,
 * and the next redraw compares that list with m_shown, the copy the current cards were built from.
 */
#include "app/modules/setting/SRPView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/modules/setting/SettingController.h"
#include "app/modules/setting/SettingParts.h"
#include "core/common/Async.h"
#include "core/i18n/AppTranslation.h"
#include "core/utils/Web3Utils.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"

namespace {
using brevane_theme::TextRole;

// The object name is the only thing that tells the two buttons of a card apart from outside, as
// both are plain icons without text.
ui::IconButton *iconButton(const SvgGenImage &picture, const char *name, QWidget *parent)
{
    auto *button = new ui::IconButton(picture.resource(), ui::Sizes::hPx(2.4),
                                      brevane_theme::theme().colorScheme.onBackground, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

SRPView::SRPView(SettingController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, ui::Sizes::hPx(2));
    column->setSpacing(ui::Sizes::hPx(1.5));
    column->addWidget(new ui::Header(this, {.showBack = false, .title = i18n::tr(QStringLiteral("secret_recover_phrase"))}));

    auto *warning = setting_parts::warningBox({{i18n::tr(QStringLiteral("srp_1"))},
                                               {i18n::tr(QStringLiteral("srp_2")), true},
                                               {i18n::tr(QStringLiteral("srp_3"))},
                                               {i18n::tr(QStringLiteral("srp_4")), true},
                                               {i18n::tr(QStringLiteral("srp_5"))}},
                                              Qt::AlignLeft, this);
    auto *warningRow = new QHBoxLayout();
    warningRow->setContentsMargins(ui::Sizes::wPx(2), 0, ui::Sizes::wPx(2), 0);
    warningRow->addWidget(warning);
    column->addLayout(warningRow);

    auto *scroll = ui::verticalScroll(this);
    scroll->setObjectName(QStringLiteral("walletList"));
    auto *list = new QWidget();
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(ui::Sizes::hPx(1));
    // The cards get a layout of their own inside listColumn, so redraw() can empty it completely
    // while the stretch below, which keeps a short list at the top, stays in place.
    m_rows = new QVBoxLayout();
    m_rows->setSpacing(ui::Sizes::hPx(1));
    listColumn->addLayout(m_rows);
    listColumn->addStretch(1);
    scroll->setWidget(list);
    // Only the list gets a stretch factor: it absorbs the free height and scrolls, while the
    // warning and the button remain in view.
    column->addWidget(scroll, 1);

    QPushButton *removeAll = ui::filledButton(i18n::tr(QStringLiteral("remove_all_wallet")),
                                              brevane_theme::theme().colorScheme.primary, this);
    removeAll->setObjectName(QStringLiteral("removeAllWallets"));
    connect(removeAll, &QPushButton::clicked, this, [controller] { controller->removeAllWallet(); });
    auto *buttonRow = new QHBoxLayout();
    buttonRow->setContentsMargins(ui::Sizes::wPx(2), 0, ui::Sizes::wPx(2), 0);
    buttonRow->addWidget(removeAll);
    column->addLayout(buttonRow);

    // The controller may already hold its wallets or may still be loading them; the direct call
    // covers the first case and the signal the second.
    connect(controller, &SettingController::updated, this, &SRPView::redraw);
    redraw();
}

void SRPView::redraw()
{
    // The controller also updates for pane and phrase changes that leave the wallets alone, some
    // of them begun by a click on a card. Rebuilding then could delete the very button whose click
    // is still being handled. The count check makes sure the cards really match m_shown.
    if (m_shown == m_controller->wallets() && m_rows->count() == m_shown.size())
        return;
    m_shown = m_controller->wallets();
    // takeAt() only detaches the layout item; the widget and the item are separate objects and
    // both have to be deleted. The loop ends when takeAt(0) returns null.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // For a nested layout parentWidget() gives the widget of the outer layout, here the scrolled
    // list.
    QWidget *list = m_rows->parentWidget();
    for (const Wallet &wallet : m_shown)
        m_rows->addWidget(walletRow(wallet, list));
}

QWidget *SRPView::walletRow(const Wallet &wallet, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *content = new QWidget();
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ui::Sizes::wPx(2));

    auto *texts = new QVBoxLayout();
    texts->setSpacing(ui::Sizes::hPx(0.3));
    QLabel *name = ui::textLabel(wallet.walletName, t.text(TextRole::bodyMedium).withColor(t.colorScheme.onBackground),
                                 content);
    name->setObjectName(QStringLiteral("walletName"));
    texts->addWidget(name);
    QLabel *address = ui::textLabel(web3_wallet_backend::Utils::shortForm(wallet.walletAddress, 8),
                                    t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), content);
    address->setObjectName(QStringLiteral("walletAddress"));
    texts->addWidget(address);
    row->addLayout(texts, 1);

    // The handlers hold copies of the row's values and a guarded pointer, so they depend neither
    // on the wallet reference, which ends with this call, nor on the controller still existing.
    QPointer<SettingController> controller(m_controller);
    // This is the stored, still encrypted phrase; showMnemonic() decrypts it after the PIN check,
    // with the help of the wallet's address.
    const QString mnemonic = wallet.walletMnemonic;
    const QString walletAddress = wallet.walletAddress;
    ui::IconButton *reveal = iconButton(AssetsImagesGen::copy, "revealPhrase", content);
    connect(reveal, &QAbstractButton::clicked, this, [controller, mnemonic, walletAddress] {
        if (controller)
            async::startDetached(controller->showMnemonic(mnemonic, walletAddress), QStringLiteral("Show Phrase"));
    });
    row->addWidget(reveal);
    const qint64 id = wallet.id;
    ui::IconButton *remove = iconButton(AssetsImagesGen::deleteIcon, "deleteWallet", content);
    connect(remove, &QAbstractButton::clicked, this, [controller, id] {
        if (controller)
            controller->onWalletDelete(id);
    });
    row->addWidget(remove);

    auto *card = new ui::MainCard(content, {.margin = QMargins(ui::Sizes::wPx(2), 0, ui::Sizes::wPx(2), 0)}, parent);
    card->setObjectName(QStringLiteral("walletRow"));
    return card;
}
