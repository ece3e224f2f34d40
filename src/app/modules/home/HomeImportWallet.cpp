// The import dialog: the recovery phrase of an existing wallet, 12 or 24 words
// typed field by field or pasted whole, handed on to the name dialog.
#include <exception>

#include "app/modules/home/HomeController.h"
#include "app/modules/home/onboarding/ImportWalletDialog.h"
#include "app/modules/home/onboarding/PastedPhrase.h"
#include "core/common/ErrorText.h"
#include "core/i18n/AppTranslation.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/SeedPhraseInput.h"

namespace {
constexpr int kTwelve = 12;
constexpr int kTwentyFour = 24;
} // namespace

void HomeController::importWalletDialog()
{
    // A paste still waiting for the clipboard compares this number with the one it started with,
    // so text meant for an earlier dialog is dropped even when an import dialog is open again.
    ++m_importGeneration;
    m_words12 = QStringList(kTwelve, QString());
    m_words24 = QStringList(kTwentyFour, QString());
    m_isTwelveWords = true;
    m_importError.clear();
    openOnboardingDialog(new ImportWalletDialog(this), OnboardingStep::import, false);
}

void HomeController::setImportWord(bool twelve, int index, QString text)
{
    QStringList &words = twelve ? m_words12 : m_words24;
    // Once the dialog has closed both lists are empty, so a late edit fails this check just as an
    // index outside the fields does.
    if (index >= 0 && index < words.size())
        words[index] = text;
}

bool HomeController::importFieldsValid() const
{
    const QStringList &words = importWords(m_isTwelveWords);
    // With no words the loop below would check nothing and the form would pass.
    if (words.isEmpty())
        return false;
    for (const QString &word : words)
        if (!ui::SeedPhraseInput::isListWord(word))
            return false;
    return true;
}

void HomeController::handleTabChange(int index)
{
    m_isTwelveWords = index == 0;
    clearFields();
    clearFields24();
    update();
}

void HomeController::clearFields()
{
    // Filling keeps the list's length; a cleared list would make setImportWord drop whatever is
    // typed next.
    m_words12.fill(QString());
    resetFormWithError();
    update();
}

void HomeController::clearFields24()
{
    m_words24.fill(QString());
    resetFormWithError();
    update();
}

bool HomeController::validateFormWithError()
{
    // Only the fields of the shown tab are on screen, and only while the
    // dialog is open.
    const bool valid = m_onboardingStep == OnboardingStep::import && onboardingDialog() && importFieldsValid();
    m_importError = valid ? QString() : i18n::tr(QStringLiteral("seed_error"));
    update();
    return valid;
}

void HomeController::resetFormWithError()
{
    m_importError.clear();
    update();
}

QCoro::Task<void> HomeController::pastePhrase()
{
    return pasteInto(true);
}

QCoro::Task<void> HomeController::paste24Phrase()
{
    return pasteInto(false);
}

QCoro::Task<void> HomeController::pasteInto(bool twelve)
{
    auto alive = guard();
    const quint64 generation = m_importGeneration;
    const QString text = co_await ui::CUtil::pasteValue();
    // The controller may be gone after the wait, so alive is tested before any member is read; the
    // step check covers a dialog closed meanwhile, which leaves the generation unchanged.
    if (!alive || generation != m_importGeneration || m_onboardingStep != OnboardingStep::import)
        co_return;
    pasteText(twelve, text);
}

void HomeController::pasteText(bool twelve, const QString &text)
{
    const std::optional<QStringList> parts = onboarding_phrase::splitPastedPhrase(text, twelve ? kTwelve : kTwentyFour);
    // Without a list the words already in the fields stay as they are and only the error goes.
    if (!parts) {
        resetFormWithError();
        return;
    }
    (twelve ? m_words12 : m_words24) = *parts;
    validateFormWithError();
}

void HomeController::confirmAction()
{
    if (!validateFormWithError())
        return;
    try {
        // The phrase is put together before the dialog closes, because closing runs
        // onOnboardingClosed, which empties both word lists.
        const QString phrase =
            (m_isTwelveWords ? m_words12.mid(0, kTwelve) : m_words24.mid(0, kTwentyFour)).join(QLatin1Char(' '));
        closeOnboardingDialog();
        addWalletName(phrase, kImportedPhrase);
    } catch (const std::exception &e) {
        m_importError = errorText(e);
    }
    update();
}
