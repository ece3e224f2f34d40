#pragma once
// Collects every debug-log line written while it lives.
#include <QStringList>

namespace testing_support {

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString &fragment) const;
    QString joined() const { return lines().join(QLatin1Char('\n')); }
};

} // namespace testing_support
