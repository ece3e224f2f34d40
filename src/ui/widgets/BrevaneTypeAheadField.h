#pragma once
// A single-line text field with a suggestion box below (or above) it, inside
// a form field: its validator runs only when the enclosing form validates
// (validate()), and reset() takes the error mark away again. Typed and
// pasted text passes the input filters; text set with setText() does not.
// A small clear icon shows while the field holds text.
//
// The suggestions are worked out again a moment after the last change of the
// text (and when the field gains the focus); they show only while the field
// has the focus and there are some. A click on one closes the box, takes the
// focus from the field and hands the word to onSuggestionSelected.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;

namespace ui {

class IconButton;

// What the Enter key of a field stands for.
enum class TextInputAction { next, done };

struct TypeAheadOptions
{
    TextInputAction textInputAction = TextInputAction::done;
    // The Enter key.
    std::function<void()> onSubmitted = {};
    // An error text (may be empty) marks the field invalid; none means valid.
    std::function<std::optional<QString>(const QString &)> validator = {};
    // Applied in order to everything typed or pasted.
    QList<std::function<QString(const QString &)>> inputFormatters = {};
    // Shown at the start of the field.
    QString prefix = {};
    // The suggestions for the field's present text and cursor.
    std::function<QStringList()> suggestionsCallback = {};
    std::function<void(const QString &)> onSuggestionSelected = {};
};

// The box of suggestions; one row per word, the whole row a click target.
class SuggestionBox : public QWidget
{
    Q_OBJECT
public:
    explicit SuggestionBox(QWidget *parent);
    void setWords(const QStringList &words);
    QStringList words() const { return m_words; }
    QListWidget *list() const { return m_list; }
    // Height of all rows.
    int contentHeight() const;

signals:
    void picked(const QString &word);

private:
    QListWidget *m_list;
    QStringList m_words;
};

class BrevaneTypeAheadField : public QWidget
{
    Q_OBJECT
public:
    using Options = TypeAheadOptions;

    explicit BrevaneTypeAheadField(Options options, QWidget *parent = nullptr);
    ~BrevaneTypeAheadField() override;

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    // Sets the text unfiltered, with the cursor at its end.
    void setText(const QString &text);
    TextInputAction textInputAction() const { return m_options.textInputAction; }

    // True while the field holds no text; the clear icon shows otherwise.
    bool isEmpty() const { return m_isEmpty; }
    IconButton *clearButton() const { return m_clear; }

    // The form field: runs the validator and marks the field; true when valid.
    [[nodiscard]] bool validate();
    // Takes the error mark away; the text stays.
    void reset();
    bool hasError() const { return m_hasError; }

    // The box while it shows, else null.
    SuggestionBox *visibleSuggestions() const;
    // What a click on a row does.
    void selectSuggestion(const QString &word);

    // The wait after the last change before the suggestions are worked out
    // again (300 ms); tests set 0.
    static void setSuggestionDelay(int ms);
    static int suggestionDelay();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void handleInput();
    void clearText();
    void scheduleSuggestions();
    void showSuggestions();
    void hideSuggestions();
    void placeSuggestions();

    Options m_options;
    QLabel *m_prefix;
    QLineEdit *m_edit;
    IconButton *m_clear;
    QTimer *m_debounce;
    QPointer<SuggestionBox> m_box;
    bool m_isEmpty = true;
    bool m_hasError = false;
};

} // namespace ui
