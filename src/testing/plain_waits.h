#pragma once
// Waits that only sleep, for tests that need the real passing of time (the
// system's wall wait, the waits' own deadlines): no terminal, no directory
// watched; the descriptors asked for and a signal end the sleep.
#include "platform/waits.h"

namespace zv::testing {

Waits& PlainWaits();

}  // namespace zv::testing
