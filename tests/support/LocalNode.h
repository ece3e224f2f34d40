#pragma once
// The node service's side of the local network profile: a stand-in of the
// maker's node API under /api/v1 on the maker's API server, and the node
// contract (NodeKeys) on the own chain.
//
// The stand-in keeps scripted state: sign-in (captcha answers per key, the
// one-time code per e-mail, the issued tokens), the node wallets (accounts
// on the chain, with their unclaimed rewards; creation appends one without
// a key and answers its password), the node data per licence key, the key
// prices and the referral data. What it answers to a write it also does,
// as the service would: a sold key leaves the stock on the node contract, a
// claim pays the node wallet its rewards, a withdrawal leaves the node
// wallet. Signed requests
// need "Bearer " and the issued token, else they answer 401. Every request is
// recorded by the server (requests()); tests read the code and the captcha
// answer that a user would read from the mail and the image.
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoroTask>

#include "support/Ganache.h"
#include "support/HttpFake.h"
#include "support/LocalNodeKeys.h"
#include "support/LocalNodeRewards.h"

#include <functional>
#include <memory>
#include <optional>

namespace testing_support {

class LocalNode
{
public:
    static constexpr int kLiteSlots = 25;
    static constexpr int kTrialSlots = 10;
    // The profile's node wallets: 1 runs, kExpiredWallet's key (Trial on the
    // node contract) has run out, kUnactivatedWallet has no key and is not
    // activated.
    static constexpr int kExpiredWallet = 2;
    static constexpr int kUnactivatedWallet = 3;

    // Deploys the node contract from `deployerIndex` and serves the API on
    // `server` (beside its other routes).
    LocalNode(const Ganache &chain, HttpFake &server, int deployerIndex);

    QString contract() const { return m_contract; } // lower case
    // The settings that point the wallet at it.
    QJsonObject settings() const;

    // ---- sign-in ----
    // The letters and digits of a captcha's answer (no I, O, 0 or 1).
    static inline const QString kCaptchaAlphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    // The captcha image of `answer` as the service sends it: "data:image/png;base64,...".
    // Drawn as strokes, without a font: the devnet program has no GUI application.
    static QString captchaPicture(const QString &answer);
    QString captchaAnswer(const QString &key) const { return m_captchas.value(key); }
    QString lastCaptchaKey() const { return m_lastCaptchaKey; }
    QString otpFor(const QString &email) const { return m_otps.value(email); }
    // Where the mail with the one-time code goes (the devnet program prints it).
    void setMailbox(std::function<void(const QString &email, const QString &code)> mailbox)
    {
        m_mailbox = std::move(mailbox);
    }
    QString token() const { return m_token; } // "" before a sign-in
    // Issues tokens as a verified code does, for tests that start signed in.
    void signIn();
    // Forgets the issued tokens, as the service does when it restarts: the
    // signed requests that carry them are answered 401.
    void forgetSignIns();
    QString refreshToken() const { return m_refresh; }
    // The service's 401 to a request without "Bearer " and the issued token; nothing for one with it.
    std::optional<HttpFake::Reply> unauthorized(const HttpFake::Request &request) const;

    // ---- node wallets ----
    // The address of the n-th node wallet (n from 1): an account of the own
    // chain whose key only the stand-in knows, as the real service keeps
    // its users' node wallets.
    static QString walletAddress(int n);
    // Its private key ("0x" and 64 hex digits), for the service's own writes.
    static QString walletKey(int n);
    // Gives the first two node wallets BRV and BRVN (kWalletBrv, kWalletBrvn
    // whole coins to the first, 1 BRV to the second) from the deployer, and
    // keeps the node token (rewards are paid in it) and the router with the
    // wrapped coin (keys are priced by it).
    void completeProfile(const QString &nodeToken, const QString &router, const QString &wrappedCoin);
    static constexpr int kWalletBrv = 3;
    static constexpr int kWalletBrvn = 25;
    // The password the last wallet/createWallet answered ("" before one):
    // LocalNodeRewards::passwordOf its id, the one the stand-in checks.
    QString lastPassword() const { return m_lastPassword; }
    // The node data geth/getNodeData answers for a licence key.
    void setNodeData(const QString &licenceKey, const QJsonObject &data) { m_nodeData.insert(licenceKey, data); }

    // ---- scripted state ----
    void setWallets(const QJsonArray &wallets) { m_wallets = wallets; }
    QJsonArray wallets() const { return m_wallets; }
    // A number, or any text a service might send.
    void setUnclaimed(const QString &walletId, const QJsonValue &amount) { m_unclaimed.insert(walletId, amount); }
    double unclaimed(const QString &walletId) const { return m_unclaimed.value(walletId).toDouble(0.0); }
    // The node token the rewards are paid in.
    QString nodeToken() const { return m_nodeToken; }
    // The BRV units the router asks for `brvn` node tokens, as the wallet quotes a key's price.
    QCoro::Task<BigInt> quoteInCoin(QString brvn) const;
    QString rpcUrl() const { return m_chain.rpcUrl(); }
    int chainId() const { return m_chain.chainId(); }
    // A write of the service's own account (the deployer) to `to`: tried
    // first, so one that would revert is refused with its reason and nothing
    // is sent; then sent. Answers its hash; throws std::runtime_error.
    QCoro::Task<QString> serviceWrite(QString to, QByteArray data) const;
    void setKeyPrices(const QJsonObject &prices) { m_prices = prices; }
    QJsonObject keyPrices() const { return m_prices; }
    // Withdrawals, reward claims and their history, activation, the referral programme.
    LocalNodeRewards &rewards() const { return *m_rewards; }
    // The key sales: referral check, purchases and renewals, stock and key plans.
    LocalNodeKeys &keys() const { return *m_keys; }

    // What the API received at a path below /api/v1/ ("user/sendOTP").
    QList<HttpFake::Request> requests(const QString &path) const;

private:
    void serve();
    HttpFake::Reply captcha(const HttpFake::Request &request);
    HttpFake::Reply sendOtp(const HttpFake::Request &request);
    HttpFake::Reply verifyOtp(const HttpFake::Request &request);
    void signedRoute(const QString &path, std::function<HttpFake::Reply(const HttpFake::Request &)> handler);

    HttpFake &m_server;
    const Ganache &m_chain;
    int m_deployerIndex;
    QString m_lastPassword;
    QHash<QString, QJsonObject> m_nodeData;
    QString m_contract;
    int m_counter = 0;
    QHash<QString, QString> m_captchas; // key -> answer of its newest image
    QString m_lastCaptchaKey;
    QHash<QString, QString> m_otps; // e-mail -> code
    std::function<void(const QString &, const QString &)> m_mailbox;
    QString m_token;
    QString m_refresh;
    QJsonArray m_wallets;
    QHash<QString, QJsonValue> m_unclaimed;
    QString m_nodeToken;
    QString m_router;
    QString m_wrappedCoin;
    QJsonObject m_prices;
    std::unique_ptr<LocalNodeRewards> m_rewards;
    std::unique_ptr<LocalNodeKeys> m_keys;
};

} // namespace testing_support
