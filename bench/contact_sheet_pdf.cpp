// A contact sheet of many camera-size JPEGs written as one PDF, side by side
// with ImageMagick's montage making the same grid: wall time, CPU time and
// peak resident memory of each. Debian's ImageMagick policy bars its PDF
// writer, so montage writes its pages as one multi-page TIFF. Our run parks every cell's pixels in
// a file of its own, so its memory holds one decoded picture at a time
// however many files there are; montage keeps every picture it reads.
//
// Usage: bench_contact_sheet_pdf [count] [width height] [--keep]
//   count (default 100) copies of one photo-like JPEG of width x height
//   (default 2000 x 1500), 4 x 5 cells per A4 page at 300 dots per inch,
//   pictures reduced to the printed size; --keep leaves the folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "fileio/FolderLists.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "printing/CatalogueRun.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    long count = 100, width = 2000, height = 1500;
    bool keep = false;
    std::vector<long> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0) keep = true;
        else numbers.push_back(std::atol(argv[i]));
    }
    if (!numbers.empty()) count = numbers[0];
    if (numbers.size() >= 3) {
        width = numbers[1];
        height = numbers[2];
    }
    char pattern[] = "/tmp/pv-contact-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path root = pattern, sources = root / "photos";
    fs::create_directories(sources);
    if (pvbench::MakePhotoJpegs(sources, count, width, height, "/usr/bin/cjpeg").empty()) {
        std::fprintf(stderr, "the JPEGs could not be made (cjpeg)\n");
        return 1;
    }

    Parameterrec& p = *G_origingParameterPtr;
    p.Metricnumbers = 1;
    p.Catalogmarginleft = p.Catalogmargintop = p.Catalogmarginright = p.Catalogmarginbottom = 1;
    p.Catalogprintkind = 1;
    p.Catalogprintxcount = 4;
    p.Catalogprintycount = 5;
    p.Printcatalogreducetoprinter = 1;
    p.Printcatalogusedefaultresolution = 0;
    p.Printinfoselection.count = 1;
    p.Printinfoselection.codes[0] = 0;
    for (int i = 74; i <= 82; ++i) G_prefstrptr->str[i] = Str255();
    G_prefstrptr->str[81] = Str255("Page &page of &pages");

    FSSpec ordner{}, ziel{};
    pv::files::PathToSpec((sources / "x").string(), ordner);
    SInt32 dir = 0;
    pv::files::PathToDirID(sources.string(), dir);
    ordner.parID = dir;
    pv::files::PathToSpec((root / "ours.pdf").string(), ziel);

    pvbench::ResetPeak();
    const long before = pvbench::StatusKilobytes("VmRSS:");
    const double cpu0 = pvbench::OwnCpuSeconds();
    const auto start = pvbench::Clock::now();
    {
        auto sitzung = pv::katalog::Drucksitzung();
        pv::katalog::Katalogausfuehren(*sitzung, true, ordner, false, &ziel);
    }
    const double oursWall = pvbench::SecondsSince(start), oursCpu = pvbench::OwnCpuSeconds() - cpu0;
    const long oursPeak = pvbench::StatusKilobytes("VmHWM:");

    double mWall = 0, mCpu = 0;
    long mPeak = 0;
    const bool montage = pvbench::RunMeasured(
        {"/usr/bin/montage", "-density", "300", "-tile", "4x5", "-geometry", "600x600+20+20",
         (sources / "photo-*.jpg").string(), (root / "montage.tif").string()},
        mWall, mCpu, mPeak);

    std::printf("%ld JPEGs of %ld x %ld into one PDF (4 x 5 cells per page, 300 dpi)\n", count, width, height);
    std::printf("ours:    wall %.2f s, CPU %.2f s, peak %.1f MiB (%.1f MiB before the run), %.1f MiB file\n",
                oursWall, oursCpu, oursPeak / 1024.0, before / 1024.0, pvbench::FileMiB(root / "ours.pdf"));
    if (montage)
        std::printf("montage: wall %.2f s, CPU %.2f s, peak %.1f MiB, %.1f MiB file; ratio wall %.2f, peak %.2f\n", mWall,
                    mCpu, mPeak / 1024.0, pvbench::FileMiB(root / "montage.tif"), oursWall / mWall,
                    double(oursPeak) / double(mPeak));
    else
        std::printf("montage failed\n");
    if (keep) std::printf("kept %s\n", root.c_str());
    else fs::remove_all(root);
    return 0;
}
