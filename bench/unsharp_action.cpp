// The unsharp-mask action as a user runs it: the command-line converter
// (`pixvane -c list photo.ppm folder`) with an action list of the unsharp
// mask (radius r pixels, amount 50 %, threshold 0) and a TIFF save, for
// several radii, against the same list without the unsharp mask. Prints the
// CPU time (user + system, wait4) and peak resident memory of each run and
// the unsharp mask's own share (the difference).
//
//   bench_unsharp_action [width height] [--runs n] [--keep]   (default 1000 x 1000, best of 3)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "../tools/make-example-actions/ExampleActions.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "records/Aktionen.h"

namespace {

namespace fs = std::filesystem;

constexpr SInt16 kKindUnsharp = 37;

// The list: the unsharp mask at `radius` pixels (none when negative), then
// the TIFF target format.
bool WriteList(const fs::path& path, double radius) {
    Aktionenloeschen();
    if (radius >= 0) {
        Aktionrec* a = Aktionneu(kKindUnsharp);
        if (!a) return false;
        a->Ganz[40] = Realalsfix(radius);
        a->Ganz[41] = Realalsfix(50.0);
        a->Ganz[42] = Realalsfix(0.0);
        Aktionanhaengen(a);
    }
    if (!pv::examples::AppendTargetFormat(pv::examples::kSaveCodeTiff)) return false;
    FSSpec spec;
    const OSErr err = pv::files::PathToSpec(path.string(), spec);
    if (err != noErr && err != fnfErr) return false;
    Aktionensave(spec);
    Aktionenloeschen();
    return fs::exists(path);
}

}  // namespace

int main(int argc, char** argv) {
    long width = 1000, height = 1000;
    int runs = 3;
    bool keep = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::string(argv[i]) == "--keep")
            keep = true;
        else
            args.push_back(argv[i]);
    }
    if (!pvbench::SizeAndRuns(int(args.size()), args.data(), width, height, runs)) return 2;
    const fs::path pixvane = pvbench::ProgramBeside("pixvane");
    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    char pattern[] = "/tmp/pv-unsharp-action-XXXXXX";
    if (!mkdtemp(pattern)) return 2;
    const fs::path dir = pattern, source = dir / "photo.ppm", out = dir / "out";
    fs::create_directories(out);
    fs::create_directories(dir / "home");
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "home" / "config").c_str(), 1);
    if (!pvbench::WritePhotoPpm(source, width, height)) return 2;

    std::printf("%ld x %ld, best of %d runs (CPU = user + system)\n", width, height, runs);
    double basis = 0;
    std::string ohne;  // the file written without the unsharp mask
    auto lesen = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (double radius : {-1.0, 0.01, 2.0, 6.0, 10.0}) {
        const fs::path list = dir / "list.actions";
        fs::remove(list);
        if (!WriteList(list, radius)) {
            std::fprintf(stderr, "could not write %s\n", list.c_str());
            return 2;
        }
        double best = 1e30;
        long peak = 0;
        for (int r = 0; r < runs; ++r) {
            fs::remove(out / "photo.tif");
            double wall = 0, cpu = 0;
            long kib = 0;
            if (!pvbench::RunMeasured({pixvane.string(), "-c", list.string(), source.string(), out.string()}, wall,
                                      cpu, kib)) {
                std::fprintf(stderr, "the conversion failed\n");
                return 1;
            }
            best = std::min(best, cpu);
            peak = std::max(peak, kib);
        }
        const std::string geschrieben = lesen(out / "photo.tif");
        if (radius < 0) {
            ohne = geschrieben;
            basis = best;
            std::printf("without unsharp mask   CPU %7.3f s  peak %7ld KiB\n", best, peak);
        } else {
            std::printf("radius %5.2f px        CPU %7.3f s  peak %7ld KiB  unsharp mask %7.3f s%s\n", radius, best,
                        peak, best - basis, geschrieben == ohne ? "  (pixels unchanged)" : "");
        }
    }
    // With --keep the folder stays, with the last list (radius 10) and the source.
    if (keep) {
        std::printf("kept: %s\n", dir.c_str());
    } else {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return 0;
}
