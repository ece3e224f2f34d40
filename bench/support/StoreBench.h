#pragma once
// Helpers of the store and history benchmarks: running a store task to its
// end, an explorer answer of n coin transfers, an opened store, and a
// heartbeat that finds the longest stall of the UI thread.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>

#include "store/DBController.h"
#include "support/UiBench.h"

namespace bench {

// Runs the task to its end on this thread's event loop; what it throws is
// thrown here. (The wrapper itself must not throw: a task that awaits one
// that throws never ends in QCoro 0.8, and the wait would last for ever.)
template <typename T>
T finish(QCoro::Task<T> task)
{
    std::optional<T> out;
    std::exception_ptr failed;
    bool done = false;
    auto wrap = [](QCoro::Task<T> t, std::optional<T> *o, std::exception_ptr *f, bool *d) -> QCoro::Task<void> {
        try {
            o->emplace(co_await std::move(t));
        } catch (...) {
            *f = std::current_exception();
        }
        *d = true;
    };
    auto running = wrap(std::move(task), &out, &failed, &done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (failed)
        std::rethrow_exception(failed);
    return std::move(*out);
}

void finish(QCoro::Task<void> task);

constexpr int kHistoryItems = 10000;
inline const QString kWallet = QStringLiteral("0x1111111111111111111111111111111111111111");

// The own explorer's answer body listing n coin transfers of kWallet.
QByteArray explorerBody(int items = kHistoryItems);
// Its "items", decoded as the HTTP client hands them over.
QJsonArray explorerItems(const QByteArray &body);

// A store on a database file in `folder`, opened and created already.
std::unique_ptr<DBController> openedStore(const QString &folder);

// What the history import does with the own explorer's decoded coin list:
// the items read into their rows, then stored.
void importCoinItems(DBController &controller, const QJsonArray &items, const QString &assetId);

// A 1 ms timer on this thread: the longest time between two of its ticks is
// the longest stretch in which the thread handled no event. On a busy machine
// that also counts the time the thread waited for a core, so the CPU time the
// thread spent between two ticks is kept too (its longest busy slice).
class Heartbeat
{
public:
    Heartbeat();
    void start();
    // Stops and answers the longest gap in milliseconds.
    double stop();
    // After stop(): the most CPU time the thread spent between two ticks.
    double longestBusyMs() const { return double(m_longestBusy) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_longestEnd = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestBusy = 0;
};

} // namespace bench
