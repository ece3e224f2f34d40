// Sending an NFT of the owned tab to another address. The receiver is
// checked while it is typed; its one normalised form (trimmed, "0x", lower
// case) is compared with the own address, estimated and sent. A token the
// wallet lists for sale is not sent.
#include "app/modules/nft/NftController.h"
#include "app/modules/nft/trade/NftConfirmDialog.h"
#include "app/modules/nft/trade/NftReceiverDialog.h"
#include "app/modules/nft/trade/NftTradeRules.h"
#include "app/modules/nft/trade/NftTxPipeline.h"

#include "ui/toast/BrevaneToast.h"
#include "ui/utils/CUtilWidgets.h"

void NftController::onAskReceiverAddress()
{
    if (!m_heldTrade->isHeld() && !sendRefusedForListing())
        nft_trade::openReceiverDialog(this);
}

bool NftController::sendRefusedForListing()
{
    // A listed token is not sent: its listing would outlive it. Until the
    // wallet's listings are known, any token may be one.
    if (!isForSellKnown()) {
        BrevaneToast::showError(m_context, kListingsLoading);
        return true;
    }
    if (isListed(m_nftId)) {
        BrevaneToast::showError(m_context, nft_detail::kListedNote);
        return true;
    }
    return false;
}

void NftController::onReceiverAddressChange(const QString &text)
{
    m_receiverAddress = text;
    const nft_trade_rules::ReceiverCheck check = nft_trade_rules::checkReceiver(text, m_wallet.walletAddress);
    m_receiverError = check.error;
    m_receiverWarning = check.warning;
    m_isReceiverValid = check.valid;
    update();
}

QCoro::Task<void> NftController::onPasteAddress()
{
    auto alive = guard();
    const QString text = co_await ui::CUtil::pasteValue();
    if (!alive)
        co_return;
    onReceiverAddressChange(text);
}

void NftController::resetReceiver()
{
    m_receiverAddress.clear();
    m_receiverError.clear();
    m_receiverWarning.clear();
    m_isReceiverValid = false;
    update();
}

QCoro::Task<void> NftController::onSendDialog(QString receiverText)
{
    auto alive = guard();
    const QString receiver = nft_trade_rules::normalisedReceiver(receiverText);
    if (!m_nftDaoService || receiver.isEmpty() || receiver == m_wallet.walletAddress.toLower())
        co_return;
    if (sendRefusedForListing())
        co_return;
    const NftDaoService dao = *m_nftDaoService;
    const QString tokenId = m_nftId;
    const QString from = m_wallet.walletAddress;

    nft_trade::NftTx tx;
    tx.name = QStringLiteral("Send");
    tx.tokenId = tokenId;
    tx.what = QStringLiteral("NFT transfer");
    tx.labelName = QStringLiteral("NFT transfer");
    tx.estimateFee = [dao, from, tokenId, receiver](eth::Deadline by) {
        return nft_trade::until(dao, by).transferNFTGasFee(from, tokenId, receiver);
    };
    tx.affordable = [](const Big &balance, const Big &fee) { return balance.gte(fee); };
    tx.openDialog = [this, from, receiver](const nft_trade::ConfirmInput &input) {
        nft_trade::ConfirmContent content;
        content.title = QStringLiteral("Send Detail");
        content.summary = true;
        content.fromAddress = from;
        content.toAddress = receiver;
        content.warning = QStringLiteral("You don't have sufficient BRV for Fee");
        content.action = QStringLiteral("Send Now");
        return nft_trade::openConfirmDialog(this, content, input);
    };
    tx.write = [dao, receiver, tokenId](QString key, BigInt chainId) {
        return dao.transferNFT(key, receiver, tokenId, chainId);
    };
    tx.successText = QStringLiteral("NFT successfully Send");
    tx.failureText = QStringLiteral("Send Failed");
    (void)co_await nft_trade::run(this, std::move(tx)); // the outcome is shown by the pipeline
    if (!alive)
        co_return;
}
