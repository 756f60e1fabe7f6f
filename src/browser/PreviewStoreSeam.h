// Test seam of the preview store: the tick count that names a new store.
#pragma once

#include "platform/MacTypes.h"

namespace pv::browser::detail {

using Storeticks = UInt32 (*)();
// Replaces the tick source while it lives.
class ScopedStoreTicks {
public:
    explicit ScopedStoreTicks(Storeticks ticks);
    ~ScopedStoreTicks();
    ScopedStoreTicks(const ScopedStoreTicks&) = delete;
    ScopedStoreTicks& operator=(const ScopedStoreTicks&) = delete;

private:
    Storeticks previous_;
};

}  // namespace pv::browser::detail
