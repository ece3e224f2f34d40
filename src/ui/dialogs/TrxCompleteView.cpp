/*
 * Builds the dialog shown once a transaction is done, entirely in the constructor: a title row, an
 * animation, the note and a button in one fixed-width column. The text labels share one helper, so
 * they are centred, wrapped and named in the same way. Both callbacks move into click connections,
 * and the view itself keeps only the button's pointer.
 */
#include "ui/dialogs/TrxCompleteView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

using brevane_theme::TextRole;

namespace {
// Shared by the close icon and its invisible twin; the title is centred only while both are
// equally wide.
constexpr int kIconSide = 20;

// Wrapping lets a long title or note grow in height instead of pressing against the fixed width.
QLabel *centred(const QString &text, const brevane_theme::TextStyle &style, const QString &name, QWidget *parent)
{
    QLabel *label = textLabel(text, style, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
} // namespace

QString TrxCompleteView::defaultNote()
{
    return QStringLiteral("Click on \"View on Blockchain Explorer\" button to see transaction on Blockchain Explorer.");
}

TrxCompleteView::TrxCompleteView(const QString &title, const std::optional<QString> &content, std::function<void()> onClose,
                                 std::function<void()> onExplorer, QWidget *parent)
    : DialogCard(parent)
{
    const auto &t = brevane_theme::theme();
    setFixedWidth(Sizes::wPx(60));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Sizes::wPx(3), Sizes::hPx(1.5), Sizes::wPx(3), Sizes::hPx(2.5));
    column->setSpacing(Sizes::hPx(1.2));

    // An invisible twin of the close icon on the left keeps the title centred.
    auto *top = new QHBoxLayout();
    auto *counterweight = new IconButton(AssetsImagesGen::clear.resource(), kIconSide, Qt::transparent, this);
    // Disabled, so the invisible twin takes neither clicks nor keyboard focus.
    counterweight->setEnabled(false);
    top->addWidget(counterweight);
    top->addWidget(centred(title, t.text(TextRole::titleMedium), QStringLiteral("title"), this), 1);
    auto *close = new IconButton(AssetsImagesGen::clear.resource(), kIconSide, t.colorScheme.onBackground, this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QAbstractButton::clicked, this, orCloseLayer(std::move(onClose)));
    top->addWidget(close);
    column->addLayout(top);

    column->addWidget(AssetsImagesGen::transactionDone.anim(Sizes::hPx(12), {.repeat = false}, this), 0, Qt::AlignHCenter);
    column->addWidget(centred(QStringLiteral("Note"), t.text(TextRole::titleSmall), QStringLiteral("noteTitle"), this));
    // Only an absent content brings the default note; a given but empty text is shown as it is.
    column->addWidget(centred(content.value_or(defaultNote()),
                              t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), QStringLiteral("note"), this));

    m_explorer = filledButton(QStringLiteral("View on Blockchain Explorer"), t.colorScheme.primary, this);
    m_explorer->setObjectName(QStringLiteral("explorerButton"));
    // This must be read before the next statement moves onExplorer into the lambda.
    m_explorer->setEnabled(bool(onExplorer));
    connect(m_explorer, &QPushButton::clicked, this, [onExplorer = std::move(onExplorer)] {
        if (onExplorer)
            onExplorer();
    });
    column->addWidget(m_explorer);
}

} // namespace ui
