#pragma once
// A plain connection to a database file, beside the wallet's own: to build
// fixtures and to look inside the file.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace testing_support {

class RawDb
{
public:
    explicit RawDb(const QString &path);
    ~RawDb();
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    // Runs one statement; every result row as a list of values. Fails the test on error.
    QList<QVariantList> query(const QString &sql, const QVariantList &binds = {});
    // The same, each value as text ("NULL" for a null).
    QList<QStringList> textRows(const QString &sql, const QVariantList &binds = {});
    void exec(const QString &sql, const QVariantList &binds = {}) { query(sql, binds); }
    QVariant scalar(const QString &sql, const QVariantList &binds = {});
    QStringList column(const QString &sql, const QVariantList &binds = {});

private:
    QString m_name;
};

} // namespace testing_support
