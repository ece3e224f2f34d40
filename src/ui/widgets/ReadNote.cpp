#include "ui/widgets/ReadNote.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/theme/ThemeData.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/ShimmerText.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

using brevane_theme::TextRole;

ReadNote::ReadNote(const QString &name, std::function<void()> readAgain, QWidget *parent, Qt::Alignment alignment)
    : QWidget(parent)
{
    setObjectName(name);
    const auto &t = brevane_theme::theme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_text = textLabel(QString(), t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), this);
    m_text->setObjectName(name + QStringLiteral("Text"));
    m_text->setWordWrap(true);
    m_text->setAlignment(alignment);
    column->addWidget(m_text);
    m_again = linkButton(kReadAgain, t.text(TextRole::labelMedium).font(), QMargins(0, 2, 0, 2), this);
    m_again->setObjectName(name + QStringLiteral("Again"));
    // The callback is moved into the connection and lives as long as that does; an empty one makes
    // the button do nothing.
    connect(m_again, &QPushButton::clicked, this, [readAgain = std::move(readAgain)] {
        if (readAgain)
            readAgain();
    });
    column->addWidget(m_again, 0, alignment);
    // There is no text yet; setTexts decides when the note appears.
    hide();
}

void ReadNote::setTexts(const QString &note, const QString &failure)
{
    // A running read wins over an older failure: with both texts given, the note is shown in the
    // normal colour and without the button. The failure appears once the note is empty.
    const bool failed = note.isEmpty() && !failure.isEmpty();
    const auto &t = brevane_theme::theme();
    // Set on each call, so the warning colour does not linger when a new read starts.
    applyTextStyle(m_text, t.text(TextRole::bodySmall).withColor(failed ? kWarningColor : t.colorScheme.onSurface));
    m_text->setText(failed ? failure : note);
    m_again->setVisible(failed);
    setVisible(!note.isEmpty() || failed);
}

QWidget *unreadValue(bool failed, const brevane_theme::TextStyle &style, QWidget *parent)
{
    if (!failed)
        return new ShimmerText(kReadingValue, style, parent);
    QLabel *label = textLabel(kNotReadValue, style.withColor(kWarningColor), parent);
    label->setObjectName(QStringLiteral("notRead"));
    // Its own colour in a list's row too, whose view would have it drawn as text.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

} // namespace ui
