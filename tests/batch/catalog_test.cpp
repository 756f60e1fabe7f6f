// Catalogs: web catalogs judged by tidy and by Python's HTML parser (every
// href and src names a file of the catalog), the cell of a file with a
// blank in its name byte for byte, line ends; image catalog pages whose
// thumbnails stand in a 9 x 7 grid and equal ImageMagick's resize; page
// names; the settings file's size, a short file and its clamped values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "batch/CatalogInternal.h"
#include "browser/CatalogRun.h"
#include "batch/Catalogs.h"
#include "batch_run_support.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "prefs/FolderRecord.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "support/open_documents.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsRecords.h"
#include "records/BatchRecords.h"

namespace pvtest {
namespace {

namespace fs = std::filesystem;

// Every href and src of every page, read by Python's HTML parser, resolved
// from the page's folder; prints each one that names no file.
constexpr const char* kVerweispruefung = R"PY(
import html.parser, os, sys, urllib.parse
class P(html.parser.HTMLParser):
    def __init__(s, d):
        super().__init__(); s.d = d; s.n = 0; s.fehlt = []
    def handle_starttag(s, tag, attrs):
        for k, v in attrs:
            if k in ('href', 'src', 'background'):
                s.n += 1
                u = urllib.parse.urlsplit(v)
                if u.scheme or u.netloc or v.startswith('/'): s.fehlt.append(v); continue
                if not os.path.isfile(os.path.join(s.d, urllib.parse.unquote(u.path))): s.fehlt.append(v)
n = 0
for wurzel, _, dateien in os.walk(sys.argv[1]):
    for f in dateien:
        if f.endswith('.html'):
            p = P(wurzel); p.feed(open(os.path.join(wurzel, f), encoding='utf-8').read()); n += p.n
            for v in p.fehlt: print(os.path.join(wurzel, f), v)
print('links', n)
)PY";

// Keeps the settings the catalogs change and puts them back.
struct Einstellungssicherung {
    Parameterrec p = *G_origingParameterPtr;
    Prefstrrec s = *G_prefstrptr;
    SInt32 rahmen = G_katalogthumbrahmen;
    ~Einstellungssicherung() {
        *G_origingParameterPtr = p;
        *G_prefstrptr = s;
        G_katalogthumbrahmen = rahmen;
    }
};

std::string Groesse(const std::string& pfad) {
    std::string aus;
    pvtool::Programm({"/usr/bin/identify", "-format", "%wx%h", pfad}, aus);
    return aus;
}

class Catalogs : public BatchRunFixture {
protected:
    void SetUp() override {
        BatchRunFixture::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Cataloghtmlcreateimagesfolder = 1;
        p.Cataloghtmllinktoimages = 1;
        p.Cataloghtmlimageopenkind = 0;
        p.Catalogtabs = 1;
        p.Catalogoneline = 0;
        p.Catalogframe = 0;
        p.Catalognameposition = 0;
        p.Catalogshowname = 1;
        p.Catalogshowsize = 0;
        p.Catalogshowfilesize = 0;
        p.Catalogwithiptccaption = 0;
        p.Catalogwithextension = 1;
        p.Catalogwithpath = 0;
        p.Catalogsmall = 0;
        p.Cataloghtmllowercase = 0;
        p.Catalogmainimageformat = 0;
        p.Cataloghtmlthumbnailformat = 1;
        p.Cataloghtmlthumbwidth = 64;
        p.Cataloghtmlthumbheight = 52;
        p.Cataloghtmllinkedimagewidth = 800;
        p.Cataloghtmllinkedimageheight = 800;
        p.Catalogmakesquare = 0;
        p.Catalogsharpen = 0;
        p.Cataloghtmlnavigationkind = 0;
        p.Cataloglineends = 1;
        p.Cataloghtmlbackgroundimage = 0;
        p.Catalogxcount = 2;
        p.Catalogycount = 1;
        p.Cataloghtmltralign = 0;
        p.Catalogshownameonlyonsubpage = 0;
        p.Catalogshowotheronlyonsubpage = 0;
        p.Catalogaddlink = p.Cataloghtmladdalink = p.Cataloghtmladdvlink = 0;
        for (SInt16 slot : {0, 1, 2, 3, 52, 53, 54, 69, 83}) G_prefstrptr->str[slot] = Str255();
        G_prefstrptr->str[14].assign("thumbnails");
        G_prefstrptr->str[15].assign("images");
        G_prefstrptr->str[21].assign("index.html");
        G_prefstrptr->str[28].assign("Fotos & <Bilder>");
        G_prefstrptr->str[36].assign("utf-8");
        G_prefstrptr->str[58].assign("Catalog.png");
    }
    std::unique_ptr<Einstellungssicherung> gesichert_ = std::make_unique<Einstellungssicherung>();
};

TEST_F(Catalogs, WebCatalogOfAwkwardNamesIsValidHtmlAndEveryLinkNamesAFile) {
    if (!pvtool::Vorhanden("/usr/bin/tidy") || !pvtool::Vorhanden("/usr/bin/python3"))
        GTEST_SKIP() << "tidy or python3 is not installed";
    const char* namen[] = {"a b.jpg", "x&y.jpg", "say \"hi\".png", "it's.gif", "l<t.jpg"};
    Machen(quelle + "/" + namen[0], {"-size", "640x480", "gradient:red-blue"});
    Machen(quelle + "/" + namen[1], {"-size", "120x90", "gradient:green-yellow"});
    Machen(quelle + "/" + namen[2], {"-size", "90x120", "gradient:white-black"});
    Machen(quelle + "/" + namen[3], {"-size", "50x40", "xc:orange"});
    Machen(quelle + "/" + namen[4], {"-size", "2000x100", "gradient:blue-white"});
    for (const char* n : namen) Datei(quelle + "/" + n);
    // A damaged file last: skipped, and the last image's page has no link
    // to a next page.
    FileSandbox::Write(quelle + "/z.jpg", "\xFF\xD8\xFF\xE0 not a picture");
    Datei(quelle + "/z.jpg");
    Laufen(5, kPosJpeg);
    EXPECT_EQ(mf.Laufabgebrochen, 0);
    EXPECT_EQ(FileSandbox::Read(ziel + "/images/5.html").find("6.html"), std::string::npos);
    // Five images two to a page: three index pages.
    for (const char* seite : {"index.html", "index2.html", "index3.html"})
        EXPECT_TRUE(fs::is_regular_file(ziel + "/" + seite)) << seite;
    EXPECT_TRUE(fs::is_regular_file(ziel + "/images/5.html"));
    EXPECT_TRUE(fs::is_regular_file(ziel + "/thumbnails/l<t.jpg"));

    std::vector<std::string> seiten;
    for (const auto& e : fs::recursive_directory_iterator(ziel))
        if (e.path().extension() == ".html") seiten.push_back(e.path().string());
    ASSERT_EQ(seiten.size(), 8u);
    for (const std::string& s : seiten) {
        // tidy: exit status 2 means errors (1 only warnings).
        const pvtest::ProcessResult r = pvtest::RunProcess({"/usr/bin/tidy", "-q", "-e", s}, [] {
            pvtest::ProcessOptions o;
            o.out = pvtest::Stream::Capture();
            o.err = pvtest::Stream::Capture();
            return o;
        }());
        EXPECT_LT(r.ExitCode(), 2) << s << "\n" << r.err;
        EXPECT_EQ(r.err.find("Error"), std::string::npos) << s << "\n" << r.err;
        const std::vector<UInt8> bytes = pvtool::Lesen(s);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), UInt8(13)), 0) << s;
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find("file:"), std::string::npos) << s;
    }
    std::string aus;
    const std::string skript = box.Path("links.py");
    FileSandbox::Write(skript, kVerweispruefung);
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/python3", skript, ziel}, aus));
    EXPECT_EQ(aus.rfind("links ", 0), 0u) << "links that name no file:\n" << aus;
    EXPECT_GT(std::atoi(aus.c_str() + 6), 20);

    // The first cell, byte for byte.
    const std::string index = FileSandbox::Read(ziel + "/index.html");
    EXPECT_NE(index.find("<tr align=\"center\" valign=\"top\">\n"
                         "\t<td width=\"64\">\n"
                         "\t<a href=\"images/1.html\"><img src=\"thumbnails/a%20b.jpg\" width=\"64\" height=\"48\" "
                         "alt=\"a%20b.jpg\" title=\"Click to enlarge\"><br>a b.jpg<br></a>\n"
                         "\t</td>\n"),
              std::string::npos)
        << index;
    // Names and the title are escaped in text, alt and URLs alike.
    const std::string zwei = FileSandbox::Read(ziel + "/index2.html");
    EXPECT_NE(zwei.find("src=\"thumbnails/say%20%22hi%22.jpg\""), std::string::npos) << zwei;
    EXPECT_NE(zwei.find("alt=\"say%20&quot;hi&quot;.png\""), std::string::npos) << zwei;
    EXPECT_NE(zwei.find("<br>it&#39;s.gif<br>"), std::string::npos) << zwei;
    EXPECT_NE(index.find("<title>Fotos &amp; &lt;Bilder&gt;</title>"), std::string::npos);
    // Text navigation: page 1 leads to the next and the last page.
    EXPECT_NE(index.find("[<a href=\"index2.html\">Next</a> | <a href=\"index3.html\">Last</a>]\n"),
              std::string::npos)
        << index;
    // The linked images: reduced to the largest size, or copied unchanged.
    EXPECT_EQ(Groesse(ziel + "/images/l<t.jpg"), "800x40");
    EXPECT_EQ(FileSandbox::Read(ziel + "/images/x&y.jpg"), FileSandbox::Read(quelle + "/x&y.jpg"));
}

// Without an images folder a thumbnail links its source: by a file URL of
// its folder when it lies outside the catalog, relative to the catalog when
// inside. The image itself opens (there are no pages of single images),
// and the stored choice of a page per image stays as the user left it.
TEST_F(Catalogs, ThumbnailsWithoutAnImagesFolderLinkTheirSources) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Cataloghtmlcreateimagesfolder = 0;
    p.Cataloglineends = 0;
    FileSandbox::Mkdir(ziel + "/in side");
    Machen(quelle + "/a b.png", {"-size", "80x60", "xc:red"});
    Machen(ziel + "/in side/c.png", {"-size", "80x60", "xc:blue"});
    Datei(quelle + "/a b.png");
    Datei(ziel + "/in side/c.png");
    Laufen(5, kPosJpeg);
    const std::string index = FileSandbox::Read(ziel + "/index.html");
    const std::string url = "file://" + pv::catalog::Urlmaskiert(fs::canonical(quelle).string()) + "/a%20b.png";
    EXPECT_NE(index.find("<a href=\"" + url + "\"><img src=\"thumbnails/a%20b.jpg\""), std::string::npos) << index;
    EXPECT_NE(index.find("<a href=\"in%20side/c.png\"><img src=\"thumbnails/c.jpg\""), std::string::npos) << index;
    EXPECT_EQ(index.find(".html\""), std::string::npos) << "no pages of single images";
    EXPECT_NE(index.find("\r"), std::string::npos);
    EXPECT_EQ(p.Cataloghtmlimageopenkind, 0);
}

// A folder that can be neither made nor found, and a background image that
// cannot be copied, do not end the start: a catalog that needs neither is
// written whole, and its pages name the background as asked.
TEST_F(Catalogs, AFolderOrBackgroundThatCannotBeMadeDoesNotEndTheStart) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Cataloghtmllinktoimages = 0;
    p.Cataloghtmlbackgroundimage = 1;
    FileSandbox::Write(ziel + "/images", "a file where the images folder would be");
    Machen(quelle + "/bg.png", {"-size", "8x8", "xc:gray"});
    AliasHandle alt = G_folderptr->Backgroundimagealias;
    AliasHandle alias = nullptr;
    ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(quelle + "/bg.png"), alias), noErr);
    G_folderptr->Backgroundimagealias = alias;
    Machen(quelle + "/a.png", {"-size", "80x60", "xc:red"});
    Datei(quelle + "/a.png");
    const UInt64 vorher = pv::alerts::ReportCount();
    Laufen(5, kPosJpeg);
    G_folderptr->Backgroundimagealias = alt;
    DisposeHandle(alias);
    EXPECT_EQ(mf.Laufabgebrochen, 0);
    EXPECT_EQ(pv::alerts::ReportCount(), vorher) << pv::alerts::LastReport().text;
    const std::string index = FileSandbox::Read(ziel + "/index.html");
    EXPECT_NE(index.find("<body background=\"images/bg.png\" "), std::string::npos) << index;
    EXPECT_NE(index.find("src=\"thumbnails/a.jpg\""), std::string::npos) << index;
    EXPECT_TRUE(fs::is_regular_file(ziel + "/thumbnails/a.jpg"));
}

// The profile settings of catalogs: a linked image and a thumbnail of an
// image with an embedded wide-gamut profile are written matched to the
// display (sRGB) when asked, as ImageMagick converts it, else unchanged.
TEST_F(Catalogs, ProfilesAreMergedIntoLinkedImagesAndThumbnailsWhenAsked) {
    const std::string icc = "/usr/share/color/icc/ghostscript/";
    if (!fs::exists(icc + "a98.icc") || !fs::exists(icc + "srgb.icc"))
        GTEST_SKIP() << "ghostscript's ICC profiles are not installed";
    Parameterrec& p = *G_origingParameterPtr;
    // PNG throughout, so that no loss blurs the colours: the linked image
    // is re-saved because it is larger than the largest linked size.
    p.Cataloghtmllinkedimagewidth = p.Cataloghtmllinkedimageheight = 128;
    p.Cataloghtmlthumbnailformat = 2;
    Machen(quelle + "/g.png", {"-size", "160x160", "xc:rgb(40,200,90)", "-profile", icc + "a98.icc", "-define",
                               "png:color-type=2", "-define", "png:exclude-chunks=gAMA,cHRM,bKGD"});
    Datei(quelle + "/g.png");
    const auto farbe = [](const std::string& datei) {
        std::string aus;
        Programm({kConvert, datei, "-format", "%[fx:int(255*p{4,4}.r+.5)] %[fx:int(255*p{4,4}.g+.5)] "
                                              "%[fx:int(255*p{4,4}.b+.5)]", "info:"}, aus);
        int r = -1, g = -1, b = -1;
        std::sscanf(aus.c_str(), "%d %d %d", &r, &g, &b);
        return std::array<int, 3>{r, g, b};
    };
    const std::string richter = box.Path("srgb.png");
    Machen(richter, {quelle + "/g.png", "-profile", icc + "srgb.icc"});
    const std::array<int, 3> unveraendert{40, 200, 90}, abgeglichen = farbe(richter);
    ASSERT_GT(std::abs(abgeglichen[0] - 40) + std::abs(abgeglichen[1] - 200) + std::abs(abgeglichen[2] - 90), 20);
    for (SInt32 bild : {0, 1})
        for (SInt32 thumb : {0, 1}) {
            SCOPED_TRACE("image " + std::to_string(bild) + ", thumbnail " + std::to_string(thumb));
            p.Catalogmergeprofileintoimage = bild;
            p.Catalogmergeprofileintothumb = thumb;
            fs::remove_all(ziel);
            FileSandbox::Mkdir(ziel);
            Laufen(5, kPosJpeg);
            const std::array<int, 3> b = farbe(ziel + "/images/g.png"), t = farbe(ziel + "/thumbnails/g.png");
            const std::array<int, 3>& sollb = bild ? abgeglichen : unveraendert;
            const std::array<int, 3>& sollt = thumb ? abgeglichen : unveraendert;
            for (int k = 0; k < 3; ++k) {
                EXPECT_LE(std::abs(b[k] - sollb[k]), 2) << "linked image channel " << k;
                EXPECT_LE(std::abs(t[k] - sollt[k]), 2) << "thumbnail channel " << k;
            }
        }
}

// Thumbnail format 0: a GIF thumbnail for a picture of up to 8 bits (a
// 256-colour GIF, a two-colour GIF), a JPEG one for a true-colour picture;
// identify names the format of each file written.
TEST_F(Catalogs, AutomaticThumbnailFormatIsGifUpToEightBits) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Cataloghtmlthumbnailformat = 0;
    Machen(quelle + "/acht.gif", {"-size", "80x60", "gradient:red-blue", "-colors", "256", "-depth", "8"});
    Machen(quelle + "/zwei.gif", {"-size", "80x60", "pattern:checkerboard", "-monochrome"});
    Machen(quelle + "/echt.png", {"-size", "80x60", "gradient:green-yellow", "-depth", "8", "-define",
                                    "png:color-type=2"});
    for (const char* n : {"acht.gif", "zwei.gif", "echt.png"}) Datei(quelle + "/" + n);
    Laufen(5, kPosJpeg);
    EXPECT_EQ(mf.Laufabgebrochen, 0);
    const std::pair<const char*, const char*> erwartet[] = {
        {"acht.gif", "GIF"}, {"zwei.gif", "GIF"}, {"echt.jpg", "JPEG"}};
    for (const auto& [name, format] : erwartet) {
        std::string aus;
        pvtool::Programm({"/usr/bin/identify", "-format", "%m", ziel + "/thumbnails/" + name}, aus);
        EXPECT_EQ(aus, format) << name;
    }
    const std::string index = FileSandbox::Read(ziel + "/index.html");
    EXPECT_NE(index.find("src=\"thumbnails/acht.gif\""), std::string::npos) << index;
}

// Pages longer than their first buffers (1,024,000 bytes for an index
// page, 10,240 for an image page) are written whole.
TEST_F(Catalogs, LongPagesAreWrittenWhole) {
    const std::string kopf(10000, 'k');
    const Handle alterkopf = G_htmlhead;
    G_htmlhead = NewHandle(Size(kopf.size()));
    ASSERT_NE(G_htmlhead, nullptr);
    std::memcpy(*G_htmlhead, kopf.data(), kopf.size());
    Machen(quelle + "/a.png", {"-size", "80x60", "xc:red"});
    Datei(quelle + "/a.png");
    Laufen(5, kPosJpeg);
    DisposeHandle(G_htmlhead);
    G_htmlhead = alterkopf;
    const std::string seite = FileSandbox::Read(ziel + "/images/1.html");
    EXPECT_GT(seite.size(), 10240u);
    EXPECT_NE(seite.find(kopf), std::string::npos);
    EXPECT_EQ(seite.substr(seite.size() - 8), "</html>\n");

    // An index page filled to just below its first buffer's end.
    Mfrec katalog{};
    katalog.Ausgabedatei.vRefNum = FileSandbox::Spec(ziel).vRefNum;
    katalog.Ausgabedatei.parID = FileSandbox::DirID(ziel);
    katalog.Katalogseitenanzahl = 1;
    G_prefstrptr->str[21].assign("gross.html");
    ASSERT_TRUE(Kataloganlegen(&katalog, 0));
    katalog.Katalogtextlaenge = 1024000 - 10;
    std::memset(katalog.Katalogtext, 'x', std::size_t(katalog.Katalogtextlaenge));
    EXPECT_TRUE(Katalogwegschreiben(&katalog, Str255(), 0));
    Katalogschliessen(&katalog);
    const std::string index = FileSandbox::Read(ziel + "/gross.html");
    EXPECT_GT(index.size(), 1024000u);
    EXPECT_EQ(index.substr(index.size() - 8), "</html>\n");
}

// The grid of the example page and each thumbnail against ImageMagick.
TEST_F(Catalogs, ContactSheetGridAndThumbnails) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Catalogwidth = 640;
    p.Catalogheight = 480;
    p.Catalogdepth = 6;
    p.Catalogborder = 0;
    p.Catalogsize = 9;
    p.Catalogbackgroundcolor = RGBColor{0, 0, 0};
    p.Catalogtextcolor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    Mfrec seite{};
    ASSERT_EQ(pv::catalog::Bildseiteanlegen(&seite), noErr);
    const pv::catalog::Raster r = pv::catalog::Bildraster(&seite);
    PrvDisposeGWorld(&seite.Katalogseitenbild);
    EXPECT_EQ(r.spalten, 9);
    EXPECT_EQ(r.reihen, 7);
    EXPECT_EQ(r.schrittx, 71);
    EXPECT_EQ(r.schritty, 68);

    const char* bilder[] = {"gradient:red-blue", "gradient:green-yellow", "gradient:white-black",
                            "gradient:orange-navy", "gradient:cyan-magenta", "gradient:yellow-purple",
                            "gradient:gray20-pink", "gradient:lime-maroon", "gradient:teal-gold",
                            "gradient:blue-red"};
    for (int k = 0; k < 10; ++k) {
        const std::string n = quelle + "/b" + std::to_string(k) + ".png";
        Machen(n, {"-size", "200x150", bilder[k], "-rotate", std::to_string(k * 30), "-gravity", "center",
                   "-extent", "200x150", "-depth", "8", "-alpha", "off"});
        Datei(n);
    }
    Laufen(6, kPosPng);
    EXPECT_EQ(mf.Laufabgebrochen, 0);
    ASSERT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"Catalog.png"});
    EXPECT_EQ(Groesse(ziel + "/Catalog.png"), "640x480");
    // Each thumbnail stands where the grid puts it (a shift by a pixel in any
    // direction matches ImageMagick's resize less well: checked for the first
    // of each row) and differs from
    // that resize by little.
    auto abweichung = [&](int k, int x, int y) {
        const std::string ausschnitt = box.Path("cell.png");
        const std::string erwartet = box.Path("resize" + std::to_string(k) + ".png");
        pvtool::Ausfuehren({kConvert, ziel + "/Catalog.png", "-crop",
                            "64x48+" + std::to_string(x) + "+" + std::to_string(y), "+repage", ausschnitt});
        if (!fs::exists(erwartet))
            pvtool::Ausfuehren({kConvert, quelle + "/b" + std::to_string(k) + ".png", "-resize", "64x48!", erwartet});
        pvtest::ProcessOptions o;
        o.err = pvtest::Stream::Capture();
        const pvtest::ProcessResult v =
            pvtest::RunProcess({"/usr/bin/compare", "-metric", "RMSE", ausschnitt, erwartet, "null:"}, o);
        const std::size_t klammer = v.err.find('(');
        return klammer == std::string::npos ? 1.0 : std::atof(v.err.c_str() + klammer + 1);
    };
    for (int k = 0; k < 10; ++k) {
        const int i = k % 9, j = k / 9;
        const int dx = i * r.schrittx + (r.schrittx - 64) / 2;
        const int dy = j * r.schritty + (r.schritty - r.zeilen * r.zeilenhoehe - 48 - 2) / 2;
        const double hier = abweichung(k, dx, dy);
        EXPECT_LT(hier, 0.05) << "thumbnail " << k;
        if (k != 0 && k != 9) continue;  // the first of each row
        for (const auto& [sx, sy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
            EXPECT_LT(hier, abweichung(k, dx + sx, dy + sy)) << "thumbnail " << k << " shifted by " << sx << "," << sy;
    }
}

// With the name-prefix rule an image catalog starts a new page where the
// first N characters of the names change: the page ends under the prefix and
// "YY.pict" when another prefix follows, under the prefix and ".pict" at the
// last file; a full page still ends under the numbered base name.
TEST_F(Catalogs, NamePrefixesStartTheirOwnPages) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Catalogwidth = 200;
    p.Catalogheight = 150;
    p.Catalogdepth = 6;
    p.Catalogborder = 0;
    p.Catalogsize = 9;
    const SInt32 alteseiten = G_katalogpraefixseiten, altelaenge = G_katalogpraefixlaenge;
    G_katalogpraefixseiten = 1;
    G_katalogpraefixlaenge = 3;
    for (const char* n : {"abc1", "abc2", "abd1"}) {
        Machen(quelle + "/" + n + ".png", {"-size", "40x30", "xc:red"});
        Datei(quelle + "/" + n + ".png");
    }
    Laufen(6, kPosPng);
    G_katalogpraefixseiten = alteseiten;
    G_katalogpraefixlaenge = altelaenge;
    EXPECT_EQ(mf.Laufabgebrochen, 0);
    std::vector<std::string> seiten;
    for (const std::string& n : FileSandbox::List(ziel))
        if (n.rfind("._", 0) != 0) seiten.push_back(n);  // the side files keep the type
    EXPECT_EQ(seiten, (std::vector<std::string>{"abcYY.pict", "abd.pict"}));
    // Pages in the chosen save format, whatever their names say.
    EXPECT_EQ(Groesse(ziel + "/abcYY.pict"), "200x150");
    EXPECT_EQ(Groesse(ziel + "/abd.pict"), "200x150");
}

TEST(CatalogNames, PageNamesAndEscapes) {
    using pv::catalog::Seitenname;
    EXPECT_EQ(Seitenname("index.html", 1, 12, 0, 0, 0), "index.html");
    EXPECT_EQ(Seitenname("index.html", 2, 12, 0, 0, 0), "index02.html");
    EXPECT_EQ(Seitenname("index.html", 12, 12, 0, 0, 0), "index12.html");
    EXPECT_EQ(Seitenname("index.html", 7, 120, 0, 0, 0), "index007.html");
    EXPECT_EQ(Seitenname("Catalog.jpg", 1, 3, 1, 3, 0), "Catalog001.jpg");
    EXPECT_EQ(Seitenname("Catalog.jpg", 3, 3, 1, 3, 0), "Catalog003.jpg");
    EXPECT_EQ(Seitenname("Catalog.jpg", 1, 1, 1, 3, 0), "Catalog.jpg");
    EXPECT_EQ(Seitenname("Catalog.jpg", 2, 3, 1, -4, 10), "Catalog12.jpg");
    EXPECT_EQ(Seitenname("Catalog.jpg", 2, 3, 1, 40, 0), "Catalog0000000002.jpg");
    EXPECT_EQ(Seitenname("Übersicht page.html", 2, 3, 0, 0, 0), "UEbersicht_page2.html");

    EXPECT_EQ(pv::catalog::Urlmaskiert("a b?&\"'<>%#.jpg"), "a%20b%3F%26%22%27%3C%3E%25%23.jpg");
    EXPECT_EQ(pv::catalog::Urlmaskiert("caf\xC3\xA9.jpg"), "caf%C3%A9.jpg");
    EXPECT_EQ(pv::catalog::Htmltext("a&b <c> \"d\" 'e'"), "a&amp;b &lt;c&gt; &quot;d&quot; &#39;e&#39;");
    EXPECT_EQ(pv::catalog::Htmltext("K\xC3\xA4se \xE2\x82\xAC \xE4\xB8\xAD"), "K&auml;se &euro; &#20013;");
    EXPECT_EQ(pv::catalog::Htmltext(std::string("x\x01y", 3)), "x?y");
}

class CatalogSettings : public ::testing::Test {
protected:
    std::unique_ptr<Einstellungssicherung> gesichert_ = std::make_unique<Einstellungssicherung>();
};

TEST_F(CatalogSettings, FileSizeShortFilesAndClampedValues) {
    Parameterrec& p = *G_origingParameterPtr;
    Handle* bloecke[] = {&G_htmlbody, &G_htmlafterbody, &G_htmlbeforebody, &G_htmlhead};
    Handle alt[4];
    for (int i = 0; i < 4; ++i) {
        alt[i] = *bloecke[i];
        *bloecke[i] = NewHandle(0);
    }
    p.Catalogxcount = 7;
    p.Cataloghtmlnavigationkind = 2;
    G_prefstrptr->str[28].assign("Titel");
    std::vector<UInt8> datei = pv::catalog::Einstellungsbytes();
    EXPECT_EQ(datei.size(), 4036u);

    // Read back after a change: the file's values return.
    p.Catalogxcount = 3;
    G_prefstrptr->str[28].assign("anders");
    EXPECT_EQ(pv::catalog::Einstellungenlesen(datei.data(), datei.size()), 0);
    EXPECT_EQ(p.Catalogxcount, 7);
    EXPECT_EQ(G_prefstrptr->str[28], Str255("Titel"));

    // Cut after field 40: one alert for each of fields 41 to 59; the blocks
    // and field 64 stay.
    const char text[] = "<p>kopf</p>";
    SetHandleSize(G_htmlhead, sizeof text - 1);
    std::memcpy(*G_htmlhead, text, sizeof text - 1);
    p.Cataloghtmlnavigationkind = 1;
    const UInt64 vorher = pv::alerts::ReportCount();
    EXPECT_EQ(pv::catalog::Einstellungenlesen(datei.data(), 664), 19);
    EXPECT_EQ(pv::alerts::ReportCount() - vorher, 19u);
    EXPECT_EQ(GetHandleSize(G_htmlhead), Size(sizeof text - 1));
    EXPECT_EQ(p.Cataloghtmlnavigationkind, 1);

    // Zero counts and sizes in a file are brought into range.
    SInt32 null = 0, negativ = -2;
    std::memcpy(datei.data() + 9 * 4, &null, 4);      // field 10, "catalog x count"
    std::memcpy(datei.data() + 12 * 4, &negativ, 4);  // field 13, "catalog html thumb width"
    EXPECT_EQ(pv::catalog::Einstellungenlesen(datei.data(), datei.size()), 0);
    EXPECT_EQ(p.Catalogxcount, 1);
    EXPECT_EQ(p.Cataloghtmlthumbwidth, 16);

    // Cut inside the head block, the last one: the head the file cannot give
    // in full stays as it was (nothing is read past the file's end).
    SetHandleSize(G_htmlhead, sizeof text - 1);
    std::memcpy(*G_htmlhead, text, sizeof text - 1);
    std::vector<UInt8> mitkopf = pv::catalog::Einstellungsbytes();
    ASSERT_EQ(mitkopf.size(), 4036u + sizeof text - 1);
    mitkopf.resize(mitkopf.size() - 4 - 5);  // field 64 and 5 bytes of the head gone
    SetHandleSize(G_htmlhead, 3);
    std::memcpy(*G_htmlhead, "alt", 3);
    pv::catalog::Einstellungenlesen(mitkopf.data(), mitkopf.size());
    ASSERT_EQ(GetHandleSize(G_htmlhead), 3);
    EXPECT_EQ(std::string(*G_htmlhead, 3), "alt");
    for (int i = 0; i < 4; ++i) {
        if (*bloecke[i]) DisposeHandle(*bloecke[i]);
        *bloecke[i] = alt[i];
    }
}

}  // namespace
}  // namespace pvtest

namespace pvtest {
namespace {

// The settings dialog, answered headless: item 5 + k is item k of the shown page.
class CatalogDialog : public pvtest::Dokumenttest {
protected:
    // Answers the dialog in turn with `antworten`; before answer n, `tun`
    // gets n and the dialog.
    static bool Lauf(SInt32 modus, std::vector<DialogItemIndex> antworten,
                     std::function<void(int, DialogRef)> tun = nullptr) {
        int n = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            if (tun) tun(n, d);
            ++n;
        });
        for (DialogItemIndex a : antworten) pv::ui::driver::AnswerNextModal(a);
        Mfrec mf{};
        const bool ok = Katalogparameter(&mf, modus, nullptr);
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        return ok;
    }
    static std::string Text(DialogRef d, SInt16 item) {
        Str255 s;
        Itemtextholen(d, item, s);
        return s.str();
    }
    std::unique_ptr<Einstellungssicherung> gesichert_ = std::make_unique<Einstellungssicherung>();
};

TEST_F(CatalogDialog, PagesStoreClampedValuesAndCancelKeepsStoredPages) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Catalogtabindex = 1;
    p.Catalogxcount = 4;
    // OK stores the shown page, clamped.
    EXPECT_TRUE(Lauf(0, {1}, [](int, DialogRef d) {
        ItemTextSetzen(d, 5 + 3, Str255("0"));
        ItemTextSetzen(d, 5 + 11, Str255("5000"));
    }));
    EXPECT_EQ(p.Catalogxcount, 1);
    EXPECT_EQ(p.Cataloghtmlthumbheight, 4096);
    // A page left for another is stored; Cancel keeps it.
    EXPECT_FALSE(Lauf(0, {3, 2}, [](int n, DialogRef d) {
        if (n == 0) {
            ItemTextSetzen(d, 5 + 3, Str255("7"));
            Popcontrolwertsetzen(d, 3, 3);
        }
    }));
    EXPECT_EQ(p.Catalogxcount, 7);
    EXPECT_EQ(p.Catalogtabindex, 3);
    // Image mode opens on page 2 when an HTML page beyond it was last shown.
    p.Catalogtabindex = 5;
    G_prefstrptr->str[58].assign("Seite.png");
    std::string gezeigt;
    EXPECT_TRUE(Lauf(1, {1}, [&](int, DialogRef d) { gezeigt = Text(d, 5 + 2); }));
    EXPECT_EQ(p.Catalogtabindex, 2);
    EXPECT_EQ(gezeigt.rfind("Seite", 0), 0u) << gezeigt;
    // A stored page outside the popup opens the first page, popup and page alike.
    for (SInt32 falsch : {0, 9}) {
        p.Catalogtabindex = falsch;
        SInt16 popup = 0;
        EXPECT_TRUE(Lauf(0, {1}, [&](int, DialogRef d) { popup = Popupcontrolwertholen(d, 3); }));
        EXPECT_EQ(popup, 1) << falsch;
        EXPECT_EQ(p.Catalogtabindex, 1) << falsch;
    }
    // The HTML page's "images folder" box shows and stores its setting.
    p.Catalogtabindex = 3;
    p.Cataloghtmlcreateimagesfolder = 0;
    bool vorher = true;
    EXPECT_TRUE(Lauf(0, {1}, [&](int, DialogRef d) {
        vorher = Controlstatusholen(d, 5 + 8);
        Controlstatussetzen(d, 5 + 8, true);
    }));
    EXPECT_FALSE(vorher);
    EXPECT_EQ(p.Cataloghtmlcreateimagesfolder, 1);
}

TEST_F(CatalogDialog, LiveCountsSurviveATypedWidthOfMinusTwo) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Catalogtabindex = 1;
    p.Catalogwidth = 640;
    p.Catalogheight = 480;
    p.Cataloghtmlthumbwidth = 100;
    p.Catalogshowname = p.Catalogshowsize = p.Catalogshowfilesize = 0;
    std::string spalten, negativ;
    EXPECT_TRUE(Lauf(1, {5 + 26, 5 + 26, 1}, [&](int n, DialogRef d) {
        if (n == 1) spalten = Text(d, 5 + 31);
        if (n == 1) ItemTextSetzen(d, 5 + 16, Str255("-2"));
        if (n == 2) negativ = Text(d, 5 + 31);
    }));
    EXPECT_EQ(spalten, "6");  // 640 / 102
    EXPECT_EQ(negativ, "1");
    EXPECT_EQ(p.Cataloghtmlthumbwidth, 16);
}

TEST_F(CatalogDialog, ColourRepairAfterCancel) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Catalogtabindex = 4;
    p.Catalogbackgroundcolor = p.Catalogtextcolor = RGBColor{0, 0, 0};
    p.Cataloghtmlalinkcolor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    p.Cataloghtmlvlinkcolor = RGBColor{0x1000, 0x2000, 0x3000};
    EXPECT_FALSE(Lauf(0, {2}));
    auto gleich = [](const RGBColor& a, const RGBColor& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    EXPECT_TRUE(gleich(p.Catalogbackgroundcolor, RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_TRUE(gleich(p.Catalogtextcolor, RGBColor{0, 0, 0}));
    EXPECT_TRUE(gleich(p.Cataloghtmlalinkcolor, RGBColor{0, 0xFFFF, 0}));
    EXPECT_TRUE(gleich(p.Cataloghtmlvlinkcolor, RGBColor{0x1000, 0x2000, 0x3000}));
}

}  // namespace
}  // namespace pvtest
