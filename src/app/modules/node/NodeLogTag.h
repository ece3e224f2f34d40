#pragma once
// The prefix of the node screen's log lines.
#include <QString>

inline const QString kNodeLogTag = QStringLiteral("NODE :: ");
