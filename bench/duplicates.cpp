// The duplicate search over a tree of files: the identical-contents search
// beside `fdupes -r` of the same tree (time, groups, our peak memory), and
// the similar-image search over the tree's images (time, groups, peak
// memory).
//
// Usage: bench_duplicates [files] [images] [--runs n]
//        (default 5,000 files of which 500 are 96 x 72 images, best of 3)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "browser/DuplicateSearch.h"
#include "prefs/Parameterrec.h"

namespace {

// A file of `size` bytes from the seed: files with equal seeds are equal.
void Datei(const std::filesystem::path& p, std::size_t size, unsigned seed) {
    std::vector<char> daten(size);
    unsigned x = seed * 2654435761u + 1;
    for (char& c : daten) c = char((x = x * 1103515245u + 12345u) >> 24);
    std::ofstream(p, std::ios::binary).write(daten.data(), std::streamsize(daten.size()));
}

// A small picture: a colour wash that depends on the seed; four variants of
// each wash differ in a small white corner.
void Bild(const std::filesystem::path& p, unsigned seed) {
    const int w = 96, h = 72;
    std::ofstream out(p, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    const unsigned familie = seed / 4, variante = seed % 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char px[3] = {static_cast<unsigned char>((x * 2 + familie * 37) & 255),
                                   static_cast<unsigned char>((y * 3 + familie * 91) & 255),
                                   static_cast<unsigned char>((x + y + familie * 53) & 255)};
            if (x < int(variante) * 2 && y < 2) px[0] = px[1] = px[2] = 255;
            out.write(reinterpret_cast<const char*>(px), 3);
        }
}

// The best time of `runs` runs of the search and the most memory one of
// them took beyond what was resident before.
template <typename Suche>
void Messen(int runs, Suche suche, double& beste, long& spitze) {
    beste = 1e30;
    spitze = 0;
    for (int r = 0; r < runs; ++r) {
        pvbench::ResetPeak();
        const long vorher = pvbench::StatusKilobytes("VmRSS:");
        const auto start = pvbench::Clock::now();
        suche();
        beste = std::min(beste, pvbench::SecondsSince(start));
        spitze = std::max(spitze, pvbench::StatusKilobytes("VmHWM:") - vorher);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int anzahl = 5000, bilder = 500, runs = 3;
    const std::vector<int> zahlen = pvbench::NumbersAndRuns(argc, argv, runs);
    if (zahlen.size() > 0) anzahl = zahlen[0];
    if (zahlen.size() > 1) bilder = std::min(zahlen[1], anzahl);
    G_origingParameterPtr->Miscverboseconsole = 0;
    const std::filesystem::path baum = std::filesystem::temp_directory_path() / "pv-bench-duplicates";
    std::filesystem::remove_all(baum);
    // Data files in 50 folders: sizes from 1 KB to 400 KB, every fifth file
    // a copy of an earlier one, and every tenth of the same size as its
    // neighbour but other contents.
    const int daten = anzahl - bilder;
    for (int n = 0; n < daten; ++n) {
        const std::filesystem::path ordner = baum / ("folder" + std::to_string(n % 50)) / ("sub" + std::to_string(n % 7));
        std::filesystem::create_directories(ordner);
        const unsigned seed = n % 5 == 4 ? unsigned(n - 3) : unsigned(n);
        const std::size_t groesse = 1024 + (std::size_t(n % 10 == 9 ? n - 1 : seed) * 7919) % (400 * 1024);
        Datei(ordner / ("file" + std::to_string(n) + ".dat"), groesse, seed);
    }
    std::filesystem::create_directories(baum / "images");
    for (int n = 0; n < bilder; ++n) Bild(baum / "images" / ("image" + std::to_string(n) + ".ppm"), unsigned(n));

    double unsere = 0, fdupes = 0, aehnlich = 0;
    long spitze = 0, aehnlichspitze = 0;
    SInt32 gruppen = 0, aehnlichegruppen = 0;
    Messen(
        runs,
        [&] {
            Duplikatliste liste;
            Duplikatbeobachter still;
            bool abgebrochen = false;
            Kandidatensammeln(baum.string(), liste, still);
            gruppen = pv::browser::duplicates::Identischesuchen(liste, still, abgebrochen);
        },
        unsere, spitze);
    fdupes = pvbench::BestRun({"/usr/bin/fdupes", "-r", "-q", baum.string()}, runs);
    if (fdupes < 0) {
        std::fprintf(stderr, "fdupes -r failed (is it installed?)\n");
        return 1;
    }
    std::printf("%d files (%d images), best of %d\n", anzahl, bilder, runs);
    std::printf("identical contents: %.3f s, %d groups, peak memory +%ld KiB   fdupes -r: %.3f s   ratio %.2f\n", unsere,
                int(gruppen), spitze, fdupes, unsere / fdupes);
    Messen(
        runs,
        [&] {
            Duplikatliste liste;
            Duplikatbeobachter still;
            bool abgebrochen = false, mangel = false;
            Kandidatensammeln((baum / "images").string(), liste, still);
            aehnlichegruppen =
                pv::browser::duplicates::Aehnlichesuchen(liste, false, false, 5.0, still, abgebrochen, mangel);
        },
        aehnlich, aehnlichspitze);
    std::printf("similar images (histograms, tolerance 5): %.3f s, %d groups, peak memory +%ld KiB\n", aehnlich,
                int(aehnlichegruppen), aehnlichspitze);
    std::filesystem::remove_all(baum);
    return 0;
}
