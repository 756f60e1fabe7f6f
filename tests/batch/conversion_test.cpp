// The convert step of one file inside a run: frames of animations as files
// of their own, the original format, multipage TIFF collecting, the stop
// action, deleting sources, existing targets, kept dates and copies of
// unreadable files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "batch_run_support.h"
#include "batch/TargetNames.h"

namespace pvtest {
namespace {

class Conversion : public BatchRunFixture {
protected:
    // An animated GIF of three 4 x 4 frames: red, green, blue.
    void Animation(const std::string& pfad) {
        Machen(pfad, {"-size", "4x4", "xc:red", "xc:lime", "xc:blue", "-loop", "0"});
    }
};

std::string Farbe(const std::string& pfad) {
    Rgbbild b;
    if (!Lesen(pfad, b) || b.rgb.size() < 3) return {};
    return b.rgb.substr(0, 3);
}

TEST_F(Conversion, AnimatedGifBecomesOneFilePerFrameOrOneGif) {
    Animation(quelle + "/anim.gif");
    Datei(quelle + "/anim.gif");
    Laufen(1, kPosTiff);
    ASSERT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"anim001.tif", "anim002.tif", "anim003.tif"}));
    EXPECT_EQ(Farbe(ziel + "/anim001.tif"), std::string("\xFF\x00\x00", 3));
    EXPECT_EQ(Farbe(ziel + "/anim002.tif"), std::string("\x00\xFF\x00", 3));
    EXPECT_EQ(Farbe(ziel + "/anim003.tif"), std::string("\x00\x00\xFF", 3));
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);

    // A GIF target takes the animation whole.
    std::filesystem::remove_all(ziel);
    FileSandbox::Mkdir(ziel);
    mf = Mfrec{};
    Laufen(1, kPosGif);
    EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"anim.gif"});
}

// RGBA samples of a file (every frame, -coalesce'd when asked) as
// ImageMagick reads them.
std::vector<std::string> Rgba(const std::string& pfad, bool zusammensetzen) {
    std::vector<std::string> a{kConvert, pfad};
    if (zusammensetzen) a.push_back("-coalesce");
    a.insert(a.end(), {"-depth", "8", "rgba:-"});
    std::string alles;
    if (!Programm(a, alles)) return {};
    std::vector<std::string> frames;
    constexpr std::size_t n = 20 * 14 * 4;
    for (std::size_t o = 0; o + n <= alles.size(); o += n) frames.push_back(alles.substr(o, n));
    return frames;
}

// Pixels that differ: alpha anywhere, colour where opaque.
int Unterschiede(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (std::size_t p = 0; p < a.size(); p += 4)
        n += a[p + 3] != b[p + 3] || (a[p + 3] != 0 && a.compare(p, 3, b, p, 3) != 0);
    return n;
}

// The frames of an animation with offsets, disposals 1 to 3 and transparent
// frames become PNG files equal to ImageMagick's -coalesce; an action
// scales each frame once.
TEST_F(Conversion, AnimationFramesComposeLikeImageMagickAndTakeTheActions) {
    const std::string gif = quelle + "/lauf.gif";
    Machen(gif, {"-dispose", "none", "-page", "20x14+0+0", "(", "-size", "20x14", "xc:navy", "-fill", "yellow",
                 "-draw", "rectangle 2,2 9,9", ")", "-dispose", "previous", "-page", "20x14+3+2", "(", "-size", "8x6",
                 "xc:red", ")", "-dispose", "background", "-page", "20x14+9+5", "(", "-size", "8x6", "xc:none",
                 "-fill", "lime", "-draw", "rectangle 0,0 3,5", ")", "-dispose", "none", "-page", "20x14+12+8", "(",
                 "-size", "10x8", "xc:none", "-fill", "white", "-draw", "rectangle 2,2 5,5", ")", "-dispose", "none",
                 "-page", "20x14+1+1", "(", "-size", "5x5", "xc:orange", ")", "-loop", "0"});
    const auto erwartet = Rgba(gif, true);
    ASSERT_EQ(erwartet.size(), 5u);
    Datei(gif);
    Laufen(1, kPosPng);
    const std::vector<std::string> namen = {"lauf001.png", "lauf002.png", "lauf003.png", "lauf004.png",
                                            "lauf005.png"};
    ASSERT_EQ(FileSandbox::List(ziel), namen);
    for (std::size_t i = 0; i < namen.size(); ++i) {
        const auto px = Rgba(ziel + "/" + namen[i], false);
        ASSERT_EQ(px.size(), 1u) << namen[i];
        EXPECT_EQ(Unterschiede(px[0], erwartet[i]), 0) << namen[i];
    }
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);

    // Scaled by 2 and 1.5: every frame once.
    std::filesystem::remove_all(ziel);
    FileSandbox::Mkdir(ziel);
    mf = Mfrec{};
    Aktionrec* skalieren = Aktionneu(1);
    ASSERT_NE(skalieren, nullptr);
    skalieren->Reell[0] = Realalsfix(2.0);
    skalieren->Reell[1] = Realalsfix(1.5);
    skalieren->Ganz[40] = 1;
    Aktionanhaengen(skalieren);
    Laufen(1, kPosPng);
    ASSERT_EQ(FileSandbox::List(ziel), namen);
    for (const std::string& name : namen) {
        std::string groesse;
        ASSERT_TRUE(Programm({kConvert, ziel + "/" + name, "-format", "%w %h", "info:"}, groesse));
        EXPECT_EQ(groesse, "40 21") << name;
    }
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);
}

// Frames whose colour tables do not fit into one palette (each with a
// table of its own of up to 200 colours, transparent parts, disposals 1 to
// 3; the frame after disposal 2 has transparency, see the reader's test):
// each PNG frame equals ImageMagick's -coalesce, each TIFF frame where it
// is opaque; saved as GIF
// again the animation keeps its transparency exactly and its colours within
// the quantising's error.
TEST_F(Conversion, AnimationFramesWithTablesOfTheirOwn) {
    const std::string gif = quelle + "/bunt.gif";
    // Without dithering: ImageMagick 6 fills a table of some 100 MB for each
    // dithered reduction (seconds for these few pixels); the frames keep
    // their own tables of colours and their transparent ones all the same.
    Machen(gif, {"-seed", "3", "+dither", "-dispose", "none", "-page", "20x14+0+0", "(", "-size", "20x14", "plasma:red-blue",
                 "-colors", "200", ")", "-dispose", "previous", "-page", "20x14+3+2", "(", "-size", "12x10",
                 "plasma:yellow-green",
                 "-colors", "100", "-fill", "blue", "-draw", "rectangle 3,3 7,6", "-transparent", "blue", ")",
                 "-dispose", "background", "-page", "20x14+7+4", "(", "-size", "13x10", "plasma:white-navy", "-colors",
                 "120", "-fill", "red", "-draw", "rectangle 0,0 4,9", "-transparent", "red", ")", "-dispose", "none",
                 "-page", "20x14+2+6", "(", "-size", "14x8", "plasma:orange-purple", "-colors", "110", "-fill", "lime",
                 "-draw", "rectangle 10,0 13,2", "-transparent", "lime", ")", "-loop", "0"});
    const auto erwartet = Rgba(gif, true);
    ASSERT_EQ(erwartet.size(), 4u);
    Datei(gif);
    for (const auto& [position, endung] : {std::pair{kPosPng, "png"}, std::pair{kPosTiff, "tif"}}) {
        SCOPED_TRACE(endung);
        std::filesystem::remove_all(ziel);
        FileSandbox::Mkdir(ziel);
        mf = Mfrec{};
        Laufen(1, position);
        std::vector<std::string> namen;
        for (int i = 1; i <= 4; ++i) namen.push_back("bunt00" + std::to_string(i) + "." + endung);
        ASSERT_EQ(FileSandbox::List(ziel), namen);
        for (std::size_t i = 0; i < namen.size(); ++i) {
            const auto px = Rgba(ziel + "/" + namen[i], false);
            ASSERT_EQ(px.size(), 1u) << namen[i];
            if (position == kPosPng) {
                EXPECT_EQ(Unterschiede(px[0], erwartet[i]), 0) << namen[i];
                continue;
            }
            // The TIFF writer keeps no transparent colour (a TIFF has none):
            // the colours where the frame is opaque.
            int falsch = 0;
            for (std::size_t p = 0; p < px[0].size(); p += 4)
                falsch += erwartet[i][p + 3] != 0 && px[0].compare(p, 3, erwartet[i], p, 3) != 0;
            EXPECT_EQ(falsch, 0) << namen[i];
        }
        EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);
    }

    std::filesystem::remove_all(ziel);
    FileSandbox::Mkdir(ziel);
    mf = Mfrec{};
    Laufen(1, kPosGif);
    ASSERT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"bunt.gif"});
    const auto wieder = Rgba(ziel + "/bunt.gif", true);
    ASSERT_EQ(wieder.size(), 4u);
    for (std::size_t i = 0; i < wieder.size(); ++i) {
        SCOPED_TRACE(i);
        int klar = 0, groesste = 0;
        const std::string& a = wieder[i];
        const std::string& b = erwartet[i];
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t p = 0; p < a.size(); p += 4) {
            klar += (a[p + 3] == 0) != (b[p + 3] == 0);
            if (b[p + 3] == 0) continue;
            for (int k = 0; k < 3; ++k) groesste = std::max(groesste, std::abs(int(UInt8(a[p + k])) - int(UInt8(b[p + k]))));
        }
        EXPECT_EQ(klar, 0) << "transparency";
        EXPECT_LE(groesste, 24) << "colour";
    }
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);
}

TEST_F(Conversion, OriginalFormatKeepsJpegButNotAnimations) {
    G_origingParameterPtr->Batchuseoriginalformat = 1;
    Machen(quelle + "/photo.jpg", {"-size", "16x16", "gradient:white-black"});
    Animation(quelle + "/anim.gif");
    Datei(quelle + "/photo.jpg");
    Datei(quelle + "/anim.gif");
    Laufen(1, kPosPng);
    EXPECT_EQ(FileSandbox::List(ziel),
              (std::vector<std::string>{"anim001.png", "anim002.png", "anim003.png", "photo.jpg"}));
    EXPECT_EQ(Format(ziel + "/photo.jpg"), "JPEG");
    EXPECT_EQ(Format(ziel + "/anim002.png"), "PNG");
}

TEST_F(Conversion, MultipageTiffCollectsPerRunOrPerSource) {
    // Mode 1: every image after the first of the run becomes a page of it.
    G_origingParameterPtr->Savetiffmultipage = 1;
    Png(quelle + "/a.png");
    Png(quelle + "/b.png");
    Animation(quelle + "/c.gif");
    Datei(quelle + "/a.png");
    Datei(quelle + "/b.png");
    Laufen(1, kPosTiff);
    EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"a.tif"});
    EXPECT_EQ(Seiten(ziel + "/a.tif"), 2);

    // Mode 2: each source's frames form a file of their own.
    std::filesystem::remove_all(ziel);
    FileSandbox::Mkdir(ziel);
    G_origingParameterPtr->Savetiffmultipage = 2;
    Listeleeren();
    mf = Mfrec{};
    Datei(quelle + "/c.gif");
    Datei(quelle + "/a.png");
    Laufen(1, kPosTiff);
    EXPECT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"a.tif", "c001.tif"}));
    EXPECT_EQ(Seiten(ziel + "/c001.tif"), 3);
    EXPECT_EQ(Seiten(ziel + "/a.tif"), 1);
}

// Single GIFs collected into one animation: a transparent source makes its
// frame transparent, and the user's animation settings stay as they were.
TEST_F(Conversion, GifCollectionLeavesTheAnimationSettingsAlone) {
    G_origingParameterPtr->Savegifcreateanimation = 1;
    G_origingParameterPtr->Savegifanimationsettransparent = 0;
    G_origingParameterPtr->Savegifanimationtransparentindex = 0;
    Machen(quelle + "/a.gif", {"-size", "4x4", "xc:red"});
    Machen(quelle + "/b.gif", {"-size", "4x4", "xc:none", "-fill", "lime", "-draw", "point 1,1"});
    Datei(quelle + "/a.gif");
    Datei(quelle + "/b.gif");
    Laufen(1, kPosGif);
    EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"a.gif"});
    EXPECT_EQ(G_origingParameterPtr->Savegifanimationsettransparent, 0);
    EXPECT_EQ(G_origingParameterPtr->Savegifanimationtransparentindex, 0);
    std::string frames;
    ASSERT_TRUE(Programm({"/usr/bin/identify", "-format", "%A ", ziel + "/a.gif"}, frames));
    EXPECT_EQ(frames, "False True ");
}

TEST_F(Conversion, StopActionLoadsButDoesNotSave) {
    Aktionrec* stop = Aktionneu(29);
    ASSERT_NE(stop, nullptr);
    Aktionanhaengen(stop);
    G_origingParameterPtr->Batchcreatecompletelog = 0;
    Png(quelle + "/a.png");
    Datei(quelle + "/a.png");
    Laufen(1, kPosTiff);
    EXPECT_TRUE(FileSandbox::List(ziel).empty());
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);
    EXPECT_EQ(mf.Laufabgebrochen, 0);
    EXPECT_TRUE(FileSandbox::Exists(quelle + "/a.png"));
}

TEST_F(Conversion, DeleteFilesOnlyAfterASaveElsewhere) {
    G_origingParameterPtr->Batchdeletefiles = 1;
    Png(quelle + "/a.png");
    Datei(quelle + "/a.png");
    Laufen(1, kPosTiff);
    EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"a.tif"});
    EXPECT_FALSE(FileSandbox::Exists(quelle + "/a.png"));

    // The target is the source itself: it stays.
    Listeleeren();
    mf = Mfrec{};
    G_origingParameterPtr->Batchoverwrite = 1;
    Datei(ziel + "/a.tif");
    Laufen(1, kPosTiff);
    EXPECT_EQ(FileSandbox::List(ziel), std::vector<std::string>{"a.tif"});
    EXPECT_EQ(Format(ziel + "/a.tif"), "TIFF");

    // Nothing saved (an unreadable file): nothing deleted.
    Listeleeren();
    mf = Mfrec{};
    FileSandbox::Write(quelle + "/kaputt.png", "no image");
    Datei(quelle + "/kaputt.png");
    testing::internal::CaptureStderr();
    Laufen(1, kPosTiff);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(FileSandbox::Exists(quelle + "/kaputt.png"));
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 1);
}

TEST_F(Conversion, ExistingTargetsAsTheSettingsAndAnswersSay) {
    struct Fall {
        const char* was;
        SInt32 ueberschreiben;
        DialogItemIndex antwort;  // 0: no question expected
        std::vector<std::string> danach;
        bool ersetzt;
        SInt32 uebersprungen;
    };
    const Fall faelle[] = {
        {"batch overwrite", 1, 0, {"photo.png"}, true, 0},
        {"skip", 0, 1, {"photo.png"}, false, 1},
        {"skip all", 0, 5, {"photo.png"}, false, 1},
        {"replace", 0, 3, {"photo.png"}, true, 0},
        {"replace all", 0, 4, {"photo.png"}, true, 0},
        {"free names", 0, 11, {"photo.png", "photo_2.png"}, false, 0},
    };
    Png(quelle + "/photo.png", 8, 6);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        std::filesystem::remove_all(ziel);
        FileSandbox::Mkdir(ziel);
        FileSandbox::Write(ziel + "/photo.png", "old content");
        Listeleeren();
        mf = Mfrec{};
        Datei(quelle + "/photo.png");
        G_origingParameterPtr->Batchoverwrite = f.ueberschreiben;
        if (f.antwort) pv::ui::driver::AnswerNextModal(f.antwort);
        Laufen(1, kPosPng);
        EXPECT_EQ(FileSandbox::List(ziel), f.danach);
        EXPECT_EQ(FileSandbox::Read(ziel + "/photo.png") == "old content", !f.ersetzt);
        if (f.danach.size() == 2) {
            EXPECT_EQ(Format(ziel + "/photo_2.png"), "PNG");
        }
        EXPECT_EQ(mf.Laufdateienuebersprungen, f.uebersprungen);
        EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);
    }
}

TEST_F(Conversion, KeepsTheSourceDatesWhenAsked) {
    Png(quelle + "/a.png");
    const time_t alt = 1000000000;  // 2001
    struct utimbuf zeiten{alt, alt};
    ASSERT_EQ(utime((quelle + "/a.png").c_str(), &zeiten), 0);
    Datei(quelle + "/a.png");
    G_origingParameterPtr->Batchkeepolddate = 1;
    Laufen(1, kPosTiff);
    struct stat st{};
    ASSERT_EQ(stat((ziel + "/a.tif").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, alt);
}

TEST_F(Conversion, UnreadableFilesAreCopiedWhenAsked) {
    G_origingParameterPtr->Batchcopyunknownfiles = 1;
    FileSandbox::Write(quelle + "/daten.xyz", "raw bytes");
    Datei(quelle + "/daten.xyz");
    testing::internal::CaptureStderr();
    Laufen(1, kPosTiff);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(FileSandbox::Read(ziel + "/daten.xyz"), "raw bytes");
    EXPECT_EQ(mf.Laufdateienfehlgeschlagen, 0);
}

}  // namespace
}  // namespace pvtest
