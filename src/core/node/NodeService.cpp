/*
 * Answers questions about node keys and referral codes from the node contract. Each read is a free
 * coroutine that receives its own copy of the optional binding, so a running task does not depend
 * on the service object. The binding exists only if the configured address was valid at
 * construction; without it, the stock and referral reads throw when awaited, while the key type
 * read logs the error and answers nothing.
 */
#include "core/node/NodeService.h"

#include <exception>
#include <limits>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/eth/EthErrors.h"
#include "core/settings/InstallSettings.h"

namespace {

NodeDao daoOrThrow(const std::optional<NodeDao> &dao)
{
    if (!dao)
        throw eth::FormatError("the node contract address of this installation is not a valid address");
    return *dao;
}

qint64 small(const BigInt &value)
{
    // Both ends are checked before the narrowing: 9223372036854775807 passes, one more is refused
    // rather than cut.
    if (value < 0 || value > BigInt(std::numeric_limits<qint64>::max()))
        throw eth::FormatError("the node contract answered a number out of range");
    return static_cast<qint64>(value);
}

QCoro::Task<qint64> keySlots(std::optional<NodeDao> maybeDao, bool trial)
{
    const NodeDao dao = daoOrThrow(maybeDao);
    BigInt answer;
    if (trial)
        answer = co_await dao.getTrialKeySlots();
    else
        answer = co_await dao.getLiteKeySlots();
    co_return small(answer);
}

QCoro::Task<bool> unclaimed(std::optional<NodeDao> maybeDao, QString code)
{
    const NodeDao dao = daoOrThrow(maybeDao);
    const eth::Address owner = co_await dao.referCodeData(code);
    co_return owner.toHex() == QStringLiteral("0x0000000000000000000000000000000000000000");
}

QCoro::Task<std::optional<qint64>> keyType(std::optional<NodeDao> dao, QString address)
{
    try {
        const eth::Address wallet = eth::Address::parse(address.toLower());
        // daoOrThrow() is called inside the try, so a missing binding also ends as an empty answer
        // instead of an exception.
        const BigInt answer = co_await daoOrThrow(dao).getKeyType(wallet);
        co_return small(answer);
    } catch (const std::exception &error) {
        Log::write(QStringLiteral("Node Key Type Error = ") + errorText(error));
    }
    co_return std::nullopt;
}

} // namespace

NodeService::NodeService(eth::JsonRpcClient client) : m_client(std::move(client))
{
    // A bad address leaves m_dao empty rather than failing construction; a later settings change
    // does not reach this object.
    if (const auto address = eth::Address::tryParse(InstallSettings::instance().nodeContractAddress()))
        m_dao.emplace(*address, m_client);
}

QCoro::Task<qint64> NodeService::getStock() const
{
    return keySlots(m_dao, false);
}

QCoro::Task<qint64> NodeService::getTrialStock() const
{
    return keySlots(m_dao, true);
}

QCoro::Task<bool> NodeService::showReferShare(QString code) const
{
    return unclaimed(m_dao, std::move(code));
}

QCoro::Task<std::optional<qint64>> NodeService::getNodeKeyType(QString address) const
{
    return keyType(m_dao, std::move(address));
}
