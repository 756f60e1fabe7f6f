// The browser's exports: picture-frame and camera-folder layouts, mailed
// copies (through a stand-in xdg-email that records its arguments), uploads
// to a local FTPS server, web albums, the disc-authoring folder and the
// crop, judged by ImageMagick, exiftool and jpegtran.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/external_tools.h"
#include "../support/https_server.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvUpload.h"
#include "browser/BrowserCrop.h"
#include "browser/BrowserEntries.h"
#include "browser/CrashLogMail.h"
#include "browser/DcfExport.h"
#include "browser/EmailFiles.h"
#include "browser/ExportSupport.h"
#include "browser/ExportsRenaming.h"
#include "browser/PictureFrameExport.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/Geometry.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "scripting/MailFiles.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

constexpr const char* kIdentify = "/usr/bin/identify";
constexpr const char* kExiftool = "/usr/bin/exiftool";
constexpr const char* kJpegtran = "/usr/bin/jpegtran";
constexpr const char* kCompare = "/usr/bin/compare";

std::string Tool(const std::vector<std::string>& args) { return pvtool::Zeilen(args); }
bool Tools(std::initializer_list<const char*> programs) { return pvtool::AlleVorhanden(programs); }

// An image made by ImageMagick: `what` is its source ("xc:red", "plasma:").
void Make(const std::string& path, int w, int h, const std::string& what = "xc:red",
          const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{pvtool::kConvert, "-size", std::to_string(w) + "x" + std::to_string(h), what};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(path);
    ASSERT_TRUE(pvtool::Ausfuehren(args)) << path;
}

std::string Size(const std::string& path) { return Tool({kIdentify, "-format", "%wx%h", path}); }

// A browser window's record over one folder.
class BrowserExports : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    FileSandbox box_;
    std::string dir_ = box_.Path("work/pics");
    std::string out_ = box_.Path("work/out");
    Parameterrec saved_{};
    Browserrec browser_{};

    void SetUp() override {
        FileSandbox::Mkdir(dir_);
        FileSandbox::Mkdir(out_);
        saved_ = *G_origingParameterPtr;
    }
    void TearDown() override {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        *G_origingParameterPtr = saved_;
        pv::mail::Warten();
    }
    std::string At(const std::string& name) const { return dir_ + "/" + name; }
    // Reads the folder and selects the named entries.
    void Select(const Names& names) {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        browser_.Ordnervol = FileSandbox::Spec(At("x")).vRefNum;
        browser_.Ordnerid = FileSandbox::DirID(dir_);
        Browsercatalog(browser_.Ordnervol, browser_.Ordnerid, &browser_, false);
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster)
            e->Markiert = std::find(names.begin(), names.end(), pv::text::MacRomanToUtf8(e->Dateiname.view())) != names.end();
    }
    Parameterrec& P() { return *G_origingParameterPtr; }
};

// ---- Picture frames

TEST_F(BrowserExports, PictureFramesAreNumberedJpegsOfTheFrameSize) {
    if (!Tools({kIdentify})) GTEST_SKIP() << "ImageMagick missing";
    Make(At("a.png"), 400, 100);                    // wide: fitted between black bands
    FileSandbox::Write(At("b.jpg"), "not an image");  // skipped, the numbering goes on
    Make(At("c.png"), 300, 300, "xc:blue");
    Select({"a.png", "b.jpg", "c.png"});
    P().Editpictureframewidth = P().Editpictureframeheight = 0;  // the dialog opens with 800 x 600
    P().Editpictureframecropping = 1;
    pv::ui::driver::AnswerNextFileDialog(out_.c_str());
    Browserpictureframe(&browser_);
    EXPECT_EQ(P().Editpictureframewidth, 800);
    EXPECT_EQ(P().Editpictureframeheight, 600);
    EXPECT_EQ(FileSandbox::List(out_), (Names{"PICS0001.JPG", "PICS0002.JPG"}));
    EXPECT_EQ(Size(out_ + "/PICS0001.JPG"), "800x600");
    EXPECT_EQ(Size(out_ + "/PICS0002.JPG"), "800x600");
    // 400 x 100 fitted into 800 x 600: 800 x 200 of red between black bands.
    const auto pixel = [&](const std::string& file, int x, int y) {
        const std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
        return Tool({kIdentify, "-format", "%[fx:int(255*" + p + ".r)],%[fx:int(255*" + p + ".b)]", file});
    };
    EXPECT_EQ(pixel(out_ + "/PICS0001.JPG", 400, 100), "0,0");
    EXPECT_EQ(pixel(out_ + "/PICS0001.JPG", 400, 300).substr(0, 2), "25");
    // Fill crops the square to the frame's proportions: no black border.
    const std::string fill = box_.Path("work/fill");
    FileSandbox::Mkdir(fill);
    EXPECT_EQ(pv::browserexport::Rahmenexport({At("c.png")}, fill, 800, 600, false, nullptr), 1);
    EXPECT_EQ(pixel(fill + "/PICS0001.JPG", 2, 2).substr(0, 2), "0,");
    EXPECT_NE(pixel(fill + "/PICS0001.JPG", 2, 2), "0,0");
    // A second export onto the same card keeps the pictures there: its
    // numbers go on past them (names in any case).
    FileSandbox::Write(fill + "/pics0002.jpg", "earlier");
    EXPECT_EQ(pv::browserexport::Rahmenexport({At("c.png"), At("a.png")}, fill, 800, 600, false, nullptr), 2);
    EXPECT_EQ(FileSandbox::List(fill), (Names{"PICS0001.JPG", "PICS0003.JPG", "PICS0004.JPG", "pics0002.jpg"}));
    EXPECT_EQ(FileSandbox::Read(fill + "/pics0002.jpg"), "earlier");
    EXPECT_EQ(Size(fill + "/PICS0004.JPG"), "800x600");
}

TEST_F(BrowserExports, PictureFramesRefuseTheShownFolder) {
    Make(At("a.png"), 40, 30);
    Select({"a.png"});
    pv::ui::driver::AnswerNextFileDialog(dir_.c_str());
    Browserpictureframe(&browser_);
    EXPECT_EQ(pv::alerts::LastReport().message, 284);
    EXPECT_EQ(FileSandbox::List(dir_), (Names{"a.png"}));
}

TEST_F(BrowserExports, FrameFillTakesTheCentredStripOfTheFramesProportions) {
    // 4000 x 1000 into 800 x 600 by fill: the centred 1333 x 1000 strip,
    // here a left red and right blue half of a 40 x 10 image: the strip
    // (13 x 10 around the middle) holds both colours side by side.
    Make(At("halves.png"), 40, 10, "xc:red", {"-fill", "blue", "-draw", "rectangle 20,0 39,9"});
    Bildrec* bild = pv::browserexport::Leiseladen(At("halves.png"));
    ASSERT_NE(bild, nullptr);
    ASSERT_TRUE(pv::browserexport::Auf32bitohnealpha(bild));
    GWorldPtr fill = pv::browserexport::Rahmenbild(bild->Bildgworld, 80, 60, false);
    ASSERT_NE(fill, nullptr);
    auto at = [&](GWorldPtr gw, int x, int y) {
        const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + PrvGetRowBytes(gw) * y + x * 4;
        return std::to_string(p[1]) + "," + std::to_string(p[3]);
    };
    EXPECT_EQ(at(fill, 5, 30), "255,0");
    EXPECT_EQ(at(fill, 75, 30), "0,255");
    EXPECT_EQ(at(fill, 40, 0), at(fill, 40, 59)) << "the whole height is image";
    PrvDisposeGWorld(&fill);
    pv::browserexport::Bildfreigeben(bild);
}

// ---- Camera folders

TEST_F(BrowserExports, CameraFolderLayoutGrowsSmallImagesAndTakesTheNextFolder) {
    if (!Tools({kIdentify, kExiftool})) GTEST_SKIP() << "ImageMagick or exiftool missing";
    Make(At("a_small.png"), 100, 80);
    FileSandbox::Write(At("b_broken.jpg"), "no image");
    Make(At("c_big.png"), 320, 200, "xc:green");
    Select({"a_small.png", "b_broken.jpg", "c_big.png"});
    pv::ui::driver::AnswerNextFileDialog(out_.c_str());
    Browserdcf(&browser_);
    const std::string first = out_ + "/DCIM/100PHOTO";
    EXPECT_EQ(FileSandbox::List(first), (Names{"PICT0001.JPG", "PICT0003.JPG"})) << "the broken file's number is left out";
    EXPECT_EQ(Size(first + "/PICT0001.JPG"), "160x120");
    EXPECT_EQ(Size(first + "/PICT0003.JPG"), "320x200");
    EXPECT_EQ(Tool({kExiftool, "-s3", "-Software", "-ExifImageWidth", "-ExifImageHeight", "-ExifVersion",
                    first + "/PICT0001.JPG"}),
              "Pixvane\n160\n120\n0220");
    // The margins: 30 left and right, 20 top and bottom in the background colour.
    EXPECT_EQ(Tool({kIdentify, "-format", "%[fx:int(255*p{80,60}.r)]", first + "/PICT0001.JPG"}).substr(0, 2), "25");
    // The next export goes into the next free folder.
    Select({"a_small.png"});
    pv::ui::driver::AnswerNextFileDialog(out_.c_str());
    Browserdcf(&browser_);
    EXPECT_EQ(FileSandbox::List(out_ + "/DCIM"), (Names{"100PHOTO", "101PHOTO"}));
    EXPECT_EQ(Size(out_ + "/DCIM/101PHOTO/PICT0001.JPG"), "160x120");
}

// A camera JPEG stored sideways (EXIF orientation 6) keeps its orientation
// on the card when its pixels are copied as stored ("open rotate upon exif"
// off), and says 1 when they were turned upright on opening: ImageMagick's
// -auto-orient shows the picture upright either way.
TEST_F(BrowserExports, CameraFolderKeepsHowACameraPictureStands) {
    if (!Tools({kIdentify, kExiftool})) GTEST_SKIP() << "ImageMagick or exiftool missing";
    Make(At("side.jpg"), 320, 200, "gradient:red-blue");
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-Orientation#=6", "-Make=Sidecam",
                                    At("side.jpg")}));
    for (const SInt32 drehen : {0, 1}) {
        SCOPED_TRACE(drehen ? "turned on opening" : "kept as stored");
        P().Openrotateuponexif = drehen;
        fs::remove_all(out_ + "/DCIM");
        Select({"side.jpg"});
        pv::ui::driver::AnswerNextFileDialog(out_.c_str());
        Browserdcf(&browser_);
        const std::string datei = out_ + "/DCIM/100PHOTO/PICT0001.JPG";
        ASSERT_TRUE(FileSandbox::Exists(datei));
        EXPECT_EQ(Size(datei), drehen ? "200x320" : "320x200");
        EXPECT_EQ(Tool({kExiftool, "-s3", "-n", "-Orientation", datei}), drehen ? "1" : "6");
        EXPECT_EQ(Tool({pvtool::kConvert, datei, "-auto-orient", "-format", "%wx%h", "info:"}), "200x320");
    }
}

// A card folder that cannot be had is said, nothing written: a file named
// DCIM where the folder goes, a DCIM with every number taken.
TEST_F(BrowserExports, CameraFolderThatCannotBeMadeIsSaid) {
    Make(At("a.png"), 40, 30);
    Select({"a.png"});
    FileSandbox::Write(out_ + "/DCIM", "a file");
    pv::ui::driver::AnswerNextFileDialog(out_.c_str());
    Browserdcf(&browser_);
    EXPECT_EQ(pv::alerts::LastReport().status, dupFNErr);
    EXPECT_EQ(FileSandbox::Read(out_ + "/DCIM"), "a file");
    fs::remove(out_ + "/DCIM");
    for (int n = 100; n <= 998; ++n) FileSandbox::Mkdir(out_ + "/DCIM/" + std::to_string(n) + "PHOTO");
    pv::ui::driver::AnswerNextFileDialog(out_.c_str());
    Browserdcf(&browser_);
    EXPECT_EQ(pv::alerts::LastReport().status, dirFulErr);
    EXPECT_TRUE(FileSandbox::List(out_ + "/DCIM/100PHOTO").empty());
    EXPECT_EQ(FileSandbox::List(out_ + "/DCIM").size(), 899u);
}

// ---- Mail

// A stand-in xdg-email first on PATH: it writes its arguments, one a line,
// into args.txt and copies the attached files into seen/ (the private
// folder is removed after it ends).
class MailExports : public BrowserExports {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    std::string bin_ = box_.Path("work/bin"), seen_ = box_.Path("work/seen");
    std::string oldPath_;
    void SetUp() override {
        BrowserExports::SetUp();
        FileSandbox::Mkdir(bin_);
        FileSandbox::Mkdir(seen_);
        FileSandbox::Write(bin_ + "/xdg-email",
                           "#!/bin/sh\n: > '" + box_.Path("work/args.txt") +
                               "'\nprev=\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + box_.Path("work/args.txt") +
                               "'; if [ \"$prev\" = --attach ]; then cp \"$a\" '" + seen_ + "/'; fi; prev=\"$a\"; done\n");
        chmod((bin_ + "/xdg-email").c_str(), 0755);
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin_ + ":" + oldPath_).c_str(), 1);
        G_prefstrptr->str[41] = Str255("someone@example.org");
        G_prefstrptr->str[42] = Str255("Holiday");
        G_prefstrptr->str[43] = Str255();
    }
    void TearDown() override {
        pv::mail::Warten();
        setenv("PATH", oldPath_.c_str(), 1);
        G_prefstrptr->str[41] = G_prefstrptr->str[42] = Str255();
        BrowserExports::TearDown();
    }
    Names Args() {
        Names out;
        std::ifstream f(box_.Path("work/args.txt"));
        for (std::string line; std::getline(f, line);) out.push_back(line);
        return out;
    }
};

TEST_F(MailExports, ConvertedCopiesOfOneNameGetDistinctNamesAndOneAttachEach) {
    if (!Tools({kIdentify})) GTEST_SKIP() << "ImageMagick missing";
    Make(At("beach.png"), 1000, 500);
    Make(At("beach.tif"), 300, 600, "xc:blue");
    FileSandbox::Mkdir(At("folder"));
    Select({"beach.png", "beach.tif", "folder"});
    P().Browseremailsize = 3;  // 800 x 600, the longer side for the longer side
    P().Browseremailsoftware = 1;
    P().Browseremailtemptodesktop = 0;
    P().Browseremailaddname = P().Browseremailmarkimages = 0;
    P().Browseremailquality = 20;  // kept within 40 to 99
    ASSERT_EQ(Browseremailfiles(&browser_, nullptr, 0), noErr);
    pv::mail::Warten();
    EXPECT_EQ(P().Browseremailquality, 40);
    const Names a = Args();
    ASSERT_GE(a.size(), 8u);
    EXPECT_EQ(std::count(a.begin(), a.end(), "--attach"), 2) << "the folder is skipped";
    EXPECT_EQ(a.back(), "someone@example.org");
    EXPECT_NE(std::find(a.begin(), a.end(), "Holiday"), a.end());
    EXPECT_EQ(FileSandbox::List(seen_), (Names{"beach.jpg", "beach_2.jpg"}));
    EXPECT_EQ(Size(seen_ + "/beach.jpg"), "800x400");
    EXPECT_EQ(Size(seen_ + "/beach_2.jpg"), "300x600") << "within the portrait box: not scaled";
    // The private folder is gone after the hand-off.
    for (const std::string& p : a)
        if (p.find("temp_email_folder_") != std::string::npos) EXPECT_FALSE(fs::exists(p)) << p;
}

TEST_F(MailExports, UnchangedCopiesKeepTheirBytesAndAsciiNames) {
    FileSandbox::Write(At("Été 1.gif"), "plain bytes");
    Select({"Été 1.gif"});
    P().Browseremailsize = 5;
    P().Browseremailaddname = P().Browseremailmarkimages = 0;
    P().Browseremailsoftware = 1;
    P().Browseremailtemptodesktop = 0;
    ASSERT_EQ(Browseremailfiles(&browser_, nullptr, 0), noErr);
    pv::mail::Warten();
    EXPECT_EQ(FileSandbox::List(seen_), (Names{"Ete_1.gif"})) << ::testing::PrintToString(Args());
    EXPECT_EQ(FileSandbox::Read(seen_ + "/Ete_1.gif"), "plain bytes");
}

// The name stamped under a converted copy is the file's whole name, also in
// characters Mac Roman lacks: two names that differ only there give two
// different stamps (ImageMagick compares the copies).
TEST_F(MailExports, TheNameStampShowsTheWholeName) {
    if (!Tools({kIdentify, kCompare})) GTEST_SKIP() << "ImageMagick missing";
    Make(At("\xE5\x86\x99\xE7\x9C\x9F.png"), 200, 100, "xc:white");
    Make(At("\xD0\xA4\xD0\xBE.png"), 200, 100, "xc:white");
    Select({});
    for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster) e->Markiert = 1;
    P().Browseremailsize = 5;
    P().Browseremailaddname = 1;
    P().Browseremailmarkimages = 0;
    P().Browseremailfontsize = 14;
    P().Browseremailsoftware = 1;
    P().Browseremailtemptodesktop = 0;
    ASSERT_EQ(Browseremailfiles(&browser_, nullptr, 0), noErr);
    pv::mail::Warten();
    const Names kopien = FileSandbox::List(seen_);
    ASSERT_EQ(kopien.size(), 2u) << ::testing::PrintToString(Args());
    const std::string a = seen_ + "/" + kopien[0], b = seen_ + "/" + kopien[1];
    EXPECT_EQ(Size(a), Size(b));
    // compare exits with 1 when the images differ, 0 when they are alike.
    EXPECT_FALSE(pvtool::Ausfuehren({kCompare, "-metric", "AE", a, b, "null:"})) << "the two stamps are alike";
}

TEST(MailNames, CopiesNeverMeetAnEarlierName) {
    FileSandbox box;
    const std::string d = box.Path("work/m");
    FileSandbox::Mkdir(d);
    using pv::browserexport::Mailname;
    EXPECT_EQ(Mailname(d, "a.png", true), "a.jpg");
    FileSandbox::Write(d + "/a.jpg", "x");
    EXPECT_EQ(Mailname(d, "a.tif", true), "a_2.jpg");
    EXPECT_EQ(Mailname(d, "a.jpg", false), "a_2.jpg");
    FileSandbox::Write(d + "/a_2.jpg", "x");
    EXPECT_EQ(Mailname(d, "a.jpg", false), "a_3.jpg");
    const std::string lang(40, 'x');
    FileSandbox::Write(d + "/" + lang + ".txt", "x");
    EXPECT_EQ(Mailname(d, lang + ".txt", false), std::string(24, 'x') + "_2.txt");
    EXPECT_EQ(Mailname(d, "Straße ñ.gif", false), "Strasse_n.gif");
}

TEST_F(MailExports, CrashLogGoesToTheFixedAddressOnlyWhenAccepted) {
    const std::string log = box_.Path("work/pixvane_2026.crash.log");
    FileSandbox::Write(log, "trace");
    P().Browseremailsoftware = 1;
    pv::ui::driver::AnswerNextModal(2);
    Emailcrashlog(log.c_str());
    pv::mail::Warten();
    EXPECT_FALSE(FileSandbox::Exists(box_.Path("work/args.txt"))) << "Cancel sends nothing";
    Emailcrashlog(log.c_str());
    pv::mail::Warten();
    Str255 to, subject, text;
    pv::browserexport::Absturztexte(to, subject, text);
    EXPECT_EQ(subject.str(), std::string("Pixvane") + C_versionstr + " universal binary crashlog");
    const Names a = Args();
    EXPECT_EQ(std::count(a.begin(), a.end(), "--attach"), 1);
    EXPECT_EQ(a.back(), to.str());
    EXPECT_TRUE(FileSandbox::Exists(log)) << "the log itself is never removed";
}

// ---- Upload

TEST_F(BrowserExports, UploadToFtpsSendsTheSevenBitNameAndKeepsExistingItems) {
    if (!Tools({"/usr/bin/openssl", "/usr/bin/python3"})) GTEST_SKIP() << "openssl or python3 missing";
    if (!pvtool::Ausfuehren({"/usr/bin/python3", "-c", "import pyftpdlib, OpenSSL"})) GTEST_SKIP() << "pyftpdlib missing";
    const std::string cert = box_.Path("work/cert.pem"), key = box_.Path("work/key.pem"), root = box_.Path("work/server");
    ASSERT_TRUE(pvtest::Testzertifikat(cert, key));
    FileSandbox::Mkdir(root + "/up");
    const std::string script = box_.Path("work/ftps.py");
    FileSandbox::Write(script,
                       "import sys\n"
                       "from pyftpdlib.authorizers import DummyAuthorizer\n"
                       "from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler\n"
                       // The data connection must read while its TLS handshake runs: the
                       // client starts it before the transfer command.
                       "class D(TLS_DTPHandler):\n"
                       "    def readable(self):\n"
                       "        return self._ssl_accepting or self._ssl_want_read or super().readable()\n"
                       "from pyftpdlib.servers import FTPServer\n"
                       "a = DummyAuthorizer()\n"
                       "a.add_user('pv', 'secret', sys.argv[3], perm='elradfmwMT')\n"
                       "class H(TLS_FTPHandler):\n"
                       "    certfile = sys.argv[1]\n"
                       "    keyfile = sys.argv[2]\n"
                       "    tls_control_required = True\n"
                       "    tls_data_required = True\n"
                       "H.authorizer = a\n"
                       "H.dtp_handler = D\n"
                       "s = FTPServer(('127.0.0.1', 0), H)\n"
                       "print(s.address[1], flush=True)\n"
                       "s.serve_forever()\n");
    pvtest::Httpsserver server;
    const std::string started = server.Start(script, {cert, key, root});
    ASSERT_FALSE(started.empty());
    const std::string address = "ftps://127.0.0.1:" + started.substr(started.rfind(':') + 1);
    pv::bridges::detail::SetUploadTrustedCertificates(cert);
    FileSandbox::Write(At("Café à Noël.jpg"), "picture bytes");
    std::string detail;
    using pv::browserexport::Hochladen;
    EXPECT_EQ(Hochladen({At("Café à Noël.jpg")}, address, "/up", "pv", "secret", false, nullptr, &detail), noErr)
        << detail;
    EXPECT_EQ(FileSandbox::List(root + "/up"), (Names{"Cafe_a_Noel.jpg"}));
    EXPECT_EQ(FileSandbox::Read(root + "/up/Cafe_a_Noel.jpg"), "picture bytes");
    // Without "ftp overwrite existing" the item on the server stays.
    FileSandbox::Write(At("Café à Noël.jpg"), "newer bytes");
    EXPECT_EQ(Hochladen({At("Café à Noël.jpg")}, address, "/up", "pv", "secret", false, nullptr, &detail),
              pv::bridges::kUploadDestinationExistsErr);
    EXPECT_EQ(FileSandbox::Read(root + "/up/Cafe_a_Noel.jpg"), "picture bytes");
    EXPECT_EQ(Hochladen({At("Café à Noël.jpg")}, address, "/up", "pv", "secret", true, nullptr, &detail), noErr);
    EXPECT_EQ(FileSandbox::Read(root + "/up/Cafe_a_Noel.jpg"), "newer bytes");
    // A wrong password, a plain address and an untrusted server are refused.
    EXPECT_EQ(Hochladen({At("Café à Noël.jpg")}, address, "/up", "pv", "wrong", true, nullptr, &detail),
              pv::bridges::kUploadAuthenticationErr);
    EXPECT_EQ(Hochladen({At("Café à Noël.jpg")}, "ftp://127.0.0.1:1", "/up", "pv", "secret", true, nullptr, &detail),
              pv::bridges::kUploadInvalidAddressErr);
    pv::bridges::detail::SetUploadTrustedCertificates("");
    EXPECT_EQ(Hochladen({At("Café à Noël.jpg")}, address, "/up", "pv", "secret", true, nullptr, &detail),
              pv::bridges::kUploadFailedErr);
}

TEST(UploadAddresses, FolderSlashAndEncodedNames) {
    using pv::browserexport::Hochladeadresse;
    EXPECT_EQ(Hochladeadresse("sftp://host", "/pics", "a b#1.jpg"), "sftp://host/pics/a%20b%231.jpg");
    EXPECT_EQ(Hochladeadresse("https://host/dav/", "", "x.jpg"), "https://host/dav/x.jpg");
    EXPECT_EQ(pv::browserexport::Siebenbitname("Ångström ü.png"), "Angstroem_ue.png");
    EXPECT_FALSE(pv::bridges::UploadAddressAllowed("ftp://host"));
    EXPECT_FALSE(pv::bridges::UploadAddressAllowed("http://host"));
    EXPECT_TRUE(pv::bridges::UploadAddressAllowed("SFTP://host"));
    // The dialog starts with an address it takes: the stored default
    // "ftp://" (or nothing) becomes "sftp://"; an address with a host stays.
    using pv::bridges::UploadAddressShown;
    EXPECT_EQ(UploadAddressShown("ftp://"), "sftp://");
    EXPECT_EQ(UploadAddressShown(""), "sftp://");
    EXPECT_EQ(UploadAddressShown("FTP://"), "sftp://");
    EXPECT_EQ(UploadAddressShown("ftps://host/dir"), "ftps://host/dir");
    EXPECT_TRUE(pv::bridges::UploadAddressAllowed(UploadAddressShown("ftp://") + "host"));
}

// ---- Web album

TEST_F(BrowserExports, WebAlbumListsItsFilesAndFolders) {
    Make(At("Beach.JPG"), 20, 10);
    FileSandbox::Mkdir(At("trip"));
    Make(At("trip/one.png"), 10, 10);
    FileSandbox::Write(At("trip/notes.xyz"), "ignored by extension");
    FileSandbox::Write(At("trip/.hidden.png"), "hidden");
    FileSandbox::Write(At("trip/empty.png"), "");
    Select({"Beach.JPG", "trip"});
    G_ignorelistrec.anz = 1;
    G_ignorelistrec.wort[0] = Str15("XYZ");
    pv::ui::driver::AnswerNextFileDialog(out_.c_str());
    Browserjalbum(&browser_);
    G_ignorelistrec.anz = 0;
    EXPECT_EQ(FileSandbox::Read(out_ + "/albumfiles.txt"), "trip\r\nBeach.JPG\r\n");
    EXPECT_EQ(FileSandbox::Read(out_ + "/comments.properties"), "Beach.JPG=Beach\r\n");
    EXPECT_EQ(FileSandbox::Read(out_ + "/meta.properties"), "folderIcon=Beach.JPG\r\n");
    EXPECT_TRUE(FileSandbox::Exists(out_ + "/Beach.JPG"));
    EXPECT_EQ(FileSandbox::Read(out_ + "/trip/albumfiles.txt"), "one.png\r\n");
    EXPECT_EQ(FileSandbox::Read(out_ + "/trip/meta.properties"), "folderIcon=one.png\r\n");
    EXPECT_FALSE(FileSandbox::Exists(out_ + "/trip/notes.xyz"));
    // The shown folder is refused.
    pv::ui::driver::AnswerNextFileDialog(dir_.c_str());
    Browserjalbum(&browser_);
    EXPECT_EQ(pv::alerts::LastReport().message, 284);
}

TEST_F(BrowserExports, WebAlbumListsBeyondTenKilobytesWhole) {
    Names names;
    for (int i = 0; i < 90; ++i) {
        names.push_back(std::string(120, 'a' + i % 26) + std::to_string(i) + ".txt");
        FileSandbox::Write(At(names.back()), "x");
    }
    std::vector<pv::browserexport::Gewaehlt> auswahl;
    for (const std::string& n : names) auswahl.push_back({At(n), false, nullptr});
    ASSERT_TRUE(pv::browserexport::Albumexport(auswahl, out_));
    const std::string list = FileSandbox::Read(out_ + "/comments.properties");
    EXPECT_GT(list.size(), 10240u * 2);
    for (const std::string& n : names)
        EXPECT_NE(list.find(n + "=" + n.substr(0, n.size() - 4) + "\r\n"), std::string::npos) << n;
}

// ---- The disc-authoring folder

TEST_F(BrowserExports, DiscFolderConvertsUnderTheOwnNameThenNumbers) {
    if (!Tools({kIdentify})) GTEST_SKIP() << "ImageMagick missing";
    Make(At("Photo.tif"), 30, 20);
    FileSandbox::Mkdir(At("x"));
    Make(At("x/Photo.tif"), 30, 20, "xc:blue");
    const std::string docs = box_.Path("work/docs");
    FileSandbox::Mkdir(docs);
    const std::string folder = pv::browserexport::Dvdexport({At("Photo.tif"), At("x/Photo.tif")}, true, docs);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.substr(0, docs.size() + 21), docs + "/Pixvane iDVD Export/");
    EXPECT_EQ(folder.find(':'), std::string::npos);
    Names written;
    for (const std::string& n : FileSandbox::List(folder))
        if (n.rfind("._", 0) != 0) written.push_back(n);
    EXPECT_EQ(written, (Names{"Photo.tif", "Photo_2.jpg"}));
    EXPECT_EQ(Tool({kIdentify, "-format", "%m %wx%h", folder + "/Photo.tif"}), "JPEG 30x20");
    EXPECT_EQ(pv::browserexport::Dvdzielname(folder, "Photo.tif"), "Photo_3.jpg");
    // A long name taken is cut to 24 bytes between two characters.
    std::string umlaute = "a";
    for (int i = 0; i < 12; ++i) umlaute += "\xc3\x84";  // 25 bytes
    FileSandbox::Write(folder + "/" + umlaute + ".tif", "taken");
    std::string erwartet = "a";
    for (int i = 0; i < 11; ++i) erwartet += "\xc3\x84";
    EXPECT_EQ(pv::browserexport::Dvdzielname(folder, umlaute + ".tif"), erwartet + "_2.jpg");
}

// ---- Crop

TEST(CropFrames, InitialFrameFollowsTheImagesOrientation) {
    using pv::browserexport::Cropanfangsrahmen;
    struct Case {
        Rect shown;
        SInt32 a, b, shrink;
        Rect frame;
    };
    const Case cases[] = {
        {{0, 0, 300, 200}, 3, 2, 0, {0, 0, 300, 200}},      // portrait: full height
        {{0, 0, 200, 300}, 2, 3, 0, {0, 0, 200, 300}},      // landscape: full width
        {{10, 10, 110, 310}, 1, 1, 0, {10, 110, 110, 210}},  // a square centred
        {{0, 0, 200, 300}, 3, 2, 10, {20, 30, 180, 270}},   // moved in by 10 %
        {{0, 0, 100, 400}, 4, 3, 0, {0, 133, 100, 266}},    // too high for the height: fitted
    };
    for (const Case& c : cases) {
        const Rect f = Cropanfangsrahmen(c.shown, c.a, c.b, c.shrink);
        EXPECT_EQ((std::vector<int>{f.top, f.left, f.bottom, f.right}),
                  (std::vector<int>{c.frame.top, c.frame.left, c.frame.bottom, c.frame.right}))
            << c.a << ":" << c.b;
    }
    using pv::browserexport::Cropzielname;
    EXPECT_EQ(Cropzielname("/d/a.jpg", 0, true), "/d/a.jpg");
    EXPECT_EQ(Cropzielname("/d/a.jpg", 1, true), "/d/a_1.jpg");
    EXPECT_EQ(Cropzielname("/d/a.tif", 2, false), "/d/a_2.tif");
}

// A dragged corner: the frame spans from the fixed corner towards the
// pointer on whichever side of it the pointer is, at every step, with the
// ratio (width over height 2 here) and the displayed rectangle kept.
TEST(CropFrames, ADraggedCornerFollowsThePointerAcrossTheFixedCorner) {
    using pv::browserexport::Cropeckenrahmen;
    const Rect shown{0, 0, 200, 400};
    const Point fixed{100, 200};  // v, h
    struct Case {
        Point pointer;
        bool left, top;  // the sides the drag started on
        Rect frame;
    };
    const Case cases[] = {
        {{150, 300}, false, false, {100, 200, 150, 300}},  // the side it started on
        {{90, 180}, false, false, {90, 180, 100, 200}},    // across both lines: up and left
        {{150, 150}, false, false, {100, 100, 150, 200}},  // across the vertical line only
        {{60, 260}, false, false, {60, 200, 100, 280}},    // across the horizontal line only
        {{0, -50}, false, false, {0, 0, 100, 200}},        // cut by the shown image on the new side
        {{100, 260}, true, true, {70, 200, 100, 260}},     // on the corner's line: the start side
        {{100, 260}, false, false, {100, 200, 130, 260}},
        {{100, 200}, false, false, {100, 200, 100, 200}},  // on the corner: empty
    };
    for (const Case& c : cases) {
        const Rect f = Cropeckenrahmen(shown, fixed, c.pointer, 2.0, c.left, c.top);
        EXPECT_EQ((std::vector<int>{f.top, f.left, f.bottom, f.right}),
                  (std::vector<int>{c.frame.top, c.frame.left, c.frame.bottom, c.frame.right}))
            << c.pointer.h << "," << c.pointer.v;
    }
    // Near the shown image's top or bottom the height is what runs out: the
    // width follows it, and the ratio holds.
    struct Edge {
        Point fixed, pointer;
        Rect frame;
    };
    for (const Edge& e : {Edge{{150, 200}, {190, 320}, {150, 200, 200, 300}},
                          Edge{{30, 200}, {0, 100}, {0, 140, 30, 200}}}) {
        const Rect f = Cropeckenrahmen(shown, e.fixed, e.pointer, 2.0, false, false);
        EXPECT_EQ((std::vector<int>{f.top, f.left, f.bottom, f.right}),
                  (std::vector<int>{e.frame.top, e.frame.left, e.frame.bottom, e.frame.right}))
            << e.pointer.h << "," << e.pointer.v;
    }
    // A walk from bottom right to top left through the fixed corner: each
    // step's frame has the fixed corner as a corner, lies on the pointer's
    // side and keeps the ratio.
    for (int i = 0; i <= 40; ++i) {
        const Point p{SInt16(180 - 5 * i), SInt16(390 - 9 * i)};
        const Rect f = Cropeckenrahmen(shown, fixed, p, 2.0, false, false);
        const std::string at = std::to_string(p.h) + "," + std::to_string(p.v);
        EXPECT_TRUE(f.left == fixed.h || f.right == fixed.h) << at;
        EXPECT_TRUE(f.top == fixed.v || f.bottom == fixed.v) << at;
        if (p.h != fixed.h) EXPECT_EQ(f.left < fixed.h, p.h < fixed.h) << at;
        if (p.v != fixed.v) EXPECT_EQ(f.top < fixed.v, p.v < fixed.v) << at;
        EXPECT_NEAR(f.right - f.left, 2 * (f.bottom - f.top), 1) << at;
        EXPECT_TRUE(f.left >= shown.left && f.right <= shown.right && f.top >= shown.top && f.bottom <= shown.bottom) << at;
    }
}

// The same in the crop dialog: the bottom-right handle pulled up and left
// past the frame's top-left corner crops the part above and left of it
// (red), not the part the frame started on (blue).
TEST_F(BrowserExports, ACornerDraggedPastTheFixedCornerCropsWhereThePointerWent) {
    if (!Tools({kIdentify})) GTEST_SKIP() << "ImageMagick missing";
    // 400 x 200: red left of x 150, blue from there.
    Make(At("two.png"), 400, 200, "xc:blue", {"-fill", "red", "-draw", "rectangle 0,0 149,199"});
    Select({"two.png"});
    P().Editcropa = 1;
    P().Editcropb = 1;
    P().Editshrinkaftercrop = 25;  // the frame: 150,50 to 250,150 in image pixels
    P().Editcropformat = 1;
    P().Editcropfolderkind = 0;
    P().Editcropwithsubfolders = 0;
    P().Editcropresolution = 0;
    P().Cropjpeglossless = 0;
    bool dragged = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&dragged](DialogRef d) {
        if (GetDialogID(d) != 131 || dragged) return;
        dragged = true;
        Rect shown{0, 0, 200, 400};
        AinBZentrierenMitScale(shown, Itemrechteck(d, 4));
        const Rect frame = pv::browserexport::Cropanfangsrahmen(shown, 1, 1, 25);
        const double scale = double(shown.right - shown.left) / 400.0;
        auto global = [&](double x, double y) {
            Point p{SInt16(shown.top + std::lround(y * scale)), SInt16(shown.left + std::lround(x * scale))};
            SetPortDialogPort(d);
            LocalToGlobal(&p);
            return p;
        };
        Point handle{SInt16(frame.bottom - 3), SInt16(frame.right - 3)};
        SetPortDialogPort(d);
        LocalToGlobal(&handle);
        // Grown first, then across the fixed corner to image point 100,20.
        pv::ui::driver::DragPath({handle, global(270, 170), global(140, 45), global(100, 20)});
        EventRecord e{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        DialogItemIndex item = 0;
        EXPECT_TRUE(Cropfilter(d, &e, &item));
        FlushEvents(everyEvent, 0);
    });
    Browsercrop(&browser_);
    pv::ui::driver::Reset();
    EXPECT_TRUE(dragged);
    const std::string made = At("Cropped/two.png");
    const std::string size = Size(made);
    const auto x = size.find('x');
    ASSERT_NE(x, std::string::npos) << size;
    EXPECT_NEAR(std::stoi(size.substr(0, x)), 50, 2) << size;
    EXPECT_NEAR(std::stoi(size.substr(x + 1)), 50, 2) << size;
    EXPECT_EQ(Tool({kIdentify, "-format", "%[fx:int(255*mean.r)],%[fx:int(255*mean.b)]", made}), "255,0");
}

// The bottom-right handle pulled outwards: the frame grows from its fixed
// top-left corner (image point 150,50) to the pointer, 80 x 80, all blue.
TEST_F(BrowserExports, ACornerDraggedOutwardsCropsUpToThePointer) {
    if (!Tools({kIdentify})) GTEST_SKIP() << "ImageMagick missing";
    // 400 x 200: red left of x 150, blue from there.
    Make(At("two.png"), 400, 200, "xc:blue", {"-fill", "red", "-draw", "rectangle 0,0 149,199"});
    Select({"two.png"});
    P().Editcropa = 1;
    P().Editcropb = 1;
    P().Editshrinkaftercrop = 25;  // the frame: 150,50 to 250,150 in image pixels
    P().Editcropformat = 1;
    P().Editcropfolderkind = 0;
    P().Editcropwithsubfolders = 0;
    P().Editcropresolution = 0;
    P().Cropjpeglossless = 0;
    bool dragged = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&dragged](DialogRef d) {
        if (GetDialogID(d) != 131 || dragged) return;
        dragged = true;
        Rect shown{0, 0, 200, 400};
        AinBZentrierenMitScale(shown, Itemrechteck(d, 4));
        const Rect frame = pv::browserexport::Cropanfangsrahmen(shown, 1, 1, 25);
        const double scale = double(shown.right - shown.left) / 400.0;
        auto global = [&](double x, double y) {
            Point p{SInt16(shown.top + std::lround(y * scale)), SInt16(shown.left + std::lround(x * scale))};
            SetPortDialogPort(d);
            LocalToGlobal(&p);
            return p;
        };
        Point handle{SInt16(frame.bottom - 3), SInt16(frame.right - 3)};
        SetPortDialogPort(d);
        LocalToGlobal(&handle);
        // Grown down and right to image point 230,130.
        pv::ui::driver::DragPath({handle, global(210, 110), global(230, 130)});
        EventRecord e{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        DialogItemIndex item = 0;
        EXPECT_TRUE(Cropfilter(d, &e, &item));
        FlushEvents(everyEvent, 0);
    });
    Browsercrop(&browser_);
    pv::ui::driver::Reset();
    EXPECT_TRUE(dragged);
    const std::string made = At("Cropped/two.png");
    const std::string size = Size(made);
    const auto x = size.find('x');
    ASSERT_NE(x, std::string::npos) << size;
    EXPECT_NEAR(std::stoi(size.substr(0, x)), 80, 2) << size;
    EXPECT_NEAR(std::stoi(size.substr(x + 1)), 80, 2) << size;
    EXPECT_EQ(Tool({kIdentify, "-format", "%[fx:int(255*mean.r)],%[fx:int(255*mean.b)]", made}), "0,255");
}

// The crop dialog's preview belongs to the dialog's drawing: an update (the
// first one after the dialog is shown, or one after a window above it went
// away) draws the image and its frame again instead of leaving the area
// blank.
TEST_F(BrowserExports, TheCropPreviewIsDrawnByTheDialogsUpdate) {
    Make(At("two.png"), 400, 200, "xc:blue", {"-fill", "red", "-draw", "rectangle 0,0 149,199"});
    Select({"two.png"});
    P().Editcropa = 1;
    P().Editcropb = 1;
    P().Editshrinkaftercrop = 25;
    P().Editcropfolderkind = 0;
    P().Editcropwithsubfolders = 0;
    P().Editcropresolution = 0;
    P().Cropjpeglossless = 0;
    bool seen = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&seen](DialogRef d) {
        if (GetDialogID(d) != 131 || seen) return;
        seen = true;
        Rect shown{0, 0, 200, 400};
        AinBZentrierenMitScale(shown, Itemrechteck(d, 4));
        const double scale = double(shown.right - shown.left) / 400.0;
        auto at = [&](double x, double y) {
            RGBColor c{};
            SetPortDialogPort(d);
            GetCPixel(SInt16(shown.left + std::lround(x * scale)), SInt16(shown.top + std::lround(y * scale)), &c);
            return std::vector<int>{c.red >> 8, c.green >> 8, c.blue >> 8};
        };
        SetPortDialogPort(d);
        const Rect area = Itemrechteck(d, 4);
        const RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        PaintRect(&area);
        DrawDialog(d);
        EXPECT_EQ(at(200, 100), (std::vector<int>{0, 0, 255})) << "inside the frame: the image";
        EXPECT_EQ(at(50, 100), (std::vector<int>{159, 96, 96})) << "outside: the image faded";
    });
    Browsercrop(&browser_);
    pv::ui::driver::Reset();
    EXPECT_TRUE(seen);
}

TEST_F(BrowserExports, LosslessCropEqualsJpegtran) {
    if (!Tools({kJpegtran, kCompare, kIdentify})) GTEST_SKIP() << "jpegtran or ImageMagick missing";
    Make(At("q.jpg"), 160, 120, "plasma:", {"-sampling-factor", "2x2", "-quality", "90"});
    P().Cropjpeglossless = 1;
    P().Losslessjpegcropping = 0;
    Bildrec* bild = pv::browserexport::Leiseladen(At("q.jpg"));
    ASSERT_NE(bild, nullptr);
    ASSERT_TRUE(pv::browserexport::Cropverlustfreimoeglich(bild, At("q.jpg")));
    EXPECT_TRUE(pv::browserexport::Cropausfuehren(bild, At("q.jpg"), out_ + "/q.jpg", 16, 32, 64, 48, 0));
    pv::browserexport::Bildfreigeben(bild);
    ASSERT_TRUE(pvtool::Ausfuehren({kJpegtran, "-crop", "64x48+16+32", "-copy", "none", At("q.jpg")}, out_ + "/ref.jpg"));
    EXPECT_EQ(Size(out_ + "/q.jpg"), "64x48");
    pvtest::ProcessOptions o;
    o.err = pvtest::Stream::Capture();
    const pvtest::ProcessResult r = pvtest::RunProcess({kCompare, "-metric", "AE", out_ + "/q.jpg", out_ + "/ref.jpg", "null:"}, o);
    EXPECT_EQ(r.err, "0");
    EXPECT_EQ(P().Losslessjpegcropping, 0);
}

TEST_F(BrowserExports, CropRunWritesIntoTheCroppedFolder) {
    if (!Tools({kIdentify})) GTEST_SKIP() << "ImageMagick missing";
    Make(At("wide.png"), 300, 100, "plasma:");
    FileSandbox::Write(At("junk.png"), "no image");
    Select({"wide.png", "junk.png"});
    P().Editcropa = 1;
    P().Editcropb = 1;
    P().Editshrinkaftercrop = 0;
    P().Editcropformat = 0;
    P().Editcropfolderkind = 0;
    P().Editcropwithsubfolders = 0;
    P().Editcropresolution = 0;
    P().Cropjpeglossless = 0;
    Browsercrop(&browser_);  // the options and each crop answer with their default: OK, crop
    EXPECT_EQ(FileSandbox::List(At("Cropped")), (Names{"wide.jpg"}));
    const std::string size = Size(At("Cropped/wide.jpg"));
    const auto x = size.find('x');
    ASSERT_NE(x, std::string::npos);
    EXPECT_NEAR(std::stoi(size.substr(0, x)), 100, 2) << size;
    EXPECT_EQ(size.substr(x + 1), "100");
    // A second run uses the existing folder.
    Select({"wide.png"});
    Browsercrop(&browser_);
    EXPECT_EQ(FileSandbox::List(dir_), (Names{"Cropped", "junk.png", "wide.png"}));
}

TEST_F(BrowserExports, CropListStopsAtItsLimit) {
    std::vector<pv::browserexport::Gewaehlt> auswahl;
    for (int i = 0; i < 5; ++i) {
        FileSandbox::Write(At("f" + std::to_string(i) + ".jpg"), "x");
        auswahl.push_back({At("f" + std::to_string(i) + ".jpg"), false, nullptr});
    }
    FileSandbox::Mkdir(At("sub"));
    FileSandbox::Write(At("sub/g.jpg"), "x");
    auswahl.insert(auswahl.begin(), {At("sub"), true, nullptr});
    pv::browserexport::Cropliste liste;
    EXPECT_FALSE(pv::browserexport::Croplisteerstellen(auswahl, out_, true, liste, 4));
    EXPECT_TRUE(liste.voll);
    EXPECT_EQ(liste.quellen, (Names{At("sub/g.jpg"), At("f0.jpg"), At("f1.jpg"), At("f2.jpg")}));
    EXPECT_EQ(liste.ziele.front(), out_ + "/sub/g.jpg");
    EXPECT_TRUE(fs::is_directory(out_ + "/sub"));
    pv::browserexport::Cropliste alle;
    EXPECT_TRUE(pv::browserexport::Croplisteerstellen(auswahl, out_, false, alle, 10000));
    EXPECT_EQ(alle.quellen.size(), 5u) << "without subfolders a folder adds nothing";
}

TEST_F(BrowserExports, CropListMirrorsSelectedFoldersThroughTheFolderWalk) {
    // A long UTF-8 name (its FSSpec holds a stand-in) keeps its full name in
    // the destination; the source is never its own destination.
    const std::string longname = "\xE6\x97\xA5\xE6\x9C\xAC " + std::string(70, 'n') + ".jpg";
    FileSandbox::Write(At("album/a.jpg"), "a");
    FileSandbox::Write(At("album/deep/" + longname), "l");
    FileSandbox::Write(At("album/deep/.hidden.jpg"), "h");
    FileSandbox::Write(At("album/z.jpg"), "z");
    FileSandbox::Write(At("album/kept/k.jpg"), "k");
    FileSandbox::Write(out_ + "/album/kept/mine.jpg", "mine");  // there already: skipped with its content
    pv::browserexport::Cropliste liste;
    EXPECT_TRUE(pv::browserexport::Croplisteerstellen({{At("album"), true, nullptr}}, out_, true, liste, 100));
    EXPECT_EQ(liste.quellen, (Names{At("album/a.jpg"), At("album/deep/" + longname), At("album/z.jpg")}));
    EXPECT_EQ(liste.ziele, (Names{out_ + "/album/a.jpg", out_ + "/album/deep/" + longname, out_ + "/album/z.jpg"}));
    EXPECT_EQ(FileSandbox::List(out_ + "/album/kept"), (Names{"mine.jpg"}));
    // A destination chosen inside the selected folder is not walked again.
    const std::string inner = At("album/results");
    FileSandbox::Mkdir(inner);
    pv::browserexport::Cropliste innen;
    EXPECT_TRUE(pv::browserexport::Croplisteerstellen({{At("album"), true, nullptr}}, inner, true, innen, 100));
    EXPECT_EQ(innen.quellen.size(), 4u);
    EXPECT_EQ(FileSandbox::List(inner + "/album"), (Names{"deep", "kept", "results"}));
    EXPECT_TRUE(FileSandbox::List(inner + "/album/results").empty());
    // A tree longer than the room left is cut at the limit and told.
    pv::browserexport::Cropliste knapp;
    fs::remove_all(out_);
    FileSandbox::Mkdir(out_);
    EXPECT_FALSE(pv::browserexport::Croplisteerstellen({{At("album"), true, nullptr}}, out_, true, knapp, 2));
    EXPECT_TRUE(knapp.voll);
    EXPECT_EQ(knapp.quellen.size(), 2u);
}

}  // namespace

// A chosen destination that is the browser's own folder: the results go in
// beside the sources under numbered names, never over a file there (the
// sources kept byte for byte, a taken w.jpg passed over), each judged by
// ImageMagick.
TEST_F(BrowserExports, CropIntoItsOwnFolderReplacesNoFile) {
    if (!Tools({kIdentify})) GTEST_SKIP() << "ImageMagick missing";
    Make(At("q.jpg"), 160, 120, "plasma:", {"-sampling-factor", "2x2", "-quality", "90"});
    Make(At("w.png"), 160, 120, "plasma:");
    Make(At("w.jpg"), 40, 30, "xc:blue");
    FileSandbox::Write(At("junk.png"), "no image");
    const std::string q = FileSandbox::Read(At("q.jpg")), w = FileSandbox::Read(At("w.png"));
    P().Editcropa = 1;
    P().Editcropb = 1;
    P().Editshrinkaftercrop = 0;
    P().Editcropfolderkind = 1;
    P().Editcropwithsubfolders = 0;
    P().Editcropresolution = 0;
    AliasHandle eigen = nullptr;
    ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(dir_), eigen), noErr);
    AliasHandle vorher = G_folderptr->Cropfolder;
    G_folderptr->Cropfolder = eigen;
    struct Case {
        SInt32 lossless, format;
        Names results;  // beside q.jpg, w.png, w.jpg and junk.png
    };
    const Case cases[] = {
        {1, 1, {"q_1.jpg", "q_2.jpg", "w_1.png"}},  // lossless JPEG, PNG in its own format
        {0, 0, {"q_1.jpg", "q_2.jpg", "w_1.jpg"}},  // both as JPEG: w.jpg is taken
    };
    for (const Case& c : cases) {
        for (const std::string& n : FileSandbox::List(dir_))
            if (n != "q.jpg" && n != "w.png" && n != "w.jpg" && n != "junk.png") fs::remove(At(n));
        P().Cropjpeglossless = c.lossless;
        P().Editcropformat = c.format;
        Select({"q.jpg", "w.png", "junk.png"});
        // Options OK; q.jpg cropped, then again (item 8) and on; w.png cropped.
        for (DialogItemIndex item : {1, 8, 1, 1}) pv::ui::driver::AnswerNextModal(item);
        // Unreadable files copied: junk.png is already where its copy goes.
        pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
            if (GetDialogID(d) == 132) Controlstatussetzen(d, 16, true);
        });
        Browsercrop(&browser_);
        Names expected{"junk.png", "q.jpg", "w.jpg", "w.png"};
        expected.insert(expected.end(), c.results.begin(), c.results.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FileSandbox::List(dir_), expected) << c.lossless;
        EXPECT_TRUE(FileSandbox::Read(At("q.jpg")) == q) << "q.jpg replaced";
        EXPECT_TRUE(FileSandbox::Read(At("w.png")) == w) << "w.png replaced";
        EXPECT_EQ(Size(At("w.jpg")), "40x30");
        EXPECT_EQ(FileSandbox::Read(At("junk.png")), "no image");
        for (const std::string& n : c.results) {
            const std::string size = Size(At(n));
            EXPECT_EQ(size.substr(size.find('x') + 1), "120") << n << " " << size;
        }
    }
    // The copy switch (kept for the session) off again.
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
        if (GetDialogID(d) == 132) Controlstatussetzen(d, 16, false);
    });
    Select({"junk.png"});
    Browsercrop(&browser_);
    G_folderptr->Cropfolder = vorher;
    DisposeHandle(reinterpret_cast<Handle>(eigen));
    pv::ui::driver::Reset();
}

// A name near the file system's limit still takes its repeat number (the
// stem gives up its end, never half a character) instead of being left
// unwritten in silence; a result that cannot be written is said once.
TEST_F(BrowserExports, CropResultsOfLongNamesAreWrittenAndFailuresSaid) {
    if (!Tools({kIdentify})) GTEST_SKIP() << "ImageMagick missing";
    std::string lang(248, 'x');
    lang += "\xc3\xa4";  // 250 bytes, the last character two of them
    Make(At(lang + ".png"), 160, 120, "plasma:");
    Make(At("wide.png"), 300, 100, "plasma:");
    FileSandbox::Mkdir(At("Cropped/wide.jpg"));  // a folder where the result would go
    Select({});
    for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster) e->Markiert = true;
    P().Editcropa = 1;
    P().Editcropb = 1;
    P().Editshrinkaftercrop = 0;
    P().Editcropformat = 0;
    P().Editcropfolderkind = 0;
    P().Editcropwithsubfolders = 0;
    P().Editcropresolution = 0;
    P().Cropjpeglossless = 0;
    std::vector<SInt16> seen;
    pv::ui::driver::SetHeadlessAnswerObserver([&seen](DialogRef d) { seen.push_back(GetDialogID(d)); });
    // Options OK; wide.png cropped, its alert OK; the long name cropped,
    // again (item 8) and on.
    for (DialogItemIndex item : {1, 1, 1, 8, 1}) pv::ui::driver::AnswerNextModal(item);
    Browsercrop(&browser_);
    pv::ui::driver::Reset();
    const std::string gekuerzt = std::string(248, 'x') + "_1.jpg";  // 254 bytes: the "ä" left out whole
    EXPECT_EQ(FileSandbox::List(At("Cropped")), (Names{"wide.jpg", gekuerzt, lang + ".jpg"}));
    EXPECT_EQ(Size(At("Cropped/" + gekuerzt)), "120x120");
    EXPECT_EQ(Size(At("Cropped/" + lang + ".jpg")), "120x120");
    EXPECT_TRUE(fs::is_directory(At("Cropped/wide.jpg")));
    // Options, a crop round, the alert for wide.jpg, two crop rounds.
    EXPECT_EQ(seen, (std::vector<SInt16>{132, 131, 2002, 131, 131}));
}
