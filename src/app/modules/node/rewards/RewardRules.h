#pragma once
// What the node screen's withdrawal, referral, reward claim and activation
// decide without widgets: the dialogs' field checks with their one error line,
// the amount filter, the refer report's order and its 10-day claim gate, the
// rows of the refer report and of the claim history, and the claim history's
// paging. Records are the node service's decoded JSON maps.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "app/modules/node/wallets/NodeWalletRules.h"

namespace node_rewards {

// The text form of a record's entry, as the service's value prints ("null" when absent).
using node_wallets::textOf;

// ---- withdrawal ----

inline const QString kBrv = QStringLiteral("BRV");
inline const QString kBrvn = QStringLiteral("BRVN");

// The leading part of `text` that is digits, at most one point and at most
// 18 decimals; "" when it starts with anything else.
QString filterAmount(const QString &text);

// The node wallet's balance of `coin` ("balBRV" / "balBRVN"); nothing while
// it is unknown (absent, null, or not a number).
std::optional<QString> balanceOf(const QVariantMap &nodeWallet, const QString &coin);

struct WithdrawForm
{
    QString coin = kBrv;
    QString address; // as typed; sent trimmed
    QString amount;
    QString password;
    QString captcha;
    QString error; // the one error line: the last check wins
    bool addressValid = false;
    bool amountValid = false;
    bool passwordValid = false;
    bool captchaValid = false;
    bool valid = false;    // "Withdraw" enabled
    QString amountProblem; // what stops the amount, kept while other fields are edited

    void onAddressChange(const QString &text);
    // `balance`: the node wallet's balance of the chosen coin, nothing while unknown.
    void onAmountChange(const QString &text, const std::optional<QString> &balance);
    void onPasswordChange(const QString &text);
    void onCaptchaChange(const QString &text);
    void check() { valid = addressValid && amountValid && passwordValid && captchaValid; }
    // Why "Withdraw" is disabled: the first field, in the dialog's order,
    // that stops it and what stops it (the amount above the balance, say,
    // after the error line went to another field); "" while it is enabled.
    [[nodiscard]] QString blockedReason() const;
};

// ---- referral ----

// The referral question's field: trimmed for the check, sent as typed.
struct ReferralForm
{
    QString code;
    QString error;
    bool valid = false;
    void onChange(const QString &text);
};

struct ActivateReferForm
{
    QString code;
    QString address;
    QString password;
    QString error;
    bool codeValid = false;
    bool addressValid = false;
    bool passwordValid = false;
    bool valid = false; // Submit enabled

    // Six characters typed get the hyphen after them.
    void onCodeChange(const QString &text);
    void onAddressChange(const QString &text);
    void onPasswordChange(const QString &text);
    void check() { valid = codeValid && addressValid && passwordValid; }
};

bool isReferCode(const QString &text);

// Oldest purchase first; a missing or unreadable "nodeBuyTime" counts as 0.
void sortReferNodes(QList<QVariantMap> &nodes);

// Claim opens once 864,000 whole seconds (10 days) have passed since the
// purchase; never for a record without a buy time.
bool referClaimOpen(const QVariantMap &node, const QDateTime &now);

struct ReferRow
{
    QString position; // "Sr. No. 1"
    QString date;     // "dd MMM yyyy", local time
    QString name;
    QString price; // "$" and the price
    QString nodeId;
    bool claimed = false;
    bool claimEnabled = false;
    bool operator==(const ReferRow &) const = default;
};
ReferRow referRow(const QVariantMap &node, int index, const QDateTime &now);

// ---- rewards claim ----

// The claim dialog's password: not trimmed, the empty text refused.
struct ClaimForm
{
    QString password;
    QString error;
    bool valid = false;
    void onPasswordChange(const QString &text);
};

// The "Activate Account" dialog's password: trimmed for the check, sent as typed.
struct ActivationForm
{
    QString password;
    QString error;
    bool valid = false;
    void onPasswordChange(const QString &text);
};

// Whether a check-activation answer's data says "not activated".
bool notActivated(const QVariant &data);

struct ClaimRow
{
    QString position; // "Sr. No. 1"
    QString date;     // "dd MMMM yyyy hh:mm a", local time; "" when not a date-time
    QString hash;     // shortened
    QString reward;   // the amount and " BRVN"
    QString link;     // the explorer page; "" unless the hash is a transaction hash
};
ClaimRow claimRow(const QVariantMap &record, int index, const QString &explorerBase);

// ---- claim history paging ----

inline constexpr int kClaimPageSize = 10;

// The pages of one node wallet's claim history. Page key k asks the service
// for page k + 1; a page of 10 rows asks for the next, fewer end the list.
// Each refresh starts a new generation: a page asked before it is dropped.
class ClaimPaging
{
public:
    enum class Shown { FirstLoading, FirstFailed, Empty, Rows, NextLoading, NextFailed, End };

    // Forgets every row and the error; the next key is 0 again.
    void refresh();
    // The key to ask for now, when a page is wanted: the list shows with no
    // rows, or the user reached its end (`atEnd`). Marks it as being asked.
    std::optional<int> pageToAsk(bool atEnd);
    // A page's rows for `key` asked in `generation`; false when dropped.
    // Rows already shown (by their "trxHash", moved down a page by new rows
    // on top) are not shown twice.
    bool append(quint64 generation, int key, const QList<QVariantMap> &page);
    // The first page asked again while rows show (the same node wallet
    // selected again): its rows above the first one shown go on top, and
    // the list keeps what it shows. When none of its rows is shown (more new
    // rows than a page), the list starts over; a row without a hash ends the
    // new rows as a shown one does. False when nothing changed or
    // the answer was dropped.
    bool prependNew(quint64 generation, const QList<QVariantMap> &firstPage);
    // How many rows went on top in this generation.
    qsizetype prepended() const { return m_prepended; }
    bool fail(quint64 generation, const QString &error);
    // Why the last page asked could not be read ("" when it was).
    QString error() const { return m_error.value_or(QString()); }
    // A page that could not be read is asked for again (the same key);
    // false when none failed.
    bool readAgain();

    quint64 generation() const { return m_generation; }
    const QList<QVariantMap> &rows() const { return m_rows; }
    std::optional<int> nextKey() const { return m_nextKey; }
    bool isLoading() const { return m_loading; }
    Shown shown() const;

private:
    bool shows(const QVariantMap &row) const;

    QList<QVariantMap> m_rows;
    qsizetype m_prepended = 0;
    std::optional<int> m_nextKey = 0;
    std::optional<QString> m_error;
    bool m_loading = false;
    quint64 m_generation = 0;
};

} // namespace node_rewards
