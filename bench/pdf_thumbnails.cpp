// Browser thumbnails of a PDF page whose media box is larger than its crop
// box (an A4 page with a 2 cm margin outside its crop box), the media box
// chosen and pages opening at 300 dpi: the preview load a browser task
// makes (Bildgworldholen, drawn at the thumbnail's resolution) beside the
// same page opened whole at 300 dpi (Bildladen without a preview, what a
// thumbnail cost before), best of n runs, wall clock.
//
// Usage: bench_pdf_thumbnails [--runs n] [--dpi d]   (default 5 runs, 300 dpi)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "fileio/PreviewsAndIcons.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "windows/CloseImage.h"

namespace {

std::string PagePdf() {
    const std::string inhalt = "0 0 1 rg 0 0 595 842 re f 1 0 0 rg 57 57 481 728 re f 0 1 0 rg 100 100 200 300 re f";
    const std::vector<std::string> objekte = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /CropBox [57 57 538 785] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(inhalt.size()) + " >>\nstream\n" + inhalt + "\nendstream"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> stellen;
    for (std::size_t i = 0; i < objekte.size(); ++i) {
        stellen.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objekte[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (std::size_t s : stellen) {
        char zeile[32];
        std::snprintf(zeile, sizeof zeile, "%010zu 00000 n \n", s);
        pdf += zeile;
    }
    pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5, dpi = 300;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--dpi")) dpi = std::max(30, std::atoi(argv[i + 1]));
    }
    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    G_origingParameterPtr->Openpdfresolution = dpi;
    G_origingParameterPtr->Openpdfusecropbox = 0;
    G_origingParameterPtr->Openpdfshowdialog = 0;
    G_origingParameterPtr->Openpdfdepth = 2;
    pvbench::TempDir dir("pv-pdf-thumbnails");
    const std::filesystem::path pfad = dir.Path() / "page.pdf";
    std::ofstream(pfad, std::ios::binary) << PagePdf();
    FSSpec spec{};
    if (pv::files::PathToSpec(pfad.string(), spec) != noErr) return 1;

    double vorschau = 1e9, ganz = 1e9;
    SInt32 vb = 0, vh = 0, gb = 0, gh = 0;
    for (int r = 0; r < runs; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        GWorldPtr bild = nullptr, alpha = nullptr;
        Rect rechteck{};
        if (!Bildgworldholen(spec, false, 4, bild, alpha, rechteck, false, false)) {
            std::fprintf(stderr, "the preview could not be made\n");
            return 1;
        }
        vorschau = std::min(vorschau, Seconds(t0));
        PrvGetGWorldSize(bild, &vb, &vh);
        PrvDisposeGWorld(&bild);
        PrvDisposeGWorld(&alpha);

        t0 = std::chrono::steady_clock::now();
        Bildrec* seite = nullptr;
        if (!Bildladen(1, seite, true, spec, false, 4, false, false, 0, 0, false, nullptr, nullptr) || !seite) {
            std::fprintf(stderr, "the page could not be opened\n");
            return 1;
        }
        ganz = std::min(ganz, Seconds(t0));
        gb = seite->Bildbreite;
        gh = seite->Bildhoehe;
        Fensterinhaltloeschen(seite);
    }
    std::printf("PDF thumbnail, media box, pages at %d dpi, best of %d\n", dpi, runs);
    std::printf("  preview load (thumbnail %d x %d): %.3f s\n", int(vb), int(vh), vorschau);
    std::printf("  whole page (%d x %d):            %.3f s\n", int(gb), int(gh), ganz);
    std::printf("  ratio: %.2f\n", vorschau / ganz);
    return 0;
}
