// Rendering a large HP-GL plot: n vectors (default 200,000) in polylines of
// 1,000 segments drawn with four pens of a pen table, over a plot 40,000
// plotter units square (4,000 pixels at the default 0.25 mm a pixel),
// opened from memory by Hpglauspacken; beside hp2xx rendering the same file
// to PNG at the same size (100 dpi over 1,016 mm, reading the file and
// writing the PNG inside its time). The best of the runs counts; prints
// times, the image size and our peak resident memory.
//
// Usage: bench_hpgl_render [vectors] [--runs n]

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "formats/vector/VectorReaders.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "prefs/PageDefaults.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace fs = std::filesystem;

namespace {

std::string Plot(int vektoren) {
    std::mt19937 zufall(11);
    std::uniform_int_distribution<int> schritt(-300, 300);
    std::string s = "IN;NP4;PC0,255,255,255;PC1,0,0,0;PC2,200,0,0;PC3,0,0,200;SP1;PA0,0;PD40000,40000;PU;";
    int x = 20000, y = 20000;
    for (int i = 0; i < vektoren; ++i) {
        if (i % 1000 == 0) {
            s += "SP" + std::to_string(1 + (i / 1000) % 3) + ";PU" + std::to_string(x) + "," + std::to_string(y) +
                 ";PD";
        } else {
            s += ",";
        }
        x = std::clamp(x + schritt(zufall), 0, 40000);
        y = std::clamp(y + schritt(zufall), 0, 40000);
        s += std::to_string(x) + "," + std::to_string(y);
        if (i % 1000 == 999) s += ";";
    }
    return s + ";PU;PG;";
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    const std::vector<int> zahlen = pvbench::NumbersAndRuns(argc, argv, runs);
    const int vektoren = zahlen.empty() ? 200000 : zahlen[0];
    Parameterrec& prefs = *G_origingParameterPtr;
    pv::prefs::SetRecordDefaults(prefs);
    pv::prefs::ApplyPageDefaults(prefs, 6);
    prefs.Openhpglignoreillegalvalues = 1;

    const pvtest::TempDir folder("pv-hpgl-bench");
    if (!folder.Made()) return 2;
    const fs::path dir = folder.Path(), datei = dir / "plot.hpgl", png = dir / "hp2xx.png";
    const std::string text = Plot(vektoren);
    {
        std::FILE* f = std::fopen(datei.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) return 2;
        std::fclose(f);
    }
    std::printf("%d vectors, %.2f MiB of HP-GL, best of %d runs\n", vektoren, text.size() / 1048576.0, runs);

    double best = 1e30;
    bool ok = true;
    SInt32 breite = 0, hoehe = 0, tiefe = 0;
    pvbench::ResetPeak();
    for (int i = 0; i < runs && ok; ++i) {
        std::vector<char> puffer(text.begin(), text.end());
        puffer.resize(text.size() + 8192, 0);
        Bildrec* bild = nullptr;
        Initbildptr(bild);
        const auto start = pvbench::Clock::now();
        ok = Hpglauspacken(bild, puffer.data(), SInt32(text.size()), 1, Str255("plot.hpgl"), false, nullptr, nullptr);
        best = std::min(best, pvbench::SecondsSince(start));
        breite = bild->Bildbreite, hoehe = bild->Bildhoehe, tiefe = bild->Bildtiefe;
        Fensterinhaltloeschen(bild);
    }
    std::printf("Hpglauspacken: %7.3f s  %d x %d x %d  peak RSS %ld KiB%s\n", ok ? best : 0.0, int(breite),
                int(hoehe), int(tiefe), pvbench::StatusKilobytes("VmHWM:"), ok ? "" : "  FAILED");

    if (access("/usr/bin/hp2xx", X_OK) != 0) {
        std::printf("hp2xx: not installed\n");
        return ok ? 0 : 1;
    }
    const double t = pvbench::BestRun({"/usr/bin/hp2xx", "-q", "-N", "-m", "png", "-w", "1016", "-h", "1016", "-d",
                                       "100", "-f", png.string(), datei.string()},
                                      runs);
    if (t < 0)
        std::printf("hp2xx failed\n");
    else
        std::printf("hp2xx -m png:  %7.3f s  (ours / hp2xx %.2f)\n", t, ok ? best / t : 0.0);
    return ok ? 0 : 1;
}
