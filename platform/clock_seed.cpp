// SPDX-License-Identifier: MIT
// The random seed of the backends of real machines: the time of day.

#include "platform/backend.h"

namespace platform::backend {

uint32_t RandomSeed() {
  const auto now = static_cast<uint64_t>(LocalNow().nanosecondsSinceMidnight);
  return static_cast<uint32_t>(now ^ (now >> 32));
}

}  // namespace platform::backend
