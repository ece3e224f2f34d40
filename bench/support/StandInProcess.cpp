/*
 * Starts a helper program, learns its ports from the first line it prints and then talks to it in
 * lines over its standard input and output. The constructor returns only after that "ready" line,
 * so origin() and send() can be used at once.
 */
#include "support/StandInProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <stdexcept>

namespace bench {

StandInProcess::StandInProcess(const QString &program, const QStringList &arguments)
{
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + program;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (const QString cpus = qEnvironmentVariable("BENCH_STANDIN_CPUS"); !cpus.isEmpty())
        m_process.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), cpus, path} + arguments);
    else
        m_process.start(path, arguments);
    if (!m_process.waitForStarted(30000))
        throw std::runtime_error("the stand-in " + program.toStdString() + " cannot start");
    // "ready 4001 4002" gives the ports 4001 and 4002; a timeout gives an empty line, which fails
    // the check below.
    const QList<QByteArray> ready = nextLine(60000).trimmed().split(' ');
    if (ready.size() < 2 || ready.at(0) != "ready")
        throw std::runtime_error("the stand-in " + program.toStdString() + " did not start");
    for (qsizetype i = 1; i < ready.size(); ++i)
        m_ports.append(quint16(ready.at(i).toUInt()));
}

StandInProcess::~StandInProcess()
{
    m_process.closeWriteChannel(); // it ends with its input
    // Given 10 seconds to end by itself, then killed; the last wait collects the killed process.
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

QString StandInProcess::origin(int index) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_ports.value(index));
}

void StandInProcess::send(const QByteArray &line)
{
    m_process.write(line + '\n');
}

QByteArray StandInProcess::nextLine(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_process.canReadLine()) {
        // Partial output also wakes the wait, so each round waits only for what is left of `ms`.
        if (clock.elapsed() > ms || !m_process.waitForReadyRead(int(ms - clock.elapsed())))
            return {};
    }
    return m_process.readLine();
}

} // namespace bench
