#pragma once
// The wallet's HTTP/1.1 exchange (GET, POST and HEAD, http and https): the
// reply net::NetworkManager makes for every client of its thread. Its
// connection (net::HttpConnections) is read on the thread itself, and only
// as far as the reply's read buffer (setReadBufferSize, which
// net::ReplyBody sets near the body's cap) has room: a body waits in the
// kernel, the peer held back, until its reader takes what came, whatever
// frames it (a length, chunks, the connection's end). Qt's own exchange
// reads a chunked body on its network thread for as long as the peer keeps
// the socket full, before any of it reaches the reply: a node answering
// with a gigabyte of chunks held the process at 1.08 GB for 20 s before the
// cap could refuse it.
//
// As Qt's reply: redirects are followed as the request's redirect policy
// and limit say (a POST answered 301, 302 or 303 goes on as a GET), a
// status of 400 or more sets the reply's error with its body still
// readable, abort() finishes it at once (OperationCanceledError), and the
// request's transfer time-out aborts it after that long without a byte. A
// compressed body is not asked for ("Accept-Encoding: identity"), and one
// that comes compressed all the same fails.
#include <QByteArrayList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include "core/net/HttpFraming.h"

class QAbstractSocket;

namespace net {

class HttpConnections;

class HttpReply : public QNetworkReply
{
public:
    // What is read off the connection at a time, beside the body.
    static constexpr qint64 kInputBytes = 64 * 1024;

    // Starts on the next turn of the event loop (so an abort in this turn
    // sends nothing).
    HttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QByteArray body,
              HttpConnections *connections, QObject *parent);
    ~HttpReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }
    void setReadBufferSize(qint64 size) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void start();
    void onConnection(QAbstractSocket *socket, bool reused);
    void send();
    void pump();
    void pumpLater();
    bool takeHead();
    bool followRedirect(const HttpHead &head);
    void onSocketError();
    bool retryOnAFreshConnection();
    void complete();
    void fail(NetworkError code, const QString &text);
    void letGoOfSocket(bool reusable);
    void restartTransferTimer();
    qint64 roomForBody() const;

    QByteArray m_verb;
    QByteArray m_requestBody;
    QPointer<HttpConnections> m_connections;
    quint64 m_ticket = 0;
    QPointer<QAbstractSocket> m_socket;
    bool m_reused = false;   // the connection carried an earlier request
    bool m_retried = false;  // sent again once after a reused connection closed unanswered
    bool m_answered = false; // a byte of the answer came on this connection
    bool m_inputEnded = false;
    HttpFraming m_framing;
    QByteArray m_in;
    QByteArrayList m_pieces; // of the body, not yet read
    qsizetype m_pieceAt = 0; // read of the first piece
    qint64 m_buffered = 0;
    int m_redirects = 0;
    bool m_done = false;
    bool m_pumpDue = false;
    QTimer m_transferTimer;
};

} // namespace net
