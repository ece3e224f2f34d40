/*
 * Ties each route name to a function that registers its controllers and one that creates its view.
 * The table holds only these recipes; a screen is built when the navigator calls them, binding
 * first.
 */
#include "app/routes/AppPages.h"

#include "app/modules/convert/ConvertBinding.h"
#include "app/modules/convert/ConvertView.h"
#include "app/modules/home/HomeBinding.h"
#include "app/modules/home/HomeView.h"
#include "app/modules/import_token/ImportTokenBinding.h"
#include "app/modules/import_token/ImportTokenView.h"
#include "app/modules/nft/NftBinding.h"
#include "app/modules/nft/NftView.h"
#include "app/modules/nft_claim_report/NftClaimReportBinding.h"
#include "app/modules/nft_claim_report/NftClaimReportView.h"
#include "app/modules/node/NodeBinding.h"
#include "app/modules/node/NodeView.h"
#include "app/modules/send/SendBinding.h"
#include "app/modules/send/SendView.h"
#include "app/modules/setting/SettingBinding.h"
#include "app/modules/setting/SettingView.h"
#include "app/modules/splash/SplashBinding.h"
#include "app/modules/splash/SplashView.h"

namespace {
// Binding must offer a static dependencies(BindingScope &), and View must derive from QWidget and
// have a default constructor. The view gets no arguments; they reach its controller through the
// scope.
template <typename Binding, typename View>
RouteDef route(const QString &name)
{
    return {name, &Binding::dependencies, [] { return static_cast<QWidget *>(new View()); }};
}
} // namespace

namespace AppPages {

const QList<RouteDef> &routes()
{
    // Built on the first call, so the table does not depend on the order in which global objects
    // are initialised. Names must stay unique, since the navigator takes the first match.
    static const QList<RouteDef> table{
        route<HomeBinding, HomeView>(app_routes::home),
        route<SendBinding, SendView>(app_routes::send),
        route<ImportTokenBinding, ImportTokenView>(app_routes::importToken),
        route<SettingBinding, SettingView>(app_routes::setting),
        route<SplashBinding, SplashView>(app_routes::splash),
        route<ConvertBinding, ConvertView>(app_routes::convert),
        route<NodeBinding, NodeView>(app_routes::node),
        route<NftBinding, NftView>(app_routes::nft),
        route<NftClaimReportBinding, NftClaimReportView>(app_routes::nftClaimReport),
    };
    return table;
}

} // namespace AppPages
