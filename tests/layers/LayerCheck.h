#pragma once
// The one-way rule between the layers below src/: app may include store, ui
// and core; store and ui only core; core nothing above itself. A file's layer
// is its first folder below src/ (src/main.cpp stands above all of them).
#include <QString>
#include <QStringList>

namespace layer_check {

// Every include of a file below `srcRoot` that reaches a layer above the
// file's own (or beside it, store <-> ui), as "<file>:<line>: <include>".
QStringList upwardIncludes(const QString &srcRoot);

} // namespace layer_check
