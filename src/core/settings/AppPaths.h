#pragma once
#include <QString>

// Where the wallet keeps its files.
//  - data folder: two levels above the application-support directory, then
//    "Brevane/wallet" (database, key-value store, icon copy);
//  - installation settings: one JSON file outside the data folder.
// Tests point everything at a temporary root.
namespace app_paths {
QString dataFolder();
QString settingsFile();
void setRootForTests(const QString &root); // empty restores the real paths
} // namespace app_paths
