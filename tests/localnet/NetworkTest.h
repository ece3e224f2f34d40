#pragma once
// Tests against the shared local network profile: a throw-away data folder
// and settings root, the profile's settings in memory, and the wallet's HTTP
// client registered as start-up registers it.
#include <QJsonValue>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>

#include "store/api/ApiService.h"
#include "support/LocalNetwork.h"
#include "support/QStringPrinting.h"
#include "support/TaskRunner.h"
#include "support/TempRoot.h"

namespace localnet_test {

// An address nobody else uses, so its history holds only what a test made.
QString freshAddress();

// Whole coins or tokens in units (18 decimals).
BigInt units(const char *amount);

class NetworkTest : public ::testing::Test
{
protected:
    NetworkTest() : net(testing_support::LocalNetwork::shared()) { net.useSettings(); }

    // The decoded body of a 200 answer, as the wallet's client reads it.
    std::optional<QJsonValue> get(const QString &url) { return testing_support::runTask(api.getRequest(url)); }

    testing_support::TempRoot root;
    testing_support::LocalNetwork &net;
    ApiService api{std::chrono::milliseconds(30000)};
};

} // namespace localnet_test
