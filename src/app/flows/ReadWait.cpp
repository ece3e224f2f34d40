/*
 * Runs a read as a detached coroutine and suspends the caller on a completion that the read's end,
 * the timer, the closing of the dialog or the destructor resolves. run() makes a new m_end for
 * each read and hands settle() its own copy, so a late answer reaches the completion of its own
 * read and not the next one's. Runs must follow one another, because the timer and the dialog
 * resolve only the latest m_end. The deadline and the overdue and left flags last as long as the
 * object: once either flag is set, a later run starts no read.
 */
#include "app/flows/ReadWait.h"

#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/TxSender.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/toast/BrevaneToast.h"

namespace flows {

ReadLabel feeLabel()
{
    return {QStringLiteral("Estimating the network fee."), QStringLiteral("The network fee")};
}

ReadLabel allowanceLabel(const QString &ticker)
{
    return {QStringLiteral("Reading the allowance of %1.").arg(ticker), QStringLiteral("The allowance of %1").arg(ticker)};
}

ReadWait::ReadWait(QObject *parent, QPointer<QWidget> context, Shown shown)
    : QObject(parent), m_context(std::move(context)), m_shown(shown)
{
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, [this] {
        m_overdue = true;
        m_end.resolve(End{End::Kind::Failed, unansweredText(), false, true});
    });
}

ReadWait::~ReadWait()
{
    // A default End is of kind Left, so a run still suspended here resumes and returns false, with
    // no failure told.
    m_end.resolve(End{});
    dropEntry();
}

QString ReadWait::leaveHint()
{
    return QStringLiteral("You can leave this wait (Esc, or a tap beside it): nothing is signed.");
}

QString ReadWait::failureText(const QString &what, const QString &why)
{
    return failureText(ReadLabel{{}, what}, why);
}

QString ReadWait::failureText(const ReadLabel &label, const QString &why)
{
    QString reason = why.trimmed();
    if (!reason.isEmpty())
        reason[0] = reason[0].toUpper();
    if (!reason.isEmpty() && !reason.endsWith(u'.') && !reason.endsWith(u'!') && !reason.endsWith(u'?'))
        reason += u'.';
    const QString first = label.failed.isEmpty() ? QStringLiteral("%1 could not be read.").arg(label.what) : label.failed;
    // The two-argument arg() fills both places at once, so a "%2" inside the first text is not
    // replaced. "The network fee" with "timed out" gives "The network fee could not be read. Timed
    // out."; an empty reason leaves only the first sentence, its trailing space trimmed.
    return QStringLiteral("%1 %2").arg(first, reason).trimmed();
}

QString ReadWait::unansweredText()
{
    // Rounds up to whole seconds: 60500 ms gives 61, 60000 ms stays 60.
    const qint64 seconds = (eth::TxSender::waitBound().count() + 999) / 1000;
    return QStringLiteral("No answer from the node within %1 s").arg(seconds);
}

QCoro::Task<bool> ReadWait::run(ReadLabel label, Read<void> read)
{
    if (m_left)
        co_return false;
    if (!m_deadline) {
        const std::chrono::milliseconds bound = eth::TxSender::waitBound();
        m_deadline = std::chrono::steady_clock::now() + bound;
        // The timer runs a tenth longer than the deadline (60 s gives 66 s), so a read that ends
        // at its deadline can still report its own reason.
        m_bound.start(bound + bound / 10);
    }
    m_end = async::Completion<End>();
    async::Completion<End> end = m_end;
    if (m_overdue)
        end.resolve(End{End::Kind::Failed, unansweredText(), false, true});
    else
        async::startDetached(settle(std::move(read), *m_deadline, end), QStringLiteral("Read"));
    show(label);
    QPointer<ReadWait> self = this;
    const End outcome = co_await end.wait();
    // The wait may have been deleted during the suspension, so no member is touched before this
    // check.
    if (!self)
        co_return false;
    if (outcome.kind != End::Kind::Failed) {
        // After an answer the dialog stays open for the next read of this wait; only the in-place
        // texts are cleared.
        showInPlace({}, {});
        co_return outcome.kind == End::Kind::Read;
    }
    // Told once, and the wait is over.
    const QString why = outcome.overdue && !label.unanswered.isEmpty() ? label.unanswered : outcome.why;
    const QString text = outcome.refusal ? why : failureText(label, why);
    Log::write(QStringLiteral("Read Error == ") + text);
    if (m_shown == Shown::InPlace) {
        showInPlace({}, text);
        co_return false;
    }
    dropEntry();
    BrevaneToast::showError(m_context, text);
    co_return false;
}

void ReadWait::showInPlace(const QString &note, const QString &failure)
{
    if (m_shown != Shown::InPlace || (note == m_note && failure == m_failure))
        return;
    m_note = note;
    m_failure = failure;
    emit changed();
}

QCoro::Task<void> ReadWait::settle(Read<void> read, eth::Deadline by, async::Completion<End> end)
{
    QString why;
    bool refusal = false;
    try {
        co_await read(by);
        end.resolve(End{End::Kind::Read, {}});
        co_return;
    } catch (const ReadRefusal &e) {
        // ReadRefusal is a std::runtime_error, so its handler has to stand before the general one,
        // or the refusal would be worded as a failed read.
        why = errorText(e);
        refusal = true;
    } catch (const std::exception &e) {
        why = eth::readFailureText(e);
    } catch (...) {
        why = QStringLiteral("an unknown failure");
    }
    end.resolve(End{End::Kind::Failed, why, refusal});
}

ui::OverlayEntry *ReadWait::entry() const
{
    return m_entry && m_entry->isOpen() ? m_entry.data() : nullptr;
}

void ReadWait::show(const ReadLabel &label)
{
    if (m_shown == Shown::InPlace) {
        showInPlace(label.note, {});
        return;
    }
    if (m_left)
        return;
    const QString hint = label.hint.isEmpty() ? leaveHint() : label.hint;
    if (ui::OverlayEntry *shown = entry()) {
        if (auto *dialog = qobject_cast<ui::NoticeLoadingDialog *>(shown->content())) {
            dialog->setNotice(label.note);
            dialog->setHint(hint);
        }
        return;
    }
    m_entry = loadingUtils.showLeavableNotice(label.note, hint);
    // Without a dialog the read goes on, ended by its answer or the timer.
    if (!m_entry)
        return;
    connect(m_entry, &ui::OverlayEntry::closed, this, [this] {
        // Only the user closes it while it is ours (dropEntry disconnects first).
        m_left = true;
        m_entry = nullptr;
        m_end.resolve(End{});
    });
}

void ReadWait::dropEntry()
{
    if (!m_entry)
        return;
    // Were the handler still connected, close() would set m_left and block every later run.
    disconnect(m_entry, nullptr, this, nullptr);
    m_entry->close();
    m_entry = nullptr;
}

} // namespace flows
