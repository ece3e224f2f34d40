#include "support/Ports.h"

#include <QFile>
#include <QSet>
#include <QTcpServer>

#include <stdexcept>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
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
    // A port only free when asked may be taken by another test program
    // running beside this one (a chain or a stand-in listening on port 0),
    // and then a test that hammers it talks to that. This one stays bound,
    // never listening, for the whole run: connecting is refused, and no other
    // program may bind it.
    static const quint16 held = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&at), &size) != 0)
            throw std::runtime_error("no loopback port to hold closed");
        return ntohs(at.sin_port); // the socket is kept open until the run ends
    }();
    return QStringLiteral("http://127.0.0.1:%1").arg(held);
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
