#pragma once
// One word of a recovery phrase typed by the user: a type-ahead field that
// takes letters only, suggests the words of the BIP-39 English list that
// begin with the text before the cursor, and counts as valid only when it
// holds a word of that list exactly. Its Enter key and a picked suggestion
// run onNext for a field with the next action, onConfirm otherwise; a space
// typed ends the word and runs onBlank (the phrase's next box takes over); a
// paste the phrase takes as a whole (onPaste) leaves the field as it was.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "ui/widgets/BrevaneTypeAheadField.h"

namespace ui {

class SeedPhraseInput : public BrevaneTypeAheadField
{
    Q_OBJECT
public:
    struct Config
    {
        // The 1-based position followed by a full stop ("3.").
        QString label;
        TextInputAction textInputAction = TextInputAction::next;
        std::function<void()> onNext = {};
        std::function<void()> onConfirm = {};
        std::function<void()> onBlank = {};
        // The clipboard's text of a paste (Ctrl+V) goes here first: true when
        // it was taken as a whole, and the field then inserts nothing.
        std::function<bool(const QString &)> onPaste = {};
    };

    explicit SeedPhraseInput(Config config, QWidget *parent = nullptr);

    // What typing or pasting leaves of `text`: blanks go, then everything
    // but the letters a-z and A-Z.
    static QString filterTyped(const QString &text);
    // True for a word of the list, compared exactly.
    static bool isListWord(const QString &text);
    // None when valid; an empty error text otherwise (the field is marked
    // without a message).
    [[nodiscard]] static std::optional<QString> validator(const QString &text);
    // The words for `text` with the cursor at `cursor`: none for an empty
    // text or for a complete word that begins no other; else the list words
    // that begin with the text before the cursor.
    static QStringList suggestionsFor(const QString &text, int cursor);

    // The field's action: onNext or onConfirm.
    void nextOrConfirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Config m_config;
};

} // namespace ui
