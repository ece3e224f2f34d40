#pragma once
// The failure of one JSON-RPC call. what() is a readable text that is shown
// behind the services' error prefixes; it never contains the endpoint URL
// (which may carry an API key) or request parameters, and what the node
// wrote into it is cut to outside_text::kMaxLength characters.
#include <QJsonValue>
#include <QString>

#include <stdexcept>

namespace eth {

class RpcError : public std::runtime_error
{
public:
    enum class Kind {
        Node,      // the node answered an error object: "RPC error <code>: <message>"
        Http,      // an HTTP error status: "HTTP error <status> (<reason>)"
        Malformed, // an answer that is not a JSON-RPC answer
        Timeout,   // no answer within the client's time-out
        Network,   // the connection failed
    };

    RpcError(Kind kind, const QString &text, int code = 0, QString nodeMessage = {});
    // Malformed: "Malformed JSON-RPC answer: <why>".
    static RpcError malformed(const QString &why);
    // Timeout: the wallet stopped the call (the run ends, its client went)
    // before an answer came. A time-out's kind: it may have reached the node.
    static RpcError stopped();
    // Node: the error object of a JSON-RPC answer.
    static RpcError fromErrorObject(const QJsonValue &error);

    Kind kind() const { return m_kind; }
    // The node's error code (Node) or the HTTP status (Http); 0 otherwise.
    int code() const { return m_code; }
    // The node's own message (Node only).
    const QString &nodeMessage() const { return m_nodeMessage; }
    // The HTTP status the answer came with (an error object may come with an
    // error status, which a gateway in front of the node gives); 0 when no
    // answer came.
    int httpStatus() const { return m_httpStatus; }
    RpcError withHttpStatus(int status) const;

private:
    Kind m_kind;
    int m_code;
    QString m_nodeMessage;
    int m_httpStatus = 0;
};

} // namespace eth
