// The injected write failure of the tests.
#include "platform/files/WriteFailure.h"

#include <algorithm>
#include <atomic>

namespace pv::files {
namespace {

// Bytes that may still be written; -1 when no failure is injected.
std::atomic<SInt64> g_remaining{-1};

}  // namespace

void InjectWriteFailureAfter(SInt64 bytes) { g_remaining.store(bytes < 0 ? 0 : bytes); }

void ClearWriteFailureInjection() { g_remaining.store(-1); }

namespace detail {

std::size_t AllowedWriteBytes(std::size_t want, bool& fail) {
    fail = false;
    SInt64 remaining = g_remaining.load();
    while (remaining >= 0) {
        const SInt64 allowed = std::min<SInt64>(remaining, static_cast<SInt64>(want));
        if (g_remaining.compare_exchange_weak(remaining, remaining - allowed)) {
            fail = allowed < static_cast<SInt64>(want);
            return static_cast<std::size_t>(allowed);
        }
    }
    return want;
}

}  // namespace detail
}  // namespace pv::files
