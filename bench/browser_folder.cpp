// Reading a browser folder: 20,000 files read into browser entries and
// sorted by name (Browsercatalog with sort key 1, folders first), with the
// time of the read and the process's peak resident memory during it (VmHWM
// after resetting it through /proc/self/clear_refs), beside `ls -f` and
// `ls` (sorted) over the same folder.
//
// The files are empty and named like a camera's ("IMG_<n>.JPG", created in
// shuffled order), so that the name comparison does the sorting work.
//
// Usage: bench_browser_folder [--count n] [--runs n]
//   --count  number of files (default 20000); --runs  best of n reads
//   (default 3).
//
// The capture-date half (2,000 JPEGs sorted by their EXIF date beside
// `exiftool -fast2 -DateTimeOriginal`) belongs after the name half in
// main(), as a function of its own that reports in the same form.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "browser/BrowserEntries.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "records/BrowserRecords.h"

namespace {


double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Reads the folder by name: the best time and the peak memory above the
// resident memory before the read.
void Namenlauf(const std::string& folder, int count, int runs) {
    SInt32 dirID = 0;
    if (pv::files::PathToDirID(folder, dirID) != noErr) {
        std::fprintf(stderr, "folder id of %s failed\n", folder.c_str());
        std::exit(1);
    }
    double best = 1e9;
    long peakAbove = 0;
    SInt32 listed = 0;
    for (int r = 0; r < runs; ++r) {
        Browserrec browser;
        browser.Sortierart = 1;
        browser.Ordnerzuerst = 1;
        pvbench::ResetPeak();
        const long before = pvbench::StatusKilobytes("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        Browsercatalog(0, dirID, &browser, false);
        best = std::min(best, Seconds(start));
        peakAbove = std::max(peakAbove, pvbench::StatusKilobytes("VmHWM:") - before);
        listed = browser.Eintraganzahl;
        Browserlisteloeschen(browser.Dateieintraege, browser.Eintraganzahl);
    }
    std::printf("read and sort by name: %d files, %d listed, best of %d: %.3f s, peak +%ld KiB (%.0f bytes a file)\n",
                count, int(listed), runs, best, peakAbove, peakAbove * 1024.0 / std::max(count, 1));
    for (const std::vector<std::string>& ls : {std::vector<std::string>{"/bin/ls", "-f", folder},
                                               std::vector<std::string>{"/bin/ls", folder}}) {
        double lsBest = 1e9;
        for (int r = 0; r < runs; ++r) {
            const auto start = std::chrono::steady_clock::now();
            pvbench::Run(ls, nullptr, {}, true);
            lsBest = std::min(lsBest, Seconds(start));
        }
        std::printf("  %s %s: %.3f s\n", ls[0].c_str(), ls[1].c_str(), lsBest);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int count = 20000, runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--count")) count = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    pvbench::TempDir dir("pv-browser-folder");
    const std::string folder = dir.Path().string() + "/names";
    std::filesystem::create_directories(folder);
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), std::mt19937(45));
    for (int n : order) {
        const std::string path = folder + "/IMG_" + std::to_string(n) + ".JPG";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            std::perror(path.c_str());
            return 1;
        }
        close(fd);
    }
    Namenlauf(folder, count, runs);
    return 0;
}
