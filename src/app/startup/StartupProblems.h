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
};

// What the core reports about the data folder once the installation settings
// are loaded and the key-value store is open, before anything else in the
// folder is written: the folder held by another running copy, the settings
// file missing while encrypted data exists, a damaged store moved aside.
// (Nothing is reported until the core's checks are connected here.)
QList<StartupProblem> collectStartupProblems();

// Shows the problems in order in `host`'s window. Completes with false as
// soon as the dialog of a problem that does not let start-up go on is
// closed, true when all were closed and start-up may go on.
QCoro::Task<bool> presentStartupProblems(QList<StartupProblem> problems, ui::OverlayHost *host);
