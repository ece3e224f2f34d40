#pragma once
// The data a screen benchmark runs on: a fresh data folder, the
// installation's settings reset with a secret key and a PIN pass phrase, the
// chain icons on a closed loopback port (nothing reaches out), the key-value
// store opened and the store made, the store and the HTTP client registered.
// All of it is undone when the fixture goes.

#include <functional>
#include <memory>

#include "ScratchFolder.h"
#include "core/settings/InstallSettings.h"
#include "store/DBController.h"
#include "store/api/ApiService.h"
#include "store/rows/Wallet.h"

namespace bench {

// A closed loopback port: a peer set to it answers nothing.
inline const QString kNowhere = QStringLiteral("http://127.0.0.1:9");

class StoreFixture
{
public:
    // Sets the benchmark's own settings, before the stores open.
    using Configure = std::function<void(InstallSettings &settings)>;

    explicit StoreFixture(const Configure &configure = {});
    ~StoreFixture();
    StoreFixture(const StoreFixture &) = delete;
    StoreFixture &operator=(const StoreFixture &) = delete;

    DBController &db() const { return *m_db; }
    // Adds the wallet "Bench" of kWallet; answers it as stored.
    Wallet addWallet() const;

private:
    testing_support::ScratchFolder m_dir;
    std::unique_ptr<DBController> m_db;
    std::unique_ptr<ApiService> m_api;
};

} // namespace bench
