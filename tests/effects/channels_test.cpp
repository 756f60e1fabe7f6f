// Channels: the separation of real pictures into grey windows and into
// panels against ImageMagick's `-separate`, joining both back into the
// original, a CMYK picture's four named channels, a join missing a channel,
// the frames of an animation tiled into a new image (with the dialog's
// limits), and the blend of a second image through an alpha channel.
#include "effects/Channels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/ColourEffects.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "foundation/dialog_test_support.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "support/image_records.h"
#include "support/image_windows.h"
#include "support/open_file.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"
#include "windows/WindowTitles.h"

namespace {

using pvtest::Fixturbild;
using pvtest::Rgbbytes;

std::vector<UInt8> Grau(const pvtest::Rgbabild& b) {
    std::vector<UInt8> v;
    for (std::size_t i = 0; i + 3 < b.rgba.size(); i += 4) v.insert(v.end(), {b.rgba[i], b.rgba[i], b.rgba[i]});
    return v;
}

class Channels : public pvtest::ImageWindowsTest {
protected:
    void SetUp() override {
        ImageWindowsTest::SetUp();
        pv::alerts::AnswerAlertsWith(0);
    }
    // A picture opened as the batch opens it, put at the end of the image list.
    Bildrec* Laden(const char* name) {
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(Fixturbild(name));
        EXPECT_TRUE(o.ok && o.bild) << name;
        if (o.bild) Anhaengen(o.bild);
        return o.bild;
    }
    // The windows of a split group in channel order (the image list is
    // sorted by title).
    static std::vector<Bildrec*> Gruppe(SInt32 nummer) {
        std::vector<Bildrec*> v;
        for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes)
            if (nummer != 0 && b->Splitsetnummer == nummer) v.push_back(b);
        std::sort(v.begin(), v.end(), [](const Bildrec* a, const Bildrec* b) { return a->Kanalnummer < b->Kanalnummer; });
        return v;
    }
    std::vector<UInt8> Kanal(const char* datei, int nummer) {
        const auto muster = ordner_ / "kanal-%d.png";
        EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Fixturbild(datei), "-separate", muster.string()}));
        const auto pfad = ordner_ / ("kanal-" + std::to_string(nummer) + ".png");
        return Grau(pvtest::ImageMagickRgba(pfad, ordner_.Path()));
    }
    pvtest::TempDir ordner_;
};

// One grey window per channel, each ImageMagick's channel; the group joined
// gives the picture back; a closed channel window leaves its channel white.
TEST_F(Channels, GreyWindowsEqualImageMagickAndJoinBack) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    Bildrec* bild = Laden("rgb8.png");
    ASSERT_NE(bild, nullptr);
    ASSERT_EQ(bild->Bildtiefe, 32);
    const std::vector<UInt8> vorher = Rgbbytes(bild);
    ASSERT_EQ(Splitchannelssub(bild), noErr);
    EXPECT_EQ(Rgbbytes(bild), vorher) << "the source stays";
    EXPECT_EQ(bild->Undoanzahl, 0);
    Bildrec* erster = Neues({bild});
    ASSERT_NE(erster, nullptr);
    const std::vector<Bildrec*> gruppe = Gruppe(erster->Splitsetnummer);
    ASSERT_EQ(gruppe.size(), 3u);
    const char* namen[] = {"red", "green", "blue"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(namen[i]);
        Bildrec* k = gruppe[std::size_t(i)];
        EXPECT_NE(erster->Splitsetnummer, 0);
        EXPECT_EQ(k->Kanalnummer, i);
        EXPECT_EQ(k->Bildtiefe, 8);
        EXPECT_NE(k->Bildfenster, nullptr);
        EXPECT_EQ(k->Dateispec.name.str(), bild->Dateispec.name.str() + " - " + namen[i]);
        EXPECT_EQ(Rgbbytes(k), Kanal("rgb8.png", i));
    }
    std::vector<Bildrec*> vorhanden = Alle();
    ASSERT_EQ(Joinchannels(gruppe[1]), noErr);
    Bildrec* vereint = Neues(vorhanden);
    ASSERT_NE(vereint, nullptr);
    EXPECT_EQ(vereint->Bildtiefe, 32);
    EXPECT_EQ(Rgbbytes(vereint), vorher);

    // Without its green window the join has a white green channel.
    Bildrec* gruen = gruppe[1];
    gruen->Bildveraendert = false;
    bool abgelehnt = false;
    Fenster_loeschen(gruen, abgelehnt);
    vorhanden = Alle();
    ASSERT_EQ(Joinchannels(gruppe[0]), noErr);
    ASSERT_NE(Neues(vorhanden), nullptr);
    const std::vector<UInt8> ohne = Rgbbytes(Neues(vorhanden));
    ASSERT_EQ(ohne.size(), vorher.size());
    for (std::size_t i = 0; i < ohne.size(); ++i) EXPECT_EQ(ohne[i], i % 3 == 1 ? 255 : vorher[i]) << i;
}

// A picture whose name a file record holds only as a stand-in (a script
// Mac Roman lacks), or whose name leaves no room for the channel's name in
// 63 bytes: the channel windows carry the whole name and the channel's, and
// their join the whole name of the window it was asked from.
TEST_F(Channels, ChannelWindowsKeepWholeNames) {
    const std::string namen[] = {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE6\x9D\xB1\xE4\xBA\xAC.png",
                                 std::string(60, 'n') + ".png"};
    for (const std::string& name : namen) {
        SCOPED_TRACE(name);
        const auto pfad = ordner_ / name;
        std::filesystem::copy_file(Fixturbild("rgb8.png"), pfad, std::filesystem::copy_options::overwrite_existing);
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(pfad.string());
        ASSERT_TRUE(o.ok && o.bild);
        Anhaengen(o.bild);
        ASSERT_EQ(Bildanzeigename(o.bild), name);
        const std::vector<Bildrec*> davor = Alle();
        ASSERT_EQ(Splitchannelssub(o.bild), noErr);
        Bildrec* erster = Neues(davor);
        ASSERT_NE(erster, nullptr);
        const std::vector<Bildrec*> gruppe = Gruppe(erster->Splitsetnummer);
        ASSERT_EQ(gruppe.size(), 3u);
        const char* kanaele[] = {"red", "green", "blue"};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Bildanzeigename(gruppe[std::size_t(i)]), name + " - " + kanaele[i]);
        const std::vector<Bildrec*> vorhanden = Alle();
        ASSERT_EQ(Joinchannels(gruppe[2]), noErr);
        Bildrec* vereint = Neues(vorhanden);
        ASSERT_NE(vereint, nullptr);
        EXPECT_EQ(Bildanzeigename(vereint), name + " - blue");
    }
}

// The panels in one window: each channel in its own colour, as ImageMagick
// separates it; joining the panels restores the picture, its alpha channel
// following the width both ways.
TEST_F(Channels, PanelsEqualImageMagickAndJoinBack) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    Bildrec* bild = Laden("rgba8.png");
    ASSERT_NE(bild, nullptr);
    const SInt32 w = bild->Bildbreite, h = bild->Bildhoehe;
    const std::vector<UInt8> vorher = Rgbbytes(bild);
    const bool alpha = bild->Alphagworld != nullptr;
    ASSERT_EQ(Splitchannels(bild), noErr);
    EXPECT_EQ(bild->Bildbreite, 3 * w);
    EXPECT_EQ(bild->Undoanzahl, 1);
    EXPECT_TRUE(bild->Bildveraendert);
    if (alpha) {
        SInt32 aw = 0, ah = 0;
        PrvGetGWorldSize(bild->Alphagworld, &aw, &ah);
        EXPECT_EQ(aw, 3 * w);
    }
    const std::vector<UInt8> panele = Rgbbytes(bild);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::vector<UInt8> soll = Kanal("rgba8.png", k);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t i = (std::size_t(y) * 3 * w + std::size_t(k * w + x)) * 3 + std::size_t(c);
                    ASSERT_EQ(panele[i], c == k ? soll[(std::size_t(y) * w + std::size_t(x)) * 3] : 0) << x << "," << y;
                }
    }
    ASSERT_EQ(Joinchannels(bild), noErr);
    EXPECT_EQ(bild->Bildbreite, w);
    EXPECT_EQ(Rgbbytes(bild), vorher);
    if (alpha) {
        SInt32 aw = 0, ah = 0;
        PrvGetGWorldSize(bild->Alphagworld, &aw, &ah);
        EXPECT_EQ(aw, w);
    }
}

// A CMYK picture: four windows named after the inks, numbered 10 to 13,
// and their join opening as the same picture.
TEST_F(Channels, CmykChannels) {
    Bildrec* bild = Laden("cmyk.jpg");
    ASSERT_NE(bild, nullptr);
    ASSERT_EQ(bild->Farbmodus, 5);
    const std::vector<UInt8> vorher = Rgbbytes(bild);
    ASSERT_EQ(Splitchannelssub(bild), noErr);
    Bildrec* erster = Neues({bild});
    ASSERT_NE(erster, nullptr);
    const std::vector<Bildrec*> gruppe = Gruppe(erster->Splitsetnummer);
    ASSERT_EQ(gruppe.size(), 4u);
    const char* namen[] = {"cyan", "magenta", "yellow", "black"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gruppe[std::size_t(i)]->Kanalnummer, 10 + i);
        EXPECT_EQ(gruppe[std::size_t(i)]->Dateispec.name.str(), bild->Dateispec.name.str() + " - " + namen[i]);
    }
    const std::vector<Bildrec*> vorhanden = Alle();
    ASSERT_EQ(Joinchannels(gruppe[3]), noErr);
    Bildrec* vereint = Neues(vorhanden);
    ASSERT_NE(vereint, nullptr);
    EXPECT_EQ(vereint->Bildtiefe, 32);
    const std::vector<UInt8> nachher = Rgbbytes(vereint);
    ASSERT_EQ(nachher.size(), vorher.size());
    int abstand = 0;
    for (std::size_t i = 0; i < vorher.size(); ++i) abstand = std::max(abstand, std::abs(int(nachher[i]) - int(vorher[i])));
    EXPECT_LE(abstand, 2);

    // Four panels side by side, shown through the CMYK conversion: the
    // black panel holds no cyan, magenta or yellow ink, so it is grey.
    const SInt32 w = bild->Bildbreite;
    ASSERT_EQ(Splitchannels(bild), noErr);
    EXPECT_EQ(bild->Bildbreite, 4 * w);
    EXPECT_EQ(bild->Cmykgworld, nullptr);
    pvtest::Bildpunktedurchgehen(bild, [&](SInt32 x, SInt32, const pvtest::Bildpunkt& p) {
        if (x >= 3 * w) EXPECT_LE(std::abs(int(p.rot) - int(p.blau)), 12) << x;
    });
}

// Seven frames of 5 x 4 at three per row: a 15 x 12 image with the last two
// tiles white; the dialog keeps the count within 2 to 500.
TEST_F(Channels, FramesTiled) {
    Bildrec* bild = pvtest::Testbild(5, 4, 32, [](SInt32, SInt32) { return 0u; });
    bild->Filmtyp = FourCC("GIFf");
    bild->Dateispec.name = Str63("film");
    const SInt32 anzahl = 7;
    bild->Filmframes = NewHandleClear(Size(sizeof(Filmframeeintrag)) * anzahl);
    bild->Filmframeanzahl = anzahl;
    auto* frames = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
    for (SInt32 k = 0; k < anzahl; ++k) {
        Filmframeeintrag& f = frames[k];
        f.Framerect = PrvLongRect{0, 0, 5, 4};
        f.Frametiefe = 32;
        ASSERT_EQ(PrvNewGWorld(&f.Framegworld, 5, 4, 32, nullptr), 0);
        pvtest::Pixelfuellen(f.Framegworld, 5, 4, [=](SInt32, SInt32) { return UInt32(k + 1) * 0x00101010u; });
    }
    Anhaengen(bild);
    ASSERT_EQ(Domergeframesintowindow(bild, 3), noErr);
    Bildrec* kacheln = Neues({bild});
    ASSERT_NE(kacheln, nullptr);
    EXPECT_EQ(kacheln->Bildbreite, 15);
    EXPECT_EQ(kacheln->Bildhoehe, 12);
    for (SInt32 k = 0; k < 9; ++k) {
        const UInt32 farbe = pvtest::Rohwert(kacheln->Bildgworld, (k % 3) * 5 + 2, (k / 3) * 4 + 1) & 0xFFFFFF;
        EXPECT_EQ(farbe, k < anzahl ? UInt32(k + 1) * 0x00101010u : 0xFFFFFFu) << k;
    }
    EXPECT_NE(kacheln->Dateispec.name.str().find("film - "), std::string::npos);

    // The dialog: typed 1 is stored as 2, 900 as 500.
    for (const auto& [getippt, gespeichert] : {std::pair{"1", 2}, std::pair{"900", 500}}) {
        pv::ui::driver::SetHeadlessAnswerObserver([t = std::string(getippt)](DialogRef d) {
            DialogItemType art = 0;
            Handle h = nullptr;
            Rect r{};
            GetDialogItem(d, 4, &art, &h, &r);
            SetDialogItemText(h, Str255(t));
        });
        ASSERT_EQ(Mergeframesintowindow(bild), noErr);
        EXPECT_EQ(G_origingParameterPtr->Savemergeframesperrow, gespeichert);
    }
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    // One frame is no work.
    bild->Filmframeanzahl = 1;
    const std::size_t vorher = Alle().size();
    EXPECT_EQ(Domergeframesintowindow(bild, 3), noErr);
    EXPECT_EQ(Alle().size(), vorher);
    bild->Filmframeanzahl = anzahl;
}

// Alpha 0 keeps the image's colour, 255 takes the second image's, between
// them a blend; the image is marked changed and undoable. Without any alpha
// channel nothing happens.
TEST_F(Channels, CombineThroughAlpha) {
    Bildrec* bild = pvtest::Testbild(3, 1, 32, [](SInt32, SInt32) { return 0x00C86432u; }, false, true);
    Anhaengen(bild);
    {
        pv::bridges::GWorldLock l(bild->Alphagworld);
        UInt8* a = pvtest::Zeile(bild->Alphagworld, 0);
        a[0] = 0, a[1] = 255, a[2] = 102;
    }
    Bildrec* zweites = pvtest::Testbild(3, 1, 8, [](SInt32, SInt32) { return 7u; });
    ASSERT_EQ(PrvNewCTab(zweites->Bildpalette, &zweites->Bildfarbtabelle, 8), 0);
    zweites->Bildpalette[7] = pvtest::Rgb8(10, 20, 250);
    Anhaengen(zweites);
    ASSERT_EQ(Combinewithalpha(bild, zweites, true, 0), noErr);
    const std::vector<UInt8> px = Rgbbytes(bild);
    const std::vector<UInt8> soll = {200, 100, 50, 10, 20, 250,
                                     UInt8((153 * 200 + 102 * 10) / 255), UInt8((153 * 100 + 102 * 20) / 255),
                                     UInt8((153 * 50 + 102 * 250) / 255)};
    EXPECT_EQ(px, soll);
    EXPECT_TRUE(bild->Bildveraendert);
    EXPECT_EQ(bild->Undoanzahl, 1);

    // Neither image has an alpha channel.
    Bildrec* ohne = pvtest::Testbild(3, 1, 32, [](SInt32, SInt32) { return 0x00010203u; });
    Anhaengen(ohne);
    Bildrec* ohne2 = pvtest::Testbild(3, 1, 32, [](SInt32, SInt32) { return 0x00FFFFFFu; });
    Anhaengen(ohne2);
    EXPECT_NE(Combinewithalpha(ohne, ohne2, false, 1), noErr);
    EXPECT_EQ(Rgbbytes(ohne), (std::vector<UInt8>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
}

}  // namespace
