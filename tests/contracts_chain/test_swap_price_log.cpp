// A price text that is no number, as a broken or hostile price answer may
// give it, reaches the router quote: it is logged as one short line, however
// long the text.
#include <gtest/gtest.h>

#include "ChainFixtures.h"
#include "core/swap/SwapService.h"
#include "support/LogCapture.h"
#include "support/RpcFake.h"
#include "support/TaskRunner.h"

namespace test_swap_price_log {

TEST(SwapPriceLog, ATenMegabytePriceTextLeavesNoLongLogLine)
{
    testing_support::RpcFake node;
    contract_tests::SettingFor router("routerContract", contract_tests::freshAddress());
    const SwapService swap(eth::JsonRpcClient(QUrl(node.url())), 9898);
    const QString from = QStringLiteral("0x1111111111111111111111111111111111111111");
    const QString to = QStringLiteral("0x2222222222222222222222222222222222222222");
    const qsizetype tenMegabytes = 10 * 1024 * 1024;
    for (const QString &price : {QString(tenMegabytes, QLatin1Char('9')) + QLatin1Char('x'),
                                 QStringLiteral("<html>") + QString(tenMegabytes, QLatin1Char(' '))}) {
        testing_support::LogCapture log;
        EXPECT_EQ(testing_support::runTask(swap.quoteInUnits(price, from, to)), std::nullopt);
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_LT(log.lines().at(0).size(), 200) << log.lines().at(0).left(300).toStdString();
        EXPECT_TRUE(log.lines().at(0).startsWith(QStringLiteral("Error Get Rate == ")))
            << log.lines().at(0).left(300).toStdString();
    }
    EXPECT_TRUE(node.requests().isEmpty());
}

} // namespace test_swap_price_log
