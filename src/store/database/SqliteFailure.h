#pragma once
// What a failed SQLite call on the database file tells the user. The
// driver's own texts ("disk I/O error Unable to fetch row") say neither what
// went wrong nor where; a full disk, a file that cannot be written and one
// that cannot be opened are named with the file's path.
#include <QString>

class QSqlError;

namespace sqlite_failure {

// `code` is SQLite's result code (primary or extended), `detail` the
// driver's text, `path` the database file.
[[nodiscard]] QString text(int code, const QString &detail, const QString &path);
[[nodiscard]] QString text(const QSqlError &error, const QString &path);

} // namespace sqlite_failure
