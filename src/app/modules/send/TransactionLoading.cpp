#include "app/modules/send/TransactionLoading.h"

#include <QVBoxLayout>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/theme/Sizes.h"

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
    setStatus(status);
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
        static_cast<QVBoxLayout *>(layout())->addWidget(anim, 0, Qt::AlignCenter);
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
