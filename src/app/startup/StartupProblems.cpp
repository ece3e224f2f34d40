/*
 * Turns the outcome of opening the data folder into problems with a title, a text and an exit
 * code, then shows them one dialog at a time, each waited for before the next.
 */
#include "app/startup/StartupProblems.h"

#include <QPointer>
#include <QPushButton>

#include "store/startup/DataFolderStartup.h"
#include "ui/dialogs/D.h"
#include "ui/overlay/OverlayHost.h"

QList<StartupProblem> problemsOf(const startup::DataFolderReport &report)
{
    using Outcome = startup::DataFolderReport::Outcome;
    switch (report.outcome) {
    case Outcome::Ready:
        if (report.message.isEmpty())
            return {};
        return {{QStringLiteral("Damaged Files Kept Aside"), report.message, true}};
    case Outcome::AlreadyRunning:
        // Exit code 0, since finding another copy open is not a failure of this run.
        return {{QStringLiteral("Brevane Wallet Is Already Open"), report.message, false, 0}};
    case Outcome::SettingsLost:
    case Outcome::Failed:
        break;
    }
    return {{QStringLiteral("Brevane Wallet cannot start"), report.message, false, 1}};
}

// The list is taken by value so that it lives in the coroutine's frame: `problem` refers into it
// across each co_await.
QCoro::Task<bool> presentStartupProblems(QList<StartupProblem> problems, ui::OverlayHost *host)
{
    QPointer<ui::OverlayHost> window(host);
    for (const StartupProblem &problem : problems) {
        // The window may have gone during the previous wait, which counts as not going on.
        if (!window)
            co_return false;
        const QString action = problem.canContinue ? QStringLiteral("Continue") : QStringLiteral("Exit");
        auto *view = new ui::DView(true, problem.title, problem.message, false, QString(), action, {}, {});
        view->setObjectName(QStringLiteral("startupProblem"));
        ui::OverlayOptions options;
        options.kind = ui::OverlayKind::Dialog;
        ui::OverlayEntry *entry = window->push(view, options);
        QPointer<ui::OverlayEntry> layer(entry);
        // Closing the layer is what completes result() below.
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
