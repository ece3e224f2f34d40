#include "app/startup/StartupProblems.h"

#include <QPointer>
#include <QPushButton>

#include "ui/dialogs/D.h"
#include "ui/overlay/OverlayHost.h"

QList<StartupProblem> collectStartupProblems()
{
    return {};
}

QCoro::Task<bool> presentStartupProblems(QList<StartupProblem> problems, ui::OverlayHost *host)
{
    QPointer<ui::OverlayHost> window(host);
    for (const StartupProblem &problem : problems) {
        if (!window)
            co_return false;
        const QString action = problem.canContinue ? QStringLiteral("Continue") : QStringLiteral("Exit");
        auto *view = new ui::DView(true, problem.title, problem.message, false, QString(), action, {}, {});
        view->setObjectName(QStringLiteral("startupProblem"));
        ui::OverlayOptions options;
        options.kind = ui::OverlayKind::Dialog;
        ui::OverlayEntry *entry = window->push(view, options);
        QPointer<ui::OverlayEntry> layer(entry);
        QObject::connect(view->rightButton(), &QAbstractButton::clicked, entry, [layer] {
            if (layer)
                layer->close();
        });
        co_await entry->result();
        if (!problem.canContinue)
            co_return false;
    }
    co_return true;
}
