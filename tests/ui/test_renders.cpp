// Offscreen pictures of the shared UI, written to build/renders/ so a person
// can look at them.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "UiFixture.h"
#include "ui/assets/AssetImage.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/assets/SvgIcon.h"
#include "ui/avatar/AvatarGenerator.h"
#include "ui/dialogs/D.h"
#include "ui/dialogs/Flickr.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/pin/PasswordManager.h"
#include "ui/pin/PinKeyboard.h"
#include "ui/pin/PinSheets.h"
#include "ui/stepper/StepIcons.h"
#include "ui/stepper/StepperA.h"
#include "ui/stepper/StepperForm.h"
#include "ui/stepper/StepperNotifier.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/AddressView.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/DesktopWalletCard.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/IconTextButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/NewWallet.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/NumericKeyboard.h"

using Renders = UiTest;

// Two typed digits show filled and empty dots side by side in one picture.
TEST_F(Renders, PinSheet)
{
    auto pending = PasswordManager::instance().createPin(window.get());
    auto *sheet = qobject_cast<ui::PinSheet *>(host->top()->content());
    ASSERT_NE(sheet, nullptr);
    sheet->typeDigit(QStringLiteral("4"));
    sheet->typeDigit(QStringLiteral("2"));
    render(QStringLiteral("pin_sheet"));
    // heightForWidth gives the height the sheet needs at its present width; anything less would
    // cut off its lower part.
    EXPECT_GE(sheet->height(), sheet->heightForWidth(sheet->width())) << "the whole sheet fits in the window";
    // Closes without a value so that the pending task can finish; the answer is then an empty
    // text.
    host->top()->close();
    EXPECT_EQ(testing_support::runTask(std::move(pending)), QString());
}

TEST_F(Renders, ConfirmationDialogAndLoading)
{
    // The long message shows how the dialog wraps its text, and the flags bring in the warning
    // icon and both buttons.
    d.show(QStringLiteral("This removes the wallet from this computer. You can import it again with its recovery phrase."),
           QStringLiteral("Are You Sure?"), QStringLiteral("No"), [] { d.hide(); }, QStringLiteral("Remove"),
           {.isWarning = true, .onLeftTap = [] { d.hide(); }, .showLeftBtn = true});
    render(QStringLiteral("d_dialog"));
    // The dialog has to be gone before the next picture, or it would show behind the loading
    // layer.
    d.hide();
    flush();

    loadingUtils.showLoadingDialog();
    auto *flickr = host->top()->findChild<ui::Flickr *>();
    ASSERT_NE(flickr, nullptr);
    // Sets the dots to a chosen moment, so the picture does not depend on when it was taken.
    flickr->setClock(0.25);
    render(QStringLiteral("loading"));
    loadingUtils.hide();
}

TEST_F(Renders, Toasts)
{
    BrevaneToast::show(window.get(), QStringLiteral("Transaction Successful"));
    // Freezing holds the toast at one moment of its life; otherwise the picture could catch it
    // growing or fading.
    BrevaneToast::current()->freezeAt(1500);
    render(QStringLiteral("toast"));
    // Replaces the first toast. The text is long on purpose, to show how the box deals with more
    // than one line.
    BrevaneToast::showError(window.get(),
                            QStringLiteral("Transfer Error: insufficient funds for gas * price + value. The balance "
                                           "of the account does not cover the fee of this transaction."));
    BrevaneToast::current()->freezeAt(1500);
    render(QStringLiteral("toast_error"));
}

// Lays out the shared widgets on one page in a two-column grid. The order matters: build, show,
// wait for the pictures, set the animations to fixed points, then save.
TEST_F(Renders, ThemeElements)
{
    const auto &t = brevane_theme::theme();
    QWidget page;
    page.setFixedSize(1000, 820);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new ui::Header(&page, {.action = {AssetsImagesGen::copy.svg()}, .title = QStringLiteral("Wallet")}));

    auto *grid = new QGridLayout();
    grid->setSpacing(12);
    column->addLayout(grid);

    auto *buttons = new QHBoxLayout();
    // One row for each button. The colour is used twice, to tint the icon and as the button's own
    // colour.
    const std::tuple<SvgGenImage, const char *, QColor> specs[] = {
        {AssetsImagesGen::arrowDownTilt, "Receive", AppColors::green},
        {AssetsImagesGen::arrowUpTilt, "Send", AppColors::blue},
        {AssetsImagesGen::nft, "NFT", AppColors::appGolden},
    };
    for (const auto &[icon, text, color] : specs)
        buttons->addWidget(new ui::IconTextButton(icon.svg({.colorFilter = color, .height = 24, .width = 24}),
                                                  QString::fromLatin1(text), color, std::nullopt, std::nullopt, [] {}));
    grid->addLayout(buttons, 0, 0);

    auto *newWallet = new ui::NewWallet([] {}, QMargins(0, 0, 0, 0), QMargins(16, 12, 16, 12));
    // The height is in size units that follow the fixture's main window, not this page. It is the
    // height the wallet cards get in the stepper picture.
    newWallet->setFixedHeight(qRound(ui::Sizes::h(15.2)));
    grid->addWidget(newWallet, 0, 1);

    auto *cardLabel = new QLabel(QStringLiteral("MainCard body"));
    cardLabel->setStyleSheet(QStringLiteral("color: white;"));
    grid->addWidget(new ui::MainCard(cardLabel), 1, 0);
    auto *warnLabel = new QLabel(QStringLiteral("Error-coloured frame"));
    // Only the frame takes the error colour from the theme; the label keeps its white text.
    warnLabel->setStyleSheet(QStringLiteral("color: white;"));
    grid->addWidget(new ui::MainCard(warnLabel, {.color = t.colorScheme.error}), 1, 1);

    grid->addWidget(new ui::AddressView(AddType::To, QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94")), 2, 0);
    grid->addWidget(new ui::FromAddressView(QStringLiteral("BREVANE Wallet"), QStringLiteral("0x985...eda94")), 2, 1);

    auto *pictures = new QHBoxLayout();
    auto *coin = CachedImage::coinIcon(QString(), QStringLiteral("BRVN"), 40, 40);
    // This text cannot be fetched as an address, so the picture comes to rest without a network.
    auto *nft = CachedImage::imageNFT(QStringLiteral("not a url"), 110, 140.0);
    pictures->addWidget(coin);
    pictures->addWidget(nft);
    // Two full-length addresses and a very short seed, to show that the avatar does not depend on
    // the length of its seed.
    for (const QString &seed : {QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94"),
                                QStringLiteral("0x0000000000000000000000000000000000000001"), QStringLiteral("0xabc")}) {
        auto *avatar = new ui::AvatarGenerator(seed, {t.colorScheme.primary, t.colorScheme.onPrimary});
        avatar->setFixedSize(48, 48);
        avatar->setRoundClip(true);
        pictures->addWidget(avatar);
    }
    auto *flickr = new ui::Flickr(40);
    pictures->addWidget(flickr);
    // Kept in a list because their progress can be set only once the page is up, further down.
    QList<ui::PaintedAnimation *> anims;
    for (const LottieGenAnim &a : {AssetsImagesGen::loading, AssetsImagesGen::noData, AssetsImagesGen::onTransaction,
                                   AssetsImagesGen::transactionDone, AssetsImagesGen::error, AssetsImagesGen::waveDot}) {
        anims << a.anim(48);
        pictures->addWidget(anims.last());
    }
    // Only the height is given for these two; the width is left open.
    pictures->addWidget(AssetsImagesGen::brevaneLogo.image({.height = 48, .width = std::nullopt}));
    pictures->addWidget(AssetsImagesGen::slider.image({.height = 48, .width = std::nullopt}));
    pictures->addStretch(1);
    // Spans both columns, as the row of pictures is too long for one.
    grid->addLayout(pictures, 3, 0, 1, 2);

    // No key handlers are set, just the icon for backspace; the keypad is here to be seen and not
    // used.
    ui::NumericKeyboard::Callbacks keys;
    keys.backspaceIcon = AssetsImagesGen::backspace.svg({.colorFilter = Qt::white, .height = 24, .width = 24});
    auto *keypad = new ui::NumericKeyboard(keys);
    keypad->setFixedWidth(300);
    grid->addWidget(keypad, 4, 0);
    auto *pad = new ui::PinKeyboard({}, {});
    grid->addWidget(pad, 4, 1, Qt::AlignCenter);
    column->addStretch(1);

    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The list names the base type so that both pointers convert to it. The wait is for each
    // picture to leave its loading state, whether it loaded or failed.
    for (ui::NetworkPicture *p : std::initializer_list<ui::NetworkPicture *>{coin, nft})
        ASSERT_TRUE(testing_support::waitUntil([p] { return p->state() != ui::NetworkPicture::State::Loading; }));
    // Done after the page is shown, since showing starts the clock of the dots and would move them
    // on from a value set earlier.
    flickr->setClock(0.5);
    for (ui::PaintedAnimation *a : anims)
        a->setProgress(0.6);
    saveRender(page, QStringLiteral("elements"));
}

TEST_F(Renders, StepperWalletCardsAndEmptyState)
{
    // Zero timings make the change of step finish at once. They are static and are put back at the
    // end of the test.
    ui::StepperA::setTimings({0, 0, 0, 0});
    QWidget page;
    page.setFixedSize(1000, 600);
    page.setAutoFillBackground(true);
    auto *grid = new QGridLayout(&page);

    // The stepper before any move, and one moved on to its second step.
    auto makeStepper = [](const QString &hint) {
        auto *form = new QWidget();
        auto *column = new QVBoxLayout(form);
        auto *edit = new QLineEdit();
        edit->setPlaceholderText(hint);
        auto *message = new QLabel();
        message->setStyleSheet(QStringLiteral("color: #d83f5a;"));
        message->hide();
        // The check answers an error text, or an empty one if the field is fine. The message label
        // stays hidden until a check fails.
        new ui::FormField(
            edit, [edit] { return edit->text().isEmpty() ? QStringLiteral("Enter an amount") : QString(); }, message);
        column->addWidget(edit);
        column->addWidget(message);
        column->addStretch(1);
        ui::StepperAOptions options;
        options.customSteps = {{ui::step_icons::roundedSend(), QStringLiteral("Send")},
                               {ui::step_icons::roundedKey(), QStringLiteral("Buy")}};
        auto *buy = new QLabel(QStringLiteral("Purchase page"));
        buy->setStyleSheet(QStringLiteral("color: white;"));
        auto *stepper = new ui::StepperA({form, buy}, options);
        stepper->setFixedSize(360, 200);
        return std::pair{stepper, edit};
    };
    auto [first, firstEdit] = makeStepper(QStringLiteral("Amount to send"));
    grid->addWidget(first, 0, 0);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The controller is not told which stepper to move, so this call is made while the first is
    // the only one. Its field is empty, and the step is refused.
    ui::StepperAController().next(); // refused: the field shows its message
    auto [second, secondEdit] = makeStepper(QStringLiteral("Amount to send"));
    grid->addWidget(second, 0, 1);
    // A widget added to the layout of a page already on screen is otherwise shown only when events
    // run; the controller is used before that.
    second->show();
    // Any text passes the check, so this time the stepper moves on.
    secondEdit->setText(QStringLiteral("250"));
    ui::StepperAController().next();
    // The current step's outline has drawn itself.
    EXPECT_TRUE(QTest::qWaitFor([s = second] { return s->notifier()->animation() >= 1.0; }, 2000));

    const QString address = QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94");
    const QString xpub = QStringLiteral(
        "xpub6BosfCnifzxcFwrSzQiqu2DBVTshkCXacvNsWGYJVVhhawA7d4R5WSWGFNbi8Aw6ZRc1brxMyWMzG3DSSSSoekkudhUd9yLb6qx39T9nMdj");
    QList<ui::DesktopWalletCard *> cards;
    cards << new ui::DesktopWalletCard(QStringLiteral("BREVANE Wallet"), QStringLiteral("12.56789"), address, xpub);
    cards << new ui::DesktopWalletCard(QStringLiteral("Savings"), QStringLiteral("0"), address, xpub);
    // The awkward case: a name and a balance too long for the card, and an address too short to
    // shorten, which leaves its row empty.
    cards << new ui::DesktopWalletCard(QStringLiteral("A wallet with a very long name indeed"),
                                       QStringLiteral("123456789012345.5"), QStringLiteral("0x12"), xpub);
    auto *cardRow = new QHBoxLayout();
    for (ui::DesktopWalletCard *card : cards) {
        card->setFixedSize(300, qRound(ui::Sizes::h(15.2)));
        cardRow->addWidget(card);
    }
    grid->addLayout(cardRow, 1, 0, 1, 2);
    for (ui::DesktopWalletCard *card : cards) {
        card->show();
        // Each disc is stopped before the picture is taken, as every card turns until the first
        // selection.
        card->stopAnimation();
    }
    saveRender(page, QStringLiteral("stepper_and_wallet_cards"));
    ui::StepperA::setTimings({});
}

TEST_F(Renders, EmptyStates)
{
    QWidget page;
    page.setFixedSize(1000, 600);
    page.setAutoFillBackground(true);
    auto *row = new QHBoxLayout(&page);
    // The flag asks for the large animation, 360 px high; the second widget leaves it out and gets
    // 200.
    auto *large = new ui::NoData(QStringLiteral("No transactions"), true);
    auto *small = new ui::NoData(QStringLiteral("No Claim History"));
    row->addWidget(large);
    row->addWidget(small);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Both are set to the same point once the page is shown, so the two sizes can be compared in
    // the same pose.
    large->animation()->setProgress(0.3);
    small->animation()->setProgress(0.3);
    saveRender(page, QStringLiteral("no_data"));
}
