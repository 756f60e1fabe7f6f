// The browser's metadata commands on files: labels, ratings, the lock,
// folder icons, comments, GPS positions and captions from DESCRIPT.ION,
// judged on disk and by exiftool; and the web map a position opens, through
// a stand-in opener on PATH that records its arguments.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/external_tools.h"
#include "browser/BrowserComments.h"
#include "browser/BrowserEntries.h"
#include "browser/Captions.h"
#include "browser/GpsPositions.h"
#include "browser/Labels.h"
#include "bridges/PrvFinder.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIconFamily.h"
#include "foundation/DialogItems.h"
#include "foundation/UpperCalls.h"
#include "platform/ui/HeadlessDriver.h"
#include "foundation/Alerts.h"
#include "metadata/Exif.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/detail/ForkFormat.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"
#include "records/ExifInfo.h"
#include "scripting/GpsDisplay.h"
#include "support/slider_dialogs.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;

std::string Exif(const std::vector<std::string>& args) {
    std::vector<std::string> v{"/usr/bin/exiftool", "-s3"};
    v.insert(v.end(), args.begin(), args.end());
    std::string out;
    pvtool::Ausfuehren(v, &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// A movie's atoms (file type, then the movie with its header and its user
// data's location text).
std::vector<UInt8> Movie(const std::string& position) {
    auto atom = [](const char* type, const std::string& body) {
        const std::size_t n = body.size() + 8;
        std::string a{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        return a + type + body;
    };
    const std::string text =
        std::string{char(position.size() >> 8), char(position.size()), 0x15, char(0xC7)} + position;
    const std::string moov = atom("moov", atom("mvhd", std::string(8, '\0')) + atom("udta", atom("\xA9xyz", text)));
    const std::string file = atom("ftyp", "qt  " + std::string(4, '\0')) + moov;
    return std::vector<UInt8>(file.begin(), file.end());
}

bool Judges() { return pvtool::Vorhanden("/usr/bin/exiftool") && pvtool::Vorhanden(pvtool::kConvert); }

// One folder shown in a browser record, with a few images made by ImageMagick.
class MetadataCommands : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    FileSandbox box_;
    std::string dir_ = box_.Path("work/shown");
    Parameterrec saved_{};
    Speichereinstellungen savedSave_{};
    Browserrec browser_{};

    void SetUp() override {
        FileSandbox::Mkdir(dir_);
        saved_ = *G_origingParameterPtr;
        savedSave_ = *G_saveprefsptr;
    }
    void TearDown() override {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        *G_origingParameterPtr = saved_;
        *G_saveprefsptr = savedSave_;
    }
    std::string At(const std::string& name) const { return dir_ + "/" + name; }
    void Image(const std::string& name) {
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x12", "gradient:navy-gold", At(name)}));
    }
    // Reads the folder and selects the named entries.
    void Show(const std::vector<std::string>& selected) {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        browser_.Ordnervol = FileSandbox::Spec(At("x")).vRefNum;
        browser_.Ordnerid = FileSandbox::DirID(dir_);
        Browsercatalog(browser_.Ordnervol, browser_.Ordnerid, &browser_, false);
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster)
            e->Markiert = std::find(selected.begin(), selected.end(), pv::text::MacRomanToUtf8(e->Dateiname.view())) !=
                          selected.end();
    }
    Browserdateirec* Entry(const std::string& name) {
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster)
            if (e->Dateiname.str() == name) return e;
        return nullptr;
    }
    static UInt16 FinderLabel(const std::string& path) {
        FInfo info{};
        const FSSpec spec = FileSandbox::Spec(path);
        EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
        return UInt16((info.fdFlags & 0x0E) >> 1);
    }
    static std::string Resourcetext(const std::string& path) {
        const FSSpec spec = FileSandbox::Spec(path);
        const ResFileRefNum before = CurResFile();
        const ResFileRefNum ref = FSpOpenResFile(&spec, fsRdPerm);
        if (ref == kResFileNotOpened) return "<no fork>";
        UseResFile(ref);
        std::string text = "<none>";
        if (Handle h = Get1Resource(FourCC("TEXT"), kKommentarresource))
            text.assign(*h, std::size_t(GetHandleSize(h)));
        CloseResFile(ref);
        UseResFile(before);
        return text;
    }
};

// Label 6 names "Red" in the XMP of JPEG and TIFF files and sets the Finder
// label of every kind (a PNG gets only that); label 0 removes both again.
// Ratings reach JPEG, TIFF and PNG files and, for a link, its target; the
// images stay whole.
TEST_F(MetadataCommands, LabelsAndRatingsReachTheFilesAndTheirXmp) {
    if (!Judges()) GTEST_SKIP() << "exiftool or ImageMagick is missing";
    for (const char* n : {"a.jpg", "b.png", "c.tif"}) Image(n);
    std::filesystem::create_symlink("a.jpg", At("link.jpg"));
    G_origingParameterPtr->Browserstorelabelinxmp = 1;
    Show({"a.jpg", "b.png", "c.tif"});
    Browsersetlabel(&browser_, 6);
    for (const char* n : {"a.jpg", "b.png", "c.tif"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Entry(n)->Etikett, 6);
        EXPECT_EQ(FinderLabel(At(n)), 6);
    }
    EXPECT_EQ(Exif({"-XMP-xmp:Label", At("a.jpg")}), "Red");
    EXPECT_EQ(Exif({"-XMP-xmp:Label", At("c.tif")}), "Red");
    EXPECT_EQ(Exif({"-XMP-xmp:Label", At("b.png")}), "") << "labels of PNG files stay in the Finder";

    Browsersetrating(&browser_, 4);
    for (const char* n : {"a.jpg", "b.png", "c.tif"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Exif({"-XMP-xmp:Rating", At(n)}), "4");
        EXPECT_EQ(Entry(n)->Bewertung, 4);
        EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/identify", At(n)})) << "the image is still whole";
    }
    EXPECT_EQ(Exif({"-XMP-xmp:Label", At("a.jpg")}), "Red") << "the rating keeps the label";

    Browsersetlabel(&browser_, 0);
    EXPECT_EQ(FinderLabel(At("a.jpg")), 0);
    EXPECT_EQ(Exif({"-XMP-xmp:Label", At("a.jpg")}), "");
    EXPECT_EQ(Exif({"-XMP-xmp:Rating", At("a.jpg")}), "4");

    Show({"link.jpg"});
    Browsersetrating(&browser_, 2);
    EXPECT_EQ(Exif({"-XMP-xmp:Rating", At("a.jpg")}), "2") << "the link's target is rated";
    EXPECT_TRUE(std::filesystem::is_symlink(At("link.jpg")));
}

// A label in a JPEG's XMP outlives later notes on the file: a second label
// command on another file, a comment, a rating.
TEST_F(MetadataCommands, ALabelStaysThroughLaterNotes) {
    if (!Judges()) GTEST_SKIP() << "exiftool or ImageMagick is missing";
    for (const char* n : {"a.jpg", "b.jpg"}) Image(n);
    G_origingParameterPtr->Browserstorelabelinxmp = 1;
    Show({"a.jpg"});
    Browsersetlabel(&browser_, 6);
    ASSERT_EQ(Exif({"-XMP-xmp:Label", At("a.jpg")}), "Red");
    Show({"b.jpg"});
    Browsersetlabel(&browser_, 5);
    EXPECT_EQ(Exif({"-XMP-xmp:Label", At("a.jpg")}), "Red") << "after the second label";
    Handle text = NewHandle(4);
    std::memcpy(*text, "note", 4);
    EXPECT_EQ(Kommentaraendern(FileSandbox::Spec(At("a.jpg")), text), noErr);
    DisposeHandle(text);
    EXPECT_EQ(Exif({"-XMP-xmp:Label", At("a.jpg")}), "Red") << "after a comment";
    Show({"a.jpg"});
    Browsersetrating(&browser_, 3);
    EXPECT_EQ(Exif({"-XMP-xmp:Label", At("a.jpg")}), "Red") << "after a rating";
    EXPECT_EQ(Exif({"-XMP-xmp:Rating", At("a.jpg")}), "3");
}

// The lock is the write permission: locking takes it from everyone,
// unlocking gives it back to the owner, and a re-read folder shows it.
TEST_F(MetadataCommands, LockIsTheWritePermission) {
    FileSandbox::Write(At("note.txt"), "text");
    chmod(At("note.txt").c_str(), 0664);
    Show({"note.txt"});
    ASSERT_EQ(Entry("note.txt")->Gesperrt, 0);
    Browserlockunlock(&browser_, 1);
    struct stat st {};
    ASSERT_EQ(stat(At("note.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    Show({"note.txt"});
    EXPECT_EQ(Entry("note.txt")->Gesperrt, 1) << "read back from the file";
    Browserlockunlock(&browser_, 0);
    ASSERT_EQ(stat(At("note.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(Entry("note.txt")->Gesperrt, 0);
}

// A folder icon from three selected images is the last one's, kept in the
// folder's sidecar with the custom-icon flag.
TEST_F(MetadataCommands, FolderIconIsTheLastSelectedImage) {
    if (!Judges()) GTEST_SKIP() << "ImageMagick is missing";
    const char* colours[] = {"red", "lime", "blue"};
    const char* names[] = {"a.png", "b.png", "c.png"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x30", std::string("xc:") + colours[i], At(names[i])}));
    Show({"a.png", "b.png", "c.png"});
    Browsersetfoldericon(&browser_);
    pv::files::SidecarData sidecar;
    ASSERT_EQ(pv::files::ReadSidecar(dir_, sidecar), noErr);
    pv::res::detail::ParsedFork fork;
    ASSERT_EQ(pv::res::detail::ParseFork(sidecar.resourceFork, fork), noErr) << "the folder's sidecar holds its icon";
    std::span<const UInt8> family;
    for (const auto& t : fork.types)
        for (const auto& r : t.resources)
            if (t.type == FourCC("icns") && r.id == -16455)
                family = std::span<const UInt8>(sidecar.resourceFork).subspan(r.dataOffset, r.dataLength);
    ASSERT_FALSE(family.empty());
    GWorldPtr drawn = nullptr;
    ASSERT_EQ(PrvRenderIconFamily(family.data(), family.size(), &drawn), noErr);
    const SInt32 side = PrvIconFamilySide(family.data(), family.size());
    const auto* centre = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(drawn)) +
                         std::size_t(side / 2) * std::size_t(PrvGetRowBytes(drawn)) + std::size_t(side / 2) * 4;
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(centre[3], 255) << "blue, the third image";
    PrvDisposeGWorld(&drawn);
    const FSSpec folder = FileSandbox::Spec(dir_);
    FSRef fsref{};
    FSCatalogInfo info{};
    ASSERT_EQ(FSpMakeFSRef(&folder, &fsref), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&fsref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_TRUE(GetCatalogFolderInfo(info).finderFlags & kHasCustomIcon);
}

// The edited comment (the dialog starts with the first file's) reaches every
// selected file: a JPEG's comment segment, a GIF's comment extension and,
// with resource data allowed, the 'TEXT' 29876 resource; a PNG only that.
TEST_F(MetadataCommands, CommentReachesEveryKindInItsPlace) {
    if (!Judges()) GTEST_SKIP() << "exiftool or ImageMagick is missing";
    for (const char* n : {"a.jpg", "b.gif", "c.png"}) Image(n);
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Comment=Harbour at dusk",
                                    At("a.jpg")}));
    Speicherwortsetzen(*G_saveprefsptr, 176, 1);
    Show({"a.jpg", "b.gif", "c.png"});
    Browsercommentaendern(&browser_);  // the dialog answers OK with the first file's comment
    EXPECT_EQ(Exif({"-Comment", At("a.jpg")}), "Harbour at dusk");
    EXPECT_EQ(Exif({"-Comment", At("b.gif")}), "Harbour at dusk");
    EXPECT_EQ(Resourcetext(At("b.gif")), "Harbour at dusk");
    EXPECT_EQ(Resourcetext(At("c.png")), "Harbour at dusk");
    EXPECT_EQ(Resourcetext(At("a.jpg")), "Harbour at dusk");

    // Without resource data a JPEG keeps only its segment.
    Speicherwortsetzen(*G_saveprefsptr, 176, 0);
    Image("d.jpg");
    Handle text = NewHandle(4);
    std::memcpy(*text, "Quay", 4);
    EXPECT_EQ(Kommentaraendern(FileSandbox::Spec(At("d.jpg")), text), noErr);
    DisposeHandle(text);
    EXPECT_EQ(Exif({"-Comment", At("d.jpg")}), "Quay");
    EXPECT_EQ(Resourcetext(At("d.jpg")), "<no fork>");
}

// The lines of a description file as the format says.
TEST(DescriptIon, LinesGiveNamesAndDescriptions) {
    std::string data = "\"My Photo.jpg\" Beach at noon\r\nIMG_0001.JPG  two spaces\r\n\r\n"
                       "caf\xE9.jpg Caf\xE9 au lait\n\"open.jpg\nnospace\n../up.jpg away\nsub/x.jpg away\n"
                       ".. away\n\"closed\"\nempty.jpg \n";
    data += "long.jpg " + std::string(300, 'x') + "\n";
    const auto lines = pv::captions::Beschreibungenlesen(
        std::span<const UInt8>(reinterpret_cast<const UInt8*>(data.data()), data.size()));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"My Photo.jpg", "Beach at noon"},
        {"IMG_0001.JPG", " two spaces"},
        {"caf\xE9.jpg", "Caf\xC3\xA9 au lait"},
        {"long.jpg", std::string(255 - 9, 'x')},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].name, expected[i].first);
        EXPECT_EQ(lines[i].text, expected[i].second);
    }
}

// A description file in UTF-8 (valid UTF-8 beyond ASCII, or its byte-order
// mark) is read as UTF-8; any other gives Latin-1 names and texts in UTF-8.
// A long UTF-8 line is cut between two characters.
TEST(DescriptIon, UTF8FilesAreReadAsUTF8AndLatin1NamesBecomeUTF8) {
    const auto lesen = [](const std::string& data) {
        return pv::captions::Beschreibungenlesen(
            std::span<const UInt8>(reinterpret_cast<const UInt8*>(data.data()), data.size()));
    };
    std::string lang;
    for (int i = 0; i < 130; ++i) lang += "\xC3\xA9";
    const auto utf8 = lesen("caf\xC3\xA9.jpg Caf\xC3\xA9 cr\xC3\xA8me\r\nx.jpg " + lang + "\r\n");
    ASSERT_EQ(utf8.size(), 2u);
    EXPECT_EQ(utf8[0].utf8name, "caf\xC3\xA9.jpg");
    EXPECT_EQ(utf8[0].text, "Caf\xC3\xA9 cr\xC3\xA8me");
    EXPECT_EQ(utf8[1].text, lang.substr(0, 248)) << "249 bytes after the name, back to a whole character";
    const auto bom = lesen("\xEF\xBB\xBF" "a.jpg plain\n");
    ASSERT_EQ(bom.size(), 1u);
    EXPECT_EQ(bom[0].utf8name, "a.jpg");
    EXPECT_EQ(bom[0].text, "plain");
    // A Latin-1 line in a file marked as UTF-8 is read as Latin-1.
    const auto gemischt = lesen("\xEF\xBB\xBF" "a.jpg Caf\xC3\xA9\nb.jpg Caf\xE9 au lait\n");
    ASSERT_EQ(gemischt.size(), 2u);
    EXPECT_EQ(gemischt[0].text, "Caf\xC3\xA9");
    EXPECT_EQ(gemischt[1].text, "Caf\xC3\xA9 au lait");
    const auto latin = lesen("caf\xE9.jpg cr\xE8me\n" + std::string("long.jpg ") + std::string(300, 'x'));
    ASSERT_EQ(latin.size(), 2u);
    EXPECT_EQ(latin[0].name, "caf\xE9.jpg");
    EXPECT_EQ(latin[0].utf8name, "caf\xC3\xA9.jpg");
    EXPECT_EQ(latin[0].text, "cr\xC3\xA8me");
    EXPECT_EQ(latin[1].text, std::string(255 - 9, 'x'));
}

// The descriptions become the IPTC captions (and XMP descriptions) of the
// JPEG and TIFF files they name in the shown folder, dates kept; the lower-
// case name is read when the upper-case one is missing; names that leave the
// folder are passed over.
TEST_F(MetadataCommands, DescriptionsBecomeCaptions) {
    if (!Judges()) GTEST_SKIP() << "exiftool or ImageMagick is missing";
    Image("My Photo.jpg");
    Image("scan.tif");
    FileSandbox::Mkdir(box_.Path("work/outside"));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x8", "xc:red", box_.Path("work/outside/x.jpg")}));
    Image("caf\xC3\xA9.jpg");
    FileSandbox::Write(At("descript.ion"),
                       "\"My Photo.jpg\" Caf\xE9 at noon\r\nscan.tif Old map\r\n../outside/x.jpg Not here\r\n"
                       "caf\xE9.jpg Latin name\r\n");
    struct stat before {}, after {};
    ASSERT_EQ(stat(At("My Photo.jpg").c_str(), &before), 0);
    Show({});
    Insertdescriptionintocaption(&browser_);
    EXPECT_EQ(Exif({"-IPTC:Caption-Abstract", At("My Photo.jpg")}), "Caf\xC3\xA9 at noon");
    EXPECT_EQ(Exif({"-XMP-dc:Description", At("My Photo.jpg")}), "Caf\xC3\xA9 at noon");
    EXPECT_EQ(Exif({"-IPTC:Caption-Abstract", At("scan.tif")}), "Old map");
    EXPECT_EQ(Exif({"-IPTC:Caption-Abstract", At("caf\xC3\xA9.jpg")}), "Latin name")
        << "a name written in Latin-1 finds the file of that name";
    EXPECT_EQ(Exif({"-IPTC:Caption-Abstract", box_.Path("work/outside/x.jpg")}), "");
    ASSERT_EQ(stat(At("My Photo.jpg").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtime, before.st_mtime) << "the modification date is kept (to the second)";
}

// Positions go into files through exiftool: 47 N reads back as 47; the
// altitude only when it is to be stored; tilt, heading (negative turned by
// 360) and distance in kilometres as additional data. A file with a
// position is asked about: button 1 skips it, button 3 of the several-files
// question writes the rest without asking.
TEST_F(MetadataCommands, PositionsReachTheFiles) {
    if (!Judges()) GTEST_SKIP() << "exiftool or ImageMagick is missing";
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) Image(n);
    bool alle = false;
    ASSERT_EQ(Setfilegps(FileSandbox::Spec(At("a.jpg")), 47.0, -8.25, 420, true, 2500, 12.5, -90, true, true, false,
                         alle),
              noErr);
    const auto f = pvtool::Tabfelder(Exif({"-n", "-T", "-GPSLatitude", "-GPSLongitude", "-GPSLatitudeRef",
                                          "-GPSAltitude", "-GPSImgDirection", "-GPSDestDistance", "-GPSSatellites",
                                          At("a.jpg")}));
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[0], "47");
    EXPECT_EQ(f[1], "-8.25");
    EXPECT_EQ(f[2], "N");
    EXPECT_EQ(f[3], "420");
    EXPECT_EQ(f[4], "270");
    EXPECT_EQ(f[5], "2.5");
    EXPECT_EQ(f[6], "tilt:12.500");

    // The view of a globe viewer given as it is: additional data on,
    // altitude off; a and b have positions after this.
    G_origingParameterPtr->Gpsaltitude = 99;
    Gpsansicht v;
    v.latitude = -33.5;
    v.longitude = 151.25;
    v.dialog = false;
    ASSERT_EQ(Setfilegps(FileSandbox::Spec(At("b.jpg")), 1, 1, 0, false, 0, 0, 0, false, false, false, alle), noErr);
    Show({"a.jpg", "b.jpg", "c.jpg"});
    pv::ui::driver::AnswerNextModal(1);  // a: keep the old position
    pv::ui::driver::AnswerNextModal(3);  // b: replace all without asking
    Browsersetgps(&browser_, 0, &v);
    EXPECT_EQ(Exif({"-n", "-GPSLatitude", At("a.jpg")}), "47");
    EXPECT_EQ(Exif({"-n", "-GPSLatitude", At("b.jpg")}), "-33.5");
    EXPECT_EQ(Exif({"-n", "-GPSLongitude", At("c.jpg")}), "151.25");
    EXPECT_EQ(Exif({"-n", "-GPSAltitude", At("c.jpg")}), "") << "the altitude was not to be stored";
    EXPECT_EQ(Entry("c.jpg")->Hatgps, 1);
}

// Without a globe viewer the view command says so and writes nothing.
TEST_F(MetadataCommands, ViewCommandSaysNoGlobeViewerAnswers) {
    FileSandbox::Write(At("a.jpg"), "not written");
    Show({"a.jpg"});
    const UInt64 before = pv::alerts::ReportCount();
    Browsersetgps(&browser_, 0, nullptr);
    ASSERT_GT(pv::alerts::ReportCount(), before);
    EXPECT_EQ(pv::alerts::LastReport().message, 281);
    EXPECT_EQ(FileSandbox::Read(At("a.jpg")), "not written");
}

// The typed position is kept on Earth: a latitude magnitude of 95 becomes
// 90, a longitude of 200 becomes 180 (directions as chosen).
TEST_F(MetadataCommands, ATypedPositionStaysOnEarth) {
    Bildrec* bild = pvtest::Zufallsbild(8, 8, 3);
    ASSERT_NE(bild, nullptr);
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
        SetDialogItemTextUtf8(d, 4, "95");
        SetDialogItemTextUtf8(d, 7, "200");
    });
    pv::ui::driver::AnswerNextModal(1);
    Bildaddgps(bild);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(G_origingParameterPtr->Gpslastval1, 90.0);
    EXPECT_EQ(G_origingParameterPtr->Gpslastval2, 180.0);
    UInt32 n[6] = {};
    ASSERT_TRUE(ExifGetRational3(bild->Exifdaten, kExifIfdGps, 2, n[0], n[1], n[2], n[3], n[4], n[5]));
    EXPECT_EQ(n[0] / std::max<UInt32>(1, n[1]), 90u);
    ASSERT_TRUE(ExifGetRational3(bild->Exifdaten, kExifIfdGps, 4, n[0], n[1], n[2], n[3], n[4], n[5]));
    EXPECT_EQ(n[0] / std::max<UInt32>(1, n[1]), 180u);
    Fensterinhaltloeschen(bild);
}

// An image's EXIF record in memory: degrees, minutes and seconds truncated,
// references, rationals by magnitude; the altitude settings of the view
// dialog are honoured for images as for files.
TEST_F(MetadataCommands, PositionsInAnImageRecord) {
    ExifInfo* exif = nullptr;
    ASSERT_TRUE(Exifgpssetzen(exif, -33.5, 151.25, 2500, 10, -90, true));
    UInt32 n[6] = {};
    ASSERT_TRUE(ExifGetRational3(exif, kExifIfdGps, 2, n[0], n[1], n[2], n[3], n[4], n[5]));
    EXPECT_EQ(std::vector<UInt32>(n, n + 6), (std::vector<UInt32>{33, 1, 30, 1, 0, 100}));
    char ref[4] = {};
    ExifGetTagString(exif, kExifIfdGps, 1, ref);
    EXPECT_STREQ(ref, "S");
    UInt32 z = 0, d = 0;
    ASSERT_TRUE(ExifGetRational(exif, kExifIfdGps, 26, z, d));
    EXPECT_EQ(z, 25000u);
    EXPECT_EQ(d, 10000u);
    ASSERT_TRUE(ExifGetRational(exif, kExifIfdGps, 17, z, d));
    EXPECT_EQ(double(z) / d, 270.0);
    // A record with a position asks first; button 1 keeps it.
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_FALSE(Exifgpssetzen(exif, 47.0, 8.0, 0, 0, 0, false));
    pv::ui::driver::AnswerNextModal(2);
    ASSERT_TRUE(Exifgpssetzen(exif, 47.0, 8.0, 0, 0, 0, false));
    ASSERT_TRUE(ExifGetRational3(exif, kExifIfdGps, 2, n[0], n[1], n[2], n[3], n[4], n[5]));
    EXPECT_EQ(std::vector<UInt32>(n, n + 6), (std::vector<UInt32>{47, 1, 0, 1, 0, 100}));
    ExifDisposeInfo(exif);

    // The view dialog (answered OK) with the altitude to be stored; it shows
    // the latitude in item 10 and the longitude in item 11.
    std::string shown;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        Str255 a, b;
        Itemtextholen(d, 10, a);
        Itemtextholen(d, 11, b);
        shown = a.str() + " " + b.str();
    });
    Bildrec bild{};
    G_origingParameterPtr->Gpsstorealtitude = 1;
    G_origingParameterPtr->Gpsaltitude = 420;
    Gpsansicht v;
    v.latitude = 10;
    v.longitude = 20;
    Bildsetgps(&bild, 0, &v);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(shown, "10.000000000000000 20.000000000000000");
    ASSERT_TRUE(ExifGetRational(bild.Exifdaten, kExifIfdGps, 6, z, d));
    EXPECT_EQ(double(z) / d, 420.0);
    double lat = 0, lon = 0, h = 0, dist = 0, tilt = 0;
    ASSERT_TRUE(Pvgetexifgps(bild.Exifdaten, lat, lon, h, dist, tilt));
    EXPECT_EQ(lat, 10.0);
    EXPECT_EQ(lon, 20.0);
    ExifDisposeInfo(bild.Exifdaten);
}

// The location of a movie's metadata items (keys and item list), as phones
// write it, in both forms of the metadata atom.
TEST(MoviePosition, MetadataItemsGiveTheLocation) {
    auto atom = [](const std::string& type, const std::string& body) {
        const std::size_t n = body.size() + 8;
        return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + type + body;
    };
    const std::string be2{0, 0, 0, 2}, zero4(4, '\0');
    const std::string keys = atom("keys", zero4 + be2 + atom("mdta", "com.apple.quicktime.make") +
                                              atom("mdta", "com.apple.quicktime.location.ISO6709"));
    const std::string location = "+47.3769+008.5417+408.000/";
    const std::string ilst = atom("ilst", atom(std::string{0, 0, 0, 1}, atom("data", zero4 + zero4 + "Maker")) +
                                              atom(be2, atom("data", std::string{0, 0, 0, 1} + zero4 + location)));
    // A key count beyond the keys present and spare bytes at the atom's end:
    // the keys that are there still name the location.
    const std::string keysmitrest = atom("keys", zero4 + std::string{0, 0, 0, 3} + atom("mdta", "com.apple.quicktime.make") +
                                                     atom("mdta", "com.apple.quicktime.location.ISO6709") + zero4);
    for (const std::string& meta :
         {atom("meta", keys + ilst), atom("meta", zero4 + keys + ilst), atom("meta", keysmitrest + ilst)}) {
        const std::string file = atom("ftyp", "qt  " + zero4) + atom("moov", atom("mvhd", zero4) + meta);
        const auto* bytes = reinterpret_cast<const UInt8*>(file.data());
        EXPECT_EQ(pv::gps::Filmpositionstext(std::span<const UInt8>(bytes, file.size())), location);
    }
}

TEST(MoviePosition, TextGivesLatitudeAndLongitude) {
    struct Case {
        const char* text;
        bool ok;
        double lat, lon;
    };
    const Case cases[] = {
        {"+40.7128-074.0060/", true, 40.7128, -74.006},
        {"-33.8675+151.2070/", true, -33.8675, 151.207},
        {"+47.0000+008.5000+420.000/", true, 47.0, 8.5},
        {"", false, 0, 0},
        {"+40.7128", false, 0, 0},
        {"north-south", false, 0, 0},
    };
    for (const Case& c : cases) {
        double lat = 0, lon = 0;
        EXPECT_EQ(pv::gps::Filmpositionlesen(c.text, lat, lon), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_DOUBLE_EQ(lat, c.lat) << c.text;
        EXPECT_DOUBLE_EQ(lon, c.lon) << c.text;
    }
}

// Showing a position starts the desktop's opener with one argument: the web
// map's https address, the file's name percent-encoded as the label (the
// second way, the satellite pictures, asks for them). A movie's position
// comes from its location atom.
TEST_F(MetadataCommands, PositionOpensOnTheWebMap) {
    if (!Judges()) GTEST_SKIP() << "exiftool or ImageMagick is missing";
    const std::string bin = box_.Path("work/bin"), log = box_.Path("work/opened.txt");
    FileSandbox::Mkdir(bin);
    FileSandbox::Write(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" + log + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    pv::bridges::SetOpenerWatchTimeForTesting(5000);

    Image("Beach & Café.jpg");
    bool alle = false;
    ASSERT_EQ(Setfilegps(FileSandbox::Spec(At("Beach & Café.jpg")), 47.0, 8.5, 0, false, 0, 0, 0, false, false, false,
                         alle),
              noErr);
    pvtool::Schreiben(At("clip.mov"), Movie("-33.8675+151.2070/"));
    Show({"Beach & Café.jpg"});
    Browsershowfileingoogle(&browser_, 1);
    Show({"clip.mov"});
    Browsershowfileingoogle(&browser_, 0);

    setenv("PATH", savedPath.c_str(), 1);
    pv::bridges::SetOpenerWatchTimeForTesting(0);
    EXPECT_EQ(FileSandbox::Read(log),
              "1\nhttps://maps.google.com/?q=47.000000,8.500000+(Beach%20%26%20Caf%C3%A9.jpg)&t=k\n"
              "1\nhttps://maps.google.com/?q=-33.867500,151.207000+(clip.mov)\n");
}

}  // namespace
