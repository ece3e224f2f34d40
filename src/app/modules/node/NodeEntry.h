#pragma once
// The node screen's operations that its layout draws and that are wired one
// by one (NodeController::registerEntryActions): until an entry has its
// action, it is drawn disabled with kNodeEntryPending as its tooltip.
#include <QHashFunctions>
#include <QString>

enum class NodeEntry {
    Withdraw,          // the middle pane's "Withdraw"
    ClaimReward,       // the middle pane's "Claim"
    Buy,               // "Buy" in the list row and the middle pane
    RenewKey,          // the middle pane's "Renew Key"
    ActivateReferCode, // the header's "Activate Your Refer Code" (with the first node wallet)
    CopyReferCode,     // the header's copy button of the refer code
    CopyInviteLink,    // the header's invite-link button
};

inline size_t qHash(NodeEntry entry, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(entry), seed);
}

inline const QString kNodeEntryPending = QStringLiteral("Not available in this version yet");
