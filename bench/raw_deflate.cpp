// The deflate of unfiltered PNG rows, zlib against our own encoder: two real
// photographs made as bench_peer_convert makes them (the portrait of the
// matplotlib samples enlarged to fill the picture, ImageMagick's rose
// stretched to it; each a quality-90 JPEG decoded again, as a camera file
// would be), their rows with filter byte 0, cut into segments as the PNG
// writer cuts them (about 512 KiB of whole rows, each segment's window the
// 32 KiB before it, a sync flush after each but the last), deflated on one
// thread by zlib at level 6 (deflateSetDictionary) and by RawDeflater. Each
// side runs `runs` times and the least CPU time counts; both streams are
// inflated by zlib and compared with the rows. Prints sizes, times and the
// ratio ours / zlib; the target is at most 0.65 at no more than 1 % more
// bytes.
//
// Usage: bench_raw_deflate [width height] [--runs n]  (default 4000 x 3000, 3 runs)

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "codecs/RawDeflate.h"

namespace {

constexpr char kPortrait[] = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";
constexpr std::size_t kSegment = 512 * 1024, kWindow = 32768;

double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The photograph's RGB bytes by ImageMagick, through a quality-90 JPEG.
bool Photo(const std::string& source, const std::string& resize, long w, long h, const std::string& jpeg,
           std::vector<UInt8>& rgb) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::vector<std::string> make = {"/usr/bin/convert", source, "-filter", "Lanczos", "-resize", size + resize};
    if (resize == "^") make.insert(make.end(), {"-gravity", "center", "-extent", size});
    make.insert(make.end(), {"-quality", "90", jpeg});
    if (!pvtest::RunProcess(make).Ok()) return false;
    pvtest::ProcessOptions o;
    o.out = pvtest::Stream::Capture();
    const pvtest::ProcessResult r = pvtest::RunProcess({"/usr/bin/convert", jpeg, "-depth", "8", "rgb:-"}, o);
    if (!r.Ok() || r.out.size() != std::size_t(w) * std::size_t(h) * 3) return false;
    rgb.assign(r.out.begin(), r.out.end());
    return true;
}

struct Result {
    std::size_t bytes = 0;
    double cpu = 1e30;
    bool ok = false;
};

// The segments' streams joined: by zlib (ours false) or by RawDeflater.
std::vector<UInt8> Deflate(const std::vector<UInt8>& rows, std::size_t rowLength, bool ours) {
    const std::size_t perSegment = std::max<std::size_t>(1, kSegment / rowLength) * rowLength;
    std::vector<UInt8> joined;
    joined.reserve(rows.size() + rows.size() / 8);
    pv::deflate::RawDeflater encoder;
    std::vector<UInt8> area;
    for (std::size_t from = 0; from < rows.size(); from += perSegment) {
        const std::size_t to = std::min(rows.size(), from + perSegment), window = std::min(from, kWindow);
        const bool last = to == rows.size();
        if (ours) {
            encoder.Begin(rows.data() + (from - window), window, window + (to - from), &joined);
            encoder.Code(window + (to - from), true, last);
            if (!last) encoder.SyncFlush();
            continue;
        }
        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        if (window) deflateSetDictionary(&z, rows.data() + (from - window), uInt(window));
        area.resize(deflateBound(&z, uLong(to - from)) + 64);
        z.next_in = const_cast<Bytef*>(rows.data() + from);
        z.avail_in = uInt(to - from);
        z.next_out = area.data();
        z.avail_out = uInt(area.size());
        deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        joined.insert(joined.end(), area.data(), area.data() + z.total_out);
        deflateEnd(&z);
    }
    return joined;
}

bool InflatesTo(const std::vector<UInt8>& stream, const std::vector<UInt8>& rows) {
    std::vector<UInt8> back(rows.size() + 1);
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = back.data();
    z.avail_out = uInt(back.size());
    const int status = inflate(&z, Z_FINISH);
    const bool ok = status == Z_STREAM_END && z.avail_in == 0 && z.total_out == rows.size() &&
                    std::memcmp(back.data(), rows.data(), rows.size()) == 0;
    inflateEnd(&z);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    long width = 4000, height = 3000;
    int runs = 3;
    if (!pvbench::SizeAndRuns(argc, argv, width, height, runs)) return 2;
    pvtest::TempDir folder("raw-deflate-bench");
    struct Case {
        const char* name;
        std::string source, resize;
    };
    const Case cases[] = {{"camera (the portrait)", kPortrait, "^"}, {"real (the rose)", "rose:", "!"}};
    std::printf("unfiltered rows of %ld x %ld, segments of %zu KiB, one thread, least CPU time of %d runs\n\n", width,
                height, kSegment / 1024, runs);
    std::printf("| photo | zlib level 6 | RawDeflater | size | time ours / zlib |\n|---|---|---|---|---|\n");
    for (const Case& c : cases) {
        std::vector<UInt8> rgb;
        if (!Photo(c.source, c.resize, width, height, (folder.Path() / "photo.jpg").string(), rgb)) {
            std::printf("| %s | (not made: ImageMagick or the sample photograph missing) | | | |\n", c.name);
            continue;
        }
        const std::size_t rowLength = std::size_t(width) * 3 + 1;
        std::vector<UInt8> rows(rowLength * std::size_t(height));
        for (long y = 0; y < height; ++y) {
            rows[std::size_t(y) * rowLength] = 0;
            std::memcpy(&rows[std::size_t(y) * rowLength + 1], &rgb[std::size_t(y) * std::size_t(width) * 3],
                        rowLength - 1);
        }
        Result side[2];
        for (int run = 0; run < runs; ++run)
            for (int ours = 0; ours < 2; ++ours) {
                const double start = ThreadCpu();
                const std::vector<UInt8> stream = Deflate(rows, rowLength, ours == 1);
                side[ours].cpu = std::min(side[ours].cpu, ThreadCpu() - start);
                side[ours].bytes = stream.size();
                if (run == 0) side[ours].ok = InflatesTo(stream, rows);
            }
        std::printf("| %s | %zu bytes, %.3f s%s | %zu bytes, %.3f s%s | %+.2f %% | %.2f |\n", c.name, side[0].bytes,
                    side[0].cpu, side[0].ok ? "" : " (DOES NOT INFLATE)", side[1].bytes, side[1].cpu,
                    side[1].ok ? "" : " (DOES NOT INFLATE)",
                    100.0 * (double(side[1].bytes) / double(side[0].bytes) - 1), side[1].cpu / side[0].cpu);
    }
    return 0;
}
