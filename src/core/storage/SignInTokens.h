#pragma once
// The node service's sign-in tokens in the key-value store: "USER_TOKEN" (the
// bearer token) and "USER_REFRESH_TOKEN". Each is stored protected: the
// marker "gcm1:" and the AES-256-GCM text of the token under a key derived
// (PBKDF2) from the installation secret key. A plain text that an earlier
// version stored is still read as the token.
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

// The current bearer token ("" when signed out).
[[nodiscard]] QCoro::Task<QString> userToken();

// Stores both tokens protected: "USER_TOKEN" first, each awaited on disk.
// Completes with "" or the error text (never a token). Never throws.
[[nodiscard]] QCoro::Task<QString> store(QString token, QString refreshToken);

// When either stored token is still plain (an earlier version's), stores
// each token that is there protected, "USER_TOKEN" first, each awaited on
// disk (the backup copy follows each write). Completes with "" (also when
// nothing was plain) or the error text. Never throws.
[[nodiscard]] QCoro::Task<QString> sealPlain();

} // namespace sign_in_tokens
