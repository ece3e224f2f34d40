#pragma once
#include <QString>

// The wallet's debug log (there is no log file). One place so tests can
// capture it and so nothing writes secrets by accident through ad-hoc qDebug.
void debugLog(const QString &line);
