#pragma once
// A benchmark's peer in a process of its own: a program of bench/standin/
// beside the benchmarks, started with its arguments and ready once it writes
// "ready <port> ...", ended with its input. The screen reaches it over
// loopback as it reaches a real peer, through its real HTTP client, and the
// peer's answering costs the measured process nothing. With
// BENCH_STANDIN_CPUS set (a taskset list such as "2-6") it runs on those
// cores, away from a benchmark pinned to one core, as a real peer is not on
// the user's machine at all.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace bench {

class StandInProcess
{
public:
    // Starts `program` and waits until it listens; throws when it cannot.
    StandInProcess(const QString &program, const QStringList &arguments);
    ~StandInProcess();
    StandInProcess(const StandInProcess &) = delete;
    StandInProcess &operator=(const StandInProcess &) = delete;

    // The ports its "ready" line named, in order.
    const QList<quint16> &ports() const { return m_ports; }
    // "http://127.0.0.1:<port>" of its `index`th port.
    QString origin(int index = 0) const;

    // A command line to it.
    void send(const QByteArray &line);
    // The next line it writes; empty when none comes within `ms`.
    QByteArray nextLine(int ms);

private:
    QProcess m_process;
    QList<quint16> m_ports;
};

} // namespace bench
