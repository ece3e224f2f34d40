// Onboarding from the home screen up to the wallet's name: the add-wallet
// dialog, a new recovery phrase and the check of that phrase word by word.
#include <QTimer>

#include <exception>

#include "app/modules/home/HomeController.h"
#include "app/modules/home/onboarding/AddWalletDialog.h"
#include "app/modules/home/onboarding/CreateWalletDialog.h"
#include "app/modules/home/onboarding/VerifySeedDialog.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/crypto/Bip39.h"
#include "core/crypto/SecureWipe.h"
#include "core/i18n/AppTranslation.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"

namespace {
// One set of pauses serves every controller. verify reads it at each answer, so a change takes
// effect from the next answer and leaves a running pause alone.
HomeController::VerifyPauses &verifyPauses()
{
    static HomeController::VerifyPauses pauses;
    return pauses;
}

// BIP-39 adds one checksum bit for every 32 bits of entropy: 128 + 4 = 132 bits, which at 11 bits
// a word make 12 words.
constexpr int kNewPhraseBytes = 16; // 128 bits: 12 words
} // namespace

void HomeController::setVerifyPauses(VerifyPauses pauses)
{
    verifyPauses() = pauses;
}

ui::OverlayEntry *HomeController::onboardingDialog() const
{
    return m_onboardingDialog && m_onboardingDialog->isOpen() ? m_onboardingDialog.data() : nullptr;
}

// ---- the dialogs' layer ----

void HomeController::openOnboardingDialog(QWidget *content, OnboardingStep step, bool dismissOnTapOutside)
{
    ui::OverlayHost *host = m_homeContext ? ui::OverlayHost::of(m_homeContext) : ui::OverlayHost::primary();
    if (!host) {
        // The content is owned here from the call on, since callers pass a fresh widget and keep
        // no pointer; with no host to take it, it has to be deleted.
        delete content;
        return;
    }
    closeOnboardingDialog();
    ui::OverlayOptions options;
    options.kind = ui::OverlayKind::Dialog;
    options.dismissOnTapOutside = dismissOnTapOutside;
    options.dismissOnBack = dismissOnTapOutside;
    ui::OverlayEntry *entry = host->push(content, options);
    m_onboardingDialog = entry;
    m_onboardingStep = step;
    // The step is captured because m_onboardingStep may already be none or another dialog's when
    // the clean-up for this one runs.
    connect(entry, &ui::OverlayEntry::closed, this, [self = QPointer<HomeController>(this), this, entry, step] {
        if (!self) // closing because the controller is being destroyed
            return;
        // A newer dialog may have taken over by the time this one reports closed; its pointer and
        // step must survive.
        if (m_onboardingDialog == entry) {
            m_onboardingDialog = nullptr;
            m_onboardingStep = OnboardingStep::none;
        }
        onOnboardingClosed(step);
    });
    // The dialogs act through this controller: they go when it goes.
    connect(this, &QObject::destroyed, entry, [entry] { entry->close(); });
}

void HomeController::closeOnboardingDialog()
{
    if (ui::OverlayEntry *entry = onboardingDialog())
        entry->close();
}

void HomeController::onOnboardingClosed(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::addWallet:
        m_addWalletChoice = 0;
        break;
    case OnboardingStep::verify:
        // A pending step after an answer belongs to the dialog that closed.
        if (m_verifyPause)
            m_verifyPause->stop();
        // Dropping the stored step also releases the copy of the phrase it captured.
        m_afterVerifyPause = {};
        break;
    case OnboardingStep::import:
        m_words12.clear();
        m_words24.clear();
        break;
    default:
        break;
    }
}

// ---- add wallet ----

void HomeController::addWalletDialog()
{
    openOnboardingDialog(new AddWalletDialog(this), OnboardingStep::addWallet, true);
}

void HomeController::setAddWalletChoice(int choice)
{
    m_addWalletChoice = choice;
    update();
}

void HomeController::addWalletNext()
{
    // Closing resets m_addWalletChoice to 0, so without this copy a choice of 1 would open the
    // create dialog instead of the import one.
    const int choice = m_addWalletChoice;
    closeOnboardingDialog();
    if (choice == 0)
        createWalletDialog();
    else
        importWalletDialog();
}

// ---- the new phrase ----

QString HomeController::newPhrase()
{
    QByteArray entropy = m_onboardingRandom.entropy(kNewPhraseBytes);
    // The guard is declared before the conversion, so its destructor also runs when
    // mnemonicFromEntropy throws.
    crypto::WipeOnExit wipe(entropy);
    return Bip39::mnemonicFromEntropy(entropy);
}

void HomeController::createWalletDialog(std::optional<QString> phrase)
{
    QString words;
    // verifyBack hands in the phrase already shown, so going back brings up the same words and not
    // a new wallet's.
    if (phrase) {
        words = *phrase;
    } else {
        try {
            words = newPhrase();
        } catch (const std::exception &e) {
            Log::write(QStringLiteral("Create Phrase Error == ") + errorText(e));
            BrevaneToast::showError(m_homeContext, QStringLiteral("A new recovery phrase could not be made"));
            return;
        }
    }
    openOnboardingDialog(new CreateWalletDialog(this, words), OnboardingStep::phrase, false);
}

void HomeController::copyPhrase(QString phrase)
{
    ui::CUtil::copyValue(phrase);
    const QString count = QString::number(phrase.split(QLatin1Char(' ')).size());
    BrevaneToast::show(m_homeContext, i18n::tr(QStringLiteral("phrase_copied"), {{QStringLiteral("num"), count}}));
}

void HomeController::phraseWrittenDown(QString phrase)
{
    // The phrase comes by value, so it outlives the dialog closed here.
    closeOnboardingDialog();
    verifySeedDialog(phrase);
}

// ---- the check ----

void HomeController::verifySeedDialog(QString phrase)
{
    m_verifyWordNumber = 1;
    m_verifyTiles.clear();
    // The tiles are picked before the dialog is built, so the first question is ready for it. Word
    // numbers start at 1 and list positions at 0: word 1 is index 0.
    pickRandomWards(phrase, 0);
    openOnboardingDialog(new VerifySeedDialog(this, phrase), OnboardingStep::verify, false);
}

void HomeController::verifyBack(QString phrase)
{
    closeOnboardingDialog();
    createWalletDialog(phrase);
}

void HomeController::pickRandomWards(QString phrase, int index)
{
    m_verifyTiles = onboarding_tiles::pickTiles(phrase.split(QLatin1Char(' ')), index, m_onboardingRandom);
    update();
}

void HomeController::verify(QString phrase, QString word, int tileIndex)
{
    if (tileIndex < 0 || tileIndex >= m_verifyTiles.size())
        return;
    // An answer still showing: its pause is not over.
    for (const VerifyTile &tile : std::as_const(m_verifyTiles))
        if (tile.status != VerifyTile::notAnswered)
            return;
    const QStringList words = phrase.split(QLatin1Char(' '));
    const int asked = m_verifyWordNumber - 1;
    if (word == words.value(asked)) {
        m_verifyTiles[tileIndex].status = VerifyTile::right;
        update();
        // Answering word 3 of 12 moves the number to 4 and picks tiles for index 3; after word 12,
        // 12 < 12 fails and the name dialog follows.
        afterVerifyPause(verifyPauses().rightMs, [this, phrase, words] {
            if (m_verifyWordNumber < words.size()) {
                ++m_verifyWordNumber;
                pickRandomWards(phrase, m_verifyWordNumber - 1);
            } else {
                closeOnboardingDialog();
                addWalletName(phrase, kCreatedPhrase);
            }
        });
    } else {
        m_verifyTiles[tileIndex].status = VerifyTile::wrong;
        update();
        // A wrong answer leaves m_verifyWordNumber alone: the same word is asked again with newly
        // picked tiles.
        afterVerifyPause(verifyPauses().wrongMs, [this, phrase, asked] { pickRandomWards(phrase, asked); });
    }
}

void HomeController::afterVerifyPause(int ms, std::function<void()> then)
{
    if (!m_verifyPause) {
        // Parented, so it also stops when the controller closes.
        m_verifyPause = new QTimer(this);
        m_verifyPause->setSingleShot(true);
        connect(m_verifyPause, &QTimer::timeout, this, [this] {
            // The action is moved out before it runs. The last word's action closes the dialog,
            // and onOnboardingClosed then empties m_afterVerifyPause; run in place, the function
            // would be destroyed together with the phrase it still needs.
            if (auto action = std::exchange(m_afterVerifyPause, {}))
                action();
        });
    }
    m_afterVerifyPause = std::move(then);
    m_verifyPause->start(ms);
}
