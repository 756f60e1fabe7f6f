// Pictures written into resource files: start-up screens, picture resources,
// clippings and the collecting file, read back through the resource-image
// reader, the pictures also by ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "fileio/ResourceImages.h"
#include "fileio/WriterDispatch.h"
#include "formats/core/ResourceWriters.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "prefs/SaveCodes.h"
#include "prefs/SettingsRecords.h"
#include "support/external_tools.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;

constexpr SInt32 kBreite = 24, kHoehe = 16;

UInt32 Farbe(SInt32 x, SInt32 y) { return UInt32(x * 10) << 16 | UInt32(y * 15) << 8 | UInt32(0x80 + x); }

struct Resource {
    SInt16 id = 0;
    std::string name;
    Bytes daten;
};

// The 'PICT' resources of a file, read through the Resource Manager.
std::vector<Resource> Picts(const FSSpec& datei) {
    std::vector<Resource> out;
    const ResFileRefNum vorher = CurResFile();
    FSSpec d = datei;
    const ResFileRefNum fork = FSpOpenResFile(&d, fsRdPerm);
    if (fork == kResFileNotOpened) return out;
    UseResFile(fork);
    for (ResourceIndex i = 1; i <= Count1Resources(FourCC("PICT")); ++i) {
        Handle h = Get1IndResource(FourCC("PICT"), i);
        if (!h) continue;
        Resource r;
        ResType typ = 0;
        Str255 name;
        GetResInfo(h, &r.id, &typ, name);
        r.name = std::string(name.view());
        r.daten.assign(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
        out.push_back(r);
        ReleaseResource(h);
    }
    CloseResFile(fork);
    UseResFile(vorher);
    return out;
}

class ResourceWriters : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        ASSERT_EQ(pv::res::OpenApplicationResources(), noErr);
        prefs_ = *G_origingParameterPtr;
        strings_ = *G_prefstrptr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        G_origingParameterPtr->Savepictresourcemethod = 1;
        G_origingParameterPtr->Savestartupscreenmethod = 1;
        G_origingParameterPtr->Savepictresourcestartindex = 128;
        G_origingParameterPtr->Savepictresourceuseindex = 0;
        G_origingParameterPtr->Savepictresourceaddresource = 0;
        G_origingParameterPtr->Savepictresourcecreator = FourCC("RSED");
        G_origingParameterPtr->Editcopyicc = 0;
        G_origingParameterPtr->Savepnotwithcreator = 1;  // the extras' trace (Extras)
        speichern_ = *G_saveprefsptr;
        Speicherwortsetzen(*G_saveprefsptr, 176, 1);  // resource extras on
        G_prefstrptr->str[19] = Str255("PICTs.rsrc");
    }
    void TearDown() override {
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
        *G_origingParameterPtr = prefs_;
        *G_prefstrptr = strings_;
        *G_saveprefsptr = speichern_;
    }
    Bildrec* Bild() {
        Bildrec* b = nullptr;
        Initbildptr(b);
        bilder_.push_back(b);
        b->Bildbreite = kBreite;
        b->Bildhoehe = kHoehe;
        b->Bildtiefe = 32;
        b->Aufloesungx = b->Aufloesungy = 72;
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, kBreite, kHoehe, 32, nullptr), noErr);
        for (SInt32 y = 0; y < kHoehe; ++y)
            for (SInt32 x = 0; x < kBreite; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, y, Farbe(x, y));
        return b;
    }
    FSSpec Spec(const std::string& name) { return FileSandbox::Spec(box_.Path("work/" + name)); }
    Bildrec* Oeffnen(const FSSpec& datei, OSType typ = 0) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        bool abgebrochen = false;
        testing::internal::CaptureStderr();
        const bool ok = Resourceoeffnen(b, datei, typ, 1, false, nullptr, abgebrochen);
        testing::internal::GetCapturedStderr();
        if (!ok) {
            if (b) Fensterinhaltloeschen(b);
            return nullptr;
        }
        bilder_.push_back(b);
        return b;
    }
    // Pixels of `b` that differ from the test image placed at (dx, dy).
    int Abweichungen(Bildrec* b, SInt32 dx, SInt32 dy) {
        int falsch = 0;
        for (SInt32 y = 0; y < kHoehe; ++y)
            for (SInt32 x = 0; x < kBreite; ++x)
                falsch += (pvtest::Rohwert(b->Bildgworld, x + dx, y + dy) & 0xFFFFFF) != Farbe(x, y);
        return falsch;
    }
    FInfo Info(const FSSpec& datei) {
        FInfo info{};
        FSSpec d = datei;
        EXPECT_EQ(FSpGetFInfo(&d, &info), noErr);
        return info;
    }
    // How often the extras were written so far: each write leaves the
    // creator string 'STR ' -16396 in the file's resource fork, which is
    // counted and taken out again.
    int Extras() {
        for (const auto& e : std::filesystem::directory_iterator(box_.Path("work"))) {
            const std::string name = e.path().filename().string();
            if (name.rfind("._", 0) == 0 || !e.is_regular_file()) continue;
            FSSpec d = Spec(name);
            const ResFileRefNum vorher = CurResFile();
            const ResFileRefNum fork = FSpOpenResFile(&d, fsRdWrPerm);
            if (fork == kResFileNotOpened) continue;
            UseResFile(fork);
            if (Handle h = Get1Resource(FourCC("STR "), -16396)) {
                RemoveResource(h);
                DisposeHandle(h);
                ++extras_;
            }
            CloseResFile(fork);
            UseResFile(vorher);
        }
        return extras_;
    }

    FileSandbox box_;
    std::vector<Bildrec*> bilder_;
    Parameterrec prefs_;
    Prefstrrec strings_;
    int extras_ = 0;
    Speichereinstellungen speichern_{};
};

// A start-up screen widened by the settings: the picture in the middle of a
// black screen, 'PICT' 0 named after the file in a file of type 'SCRN';
// ImageMagick reads the picture as we do.
TEST_F(ResourceWriters, StartupScreenReadsBack) {
    Bildrec* b = Bild();
    G_origingParameterPtr->Savestartupscreenmethod = 2;
    G_origingParameterPtr->Savestartupscreenwidth = 40;
    G_origingParameterPtr->Savestartupscreenheight = 30;
    const FSSpec ziel = Spec("Screen");
    ASSERT_TRUE(Startupscreenspeichern(b, ziel, false, 1, nullptr));
    EXPECT_EQ(Info(ziel).fdType, FourCC("SCRN"));
    EXPECT_EQ(Info(ziel).fdCreator, FourCC("PXVN"));
    EXPECT_EQ(Extras(), 1);
    const auto picts = Picts(ziel);
    ASSERT_EQ(picts.size(), 1u);
    EXPECT_EQ(picts[0].id, 0);
    EXPECT_EQ(picts[0].name, "Screen");

    Bildrec* w = Oeffnen(ziel, FourCC("SCRN"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Bildbreite, 40);
    ASSERT_EQ(w->Bildhoehe, 30);
    EXPECT_EQ(w->Formatname.view(), "Startup Screen");
    EXPECT_EQ(w->Formatcode, FourCC("SCRN"));
    EXPECT_EQ(Abweichungen(w, 8, 7), 0);
    {
        EXPECT_EQ(pvtest::Rohwert(w->Bildgworld, 0, 0) & 0xFFFFFF, 0u);
        EXPECT_EQ(pvtest::Rohwert(w->Bildgworld, 39, 29) & 0xFFFFFF, 0u);
    }

    // The same picture as a PICT file, judged by ImageMagick.
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    Bytes datei(512, 0);
    datei.insert(datei.end(), picts[0].daten.begin(), picts[0].daten.end());
    const std::string pfad = box_.Path("work/screen.pict");
    pvtool::Schreiben(pfad, datei);
    std::string ppm;
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, pfad, "-depth", "8", "ppm:-"}, &ppm));
    std::istringstream in(ppm);
    std::string magie;
    int breite = 0, hoehe = 0, maximum = 0;
    in >> magie >> breite >> hoehe >> maximum;
    in.get();
    ASSERT_EQ(breite, 40);
    ASSERT_EQ(hoehe, 30);
    const std::size_t anfang = std::size_t(in.tellg());
    ASSERT_GE(ppm.size(), anfang + 40 * 30 * 3);
    int falsch = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const auto* p = reinterpret_cast<const UInt8*>(ppm.data() + anfang + (std::size_t(y) * 40 + x) * 3);
            const UInt32 magick = UInt32(p[0]) << 16 | UInt32(p[1]) << 8 | p[2];
            falsch += magick != (pvtest::Rohwert(w->Bildgworld, x, y) & 0xFFFFFF);
        }
    EXPECT_EQ(falsch, 0);
}

// The name of the first resource of the type in the file ("-" when none).
std::string Resourcename(const FSSpec& datei, ResType typ) {
    const ResFileRefNum vorher = CurResFile();
    FSSpec d = datei;
    const ResFileRefNum fork = FSpOpenResFile(&d, fsRdPerm);
    if (fork == kResFileNotOpened) return "-";
    UseResFile(fork);
    std::string out = "-";
    if (Handle h = Get1IndResource(typ, 1)) {
        SInt16 id = 0;
        ResType t = 0;
        Str255 name;
        GetResInfo(h, &id, &t, name);
        out = std::string(name.view());
        ReleaseResource(h);
    }
    CloseResFile(fork);
    UseResFile(vorher);
    return out;
}

// A start-up screen and a colour icon are named with the file's whole name,
// not the stand-in its FSSpec carries (which means nothing once this
// process has ended): Mac Roman where the name has that form, else UTF-8.
TEST_F(ResourceWriters, ResourcesAreNamedWithTheFilesWholeName) {
    const std::string lang = "Startbildschirm f\xC3\xBCr den Rechner im B\xC3\xBCro, Version zwei und drei, 2026";
    const std::string langroman = "Startbildschirm f\x9Fr den Rechner im B\x9Fro, Version zwei und drei, 2026";
    const std::string fremd = "\xE8\xB5\xB7\xE5\x8B\x95\xE7\x94\xBB\xE9\x9D\xA2";
    struct Fall {
        std::string datei, erwartet;
    };
    const Fall faelle[] = {{lang, langroman}, {fremd, fremd}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.datei);
        for (bool icon : {false, true}) {
            const std::string pfad = box_.Path("work/" + f.datei);
            std::filesystem::remove(pfad);
            FileSandbox::Write(pfad, "");
            const FSSpec ziel = FileSandbox::Spec(pfad);
            ASSERT_NE(ziel.name.view().find('#'), std::string_view::npos) << "no stand-in name";
            Bildrec* b = Bild();
            if (icon) {
                PrvLockGWorld(b->Bildgworld);
                ASSERT_TRUE(Cicnspeichern(b, b->Bildgworld, kBreite, kHoehe, ziel, 1));
                PrvUnlockGWorld(b->Bildgworld);
            } else {
                ASSERT_TRUE(Startupscreenspeichern(b, ziel, false, 1, nullptr));
            }
            EXPECT_EQ(Resourcename(ziel, FourCC(icon ? "cicn" : "PICT")), f.erwartet) << (icon ? "cicn" : "PICT");
        }
    }
}

// The id of a new picture resource: the start index, or the digits of the
// source file's name.
TEST_F(ResourceWriters, ResourceIdFromTheSourceName) {
    struct Fall {
        const char* name;
        SInt32 nutzeindex;
        SInt16 id;
    };
    const Fall faelle[] = {
        {"Scan 0042.tif", 2, 42}, {"photo.tif", 2, 128},  {"Scan 0042.tif", 0, 128},
        {"-12a3.pict", 2, -123},  {"a-5b", 2, -5},        {"7-8", 2, 78},
        {"99999999", 2, 32767},   {"Scan 0042.tif", 1, 128},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(pv::resimages::Pictresourceid(128, f.nutzeindex, Str255(f.name)), f.id) << f.name;
}

// Each mode of the picture-resource writer: the file it makes, the id and
// name of the picture, the extras only for new files; every picture reads
// back with the image's pixels.
TEST_F(ResourceWriters, PictureResourceModes) {
    Bildrec* b = Bild();
    b->Sicherresname = Str31("saved");
    b->Sicherresid = 300;
    b->Quelldateispec.name = Str63("Scan 0042.tif");

    // A clipping.
    const FSSpec clip = Spec("Clip");
    ASSERT_TRUE(Pictresourcespeichern(b, clip, false, false, false, 0, Str255("Pixvane Picture"), 1, nullptr));
    EXPECT_EQ(Info(clip).fdType, FourCC("clpp"));
    EXPECT_EQ(Info(clip).fdCreator, FourCC("drag"));
    auto picts = Picts(clip);
    ASSERT_EQ(picts.size(), 1u);
    EXPECT_EQ(picts[0].id, 256);
    EXPECT_EQ(picts[0].name, "Pixvane Picture");
    Bildrec* w = Oeffnen(clip);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Bildbreite, kBreite);
    EXPECT_EQ(Abweichungen(w, 0, 0), 0);

    // A new resource file, the id from the source's name.
    G_origingParameterPtr->Savepictresourceuseindex = 2;
    const FSSpec neu = Spec("Neu.rsrc");
    ASSERT_TRUE(Pictresourcespeichern(b, neu, false, true, false, 0, Str255(), 1, nullptr));
    EXPECT_EQ(Info(neu).fdType, FourCC("rsrc"));
    EXPECT_EQ(Info(neu).fdCreator, FourCC("RSED"));
    picts = Picts(neu);
    ASSERT_EQ(picts.size(), 1u);
    EXPECT_EQ(picts[0].id, 42);
    EXPECT_EQ(picts[0].name, "saved");
    w = Oeffnen(neu);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Abweichungen(w, 0, 0), 0);
    EXPECT_EQ(Extras(), 2);

    // "save pict resource method" 2 records JPEG data, which reads back.
    G_origingParameterPtr->Savepictresourcemethod = 2;
    const FSSpec jpeg = Spec("Jpeg.rsrc");
    ASSERT_TRUE(Pictresourcespeichern(b, jpeg, false, true, false, 0, Str255(), 1, nullptr));
    picts = Picts(jpeg);
    ASSERT_EQ(picts.size(), 1u);
    const UInt8 soi[] = {0xFF, 0xD8, 0xFF};
    EXPECT_NE(std::search(picts[0].daten.begin(), picts[0].daten.end(), std::begin(soi), std::end(soi)),
              picts[0].daten.end());
    w = Oeffnen(jpeg);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Bildbreite, kBreite);
    EXPECT_EQ(w->Bildhoehe, kHoehe);
    G_origingParameterPtr->Savepictresourcemethod = 1;
    EXPECT_EQ(Extras(), 3);

    // The collecting file: created by the first write, then the next free
    // ids; no extras for a file that was there.
    G_origingParameterPtr->Savepictresourceaddresource = 1;
    G_origingParameterPtr->Savepictresourceuseindex = 1;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Pictresourcespeichern(b, Spec("ignored"), false, true, false, 0, Str255(), 1, nullptr));
    const FSSpec sammel = Spec("PICTs.rsrc");
    picts = Picts(sammel);
    ASSERT_EQ(picts.size(), 3u);
    EXPECT_EQ(picts[0].id, 128);
    EXPECT_EQ(picts[1].id, 129);
    EXPECT_EQ(picts[2].id, 130);
    EXPECT_EQ(Extras(), 4);
    EXPECT_FALSE(std::filesystem::exists(box_.Path("work/ignored")));

    // Replacing one picture of an existing file keeps the others.
    Bildrec* anders = Bild();
    {
        pvtest::Rohwertsetzen(anders->Bildgworld, 0, 0, 0x00123456);
    }
    ASSERT_TRUE(Pictresourcespeichern(anders, sammel, false, true, true, 129, Str255("again"), 1, nullptr));
    picts = Picts(sammel);
    ASSERT_EQ(picts.size(), 3u);
    EXPECT_EQ(Extras(), 4);
    for (const Resource& r : picts) {
        if (r.id == 129) {
            EXPECT_EQ(r.name, "again");
        }
    }
}

// With use index 2 the id comes from the digits of the source file's whole
// name, also when its FSSpec carries a stand-in (whose id has digits of its
// own, and which may leave the name's digits out).
TEST_F(ResourceWriters, ResourceIdFromTheWholeNameOfTheSource) {
    G_origingParameterPtr->Savepictresourceuseindex = 2;
    struct Fall {
        std::string name;
        SInt16 id;
    };
    const Fall faelle[] = {
        {"\xE5\x86\x99\xE7\x9C\x9F 0042.tif", 42},                         // characters Mac Roman lacks
        {std::string(70, 'x') + " 0777.tif", 777},                   // too long: the digits are cut off
        {"\xE5\x86\x99\xE7\x9C\x9F.tif", 128},                             // no digits: the start index
    };
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string pfad = box_.Path("work/" + f.name);
        FileSandbox::Write(pfad, "x");
        Bildrec* b = Bild();
        b->Quelldateispec = FileSandbox::Spec(pfad);
        ASSERT_NE(b->Quelldateispec.name.view().find('#'), std::string_view::npos) << "no stand-in name";
        const FSSpec ziel = Spec("Id" + std::to_string(++n) + ".rsrc");
        ASSERT_TRUE(Pictresourcespeichern(b, ziel, false, true, false, 0, Str255(), 1, nullptr));
        const auto picts = Picts(ziel);
        ASSERT_EQ(picts.size(), 1u);
        EXPECT_EQ(picts[0].id, f.id);
    }
}

// A save as LuraWave, which this version cannot write, says so (message
// 341 with the file's and the format's name) and leaves no file.
TEST_F(ResourceWriters, SavingAsLuraWaveSaysItCannotBeWritten) {
    Bildrec* b = Bild();
    Speichereinstellungen einstellungen = *G_saveprefsptr;
    G_messagenormal = false;
    G_messagestr.clear();
    Speicherauftrag a;
    a.bild = b;
    a.code = kLwfcode;
    a.ziel = Spec("Bild.lwf");
    a.modus = 1;
    a.einstellungen = &einstellungen;
    EXPECT_FALSE(Speicherdispatch(a));
    const std::string meldung = G_messagestr.str();
    G_messagenormal = true;
    EXPECT_NE(meldung.find("cannot write"), std::string::npos) << meldung;
    EXPECT_NE(meldung.find("Bild.lwf"), std::string::npos) << meldung;
    EXPECT_FALSE(std::filesystem::exists(box_.Path("work/Bild.lwf")));
}

// Through the save's writer dispatch: over an existing file the picture
// resource is written beside it and takes its place; a picture opened from a
// resource goes back into its own file.
TEST_F(ResourceWriters, SavedThroughTheDispatch) {
    Bildrec* b = Bild();
    const FSSpec ziel = Spec("Bild.rsrc");
    FileSandbox::Write(box_.Path("work/Bild.rsrc"), "old contents");
    Speichereinstellungen einstellungen = *G_saveprefsptr;
    Speicherauftrag a;
    a.bild = b;
    a.code = kPictresourcecode;
    a.ziel = ziel;
    a.modus = 1;
    a.kopie = true;
    a.einstellungen = &einstellungen;
    ASSERT_TRUE(Speicherdispatch(a));
    EXPECT_EQ(FileSandbox::Read(box_.Path("work/Bild.rsrc")), "");
    auto picts = Picts(ziel);
    ASSERT_EQ(picts.size(), 1u);
    EXPECT_EQ(picts[0].id, 128);
    EXPECT_EQ(picts[0].name, "Pixvane PICT");
    EXPECT_EQ(Extras(), 1);

    // Into the collecting file of the folder: a file of the name given
    // stays as it was, and the image now belongs to the collecting file.
    G_origingParameterPtr->Savepictresourceaddresource = 1;
    FileSandbox::Write(box_.Path("work/Named.rsrc"), "keep");
    Speicherauftrag s;
    s.bild = b;
    s.code = kPictresourcecode;
    s.ziel = Spec("Named.rsrc");
    s.modus = 1;
    s.einstellungen = &einstellungen;
    ASSERT_TRUE(Speicherdispatch(s));
    EXPECT_EQ(FileSandbox::Read(box_.Path("work/Named.rsrc")), "keep");
    EXPECT_TRUE(Picts(Spec("Named.rsrc")).empty());
    ASSERT_EQ(Picts(Spec("PICTs.rsrc")).size(), 1u);
    EXPECT_EQ(std::string(b->Dateispec.name.view()), "PICTs.rsrc");
    // Saved again under the collecting file's own name: the next picture
    // joins it.
    G_origingParameterPtr->Savepictresourceuseindex = 1;
    s.ziel = Spec("PICTs.rsrc");
    ASSERT_TRUE(Speicherdispatch(s));
    EXPECT_EQ(Picts(Spec("PICTs.rsrc")).size(), 2u);
    G_origingParameterPtr->Savepictresourceuseindex = 0;
    G_origingParameterPtr->Savepictresourceaddresource = 0;

    // A start-up screen over an existing file is named after that file.
    FileSandbox::Write(box_.Path("work/Screen"), "old");
    Speicherauftrag schirm;
    schirm.bild = b;
    schirm.code = kStartscreencode;
    schirm.ziel = Spec("Screen");
    schirm.modus = 1;
    schirm.kopie = true;
    schirm.einstellungen = &einstellungen;
    ASSERT_TRUE(Speicherdispatch(schirm));
    picts = Picts(Spec("Screen"));
    ASSERT_EQ(picts.size(), 1u);
    EXPECT_EQ(picts[0].id, 0);
    EXPECT_EQ(picts[0].name, "Screen");
    EXPECT_EQ(Info(Spec("Screen")).fdType, FourCC("SCRN"));

    // Back into its own file: the picture replaced.
    Bildrec* w = Oeffnen(ziel);
    ASSERT_NE(w, nullptr);
    w->Ausresource = true;
    w->Pictresourceid = 128;
    w->Pictresourcename = Str255("zurueck");
    {
        for (SInt32 x = 0; x < kBreite; ++x) pvtest::Rohwertsetzen(w->Bildgworld, x, 0, 0x00FF0000);
    }
    Speicherauftrag z;
    z.bild = w;
    z.code = kPictdateiresourcecode;
    z.ziel = ziel;
    z.modus = 1;
    z.kopie = true;
    z.einstellungen = &einstellungen;
    ASSERT_TRUE(Speicherdispatch(z));
    picts = Picts(ziel);
    ASSERT_EQ(picts.size(), 1u);
    EXPECT_EQ(picts[0].name, "zurueck");
    Bildrec* wieder = Oeffnen(ziel);
    ASSERT_NE(wieder, nullptr);
    EXPECT_EQ(pvtest::Rohwert(wieder->Bildgworld, 5, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pvtest::Rohwert(wieder->Bildgworld, 5, 3) & 0xFFFFFF, Farbe(5, 3));
}

}  // namespace
