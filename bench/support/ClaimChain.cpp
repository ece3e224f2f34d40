/*
 * Serves a small JSON-RPC node on a loopback port, whose contract answers are made from the
 * contracts' own ABIs. The constructor hands ServerThread a function that builds the server, and
 * each request to "/rpc" goes through rpcAnswer(). That function keeps no state: an answer depends
 * only on the request and the mint time.
 */
#include "support/ClaimChain.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/abi/AbiCodec.h"
#include "core/abi/ContractAbi.h"
#include "core/contracts/BrevaneDao.h"
#include "core/contracts/NftDao.h"
#include "core/eth/Hex.h"

namespace bench {

namespace {
// The answer to one call.
QByteArray rpcAnswer(const QByteArray &body, qint64 minted)
{
    const QJsonObject call = QJsonDocument::fromJson(body).object();
    const QString method = call.value(QStringLiteral("method")).toString();
    QJsonObject out{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), call.value("id")}};
    // The answer for a method that none of the branches below handles.
    QString result = QStringLiteral("0x0");
    if (method == QLatin1String("eth_chainId")) {
        // 9898 in hexadecimal, the chain id the store rows use.
        result = QStringLiteral("0x26aa");
    } else if (method == QLatin1String("eth_getLogs")) {
        // The result here is a JSON array and not a string, so this branch answers by itself and
        // skips the common end.
        out.insert(QStringLiteral("result"), QJsonArray());
        return QJsonDocument(out).toJson(QJsonDocument::Compact);
    } else if (method == QLatin1String("eth_call")) {
        const QJsonObject params = call.value(QStringLiteral("params")).toArray().at(0).toObject();
        // Lower case, because the two contract constants are written so and the comparison is
        // exact.
        const QString to = params.value(QStringLiteral("to")).toString().toLower();
        const QByteArray data = eth::fromHex(params.value(QStringLiteral("data")).toString());
        // One 32-byte zero word stays the answer when the address is neither contract or no
        // function has the call's selector.
        QByteArray word(32, '\0');
        const auto abi = to == kClaimNft ? NftDao::abi() : to == kClaimRewardDao ? BrevaneDao::abi() : nullptr;
        for (const ethabi::Function &f : abi ? abi->functions() : std::vector<ethabi::Function>()) {
            // The first four bytes of the call data are the function's selector.
            if (f.selector() != data.left(4))
                continue;
            // Each branch gives one value, encoded below by the function's output types. A reward
            // claim is true only when the text of its first argument ends in 2: "12" gives true,
            // "13" false.
            ethabi::Value::List values;
            if (f.name == QLatin1String("nftMintTime"))
                values = {BigInt(minted)};
            else if (f.name == QLatin1String("nftLevel"))
                values = {BigInt(1)};
            else if (f.name == QLatin1String("nftRewardClaims"))
                values = {f.decodeCall(data).at(0).toString().endsWith(QLatin1Char('2'))};
            else
                values = {BigInt("1500000000000000000")};
            word = ethabi::encode(ethabi::typesOf(f.outputs), values);
        }
        result = eth::toHex(word);
    }
    out.insert(QStringLiteral("result"), result);
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

} // namespace

// The mint time is captured by value in both lambdas, since requests arrive after the
// constructor's argument is gone.
ClaimChain::ClaimChain(qint64 minted)
    : ServerThread([minted](quint16 &port) {
          auto server = std::make_shared<QHttpServer>();
          server->route(QStringLiteral("/rpc"), [minted](const QHttpServerRequest &request) {
              return QHttpServerResponse(QByteArrayLiteral("application/json"), rpcAnswer(request.body(), minted));
          });
          // Port 0 lets the system pick a free port, which is passed back through `port`.
          port = server->listen(QHostAddress::LocalHost, 0);
          return server;
      })
{
}

} // namespace bench
