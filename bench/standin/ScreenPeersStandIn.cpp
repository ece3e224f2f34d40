// The screen benchmarks' peers, each in a process of its own (started by
// support/StandInProcess):
//   screen_peers_standin chain <minted>   a chain node (support/ClaimChain), the
//                                         claim report's NFT minted at <minted>
//                                         (seconds since the epoch)
//   screen_peers_standin tokens           the token server with the bridge
//                                         configuration (support/BridgeBench.h)
//   screen_peers_standin node <wallets>   the node service, IP service and chain
//                                         (support/NodeBench.h), signed in with
//                                         <wallets> node wallets
//   screen_peers_standin feed             the web host with a 30 MiB update feed
//                                         (support/LargeFeed.h)
// It writes "ready <port>" once it listens and ends with its input.
#include <QCoreApplication>
#include <QMetaObject>

#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "app/update/UpdateCheck.h"
#include "core/common/RunEnd.h"
#include "support/BridgeBench.h"
#include "support/ClaimChain.h"
#include "support/LargeFeed.h"
#include "support/LoopbackServer.h"
#include "support/NodeBench.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString peer = arguments.value(0);
    std::unique_ptr<bench::ServerThread> server;
    if (peer == QLatin1String("chain") && arguments.size() == 2)
        server = std::make_unique<bench::ClaimChain>(arguments.at(1).toLongLong());
    else if (peer == QLatin1String("tokens"))
        server = std::make_unique<bench::LoopbackServer>(bench::bridgeConfigBody(), QStringLiteral("/bridgeConfig.json"));
    else if (peer == QLatin1String("node") && arguments.size() == 2)
        server = std::make_unique<bench::NodePeers>(arguments.at(1).toInt());
    else if (peer == QLatin1String("feed"))
        server = std::make_unique<bench::LoopbackServer>(bench::largeFeed(), UpdateCheck::kFeedPath);
    if (!server) {
        std::cerr << "usage: screen_peers_standin chain <minted> | tokens | node <wallets> | feed\n";
        return 2;
    }
    std::cout << "ready " << server->port() << std::endl;

    std::thread input([&app] {
        std::string line;
        while (std::getline(std::cin, line)) {}
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const int code = app.exec();
    input.join();
    run_end::finish();
    server.reset(); // its thread joined before the application object goes
    return code;
}
