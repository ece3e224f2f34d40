/*
 * Holds the rules behind the rewards dialogs and lists, without widgets or requests. Each form
 * takes a field's new text, stores it, sets that field's verdict and the error line, and the
 * dialogs draw the result. The row functions turn the service's loosely typed maps into display
 * text and tolerate missing values. ClaimPaging is the state machine of the claim history:
 * pageToAsk() hands out a page key, and append() or fail() must end that request before another
 * page is given. Its generation number ties answers to the list they were asked for.
 */
#include "app/modules/node/rewards/RewardRules.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

#include "core/decimal/Big.h"
#include "core/decimal/NumberText.h"
#include "core/models/Enums.h"
#include "core/utils/CUtil.h"
#include "core/utils/Web3Utils.h"
#include "store/api/JsonText.h"

namespace node_rewards {

namespace {

using web3_wallet_backend::Utils;

constexpr qint64 kReferClaimSeconds = 864000; // 10 days
const QString kEnterValidPassword = QStringLiteral("Please enter valid password");

// "empty, or a single blank": what the withdrawal's checks treat as nothing typed.
bool blank(const QString &text)
{
    // Exactly one blank counts as nothing; two blanks count as typed text.
    return text.isEmpty() || text == QStringLiteral(" ");
}

// Big throws on text that is no number; here that becomes an empty result the checks can branch
// on.
std::optional<Big> bigOf(const QString &text)
{
    try {
        return Big(text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

// ---- withdrawal ----

QString filterAmount(const QString &text)
{
    // Keeps the longest leading part that reads as an amount, with at most 18 decimals: "12.5abc"
    // gives "12.5", while ".5" gives "" because a digit must come first.
    static const QRegularExpression leading(QStringLiteral("^\\d+\\.?\\d{0,18}"));
    const QRegularExpressionMatch match = leading.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

// An unreadable balance gives nothing rather than zero, so that "not known" and "insufficient"
// stay different answers. The text is returned unchanged, with all its decimals.
std::optional<QString> balanceOf(const QVariantMap &nodeWallet, const QString &coin)
{
    const QString text = textOf(nodeWallet, coin == kBrvn ? QStringLiteral("balBRVN") : QStringLiteral("balBRV"));
    if (!bigOf(text))
        return std::nullopt;
    return text;
}

void WithdrawForm::onAddressChange(const QString &text)
{
    // The field keeps the text as typed, blanks included; only the verdict uses the trimmed form,
    // and submitWithdraw() trims again before sending.
    address = text;
    const QString trimmed = text.trimmed();
    addressValid = !trimmed.isEmpty() && addressIsValid(trimmed);
    // An empty field shows no error but stays invalid, so blockedReason() can still ask for the
    // address.
    error = trimmed.isEmpty() || addressValid ? QString() : QStringLiteral("Enter valid address");
    check();
}

// Checks the amount against the minimum and then the balance, which must be a number Big can read,
// as balanceOf() ensures. With a balance of "3.20", "0.05" is below the minimum, "5" is
// insufficient and "3.2" passes. The error is the short line; amountProblem is the fuller reason
// that blockedReason() returns.
void WithdrawForm::onAmountChange(const QString &text, const std::optional<QString> &balance)
{
    amount = text;
    amountValid = false;
    error.clear();
    amountProblem.clear();
    if (blank(text)) {
        amountProblem = QStringLiteral("Enter the amount to withdraw");
    } else {
        const std::optional<Big> value = bigOf(text);
        if (!value) {
            error = QStringLiteral("Enter valid amount");
        } else if (value->lt(Big(QStringLiteral("0.1")))) {
            error = QStringLiteral("Minimum withdraw 0.1");
        } else if (!balance) {
            // Compared with nothing, the amount would pass or fail at random.
            error = QStringLiteral("The %1 balance is not known yet").arg(coin);
        } else if (Big(*balance).gte(*value)) {
            amountValid = true;
        } else {
            error = QStringLiteral("Insufficient %1 balance").arg(coin);
            // The balance whole: the 4 places shown elsewhere are cut from it.
            amountProblem = QStringLiteral("The amount is above the node wallet's %1 balance of %2 %1")
                                .arg(coin, withoutTrailingZeros(*balance));
        }
        // Cases without a fuller text reuse the error; for an accepted amount both stay empty.
        if (amountProblem.isEmpty())
            amountProblem = error;
    }
    check();
}

// Names the first obstacle in the order address, amount, password, captcha. It goes by the fields'
// verdicts, not by the error line, which all fields share and the latest edit overwrites.
QString WithdrawForm::blockedReason() const
{
    if (!addressValid)
        return blank(address.trimmed()) ? QStringLiteral("Enter the receiving address")
                                        : QStringLiteral("Enter valid address");
    // amountProblem is also empty before the first edit, hence the fallback.
    if (!amountValid)
        return amountProblem.isEmpty() ? QStringLiteral("Enter the amount to withdraw") : amountProblem;
    if (!passwordValid)
        return blank(password) ? QStringLiteral("Enter the node wallet's password") : QStringLiteral("Enter valid password");
    if (!captchaValid)
        return QStringLiteral("Enter captcha");
    return {};
}

void WithdrawForm::onPasswordChange(const QString &text)
{
    password = text;
    // Judged as typed, without trimming, since a blank can be part of a password.
    passwordValid = !blank(text) && isKeyPassword(text);
    error = blank(text) || passwordValid ? QString() : QStringLiteral("Enter valid password");
    check();
}

void WithdrawForm::onCaptchaChange(const QString &text)
{
    captcha = text;
    // Only presence is checked here; whether the answer is right is for the service to say.
    captchaValid = !blank(text);
    error = captchaValid ? QString() : QStringLiteral("Enter captcha");
    check();
}

// ---- referral ----

bool isReferCode(const QString &text)
{
    // Static, so the pattern is built once, at the first call.
    static const QRegularExpression pattern = CUtil::getRegX(RegXType::referCode);
    return pattern.match(text).hasMatch();
}

void ReferralForm::onChange(const QString &text)
{
    code = text;
    const QString trimmed = text.trimmed();
    valid = !trimmed.isEmpty() && isReferCode(trimmed);
    error = trimmed.isEmpty() || valid ? QString() : QStringLiteral("Please enter valid refer code");
}

void ActivateReferForm::onCodeChange(const QString &text)
{
    code = text;
    if (text.trimmed().isEmpty()) {
        codeValid = false;
        error.clear();
    } else {
        // Six characters get the dash added: "ABC123" becomes "ABC123-". The stored code then
        // differs from the text passed in, and the verdict below is on the stored one.
        if (text.size() == 6)
            code = text + QLatin1Char('-');
        codeValid = isReferCode(code);
        error = codeValid ? QString() : QStringLiteral("Please enter valid refer code");
    }
    check();
}

void ActivateReferForm::onAddressChange(const QString &text)
{
    address = text;
    const bool empty = text.trimmed().isEmpty();
    addressValid = !empty && addressIsValid(text);
    error = empty || addressValid ? QString() : QStringLiteral("Please enter valid address");
    check();
}

void ActivateReferForm::onPasswordChange(const QString &text)
{
    password = text;
    const bool empty = text.trimmed().isEmpty();
    passwordValid = !empty && isKeyPassword(text);
    error = empty || passwordValid ? QString() : kEnterValidPassword;
    check();
}

void sortReferNodes(QList<QVariantMap> &nodes)
{
    // Stable, so nodes with equal buy times keep the answer's order and rows do not swap places
    // between reports.
    std::stable_sort(nodes.begin(), nodes.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return CUtil::parseInt(a.value(QStringLiteral("nodeBuyTime")))
               < CUtil::parseInt(b.value(QStringLiteral("nodeBuyTime")));
    });
}

bool referClaimOpen(const QVariantMap &node, const QDateTime &now)
{
    const QString buyTime = textOf(node, QStringLiteral("nodeBuyTime"));
    if (buyTime == QStringLiteral("null"))
        return false;
    // A buy time that cannot be read keeps the claim closed instead of failing the whole report.
    try {
        return Utils::timeIsPassed(Utils::timestampToDateTime(Utils::parseInt(buyTime)), now);
    } catch (const std::exception &) {
        return false;
    }
}

// The index counts from 0 and the label from 1. A field whose text is "null" is drawn as empty,
// and an unreadable buy time costs the row only its date.
ReferRow referRow(const QVariantMap &node, int index, const QDateTime &now)
{
    ReferRow row;
    row.position = QStringLiteral("Sr. No. ") + QString::number(index + 1);
    try {
        row.date = Utils::parseTimestamp(
            Utils::timestampToDateTime(Utils::parseInt(textOf(node, QStringLiteral("nodeBuyTime")))),
            QStringLiteral("dd MMM yyyy"));
    } catch (const std::exception &) {
        row.date.clear();
    }
    const QString name = textOf(node, QStringLiteral("nodeName"));
    row.name = name == QStringLiteral("null") ? QString() : name;
    const QString price = textOf(node, QStringLiteral("nodePrice"));
    row.price = QStringLiteral("$") + (price == QStringLiteral("null") ? QString() : price);
    row.nodeId = textOf(node, QStringLiteral("nodeID"));
    row.claimed = textOf(node, QStringLiteral("nodeClaim")) == QStringLiteral("true");
    // A claimed node never has its button enabled, however old the purchase.
    row.claimEnabled = !row.claimed && referClaimOpen(node, now);
    return row;
}

// ---- rewards claim ----

void ClaimForm::onPasswordChange(const QString &text)
{
    password = text;
    // An empty field has no exemption here, unlike in the other forms: the error follows the
    // password rule alone.
    valid = isKeyPassword(text);
    error = valid ? QString() : kEnterValidPassword;
}

void ActivationForm::onPasswordChange(const QString &text)
{
    password = text;
    const QString trimmed = text.trimmed();
    // The verdict is on the trimmed text, while the password is kept as typed.
    valid = !trimmed.isEmpty() && isKeyPassword(trimmed);
    error = trimmed.isEmpty() || valid ? QString() : kEnterValidPassword;
}

bool notActivated(const QVariant &data)
{
    // Only the exact text "false" means inactive; other data does not lead to the activation
    // dialog.
    return json_text::of(QJsonValue::fromVariant(data)) == QStringLiteral("false");
}

ClaimRow claimRow(const QVariantMap &record, int index, const QString &explorerBase)
{
    ClaimRow row;
    row.position = QStringLiteral("Sr. No. ") + QString::number(index + 1);
    const QDateTime created = QDateTime::fromString(record.value(QStringLiteral("createdAt")).toString(), Qt::ISODateWithMs);
    // Converted to local time for display. A record without a readable time keeps an empty date.
    if (created.isValid())
        row.date = Utils::parseTimestamp(created.toLocalTime(), QStringLiteral("dd MMMM yyyy hh:mm a"));
    const QVariant hash = record.value(QStringLiteral("trxHash"));
    // A value that is not a string is dropped rather than converted, so it yields neither a short
    // hash nor a link.
    const QString hashText = hash.typeId() == QMetaType::QString ? hash.toString() : QString();
    row.hash = Utils::shortForm(hashText, 8);
    // The cut at 32 characters bounds how long a value from the service can make the row.
    row.reward = textOf(record, QStringLiteral("claimReward")).left(32) + QStringLiteral(" BRVN");
    // Only a transaction hash becomes a link: the text comes from outside.
    if (isTransactionHash(hashText))
        row.link = explorerBase + QStringLiteral("/tx/") + hashText;
    return row;
}

// ---- claim history paging ----

namespace {

// A claim row's identity: its transaction hash ("" when it has none).
QString claimKey(const QVariantMap &row)
{
    const QVariant hash = row.value(QStringLiteral("trxHash"));
    return hash.typeId() == QMetaType::QString ? hash.toString() : QString();
}

} // namespace

// Rows without a hash never count as shown, so append() adds them every time.
bool ClaimPaging::shows(const QVariantMap &row) const
{
    const QString key = claimKey(row);
    return !key.isEmpty()
           && std::any_of(m_rows.cbegin(), m_rows.cend(), [&key](const QVariantMap &r) { return claimKey(r) == key; });
}

void ClaimPaging::refresh()
{
    m_rows.clear();
    m_prepended = 0;
    // Key 0 is the first page; an empty m_nextKey means the end of the history. Tests on it must
    // ask whether it has a value, not whether it is zero.
    m_nextKey = 0;
    m_error.reset();
    m_loading = false;
    // Answers still on their way carry the old generation, so append(), prependNew() and fail()
    // refuse them.
    ++m_generation;
}

// Gives out one page at a time and marks it as loading. A failed page blocks further requests
// until readAgain(), which keeps a scrolled list from asking for it over and over.
std::optional<int> ClaimPaging::pageToAsk(bool atEnd)
{
    if (m_loading || m_error || !m_nextKey || (!m_rows.isEmpty() && !atEnd))
        return std::nullopt;
    m_loading = true;
    return m_nextKey;
}

bool ClaimPaging::append(quint64 generation, int key, const QList<QVariantMap> &page)
{
    if (generation != m_generation || !m_loading || m_nextKey != key)
        return false;
    m_loading = false;
    // New claims on top push older rows onto later pages, so a page can repeat rows already
    // listed; those are skipped.
    for (const QVariantMap &row : page)
        if (!shows(row))
            m_rows.append(row);
    // The size of the answer decides, not the number of rows added. A full page may be followed by
    // an empty one, which then ends the list.
    if (page.size() >= kClaimPageSize)
        m_nextKey = key + 1;
    else
        m_nextKey.reset();
    return true;
}

// Takes the rows above the first known one: with C, B, A shown, a page of E, D, C, B puts E and D
// on top. The loading flag and next key stay as they are, so a later page under way is still
// accepted.
bool ClaimPaging::prependNew(quint64 generation, const QList<QVariantMap> &firstPage)
{
    if (generation != m_generation || m_rows.isEmpty())
        return false;
    // A row without a hash cannot be told from one shown already: the new
    // rows end there too, so it is never added twice.
    const auto known = std::find_if(firstPage.cbegin(), firstPage.cend(),
                                    [this](const QVariantMap &r) { return claimKey(r).isEmpty() || shows(r); });
    // Nothing on the page is known, so rows may be missing between it and the list. Starting over
    // avoids a silent gap.
    if (known == firstPage.cend()) {
        if (firstPage.isEmpty())
            return false;
        refresh();
        return true;
    }
    const QList<QVariantMap> fresh(firstPage.cbegin(), known);
    if (fresh.isEmpty())
        return false;
    m_rows = fresh + m_rows;
    // Adds up over several rechecks until refresh() sets it back to 0.
    m_prepended += fresh.size();
    return true;
}

bool ClaimPaging::fail(quint64 generation, const QString &error)
{
    if (generation != m_generation || !m_loading)
        return false;
    m_loading = false;
    // The rows and the next key stay, so the same page can be asked for again.
    m_error = error;
    return true;
}

// Only lifts the block; the request itself comes from the next pageToAsk().
bool ClaimPaging::readAgain()
{
    if (!m_error || m_loading)
        return false;
    m_error.reset();
    return true;
}

// A failure goes before the other states, since the next key is still set then. The two loading
// states mean that more is to come, even if no request is running yet.
ClaimPaging::Shown ClaimPaging::shown() const
{
    if (m_rows.isEmpty()) {
        if (m_error)
            return Shown::FirstFailed;
        if (!m_nextKey)
            return Shown::Empty;
        return Shown::FirstLoading;
    }
    if (m_error)
        return Shown::NextFailed;
    if (!m_nextKey)
        return Shown::End;
    return Shown::NextLoading;
}

} // namespace node_rewards
