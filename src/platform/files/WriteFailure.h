// Test hook for writes that fail part way, as on a full disk: after a given
// number of further bytes has been written to open forks, every write fails
// with dskFulErr. The write that reaches the limit writes the bytes up to it
// and then fails, so a file is left cut short exactly where a real disk
// would have run out.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"

namespace pv::files {

// Lets `bytes` more bytes be written (process-wide), then fails every write
// until ClearWriteFailureInjection.
void InjectWriteFailureAfter(SInt64 bytes);
void ClearWriteFailureInjection();

namespace detail {
// How many of `want` bytes a write may still put down; sets `fail` when the
// write must fail after them. Without an injected failure: all, no failure.
std::size_t AllowedWriteBytes(std::size_t want, bool& fail);
}  // namespace detail

}  // namespace pv::files
