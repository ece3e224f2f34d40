#pragma once
// The prefix of the NFT screen's log lines.
#include <QString>

inline const QString kNftLogTag = QStringLiteral("NFT :: ");
