#include "app/modules/send/TransactionLoading.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

namespace {
// Squares of 10 % (waiting) and 20 % (outcome) of the window's height.
int side(qreal share)
{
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
    const int largest = side(0.2);
    setFixedSize(largest, largest);
    m_note = ui::textLabel(QString(), brevane_theme::theme().text(TextRole::bodyMedium), this);
    m_note->setObjectName(QStringLiteral("followedNote"));
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->hide();
    column->addWidget(m_note);
    setStatus(status);
}

void TransactionLoading::setNote(const QString &note)
{
    if (note == m_note->text() && m_note->isVisibleTo(this) == !note.isEmpty())
        return;
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    const int largest = side(0.2);
    if (note.isEmpty()) {
        setFixedSize(largest, largest);
        return;
    }
    // A third of the window's width, the animation above the notice.
    const int width = qMax(largest, qRound(ui::Sizes::recorded().width() / 3.0));
    m_note->setFixedWidth(width);
    setFixedSize(width, largest + m_note->heightForWidth(width));
}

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
            if (m_onEnd)
                m_onEnd(status);
        });
        break;
    }
    case TrXStatus::Done:
        break;
    }
    if (anim)
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, anim, 1, Qt::AlignCenter);
    return anim;
}

void TransactionLoading::setStatus(TrXStatus status)
{
    m_status = status;
    ui::PaintedAnimation **slot = status == TrXStatus::Waiting   ? &m_waiting
                                  : status == TrXStatus::Confirm ? &m_success
                                  : status == TrXStatus::Cancel  ? &m_failure
                                                                 : nullptr;
    if (slot && !*slot)
        *slot = make(status);
    for (ui::PaintedAnimation *anim : {m_waiting, m_success, m_failure}) {
        if (anim)
            anim->setVisible(slot && anim == *slot);
    }
}

ui::PaintedAnimation *TransactionLoading::shown() const
{
    for (ui::PaintedAnimation *anim : {m_waiting, m_success, m_failure}) {
        if (anim && anim->isVisibleTo(this))
            return anim;
    }
    return nullptr;
}
