#include "support/Ports.h"

#include <QTcpServer>

#include <stdexcept>

namespace testing_support {

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free loopback port");
    return probe.serverPort();
}

QString closedOrigin()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(freeLoopbackPort());
}

} // namespace testing_support
