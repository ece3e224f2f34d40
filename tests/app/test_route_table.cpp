// The application's route table: every route's binding registers its
// controllers lazily and in order, its view finds its controller, and the
// route's argument reaches the controllers. Also the phrase word cell.
#include <QLabel>

#include "AppFixture.h"
#include "app/modules/convert/ConvertController.h"
#include "app/modules/convert/bridge/BridgeController.h"
#include "app/modules/convert/stake/StakeController.h"
#include "app/modules/convert/swap/SwapController.h"
#include "app/modules/home/HomeController.h"
#include "app/modules/import_token/ImportTokenController.h"
#include "app/modules/nft/NftController.h"
#include "app/modules/nft_claim_report/NftClaimReportController.h"
#include "app/modules/node/NodeController.h"
#include "app/modules/send/SendController.h"
#include "app/modules/setting/SettingController.h"
#include "app/routes/AppPages.h"
#include "app/routing/ControllerRegistry.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/PhraseWordWidget.h"

namespace {

// Asks for a controller without causing it to be built, so a result shows that the page itself
// looked it up. The text for a missing controller matters for routes pushed with no argument: an
// empty value there would equal the expected one and hide the failure.
template <typename C>
QVariant argumentsOf()
{
    C *c = ControllerRegistry::instance().findBuilt<C>();
    return c ? c->arguments() : QVariant(QStringLiteral("not built"));
}

using RouteTableTest = app_test::AppTest;

} // namespace

// Comparing whole lists checks the order and also catches a route that is added, dropped or
// renamed.
TEST_F(RouteTableTest, NineRoutesInTheirOrder)
{
    QStringList names;
    for (const RouteDef &route : AppPages::routes())
        names << route.name;
    EXPECT_EQ(names, (QStringList{"/home", "/send", "/import-token", "/setting", "/splash", "/convert", "/node", "/nft",
                                  "/nft-claim-report"}));
}

TEST_F(RouteTableTest, EachViewFindsItsControllerWithTheRouteArgument)
{
    openWindow();
    const QVariantMap send{{"wallet", 1}, {"chain", 2}, {"asset", 3}};
    Chain chain;
    chain.id = 1;
    chain.chainId = QStringLiteral("9898");
    const QVariantMap nft{{"wallet", 1}, {"chain", 2}};
    const QVariantMap claim{{"wallet", 1}, {"nftId", QStringLiteral("7")}};

    struct Case
    {
        QString route;
        QVariant argument;
        // Held as a function and called only after the push, because the controller does not exist
        // while this table is being filled.
        std::function<QVariant()> seen; // what the view's controller was given
    };
    // Covers every route except "/splash". A new route needs its own row here, as nothing compares
    // this table with the route list.
    const QList<Case> cases{
        {"/home", {}, &argumentsOf<HomeController>},
        {"/send", send, &argumentsOf<SendController>},
        {"/import-token", QVariant::fromValue(chain), &argumentsOf<ImportTokenController>},
        {"/setting", {}, &argumentsOf<SettingController>},
        {"/convert", QStringLiteral("wallet row"), &argumentsOf<ConvertController>},
        {"/node", {}, &argumentsOf<NodeController>},
        {"/nft", nft, &argumentsOf<NftController>},
        {"/nft-claim-report", claim, &argumentsOf<NftClaimReportController>},
    };
    // Routes are pushed on top of each other and none is taken off, so the controllers of earlier
    // routes stay alive until the test ends.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route.toStdString());
        ASSERT_TRUE(nav().push(c.route, c.argument));
        EXPECT_EQ(c.seen(), c.argument);
        EXPECT_EQ(nav().currentPage()->objectName(), c.route);
    }
    // Still found under the routes pushed later. Unpacking the value checks that the argument
    // arrives as a Chain and equals the one sent, beyond the comparison of variants in the loop.
    EXPECT_EQ(argumentsOf<ImportTokenController>().value<Chain>(), chain);
}

// Registration and building are checked apart: a registered controller may still be unbuilt, and a
// lookup for built ones would then give null.
TEST_F(RouteTableTest, ConvertRegistersItsFourControllersLazily)
{
    openWindow();
    nav().push(QStringLiteral("/convert"));
    auto &registry = ControllerRegistry::instance();
    EXPECT_TRUE(registry.isRegistered<StakeController>());
    EXPECT_TRUE(registry.isRegistered<BridgeController>());
    EXPECT_TRUE(registry.isRegistered<SwapController>());
    // Each is built by its lookup: the screen's and the tabs' panes find theirs.
    EXPECT_NE(registry.findBuilt<ConvertController>(), nullptr);
    EXPECT_NE(registry.findBuilt<SwapController>(), nullptr);
    EXPECT_NE(registry.findBuilt<BridgeController>(), nullptr);
    EXPECT_NE(registry.findBuilt<StakeController>(), nullptr);

    // Replacing takes "/convert" off the stack, and its registrations must go with it; "/home"
    // does not bring a swap controller of its own.
    nav().replace(QStringLiteral("/home"));
    EXPECT_FALSE(registry.isRegistered<SwapController>());
}

// The fractional width 123.4 must end as 123 whole pixels, and the number is put before the word
// with a full stop and a blank.
TEST_F(RouteTableTest, PhraseWordCell)
{
    ui::PhraseWordWidget cell(123.4, 3, QStringLiteral("apple"));
    cell.show();
    EXPECT_EQ(cell.width(), 123);
    EXPECT_EQ(cell.text(), QStringLiteral("3. apple"));
    // Paints the cell into an image to check colours. The first sample, x = 123 / 2 = 61 and two
    // rows down, lies far from the corners and must show the surface colour; the pixel at 0, 0
    // falls outside the rounding and must not.
    const QImage image = cell.grab().toImage();
    EXPECT_EQ(image.pixelColor(cell.width() / 2, 2), brevane_theme::theme().colorScheme.surface);
    EXPECT_NE(image.pixelColor(0, 0), brevane_theme::theme().colorScheme.surface) << "a rounded box";
}
