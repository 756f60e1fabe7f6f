// What the processor the program runs on offers, for the loops that have a
// form for wider vector units besides the plain one.
#pragma once

namespace pv::processor {

// True where the processor has AVX2 (x86-64 only); asked once.
inline bool HasAvx2() {
#if defined(__x86_64__)
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}

// True where the processor has SSE4.1 (and so SSSE3; x86-64 only); asked once.
inline bool HasSse41() {
#if defined(__x86_64__)
    static const bool sse41 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse4.1") != 0;
    }();
    return sse41;
#else
    return false;
#endif
}

}  // namespace pv::processor
