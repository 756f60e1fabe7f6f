// Lossless JPEG file operations and the EXIF orientation repair, judged by
// the independent tools: jpegtran makes the reference transformations and
// crops, djpeg and ImageMagick decode, exiftool reads the tags back.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../fileio/save_test_support.h"
#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/JpegLossless.h"
#include "formats/tiffjpeg/JpegLosslessDetail.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "metadata/Exif.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Files.h"
#include "platform/files/WriteFailure.h"
#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "foundation/Aliases.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using pvtest::FileSandbox;

constexpr const char* kCjpeg = "/usr/bin/cjpeg";
constexpr const char* kDjpeg = "/usr/bin/djpeg";
constexpr const char* kJpegtran = "/usr/bin/jpegtran";
constexpr const char* kExiftool = "/usr/bin/exiftool";

bool ToolsPresent() {
    for (const char* t : {kCjpeg, kDjpeg, kJpegtran, kExiftool, pvtool::kConvert})
        if (!pvtool::Vorhanden(t)) return false;
    return true;
}

// The jpegtran options of each transform code.
struct Transformation {
    SInt32 code;
    std::vector<std::string> jpegtran;
};
const Transformation kTransformationen[] = {
    {0, {}},
    {-1, {"-flip", "horizontal"}},
    {180, {"-rotate", "180"}},
    {-2, {"-flip", "vertical"}},
    {-3, {"-transpose"}},
    {90, {"-rotate", "90"}},
    {-4, {"-transverse"}},
    {270, {"-rotate", "270"}},
};

class JpegLossless : public pvtest::SaveFixture {
protected:
    void SetUp() override {
        pvtest::SaveFixture::SetUp();
        if (!ToolsPresent()) GTEST_SKIP() << "cjpeg, djpeg, jpegtran, exiftool or convert missing";
    }

    // A JPEG of the test pattern with the chroma sampling ("2x2" or "1x1"),
    // an EXIF orientation (0: none), a maker and a comment.
    std::string Jpeg(const std::string& name, int w, int h, const char* sampling, int orientation = 0) {
        FileSandbox::Write(Pfad("pattern.ppm"),
                           "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" +
                               pvtest::Musterrgb(0, 0, w, h));
        const std::string datei = Pfad(name);
        EXPECT_TRUE(pvtool::Ausfuehren({kCjpeg, "-quality", "90", "-sample", sampling, Pfad("pattern.ppm")}, datei));
        std::filesystem::remove(Pfad("pattern.ppm"));
        if (orientation > 0)
            EXPECT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-Make=Lenscraft",
                                            "-Comment=keep me", "-Orientation#=" + std::to_string(orientation),
                                            datei}));
        return datei;
    }
    // What jpegtran makes of the file with the options (and -trim).
    std::string Jpegtran(const std::string& datei, std::vector<std::string> optionen, bool trim = true) {
        std::vector<std::string> args{kJpegtran, "-copy", "all"};
        args.insert(args.end(), optionen.begin(), optionen.end());
        if (trim) args.push_back("-trim");
        args.push_back(datei);
        const std::string ziel = datei + ".ref";
        EXPECT_TRUE(pvtool::Ausfuehren(args, ziel));
        return ziel;
    }
    // The decoded pixels (PNM from djpeg).
    static std::string Pixel(const std::string& datei) {
        std::string pnm;
        EXPECT_TRUE(pvtool::Ausfuehren({kDjpeg, "-pnm", datei}, &pnm)) << datei;
        return pnm;
    }
    static std::string Tag(const std::string& datei, const std::string& tag) {
        std::string out;
        pvtool::Ausfuehren({kExiftool, "-n", "-s", "-s", "-s", "-" + tag, datei}, &out);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
    // Several tags in one run, in the order asked, one line each.
    static std::string Tags(const std::string& datei, const std::vector<std::string>& tags) {
        std::vector<std::string> args{kExiftool, "-n", "-s", "-s", "-s"};
        for (const std::string& t : tags) args.push_back("-" + t);
        args.push_back(datei);
        std::string out;
        pvtool::Ausfuehren(args, &out);
        return out;
    }
    // Names in the work folder.
    std::vector<std::string> Dateien() const {
        std::vector<std::string> namen;
        for (const auto& e : std::filesystem::directory_iterator(ordner)) namen.push_back(e.path().filename());
        std::sort(namen.begin(), namen.end());
        return namen;
    }
};

// Every one of the eight orientations, at sizes that are not whole blocks,
// with 4:2:0 and 4:4:4 sampling, gives jpegtran's pixels (partial edge
// blocks that would have to move to the top or left are dropped, as
// jpegtran -trim drops them).
TEST_F(JpegLossless, EveryTransformGivesJpegtransPixels) {
    struct Quelle {
        int w, h;
        const char* sampling;
    };
    const Quelle quellen[] = {{37, 23, "2x2"}, {37, 23, "1x1"}, {48, 32, "2x2"}, {50, 40, "2x1"}};
    for (const Quelle& q : quellen) {
        const std::string quelle = Jpeg("q.jpg", q.w, q.h, q.sampling);
        const std::vector<UInt8> ein = pvtool::Lesen(quelle);
        for (const Transformation& t : kTransformationen) {
            SCOPED_TRACE(testing::Message() << q.w << "x" << q.h << " " << q.sampling << " code " << t.code);
            std::vector<UInt8> aus(ein.size() * 2 + 65536);
            SInt32 laenge = SInt32(aus.size());
            ASSERT_EQ(0, PrvJpegLosslessTransform(ein.data(), SInt32(ein.size()), aus.data(), laenge, t.code));
            aus.resize(std::size_t(laenge));
            pvtool::Schreiben(Pfad("ours.jpg"), aus);
            const std::string ref = Jpegtran(quelle, t.jpegtran);
            EXPECT_EQ(Pixel(Pfad("ours.jpg")), Pixel(ref));
        }
    }
}

// Turning a file in place: the pixels are jpegtran's, the orientation is 1
// in IFD0 and IFD1, the thumbnail shows the turned picture, the maker and
// comment stay, and the long Unicode name, type and creator, the resource
// fork and both dates are kept; nothing else is left in the folder.
TEST_F(JpegLossless, RotationInPlaceKeepsNameDateAndMetadataAndResetsOrientation) {
    const std::string name = "Ünïcödé Ürlaubsbild mit einem sehr langen Namen – über sechzig Zeichen lang.jpg";
    const std::string datei = Jpeg(name, 100, 75, "2x2", 6);
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-IFD1:Orientation#=6", datei}));
    const std::string ref = Jpegtran(datei, {"-rotate", "90"});
    const std::vector<UInt8> fork{0, 0, 1, 0, 'p', 'v', 'f', 'k'};
    ASSERT_EQ(pv::files::WriteResourceFork(datei, fork), noErr);

    FSSpec spec = FileSandbox::Spec(datei);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    info.fdType = FourCC("JPEG");
    info.fdCreator = FourCC("Abcd");
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    ASSERT_EQ(Setfilecreationmodificationdate(spec, 3000000000u, 3100000000u), noErr);
    UInt32 erstellt = 0, geaendert = 0;
    ASSERT_EQ(Getfilecreationmodificationdate(spec, erstellt, geaendert), noErr);
    ASSERT_EQ(erstellt, 3000000000u);
    ASSERT_EQ(Rotatejpeg(spec, kJpegDrehen90), noErr);
    EXPECT_EQ(Pixel(datei), Pixel(ref));
    FInfo danach{};
    ASSERT_EQ(FSpGetFInfo(&spec, &danach), noErr);
    EXPECT_EQ(danach.fdCreator, FourCC("Abcd"));
    UInt32 erstellt2 = 0, geaendert2 = 0;
    ASSERT_EQ(Getfilecreationmodificationdate(spec, erstellt2, geaendert2), noErr);
    EXPECT_EQ(erstellt2, erstellt);
    EXPECT_EQ(geaendert2, geaendert);
    EXPECT_EQ(Tags(datei, {"IFD0:Orientation", "IFD1:Orientation", "Make", "Comment"}), "1\n1\nLenscraft\nkeep me\n");
    // The new thumbnail is upright like the pixels: taller than wide.
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-b", "-ThumbnailImage", datei}, Pfad("thumb.jpg")));
    pvtest::Rgbbild daumen;
    ASSERT_TRUE(pvtest::Lesen(Pfad("thumb.jpg"), daumen));
    EXPECT_LT(daumen.breite, daumen.hoehe);
    std::filesystem::remove(Pfad("thumb.jpg"));
    std::filesystem::remove(ref);
    std::vector<UInt8> gelesen;
    ASSERT_EQ(pv::files::ReadResourceFork(datei, gelesen), noErr);
    EXPECT_EQ(gelesen, fork);
    EXPECT_EQ(Dateien(), (std::vector<std::string>{"._" + name, name}));
}

// Failures leave the file exactly as it was and nothing beside it.
TEST_F(JpegLossless, FailedRotationLeavesTheFileUntouched) {
    const std::string text = Pfad("notes.jpg");
    FileSandbox::Write(text, "this is not a JPEG file at all");
    FSSpec spec = FileSandbox::Spec(text);
    EXPECT_EQ(Rotatejpeg(spec, kJpegDrehen180), -1);
    EXPECT_EQ(FileSandbox::Read(text), "this is not a JPEG file at all");

    FSSpec fehlt = FileSandbox::Spec(Pfad("missing.jpg"));
    EXPECT_NE(Rotatejpeg(fehlt, kJpegDrehen90), noErr);

    // The disk runs full while the turned data is written.
    const std::string datei = Jpeg("full.jpg", 64, 48, "2x2", 6);
    const std::string vorher = FileSandbox::Read(datei);
    FSSpec voll = FileSandbox::Spec(datei);
    pv::files::InjectWriteFailureAfter(100);
    EXPECT_NE(Rotatejpeg(voll, kJpegDrehen90), noErr);
    pv::files::ClearWriteFailureInjection();
    EXPECT_EQ(FileSandbox::Read(datei), vorher);
    EXPECT_EQ(Dateien(), (std::vector<std::string>{"full.jpg", "notes.jpg"}));

    // A folder that takes no new file. Root writes anyway, so as root the
    // rotation runs in a child process under another user.
    const std::string gesperrt = Pfad("locked");
    FileSandbox::Mkdir(gesperrt);
    std::filesystem::copy_file(datei, gesperrt + "/x.jpg");
    chmod(gesperrt.c_str(), 0555);
    FSSpec s = FileSandbox::Spec(gesperrt + "/x.jpg");
    if (geteuid() != 0) {
        EXPECT_NE(Rotatejpeg(s, kJpegDrehen90), noErr);
    } else {
        chmod(box.Root().c_str(), 0755);
        chmod(ordner.c_str(), 0755);
        const pid_t kind = fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
            _exit(Rotatejpeg(s, kJpegDrehen90) != noErr ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(kind, &status, 0), kind);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) != 77) EXPECT_EQ(WEXITSTATUS(status), 0) << "the rotation reported success";
        chmod(box.Root().c_str(), 0700);
    }
    EXPECT_EQ(FileSandbox::Read(gesperrt + "/x.jpg"), vorher);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(gesperrt), std::filesystem::directory_iterator()),
              1);
    chmod(gesperrt.c_str(), 0755);
}

// Crops snap to whole blocks as jpegtran -crop does; a crop onto the source
// replaces it; "save creator kind" 2 gives the cropped file the chosen creator.
TEST_F(JpegLossless, CropMatchesJpegtranAndMayReplaceItsSource) {
    const std::string quelle = Jpeg("src.jpg", 100, 75, "2x2", 1);
    const std::string original = FileSandbox::Read(quelle);
    struct Fall {
        SInt32 x, y, w, h;
    };
    int n = 0;
    for (const Fall& f : {Fall{16, 16, 40, 30}, Fall{21, 5, 20, 10}, Fall{3, 9, 30, 60}}) {
        const std::string spec = std::to_string(f.w) + "x" + std::to_string(f.h) + "+" + std::to_string(f.x) + "+" +
                                 std::to_string(f.y);
        SCOPED_TRACE(spec);
        const std::string ziel = Pfad("crop" + std::to_string(n++) + ".jpg");
        ASSERT_TRUE(Jpeglosslesscrop(nullptr, FileSandbox::Spec(quelle), FileSandbox::Spec(ziel), 1, nullptr, f.x,
                                     f.y, f.w, f.h));
        const std::string ref = Jpegtran(quelle, {"-crop", spec}, false);
        EXPECT_EQ(Pixel(ziel), Pixel(ref));
        std::filesystem::remove(ref);
    }

    EXPECT_EQ(FileSandbox::Read(quelle), original) << "crops to other files leave the source alone";

    G_origingParameterPtr->Savecreatorkind = 2;
    G_origingParameterPtr->Savecreator = FourCC("Abcd");
    const std::string vorher = Pixel(Pfad("crop0.jpg"));
    ASSERT_TRUE(Jpeglosslesscrop(nullptr, FileSandbox::Spec(quelle), FileSandbox::Spec(quelle), 1, nullptr, 16, 16,
                                 40, 30));
    EXPECT_EQ(Pixel(quelle), vorher);
    FInfo info{};
    const FSSpec s = FileSandbox::Spec(quelle);
    ASSERT_EQ(FSpGetFInfo(&s, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("JPEG"));
    EXPECT_EQ(info.fdCreator, FourCC("Abcd"));
    G_origingParameterPtr->Savecreatorkind = 0;

    // A rectangle outside the picture writes nothing.
    EXPECT_FALSE(Jpeglosslesscrop(nullptr, FileSandbox::Spec(quelle), FileSandbox::Spec(Pfad("none.jpg")), 1,
                                  nullptr, 500, 500, 10, 10));
    EXPECT_FALSE(FileSandbox::Exists(Pfad("none.jpg")));
    for (const std::string& name : Dateien()) EXPECT_EQ(name.find("_tmp"), std::string::npos) << name;
}

// With "save jpeg lossless copy metadata" the crop of an image's selection
// carries the image's metadata as the save settings select (its own comment
// instead of the file's, EXIF with a new thumbnail), not the source's.
TEST_F(JpegLossless, CropOfASelectionCarriesTheImagesMetadata) {
    const std::string quelle = Jpeg("camera.jpg", 64, 48, "2x2", 1);
    Bildrec* b = Bild(64, 48, FourCC("JPEG"));
    b->Dateispec = FileSandbox::Spec(quelle);
    b->Markierungsrect = PrvLongRect{8, 8, 40, 32};
    ExifReadFromFile(b->Dateispec, b->Exifdaten);
    ASSERT_NE(b->Exifdaten, nullptr);
    const std::string text = "the image's own comment";
    b->Kommentarhdl = NewHandle(Size(text.size()));
    std::copy(text.begin(), text.end(), *b->Kommentarhdl);
    G_origingParameterPtr->Savejpeglosslesscopymetadata = 1;
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegkommentar, 1);
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegexif, 1);
    Speicherwortsetzen(*G_saveprefsptr, kSpJpegexifminiatur, 1);

    const std::string ziel = Pfad("part.jpg");
    ASSERT_TRUE(Jpeglosslesscrop(b, b->Dateispec, FileSandbox::Spec(ziel), 1, nullptr, 0, 0, 0, 0));
    const std::string ref = Jpegtran(quelle, {"-crop", "32x24+8+8"}, false);
    EXPECT_EQ(Pixel(ziel), Pixel(ref));
    std::string kommentare;
    pvtool::Ausfuehren({kExiftool, "-a", "-s", "-s", "-s", "-Comment", ziel}, &kommentare);
    EXPECT_EQ(kommentare, text + "\n");
    EXPECT_EQ(Tag(ziel, "Make"), "Lenscraft");
    EXPECT_FALSE(Tag(ziel, "ThumbnailLength").empty());
    DisposeHandle(b->Kommentarhdl);
    b->Kommentarhdl = nullptr;
    ExifDisposeInfo(b->Exifdaten);
    G_origingParameterPtr->Savejpeglosslesscopymetadata = 0;
}

// A second orientation tag in IFD0 goes, the one left says 1, the pixels
// stay, and the file gets a thumbnail.
TEST_F(JpegLossless, DuplicateOrientationTagsAreRemoved) {
    const std::string datei = Jpeg("twice.jpg", 40, 24, "2x2");
    const std::string pixel = Pixel(datei);
    ExifInfo* info = nullptr;
    ExifAllocInfo(info);
    ExifAppendStringTag(info, kExifIfd0, 271, "Lenscraft");
    ExifAppendShortTag(info, kExifIfd0, 274, 1);
    ExifAppendShortTag(info, kExifIfd0, 274, 6);
    SInt32 laenge = 0;
    UInt8* block = ExifBuildBlock(info, laenge, nullptr, 0, 0, 0, 1, 1, 0);
    ExifDisposeInfo(info);
    ASSERT_NE(block, nullptr);
    Jpegmetadatenargumente a;
    a.datei = FileSandbox::Spec(datei);
    a.exif = block;
    a.exiflaenge = laenge;
    a.dateityp = FourCC("JPEG");
    ASSERT_EQ(Metadateninjpegdateieinfuegen(a), noErr);
    std::free(block);
    std::string beide;
    pvtool::Ausfuehren({kExiftool, "-a", "-n", "-s", "-s", "-s", "-IFD0:Orientation", datei}, &beide);
    ASSERT_EQ(beide, "1\n6\n");

    Doremovedoubletags(FileSandbox::Spec(datei));
    std::string eine;
    pvtool::Ausfuehren({kExiftool, "-a", "-n", "-s", "-s", "-s", "-IFD0:Orientation", datei}, &eine);
    EXPECT_EQ(eine, "1\n");
    EXPECT_EQ(Tag(datei, "Make"), "Lenscraft");
    EXPECT_EQ(Pixel(datei), pixel);
    EXPECT_FALSE(Tag(datei, "ThumbnailLength").empty());
}

// An image turned upright by its EXIF orientation when it was opened: its
// selection is cut from the right place of the file and turned the same way,
// so the saved part shows what was selected (ImageMagick judges, with the
// orientation applied). A size that fits the file in no way is refused.
TEST_F(JpegLossless, SelectionOfAnImageTurnedOnOpeningIsCutWhereItWasSelected) {
    G_origingParameterPtr->Openrotateuponexif = 1;
    for (int orientation : {6, 3, 7}) {
        SCOPED_TRACE(orientation);
        const std::string quelle = Jpeg("turned.jpg", 64, 48, "1x1", orientation);
        Bildrec* b = nullptr;
        ASSERT_TRUE(Bildladen(1, b, true, FileSandbox::Spec(quelle), false, 1, false, false, 0, 0, false, nullptr,
                              nullptr));
        ASSERT_NE(b, nullptr);
        const bool quer = orientation >= 5;
        EXPECT_EQ(b->Bildbreite, quer ? 48 : 64);
        b->Markierungsrect = PrvLongRect{8, 16, 24, 40};
        const std::string ziel = Pfad("cut.jpg");
        const bool ok = Jpeglosslesscrop(b, b->Dateispec, FileSandbox::Spec(ziel), 1, nullptr, 0, 0, 0, 0);
        Fensterinhaltloeschen(b);
        ASSERT_TRUE(ok);
        std::string erwartet;
        ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, quelle, "-auto-orient", "+repage", "-crop", "16x24+8+16",
                                      "+repage", "-depth", "8", "rgb:-"},
                                     erwartet));
        pvtest::Rgbbild gelesen;
        ASSERT_TRUE(pvtest::Lesen(ziel, gelesen));
        EXPECT_EQ(gelesen.breite, 16);
        EXPECT_EQ(gelesen.hoehe, 24);
        ASSERT_EQ(gelesen.rgb.size(), erwartet.size());
        int abweichung = 0;
        for (std::size_t i = 0; i < erwartet.size(); ++i)
            abweichung = std::max(abweichung, std::abs(int(UInt8(erwartet[i])) - int(UInt8(gelesen.rgb[i]))));
        EXPECT_LE(abweichung, 3);
        EXPECT_EQ(Tag(ziel, "Orientation"), quer || orientation == 3 ? "1" : "");
    }
    Bildrec* c = Bild(30, 30, FourCC("JPEG"));
    c->Dateispec = FileSandbox::Spec(Pfad("turned.jpg"));
    c->Markierungsrect = PrvLongRect{0, 0, 8, 8};
    EXPECT_FALSE(Jpeglosslesscrop(c, c->Dateispec, FileSandbox::Spec(Pfad("no.jpg")), 1, nullptr, 0, 0, 0, 0));
    EXPECT_FALSE(FileSandbox::Exists(Pfad("no.jpg")));
}

// Data after the end of the JPEG stream: the stream alone goes into
// "<first 22 characters>(fix).jpg"; the file stays; a file without such data
// gets no repair.
TEST_F(JpegLossless, LengthRepairWritesTheStreamBesideTheFile) {
    const std::string sauber = Jpeg("clean.jpg", 40, 30, "2x2");
    const std::string name = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters, no extension
    std::string lang = FileSandbox::Read(sauber) + std::string(5000, 'x');
    FileSandbox::Write(Pfad(name), lang);
    Fixjpegfilelength(FileSandbox::Spec(Pfad(name)));
    const std::string fix = Pfad("abcdefghijklmnopqrstuv(fix).jpg");
    ASSERT_TRUE(FileSandbox::Exists(fix));
    EXPECT_LT(FileSandbox::Read(fix).size(), lang.size() - 4000);
    EXPECT_EQ(Pixel(fix), Pixel(sauber));
    EXPECT_EQ(FileSandbox::Read(Pfad(name)), lang);

    Fixjpegfilelength(FileSandbox::Spec(sauber));
    EXPECT_EQ(Dateien(), (std::vector<std::string>{"abcdefghijklmnopqrstuv(fix).jpg", name, "clean.jpg"}));

    // A name in another script (known by a stand-in name): its own first 22
    // characters, not the stand-in's.
    std::string kyrillisch;
    for (int i = 0; i < 25; ++i) kyrillisch += "\xD0\x96";  // 25 characters of 2 bytes
    FileSandbox::Write(Pfad(kyrillisch + ".jpg"), lang);
    Fixjpegfilelength(FileSandbox::Spec(Pfad(kyrillisch + ".jpg")));
    const std::string fremd = Pfad(kyrillisch.substr(0, 44) + "(fix).jpg");
    ASSERT_TRUE(FileSandbox::Exists(fremd));
    EXPECT_EQ(Pixel(fremd), Pixel(sauber));
}

// The preview rebuild turns or mirrors the pixels of orientations 2 to 8
// so that the file shows upright with orientation 1: the result is what
// ImageMagick shows for the original with its orientation applied, and the
// pixels are jpegtran's for the same transform. Mirrored orientations are
// mirrored back, not just turned (which would show them mirrored). Files
// named .jpeg and .jpe are handled like .jpg.
TEST_F(JpegLossless, PreviewRebuildTurnsEveryOrientationUpright) {
    struct Fall {
        int orientation;
        std::vector<std::string> jpegtran;
        const char* name;
    };
    const Fall faelle[] = {{2, {"-flip", "horizontal"}, "turn.JPG"}, {3, {"-rotate", "180"}, "turn.jpeg"},
                           {4, {"-flip", "vertical"}, "turn.JPG"},   {5, {"-transpose"}, "turn.jpe"},
                           {6, {"-rotate", "90"}, "turn.JPG"},       {7, {"-transverse"}, "turn.JPG"},
                           {8, {"-rotate", "270"}, "turn.JPEG"}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.orientation);
        const std::string datei = Jpeg(f.name, 48, 32, "1x1", f.orientation);
        // ImageMagick judges the orientations that mirror; jpegtran's pixels all.
        const bool urteil = f.orientation == 2 || f.orientation == 4 || f.orientation == 5 || f.orientation == 7;
        std::string aufrecht;
        if (urteil)
            ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, datei, "-auto-orient", "-depth", "8", "rgb:-"}, aufrecht));
        const std::string ref = Jpegtran(datei, f.jpegtran);
        SInt32 o = 0;
        Jpegexiforientationholen(FileSandbox::Spec(datei), o);
        EXPECT_EQ(o, f.orientation);

        Dorecreateexifpreview(FileSandbox::Spec(datei));
        EXPECT_EQ(Pixel(datei), Pixel(ref));
        EXPECT_EQ(Tag(datei, "Orientation"), "1");
        Jpegexiforientationholen(FileSandbox::Spec(datei), o);
        EXPECT_EQ(o, 1);
        if (urteil) {
            pvtest::Rgbbild gezeigt;
            ASSERT_TRUE(pvtest::Lesen(datei, gezeigt));
            EXPECT_EQ(gezeigt.breite, f.orientation >= 5 ? 32 : 48);
            ASSERT_EQ(gezeigt.rgb.size(), aufrecht.size());
            int abweichung = 0;
            for (std::size_t i = 0; i < aufrecht.size(); ++i)
                abweichung = std::max(abweichung, std::abs(int(UInt8(aufrecht[i])) - int(UInt8(gezeigt.rgb[i]))));
            EXPECT_LE(abweichung, 3);
        }
        EXPECT_FALSE(Tag(datei, "ThumbnailLength").empty());
        std::filesystem::remove(ref);
        EXPECT_EQ(Dateien(), std::vector<std::string>{f.name}) << "no sidecar, no temporary file";
        std::filesystem::remove(datei);
    }
}

// Orientations outside 1 to 8, and names the rebuild does not handle,
// leave the file as it was.
TEST_F(JpegLossless, PreviewRebuildLeavesOtherFilesAlone) {
    for (const auto& [name, orientation] : {std::pair<std::string, int>{"odd.jpg", 9}, {"photo.jfif", 6},
                                            {"photo", 6}}) {
        SCOPED_TRACE(name);
        const std::string datei = Jpeg(name, 40, 24, "2x2", orientation);
        const std::string vorher = FileSandbox::Read(datei);
        Dorecreateexifpreview(FileSandbox::Spec(datei));
        EXPECT_EQ(FileSandbox::Read(datei), vorher);
    }
    SInt32 o = 0;
    FileSandbox::Write(Pfad("p.png"), "\x89PNG\r\n\x1a\n");
    Jpegexiforientationholen(FileSandbox::Spec(Pfad("p.png")), o);
    EXPECT_EQ(o, -1);
}

// The temporary thumbnail shows the pixels as stored even where opening
// turns images by their orientation; removing the EXIF thumbnail works
// through the metadata tool.
TEST_F(JpegLossless, TemporaryThumbnailIsAsStoredAndTheThumbnailCanGo) {
    G_origingParameterPtr->Openrotateuponexif = 1;
    const std::string datei = Jpeg("wide.jpg", 120, 60, "2x2", 6);
    FSSpec daumen{};
    ASSERT_EQ(Gettemporyjpegthumb(FileSandbox::Spec(datei), daumen), noErr);
    std::string pfad;
    ASSERT_EQ(pv::files::SpecToPath(daumen, pfad), noErr);
    pvtest::Rgbbild bild;
    ASSERT_TRUE(pvtest::Lesen(pfad, bild));
    EXPECT_GT(bild.breite, bild.hoehe);
    EXPECT_LE(bild.breite, 200);
    std::filesystem::remove(pfad);
    EXPECT_EQ(G_origingParameterPtr->Openrotateuponexif, 1);

    FileSandbox::Write(Pfad("bad.jpg"), "no picture");
    EXPECT_EQ(Gettemporyjpegthumb(FileSandbox::Spec(Pfad("bad.jpg")), daumen), -1);

    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-ThumbnailImage<=" + datei, datei}));
    ASSERT_FALSE(Tag(datei, "ThumbnailLength").empty());
    bool erfolg = false;
    Doremoveexifthumbnail(FileSandbox::Spec(datei), erfolg);
    EXPECT_TRUE(erfolg);
    EXPECT_TRUE(Tag(datei, "ThumbnailLength").empty());
}

// The byte-level reset of the orientation in either byte order, and the
// in-memory record's reset.
TEST_F(JpegLossless, OrientationResetInBothByteOrders) {
    for (const char* ordnung : {"Little-endian", "Big-endian"}) {
        SCOPED_TRACE(ordnung);
        const std::string datei = Pfad("o.jpg");
        Jpeg("o.jpg", 16, 16, "1x1");
        ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original",
                                        std::string("-ExifByteOrder=") + ordnung,
                                        "-Orientation#=8", "-Make=Lenscraft", datei}));
        std::vector<UInt8> daten = pvtool::Lesen(datei);
        EXPECT_TRUE(pv::jpeg::detail::ResetExifOrientation(daten));
        EXPECT_FALSE(pv::jpeg::detail::ResetExifOrientation(daten));
        pvtool::Schreiben(datei, daten);
        EXPECT_EQ(Tag(datei, "Orientation"), "1");
        EXPECT_EQ(Tag(datei, "Make"), "Lenscraft");

        Bildrec* b = Bild(4, 4, FourCC("JPEG"));
        ExifReadFromFile(FileSandbox::Spec(datei), b->Exifdaten);
        ASSERT_NE(b->Exifdaten, nullptr);
        ExifSetTagValue(b->Exifdaten, kExifIfd0, 274, 8);
        Exiforientationzuruecksetzen(b);
        UInt32 wert = 0;
        EXPECT_TRUE(ExifGetTagLong(b->Exifdaten, kExifIfd0, 274, wert));
        EXPECT_EQ(wert, 1u);
        EXPECT_FALSE(ExifHasTag(b->Exifdaten, kExifIfd1, 274));
        ExifDisposeInfo(b->Exifdaten);
    }
    // Cut-off and foreign data is left alone.
    std::vector<UInt8> kurz{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x40, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I'};
    const std::vector<UInt8> vorher = kurz;
    EXPECT_FALSE(pv::jpeg::detail::ResetExifOrientation(kurz));
    EXPECT_EQ(kurz, vorher);
}

// The size from the first frame header, baseline or progressive (made by
// jpegtran); cut-off data and foreign data give 0 x 0. The header reader of
// a file agrees.
TEST_F(JpegLossless, SizeFromJpegDataAndFile) {
    const std::string baseline = Jpeg("b.jpg", 37, 23, "2x2", 6);
    ASSERT_TRUE(pvtool::Ausfuehren({kJpegtran, "-progressive", baseline}, Pfad("p.jpg")));
    const std::vector<UInt8> b = pvtool::Lesen(baseline), p = pvtool::Lesen(Pfad("p.jpg"));
    struct Fall {
        const char* name;
        std::vector<UInt8> daten;
        SInt32 w, h;
    };
    std::vector<UInt8> kurz(b.begin(), b.begin() + 40);
    const Fall faelle[] = {
        {"baseline with EXIF", b, 37, 23},
        {"progressive", p, 37, 23},
        {"cut off before the frame", kurz, 0, 0},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a'}, 0, 0},
        {"segment length below 2", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xC0}, 0, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        SInt32 w = -1, h = -1;
        Getjpegwidthheight(f.daten.data(), SInt32(f.daten.size()), w, h);
        EXPECT_EQ(w, f.w);
        EXPECT_EQ(h, f.h);
    }
    SInt32 w = 0, h = 0, k = 0, r = 7;
    EXPECT_TRUE(Getjpegdetails(FileSandbox::Spec(Pfad("p.jpg")), w, h, k, r));
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(k, 3);
    EXPECT_EQ(r, 0);
    FileSandbox::Write(Pfad("t.jpg"), "text");
    EXPECT_FALSE(Getjpegdetails(FileSandbox::Spec(Pfad("t.jpg")), w, h, k, r));
}

// JPEG data into a pixel buffer for callers that own it; data that is no
// JPEG gives none.
TEST_F(JpegLossless, JpegDataIntoAPixelBufferAndRescaled) {
    const std::vector<UInt8> daten = pvtool::Lesen(Jpeg("g.jpg", 40, 30, "1x1"));
    GWorldPtr gw = PasGetJPEGGWorld(daten.data(), SInt32(daten.size()));
    ASSERT_NE(gw, nullptr);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    ASSERT_TRUE(Rasterhdlrescale32(gw, nullptr, 20, 60, 1, nullptr));
    PrvGetGWorldSize(gw, &w, &h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 60);
    PrvDisposeGWorld(&gw);
    const std::string kein = "no JPEG data here";
    EXPECT_EQ(PasGetJPEGGWorld(kein.data(), SInt32(kein.size())), nullptr);
}

// A profile goes into the file as its only new segment; a file that is not a
// JPEG by its extension is refused (and the refusal alerted).
TEST_F(JpegLossless, ProfileIntoAJpegFile) {
    std::string profil;
    std::error_code fehler;
    for (const auto& e : std::filesystem::recursive_directory_iterator("/usr/share/color/icc", fehler)) {
        const std::string p = e.path().string();
        if (p.size() > 4 && p.compare(p.size() - 4, 4, ".icc") == 0 && p.find("rgb") != std::string::npos) {
            profil = p;
            break;
        }
    }
    if (profil.empty()) GTEST_SKIP() << "no ICC profile file found";
    const std::vector<UInt8> bytes = pvtool::Lesen(profil);
    const std::string datei = Jpeg("icc.jpg", 24, 16, "2x2", 1);
    const std::string pixel = Pixel(datei);
    EXPECT_EQ(Insertprofilintojpeg(FileSandbox::Spec(datei), bytes.data(), SInt32(bytes.size()), false), noErr);
    std::string eingebettet;
    pvtool::Ausfuehren({kExiftool, "-b", "-ICC_Profile", datei}, &eingebettet);
    EXPECT_TRUE(std::vector<UInt8>(eingebettet.begin(), eingebettet.end()) == bytes);
    EXPECT_EQ(Tag(datei, "Make"), "Lenscraft");
    EXPECT_EQ(Pixel(datei), pixel);

    FileSandbox::Write(Pfad("icc.txt"), "text");
    EXPECT_EQ(Insertprofilintojpeg(FileSandbox::Spec(Pfad("icc.txt")), bytes.data(), SInt32(bytes.size()), false), -1);
    EXPECT_EQ(FileSandbox::Read(Pfad("icc.txt")), "text");
}

// A file that is no camera raw file gives no preview and leaves nothing.
TEST_F(JpegLossless, NoPreviewFromAFileThatIsNotRaw) {
    const std::string datei = Jpeg("photo.jpg", 16, 16, "2x2");
    FSSpec jpeg{};
    EXPECT_FALSE(Extractjpegfromraw(FileSandbox::Spec(datei), jpeg));
    EXPECT_EQ(jpeg.name.length(), 0);
}

}  // namespace

namespace {

// Removing metadata segments: in place the file keeps its name and pixels and
// loses only the chosen segments; into another folder (a target without a
// name) the copy gets the source's name and the source stays as it was; a
// damaged file gives its status and writes nothing.
TEST_F(JpegLossless, MetadataSegmentsRemovedInPlaceOrIntoAFolder) {
    const std::string datei = Jpeg("Grüße aus Köln.jpg", 40, 24, "2x2", 6);
    const std::string pixel = Pixel(datei);
    const std::vector<UInt8> vorher = pvtool::Lesen(datei);

    std::filesystem::create_directory(Pfad("aus"));
    FSSpec ordnerspec = FileSandbox::Spec(Pfad("aus") + "/x");
    ordnerspec.name = Str63("");
    Jpegmetadatenwahl nurkommentar;
    nurkommentar.kommentar = true;
    ASSERT_EQ(Metadatenausjpegdateientfernen(FileSandbox::Spec(datei), ordnerspec, nurkommentar), noErr);
    const std::string kopie = Pfad("aus") + "/Grüße aus Köln.jpg";
    EXPECT_EQ(Tags(kopie, {"Make", "Comment"}), "Lenscraft\n");
    EXPECT_EQ(Pixel(kopie), pixel);
    EXPECT_EQ(pvtool::Lesen(datei), vorher) << "the source is untouched";

    Jpegmetadatenwahl exif;
    exif.exif = true;
    ASSERT_EQ(Metadatenausjpegdateientfernen(FileSandbox::Spec(datei), FileSandbox::Spec(datei), exif), noErr);
    EXPECT_EQ(Tags(datei, {"Make", "Orientation", "Comment"}), "keep me\n");
    EXPECT_EQ(Pixel(datei), pixel);

    FileSandbox::Write(Pfad("kaputt.jpg"), std::string("\xFF\xD8\xFF\xE1\x00\x01", 6));
    std::filesystem::create_directory(Pfad("leer"));
    FSSpec leer = FileSandbox::Spec(Pfad("leer") + "/x");
    leer.name = Str63("");
    EXPECT_NE(Metadatenausjpegdateientfernen(FileSandbox::Spec(Pfad("kaputt.jpg")), leer, exif), noErr);
    EXPECT_TRUE(std::filesystem::is_empty(Pfad("leer")));
}

}  // namespace
