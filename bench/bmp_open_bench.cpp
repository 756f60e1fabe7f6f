// Peak memory of opening a large BMP: writes a 10,000 x 10,000 24-bit file
// into a temporary folder, then in a child process reads it into memory as
// the open routine does (the whole file plus 8,192 zero bytes) and decodes
// it with the BMP reader, and prints the child's peak resident size against
// the decoded image (10,000 x 10,000 x 4 bytes) and their ratio. The target
// is a ratio below 1.3: the file's rows are given back while the image
// fills. For comparison a second child decodes from a plain heap copy of the
// file, which the reader cannot give back.
//
// Usage: bench_bmp_open_bench [side]   (default 10000)

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/FormatDecision.h"
#include "formats/core/CoreReaders.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

#include "../tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void Le16(std::vector<char>& b, std::size_t o, unsigned v) {
    b[o] = char(v);
    b[o + 1] = char(v >> 8);
}
void Le32(std::vector<char>& b, std::size_t o, unsigned v) {
    Le16(b, o, v & 0xFFFF);
    Le16(b, o + 2, v >> 16);
}

// A bottom-up 24-bit file with a 40-byte header and a colour pattern.
bool WriteBmp(const fs::path& path, long side) {
    const std::size_t row = (std::size_t(side) * 3 + 3) / 4 * 4;
    std::vector<char> header(54, 0);
    header[0] = 'B';
    header[1] = 'M';
    Le32(header, 2, unsigned(54 + row * std::size_t(side)));
    Le32(header, 10, 54);
    Le32(header, 14, 40);
    Le32(header, 18, unsigned(side));
    Le32(header, 22, unsigned(side));
    Le16(header, 26, 1);
    Le16(header, 28, 24);
    Le32(header, 34, unsigned(row * std::size_t(side)));
    std::ofstream out(path, std::ios::binary);
    out.write(header.data(), std::streamsize(header.size()));
    std::vector<char> line(row, 0);
    for (long y = 0; y < side; ++y) {
        for (long x = 0; x < side; ++x) {
            line[std::size_t(3 * x)] = char(x);
            line[std::size_t(3 * x + 1)] = char(y);
            line[std::size_t(3 * x + 2)] = char(x ^ y);
        }
        out.write(line.data(), std::streamsize(line.size()));
    }
    return bool(out);
}

long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The child: read and decode, then report. `heapCopy` reads the file into
// a plain heap block instead of the open routine's block.
int Child(const fs::path& path, bool heapCopy) {
    const auto start = std::chrono::steady_clock::now();
    const SInt32 length = SInt32(fs::file_size(path));
    Ptr buffer = nullptr;
    std::vector<char> copy;
    Ptr input = nullptr;
    if (heapCopy) {
        copy.assign(std::size_t(length) + 8192, 0);
        std::ifstream in(path, std::ios::binary);
        if (!in.read(copy.data(), length)) return 3;
        input = copy.data();
    } else {
        FSSpec spec;
        if (pv::files::PathToSpec(path.string(), spec) != noErr) return 2;
        Prozentdialogrec* progress = nullptr;
        if (Dateieinlesen(spec, buffer, length, 1, false, progress) != noErr || !buffer) return 3;
        input = buffer;
    }
    Bildrec* image = nullptr;
    Initbildptr(image);
    if (!image) return 4;
    const bool ok = Bmpauspacken(image, input, length, Str255("bench.bmp"), true, 1, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = PeakResidentKiB();
    const double decoded = double(image->Bildbreite) * image->Bildhoehe * 4;
    std::printf("%-28s %s  %.2f s  peak %.1f MiB  decoded %.1f MiB  ratio %.3f\n",
                heapCopy ? "from a heap copy:" : "through the open routine:", ok ? "read" : "FAILED", seconds,
                peak / 1024.0, decoded / (1024.0 * 1024.0), decoded > 0 ? peak * 1024.0 / decoded : 0.0);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

int RunChild(const fs::path& path, bool heapCopy) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) _exit(Child(path, heapCopy));
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const long side = argc > 1 ? std::atol(argv[1]) : 10000;
    if (side < 1 || side > 30000) {
        std::fprintf(stderr, "side must lie between 1 and 30000\n");
        return 2;
    }
    const pvtest::TempDir folder("pv-bmp-bench");
    if (!folder.Made()) return 2;
    const fs::path dir = folder.Path(), file = dir / "large.bmp";
    std::printf("writing a %ld x %ld 24-bit BMP ...\n", side, side);
    if (!WriteBmp(file, side)) {
        std::fprintf(stderr, "could not write %s\n", file.c_str());
        return 2;
    }
    std::printf("file %.1f MiB\n", double(fs::file_size(file)) / (1024.0 * 1024.0));
    const int first = RunChild(file, false);
    const int second = RunChild(file, true);
    return first == 0 && second == 0 ? 0 : 1;
}
