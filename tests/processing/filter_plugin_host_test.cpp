// The native filter plug-in host: the test plug-ins (tests/plugins/
// test_filter.c) run through the host on a whole image and on a selection
// and give what the same inversion done here gives; a plug-in that crashes,
// errs, asks for pixels outside the image or is cancelled leaves the image
// and its undo history as they were, and the alert says why; a plug-in in a
// folder other users can write is not loaded.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "prefs/PluginLists.h"
#include "processing/DepthChange.h"
#include "processing/FilterPluginHost.h"
#include "processing/filters/FilterPluginInterface.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "support/image_records.h"
#include "support/test_paths.h"
#include "windows/CloseImage.h"
#include "windows/SelectionEnd.h"

namespace {

namespace fs = std::filesystem;

class FilterPluginHost : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Undomode = 1;
        pv::undo::SetFreeSpaceCheckForTesting([](SInt16) { return true; });
        ordner_ = fs::path(box_.Path("work")) / "Plug-ins";
        fs::create_directories(ordner_);
        chmod(ordner_.c_str(), 0700);
    }
    void TearDown() override {
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
        pv::undo::SetFreeSpaceCheckForTesting(nullptr);
        *G_origingParameterPtr = saved_;
    }

    // The test plug-in of that kind, copied into the private Plug-ins folder.
    Filtereintrag Eintrag(int art) {
        const fs::path quelle = fs::path(PV_BINARY_DIR) / "plugins" / ("pv_test_filter_" + std::to_string(art) + ".so");
        const fs::path ziel = ordner_ / ("filter" + std::to_string(art) + ".so");
        fs::copy_file(quelle, ziel, fs::copy_options::overwrite_existing);
        chmod(ziel.c_str(), 0700);
        Filtereintrag e;
        EXPECT_LE(pv::files::PathToSpec(ziel.string(), e.Dateispec), 0);
        e.Name = Str255(("Test " + std::to_string(art)).c_str());
        return e;
    }

    Bildrec* Bild(SInt32 w, SInt32 h, SInt16 tiefe, unsigned seed) {
        Bildrec* b = pvtest::Testbild(w, h, tiefe, [](SInt32, SInt32) { return UInt32(0); });
        b->Filmtyp = FourCC("    ");
        std::mt19937 rng(seed);
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                pvtest::Zeilenwertsetzen(pvtest::Zeile(b->Bildgworld, y), tiefe, x,
                                         tiefe == 32 ? UInt32(rng()) : UInt32(rng() & 0xFF));
        bilder_.push_back(b);
        return b;
    }

    static std::vector<UInt32> Werte(const Bildrec* b) {
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        std::vector<UInt32> v;
        for (SInt32 y = 0; y < b->Bildhoehe; ++y)
            for (SInt32 x = 0; x < b->Bildbreite; ++x)
                v.push_back(pvtest::Zeilenwert(pvtest::Zeile(b->Bildgworld, y), b->Bildtiefe, x));
        return v;
    }

    // The filter done here: every colour byte inverted inside the rectangle,
    // byte 0 of 32-bit pixels kept.
    static std::vector<UInt32> Invertiert(const Bildrec* b, std::vector<UInt32> v, SInt32 l, SInt32 o, SInt32 r,
                                          SInt32 u) {
        for (SInt32 y = o; y < u; ++y)
            for (SInt32 x = l; x < r; ++x) {
                UInt32& p = v[std::size_t(y) * b->Bildbreite + x];
                p = b->Bildtiefe == 32 ? (p & 0xFF000000u) | (~p & 0x00FFFFFFu) : 255 - p;
            }
        return v;
    }

    pvtest::FileSandbox box_;
    fs::path ordner_;
    Parameterrec saved_{};
    std::vector<Bildrec*> bilder_;
};

TEST_F(FilterPluginHost, RunsOnTheImageAndOnASelectionAsTheSameFilterDoneHere) {
    for (SInt16 tiefe : {SInt16(32), SInt16(8)}) {
        SCOPED_TRACE(tiefe);
        Bildrec* b = Bild(37, 41, tiefe, 5);
        // 8 bits: a greyscale image, which the plug-in gets as greys.
        if (tiefe == 8)
            for (int i = 0; i < 256; ++i) b->Bildpalette[i] = pvtest::Rgb8(i, i, i);
        const auto vorher = Werte(b);
        Filtereintrag e = Eintrag(0);
        const UInt64 meldungen = pv::alerts::ReportCount();
        Photoshopfilter(b, &e, false);
        EXPECT_EQ(pv::alerts::ReportCount(), meldungen) << pv::alerts::LastReport().text;
        EXPECT_EQ(Werte(b), Invertiert(b, vorher, 0, 0, 37, 41));
        ASSERT_EQ(b->Undoanzahl, 1);
        EXPECT_EQ(b->Undoebenen[0].undotextnr, 25);
        Aktbildundo(b);
        EXPECT_EQ(Werte(b), vorher);
    }

    // A selection: only its pixels change, and the plug-in sees its size.
    Bildrec* b = Bild(50, 30, 32, 9);
    const auto vorher = Werte(b);
    b->Markierungsregion = NewRgn();
    const Rect box{0, 0, 12, 20};
    RectRgn(b->Markierungsregion, &box);
    PrvSetLongRect(&b->Markierungsrect, 7, 5, 27, 17);
    b->Markierungrechteckig = true;
    b->Markierungvorhanden = 1;
    Filtereintrag e = Eintrag(0);
    Photoshopfilter(b, &e, false);
    Markierungloeschen(b, true, false);
    EXPECT_EQ(Werte(b), Invertiert(b, vorher, 7, 5, 27, 17));
}

// An indexed image of colours (8 and 4 bits) becomes full colour first:
// the plug-in inverts the colours the indexes stand for, not the indexes.
TEST_F(FilterPluginHost, AnIndexedImageBecomesFullColourFirst) {
    for (SInt16 tiefe : {SInt16(8), SInt16(4)}) {
        SCOPED_TRACE(tiefe);
        Bildrec* b = Bild(23, 17, tiefe, 7);
        if (tiefe == 4)
            for (SInt32 y = 0; y < 17; ++y)
                for (SInt32 x = 0; x < 23; ++x)
                    pvtest::Zeilenwertsetzen(pvtest::Zeile(b->Bildgworld, y), 4, x, UInt32((x + y) & 15));
        // The colours the indexes stand for: the pixels' colour table.
        PixMapHandle pm = GetGWorldPixMap(b->Bildgworld);
        ASSERT_TRUE(pm && (*pm)->pmTable);
        std::vector<UInt32> farben;
        for (const UInt32 index : Werte(b)) {
            ASSERT_LE(SInt32(index), (*(*pm)->pmTable)->ctSize);
            const RGBColor& c = (*(*pm)->pmTable)->ctTable[index].rgb;
            farben.push_back(UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8));
        }
        Filtereintrag e = Eintrag(0);
        const UInt64 meldungen = pv::alerts::ReportCount();
        Photoshopfilter(b, &e, false);
        EXPECT_EQ(pv::alerts::ReportCount(), meldungen) << pv::alerts::LastReport().text;
        ASSERT_EQ(b->Bildtiefe, 32);
        const std::vector<UInt32> nachher = Werte(b);
        ASSERT_EQ(nachher.size(), farben.size());
        std::size_t falsch = 0;
        for (std::size_t i = 0; i < farben.size(); ++i) falsch += (nachher[i] & 0xFFFFFFu) != (~farben[i] & 0xFFFFFFu);
        EXPECT_EQ(falsch, 0u) << std::hex << farben[0] << " " << nachher[0] << " " << farben[1] << " " << nachher[1];
        // One undo level gives the indexed image back.
        ASSERT_EQ(b->Undoanzahl, 1);
        Aktbildundo(b);
        EXPECT_EQ(b->Bildtiefe, tiefe);
    }
}

// A run on an indexed image that is cancelled, fails or crashes leaves it
// indexed, with its indexes and without an undo level; a plug-in without
// RGB support is refused before anything changes.
TEST_F(FilterPluginHost, AnIndexedImageStaysIndexedWhenTheRunGivesNothing) {
    for (int art : {4, 2, 1, -1}) {
        SCOPED_TRACE(art);
        Bildrec* b = Bild(19, 11, 8, 13);
        const auto vorher = Werte(b);
        Filtereintrag e = Eintrag(art < 0 ? 0 : art);
        if (art < 0) e.Bildmodi &= ~8;  // no RGB support
        Photoshopfilter(b, &e, false);
        EXPECT_EQ(b->Bildtiefe, 8);
        EXPECT_EQ(Werte(b), vorher);
        EXPECT_EQ(b->Undoanzahl, 0);
        if (art < 0) {
            EXPECT_EQ(pv::alerts::LastReport().message, 264);
        }
    }
    // With a selection the run that succeeds changes only the selected
    // pixels of the image it turned full colour.
    Bildrec* b = Bild(30, 20, 8, 21);
    Filtereintrag e = Eintrag(0);
    Bildrec* voll = Bild(30, 20, 8, 21);
    ASSERT_TRUE(Pixmapnach32bit(voll, false, 0, 0));
    const auto farben = Werte(voll);
    b->Markierungsregion = NewRgn();
    const Rect box{0, 0, 8, 10};
    RectRgn(b->Markierungsregion, &box);
    PrvSetLongRect(&b->Markierungsrect, 4, 6, 14, 14);
    b->Markierungrechteckig = true;
    b->Markierungvorhanden = 1;
    const UInt64 meldungen = pv::alerts::ReportCount();
    Photoshopfilter(b, &e, false);
    EXPECT_EQ(pv::alerts::ReportCount(), meldungen) << pv::alerts::LastReport().text;
    Markierungloeschen(b, true, false);
    ASSERT_EQ(b->Bildtiefe, 32);
    const auto nachher = Werte(b);
    const auto erwartet = Invertiert(b, farben, 4, 6, 14, 14);
    std::size_t falsch = 0;
    for (std::size_t i = 0; i < nachher.size(); ++i) falsch += (nachher[i] & 0xFFFFFFu) != (erwartet[i] & 0xFFFFFFu);
    EXPECT_EQ(falsch, 0u);
}

TEST_F(FilterPluginHost, AFailingPluginLeavesTheImageAsItWasAndSaysSo) {
    struct Fall {
        int art;
        SInt16 meldung;  // the message shown (0: none)
        SInt16 status;   // or the status reported
        const char* text;
    };
    const std::vector<Fall> faelle = {
        {1, 1000, 0, "stopped"},   // crashes in continue
        {2, 1001, 0, "-30"},       // reports an error
        {3, 1001, 0, "-50"},       // asks for rows below the image
        {4, 0, 0, nullptr},        // the user cancels its dialog
        {5, 1001, 0, "-50"},       // built for a newer record: not called
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.art);
        Bildrec* b = Bild(20, 40, 32, 3);
        const auto vorher = Werte(b);
        Filtereintrag e = Eintrag(f.art);
        const UInt64 meldungen = pv::alerts::ReportCount();
        Photoshopfilter(b, &e, false);
        EXPECT_EQ(Werte(b), vorher);
        EXPECT_EQ(b->Undoanzahl, 0);
        if (f.meldung == 0 && f.status == 0) {
            EXPECT_EQ(pv::alerts::ReportCount(), meldungen);
            continue;
        }
        ASSERT_GT(pv::alerts::ReportCount(), meldungen);
        const pv::alerts::Report r = pv::alerts::LastReport();
        EXPECT_EQ(r.message, f.meldung);
        EXPECT_EQ(r.status, f.status);
        if (f.text) {
            EXPECT_NE(r.text.find(f.text), std::string::npos) << r.text;
            EXPECT_NE(r.text.find("Test " + std::to_string(f.art)), std::string::npos) << r.text;
        }
    }
}

TEST_F(FilterPluginHost, LoadsOnlyFromFoldersNoOneElseCanWrite) {
    Bildrec* b = Bild(8, 8, 32, 1);
    const auto vorher = Werte(b);
    Filtereintrag e = Eintrag(0);
    std::string warum;
    std::string pfad;
    ASSERT_EQ(pv::files::SpecToPath(e.Dateispec, pfad), noErr);
    EXPECT_TRUE(PrvFilterPathTrusted(pfad, warum)) << warum;

    chmod(ordner_.c_str(), 0777);
    EXPECT_FALSE(PrvFilterPathTrusted(pfad, warum));
    Photoshopfilter(b, &e, false);
    EXPECT_EQ(pv::alerts::LastReport().message, 1002);
    EXPECT_EQ(Werte(b), vorher);
    chmod(ordner_.c_str(), 0700);

    chmod(pfad.c_str(), 0722);
    EXPECT_FALSE(PrvFilterPathTrusted(pfad, warum));
    chmod(pfad.c_str(), 0700);

    fs::remove(pfad);
    Photoshopfilter(b, &e, false);
    EXPECT_EQ(pv::alerts::LastReport().status, -43);
    EXPECT_EQ(Werte(b), vorher);
    EXPECT_EQ(b->Undoanzahl, 0);
}

TEST_F(FilterPluginHost, TheRecordHoldsTheHostsValues) {
    Filterhostprozeduren procs;
    const RGBColor vorne{0xFFFF, 0, 0}, hinten{0, 0, 0xFFFF};
    PvFilterRecord* r = nullptr;
    ASSERT_EQ(PrvFilterCreateRecord(r, 3, PvFilterModeRGB, 300 << 16, 150 << 16, &vorne, &hinten, 640, 480, procs), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->recordSize, sizeof(PvFilterRecord));
    EXPECT_EQ(r->hostSig, 0x5058564Eu);
    EXPECT_EQ(r->filterRect.bottom, 480);
    EXPECT_EQ(r->filterRect.right, 640);
    EXPECT_EQ(r->wholeSize.v, 480);
    EXPECT_EQ(r->wholeSize.h, 640);
    EXPECT_EQ(r->imageHRes, 300 << 16);
    EXPECT_EQ(r->foreground.red, 0xFFFF);
    EXPECT_EQ(r->background.blue, 0xFFFF);
    EXPECT_EQ(r->parameters, nullptr);
    ASSERT_NE(r->propertyProcs, nullptr);
    EXPECT_EQ(r->propertyProcs->getProperty, nullptr);  // as in an about-box run
    EXPECT_EQ(r->imageServicesProcs, nullptr);
    ASSERT_NE(r->basicSuite, nullptr);
    EXPECT_EQ(r->basicSuite->acquireSuite("x", 1, nullptr), -50);
    EXPECT_NE(r->basicSuite->sameName("a", "b"), 0);
    EXPECT_NE(PrvFilterSetImageServices(r, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(r->imageServicesProcs->count, 4);
    PrvFilterDisposeRecord(r);
    EXPECT_EQ(r, nullptr);

    // A shared object without the entry point: -43, and the object is
    // handed back to be unloaded.
    void* bibliothek = nullptr;
    PvFilterPluginMain einstieg = nullptr;
    EXPECT_EQ(PrvFilterLoadBundle("libz.so.1", bibliothek, einstieg), -43);
    EXPECT_NE(bibliothek, nullptr);
    EXPECT_EQ(einstieg, nullptr);
    EXPECT_EQ(PrvFilterUnloadBundle(bibliothek), 0);
    EXPECT_EQ(PrvFilterLoadBundle("/nonexistent/filter.so", bibliothek, einstieg), -43);
    EXPECT_EQ(bibliothek, nullptr);
    // No path, or one longer than any path can be: not found either.
    for (const std::string& pfad : {std::string(), "/" + std::string(2047, 'p')}) {
        EXPECT_EQ(PrvFilterLoadBundle(pfad, bibliothek, einstieg), -43) << pfad.size();
        EXPECT_EQ(bibliothek, nullptr);
    }
}

}  // namespace
