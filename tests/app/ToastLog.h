#pragma once
// Every toast shown while a ToastLog lives, in order: for flows that show
// one toast after another faster than a test can look.
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include "ui/toast/BrevaneToast.h"

namespace app_test {

class ToastLog : public QObject
{
public:
    ToastLog() { qApp->installEventFilter(this); }
    ~ToastLog() override { qApp->removeEventFilter(this); }
    QStringList messages;

    // A toast said that the transaction `hash` is followed (its broadcast
    // answer was lost).
    bool saysFollowed(const QString &hash) const
    {
        return !messages.filter(QStringLiteral("is followed as ") + hash.left(8)).isEmpty();
    }
    QString joined() const { return messages.join(QStringLiteral(" | ")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *toast = qobject_cast<ui::ToastWidget *>(watched))
                messages.append(toast->message());
        return false;
    }
};

} // namespace app_test
