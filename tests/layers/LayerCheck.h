#pragma once
// The include rules of the tree below src/:
// - layers point one way: app may include store, ui and core; store and ui
//   only core; core nothing above itself. A file's layer is its first folder
//   below src/ (src/main.cpp stands above all of them);
// - a screen module (app/modules/<name>/, sub-folders included) reaches into
//   app/ only for its own folder and app/base, app/flows, app/routing (the
//   route names among it) and app/shell: never another module, the route
//   table or start-up;
// - the folders of one layer (core/eth, store/sync, app/modules/home, ...)
//   include each other without circles, but for the ones the test lists.
#include <QString>
#include <QStringList>

namespace layer_check {

// Every include of a file below `srcRoot` that reaches a layer above the
// file's own (or beside it, store <-> ui), as "<file>:<line>: <include>".
QStringList upwardIncludes(const QString &srcRoot);

// Every include of a module's file that reaches into app/ outside what a
// module may use, as "<file>:<line>: <include>".
QStringList moduleReaches(const QString &srcRoot);

// Every arrow "<folder> -> <folder>" between two folders of one layer that
// lies on an include circle, sorted. A folder is the layer's second level
// (core/eth, ui/widgets), a module for app/modules/<name>, and the layer
// itself for a file directly in it.
QStringList circleArrows(const QString &srcRoot);

} // namespace layer_check
