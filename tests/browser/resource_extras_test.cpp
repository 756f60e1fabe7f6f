// The resource-fork extras of saved files (creator string, custom icon,
// preview picture and note, slices) and the fitting rule of the icons.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIconFamily.h"
#include "browser/BrowserEntries.h"
#include "browser/CustomIcons.h"
#include "browser/RotatingFiles.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"
#include "browser/ResourceExtras.h"
#include "foundation/ValueExchange.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "foundation/NewImage.h"
#include "records/Bildrec.h"
#include "support/settings_state.h"
#include "windows/CloseImage.h"

namespace {

using pvtest::FileSandbox;

using Resourcen = std::map<std::pair<std::string, SInt16>, std::vector<UInt8>>;

// Takes the highest byte first, so the code for icns becomes the text "icns" and can be used as a
// readable map key.
std::string Typtext(OSType t) {
    return {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
}

// Every resource of the file's fork by type and id.
Resourcen Lesen(const FSSpec& datei) {
    Resourcen r;
    // The current resource file is shared by everything that uses resources, so it is remembered
    // here and put back after the fork is closed.
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdPerm);
    // A fork that cannot be opened gives an empty map, just as an empty fork does. The tests that
    // expect no resources accept both.
    if (ref == -1) return r;
    UseResFile(ref);
    // The calls with a 1 in their name look only at the current resource file, which is why
    // UseResFile comes first. Types and resources are counted from 1, not 0.
    for (ResourceIndex t = 1; t <= Count1Types(); ++t) {
        ResType typ = 0;
        Get1IndType(&typ, t);
        for (ResourceIndex i = 1; i <= Count1Resources(typ); ++i) {
            Handle h = Get1IndResource(typ, i);
            if (!h) continue;
            ResID id = 0;
            ResType ty = 0;
            Str255 name;
            GetResInfo(h, &id, &ty, name);
            // The bytes are copied while the handle is valid; ReleaseResource gives its memory
            // back right afterwards.
            r[{Typtext(typ), id}] = std::vector<UInt8>(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
            ReleaseResource(h);
        }
    }
    CloseResFile(ref);
    UseResFile(vorher);
    return r;
}

// A test makes an image with Bild and a file with Datei, stores the extras with Sichern and reads
// them back with Lesen. Two sets of switches decide what is written: the application's record,
// given fixed values in SetUp, and einstellungen_, which starts from the defaults and is changed
// by the test.
class ResourceExtras : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        // The copy must be taken before the assignments below, because TearDown writes it back as
        // the record's former state.
        prefs_ = *G_origingParameterPtr;
        Setdefaultsaveprefs(einstellungen_);
        Parameterrec& p = *G_origingParameterPtr;
        p.Miscverboseconsole = 0;
        p.Savepnotwithcreator = 1;
        p.Savecreateicns = 1;
        p.Savecreatestandard = 1;
        p.Saveaddicns = 0;
        p.Savecreate256x256icons = 0;
        p.Savecreate512x512icons = 0;
        p.Saveiconwithblackborder = 0;
        p.Savepreviewkind = 0;
        p.Savepreviewcompress = 0;
        p.Saveignoretransparenyforicon = 0;
        p.Saveonlyfullpreviewforepsf = 0;
    }
    void TearDown() override {
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
        *G_origingParameterPtr = prefs_;
    }
    // Makes a 32-bit image of the given size at 72 dpi. The fixture owns it and TearDown frees it,
    // so tests must not dispose of it themselves.
    Bildrec* Bild(SInt32 w, SInt32 h) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        // Entered in the list before the pixels are allocated, so the record is cleaned up even if
        // the allocation below reports an error.
        bilder_.push_back(b);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = 32;
        b->Aufloesungx = b->Aufloesungy = 72;
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, 32, nullptr), noErr);
        // All rows are alike and blue rises by one per column: 0x80 at the left edge, 0xA7 at x =
        // 39. From x = 128 on the sum carries into green, which only the 400-pixel images reach.
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, y, 0x00204080u + UInt32(x));
        return b;
    }
    // A file of image data; `mitresource` gives it a resource fork that
    // holds one resource ('vers' 1) before the save.
    FSSpec Datei(const std::string& name, bool mitresource = false) {
        const std::string pfad = box_.Path("work/" + name);
        FileSandbox::Write(pfad, "image data");
        const FSSpec datei = FileSandbox::Spec(pfad);
        if (mitresource) {
            FSpCreateResFile(&datei, FourCC("PXVN"), FourCC("PNGf"), 0);
            const ResFileRefNum vorher = CurResFile();
            const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdWrPerm);
            EXPECT_NE(ref, -1);
            UseResFile(ref);
            // After AddResource the handle belongs to the resource file, so it is not disposed of
            // here. CloseResFile writes the resource to disk and releases it; without that step
            // the save would not find a filled fork.
            Handle h = NewHandle(2);
            (*h)[0] = 1;
            (*h)[1] = 0;
            AddResource(h, FourCC("vers"), 1, Str255());
            CloseResFile(ref);
            UseResFile(vorher);
        }
        return datei;
    }
    // Offers the image's own pixels at full size as the source of the extras. The type defaults to
    // four blanks; only the EPS test passes another one.
    OSErr Sichern(Bildrec* b, const FSSpec& datei, OSType art = FourCC("    ")) {
        return Resourceinfosichern(b, datei, b->Bildgworld, b->Bildbreite, b->Bildhoehe, true, art, 1, nullptr,
                                   nullptr, einstellungen_);
    }
    // Turns on the resource mode, the custom icon and the preview picture for the next save. Which
    // icon kinds are made and whether a note is added still depends on the application's record.
    void Alleextras() {
        Speicherwortsetzen(einstellungen_, kSpResourcemodus, 1);
        Speicherwortsetzen(einstellungen_, kSpEigenesicon, 1);
        Speicherwortsetzen(einstellungen_, kSpVorschaubild, 1);
    }
    UInt16 Flags(const FSSpec& datei) {
        FInfo info{};
        EXPECT_EQ(FSpGetFInfo(&datei, &info), noErr);
        return info.fdFlags;
    }

    FileSandbox box_;
    Parameterrec prefs_{};
    Speichereinstellungen einstellungen_{};
    std::vector<Bildrec*> bilder_;
};

TEST_F(ResourceExtras, AnOrdinarySaveLeavesNoSidecar) {
    G_origingParameterPtr->Savepnotwithcreator = 0;  // as the settings start
    Bildrec* b = Bild(40, 20);
    const FSSpec datei = Datei("plain.png");
    ASSERT_EQ(Sichern(b, datei), noErr);
    // The resource fork of a file lives in a sidecar named with a leading "._", so its absence
    // shows that no fork was made.
    EXPECT_FALSE(FileSandbox::Exists(box_.Path("work/._plain.png")));
    EXPECT_EQ(FileSandbox::Read(box_.Path("work/plain.png")), "image data");
}

// A file without resources: the icon and the preview become the desktop's
// thumbnail, and no sidecar is written.
TEST_F(ResourceExtras, ExtrasOfAFileWithoutResourcesBecomeItsThumbnail) {
    // The thumbnail cache is moved into the sandbox, so the test counts only its own thumbnails
    // and leaves the user's cache alone.
    const std::string cache = box_.Path("cache");
    const char* alt = std::getenv("XDG_CACHE_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. Later alt is only
    // compared with null, to tell an unset variable from an empty one.
    const std::string altwert = alt ? alt : "";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    Alleextras();
    Bildrec* b = Bild(40, 20);
    const FSSpec datei = Datei("thumb.png");
    const OSErr err = Sichern(b, datei);
    // The environment is restored before the first ASSERT, since a failing one leaves the function
    // and later tests would then use the sandbox's cache.
    if (alt) setenv("XDG_CACHE_HOME", altwert.c_str(), 1); else unsetenv("XDG_CACHE_HOME");
    ASSERT_EQ(err, noErr);
    EXPECT_FALSE(FileSandbox::Exists(box_.Path("work/._thumb.png")));
    EXPECT_EQ(FileSandbox::Read(box_.Path("work/thumb.png")), "image data");
    // With no icon in a fork the flag must stay clear; the desktop would otherwise be told of an
    // icon that is not there.
    EXPECT_EQ(Flags(datei) & kHasCustomIcon, 0);
    ASSERT_TRUE(std::filesystem::is_directory(cache + "/thumbnails/normal"));
    std::size_t thumbnails = 0;
    for (const auto& e : std::filesystem::directory_iterator(cache + "/thumbnails/normal")) {
        ++thumbnails;
        const std::string png = FileSandbox::Read(e.path().string());
        EXPECT_NE(png.find("thumb.png"), std::string::npos) << "Thumb::URI names the file";
    }
    EXPECT_EQ(thumbnails, 1u);
}

// A file that carries resources gets every extra in its fork.
TEST_F(ResourceExtras, AllExtrasGoIntoAForkThatHoldsResources) {
    Alleextras();
    Bildrec* b = Bild(40, 20);
    // The fork made here, holding only 'vers', is what sends the extras into resources instead of
    // a thumbnail.
    const FSSpec datei = Datei("all.png", true);
    ASSERT_EQ(Sichern(b, datei), noErr);
    EXPECT_TRUE(FileSandbox::Exists(box_.Path("work/._all.png")));
    EXPECT_EQ(FileSandbox::Read(box_.Path("work/all.png")), "image data");
    const Resourcen r = Lesen(datei);
    ASSERT_TRUE(r.count({"STR ", -16396}));
    // A Pascal string: the first byte holds the length, 7, and seven letters follow without a
    // closing zero.
    EXPECT_EQ(r.at({"STR ", -16396}), (std::vector<UInt8>{7, 'P', 'i', 'x', 'v', 'a', 'n', 'e'}));
    ASSERT_TRUE(r.count({"icns", -16455}));
    const std::vector<UInt8>& icns = r.at({"icns", -16455});
    // SetUp turned the 256 and 512 pixel icons off, so the family reports a side of 48.
    EXPECT_EQ(PrvIconFamilySide(icns.data(), icns.size()), 48);
    // The lengths follow from side and depth. A 32 x 32 icon takes 128 bytes at 1 bit, doubled to
    // 256 by its mask, 512 at 4 bits and 1024 at 8 bits. The 16 x 16 icons need a quarter of each:
    // 64, 128 and 256.
    const std::pair<const char*, std::size_t> klassisch[] = {{"ICN#", 256}, {"icl4", 512}, {"icl8", 1024},
                                                             {"ics#", 64},  {"ics4", 128}, {"ics8", 256}};
    for (const auto& [typ, laenge] : klassisch) {
        ASSERT_TRUE(r.count({typ, -16455})) << typ;
        EXPECT_EQ(r.at({typ, -16455}).size(), laenge) << typ;
    }
    ASSERT_TRUE(r.count({"pnot", 0}));
    const std::vector<UInt8>& pnot = r.at({"pnot", 0});
    // A note is 14 bytes of head plus 20 bytes per entry, so one entry makes 34.
    ASSERT_EQ(pnot.size(), 34u);
    EXPECT_EQ(std::string(pnot.begin() + 6, pnot.begin() + 10), "PICT");
    // Numbers in a resource are stored high byte first: 0x74 and 0xB4 give 29876. The PICT checked
    // below must carry this same id, or the note would point to nothing.
    EXPECT_EQ((pnot[10] << 8) | pnot[11], 29876);
    EXPECT_EQ(std::string(pnot.begin() + 18, pnot.begin() + 22), "Prev");
    ASSERT_TRUE(r.count({"PICT", 29876}));
    EXPECT_NE(Flags(datei) & kHasCustomIcon, 0);

    // ICN#: the 40 x 20 image fitted 32 x 16, centred 8 rows down; the mask
    // covers exactly that rectangle.
    const std::vector<UInt8>& icn = r.at({"ICN#", -16455});
    // The first 128 bytes are the icon itself, so row y of the mask starts at 128 + 4 * y, for
    // instance row 8 at byte 160. The four bytes are joined high byte first, which makes a fully
    // covered row 0xFFFFFFFF.
    for (int y = 0; y < 32; ++y) {
        const UInt32 zeile = UInt32(icn[128 + 4 * y]) << 24 | UInt32(icn[129 + 4 * y]) << 16 |
                             UInt32(icn[130 + 4 * y]) << 8 | icn[131 + 4 * y];
        EXPECT_EQ(zeile, (y >= 8 && y < 24) ? 0xFFFFFFFFu : 0u) << y;
    }

    // Mode 0 clears the custom-icon flag and leaves the resources.
    Speicherwortsetzen(einstellungen_, kSpResourcemodus, 0);
    ASSERT_EQ(Sichern(b, datei), noErr);
    EXPECT_EQ(Flags(datei) & kHasCustomIcon, 0);
    // The save in mode 0 went to the same file, so the icon found here is the one left by the
    // first save.
    EXPECT_TRUE(Lesen(datei).count({"icns", -16455}));
}

// An EPS file's preview picture goes under id 256 or 128 when "only full
// preview for EPSF" is on ("EPS preview id 256" choosing), else under the
// usual id; the note names the picture's id.
TEST_F(ResourceExtras, AnEpsPreviewTakesTheIdItsSettingsChoose) {
    Alleextras();
    Bildrec* b = Bild(40, 20);
    struct Fall {
        SInt32 nurvoll, id256;
        SInt16 id;
    };
    int n = 0;
    // The first case has the id 256 switch on as well and still expects 29876: that switch counts
    // only while the full preview switch is on.
    for (const Fall& f : {Fall{0, 1, 29876}, Fall{1, 1, 256}, Fall{1, 0, 128}}) {
        SCOPED_TRACE(f.id);
        G_origingParameterPtr->Saveonlyfullpreviewforepsf = f.nurvoll;
        G_origingParameterPtr->Saveepspreviewid256 = f.id256;
        // A new name for each case starts from a fork with only 'vers' in it, so a picture left by
        // the previous case cannot satisfy the check.
        const FSSpec datei = Datei("bild" + std::to_string(++n) + ".eps", true);
        ASSERT_EQ(Sichern(b, datei, FourCC("EPSF")), noErr);
        const Resourcen r = Lesen(datei);
        EXPECT_TRUE(r.count({"PICT", f.id}));
        ASSERT_TRUE(r.count({"pnot", 0}));
        EXPECT_EQ((r.at({"pnot", 0})[10] << 8) | r.at({"pnot", 0})[11], f.id);
    }
}

// Previews of a chosen size (128) made beside 256-pixel icons: the preview
// is drawn at 256 for the icons, the stored picture has the chosen size,
// also for a strip whose two previews are both one row high.
TEST_F(ResourceExtras, ThePreviewPictureHasTheChosenSizeBesideLargeIcons) {
    Alleextras();
    G_origingParameterPtr->Savepreviewkind = 1;
    G_origingParameterPtr->Savecreate256x256icons = 1;
    Speicherwortsetzen(einstellungen_, kSpVorschaugroesse, 128);
    struct Fall {
        SInt32 w, h;
        std::vector<int> rahmen;  // the picture frame: top, left, bottom, right
    };
    // 400 x 200 fitted into 128 gives 128 x 64. For 400 x 2 the height would be 0.64 at 128 and
    // 1.28 at 256, one row in both cases, so only the width tells the two previews apart.
    for (const Fall& f : {Fall{400, 200, {0, 0, 64, 128}}, Fall{400, 2, {0, 0, 1, 128}}}) {
        SCOPED_TRACE(f.h);
        Bildrec* b = Bild(f.w, f.h);
        const FSSpec datei = Datei("gross" + std::to_string(f.h) + ".png", true);
        ASSERT_EQ(Sichern(b, datei), noErr);
        const Resourcen r = Lesen(datei);
        ASSERT_TRUE(r.count({"PICT", 29876}));
        const std::vector<UInt8>& pict = r.at({"PICT", 29876});
        // The frame is read from bytes 2 to 9, so a shorter picture must end the test here.
        ASSERT_GE(pict.size(), 10u);
        EXPECT_EQ((std::vector<int>{pict[2] << 8 | pict[3], pict[4] << 8 | pict[5], pict[6] << 8 | pict[7],
                                    pict[8] << 8 | pict[9]}),
                  f.rahmen);
    }
}

// Turning only the stored preview: the picture the note names comes back a
// quarter turned (counterclockwise: the image's right edge on top) with its
// note and icons; the data fork and the modification date stay.
TEST_F(ResourceExtras, RotatingThePreviewTurnsOnlyThePicture) {
    Alleextras();
    Bildrec* b = Bild(40, 20);
    // The right half is painted pure blue while the left keeps the grey-blue gradient. The two
    // colours show which way the picture was turned, which its size alone could not.
    for (SInt32 y = 0; y < 20; ++y)
        for (SInt32 x = 20; x < 40; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, y, 0x000000FFu);
    const FSSpec datei = Datei("turn.png", true);
    ASSERT_EQ(Sichern(b, datei), noErr);
    *G_saveprefsptr = einstellungen_;
    const std::string pfad = box_.Path("work/turn.png");
    // Set two days back so that a rewrite without restoring the date would show; with the present
    // time it could pass unnoticed.
    std::filesystem::last_write_time(pfad, std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    // Read back instead of reusing the computed value, because the file system may store the time
    // less finely.
    const auto zeit = std::filesystem::last_write_time(pfad);
    // The picture of the note, drawn: its size and the colour near its top
    // and bottom edges, in the middle.
    struct Vorschau {
        SInt32 w = 0, h = 0;
        UInt32 oben = 0, unten = 0;
    };
    // Reads the fork anew on each call, so the same lambda serves before and after the turn. If
    // the note or the picture is missing it returns a size of 0 x 0, which fails the comparison of
    // width and height below.
    auto vorschau = [&datei]() {
        Vorschau v;
        const Resourcen r = Lesen(datei);
        if (!r.count({"pnot", 0}) || !r.count({"PICT", 29876})) return v;
        const std::vector<UInt8>& bytes = r.at({"PICT", 29876});
        // The picture is copied into a handle of its own, since Lesen has already closed the fork.
        // It is therefore freed with DisposeHandle and not released as a resource.
        Handle h = NewHandle(Size(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        Rect rahmen{};
        Pvgetpictureframe(h, rahmen);
        // Once the frame is moved to the origin, its right and bottom edges are the width and
        // height, and the picture fills the new world exactly.
        OffsetRect(&rahmen, SInt16(-rahmen.left), SInt16(-rahmen.top));
        v.w = rahmen.right;
        v.h = rahmen.bottom;
        GWorldPtr gw = nullptr;
        EXPECT_EQ(PrvNewGWorld(&gw, v.w, v.h, 32, nullptr), noErr);
        CGrafPtr port = nullptr;
        GDHandle geraet = nullptr;
        // The previous port and device are saved for after the drawing. They must be current again
        // before the world is disposed of, or the current port would point to freed memory.
        GetGWorld(&port, &geraet);
        SetGWorld(gw, nullptr);
        DrawPicture(reinterpret_cast<PicHandle>(h), &rahmen);
        SetGWorld(port, geraet);
        // The mask drops the top byte, which is not part of the colour. The sample lies one row
        // inside the edge.
        v.oben = pvtest::Rohwert(gw, v.w / 2, 1) & 0x00FFFFFF;
        v.unten = pvtest::Rohwert(gw, v.w / 2, v.h - 2) & 0x00FFFFFF;
        PrvDisposeGWorld(&gw);
        DisposeHandle(h);
        return v;
    };
    const Vorschau vorher = vorschau();
    ASSERT_GT(vorher.w, vorher.h);

    Browserrec browser{};
    browser.Ordnervol = datei.vRefNum;
    browser.Ordnerid = datei.parID;
    Browsercatalog(browser.Ordnervol, browser.Ordnerid, &browser, false);
    // The rotation is meant for marked entries, so everything listed in the folder is marked; the
    // second part of the test marks a single file instead.
    for (Browserdateirec* e = browser.Dateieintraege; e; e = e->Naechster) e->Markiert = 1;
    Browserrotatethumbnail(&browser, 0);
    const Vorschau nachher = vorschau();
    // A quarter turn swaps the sides. An unturned picture would fail here because the first one
    // was checked to be wider than high.
    EXPECT_EQ(nachher.w, vorher.h);
    EXPECT_EQ(nachher.h, vorher.w);
    EXPECT_EQ(nachher.oben, 0x0000FFu) << "the blue right half is on top";
    // The left half had blue values from 0x80 to 0x93. The bound of 0xC0 leaves room for scaling
    // and sharpening but excludes the pure blue half.
    EXPECT_LT(nachher.unten & 0xFF, 0xC0u) << "the grey-blue left half below";
    EXPECT_TRUE(Lesen(datei).count({"icns", -16455})) << "the icons are made again";
    EXPECT_EQ(FileSandbox::Read(pfad), "image data");
    using std::chrono::floor;
    using std::chrono::seconds;
    // Compared in whole seconds, so a lost fraction of a second does not count as a change.
    EXPECT_EQ(floor<seconds>(std::filesystem::last_write_time(pfad)), floor<seconds>(zeit));

    // A file without a stored preview is left alone.
    const FSSpec ohne = Datei("none.png");
    // The old list is freed before the folder is read again. The second reading is needed because
    // none.png did not exist at the first.
    Browserlisteloeschen(browser.Dateieintraege, browser.Eintraganzahl);
    Browsercatalog(browser.Ordnervol, browser.Ordnerid, &browser, false);
    // Only the file without a preview is marked, so the missing sidecar below speaks for this file
    // alone.
    for (Browserdateirec* e = browser.Dateieintraege; e; e = e->Naechster) e->Markiert = Str255(e->Dateiname) == Str255("none.png");
    Browserrotatethumbnail(&browser, 1);
    EXPECT_FALSE(FileSandbox::Exists(box_.Path("work/._none.png")));
    (void)ohne;
    Browserlisteloeschen(browser.Dateieintraege, browser.Eintraganzahl);
}

TEST_F(ResourceExtras, PreviewNotesNameTextAndKeywords) {
    struct Fall {
        bool text, schluessel;
        std::size_t laenge;
        std::vector<std::string> eintraege;  // kind, resource type and id of each entry
    };
    // Each entry adds 20 bytes to the 14 of the head: one gives 34, two 54 and three 74. The
    // preview is always the first entry, and text comes before keywords.
    const Fall faelle[] = {{false, false, 34, {"Prev PICT 29876"}},
                           {true, false, 54, {"Prev PICT 29876", "Desc TEXT 128"}},
                           {false, true, 54, {"Prev PICT 29876", "KeyW STR# 128"}},
                           {true, true, 74, {"Prev PICT 29876", "Desc TEXT 128", "KeyW STR# 128"}}};
    for (const Fall& f : faelle) {
        Handle h = Vorschaunotizerzeugen(29876, f.text, f.schluessel, 0x12345678);
        ASSERT_NE(h, nullptr);
        // The caller owns the returned handle. Copying the bytes and disposing of it at once means
        // that a failing check below leaks nothing.
        const std::vector<UInt8> v(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
        DisposeHandle(h);
        ASSERT_EQ(v.size(), f.laenge);
        // Byte 13 is the low byte of the entry count.
        EXPECT_EQ(v[13], f.eintraege.size());
        for (std::size_t i = 0; i < f.eintraege.size(); ++i) {
            // Entry i starts at 14 + 20 * i and its kind four bytes later, so the kinds are at 18,
            // 38 and 58. The resource type and the id follow directly.
            const auto e = v.begin() + std::ptrdiff_t(18 + 20 * i);
            EXPECT_EQ(std::string(e, e + 4) + " " + std::string(e + 4, e + 8) + " " + std::to_string(e[8] << 8 | e[9]),
                      f.eintraege[i]);
        }
    }
}

TEST_F(ResourceExtras, DamagedForksAreNeverReplaced) {
    Alleextras();
    Bildrec* b = Bild(40, 20);
    const FSSpec datei = Datei("damaged.png");
    // A sidecar whose resource fork entry runs past its end.
    std::string seitenwagen("\x00\x05\x16\x07\x00\x02\x00\x00", 8);
    seitenwagen += "Mac OS X        ";
    // The explicit length is needed because the text contains zero bytes; without it the string
    // would end at the first one.
    seitenwagen += std::string("\x00\x01\x00\x00\x00\x02\x00\x00\x00\x26\x00\x00\x10\x00", 14);
    seitenwagen += "short";
    FileSandbox::Write(box_.Path("work/._damaged.png"), seitenwagen);
    // The save has to report an error instead of starting a new fork, which would destroy whatever
    // could still be recovered. The sidecar must stay identical byte for byte.
    EXPECT_NE(Sichern(b, datei), noErr);
    EXPECT_EQ(FileSandbox::Read(box_.Path("work/._damaged.png")), seitenwagen);
    EXPECT_EQ(FileSandbox::Read(box_.Path("work/damaged.png")), "image data");
}

TEST_F(ResourceExtras, PreviewsAreSharpenedAndTableSwitchesAloneWriteTables) {
    Speicherwortsetzen(einstellungen_, kSpResourcemodus, 1);
    Speicherwortsetzen(einstellungen_, kSpVorschaubild, 1);
    Bildrec* b = Bild(40, 20);
    // Sharpening acts on differences between neighbours. The even gradient offers hardly any, so
    // the dot makes sure that the two pictures can differ.
    pvtest::Rohwertsetzen(b->Bildgworld, 20, 10, 0x00FFFFFFu);  // one bright dot
    std::vector<UInt8> bilder[2];
    // The two passes differ only in the sharpening switch and the file name, so a difference
    // between the pictures comes from the switch.
    for (int schaerfen = 0; schaerfen < 2; ++schaerfen) {
        Speicherwortsetzen(einstellungen_, kSpVorschauschaerfen, schaerfen);
        const FSSpec datei = Datei("sharp" + std::to_string(schaerfen) + ".png", true);
        ASSERT_EQ(Sichern(b, datei), noErr);
        const Resourcen r = Lesen(datei);
        ASSERT_TRUE(r.count({"PICT", 29876}));
        bilder[schaerfen] = r.at({"PICT", 29876});
    }
    EXPECT_NE(bilder[0], bilder[1]);

    // Nothing but the two table switches: the tables alone are written.
    G_origingParameterPtr->Savepnotwithcreator = 0;
    // The resource mode stays at 1 from the first part; only the preview, the icon and the note
    // are taken away.
    Speicherwortsetzen(einstellungen_, kSpVorschaubild, 0);
    Speicherwortsetzen(einstellungen_, kSpEigenesicon, 0);
    G_resourcefarbtabelle = G_resourcepalette = true;
    const FSSpec datei = Datei("tables.png");
    const OSErr err = Sichern(b, datei);
    // Both switches are global and are cleared before the ASSERT, which could otherwise leave the
    // test with them still on.
    G_resourcefarbtabelle = G_resourcepalette = false;
    ASSERT_EQ(err, noErr);
    const Resourcen r = Lesen(datei);
    ASSERT_TRUE(r.count({"clut", 128}));
    ASSERT_TRUE(r.count({"pltt", 128}));
    EXPECT_EQ(r.at({"clut", 128}), (std::vector<UInt8>{0, 0, 0, 128, 0, 0, 0xFF, 0xFF}));  // 32 bits: size -1
    // Unlike the thumbnail case, this file had no fork and gets one, holding the two tables and
    // nothing else.
    EXPECT_EQ(r.size(), 2u);
}

TEST_F(ResourceExtras, EmptyingAForkKeepsTheData) {
    Alleextras();
    Bildrec* b = Bild(40, 20);
    const FSSpec datei = Datei("emptied.png", true);
    ASSERT_EQ(Sichern(b, datei), noErr);
    // Without this check the empty result below would prove nothing, as a fork that was never
    // filled reads the same.
    ASSERT_FALSE(Lesen(datei).empty());
    ASSERT_EQ(Umkopierenohneresourcefork(datei), noErr);
    EXPECT_TRUE(Lesen(datei).empty());
    EXPECT_EQ(FileSandbox::Read(box_.Path("work/emptied.png")), "image data");
}

TEST_F(ResourceExtras, TheIconMaskOfATransparentColour) {
    // An image whose transparent colour (no alpha channel) gives the icon's
    // mask: transparent where the pixels have that colour, opaque elsewhere.
    Bildrec* b = Bild(8, 8);
    // Only rows 0 to 3 get the transparent colour; rows 4 to 7 keep the gradient of Bild.
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 8; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, y, 0x00123456u);
    b->Transparenzaktiv = true;
    // The components have 16 bits, so each byte of the pixel value is repeated: 0x12 becomes
    // 0x1212.
    b->Transparenzfarbe = RGBColor{0x1212, 0x3434, 0x5656};
    GWorldPtr maske = Iconmaskeerzeugen(b, Rect{0, 0, 8, 8});
    ASSERT_NE(maske, nullptr);
    {
        // The base address is used only while the lock holds the pixels in place. The inner block
        // ends the lock before the mask is disposed of.
        pv::bridges::GWorldLock lock(maske);
        const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(maske));
        const SInt32 rb = PrvGetRowBytes(maske);
        // Rows are reached through the row bytes because they may be padded. Row 1 lies in the
        // coloured half and row 6 in the other.
        EXPECT_EQ(base[1 * rb + 3], 0) << "the transparent colour's pixels";
        EXPECT_EQ(base[6 * rb + 3], 255);
    }
    PrvDisposeGWorld(&maske);
    // The whole save with its extras (the crash was here).
    Alleextras();
    const FSSpec datei = Datei("transparent.png");
    EXPECT_EQ(Sichern(b, datei), noErr);
}

TEST(IconFitting, ImagesAreReducedNeverEnlargedAndAlwaysFit) {
    struct Fall {
        SInt32 box, w, h, ew, eh;
    };
    // Each case gives the box side, the image size and the expected size. 300 x 200 in 256 gives a
    // height of 170.67, rounded to 171. 10000 x 101 in 16 gives 0.16, raised to 1 so that no side
    // vanishes. 10 x 10 in 32 stays as it is.
    const Fall faelle[] = {
        {32, 1000, 500, 32, 16}, {30, 1000, 500, 30, 15}, {32, 10, 10, 10, 10},
        {32, 1, 5000, 1, 32},    {32, 5000, 1, 32, 1},    {256, 300, 200, 256, 171},
        {16, 10000, 101, 16, 1},  // 100 x w / h is far from 1 either way: still fits
        {48, 100, 10000, 1, 48},
    };
    for (const Fall& f : faelle) {
        SInt32 w = 0, h = 0;
        Rect r{};
        Rechteckbestimmen(f.box, f.box, w, h, r, f.w, f.h);
        EXPECT_EQ(w, f.ew) << f.w << "x" << f.h;
        EXPECT_EQ(h, f.eh) << f.w << "x" << f.h;
        // The rectangle has to agree with the returned size and start at the origin, so its right
        // and bottom edges equal width and height.
        EXPECT_EQ(r.right, w);
        EXPECT_EQ(r.bottom, h);
    }
}

}  // namespace
