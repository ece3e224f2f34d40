// The NFT benchmarks' node, in a process of its own (started by
// support/NftNodeProcess): ScriptedNftChain serving the script in the JSON
// file named by the first argument. It writes "ready <http port> <ws port>"
// once it listens, and reads commands from its input, one a line:
// "push <id>" sends a live Transfer of token <id> to the wallet; "counts"
// answers "counts <exchanges> <calls> <histories>". It ends with its input.
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMetaObject>
#include <QUrl>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "core/common/RunEnd.h"
#include "support/ScriptedNftChain.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the chain draws its picture
    if (argc < 2) {
        std::cerr << "usage: nft_node_standin <script.json>\n";
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    bench::ScriptedNftChain chain(
        bench::ScriptedNftChain::Script::fromJson(QJsonDocument::fromJson(file.readAll()).object()));
    file.close();
    std::cout << "ready " << chain.port() << " " << QUrl(chain.wsUrl()).port() << std::endl;

    std::thread commands([&chain, &app] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.rfind("push ", 0) == 0) {
                chain.pushTransfer(std::stoll(line.substr(5)));
            } else if (line == "counts") {
                const bench::ScriptedNftChain::Counts c = chain.counts();
                std::cout << "counts " << c.exchanges << " " << c.calls << " " << c.histories << std::endl;
            }
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const int code = app.exec();
    commands.join();
    run_end::finish(); // then the chain's thread is joined as it goes, before the application object
    return code;
}
