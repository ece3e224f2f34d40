/*
 * Implements a text field whose changes restart a single-shot timer; when it fires, the words are
 * looked up and shown in a separate box. That box is a child of the surrounding layer or window
 * rather than of the field, so the field has to place, hide and delete it itself. Focus decides
 * much of the flow: without it no lookup is scheduled, and losing it closes the box. The error
 * mark is independent of typing and changes only through validate() and reset().
 */
#include "ui/widgets/BrevaneTypeAheadField.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include <exception>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

using brevane_theme::TextRole;

namespace {

// The waiting time in milliseconds, shared by all fields and read each time the timer starts.
int &delayMs()
{
    static int ms = 300;
    return ms;
}

constexpr int kSuggestionGap = 5;
// The box opens below the field when at least this many pixels are free there, even if there is
// more room above.
constexpr int kMinRoomBelow = 64;
constexpr int kClearBox = 30;
constexpr int kClearInset = 8;

brevane_theme::TextStyle fieldTextStyle()
{
    const auto &t = brevane_theme::theme();
    return t.text(TextRole::labelLarge).withColor(t.colorScheme.onSurface).withLetterSpacing(0.75);
}

// Runs the field's input filters over typed and pasted text. The cursor stays
// after the same characters it followed.
class FormatterValidator : public QValidator
{
public:
    FormatterValidator(QList<std::function<QString(const QString &)>> formatters, QObject *parent)
        : QValidator(parent), m_formatters(std::move(formatters))
    {
    }

    // Formats the text left of the cursor on its own to learn where the cursor belongs afterwards.
    // With a filter that removes spaces, "ab cd" with the cursor at 3 becomes "abcd" with the
    // cursor at 2. The result is always Acceptable: input is rewritten, not refused, and QLineEdit
    // emits returnPressed only for acceptable text.
    State validate(QString &input, int &pos) const override
    {
        const QString before = format(input.left(pos));
        input = format(input);
        // A filter may give a longer result for the part than for the whole, so the position is
        // capped at the end of the text.
        pos = std::min<int>(before.size(), input.size());
        return Acceptable;
    }

private:
    QString format(QString text) const
    {
        // Each filter works on the output of the one before it, so their order matters.
        for (const auto &formatter : m_formatters)
            text = formatter(text);
        return text;
    }

    QList<std::function<QString(const QString &)>> m_formatters;
};

} // namespace

// ---------------------------------------------------------------- box

SuggestionBox::SuggestionBox(QWidget *parent) : QWidget(parent)
{
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("suggestionBox"));
    setFocusPolicy(Qt::NoFocus);
    // A QWidget subclass needs this attribute for its style sheet background to be painted.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#suggestionBox { background: %1; border-radius: 4px; }").arg(t.colorScheme.surface.name()));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 160));
    setGraphicsEffect(shadow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("suggestions"));
    // Clicks must leave the keyboard with the field.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->viewport()->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFont(fieldTextStyle().font());
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; color: %1; outline: none; }"
                                         "QListWidget::item { padding: 6px 12px; }"
                                         "QListWidget::item:hover { background: %2; }")
                              .arg(t.colorScheme.onBackground.name(), t.colorScheme.shadow.name()));
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { emit picked(item->text()); });
    layout->addWidget(m_list);
}

void SuggestionBox::setWords(const QStringList &words)
{
    // An unchanged list is left alone, so its scroll position survives a repeated lookup.
    if (words == m_words)
        return;
    m_words = words;
    m_list->clear();
    m_list->addItems(words);
}

int SuggestionBox::contentHeight() const
{
    // The 12 is the 6 px padding above and below an item in the list's style sheet; the two must
    // change together. Five words in a font 18 px high need 5 * 30 + 2 = 152 px.
    const int row = QFontMetrics(m_list->font()).height() + 12;
    return row * static_cast<int>(m_words.size()) + 2;
}

// ---------------------------------------------------------------- field

BrevaneTypeAheadField::BrevaneTypeAheadField(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_debounce(new QTimer(this))
{
    const auto &t = brevane_theme::theme();
    setFixedHeight(Sizes::hPx(3));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Sizes::wPx(1.2), 0, 2, 0);
    row->setSpacing(Sizes::wPx(0.6));

    m_prefix = textLabel(m_options.prefix, fieldTextStyle(), this);
    m_prefix->setObjectName(QStringLiteral("prefix"));
    // A hidden label takes no room in the row, so a field without a prefix starts directly with
    // the text.
    m_prefix->setVisible(!m_options.prefix.isEmpty());
    row->addWidget(m_prefix);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("fieldEdit"));
    m_edit->setFrame(false);
    m_edit->setFont(fieldTextStyle().font());
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1;"
                                         " selection-background-color: %2; }")
                              .arg(t.colorScheme.onSurface.name(), t.colorScheme.primary.name()));
    if (!m_options.inputFormatters.isEmpty())
        m_edit->setValidator(new FormatterValidator(m_options.inputFormatters, m_edit));
    // Lets this widget see the focus changes of the inner edit, which drive both the suggestions
    // and the border colour.
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);

    auto *clearBox = new QWidget(this);
    clearBox->setMaximumSize(kClearBox, kClearBox);
    auto *clearRow = new QHBoxLayout(clearBox);
    clearRow->setContentsMargins(kClearInset, 0, 0, 0);
    // The icon is at most 22 px, which is what the 30 px box leaves after its inset of 8.
    m_clear = new IconButton(AssetsImagesGen::clear.resource(), std::min(Sizes::spPx(12), kClearBox - kClearInset),
                             t.colorScheme.onSurface, clearBox);
    m_clear->setObjectName(QStringLiteral("clearText"));
    // A click on the icon leaves the focus in the edit, so the emptied field can go on to look up
    // suggestions.
    m_clear->setFocusPolicy(Qt::NoFocus);
    clearRow->addWidget(m_clear);
    QSizePolicy keep = m_clear->sizePolicy();
    // The hidden icon keeps its space, so the edit does not change width when the first character
    // is typed.
    keep.setRetainSizeWhenHidden(true);
    m_clear->setSizePolicy(keep);
    m_clear->setVisible(false);
    row->addWidget(clearBox);

    m_debounce->setSingleShot(true);
    connect(m_debounce, &QTimer::timeout, this, &BrevaneTypeAheadField::showSuggestions);
    // textChanged also fires for changes made by code, so the clear icon follows setText() as
    // well.
    connect(m_edit, &QLineEdit::textChanged, this, &BrevaneTypeAheadField::handleInput);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (m_options.onSubmitted)
            m_options.onSubmitted();
    });
    connect(m_clear, &QAbstractButton::clicked, this, &BrevaneTypeAheadField::clearText);
}

BrevaneTypeAheadField::~BrevaneTypeAheadField()
{
    // The box belongs to another widget and would outlive the field. If its parent has already
    // destroyed it, the QPointer is null and the delete does nothing.
    delete m_box.data();
}

void BrevaneTypeAheadField::setSuggestionDelay(int ms)
{
    delayMs() = ms;
}

int BrevaneTypeAheadField::suggestionDelay()
{
    return delayMs();
}

QString BrevaneTypeAheadField::text() const
{
    return m_edit->text();
}

void BrevaneTypeAheadField::setText(const QString &text)
{
    if (m_edit->text() != text)
        m_edit->setText(text);
    // Runs for unchanged text too, so the cursor moves to the end in either case.
    m_edit->setCursorPosition(static_cast<int>(text.size()));
}

bool BrevaneTypeAheadField::validate()
{
    // Without a validator the field counts as valid. An empty error string still counts as an
    // error, because only the presence of a value is tested.
    const std::optional<QString> error = m_options.validator ? m_options.validator(text()) : std::nullopt;
    m_hasError = error.has_value();
    update();
    return !m_hasError;
}

void BrevaneTypeAheadField::reset()
{
    m_hasError = false;
    update();
}

SuggestionBox *BrevaneTypeAheadField::visibleSuggestions() const
{
    return m_box && m_box->isVisible() ? m_box.data() : nullptr;
}

void BrevaneTypeAheadField::selectSuggestion(const QString &word)
{
    hideSuggestions();
    // The focus goes before the callback runs. If the callback puts the word into the field, the
    // resulting text change finds no focus and does not open the box again.
    m_edit->clearFocus();
    if (m_options.onSuggestionSelected)
        m_options.onSuggestionSelected(word);
}

QSize BrevaneTypeAheadField::sizeHint() const
{
    return {Sizes::wPx(30), Sizes::hPx(3)};
}

void BrevaneTypeAheadField::handleInput()
{
    m_isEmpty = m_edit->text().isEmpty();
    m_clear->setVisible(!m_isEmpty);
    scheduleSuggestions();
}

void BrevaneTypeAheadField::clearText()
{
    m_isEmpty = true;
    // When there was text to remove, textChanged leads to handleInput, which hides the icon and
    // schedules a new lookup.
    m_edit->clear();
}

void BrevaneTypeAheadField::scheduleSuggestions()
{
    if (!m_edit->hasFocus())
        return;
    // Starting a running timer restarts it. With a delay of 300 ms, changes at 0 and 200 ms lead
    // to one lookup at 500 ms.
    m_debounce->start(delayMs());
}

void BrevaneTypeAheadField::showSuggestions()
{
    if (!m_edit->hasFocus() || !isVisible())
        return;
    QStringList words;
    try {
        if (m_options.suggestionsCallback)
            words = m_options.suggestionsCallback();
    } catch (const std::exception &e) {
        // A failed lookup shows no box.
        Log::write(QStringLiteral("Suggestions Error == ") + errorText(e));
        words.clear();
    }
    // Having no callback, an empty answer and a caught failure all end here, and a box still open
    // from an earlier lookup is closed.
    if (words.isEmpty()) {
        hideSuggestions();
        return;
    }
    // The box lives in the layer that holds the field, so it shows above the
    // dialog and goes with it.
    QWidget *area = OverlayEntry::enclosing(this);
    if (!area)
        area = window();
    // The box is created at the first result that has words and then reused. It is replaced only
    // when the field now sits in a different layer, because its coordinates are relative to its
    // parent.
    if (!m_box || m_box->parentWidget() != area) {
        delete m_box.data();
        m_box = new SuggestionBox(area);
        connect(m_box, &SuggestionBox::picked, this, &BrevaneTypeAheadField::selectSuggestion);
    }
    m_box->setWords(words);
    placeSuggestions();
    m_box->show();
    m_box->raise();
}

void BrevaneTypeAheadField::placeSuggestions()
{
    QWidget *area = m_box->parentWidget();
    const QRect field(mapTo(area, QPoint(0, 0)), size());
    // QRect::bottom() is top + height - 1, hence the extra 1 here and in y. In an area 600 px
    // high, a 30 px field at 500 leaves 65 px below, enough to open downwards.
    const int below = area->height() - field.bottom() - 1 - kSuggestionGap;
    const int above = field.top() - kSuggestionGap;
    const bool downwards = below >= kMinRoomBelow || above <= below;
    // The height is limited to the free room, and the list scrolls what does not fit. A field at
    // 520 has 45 px below and 515 above, so a 152 px list opens upwards with its top at 520 - 5 -
    // 152 = 363.
    const int room = std::max(0, downwards ? below : above);
    const int height = std::min(m_box->contentHeight(), room);
    const int y = downwards ? field.bottom() + 1 + kSuggestionGap : field.top() - kSuggestionGap - height;
    m_box->setGeometry(field.left(), y, field.width(), height);
}

void BrevaneTypeAheadField::hideSuggestions()
{
    // A lookup still waiting must be cancelled too, or it could open the box again afterwards.
    m_debounce->stop();
    if (m_box)
        m_box->hide();
}

bool BrevaneTypeAheadField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            scheduleSuggestions();
            update();
        } else if (event->type() == QEvent::FocusOut) {
            hideSuggestions();
            update();
        }
    }
    // The event is only observed here; the edit still handles it.
    return QWidget::eventFilter(watched, event);
}

void BrevaneTypeAheadField::hideEvent(QHideEvent *event)
{
    // The box is not a child of the field, so hiding the field does not hide it.
    hideSuggestions();
    QWidget::hideEvent(event);
}

void BrevaneTypeAheadField::paintEvent(QPaintEvent *)
{
    const auto &scheme = brevane_theme::theme().colorScheme;
    // An error outranks focus, so an invalid field keeps the error colour while it is being
    // edited.
    const QColor border = m_hasError ? scheme.error : m_edit->hasFocus() ? scheme.onBackground : scheme.onSurface;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    // The inset of half a pixel centres the 1 px line on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

} // namespace ui
