/*
 * Turns edits and pastes of the address field into token lookups. Both store the text, bump the
 * generation and go through checkAddress, which starts a detached lookup or shows an error; the
 * lookup fills the details that addToken later stores. Since a coroutine can resume after the
 * controller is gone or the field has changed, each checks its guard, and the lookup also its
 * generation, before touching members again.
 */
#include "app/modules/import_token/ImportTokenController.h"

#include <exception>

#include "app/routing/Navigator.h"
#include "core/common/Async.h"
#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/Address.h"
#include "core/utils/Web3Utils.h"
#include "core/wallet/Token.h"
#include "ui/utils/CUtilWidgets.h"

void ImportTokenController::onInit()
{
    CustomController::onInit();
    m_chain = arguments().value<Chain>();
}

void ImportTokenController::onChangeAddress(QString text)
{
    m_addressText = std::move(text);
    ++m_generation;
    // A field holding nothing or one blank shows no error; the bump above has already outdated a
    // lookup still under way.
    if (m_addressText.isEmpty() || m_addressText == QStringLiteral(" ")) {
        m_statusText.clear();
        clearToken();
    } else {
        checkAddress();
    }
    update();
}

QCoro::Task<void> ImportTokenController::onPaste()
{
    if (m_isValidToken)
        co_return;
    auto alive = guard();
    QString text = co_await ui::CUtil::pasteValue();
    if (!alive)
        co_return;
    m_addressText = std::move(text);
    ++m_generation;
    checkAddress();
    update();
}

void ImportTokenController::checkAddress()
{
    if (addressIsValid(trimmedAddress())) {
        async::startDetached(getTokenDetail(), QStringLiteral("Token Detail"));
    } else {
        m_statusText = kAddressNotValid;
        clearToken();
    }
}

QCoro::Task<void> ImportTokenController::getTokenDetail()
{
    auto alive = guard();
    const QString address = trimmedAddress();
    // Counts up again although the callers did, so that a direct call also outdates the lookup
    // before it.
    const quint64 generation = ++m_generation;
    // Details of another address never stay beside this one.
    if (address.compare(m_tokenAddress, Qt::CaseInsensitive) != 0)
        clearToken();
    m_statusText = kLookupRunning;
    update();

    web3_wallet_backend::TokenDetail detail;
    try {
        detail = co_await web3_wallet_backend::Token::getTokenDetail(address, m_chain.primaryRPCUrl);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Token detail of an unreadable address: ") + errorText(e));
    }
    // Only the newest lookup, for the address still in the field, counts.
    if (!alive || generation != m_generation)
        co_return;
    if (detail.isValid) {
        m_statusText.clear();
        m_tokenName = detail.name;
        m_tokenSymbol = detail.symbol;
        m_tokenDecimal = int(CUtil::parseInt(detail.decimals));
        m_tokenAddress = address;
        m_isValidToken = true;
    } else {
        m_statusText = kNotAContract;
        clearToken();
    }
    update();
}

QCoro::Task<bool> ImportTokenController::addToken()
{
    const QString address = trimmedAddress();
    // The address test refuses details read for another address than the one in the field; upper
    // or lower case makes no difference.
    if (!m_isValidToken || m_storing || !dbController() || address.compare(m_tokenAddress, Qt::CaseInsensitive) != 0)
        co_return false;
    auto alive = guard();
    // Set before the first suspension, so a second call meanwhile is turned away; the details are
    // copied because an edit during the store can clear the members.
    m_storing = true;
    const QString name = m_tokenName;
    const QString symbol = m_tokenSymbol;
    const int decimals = m_tokenDecimal;
    try {
        // One spelling per contract: with "0x", lower case.
        const QString contract = eth::Address::parse(address).toHex();
        co_await dbController()->addToken(name, symbol, std::nullopt, decimals, contract, m_chain.chainId);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Import token failed: ") + errorText(e));
        if (alive)
            m_storing = false;
        co_return false;
    }
    // The token is stored by now, so the answer is true even when the controller is gone; only the
    // flag and the step back are skipped.
    if (!alive)
        co_return true;
    m_storing = false;
    if (Navigator *navigator = Navigator::instance())
        navigator->back();
    co_return true;
}

void ImportTokenController::clearToken()
{
    m_tokenName.clear();
    m_tokenSymbol.clear();
    m_tokenDecimal = 0;
    m_isValidToken = false;
    m_tokenAddress.clear();
}
