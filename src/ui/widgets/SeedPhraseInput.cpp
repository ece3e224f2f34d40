/*
 * Wires a type-ahead field to the rules of a recovery phrase word. Input passes through the
 * formatters, the text before the cursor yields the suggestions, and the validator compares the
 * whole text with the word list. Keys that concern the phrase rather than the word are caught in
 * eventFilter before the line edit sees them. Enter and a picked suggestion both end in
 * nextOrConfirm.
 */
#include "ui/widgets/SeedPhraseInput.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include "core/wallet/Phrases.h"

namespace ui {

namespace {
QString clipboardText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

// Blanks first, then whatever is not an ASCII letter.
QList<std::function<QString(const QString &)>> seedFormatters()
{
    return {[](const QString &text) {
                // Static, so the pattern is compiled once although the list of formatters is built
                // anew on each call.
                static const QRegularExpression blanks(QStringLiteral("\\s"));
                return QString(text).remove(blanks);
            },
            [](const QString &text) {
                static const QRegularExpression others(QStringLiteral("[^a-zA-Z]"));
                return QString(text).remove(others);
            }};
}

// The callbacks run only on input, once the field is built.
TypeAheadOptions fieldOptions(const SeedPhraseInput::Config &config, SeedPhraseInput *self)
{
    TypeAheadOptions options;
    options.textInputAction = config.textInputAction;
    // `self` is still under construction here, so it may be captured but not used.
    options.onSubmitted = [self] { self->nextOrConfirm(); };
    options.validator = &SeedPhraseInput::validator;
    options.inputFormatters = seedFormatters();
    options.prefix = config.label;
    options.suggestionsCallback = [self] {
        return SeedPhraseInput::suggestionsFor(self->text(), self->lineEdit()->cursorPosition());
    };
    options.onSuggestionSelected = [self](const QString &word) {
        // The word has to be in the field before moving on, as the callback may read it.
        self->setText(word);
        self->nextOrConfirm();
    };
    return options;
}
} // namespace

// The base takes its options from `config` first, and only then is `config` moved into m_config.
// From there on the label must be read from m_config.
SeedPhraseInput::SeedPhraseInput(Config config, QWidget *parent)
    : BrevaneTypeAheadField(fieldOptions(config, this), parent), m_config(std::move(config))
{
    // The label keeps a field's identity across redraws.
    setObjectName(QStringLiteral("SeedPhrase_") + m_config.label);
}

QString SeedPhraseInput::filterTyped(const QString &text)
{
    QString out = text;
    // Uses the same formatters as the field, in the same order: "ab 1c" becomes "ab1c", then
    // "abc".
    for (const auto &formatter : seedFormatters())
        out = formatter(out);
    return out;
}

bool SeedPhraseInput::isListWord(const QString &text)
{
    // Capitals pass the formatters but fail here: "Zoo" is no list word, "zoo" is.
    return !text.isEmpty() && phraseList().contains(text, Qt::CaseSensitive);
}

std::optional<QString> SeedPhraseInput::validator(const QString &text)
{
    if (isListWord(text))
        return std::nullopt;
    // An empty string is still a value and so marks an error; nullopt alone means valid.
    return QString();
}

QStringList SeedPhraseInput::suggestionsFor(const QString &text, int cursor)
{
    if (text.isEmpty())
        return {};
    // Clamping keeps a cursor outside the text from selecting a wrong part. For "zoo" with the
    // cursor after "zo" the hints are looked up for "zo".
    const QStringList words = Phrases::getHint(text.left(std::clamp<int>(cursor, 0, static_cast<int>(text.size()))));
    // The one remaining hint is already typed out in full, so offering it would add nothing.
    if (words.size() == 1 && words.first() == text)
        return {};
    return words;
}

bool SeedPhraseInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A space never enters a word: it moves on, as between written words.
        if (key->key() == Qt::Key_Space) {
            if (m_config.onBlank)
                m_config.onBlank();
            // Swallowed even without an onBlank callback.
            return true;
        }
        // When onPaste is absent or returns false, the event goes on to the base and the field
        // pastes as usual.
        if (key->matches(QKeySequence::Paste) && m_config.onPaste && m_config.onPaste(clipboardText()))
            return true;
    }
    return BrevaneTypeAheadField::eventFilter(watched, event);
}

void SeedPhraseInput::nextOrConfirm()
{
    // Any action other than next counts as confirm. A missing callback is not replaced by the
    // other one.
    const auto &action = m_config.textInputAction == TextInputAction::next ? m_config.onNext : m_config.onConfirm;
    if (action)
        action();
}

} // namespace ui
