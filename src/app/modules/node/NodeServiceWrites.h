#pragma once
// The writes the node service signs and sends for a node wallet (a reward
// claim, a withdrawal, a key's purchase or renewal): the wallet holds no key
// of them and sends nothing itself; the service answers the hash. The
// request waits in words under a node_wait::write ("Asking the node service
// for the reward claim."), bounded and leavable; the hash it answers is
// followed for the run (flows::followWrite under its kind below, for the
// node wallet's address on the screen's chain), waited for under a
// flows::WriteWait in words that the user may leave, and its success is
// shown only after its receipt. Its end is told by a toast that names it
// once no screen waits for it (a request whose wait was left leads on to no
// success dialog). While one is asked or followed, the form that would ask
// for it again holds for that node wallet: its button is off and
// HeldServiceWrites::note is shown under it, whichever opening of the
// screen sent it.
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "app/flows/FollowedWrites.h"
#include "store/api/Result.h"
#include "store/node/NodeApi.h"

class NodeController;

namespace flows {
class FollowedWait;
}

namespace node_writes {

// The kinds of the node service's writes followed for the run.
inline const QString kClaimKind = QStringLiteral("node claim");
inline const QString kWithdrawKind = QStringLiteral("node withdrawal");
inline const QString kKeyKind = QStringLiteral("node key");

// A write the service was asked for, as `label` names it and its waits call
// it `what` ("reward claim").
struct ServiceWrite
{
    node_api::Request request;
    QString body;
    QString what;
    flows::WriteLabel label;
    QString nodeAddress; // the node wallet it writes for
};

// What came of it, while the screen lives.
struct ServiceWriteEnd
{
    Result result; // the service's answer
    QString hash;  // the hash it answered ("" for none)
    // The chain's end of it; none when no hash was answered (nothing to wait for).
    std::optional<eth::ReceiptEnd> receipt;
    // The service answered; when not, `result` holds what was told (a toast).
    bool answered = true;

    // Done: the receipt's success, or a success answer without a hash.
    bool succeeded() const { return result.status && (!receipt || receipt->outcome == eth::ReceiptOutcome::Success); }
};

// Asks the service for `write` with `api` on `node`'s screen; `onAnswered`
// runs once the service answered with a hash, before its receipt is awaited
// (the form's dialog closes). None when the screen went meanwhile, or the
// user left the wait before the hash came (the write, when it was answered,
// stays followed and its end is told by a toast).
[[nodiscard]] QCoro::Task<std::optional<ServiceWriteEnd>> run(QPointer<NodeController> node, NodeApi api, ServiceWrite write,
                                                              std::function<void()> onAnswered);

// The end of one that did not succeed, by a toast that names it: failed by
// its receipt, or still pending once the poller gave up.
void tellNotSucceeded(const ServiceWriteEnd &end, const flows::WriteLabel &label, QPointer<QWidget> context);

// The node service's writes asked for whose answer has not come yet, for
// the run: whichever opening of the screen asked, the form holds meanwhile,
// so a wait left never lets it ask twice.
class AskedWrites : public QObject
{
    Q_OBJECT
public:
    static AskedWrites &instance();
    [[nodiscard]] bool isAsked(const QString &kind, const QString &address) const;
    void begin(const QString &kind, const QString &address);
    void end(const QString &kind, const QString &address);
    // What a form says while one is asked.
    static QString note();

signals:
    void changed();

private:
    QHash<QString, int> m_asked; // kind and address -> requests on their way
};

// The followed writes of the node service that hold the screen's forms, and
// the last word of each (the node's answer to a re-send). Not a
// flows::HeldForm per form: the forms ask for whichever node wallet is
// selected when they are drawn, so every node write is watched, not one scope.
class HeldServiceWrites : public QObject
{
    Q_OBJECT
public:
    explicit HeldServiceWrites(NodeController *node);

    // The write of `kind` for the node wallet `address` followed now.
    [[nodiscard]] std::optional<flows::HeldWrite> heldBy(const QString &kind, const std::optional<QString> &address) const;
    // What its form says of it, with its last word; AskedWrites::note() while
    // one is asked; "" when none is.
    [[nodiscard]] QString note(const QString &kind, const std::optional<QString> &address) const;

private:
    void refresh();

    NodeController *m_node;
    QHash<QString, QPointer<flows::FollowedWait>> m_words; // by hash
};

} // namespace node_writes
