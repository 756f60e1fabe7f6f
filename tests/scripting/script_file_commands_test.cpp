// The file and metadata commands of scripts, called in-process: a batch run
// with an action file, IPTC written and read back, the EXIF lines of a file,
// file information, lossless rotation, the move-to folder slots, DPX
// metadata and path texts. ImageMagick and exiftool judge the files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../batch/batch_run_support.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "platform/files/AppleDouble.h"
#include "platform/resources/Resources.h"
#include "records/SlideshowRecords.h"
#include "fileio/FolderLists.h"
#include "platform/ui/HeadlessDriver.h"
#include "slideshow/SlideshowControl.h"
#include "records/SlideshowSettings.h"
#include "fileio/FileIO.h"
#include "foundation/WindowLookup.h"
#include "platform/ui/Scrap.h"
#include "support/image_windows.h"
#include "support/opened_browsers.h"
#include "windows/NewImage.h"
#include "records/Aktionen.h"
#include "records/Globals.h"
#include "scripting/ScriptFileCommands.h"
#include "scripting/ScriptFrame.h"
#include "support/external_tools.h"

namespace {

namespace fs = std::filesystem;
using pvtest::FileSandbox;
using pvtool::kConvert;

constexpr const char* kExiftool = "/usr/bin/exiftool";
constexpr const char* kCompare = "/usr/bin/compare";
constexpr const char* kJpegtran = "/usr/bin/jpegtran";
constexpr SInt16 kInvert = 5;

std::string Werkzeugzeile(const std::vector<std::string>& args) { return pvtool::Zeilen(args); }

// The items of a reply list as UTF-8 texts.
std::vector<std::string> ListenTexte(const AEDesc& list) {
    std::vector<std::string> out;
    long n = 0;
    if (AECountItems(&list, &n) != noErr) return out;
    for (long i = 1; i <= n; ++i) {
        AEDesc d;
        AEInitializeDesc(&d);
        AEKeyword kw = 0;
        EXPECT_EQ(AEGetNthDesc(&list, i, typeUTF8Text, &kw, &d), noErr);
        std::string s(static_cast<std::size_t>(AEGetDescDataSize(&d)), '\0');
        if (!s.empty()) AEGetDescData(&d, s.data(), Size(s.size()));
        AEDisposeDesc(&d);
        out.push_back(s);
    }
    return out;
}

AEDescList TextListe(const std::vector<std::string>& items) {
    AEDescList list;
    AEInitializeDesc(&list);
    EXPECT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    for (const std::string& s : items) AEPutPtr(&list, 0, typeUTF8Text, s.data(), Size(s.size()));
    return list;
}

// Every file below a folder.
std::vector<std::string> DateienUnter(const std::string& folder) {
    std::vector<std::string> v;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename().string().rfind("._", 0) != 0) v.push_back(e.path().string());
    std::sort(v.begin(), v.end());
    return v;
}

class ScriptFileCommands : public pvtest::BatchRunFixture {
protected:
    void SetUp() override {
        BatchRunFixture::SetUp();
        G_scriptfehler = 0;
        G_ScriptResultStr.clear();
    }
    void TearDown() override {
        G_scriptfehler = 0;
        G_ScriptResultStr.clear();
        BatchRunFixture::TearDown();
    }
    std::string Jpeg(const std::string& name, int w, int h, const std::vector<std::string>& extra = {}) {
        const std::string p = box.Path(name);
        std::vector<std::string> a{"-size", std::to_string(w) + "x" + std::to_string(h), "plasma:fractal", "-seed",
                                   "7"};
        a.insert(a.end(), extra.begin(), extra.end());
        Machen(p, a);
        return p;
    }
};

// A folder of two images with an action file that inverts: two outputs,
// each the negative of its source; the batch settings come back.
TEST_F(ScriptFileCommands, DoBatchConvertsAFolderWithTheActionsOfTheFile) {
    Png(quelle + "/a.png", 12, 8);
    Machen(quelle + "/b.png", {"-size", "9x7", "gradient:yellow-navy", "-depth", "8"});
    const std::string aktionen = box.Path("Invert");
    Aktionenloeschen();
    Aktionanhaengen(Aktionneu(kInvert));
    Aktionensave(FileSandbox::Spec(aktionen));
    Aktionenloeschen();
    ASSERT_TRUE(fs::exists(aktionen));

    Parameterrec& p = *G_origingParameterPtr;
    p.Browserconvertmode = 2;  // the sources' own format
    p.Batchactive = 0;
    p.Batchincludesubfolders = 0;
    ASSERT_EQ(DoBatch(FileSandbox::Spec(quelle), FileSandbox::Spec(aktionen), FileSandbox::Spec(ziel)), noErr);
    EXPECT_EQ(p.Batchactive, 0);
    EXPECT_EQ(p.Batchincludesubfolders, 0);
    ASSERT_NE(G_anfaktionhdl, nullptr);
    EXPECT_EQ(G_anfaktionhdl->Art, kInvert) << "the file's actions are the current list";

    const std::vector<std::string> aus = DateienUnter(ziel);
    ASSERT_EQ(aus.size(), 2u);
    for (const std::string& name : {"a", "b"}) {
        const auto it = std::find_if(aus.begin(), aus.end(),
                                     [&](const std::string& s) { return fs::path(s).stem() == name; });
        ASSERT_NE(it, aus.end()) << name;
        const std::string negativ = box.Path(std::string("neg-") + name + ".png");
        ASSERT_TRUE(pvtool::Ausfuehren({kConvert, quelle + "/" + name + ".png", "-negate", negativ}));
        // compare exits with 0 when no pixel differs.
        EXPECT_TRUE(pvtool::Ausfuehren({kCompare, "-metric", "AE", *it, negativ, "null:"})) << *it;
    }
}

// A source or destination that is not there answers the file system's
// status; the settings come back all the same.
TEST_F(ScriptFileCommands, DoBatchAnswersMissingFilesAndPutsTheSettingsBack) {
    const std::string aktionen = box.Path("Invert");
    Aktionenloeschen();
    Aktionanhaengen(Aktionneu(kInvert));
    Aktionensave(FileSandbox::Spec(aktionen));
    Parameterrec& p = *G_origingParameterPtr;
    p.Batchactive = 0;
    p.Batchincludesubfolders = 0;
    p.Batchuseoriginalformat = 0;
    p.Browserconvertmode = 2;
    EXPECT_EQ(DoBatch(FileSandbox::Spec(quelle + "/missing.png"), FileSandbox::Spec(aktionen),
                      FileSandbox::Spec(ziel)),
              fnfErr);
    EXPECT_EQ(p.Batchactive, 0);
    EXPECT_EQ(p.Batchincludesubfolders, 0);
    EXPECT_EQ(p.Batchuseoriginalformat, 0);
    Png(quelle + "/a.png");
    EXPECT_NE(DoBatch(FileSandbox::Spec(quelle), FileSandbox::Spec(aktionen), FileSandbox::Spec(box.Path("nix"))),
              noErr);
    EXPECT_NE(DoBatch(FileSandbox::Spec(quelle), FileSandbox::Spec(box.Path("no actions")), FileSandbox::Spec(ziel)),
              noErr);
    EXPECT_TRUE(DateienUnter(ziel).empty()) << "nothing is converted without its action file";
}

// 'sipt' writes only the fields it is given, keeps rating and label, and
// keeps list items with spaces whole; 'gipt' gives the 24 items back.
TEST_F(ScriptFileCommands, FileIptcIsWrittenReadBackAndKeptWhereNotGiven) {
    if (!pvtool::Vorhanden(kExiftool)) GTEST_SKIP() << "exiftool missing";
    const std::string bild = Jpeg("iptc.jpg", 32, 24);
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-XMP-xmp:Rating=4",
                                    "-XMP-xmp:Label=Red", bild}));
    const FSSpec spec = FileSandbox::Spec(bild);

    std::vector<std::string> items(24);
    items[0] = "A caption with ümlauts";
    items[4] = "Jo Photographer";
    items[9] = "2024-05-17";
    items[10] = "Lyon";
    items[15] = "Travel; Cities";
    items[16] = "3";
    items[17] = "New York, Paris;  Rome ";
    items[18] = "(c) 2024 Jo";
    items[21] = "Ann Smith;Bo Li";
    AEDescList liste = TextListe(items);
    ASSERT_EQ(PasSetFileIPTC(spec, &liste), noErr);
    AEDisposeDesc(&liste);

    const std::vector<std::string> t = pvtool::Tabfelder(Werkzeugzeile({kExiftool, "-T", "-charset", "iptc=UTF8",
                                                              "-IPTC:Caption-Abstract", "-IPTC:By-line",
                                                              "-IPTC:City", "-IPTC:DateCreated", "-IPTC:Urgency",
                                                              "-XMP:Rating", "-XMP:Label", bild}));
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0], items[0]);
    EXPECT_EQ(t[1], "Jo Photographer");
    EXPECT_EQ(t[2], "Lyon");
    EXPECT_EQ(t[3], "2024:05:17");
    EXPECT_EQ(t[4], "3");
    EXPECT_EQ(t[5], "4") << "the rating stays";
    EXPECT_EQ(t[6], "Red") << "the label stays";
    EXPECT_EQ(Werkzeugzeile({kExiftool, "-s3", "-sep", "|", "-IPTC:Keywords", bild}), "New York|Paris|Rome");
    EXPECT_EQ(Werkzeugzeile({kExiftool, "-s3", "-sep", "|", "-XMP-dc:Subject", bild}), "New York|Paris|Rome");

    AEDesc antwort;
    AEInitializeDesc(&antwort);
    ASSERT_EQ(PasGetFileIPTC(spec, &antwort), noErr);
    std::vector<std::string> gelesen = ListenTexte(antwort);
    AEDisposeDesc(&antwort);
    ASSERT_EQ(gelesen.size(), 24u);
    EXPECT_EQ(gelesen[0], items[0]);
    EXPECT_EQ(gelesen[9], "20240517");
    EXPECT_EQ(gelesen[15], "Travel;Cities");
    EXPECT_EQ(gelesen[16], "3");
    EXPECT_EQ(gelesen[17], "New York;Paris;Rome");
    EXPECT_EQ(gelesen[21], "Ann Smith;Bo Li");
    EXPECT_EQ(gelesen[1], "");

    // What 'gipt' gave goes back unchanged; then a short list changes only
    // its own fields, and an empty item empties its field.
    liste = TextListe(gelesen);
    ASSERT_EQ(PasSetFileIPTC(spec, &liste), noErr);
    AEDisposeDesc(&liste);
    EXPECT_EQ(Werkzeugzeile({kExiftool, "-s3", "-sep", "|", "-IPTC:Keywords", bild}), "New York|Paris|Rome");
    liste = TextListe({"New caption", "", "Big news"});
    ASSERT_EQ(PasSetFileIPTC(spec, &liste), noErr);
    AEDisposeDesc(&liste);
    AEInitializeDesc(&antwort);
    ASSERT_EQ(PasGetFileIPTC(spec, &antwort), noErr);
    const std::vector<std::string> danach = ListenTexte(antwort);
    AEDisposeDesc(&antwort);
    ASSERT_EQ(danach.size(), 24u);
    EXPECT_EQ(danach[0], "New caption");
    EXPECT_EQ(danach[2], "Big news");
    EXPECT_EQ(danach[10], "Lyon");
    EXPECT_EQ(danach[17], "New York;Paris;Rome");
    EXPECT_EQ(Werkzeugzeile({kExiftool, "-s3", "-XMP:Rating", bild}), "4");

    // A bad urgency is refused before anything is written.
    std::vector<std::string> schlecht(17);
    schlecht[0] = "Never written";
    schlecht[16] = "urgent";
    liste = TextListe(schlecht);
    EXPECT_EQ(PasSetFileIPTC(spec, &liste), errAECoercionFail);
    AEDisposeDesc(&liste);
    EXPECT_EQ(Werkzeugzeile({kExiftool, "-s3", "-IPTC:Caption-Abstract", bild}), "New caption");
}

// A file without IPTC answers -2, a missing one -43; neither makes a list.
TEST_F(ScriptFileCommands, FileIptcOfFilesWithoutIt) {
    const std::string bild = Jpeg("plain.jpg", 8, 8);
    AEDesc antwort;
    AEInitializeDesc(&antwort);
    EXPECT_EQ(PasGetFileIPTC(FileSandbox::Spec(bild), &antwort), -2);
    EXPECT_EQ(PasGetFileIPTC(FileSandbox::Spec(box.Path("gone.jpg")), &antwort), fnfErr);
    EXPECT_EQ(antwort.descriptorType, typeNull);
}

// The 'gexi' lines: "$IFD,$TAG,name,value" for every tag line, the values
// those exiftool reads.
TEST_F(ScriptFileCommands, ExifLinesOfAFileNameTheTagsAndValues) {
    if (!pvtool::Vorhanden(kExiftool)) GTEST_SKIP() << "exiftool missing";
    const std::string bild = Jpeg("exif.jpg", 16, 16);
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-EXIF:Make=PixCam",
                                    "-EXIF:Model=Model Nine", "-EXIF:ExposureTime=1/125", "-EXIF:ISO=200", bild}));
    AEDesc antwort;
    AEInitializeDesc(&antwort);
    ASSERT_EQ(PasGetFileEXIFText(FileSandbox::Spec(bild), &antwort), noErr);
    const std::vector<std::string> zeilen = ListenTexte(antwort);
    AEDisposeDesc(&antwort);
    ASSERT_FALSE(zeilen.empty());
    auto zeile = [&](const std::string& anfang) {
        for (const std::string& z : zeilen)
            if (z.rfind(anfang, 0) == 0) return z;
        return std::string();
    };
    for (const std::string& z : zeilen) EXPECT_EQ(z.substr(0, 1), "$") << z;
    struct Fall {
        const char* anfang;
        const char* tag;
    };
    for (const Fall& f : {Fall{"$0000,$010F,", "-EXIF:Make"}, Fall{"$0000,$0110,", "-EXIF:Model"},
                          Fall{"$8769,$829A,", "-EXIF:ExposureTime"}, Fall{"$8769,$8827,", "-EXIF:ISO"}}) {
        const std::string z = zeile(f.anfang);
        ASSERT_FALSE(z.empty()) << f.anfang;
        const std::string wert = Werkzeugzeile({kExiftool, "-s3", f.tag, bild});
        ASSERT_FALSE(wert.empty());
        EXPECT_NE(z.find(wert), std::string::npos) << z << " / " << wert;
        EXPECT_GT(z.size(), std::string(f.anfang).size() + wert.size() + 1) << "a name stands before the value";
    }
    const std::string ohne = Jpeg("noexif.jpg", 8, 8, {"-strip"});
    EXPECT_EQ(PasGetFileEXIFText(FileSandbox::Spec(ohne), &antwort), -2);
}

// 'info' on a 640 x 480 JPEG at 72 dpi; -2 for a text file, -43 for none.
TEST_F(ScriptFileCommands, FileInformationGivesSizeResolutionAndModes) {
    const std::string bild = Jpeg("info.jpg", 640, 480, {"-units", "PixelsPerInch", "-density", "72"});
    AEDesc antwort;
    AEInitializeDesc(&antwort);
    ASSERT_EQ(PasGetFileInfo(FileSandbox::Spec(bild), &antwort), noErr);
    const std::vector<std::string> t = ListenTexte(antwort);
    AEDisposeDesc(&antwort);
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0], "640");
    EXPECT_EQ(t[1], "480");
    EXPECT_EQ(t[2], "72.00");
    EXPECT_EQ(t[3], "72.00");
    EXPECT_NE(t[4].find("RGB"), std::string::npos) << t[4];
    EXPECT_EQ(t[5], "32");
    EXPECT_NE(t[6].find("JPEG"), std::string::npos) << t[6];

    const std::string text = box.Path("notes.txt");
    FileSandbox::Write(text, "just some words\n");
    EXPECT_EQ(PasGetFileInfo(FileSandbox::Spec(text), &antwort), -2);
    EXPECT_EQ(PasGetFileInfo(FileSandbox::Spec(box.Path("none.jpg")), &antwort), fnfErr);
}

// Lossless rotation by 90: the size turns, the pixels are those of a
// lossless transform, the folder holds no leftover; 45 is refused with
// the message and leaves the file as it was.
TEST_F(ScriptFileCommands, LosslessRotationTurnsTheFileInPlace) {
    const std::string bild = Jpeg("turn.jpg", 64, 48, {"-quality", "90"});
    const std::vector<UInt8> vorher = pvtool::Lesen(bild);
    const FSSpec spec = FileSandbox::Spec(bild);

    EXPECT_EQ(ARotateJPEGLossless(spec, 45), -1);
    EXPECT_EQ(G_ScriptResultStr.str(),
              "Angle value not allowed. Supported are 90, 180 and 270 for lossless JPEG rotation.");
    EXPECT_EQ(pvtool::Lesen(bild), vorher);

    const std::string original = box.Path("original.jpg");
    pvtool::Schreiben(original, vorher);
    ASSERT_EQ(ARotateJPEGLossless(spec, 90), noErr);
    EXPECT_EQ(Werkzeugzeile({kConvert, bild, "-format", "%wx%h", "info:"}), "48x64");
    const std::string erwartet = box.Path("expected.png");
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, original, "-rotate", "90", erwartet}));
    // Lossless on whole blocks: the decode equals the rotated decode up to
    // the decoder's rounding.
    std::string rmse;
    {
        pvtest::ProcessOptions o;
        o.out = pvtest::Stream::Null();
        o.err = pvtest::Stream::Capture();
        rmse = pvtest::RunProcess({kCompare, "-metric", "RMSE", bild, erwartet, "null:"}, o).err;
    }
    const double fehler = std::atof(rmse.substr(rmse.find('(') + 1).c_str());
    EXPECT_LT(fehler, 0.02) << rmse;
    if (pvtool::Vorhanden(kJpegtran)) {
        const std::string gedreht = box.Path("jpegtran.jpg");
        ASSERT_TRUE(pvtool::Ausfuehren({kJpegtran, "-rotate", "90", "-outfile", gedreht, original}));
        EXPECT_TRUE(pvtool::Ausfuehren({kCompare, "-metric", "AE", bild, gedreht, "null:"}))
            << "the same pixels as a lossless transform";
        fs::remove(gedreht);
    }

    std::vector<std::string> rest;
    for (const auto& e : fs::directory_iterator(box.Root()))
        if (e.is_regular_file()) rest.push_back(e.path().filename().string());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"expected.png", "original.jpg", "turn.jpg"}));
    EXPECT_EQ(ARotateJPEGLossless(FileSandbox::Spec(box.Path("gone.jpg")), 90) != noErr, true);
}

// Script slots 1 to 30 are the record's slots 0 to 29; other numbers
// change nothing and are refused; the alias folder is never touched.
TEST_F(ScriptFileCommands, MoveFolderSlotsCountFromOne) {
    Folderrec alt = *G_folderptr;
    for (AliasHandle& h : G_folderptr->Slideshowmovefolder) h = nullptr;
    Handle aliasordner = NewHandle(4);
    G_folderptr->Slideshowaliasfolder = aliasordner;

    Handle erster = NewHandle(8);
    EXPECT_EQ(PasSetMoveFolderAlias(1, erster), noErr);
    EXPECT_EQ(G_folderptr->Slideshowmovefolder[0], erster);
    Handle ersatz = NewHandle(8);
    EXPECT_EQ(PasSetMoveFolderAlias(1, ersatz), noErr) << "the old handle is disposed";
    EXPECT_EQ(G_folderptr->Slideshowmovefolder[0], ersatz);
    Handle letzter = NewHandle(8);
    EXPECT_EQ(PasSetMoveFolderAlias(30, letzter), noErr);
    EXPECT_EQ(G_folderptr->Slideshowmovefolder[29], letzter);
    for (SInt32 slot : {0, 31, -1}) EXPECT_EQ(PasSetMoveFolderAlias(slot, NewHandle(8)), paramErr) << slot;
    EXPECT_EQ(G_folderptr->Slideshowaliasfolder, aliasordner);
    for (int i = 1; i < 29; ++i) EXPECT_EQ(G_folderptr->Slideshowmovefolder[i], nullptr) << i;

    DisposeHandle(ersatz);
    DisposeHandle(letzter);
    DisposeHandle(aliasordner);
    *G_folderptr = alt;
}

// 'gdpx': the three texts of a DPX file; a file that is missing, cannot be
// read or is no DPX file answers a failure.
TEST_F(ScriptFileCommands, DpxMetadataAndItsFailures) {
    const std::string dpx = box.Path("frame.dpx");
    Machen(dpx, {"-size", "8x8", "xc:red", "-depth", "10"});
    AEDesc antwort;
    AEInitializeDesc(&antwort);
    ASSERT_EQ(PasGetDPXMetadata(FileSandbox::Spec(dpx), &antwort), noErr);
    EXPECT_EQ(ListenTexte(antwort).size(), 3u);
    AEDisposeDesc(&antwort);

    EXPECT_EQ(PasGetDPXMetadata(FileSandbox::Spec(box.Path("none.dpx")), &antwort), fnfErr);
    const std::string jpeg = Jpeg("frame.jpg", 8, 8);
    EXPECT_EQ(PasGetDPXMetadata(FileSandbox::Spec(jpeg), &antwort), -2);
    if (geteuid() != 0) {
        const std::string gesperrt = box.Path("locked.dpx");
        fs::copy_file(dpx, gesperrt);
        fs::permissions(gesperrt, fs::perms::none);
        EXPECT_NE(PasGetDPXMetadata(FileSandbox::Spec(gesperrt), &antwort), noErr);
        fs::permissions(gesperrt, fs::perms::owner_all);
    }
    EXPECT_EQ(antwort.descriptorType, typeNull);
}

// EXIF of a window needs an image window.
TEST_F(ScriptFileCommands, ExifOfAWindowThatIsNoImage) {
    AEDesc antwort;
    AEInitializeDesc(&antwort);
    EXPECT_EQ(PasGetEXIF(nullptr, 0x829A, &antwort, true), errAENoSuchObject);
    EXPECT_EQ(PasGetEXIFAsText(nullptr, &antwort), errAENoSuchObject);
    Rect r{40, 40, 100, 140};
    WindowRef fremd = NewCWindow(nullptr, &r, Str255("other"), false, 0, reinterpret_cast<WindowRef>(-1), false, 0);
    ASSERT_NE(fremd, nullptr);
    EXPECT_EQ(PasGetEXIF(fremd, 0x829A, &antwort, false), errAENoSuchObject);
    EXPECT_EQ(PasGetEXIFAsText(fremd, &antwort), errAENoSuchObject);
    EXPECT_EQ(antwort.descriptorType, typeNull);
    DisposeWindow(fremd);
}

// Path texts: POSIX paths as they stand, HFS paths from their volume's
// mount point; a file that is not there yet still gets its FSSpec.
TEST_F(ScriptFileCommands, PathTextsBecomeFSSpecs) {
    const std::string datei = box.Path("doc file.png");
    Png(datei);
    auto coerce = [](const std::string& text, FSSpec& spec) {
        Handle h = NewHandle(Size(text.size()));
        std::copy(text.begin(), text.end(), reinterpret_cast<char*>(*h));
        AEDesc d;
        AEInitializeDesc(&d);
        const SInt16 err = CoercePathTextToFSSpec(h, &d);
        DisposeHandle(h);
        if (d.descriptorType == typeFSS) {
            EXPECT_EQ(AEGetDescDataSize(&d), Size(sizeof(FSSpec)));
            AEGetDescData(&d, &spec, sizeof spec);
        }
        AEDisposeDesc(&d);
        return err;
    };
    auto pfad = [](const FSSpec& s) {
        std::string p;
        pv::files::SpecToPath(s, p);
        return p;
    };
    FSSpec spec{};
    ASSERT_EQ(coerce(datei, spec), noErr);
    EXPECT_EQ(pfad(spec), datei);

    std::string hfs = kPVVolumeName;
    for (const auto& teil : fs::path(datei).relative_path()) hfs += ":" + teil.string();
    spec = FSSpec{};
    ASSERT_EQ(coerce(hfs, spec), noErr) << hfs;
    EXPECT_EQ(pfad(spec), datei);

    spec = FSSpec{};
    EXPECT_EQ(coerce(box.Path("later.tif"), spec), fnfErr);
    EXPECT_EQ(pfad(spec), box.Path("later.tif"));
    const std::string lang(120, 'n');
    spec = FSSpec{};
    EXPECT_EQ(coerce(box.Path(lang + ".jpg"), spec), fnfErr);
    EXPECT_EQ(pfad(spec), box.Path(lang + ".jpg")) << "a long name is kept";

    EXPECT_EQ(coerce("No Such Volume:x:y", spec), nsvErr);
    EXPECT_EQ(coerce(hfs + "::x", spec), bdNamErr);
    EXPECT_EQ(coerce(std::string(kPVVolumeName) + ":tmp:..:etc", spec), bdNamErr);
    EXPECT_EQ(coerce(std::string(5000, 'a'), spec), bdNamErr);
}

}  // namespace

namespace {

// The preview picture 'PICT' 29876 of a file's resource fork: its frame's
// width and height (0, 0 when it has none).
std::pair<int, int> PreviewSize(const FSSpec& datei) {
    std::pair<int, int> groesse{0, 0};
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdPerm);
    if (ref == -1) return groesse;
    UseResFile(ref);
    if (Handle h = Get1Resource(FourCC("PICT"), 29876)) {
        if (GetHandleSize(h) >= 10) {
            const auto* b = reinterpret_cast<const UInt8*>(*h);
            auto wort = [&](int i) { return SInt16((b[i] << 8) | b[i + 1]); };
            groesse = {wort(8) - wort(4), wort(6) - wort(2)};
        }
        ReleaseResource(h);
    }
    CloseResFile(ref);
    UseResFile(vorher);
    return groesse;
}

// Icons from scripts: the preview size is kept within 40 to 500 pixels;
// the file gets its custom icon; a file that cannot be opened gives -1.
TEST_F(ScriptFileCommands, IconsAndPreviewsAtTheSizeAsked) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Savepreviewkind = 0;
    p.Savecreate256x256icons = 0;
    p.Savecreate512x512icons = 0;
    struct Fall {
        SInt32 groesse;
        std::pair<int, int> vorschau;
    };
    for (const Fall& f : {Fall{20, {40, 20}}, Fall{1000, {500, 250}}, Fall{300, {300, 150}}}) {
        const std::string pfad = box.Path("icon" + std::to_string(f.groesse) + ".png");
        Png(pfad, 600, 300);
        const FSSpec spec = FileSandbox::Spec(pfad);
        ASSERT_EQ(ACreateIcon(spec, true, f.groesse, false), noErr) << f.groesse;
        EXPECT_EQ(PreviewSize(spec), f.vorschau) << f.groesse;
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        EXPECT_NE(info.fdFlags & kHasCustomIcon, 0);
    }
    EXPECT_EQ(p.Savepreviewkind, 0) << "the settings are not changed";
    const std::string text = box.Path("words.txt");
    FileSandbox::Write(text, "no image here\n");
    EXPECT_EQ(ACreateIcon(FileSandbox::Spec(text), true, 100, false), -1);
    EXPECT_FALSE(G_scriptaktiv);
}

// Without a running show the remote commands other than start change
// nothing; notifications follow the switch.
TEST_F(ScriptFileCommands, RemoteCommandsWithoutAShow) {
    ASSERT_FALSE(PasSlideshowRunning());
    const SInt32 index = G_slideshowrec.Aktindex;
    const bool pausiert = G_slideshowrec.Pausiert;
    const double zoom = G_slideshowrec.Zoom;
    for (SInt32 aktion : {0, 1, 2, 4, 5, 7, -1}) RemoteSlideshow(aktion);
    EXPECT_EQ(G_slideshowrec.Aktindex, index);
    EXPECT_EQ(G_slideshowrec.Pausiert, pausiert);
    EXPECT_EQ(G_slideshowrec.Zoom, zoom);
    EXPECT_FALSE(PasSlideshowRunning());
    EXPECT_EQ(AStopSlidehow(), noErr);

    const bool vorher = G_shownotifications;
    ANotificationStatus(false);
    EXPECT_FALSE(G_shownotifications);
    ANotificationStatus(true);
    EXPECT_TRUE(G_shownotifications);
    G_shownotifications = vorher;
}

// The remote commands on a running show, as a script gives them: with no
// show and no file list the user chooses a folder and the show starts; 1
// and 2 step forwards and back, 0 pauses and resumes, 3 ends it; with a
// file list left 3 shows that list again without asking.
class ScriptRemoteShow : public ::testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        einstellungen_ = *G_slideshowsettingsptr;
        G_origingParameterPtr->Openformatselection = 1;
        G_slideshowsettingsptr->Toolfenster = 0;
        G_slideshowsettingsptr->Reihenfolge = 0;
        G_slideshowsettingsptr->Vollbild = 1;
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        G_slideshowspec = FSSpec();
        ordner_ = box_.Path("work/show");
        std::filesystem::create_directories(ordner_);
        for (const char* n : {"a.png", "b.png", "c.png"})
            ASSERT_TRUE(pvtool::Ausfuehren({kConvert, "-size", "8x6", "xc:red", ordner_ + "/" + n}));
    }
    void TearDown() override {
        Slideshowschliessen();
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        *G_origingParameterPtr = gespeichert_;
        *G_slideshowsettingsptr = einstellungen_;
        pv::ui::driver::Reset();
    }
    FileSandbox box_;
    std::string ordner_;
    Parameterrec gespeichert_{};
    Slideshowsettingsrec einstellungen_{};
};

TEST_F(ScriptRemoteShow, RemoteCommandsDriveARunningShow) {
    ASSERT_FALSE(PasSlideshowRunning());
    ASSERT_EQ(G_anfdateiptr, nullptr);
    pv::ui::driver::AnswerNextFileDialog(ordner_.c_str());
    RemoteSlideshow(3);
    ASSERT_TRUE(PasSlideshowRunning()) << "the chosen folder is shown";
    EXPECT_EQ(G_slideshowrec.Aktindex, 0);
    RemoteSlideshow(1);
    EXPECT_EQ(G_slideshowrec.Aktindex, 1) << "next";
    RemoteSlideshow(1);
    RemoteSlideshow(2);
    EXPECT_EQ(G_slideshowrec.Aktindex, 1) << "previous";
    const bool pausiert = G_slideshowrec.Pausiert;
    RemoteSlideshow(0);
    EXPECT_NE(G_slideshowrec.Pausiert, pausiert);
    RemoteSlideshow(0);
    EXPECT_EQ(G_slideshowrec.Pausiert, pausiert);
    RemoteSlideshow(7);
    EXPECT_TRUE(PasSlideshowRunning());
    RemoteSlideshow(3);
    EXPECT_FALSE(PasSlideshowRunning()) << "3 ends a running show";
    ASSERT_NE(G_anfdateiptr, nullptr) << "the list stays";
    // No file dialog answer is given: a question would end without a show.
    RemoteSlideshow(3);
    EXPECT_TRUE(PasSlideshowRunning()) << "the list left is shown again";
    EXPECT_EQ(AStopSlidehow(), noErr);
    EXPECT_FALSE(PasSlideshowRunning());
}

}  // namespace

namespace {

class ScriptWindowExif : public pvtest::ImageWindowsTest {
protected:
    // The JPEG at `pfad` opened into an image window.
    WindowRef Fenster(const std::string& pfad) {
        Bildrec* b = nullptr;
        EXPECT_TRUE(Bildladen(1, b, true, FileSandbox::Spec(pfad), false, 1, false, false, 0, 0, false, nullptr,
                              nullptr));
        if (!b) return nullptr;
        EXPECT_TRUE(Neuesbild(b, true, 0, true, false, 0, 0, kOeffnenmodusnormal, false, false));
        return b->Bildfenster;
    }
    static std::string Antwort(const AEDesc& d) {
        AEDesc t;
        AEInitializeDesc(&t);
        if (AECoerceDesc(&d, typeUTF8Text, &t) != noErr) return "<no text>";
        std::string s(static_cast<std::size_t>(AEGetDescDataSize(&t)), '\0');
        if (!s.empty()) AEGetDescData(&t, s.data(), Size(s.size()));
        AEDisposeDesc(&t);
        return s;
    }
    FileSandbox box_;
};

// A tag's value, or its name and value; an empty text for a tag the image
// lacks; the fixed answers for an image without EXIF; every line as name,
// tab, value and return.
TEST_F(ScriptWindowExif, TagsAndLinesOfTheWindowsImage) {
    if (!pvtool::Vorhanden(kExiftool)) GTEST_SKIP() << "exiftool missing";
    const std::string mit = box_.Path("exif.jpg");
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, "-size", "16x16", "xc:teal", mit}));
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-EXIF:Make=PixCam",
                                    "-EXIF:ExposureTime=1/125", mit}));
    const std::string ohne = box_.Path("plain.jpg");
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, "-size", "16x16", "xc:teal", "-strip", ohne}));

    WindowRef w = Fenster(mit);
    ASSERT_NE(w, nullptr);
    AEDesc d;
    AEInitializeDesc(&d);
    ASSERT_EQ(PasGetEXIF(w, SInt16(0x829A), &d, false), noErr);
    const std::string wert = Antwort(d);
    EXPECT_NE(wert.find("1/125"), std::string::npos) << wert;
    ASSERT_EQ(PasGetEXIF(w, SInt16(0x829A), &d, true), noErr);
    const std::string mitname = Antwort(d);
    EXPECT_GT(mitname.size(), wert.size() + 2);
    EXPECT_EQ(mitname.substr(mitname.size() - wert.size() - 2), ": " + wert);
    ASSERT_EQ(PasGetEXIF(w, SInt16(0x9286), &d, true), noErr);  // no user comment
    EXPECT_EQ(Antwort(d), "");
    ASSERT_EQ(PasGetEXIFAsText(w, &d), noErr);
    const std::string alles = Antwort(d);
    ASSERT_FALSE(alles.empty());
    EXPECT_EQ(alles.back(), '\r');
    EXPECT_NE(alles.find(mitname.substr(0, mitname.size() - wert.size() - 2) + "\t" + wert + "\r"), std::string::npos)
        << alles;

    WindowRef leer = Fenster(ohne);
    ASSERT_NE(leer, nullptr);
    ASSERT_EQ(PasGetEXIF(leer, SInt16(0x829A), &d, false), noErr);
    EXPECT_EQ(Antwort(d), "requested EXIF tag not available");
    ASSERT_EQ(PasGetEXIFAsText(leer, &d), noErr);
    EXPECT_EQ(Antwort(d), "the file contains no exif data");
    AEDisposeDesc(&d);
}

}  // namespace

namespace {

// The search of scripts: the application's own search of the home folder
// into one new browser (also when the settings ask for searches in a new
// browser), picture files only with the flag.
TEST_F(ScriptFileCommands, SearchFromAScriptFillsOneNewBrowser) {
    FileSandbox::Mkdir(box.Path("home/pics"));
    Png(box.Path("home/pics/needle one.png"));
    Png(box.Path("home/pics/other.png"));
    FileSandbox::Write(box.Path("home/pics/needle notes.txt"), "text\n");
    G_origingParameterPtr->Browsersearchinnewfolder = 1;
    const std::string text = "needle";
    PasSpotlightSearch(text.data(), SInt32(text.size()), true);
    EXPECT_EQ(G_origingParameterPtr->Browsersearchinnewfolder, 1);
    ASSERT_EQ(pvtest::OpenedBrowsers().size(), 1u);
    Browserrec* b = G_anfbrowserptr->Naechstes;
    while (b && !b->Eigenerrecord) b = b->Naechstes;
    ASSERT_NE(b, nullptr);
    std::vector<std::string> namen;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) namen.push_back(Str255(e->Dateiname).str());
    EXPECT_EQ(namen, (std::vector<std::string>{"needle one.png"}));
    pvtest::CloseOpenedBrowsers();
}

}  // namespace

namespace {

// A TIFF page appended from a script: the target has two pages, the first
// as it was; a source that is no TIFF appends nothing and says so.
TEST_F(ScriptFileCommands, TiffPagesAppendedFromAScript) {
    const std::string ziel = box.Path("book.tif"), seite = box.Path("page.tif");
    Machen(ziel, {"-size", "10x8", "xc:red", "-depth", "8", "-compress", "none"});
    Machen(seite, {"-size", "10x8", "xc:blue", "-depth", "8", "-compress", "none"});
    ASSERT_EQ(PasConcatTIFF(FileSandbox::Spec(seite), FileSandbox::Spec(ziel)), noErr);
    EXPECT_EQ(Seiten(ziel), 2);
    EXPECT_EQ(Werkzeugzeile({kConvert, ziel + "[1]", "-format", "%[fx:int(255*p{0,0}.r)],%[fx:int(255*p{0,0}.b)]",
                             "info:"}),
              "0,255");
    const std::string jpeg = Jpeg("page.jpg", 10, 8);
    EXPECT_NE(PasConcatTIFF(FileSandbox::Spec(jpeg), FileSandbox::Spec(ziel)), noErr);
    EXPECT_EQ(Seiten(ziel), 2);
    EXPECT_EQ(PasConcatTIFF(FileSandbox::Spec(box.Path("none.tif")), FileSandbox::Spec(ziel)), fnfErr);
}

}  // namespace

namespace {

// Comment, dates from the content, the EXIF preview and the resource fork
// of files changed from scripts, each judged by exiftool or the fork.
TEST_F(ScriptFileCommands, FileChangesFromScripts) {
    if (!pvtool::Vorhanden(kExiftool)) GTEST_SKIP() << "exiftool missing";
    // The comment goes into the JPEG.
    const std::string kommentiert = Jpeg("comment.jpg", 16, 16);
    const std::string text = "Über den Wolken";
    Handle h = NewHandle(Size(text.size()));
    std::copy(text.begin(), text.end(), reinterpret_cast<char*>(*h));
    EXPECT_EQ(AChangeComment(FileSandbox::Spec(kommentiert), h), noErr);
    EXPECT_EQ(Werkzeugzeile({kExiftool, "-s3", "-File:Comment", kommentiert}), text);
    EXPECT_EQ(AChangeComment(FileSandbox::Spec(box.Path("none.jpg")), h), fnfErr);
    DisposeHandle(h);

    // The capture date becomes the file's date; without one the answer is 1.
    const std::string datiert = Jpeg("dated.jpg", 16, 16);
    ASSERT_TRUE(pvtool::Ausfuehren(
        {kExiftool, "-q", "-overwrite_original", "-EXIF:DateTimeOriginal=2020:01:02 03:04:05", datiert}));
    EXPECT_EQ(ASetDateFromContent(FileSandbox::Spec(datiert)), 0);
    EXPECT_EQ(Werkzeugzeile({kExiftool, "-s3", "-d", "%Y:%m:%d %H:%M:%S", "-FileModifyDate", datiert}),
              "2020:01:02 03:04:05");
    EXPECT_EQ(ASetDateFromContent(FileSandbox::Spec(Jpeg("undated.jpg", 8, 8, {"-strip"}))), 1);

    // A turned JPEG is turned upright and its orientation reset.
    const std::string gedreht = Jpeg("turned.jpg", 32, 16);
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-n", "-EXIF:Orientation=6", gedreht}));
    EXPECT_EQ(PasRebuildEXIFPreview(FileSandbox::Spec(gedreht)), noErr);
    EXPECT_EQ(Werkzeugzeile({kExiftool, "-s3", "-n", "-Orientation", gedreht}), "1");
    EXPECT_EQ(Werkzeugzeile({kConvert, gedreht, "-format", "%wx%h", "info:"}), "16x32");

    // The resource fork goes, the data stays.
    const std::string gabel = Jpeg("fork.jpg", 8, 8);
    const std::vector<UInt8> daten = pvtool::Lesen(gabel);
    ASSERT_EQ(pv::files::WriteResourceFork(gabel, std::vector<UInt8>(300, 7)), noErr);
    EXPECT_EQ(PasRemoveResource(FileSandbox::Spec(gabel)), noErr);
    std::vector<UInt8> rest;
    pv::files::ReadResourceFork(gabel, rest);
    EXPECT_TRUE(rest.empty());
    EXPECT_EQ(pvtool::Lesen(gabel), daten);
    EXPECT_EQ(PasRemoveResource(FileSandbox::Spec(box.Path("none.jpg"))), fnfErr);
}

}  // namespace

namespace {

// A new image from the clipboard: its window, the image marked changed;
// an empty clipboard gives no window and a failure.
TEST_F(ScriptWindowExif, NewImageFromTheClipboard) {
    const std::string png = box_.Path("clip.png");
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, "-size", "9x7", "gradient:red-blue", "-depth", "8", png}));
    const std::vector<UInt8> daten = pvtool::Lesen(png);
    ClearCurrentScrap();
    ASSERT_EQ(PutScrapFlavor(kScrapRefNone, FourCC("PNGf"), 0, Size(daten.size()), daten.data()), noErr);
    G_origingParameterPtr->Vectorizescale = 1;
    WindowRef w = nullptr;
    ASSERT_EQ(ANewImageFromClipboard(w), 0);
    EXPECT_EQ(G_origingParameterPtr->Vectorizescale, 1) << "the setting comes back";
    ASSERT_NE(w, nullptr);
    Bildrec* bild = nullptr;
    ASSERT_TRUE(Bildfenstersuchen(bild, w));
    EXPECT_EQ(bild->Bildbreite, 9);
    EXPECT_EQ(bild->Bildhoehe, 7);
    EXPECT_TRUE(bild->Bildveraendert);

    ClearCurrentScrap();
    WindowRef keins = reinterpret_cast<WindowRef>(1);
    // 1, or the alert the paste raised as the script's error with its text.
    const SInt16 leer = ANewImageFromClipboard(keins);
    EXPECT_TRUE(leer == 1 || (leer == -1 && !G_ScriptResultStr.empty())) << leer;
    EXPECT_EQ(keins, nullptr);
    EXPECT_FALSE(G_scriptaktiv);
}

}  // namespace

namespace {

// The caps of the IPTC lists: a 'sipt' item is cut to 255 bytes at a
// character boundary, and a joined 'gipt' list stops before the item that
// would pass 10,240 bytes.
TEST_F(ScriptFileCommands, IptcListsKeepTheirCaps) {
    const std::string bild = Jpeg("caps.jpg", 8, 8);
    const FSSpec spec = FileSandbox::Spec(bild);
    std::string lang;
    for (int i = 0; i < 200; ++i) lang += "\xC3\xA9";  // 400 bytes of "é"
    std::vector<std::string> items(18);
    items[17] = lang;
    for (int i = 0; i < 60; ++i) items[17] += ";" + std::string(199, char('a' + i % 26)) + std::to_string(i % 10);
    AEDescList liste = TextListe(items);
    ASSERT_EQ(PasSetFileIPTC(spec, &liste), noErr);
    AEDisposeDesc(&liste);
    AEDesc antwort;
    AEInitializeDesc(&antwort);
    ASSERT_EQ(PasGetFileIPTC(spec, &antwort), noErr);
    const std::vector<std::string> t = ListenTexte(antwort);
    AEDisposeDesc(&antwort);
    ASSERT_EQ(t.size(), 24u);
    const std::string& woerter = t[17];
    EXPECT_LE(woerter.size(), 10240u);
    const std::string erstes = woerter.substr(0, woerter.find(';'));
    EXPECT_EQ(erstes, lang.substr(0, 254)) << "cut at a character boundary";
    // 254 + 49 items of 200 bytes and their separators fit; the next does not.
    EXPECT_EQ(std::count(woerter.begin(), woerter.end(), ';'), 49);
    EXPECT_EQ(woerter.back(), '8');
}

}  // namespace
