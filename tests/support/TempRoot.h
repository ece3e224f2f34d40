#pragma once
// A throw-away root for the data folder and the settings file, with a fixed
// installation secret key and PIN pass phrase. Restores the real paths and the
// default settings when it goes.
#include <QString>

#include "support/ScratchFolder.h"

namespace testing_support {

class TempRoot
{
public:
    TempRoot();
    ~TempRoot();
    QString path() const { return m_dir.path(); }
    QString dataFolder() const;
    // Removes the data folder, its lock released first, as if it had never
    // been made; answers whether it is gone.
    bool removeDataFolder() const;

    static constexpr const char *kSecretKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";
    static constexpr const char *kPinPassPhrase = "brevane_test_pass_123456";

private:
    ScratchFolder m_dir;
};

} // namespace testing_support
