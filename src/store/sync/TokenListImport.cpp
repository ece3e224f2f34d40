// DBController::updateTokenFromServer: the maker's token list into the token
// table. Entries are checked one by one; a bad entry is logged and skipped so
// that it can neither stop the import nor reach later balance runs.
#include <QJsonArray>
#include <QJsonObject>

#include "core/common/ErrorText.h"
#include "core/common/Log.h"
#include "core/settings/InstallSettings.h"
#include "store/DBController.h"
#include "store/api/ApiService.h"
#include "store/sync/TokenListItem.h"

namespace {
const QString kError = QStringLiteral("Fetching Token List Error == ");
}

QCoro::Task<void> DBController::updateTokenFromServer()
{
    QPointer<DBController> self(this);
    QPointer<ApiService> api = this->api();
    const QString url = InstallSettings::instance().tokenServerOrigin() + QStringLiteral("/tokensApp.json");
    const std::optional<QJsonValue> body = co_await api->getRequest(url);
    if (!self || !body)
        co_return;
    if (!body->isObject()) {
        Log::write(kError + QStringLiteral("the answer is not a map"));
        co_return;
    }
    const QJsonValue tokens = body->toObject().value(QLatin1String("tokens"));
    if (!tokens.isArray())
        co_return;

    const QJsonArray list = tokens.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        TokenListItem item;
        try {
            item = TokenListItem::read(list.at(i));
        } catch (const std::exception &error) {
            Log::write(kError + QStringLiteral("entry %1 skipped: ").arg(i) + errorText(error));
            continue;
        }
        try {
            co_await addToken(item.name, item.symbol, item.logoURI, item.decimals, item.address, item.chainId);
        } catch (const std::exception &error) {
            // A store that fails is the database's fault, not the entry's.
            Log::write(kError + errorText(error));
            co_return;
        }
        if (!self)
            co_return;
    }
}
