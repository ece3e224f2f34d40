#pragma once
// The words of a row whose transaction the chain no longer holds: it was
// mined, and the chain went back past its block (eth::MinedNonces::wentBack).
#include <QString>

namespace home_detail {

inline const QString kOffChainWord = QStringLiteral(
    "No longer on the chain: the chain went back past the block this transaction was mined in "
    "(a reorganisation, or a network started afresh).");

// kOffChainWord for such a row's hash; "" for any other.
[[nodiscard]] QString offChainWord(const QString &hash);

} // namespace home_detail
