#include "app/modules/nft/NftPendingMints.h"

QJsonObject MintPendingTrx::toJson() const
{
    return QJsonObject{{QStringLiteral("trx_hash"), trxHash}, {QStringLiteral("status"), status}};
}

std::optional<MintPendingTrx> MintPendingTrx::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue hash = object.value(QLatin1String("trx_hash"));
    const QJsonValue status = object.value(QLatin1String("status"));
    if (!hash.isString() || !status.isDouble() || status.toDouble() != double(status.toInt()))
        return std::nullopt;
    return MintPendingTrx{hash.toString(), status.toInt()};
}

namespace nft_pending {

QList<MintPendingTrx> entries(const QJsonValue &stored)
{
    QList<MintPendingTrx> out;
    for (const QJsonValue &item : stored.toArray())
        if (const auto entry = MintPendingTrx::fromJson(item))
            out.append(*entry);
    return out;
}

QJsonArray toJson(const QList<MintPendingTrx> &list)
{
    QJsonArray out;
    for (const MintPendingTrx &entry : list)
        out.append(entry.toJson());
    return out;
}

QJsonArray appended(const QJsonValue &stored, const QString &hash)
{
    QList<MintPendingTrx> list = entries(stored);
    list.append(MintPendingTrx{hash, 0});
    return toJson(list);
}

QJsonArray withoutHash(const QJsonValue &stored, const QString &hash)
{
    QList<MintPendingTrx> list = entries(stored);
    list.removeIf([&hash](const MintPendingTrx &entry) { return entry.trxHash == hash; });
    return toJson(list);
}

QJsonArray movedToEnd(const QJsonValue &stored, const QString &hash)
{
    QList<MintPendingTrx> list = entries(stored);
    const qsizetype before = list.size();
    list.removeIf([&hash](const MintPendingTrx &entry) { return entry.trxHash == hash; });
    for (qsizetype i = list.size(); i < before; ++i)
        list.append(MintPendingTrx{hash, 0});
    return toJson(list);
}

} // namespace nft_pending
