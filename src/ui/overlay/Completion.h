#pragma once
// The overlay's awaited results use the core one-shot result.
#include "core/common/Completion.h"

namespace ui {
using async::Completion;
} // namespace ui
