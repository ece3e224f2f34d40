#pragma once
// The maker's API behind a busy gate, as a service under load answers: a
// request to a path it limits waits while `held` (no answer yet), then is
// answered HTTP 429 with Retry-After: 60 while the path is still limited;
// every other request, and a held one whose limit was lifted meanwhile, goes
// on to the service at `target` and comes back as it answered.
//
//   testing_support::LimitedService busy(net.makerApi().origin());
//   InstallSettings::instance().setValue("makerApiOrigin", busy.origin());
//   busy.limit("wallet/createWallet"); busy.setHeld(true);
//   ... the wait shows ... busy.setHeld(false);
#include <QString>

#include <memory>

#include "support/HttpFake.h"

namespace testing_support {

class LimitedService
{
public:
    explicit LimitedService(QString target);
    LimitedService(const LimitedService &) = delete;
    LimitedService &operator=(const LimitedService &) = delete;
    // Held requests are let go (answered 429) first.
    ~LimitedService();

    QString origin() const { return m_http.origin(); }
    // The path below /api/v1/ ("wallet/createWallet") it limits; "" for none.
    void limit(const QString &path);
    void setHeld(bool held);
    // The requests it limited so far, and those of them answered (429 or passed on).
    int limitedCalls() const;
    int answeredCalls() const;

    struct State; // shared with the requests still held

private:
    std::shared_ptr<State> m_state;
    HttpFake m_http;
};

} // namespace testing_support
