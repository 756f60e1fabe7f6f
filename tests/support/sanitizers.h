#pragma once

// The test files are compiled without the sanitizers' instrumentation (the
// product's code they call carries it), so whether the program runs under
// AddressSanitizer is asked at run time: one routine of its interface,
// declared weak, is there only when the program was linked with it.
extern "C" int __asan_address_is_poisoned(void const volatile* addr) __attribute__((weak));

namespace pvtest {
inline bool UnderAddressSanitizer() { return __asan_address_is_poisoned != nullptr; }
}  // namespace pvtest
