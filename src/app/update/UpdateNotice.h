#pragma once
// Tells the user that a newer version exists: a small window beside the main
// one (not a layer of it, so the screens' dialogs are never held back by it),
// with "Download", which opens the version's page in the browser, and
// "Later". At most one is open.
#include <QString>

#include "app/update/AppCast.h"

class QMessageBox;
class QWidget;

QMessageBox *showUpdateNotice(QWidget *window, const AppCastItem &item, const QString &currentVersion,
                              const QString &fallbackPage);
