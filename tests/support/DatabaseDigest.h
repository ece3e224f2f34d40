#pragma once
// A digest of a database file with its write-ahead log, where a commit lands
// first: equal digests mean nothing was written. Header-only, so that the
// benchmarks share it without the test framework.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

namespace testing_support {

inline QByteArray databaseDigest(const QString &path)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const QString &name : {path, path + QStringLiteral("-wal")}) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            digest.addData(file.readAll());
        digest.addData("|");
    }
    return digest.result();
}

} // namespace testing_support
