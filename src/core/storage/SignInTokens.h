#pragma once
// The node service's sign-in tokens in the key-value store: "USER_TOKEN" (the
// bearer token) and "USER_REFRESH_TOKEN". Each is stored protected: the
// marker "gcm1:" and the AES-256-GCM text of the token under a key derived
// (PBKDF2) from the installation secret key. A plain text that an earlier
// version stored is still read as the token.
//
// The bearer token is revealed once per sign-in: kept in memory in one place
// for the run, beside the stored text it came from, and taken from there by
// every request. The key is derived only when the token is stored or first
// read (about 15 ms of CPU each time); a changed stored text is revealed
// anew, and sign-out drops it. It is never logged. Used on the UI thread.
#include <QCoroTask>
#include <QJsonValue>
#include <QString>

namespace sign_in_tokens {

inline const QString kUserToken = QStringLiteral("USER_TOKEN");
inline const QString kRefreshToken = QStringLiteral("USER_REFRESH_TOKEN");
inline const QString kProtectedMarker = QStringLiteral("gcm1:");

// The stored form of `token`. Throws std::runtime_error when the
// installation has no secret key (a token is never protected by nothing).
[[nodiscard]] QCoro::Task<QString> protect(QString token);

// The token a stored value holds: "" for an absent value, a value that is
// not a text, and a protected text that does not open (logged without the
// value). Never throws.
[[nodiscard]] QCoro::Task<QString> reveal(QJsonValue stored);

// The current bearer token ("" when signed out): the one kept for the run
// while the stored text is the one it came from; else the stored text is
// revealed (once, however many ask meanwhile) and kept.
[[nodiscard]] QCoro::Task<QString> userToken();

// Drops the token kept in memory (sign-out); the next read reveals the
// stored text again, if there is one.
void forget();

// Stores both tokens protected: "USER_TOKEN" first, each awaited on disk;
// the bearer token is kept for the run as it is stored. Completes with ""
// or the error text (never a token). Never throws.
[[nodiscard]] QCoro::Task<QString> store(QString token, QString refreshToken);

// When either stored token is still plain (an earlier version's), stores
// each token that is there protected, "USER_TOKEN" first, each awaited on
// disk (the backup copy follows each write). Completes with "" (also when
// nothing was plain) or the error text. Never throws.
[[nodiscard]] QCoro::Task<QString> sealPlain();

} // namespace sign_in_tokens
