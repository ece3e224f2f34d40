// The withdrawal from a node wallet: its dialog's fields and checks, the
// captcha under which it is sent, and the request: the node service's
// write, followed for the run, its success shown once its receipt is in
// (NodeServiceWrites.h).
#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/NodeServiceWrites.h"
#include "app/modules/node/rewards/NodeRewards.h"
#include "app/modules/node/rewards/WithdrawDialog.h"
#include "core/common/Async.h"
#include "store/DBController.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/utils/CUtilWidgets.h"

QCoro::Task<void> NodeRewards::withdrawDialog()
{
    auto alive = m_node->guard();
    if (m_withdrawDialog)
        co_return;
    std::optional<Wallet> first;
    if (m_node->dbController())
        first = co_await m_node->dbController()->getFirstWallet();
    if (!alive || m_withdrawDialog)
        co_return;
    m_withdraw = {};
    m_withdraw.onAddressChange(first ? first->walletAddress : QString());
    async::startDetached(m_node->getCaptcha(), kNodeLogTag + QStringLiteral("captcha"));
    m_withdrawDialog = open(new WithdrawDialog(m_node), [this] {
        m_node->resetCaptcha();
        m_withdraw = {};
        update();
    });
}

void NodeRewards::onWithdrawCoinChange(const QString &coin)
{
    m_withdraw.coin = coin == node_rewards::kBrvn ? node_rewards::kBrvn : node_rewards::kBrv;
    // The verdict follows the coin: an amount checked against the other balance would stand unchecked.
    if (!m_withdraw.amount.isEmpty())
        onWithdrawAmtChange(m_withdraw.amount);
    update();
}

void NodeRewards::onWithdrawAddChange(const QString &text)
{
    m_withdraw.onAddressChange(text);
    update();
}

void NodeRewards::onWithdrawAmtChange(const QString &text)
{
    const auto wallet = selectedNodeWallet();
    const std::optional<QString> balance = wallet ? node_rewards::balanceOf(*wallet, m_withdraw.coin) : std::nullopt;
    m_withdraw.onAmountChange(text, balance);
    update();
}

void NodeRewards::onWithdrawPassChange(const QString &text)
{
    m_withdraw.onPasswordChange(text);
    update();
}

void NodeRewards::onWithdrawCaptchaChange(const QString &text)
{
    m_withdraw.onCaptchaChange(text);
    update();
}

QCoro::Task<void> NodeRewards::onPasteWithdrawAdd()
{
    auto alive = m_node->guard();
    const QString text = co_await ui::CUtil::pasteValue();
    if (alive && m_withdrawDialog)
        onWithdrawAddChange(text);
}

QCoro::Task<void> NodeRewards::onPasteWithdrawPass()
{
    auto alive = m_node->guard();
    const QString text = co_await ui::CUtil::pasteValue();
    if (alive && m_withdrawDialog)
        onWithdrawPassChange(text);
}

void NodeRewards::reloadWithdrawCaptcha()
{
    m_node->m_captchaLoaded = false;
    m_node->m_captchaImage.reset();
    m_node->m_captchaError.clear();
    update();
    async::startDetached(m_node->getCaptcha(), kNodeLogTag + QStringLiteral("captcha"));
}

void NodeRewards::submitWithdraw()
{
    // A withdrawal of the node wallet followed now is not asked for again.
    if (!m_withdraw.valid || !withdrawHeldNote().isEmpty())
        return;
    async::startDetached(onWithdrawBal(m_withdraw.coin, m_withdraw.address.trimmed(), m_withdraw.amount, m_withdraw.password,
                                       m_withdraw.captcha, m_node->captchaKey().value_or(QString())),
                         kNodeLogTag + QStringLiteral("withdraw"));
}

QCoro::Task<void> NodeRewards::onWithdrawBal(QString coinType, QString address, QString amount, QString password,
                                             QString captchaValue, QString key)
{
    auto alive = m_node->guard();
    node_writes::ServiceWrite write;
    write.request = node_api::Request::WithdrawBalance;
    write.body = node_api::body({{QStringLiteral("coinType"), coinType},
                                 {QStringLiteral("address"), address},
                                 {QStringLiteral("amount"), amount},
                                 {QStringLiteral("password"), password},
                                 {QStringLiteral("captchaValue"), captchaValue},
                                 {QStringLiteral("key"), key},
                                 {QStringLiteral("walletID"), selectedWalletId()}});
    write.what = QStringLiteral("withdrawal");
    write.label = flows::WriteLabel{node_writes::kWithdrawKind, QStringLiteral("Withdrawal")};
    const std::optional<node_writes::ServiceWriteEnd> end = co_await runServiceWrite(
        std::move(write), &NodeRewards::m_withdrawDialog, QStringLiteral("Withdraw Successful"));
    if (!alive || !end || end->result.status)
        co_return;
    m_withdraw.error = end->result.message;
    // The refused answer is used up: the old picture goes while the new one loads,
    // so nobody types an answer the service will refuse again.
    reloadWithdrawCaptcha();
    update();
}
