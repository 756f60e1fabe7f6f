// Copying a folder of files through the browser's copy (Browserdokopieren:
// 102,400-byte chunks through the file layer, a hidden name, the final
// rename, side files and dates) beside `cp -a` of the same files into
// another folder; best wall-clock time of the runs for each, and the ratio.
//
// Usage: bench_browser_copy [files] [megabytes per file] [--runs n]
//        (default 1,000 files of 2 MB, best of 3)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "browser/BrowserCopy.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"

// Builds one source folder, then in each run copies it into two freshly emptied folders: file by
// file through Browserdokopieren inside this process, then with a single cp process. The smallest
// time of each side is kept.
int main(int argc, char** argv) {
    int anzahl = 1000, megabytes = 2, runs = 3;
    const std::vector<int> zahlen = pvbench::NumbersAndRuns(argc, argv, runs);
    if (zahlen.size() > 0) anzahl = zahlen[0];
    if (zahlen.size() > 1) megabytes = zahlen[1];
    G_origingParameterPtr->Miscverboseconsole = 0;
    const std::filesystem::path ordner = std::filesystem::temp_directory_path() / "pv-bench-copy";
    std::filesystem::remove_all(ordner);
    std::filesystem::create_directories(ordner / "from");
    // The shift by 20 turns megabytes into bytes, so 2 gives a block of 2,097,152 bytes.
    std::vector<char> daten(std::size_t(megabytes) << 20);
    unsigned x = 12345;
    // A linear congruential generator with a fixed seed fills the block with the same bytes on
    // every run. The top byte is taken because the low bits of such a generator repeat after short
    // periods.
    for (char& c : daten) c = char((x = x * 1103515245u + 12345u) >> 24);
    std::vector<std::filesystem::path> dateien;
    for (int n = 0; n < anzahl; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.JPG", n);
        // Only the first byte tells the files apart, and its value repeats after 256 files.
        daten[0] = char(n);
        std::ofstream(ordner / "from" / name, std::ios::binary).write(daten.data(), std::streamsize(daten.size()));
        dateien.push_back(ordner / "from" / name);
    }
    double unsere = 1e30, cp = 1e30;
    for (int r = 0; r < runs; ++r) {
        std::filesystem::remove_all(ordner / "ours");
        std::filesystem::create_directories(ordner / "ours");
        // The folder was deleted and made again, so its ID is looked up anew in each run, before
        // the clock starts.
        SInt32 zielordner = 0;
        pv::files::PathToDirID((ordner / "ours").string(), zielordner);
        const auto start = pvbench::Clock::now();
        for (const auto& d : dateien) {
            FSSpec quelle{}, ziel{};
            pv::files::PathToSpec(d.string(), quelle);
            ziel.vRefNum = quelle.vRefNum;
            ziel.parID = zielordner;
            // The copy keeps its source's name; only the parent folder differs.
            std::memcpy(ziel.name, quelle.name, sizeof ziel.name);
            HFSUniStr255 name{};
            UInt8 stop = 0;
            SInt64 erledigt = 0;
            if (!Browserdokopieren(quelle, ziel, name, 0, 0, 0, stop, erledigt, 0, true, false, nullptr, true, true)) {
                std::fprintf(stderr, "copy of %s failed\n", d.c_str());
                return 1;
            }
        }
        unsere = std::min(unsere, pvbench::SecondsSince(start));
        std::filesystem::remove_all(ordner / "cp");
        std::filesystem::create_directories(ordner / "cp");
        const auto start2 = pvbench::Clock::now();
        // The trailing "/." makes cp copy the contents of the folder, so the files land directly
        // in the target. The time includes starting the process.
        if (!pvbench::Run({"/bin/cp", "-a", (ordner / "from").string() + "/.", (ordner / "cp").string()})) {
            std::fprintf(stderr, "cp failed\n");
            return 1;
        }
        cp = std::min(cp, pvbench::SecondsSince(start2));
    }
    // Counts the copies of the last run, since each run empties the folder first. Sizes are
    // compared, not contents.
    std::size_t gleich = 0;
    for (const auto& e : std::filesystem::directory_iterator(ordner / "ours"))
        gleich += std::filesystem::file_size(e.path()) == daten.size();
    std::printf("%d files of %d MB, best of %d\n", anzahl, megabytes, runs);
    std::printf("Browserdokopieren: %.3f s   cp -a: %.3f s   ratio %.2f   (%zu copies of full size)\n", unsere, cp,
                unsere / cp, gleich);
    std::filesystem::remove_all(ordner);
    return 0;
}
