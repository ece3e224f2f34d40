#pragma once
// Small file helpers for tests that look at what the wallet leaves on disk.
#include <QByteArray>
#include <QString>

namespace testing_support {

// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Writes the bytes, creating the folders on the way; fails the test when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);
// The permission bits (e.g. 0600); 0 when the path does not exist.
unsigned modeOf(const QString &path);

} // namespace testing_support
