#pragma once
// The chain rows every database holds: the two seeded at creation (own main
// network and the hidden test network) and the Polygon row that every opening
// ensures. Addresses come from the installation settings.
#include "store/rows/Chain.h"

namespace seed_rows {
ChainCompanion mainnet();
ChainCompanion testnet();
ChainCompanion polygon();
} // namespace seed_rows
