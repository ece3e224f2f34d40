#pragma once
// The node screen on the local network profile: the store's chain rows and
// the maker's API point at the profile, whose node stand-in answers the
// sign-in; an ApiService is registered as start-up registers it.
#include <QJsonArray>
#include <QLineEdit>

#include "AppFixture.h"
#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeView.h"
#include "app/modules/node/signin/CaptchaBox.h"
#include "app/modules/node/signin/SendOtpDialog.h"
#include "app/modules/node/signin/VerifyOtpDialog.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Registry.h"
#include "core/storage/SignInTokens.h"
#include "store/api/ApiService.h"
#include "support/LocalNetwork.h"

namespace app_test {

class NodeTest : public StoreAppTest
{
protected:
    NodeTest()
        : StoreAppTest([] { testing_support::LocalNetwork::shared().useSettings(); }),
          net(testing_support::LocalNetwork::shared())
    {
        Registry::put<ApiService>(&api);
    }
    ~NodeTest() override
    {
        window.reset();
        flush();
        Registry::remove<ApiService>();
        // The profile is shared by the program's tests: its node wallets go back as they were.
        net.node().setWallets(m_wallets);
    }

    // Starts signed in: the stand-in issues a token, stored as sign-in stores it.
    void signInStored()
    {
        net.node().signIn();
        ASSERT_EQ(run(sign_in_tokens::store(net.node().token(), net.node().refreshToken())), QString());
    }

    // Opens "/node" and waits until it has loaded.
    NodeView *openNode()
    {
        openWindow();
        nav().push(QStringLiteral("/node"));
        flush();
        auto *view = qobject_cast<NodeView *>(nav().currentPage());
        EXPECT_NE(view, nullptr);
        if (view)
            EXPECT_TRUE(spinUntil([view] { return !view->controller()->isLoading(); }));
        return view;
    }
    NodeController *controller() const { return ControllerRegistry::instance().findBuilt<NodeController>(); }

    bool captchaShown() const
    {
        return spinUntil([this] { return controller()->captchaLoaded() && controller()->captchaImage().has_value(); });
    }
    // The answer of the captcha on screen, as the user reads it off the image.
    QString captchaAnswer() const { return net.node().captchaAnswer(*controller()->captchaKey()); }

    testing_support::LocalNetwork &net;
    ApiService api{std::chrono::milliseconds(30000)};

private:
    QJsonArray m_wallets = net.node().wallets();
};

} // namespace app_test
