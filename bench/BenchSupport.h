// Helpers shared by the benchmarks: running another program with its CPU
// time, and a photo-like test picture written as a binary PPM. Programs run
// and temporary folders are made with the tests' helpers.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/support/process.h"
#include "../tests/support/temp_dir.h"

namespace pvbench {

using pvtest::TempDir;

inline double CpuSeconds(const rusage& r) {
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Runs a program and waits for it. `env` replaces the environment when not
// empty; `quiet` sends its output to /dev/null; cpu (if given) receives its
// CPU time. True when it ran and exited with status 0.
inline bool Run(const std::vector<std::string>& args, double* cpu = nullptr, const std::vector<std::string>& env = {},
                bool quiet = false) {
    pvtest::ProcessOptions options;
    options.in = pvtest::Stream::Inherit();
    if (quiet) options.out = options.err = pvtest::Stream::Null();
    if (!env.empty()) options.environment = &env;
    const pvtest::ProcessResult result = pvtest::RunProcess(args, options);
    if (!result.started) return false;
    if (cpu) *cpu = result.cpuSeconds;
    return result.Ok();
}

// Photo-like pixels as a binary PPM: slow gradients and waves per channel
// with a little noise, as a sensor leaves it. The same on every run.
inline bool WritePhotoPpm(const std::filesystem::path& path, long width, long height) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    std::vector<unsigned char> row(std::size_t(width) * 3);
    unsigned state = 0x12345678u;
    for (long y = 0; y < height; ++y) {
        const double fy = double(y) / double(height);
        for (long x = 0; x < width; ++x) {
            const double fx = double(x) / double(width);
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int n1 = int(state & 7) - 3, n2 = int((state >> 3) & 7) - 3, n3 = int((state >> 6) & 7) - 3;
            const double r = 40 + 150 * fx + 40 * std::sin(fy * 7.0 + fx * 3.0);
            const double g = 60 + 120 * fy + 35 * std::cos(fx * 5.0 - fy * 2.0);
            const double b = 90 + 80 * (1 - fx) * fy + 30 * std::sin((fx + fy) * 9.0);
            row[std::size_t(x) * 3] = static_cast<unsigned char>(std::clamp(int(r) + n1, 0, 255));
            row[std::size_t(x) * 3 + 1] = static_cast<unsigned char>(std::clamp(int(g) + n2, 0, 255));
            row[std::size_t(x) * 3 + 2] = static_cast<unsigned char>(std::clamp(int(b) + n3, 0, 255));
        }
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
    }
    return bool(out);
}

}  // namespace pvbench
