#include "support/Ports.h"

#include <QFile>
#include <QSet>
#include <QTcpServer>

#include <stdexcept>

#include <dirent.h>
#include <unistd.h>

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

namespace {
// The inodes of the sockets listening on `port` (any address), from one of
// /proc/net/tcp and tcp6: "sl local rem st ... inode", the port in hex after
// the address, state 0A for LISTEN.
QSet<QByteArray> listeningInodes(const QString &table, quint16 port)
{
    QSet<QByteArray> out;
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray hexPort = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    (void)file.readLine(); // the heading
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 9 && fields.at(3) == "0A" && fields.at(1).endsWith(':' + hexPort))
            out.insert(fields.at(9));
    }
    return out;
}
} // namespace

bool listensOn(qint64 pid, quint16 port)
{
    const QSet<QByteArray> inodes = listeningInodes(QStringLiteral("/proc/net/tcp"), port)
                                    + listeningInodes(QStringLiteral("/proc/net/tcp6"), port);
    if (inodes.isEmpty())
        return false;
    const QByteArray folder = QStringLiteral("/proc/%1/fd").arg(pid).toLocal8Bit();
    DIR *fds = ::opendir(folder.constData());
    if (!fds)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(fds)) {
        char target[64] = {};
        const QByteArray link = folder + '/' + entry->d_name;
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        const QByteArray text(target, length > 0 ? length : 0);
        if (text.startsWith("socket:[") && inodes.contains(text.mid(8, text.size() - 9))) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

} // namespace testing_support
