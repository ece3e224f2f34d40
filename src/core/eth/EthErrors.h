#pragma once
// Error types of the chain layer. Their what() texts are shown to users as
// part of "... Error: <text>" results, so they never carry a key.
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

} // namespace eth
