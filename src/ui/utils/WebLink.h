#pragma once
// Opening web addresses in the system browser. Only http and https addresses
// with a host are opened; any other text is logged and ignored.
#include <QString>
#include <QUrl>

namespace ui {

// The address when `text` is an http(s) address with a host; an invalid
// QUrl otherwise.
QUrl webLink(const QString &text);
// Opens `text` with the system's handler; false when it was refused or the
// platform could not open it.
bool openWebLink(const QString &text);

} // namespace ui
