#pragma once
// Problems that start-up finds with the data folder before the splash: each
// is shown in a dialog, one after another; a problem after which start-up may
// not go on ends the run once the user has closed its dialog.
#include <QCoroTask>
#include <QList>
#include <QString>

namespace ui {
class OverlayHost;
}

struct StartupProblem
{
    QString title;
    QString message;
    bool canContinue = false;
    // The process's exit code when this problem ends the run.
    int exitCode = 1;
};

namespace startup {
struct DataFolderReport;
}

// What opening the data folder found, as problems to show before anything
// else in the folder is written: the folder held by another running copy
// (ends the run cleanly), the settings file missing while encrypted data
// exists or a file that cannot be read or written (end the run), damaged
// key-value store copies moved aside (start-up goes on).
QList<StartupProblem> problemsOf(const startup::DataFolderReport &report);

// Shows the problems in order in `host`'s window. Completes with false as
// soon as the dialog of a problem that does not let start-up go on is
// closed, true when all were closed and start-up may go on.
[[nodiscard]] QCoro::Task<bool> presentStartupProblems(QList<StartupProblem> problems, ui::OverlayHost *host);
