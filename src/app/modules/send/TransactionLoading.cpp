/*
 * Shows one animation for the state of a send, above an optional note, a second line and a button
 * for leaving, and fixes its own size to what is visible. setStatus makes an animation when its
 * status first comes, keeps it and hides the others; the end of an outcome's animation goes to the
 * callback. The setters for the lines and the button call fit when something changes. The
 * constructor creates those parts before its first setStatus and fit, which rely on them and on
 * the layout.
 */
#include "app/modules/send/TransactionLoading.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/OutlinedButton.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

namespace {
// Squares of 10 % (waiting) and 20 % (outcome) of the window's height.
int side(qreal share)
{
    // For a recorded height of 900, 0.1 gives 90 and 0.2 gives 180.
    return qRound(ui::Sizes::recorded().height() * share);
}
} // namespace

TransactionLoading::TransactionLoading(TrXStatus status, std::function<void(TrXStatus)> onEnd, QWidget *parent)
    : QWidget(parent), m_status(status), m_onEnd(std::move(onEnd))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("transactionLoading"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::Sizes::hPx(1));
    const auto &t = brevane_theme::theme();
    m_note = ui::noteLabel(t.text(TextRole::bodyMedium), QStringLiteral("followedNote"), this);
    column->addWidget(m_note);
    // The node's answer to a re-send is no failure: the colour of a pending transaction.
    m_word = ui::noteLabel(t.text(TextRole::bodySmall).withColor(AppColors::appGolden), QStringLiteral("followWord"), this);
    column->addWidget(m_word);
    m_leave = ui::outlinedButton(QStringLiteral("Back to home"), t.colorScheme.primary, this);
    m_leave->setObjectName(QStringLiteral("followedHomeButton"));
    // A child not hidden explicitly counts as visible to its parent even before the window shows,
    // and fit would leave room for it.
    m_leave->hide();
    connect(m_leave, &QPushButton::clicked, this, &TransactionLoading::leaveRequested);
    column->addWidget(m_leave, 0, Qt::AlignHCenter);
    setStatus(status);
    fit();
}

void TransactionLoading::setNote(const QString &note)
{
    if (ui::showNote(m_note, note))
        fit();
}

void TransactionLoading::setWord(const QString &word)
{
    if (ui::showNote(m_word, word))
        fit();
}

void TransactionLoading::setLeaveOffered(bool offered)
{
    // isVisibleTo answers also while the overlay itself is not on screen yet, where isVisible
    // would be false. The view calls this at each update, so an unchanged offer returns without a
    // new fit.
    if (m_leave->isVisibleTo(this) == offered)
        return;
    m_leave->setVisible(offered);
    fit();
}

void TransactionLoading::fit()
{
    // The room for the animation is that of an outcome even while the smaller waiting one plays,
    // so a change of status alone does not resize the widget.
    const int largest = side(0.2);
    const bool extras = m_note->isVisibleTo(this) || m_word->isVisibleTo(this) || m_leave->isVisibleTo(this);
    if (!extras) {
        setFixedSize(largest, largest);
        return;
    }
    // A third of the window's width, the animation above the lines.
    const int width = qMax(largest, qRound(ui::Sizes::recorded().width() / 3.0));
    const int spacing = layout()->spacing();
    int height = largest;
    for (QLabel *line : {m_note, m_word}) {
        if (!line->isVisibleTo(this))
            continue;
        // The line gets the same width its height is measured for. With 180 for the animation, a
        // spacing of 9 and a note 40 high, the height becomes 229.
        line->setFixedWidth(width);
        height += spacing + line->heightForWidth(width);
    }
    if (m_leave->isVisibleTo(this))
        height += spacing + m_leave->sizeHint().height();
    setFixedSize(width, height);
}

// Returns the new animation, already in the layout, or null for Done, which has no picture.
ui::PaintedAnimation *TransactionLoading::make(TrXStatus status)
{
    ui::PaintedAnimation *anim = nullptr;
    switch (status) {
    case TrXStatus::Waiting:
        anim = AssetsImagesGen::onTransaction.anim(side(0.1), {.repeat = true}, this);
        anim->setObjectName(QStringLiteral("waitingAnimation"));
        break;
    case TrXStatus::Confirm:
    case TrXStatus::Cancel: {
        const bool success = status == TrXStatus::Confirm;
        anim =
            (success ? AssetsImagesGen::transactionDone : AssetsImagesGen::error).anim(side(0.2), {.repeat = false}, this);
        anim->setObjectName(success ? QStringLiteral("successAnimation") : QStringLiteral("failureAnimation"));
        // Each plays once, so its end is told once.
        connect(anim, &ui::PaintedAnimation::finished, this, [this, status] {
            // The status captured when the animation was made, not m_status, which may have
            // changed by the time it ends.
            if (m_onEnd)
                m_onEnd(status);
        });
        break;
    }
    case TrXStatus::Done:
        break;
    }
    // Index 0 keeps it above the lines and the button, whenever it is made.
    if (anim)
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, anim, 1, Qt::AlignCenter);
    return anim;
}

void TransactionLoading::setStatus(TrXStatus status)
{
    m_status = status;
    // Points at the member itself, so that the animation made below is kept there; null for Done.
    ui::PaintedAnimation **slot = status == TrXStatus::Waiting   ? &m_waiting
                                  : status == TrXStatus::Confirm ? &m_success
                                  : status == TrXStatus::Cancel  ? &m_failure
                                                                 : nullptr;
    if (slot && !*slot)
        *slot = make(status);
    // From Waiting to Confirm, m_success is made and shown and m_waiting hidden. With Done there
    // is no slot, and whatever was made is hidden.
    for (ui::PaintedAnimation *anim : {m_waiting, m_success, m_failure}) {
        if (anim)
            anim->setVisible(slot && anim == *slot);
    }
}

// The animation setStatus left visible, even before the overlay is on screen; null under Done.
ui::PaintedAnimation *TransactionLoading::shown() const
{
    for (ui::PaintedAnimation *anim : {m_waiting, m_success, m_failure}) {
        if (anim && anim->isVisibleTo(this))
            return anim;
    }
    return nullptr;
}
