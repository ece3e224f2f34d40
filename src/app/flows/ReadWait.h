#pragma once
// A screen's own reads before its confirmation or its write (a fee
// estimate, a balance, an allowance, a price) are a wait like a write's:
// they say in words what they read ("Estimating the network fee."), the
// user may leave them (Esc, a tap beside the wait, the screen's back arrow
// beside it), which stops the flow that waits (nothing is signed), and they
// end within eth::TxSender::waitBound() (about a minute) whatever a node's
// rate limit asks: the read's calls are bounded by the wait's deadline
// (eth::boundedClient, JsonRpcClient::until), and the wait ends a little
// after it in any case. A value that could not be read is never used: the
// flow gets none, and an error toast names it and says why ("The network
// fee could not be read. The node kept asking to wait (HTTP error 429 (Too
// Many Requests)).").
//
//   QPointer<flows::ReadWait> wait = new flows::ReadWait(this, context);
//   auto read = [service](eth::Deadline by) { return allowanceOf(service.until(by), ...); };
//   const std::optional<BigInt> allowed = co_await flows::readUnder<BigInt>(wait, label, read);
//   if (!alive || !allowed)
//       co_return; // told, left, or the screen went
//   delete wait.data(); // closes its dialog
//
// The reads of one wait share its deadline, set by its first read, and its
// dialog, whose words follow the read under way.
//
// A screen's opening reads (a price, a fee, a balance the screen shows) wait
// in place instead (Shown::InPlace): no dialog covers the window, which stays
// usable and is left as ever; the screen shows note() where the value goes
// while the read runs, and failure() with a way to read it again once it
// could not be read (no toast). The same bound holds.
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

#include "core/common/Completion.h"
#include "core/eth/BoundedRead.h"

namespace ui {
class OverlayEntry;
}

namespace flows {

// A read, as the user reads of it.
struct ReadLabel
{
    QString note; // what the wait says: "Estimating the network fee."
    QString what; // what is read, starting a sentence: "The network fee"
    // A wait for a request that is no read (a service's write): what its
    // failure says first ("The code could not be sent."), in place of
    // "<what> could not be read.", and the hint under the note in place of
    // leaveHint(); a wait on another peer than the node: why a read that the
    // bound ended failed, in place of unansweredText(); "" for those.
    QString failed = {};
    QString hint = {};
    QString unanswered = {};
};

// A read handed the deadline its calls end by; throws its failure.
template <typename T>
using Read = std::function<QCoro::Task<T>(eth::Deadline)>;

// The network fee of a write (the estimate before its confirmation).
ReadLabel feeLabel();
// What a contract may still spend of the wallet's `ticker` (before an approval).
ReadLabel allowanceLabel(const QString &ticker);

// A read's failure that is itself what the user is told ("NFT is already
// Buy or Cancel"), rather than a value that could not be read.
class ReadRefusal : public std::runtime_error
{
public:
    explicit ReadRefusal(const QString &text) : std::runtime_error(text.toStdString()) {}
};

class ReadWait : public QObject
{
    Q_OBJECT
public:
    enum class Shown {
        Dialog,  // over the window, left by the user; a failure is a toast
        InPlace, // on the screen, where the value goes: note() and failure()
    };

    // The wait goes with `parent` (the screen's controller); its failures are
    // told on `context`.
    ReadWait(QObject *parent, QPointer<QWidget> context, Shown shown = Shown::Dialog);
    ~ReadWait() override;

    // In place: what the read under way reads ("Reading the bridge fee."; ""
    // when none runs), and why the last read could not be read ("" unless it
    // failed). changed() tells of every change of either.
    QString note() const { return m_note; }
    QString failure() const { return m_failure; }

    // Runs `read` under the wait: true once it answered; false when it
    // failed (told), when the wait was left or went. A read that fails
    // throws; eth::readFailureText tells why (a ReadRefusal's text is told
    // as it is).
    [[nodiscard]] QCoro::Task<bool> run(ReadLabel label, Read<void> read);

    // The user left it: no later read of it runs.
    bool isLeft() const { return m_left; }

    static QString leaveHint();
    // "The network fee could not be read. The node kept asking to wait (...)."
    static QString failureText(const QString &what, const QString &why);
    // The same for `label` (its own first sentence when it has one).
    static QString failureText(const ReadLabel &label, const QString &why);
    // Why a read that the bound ended said nothing of its own.
    static QString unansweredText();

signals:
    void changed();

private:
    struct End
    {
        enum class Kind { Read, Failed, Left };
        Kind kind = Kind::Left; // Left also when the wait went
        QString why;            // Failed: what the read said
        bool refusal = false;   // Failed: `why` is what the user is told (ReadRefusal)
        bool overdue = false;   // Failed: the bound ended it
    };
    static QCoro::Task<void> settle(Read<void> read, eth::Deadline by, async::Completion<End> end);
    ui::OverlayEntry *entry() const;
    void show(const ReadLabel &label);
    void showInPlace(const QString &note, const QString &failure);
    void dropEntry();

    QPointer<QWidget> m_context;
    std::optional<eth::Deadline> m_deadline;
    QTimer m_bound;         // ends the read under way a little after the deadline
    bool m_overdue = false; // the bound has passed: no read of it answers any more
    async::Completion<End> m_end;
    QPointer<ui::OverlayEntry> m_entry;
    bool m_left = false;
    Shown m_shown;
    QString m_note;
    QString m_failure;
};

// The value of a service's read that answers it or its failure's text
// (std::variant<T, QString>); throws the text, for readUnder.
template <typename T>
QCoro::Task<T> valueOf(QCoro::Task<std::variant<T, QString>> read)
{
    std::variant<T, QString> answer = co_await std::move(read);
    if (const QString *failure = std::get_if<QString>(&answer))
        throw std::runtime_error(failure->toStdString());
    co_return std::move(std::get<T>(answer));
}

namespace read_detail {
template <typename T>
QCoro::Task<void> keep(Read<T> read, eth::Deadline by, std::shared_ptr<std::optional<T>> into)
{
    T value = co_await read(by);
    into->emplace(std::move(value));
}
} // namespace read_detail

// The value `read` answers under `wait`, or none when it could not be read
// (told by an error toast), the wait was left, or it went. (Callers name
// the label and the read before the co_await: GCC 12 mishandles a braced
// aggregate or a lambda converted inside a co_await operand.)
template <typename T>
[[nodiscard]] QCoro::Task<std::optional<T>> readUnder(QPointer<ReadWait> wait, ReadLabel label, Read<T> read)
{
    if (!wait)
        co_return std::nullopt;
    auto value = std::make_shared<std::optional<T>>();
    Read<void> kept = [read = std::move(read), value](eth::Deadline by) { return read_detail::keep<T>(read, by, value); };
    const bool answered = co_await wait->run(std::move(label), std::move(kept));
    if (!answered)
        co_return std::nullopt;
    co_return std::move(*value);
}

} // namespace flows
