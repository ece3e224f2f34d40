// The "Buy" step: the node wallet's password and a captcha, then the
// purchase (or renewal) request to the node service: its write, followed for
// the run, its success shown once its receipt is in (NodeServiceWrites.h).
#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/NodeServiceWrites.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/wallets/NodeWalletRules.h"
#include "core/common/Async.h"
#include "ui/dialogs/TrxCompleteView.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/pin/PasswordManager.h"
#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"

void NodeKeys::onKeyPassChange(Flow flow, const QString &text)
{
    m_state[int(flow)].purchase.onPasswordChange(text);
    update();
}

QCoro::Task<void> NodeKeys::onKeyPassPaste(Flow flow)
{
    auto alive = m_node->guard();
    const quint64 generation = m_generation[int(flow)];
    const QString text = co_await ui::CUtil::pasteValue();
    if (alive && isCurrent(flow, generation))
        onKeyPassChange(flow, text);
}

void NodeKeys::onKeyCaptchaChange(Flow flow, const QString &text)
{
    m_state[int(flow)].purchase.onCaptchaChange(text);
    update();
}

void NodeKeys::refreshCaptcha()
{
    m_node->refreshCaptcha();
}

QString NodeKeys::keyHeldNote() const
{
    const std::optional<QVariantMap> wallet = nodeWallet();
    return m_node->heldWrites()->note(node_writes::kKeyKind, wallet ? node_wallets::addressOf(*wallet) : std::nullopt);
}

void NodeKeys::submitPurchase(Flow flow)
{
    const State &s = m_state[int(flow)];
    // A purchase for the node wallet followed now is not asked for again.
    if (!s.purchase.valid || s.busy || s.pinAsked || !keyHeldNote().isEmpty())
        return;
    async::startDetached(onBuyKey(flow, s.purchase.password, s.purchase.captcha), kNodeLogTag + QStringLiteral("buy key"));
}

QCoro::Task<void> NodeKeys::onBuyKey(Flow flow, QString password, QString captcha)
{
    auto alive = m_node->guard();
    const int f = int(flow);
    const quint64 generation = m_generation[f];
    State &s = m_state[f];
    // One request per tap: a second tap finds the step waiting for the PIN or the answer.
    if (s.busy || s.pinAsked)
        co_return;
    s.pinAsked = true;
    update();
    const bool authorised = co_await PasswordManager::instance().checkPin(context());
    if (!alive || !isCurrent(flow, generation))
        co_return;
    s.pinAsked = false;
    if (!authorised) {
        update();
        co_return;
    }
    s.busy = true;
    update();
    const QVariantMap served = nodeWallet().value_or(QVariantMap());
    node_writes::ServiceWrite write;
    write.request = flow == Flow::Buy ? node_api::Request::BuyNewKey : node_api::Request::ReNewKey;
    write.body = node_keys::purchaseBody(flow, served.value(QStringLiteral("walletID")), password, s.keyType,
                                         m_node->captchaKey().value_or(QString()), captcha);
    write.what = flow == Flow::Buy ? QStringLiteral("key purchase") : QStringLiteral("key renewal");
    write.label = flows::WriteLabel{node_writes::kKeyKind,
                                    flow == Flow::Buy ? QStringLiteral("Key purchase") : QStringLiteral("Key renewal")};
    write.nodeAddress = node_wallets::addressOf(served).value_or(QString());
    // Answered: the dialog's work is done while the payment for the key is mined.
    const std::optional<node_writes::ServiceWriteEnd> end = co_await node_writes::run(
        m_node, m_api, write, [this, flow, generation] {
            if (isCurrent(flow, generation) && m_keyDialog[int(flow)])
                m_keyDialog[int(flow)]->close();
        });
    if (!alive || !end)
        co_return;
    const Result &result = end->result;
    const bool current = isCurrent(flow, generation);
    if (current) {
        s.busy = false;
        update();
    }
    if (result.status && !end->succeeded()) {
        node_writes::tellNotSucceeded(*end, write.label, context());
        async::startDetached(m_node->getNodeWallets(), kNodeLogTag + QStringLiteral("wallets"));
        co_return;
    }
    if (result.status) {
        // The key is bought whatever became of the dialog: the user is told.
        if (current && m_keyDialog[f])
            m_keyDialog[f]->close();
        async::startDetached(m_node->getNodeWallets(), kNodeLogTag + QStringLiteral("wallets"));
        QPointer<NodeController> node(m_node);
        TrxCompleteOptions options;
        options.blockExplorerUrl = m_node->chain() ? std::optional(m_node->chain()->blockExplorerUrl) : std::nullopt;
        options.canPop = false;
        options.onBack = [node, flow] {
            if (!node)
                return;
            if (ui::OverlayHost *host = ui::OverlayHost::of(node->context()))
                if (ui::OverlayEntry *top = host->top(); top && qobject_cast<ui::TrxCompleteView *>(top->content()))
                    top->close();
            if (flow == Flow::Buy)
                async::startDetached(node->getNodeWallets(), kNodeLogTag + QStringLiteral("wallets"));
        };
        m_node->onTrxCompleteDialog(flow == Flow::Buy ? QStringLiteral("Buy Key Successful")
                                                      : QStringLiteral("Renew Key Successful"),
                                    result.data.toString(), options);
        co_return;
    }
    if (end->answered) // else told already
        BrevaneToast::showError(context(), result.message);
    if (!current)
        co_return;
    // A refusal uses up the captcha: a new one, its answer typed again; the password stays.
    m_node->m_captchaImage.reset();
    m_node->m_captchaLoaded = false;
    m_node->m_captchaError.clear();
    onKeyCaptchaChange(flow, QString());
    async::startDetached(m_node->getCaptcha(), kNodeLogTag + QStringLiteral("captcha"));
}
