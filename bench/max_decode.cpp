// Decoding every page of a MAX document: a 50-page A4 document at 300 dpi
// (bilevel pages of text-like strokes, every fifth page a colour photo) is
// written once, then a child run of this program opens it, decodes each page
// into one page buffer at a time (released before the next) and reports the
// time per page and its own peak memory.
//
// bench_max_decode [pages [width height]] [--keep file]
// bench_max_decode --decode file

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "codecs/MaxCodec.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Peak resident memory of this process (VmHWM: getrusage's figure would
// include the parent's at the fork).
double PeakMiB() { return double(pvbench::StatusKilobytes("VmHWM:")) / 1024.0; }

int Decode(const char* path) {
    pvbench::ResetPeak();
    const double before = PeakMiB();
    const auto start = std::chrono::steady_clock::now();
    max_info* f = nullptr;
    if (err_info* e = max_open(path, &f)) {
        std::fprintf(stderr, "open: %s\n", e->text);
        return 1;
    }
    const SInt32 pages = max_page_count(f);
    UInt64 sum = 0;
    double bilevel = 0, colour = 0;
    int nb = 0, nc = 0;
    for (SInt32 i = 0; i < pages; ++i) {
        const auto t = std::chrono::steady_clock::now();
        max_buffer b{nullptr, 0};
        SInt32 bpp = 0, bytes = 0, dpi = 0;
        if (err_info* e = max_decode_page(f, i, nullptr, nullptr, &bpp, &b, &bytes, &dpi)) {
            std::fprintf(stderr, "page %d: %s\n", int(i), e->text);
            max_close(f);
            return 1;
        }
        for (SInt32 k = 0; k < bytes; k += 4096) sum += b.data[k];
        std::free(b.data);
        (bpp == 1 ? bilevel : colour) += Seconds(t);
        (bpp == 1 ? nb : nc) += 1;
    }
    max_close(f);
    const double total = Seconds(start);
    std::printf("decoded %d pages in %.3f s (%.1f ms a page); bilevel %d pages %.1f ms each, colour %d pages %.1f ms "
                "each; peak memory %.1f MiB (%.1f MiB before opening; check %llu)\n",
                int(pages), total, 1000 * total / std::max<SInt32>(pages, 1), nb, nb ? 1000 * bilevel / nb : 0.0, nc,
                nc ? 1000 * colour / nc : 0.0, PeakMiB(), before, static_cast<unsigned long long>(sum));
    return 0;
}

// A page of text-like strokes: lines of words with blank margins and gaps.
std::vector<UInt8> TextPage(int w, int h, int rowBytes, unsigned seed) {
    std::vector<UInt8> p(std::size_t(rowBytes) * h, 0);
    std::mt19937 rng(seed);
    for (int top = 300; top + 40 < h - 300; top += 60) {
        for (int x = 250; x < w - 250;) {
            const int word = 40 + int(rng() % 200);
            for (int y = top; y < top + 36; ++y)
                for (int i = x; i < std::min(x + word, w - 250); ++i)
                    if ((i * 7 + y * 3 + int(rng() % 5)) % 6 < 2) p[std::size_t(y) * rowBytes + i / 8] |= 0x80 >> (i % 8);
            x += word + 25;
        }
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--decode") == 0) return Decode(argv[2]);
    int pages = 50, width = 2480, height = 3508;
    std::string keep;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            keep = argv[++i];
        else
            numbers.push_back(std::atoi(argv[i]));
    }
    if (numbers.size() >= 1) pages = numbers[0];
    if (numbers.size() >= 3) width = numbers[1], height = numbers[2];
    pvbench::TempDir dir("pv-bench-max");
    const std::string path = keep.empty() ? (dir / "document.max").string() : keep;

    const auto start = std::chrono::steady_clock::now();
    std::vector<max_page_info> infos(static_cast<std::size_t>(pages));
    for (int i = 0; i < pages; ++i) {
        max_page_info& mp = infos[std::size_t(i)];
        max_page_info_init(&mp);
        mp.width = width;
        mp.height = height;
        const bool colour = i % 5 == 4;
        std::vector<UInt8> pixels;
        if (colour) {
            mp.depth = 24;
            mp.src_row_bytes = 3 * width;
            pixels = pvbench::PhotoRgb(width, height, unsigned(i));
        } else {
            mp.depth = 1;
            mp.src_row_bytes = (width + 7) / 8;
            pixels = TextPage(width, height, mp.src_row_bytes, unsigned(i));
        }
        if (err_info* e = max_compress_page(&mp, pixels.data(), SInt32(pixels.size()))) {
            std::fprintf(stderr, "page %d: %s\n", i, e->text);
            return 1;
        }
    }
    if (err_info* e = max_write(path.c_str(), infos.data(), pages)) {
        std::fprintf(stderr, "write: %s\n", e->text);
        return 1;
    }
    for (auto& mp : infos) max_page_info_free(&mp);
    std::printf("wrote %d pages of %d x %d in %.2f s, %.1f MiB\n", pages, width, height, Seconds(start),
                double(std::filesystem::file_size(path)) / (1 << 20));
    std::fflush(stdout);
    return pvbench::Run({pvbench::ProgramBeside("bench_max_decode").string(), "--decode", path}) ? 0 : 1;
}
