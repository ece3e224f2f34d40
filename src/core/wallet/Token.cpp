/*
 * Carries out ERC-20 operations given as texts. Addresses, keys and amounts are parsed first, then
 * a service is opened for the RPC URL, and the token's decimals are settled before an amount is
 * converted to or from base units. The operations differ in how they report a failed request: some
 * log it and answer with an empty result or an error text, others let the exception through.
 */
#include "core/wallet/Token.h"

#include <QUrl>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/decimal/NumberText.h"
#include "core/eth/Address.h"
#include "core/eth/EthErrors.h"
#include "core/eth/PrivateKey.h"
#include "core/eth/Units.h"
#include "core/wallet/ERC20TokenService.h"

namespace web3_wallet_backend {

namespace {
constexpr int kFallbackDecimals = 18;

ERC20TokenService serviceFor(const QString &rpcUrl)
{
    return ERC20TokenService(eth::JsonRpcClient(QUrl(rpcUrl)));
}

bool usable(const std::optional<int> &decimals)
{
    // The bounds are those of the uint8 that decimals() returns. A caller's value outside them,
    // such as 300, counts as not given, and the token is asked instead.
    return decimals && *decimals >= 0 && *decimals <= 255;
}

// The caller's decimals, else the token's, else 18.
QCoro::Task<int> decimalsFor(ERC20TokenService service, eth::Address contract, std::optional<int> given)
{
    if (usable(given))
        co_return *given;
    // Only an unanswered decimals() leads to 18; a failure to reach the node is thrown from here
    // and ends the calling operation.
    const std::optional<int> read = co_await service.getDecimals(contract);
    co_return read.value_or(kFallbackDecimals);
}
} // namespace

QCoro::Task<std::optional<QString>> Token::getTokenBalance(QString contract, QString holder, QString rpcUrl,
                                                           std::optional<int> decimals)
{
    // Parsed outside the try, so an unreadable address throws instead of ending up as an empty
    // balance.
    const eth::Address token = eth::Address::parse(contract);
    const eth::Address account = eth::Address::parse(holder);
    try {
        const ERC20TokenService service = serviceFor(rpcUrl);
        const BigInt units = co_await service.getBalance(account, token);
        const int places = co_await decimalsFor(service, token, decimals);
        // With 6 places, 1500000 units become "1.500000".
        co_return eth::formatUnits(units, places);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Fetching Token Balance Error = ") + errorText(e));
        co_return std::nullopt;
    }
}

QCoro::Task<Token::Units> Token::getTokenBalanceUnits(QString contract, QString holder, QString rpcUrl,
                                                      eth::Deadline deadline, std::optional<int> decimals)
{
    const eth::Address token = eth::Address::parse(contract);
    const eth::Address account = eth::Address::parse(holder);
    // One bounded client serves both requests, so the deadline covers the balance and the decimals
    // together.
    const ERC20TokenService service(eth::boundedClient(rpcUrl, deadline));
    const BigInt units = co_await service.getBalance(account, token);
    const int places = co_await decimalsFor(service, token, decimals);
    co_return Units{units, places};
}

QCoro::Task<TokenDetail> Token::getTokenDetail(QString contract, QString rpcUrl)
{
    const eth::Address token = eth::Address::parse(contract);
    try {
        // A failure in any of the three reads discards those that succeeded, so no half-filled
        // detail is returned.
        co_return co_await serviceFor(rpcUrl).getDetail(token);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Fetching Detail Error = ") + errorText(e));
        co_return TokenDetail{};
    }
}

QCoro::Task<double> Token::getTokenEstGasFee(QString contract, QString from, QString to, QString amount, QString rpcUrl,
                                             std::optional<int> decimals, std::optional<eth::Deadline> deadline)
{
    const eth::Address token = eth::Address::parse(contract);
    const eth::Address sender = eth::Address::parse(from);
    const eth::Address recipient = eth::Address::parse(to);
    eth::parseUnits(amount, kFallbackDecimals); // the text must be a number before anything is asked
    try {
        const ERC20TokenService service(eth::boundedClient(rpcUrl, deadline));
        const int places = co_await decimalsFor(service, token, decimals);
        // The amount is parsed again because the first parse only checked the text; at 6 places
        // "2.5" becomes 2500000 units here, not the 18-place figure.
        const eth::GasEstimate estimate = co_await service.getEstGasFee(eth::parseUnits(amount, places), sender, recipient,
                                                                        token);
        // The fee is paid in the chain's coin, so its conversion has nothing to do with the
        // token's places.
        const double fee = eth::unitsToWholeCoinsDouble(estimate.fee());
        Log::write(QStringLiteral("gas price = ") + QString::fromStdString(estimate.gasPrice.str()));
        Log::write(QStringLiteral("gas fee = ") + QString::fromStdString(estimate.gas.str()));
        Log::write(QStringLiteral("fee = ") + doubleText(fee));
        co_return fee;
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Fetching Est Gas Fee Error = ") + errorText(e));
        throw;
    }
}

QCoro::Task<QString> Token::transferToken(QString contract, QString to, QString amount, QString privateKey, QString rpcUrl,
                                          BigInt chainId, std::optional<int> decimals, eth::BroadcastHooks hooks)
{
    const QString resultPrefix = QStringLiteral("Transfer Error: ");
    // Optionals let the first try fill these values and the second use them; all three are set
    // once the first has passed.
    std::optional<eth::Address> recipient;
    std::optional<eth::PrivateKey> key;
    std::optional<eth::Address> token;
    try {
        recipient = eth::Address::parse(to);
        key.emplace(eth::PrivateKey::fromHex(privateKey));
        token = eth::Address::parse(contract);
        eth::parseUnits(amount, kFallbackDecimals);
    } catch (const std::exception &e) {
        // Bad input is answered before any client is opened or request made.
        co_return resultPrefix + errorText(e);
    }
    try {
        const ERC20TokenService service = serviceFor(rpcUrl);
        const int places = co_await decimalsFor(service, *token, decimals);
        co_return co_await service.transfer(eth::parseUnits(amount, places), *key, *recipient, *token, chainId,
                                            std::move(hooks));
    } catch (const eth::UnconfirmedBroadcastError &e) {
        // This handler must stay ahead of the general one. Turned into an error text, a transfer
        // the node may have accepted would look failed, and repeating it could pay twice.
        Log::write(QStringLiteral("Transfer token Error = ") + errorText(e));
        throw; // sent, perhaps: the caller follows the transaction's own hash
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Transfer token Error = ") + errorText(e));
        co_return resultPrefix + errorText(e);
    }
}

QByteArray Token::transferCallData(const eth::Address &recipient, const BigInt &units)
{
    // The units are encoded as given, so the caller must already have scaled them by the token's
    // decimals. The arguments follow the signature's order, giving 4 selector bytes and two
    // 32-byte words.
    return ERC20TokenService::abi()
        ->function(QStringLiteral("transfer(address,uint256)"))
        .encodeCall({recipient.toHex(), units});
}

} // namespace web3_wallet_backend
