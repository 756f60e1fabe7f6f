// Capture dates of a folder of JPEGs: 2,000 small photos read by their EXIF
// date (Dogetfileexifdate) and sorted by it, timed with the peak memory,
// beside `exiftool -fast2 -DateTimeOriginal` over the same files. Both
// orders are compared.
//
// Usage: bench_browser_dates [files] [--runs n]   (default 2,000 files, best of 3)
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "browser/ExifDates.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"

namespace {

const char* const kExiftool = "/usr/bin/exiftool";
const char* const kConvert = "/usr/bin/convert";
// The placeholder date written into the template photo. It has 19 characters, as has every text
// from Datum, so replacing it leaves the file's length and the EXIF offsets unchanged.
const std::string kVorlage = "2004:01:01 00:00:00";

// Returns the whole file as bytes, or an empty string if it cannot be opened.
std::string Lesen(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The n-th date: spread over years, days and seconds, never in order.
std::string Datum(int n) {
    // The multiplication wraps at 32 bits and scatters neighbouring numbers. Different bits of the
    // product choose the fields; days stop at 28, so the date is valid in every month. For n = 1
    // the product is 2654435761, which gives 1996:02:21 13:22:01.
    const unsigned h = unsigned(n) * 2654435761u;
    char text[32];
    std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", 1995 + h % 30, 1 + (h >> 5) % 12,
                  1 + (h >> 9) % 28, (h >> 14) % 24, (h >> 19) % 60, unsigned(n) % 60);
    return text;
}

}  // namespace

// Makes the dated photos from one template, sorts their names by date once through
// Dogetfileexifdate and once from exiftool's output, and compares the two lists of names. A bare
// argument sets the number of files.
int main(int argc, char** argv) {
    int anzahl = 2000, runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            anzahl = std::max(1, std::atoi(argv[i]));
    }
    G_origingParameterPtr->Miscverboseconsole = 0;
    const std::filesystem::path ordner = std::filesystem::temp_directory_path() / "pv-bench-dates";
    std::filesystem::remove_all(ordner);
    std::filesystem::create_directories(ordner / "photos");
    // One photo with a capture date, copied with the date bytes changed.
    const auto vorlage = ordner / "template.jpg";
    // The same placeholder goes into all three date tags, so one search for its text finds each of
    // them.
    if (!pvbench::Run({kConvert, "-size", "160x120", "plasma:", "-quality", "80", vorlage.string()}) ||
        !pvbench::Run({kExiftool, "-q", "-overwrite_original", "-DateTimeOriginal=" + kVorlage,
                       "-CreateDate=" + kVorlage, "-ModifyDate=" + kVorlage, vorlage.string()})) {
        std::fprintf(stderr, "convert or exiftool failed\n");
        return 1;
    }
    const std::string bytes = Lesen(vorlage);
    std::vector<std::string> daten;
    for (int n = 0; n < anzahl; ++n) {
        std::string kopie = bytes;
        const std::string datum = Datum(n);
        // Searching on from p + 1 moves past the date just written, so the loop ends even if the
        // new date equals the placeholder.
        for (std::size_t p = kopie.find(kVorlage); p != std::string::npos; p = kopie.find(kVorlage, p + 1))
            kopie.replace(p, kVorlage.size(), datum);
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.JPG", n);
        std::ofstream(ordner / "photos" / name, std::ios::binary) << kopie;
        daten.push_back(datum);
    }
    std::vector<std::filesystem::path> dateien;
    for (const auto& e : std::filesystem::directory_iterator(ordner / "photos")) dateien.push_back(e.path());
    // A directory iterator returns entries in no defined order; sorting gives every run the same
    // input order.
    std::sort(dateien.begin(), dateien.end());

    double besteuns = 1e9;
    std::vector<std::string> unsere;
    for (int r = 0; r < runs; ++r) {
        const auto start = pvbench::Clock::now();
        std::vector<std::pair<SInt64, std::string>> liste;
        liste.reserve(dateien.size());
        for (const auto& d : dateien) {
            FSSpec spec{};
            SInt64 sekunden = 0;
            // A file whose date cannot be read is left out, which lowers the printed count and
            // makes the two lists differ if exiftool does date it.
            if (pv::files::PathToSpec(d.string(), spec) == noErr && Dogetfileexifdate(spec, sekunden))
                liste.emplace_back(sekunden, d.filename().string());
        }
        // Pairs compare by seconds first and then by name, so photos with equal dates are ordered
        // by name. The sort is part of the measured time.
        std::stable_sort(liste.begin(), liste.end());
        besteuns = std::min(besteuns, pvbench::SecondsSince(start));
        unsere.clear();
        for (const auto& [s, n] : liste) unsere.push_back(n);
    }
    rusage nutzung{};
    // The peak covers this process since its start, including making the photos. It is taken
    // before exiftool's output is read and parsed; Linux reports it in KiB, hence the division by
    // 1024 below.
    getrusage(RUSAGE_SELF, &nutzung);

    // exiftool: one process over the folder, sorted by its dates.
    double bestetool = 1e9;
    std::string ausgabe;
    for (int r = 0; r < runs; ++r) {
        const auto start = pvbench::Clock::now();
        const auto text = ordner / "exiftool.txt";
        pvtest::ProcessOptions optionen;
        optionen.out = pvtest::Stream::File(text.string());
        optionen.err = pvtest::Stream::Null();
        // Writes one line per photo, the name and the date separated by a tab. The time includes
        // starting the process, but not reading its output back or sorting it.
        const pvtest::ProcessResult lauf = pvtest::RunProcess(
            {kExiftool, "-fast2", "-q", "-p", "$FileName\t$DateTimeOriginal", (ordner / "photos").string()}, optionen);
        if (!lauf.Ok()) {
            std::fprintf(stderr, "exiftool failed\n");
            return 1;
        }
        bestetool = std::min(bestetool, pvbench::SecondsSince(start));
        ausgabe = Lesen(text);
    }
    std::vector<std::pair<std::string, std::string>> tool;
    // Splits the output into lines. If the last one has no newline, substr takes the rest and the
    // break ends the loop; otherwise ende + 1 would wrap to 0 and start over.
    for (std::size_t p = 0; p < ausgabe.size();) {
        const std::size_t ende = ausgabe.find('\n', p);
        const std::string zeile = ausgabe.substr(p, ende - p);
        const std::size_t tab = zeile.find('\t');
        // The date is stored first as the sort key, the name second. Lines without a tab are
        // skipped.
        if (tab != std::string::npos) tool.emplace_back(zeile.substr(tab + 1), zeile.substr(0, tab));
        if (ende == std::string::npos) break;
        p = ende + 1;
    }
    // Comparing the dates as text gives their order in time, because the fields run from year to
    // second with leading zeros.
    std::stable_sort(tool.begin(), tool.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> toolnamen;
    for (const auto& [d, n] : tool) toolnamen.push_back(n);

    std::printf("capture dates of %d JPEGs, sorted (best of %d)\n", anzahl, runs);
    std::printf("  ours:     %.3f s, peak memory %.1f MiB, %zu dated\n", besteuns, nutzung.ru_maxrss / 1024.0,
                unsere.size());
    std::printf("  exiftool: %.3f s (-fast2 -DateTimeOriginal), %zu dated\n", bestetool, toolnamen.size());
    std::printf("  ratio ours / exiftool: %.2f; same order: %s\n", besteuns / bestetool,
                unsere == toolnamen ? "yes" : "no");
    std::filesystem::remove_all(ordner);
    // Succeeds only if both lists hold the same names in the same order; the times do not affect
    // the exit status.
    return unsere == toolnamen ? 0 : 1;
}
