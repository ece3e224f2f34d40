// gtest entry point for every test program: a QApplication on the offscreen
// platform, so widget, network and coroutine code has its event loop. The
// run ends in order (run_end) before the application object goes.
#include <QApplication>
#include <gtest/gtest.h>

#include "OtherCopy.h"
#include "core/common/RunEnd.h"
#include "core/eth/EstimateGas.h"
#include "core/eth/JsonRpcClient.h"
#include "core/eth/SentBytes.h"

namespace {
// Each test meets its stand-in nodes as new ones: what the wallet learned of
// a node is kept by its address, and a later test's node may get an earlier
// one's port. The signed bytes a test's writes left go too: they hold their
// accounts' nonces, and a later test's chain may start its accounts over.
class NodesForgotten : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        eth::JsonRpcClient::forgetNodes();
        eth::forgetGasLimits();
        eth::SentBytes::clear();
    }
};
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("BrevaneTest"));
    QApplication::setApplicationName(QStringLiteral("Brevane Wallet Test"));
    if (testing_support::OtherCopy::startedAsHolder())
        return testing_support::OtherCopy::holdFolder();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new NodesForgotten);
    const int result = RUN_ALL_TESTS();
    run_end::finish();
    return result;
}
