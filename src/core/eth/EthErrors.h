#pragma once
// Error types of the chain layer. Their what() texts are shown to users as
// part of "... Error: <text>" results, so they never carry a key.
#include <QString>

#include <stdexcept>

namespace eth {

// A text that is not in the expected form (number, hex, address, RLP).
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A private-key text or byte string that is not a usable secp256k1 key. The
// message is always the same generic text, never the key.
class InvalidKeyError : public std::runtime_error
{
public:
    InvalidKeyError() : std::runtime_error("invalid private key") {}
};

// The node serves another chain than the one the transaction is made for:
// nothing was signed.
class WrongChainError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A broadcast whose answer did not say "refused": the node answered another
// hash than the Keccak-256 of the transaction it was sent, answered nothing
// within the time-out, lost the connection, gave an HTTP error or an answer
// that is no JSON-RPC answer. The transaction may have been taken all the
// same; `sentHash` is its own hash, the one to follow. what() says only what
// went wrong with the answer.
class UnconfirmedBroadcastError : public std::runtime_error
{
public:
    UnconfirmedBroadcastError(const QString &message, QString sentHash)
        : std::runtime_error(message.toStdString()), m_sentHash(std::move(sentHash))
    {
    }
    const QString &sentHash() const { return m_sentHash; }

private:
    QString m_sentHash;
};

} // namespace eth
