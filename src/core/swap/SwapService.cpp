#include "core/swap/SwapService.h"

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/EthErrors.h"
#include "core/eth/Units.h"
#include "core/settings/InstallSettings.h"

namespace {
enum class Direction { Out, In };

QCoro::Task<double> rate(std::optional<Swap> router, QString amount, QString fromContract, QString toContract,
                         Direction direction)
{
    try {
        const BigInt units = eth::parseEther(amount);
        const std::vector<eth::Address> path{eth::Address::parse(fromContract), eth::Address::parse(toContract)};
        if (!router)
            throw eth::FormatError("the router address of this installation is not a valid address");
        std::vector<BigInt> amounts;
        std::size_t wanted = 0;
        if (direction == Direction::Out) {
            amounts = co_await router->getAmountsOut(units, path);
            wanted = 1;
        } else {
            amounts = co_await router->getAmountsIn(units, path);
            wanted = 0;
        }
        if (amounts.size() <= wanted)
            throw eth::FormatError("the router answered too few amounts");
        co_return eth::unitsToWholeCoinsDouble(amounts[wanted], 18);
    } catch (const std::exception &e) {
        Log::write(QStringLiteral("Error Get Rate == ") + errorText(e));
        co_return 0.0;
    }
}
} // namespace

SwapService::SwapService(eth::JsonRpcClient client, BigInt chainId)
    : m_client(std::move(client)), m_routerAddress(eth::Address::tryParse(InstallSettings::instance().routerContract()))
{
    if (m_routerAddress)
        m_router.emplace(*m_routerAddress, m_client, std::move(chainId));
}

QCoro::Task<double> SwapService::getAmountOutRate(QString amountIn, QString fromContract, QString toContract) const
{
    return rate(m_router, std::move(amountIn), std::move(fromContract), std::move(toContract), Direction::Out);
}

QCoro::Task<double> SwapService::getAmountInRate(QString amountOut, QString fromContract, QString toContract) const
{
    return rate(m_router, std::move(amountOut), std::move(fromContract), std::move(toContract), Direction::In);
}
