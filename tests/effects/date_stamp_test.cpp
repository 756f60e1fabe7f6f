// The date stamp: the EXIF date read into seconds and the stamp's text, the
// stamp drawn into the corner the settings name at the size the resolution
// gives (its place judged by ImageMagick's difference of the pictures
// before and after), no stamp and no undo level without an EXIF date, and
// the options and grab dialogs storing clamped values.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "effects/DateStamp.h"
#include "foundation/DialogItems.h"
#include "foundation/SmallUtilities.h"
#include "metadata/Exif.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "records/ExifInfo.h"
#include "support/external_tools.h"
#include "support/open_documents.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"

namespace {

using pvtest::Rohwert;
using pvtest::Rohwertsetzen;

class DateStamp : public pvtest::Dokumenttest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    static Bildrec* Foto(SInt32 w, SInt32 h, const char* datum) {
        Bildrec* b = pvtest::Dokumentdatensatz(32, w, h, "photo.jpg");
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) Rohwertsetzen(b->Bildgworld, x, y, 0x00FFFFFF);
        if (datum) {
            ExifAllocInfo(b->Exifdaten);
            ExifAppendStringTag(b->Exifdaten, kExifIfdExif, 0x9003, datum);
        }
        EXPECT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
        return b;
    }
    static void Schreiben(Bildrec* b, const std::filesystem::path& p) {
        std::ofstream out(p, std::ios::binary);
        for (SInt32 y = 0; y < b->Bildhoehe; ++y)
            for (SInt32 x = 0; x < b->Bildbreite; ++x) {
                const UInt32 v = Rohwert(b->Bildgworld, x, y);
                const char rgb[3] = {char(v >> 16), char(v >> 8), char(v)};
                out.write(rgb, 3);
            }
    }
    // ImageMagick's bounding box (x, y, w, h) of the pixels that differ.
    static std::vector<int> Unterschied(Bildrec* b, const std::filesystem::path& vorher,
                                        const std::filesystem::path& ordner) {
        Schreiben(b, ordner / "after.rgb");
        const std::string groesse = std::to_string(b->Bildbreite) + "x" + std::to_string(b->Bildhoehe);
        std::string text;
        EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", groesse, "-depth", "8", "rgb:" + vorher.string(),
                                        "-size", groesse, "-depth", "8", "rgb:" + (ordner / "after.rgb").string(),
                                        "-compose", "difference", "-composite", "-threshold", "0", "-format",
                                        "%@", "info:"},
                                       &text));
        int w = 0, h = 0, x = 0, y = 0;
        char c = 0;
        std::istringstream in(text);
        in >> w >> c >> h >> x >> y;  // WxH+X+Y
        return {x, y, w, h};
    }
};

TEST_F(DateStamp, ExifDateAndText) {
    UInt32 s = 0;
    ASSERT_TRUE(pv::effects::Exifdatumsekunden(Str255("2008:07:14 09:05:03"), s));
    Str255 datum, zeit;
    Prvdatestring(s, 0, datum);
    Prvtimestring(s, true, zeit);
    EXPECT_EQ(pv::effects::Datumstempeltext(s, true).str(), datum.str() + " " + zeit.str());
    EXPECT_EQ(pv::effects::Datumstempeltext(s, false).str(), datum.str());
    EXPECT_NE(zeit.str().find("05:03"), std::string::npos) << zeit.str();
    // Seconds since 1904: 1 January 1904 is 0, and a day later 86400.
    ASSERT_TRUE(pv::effects::Exifdatumsekunden(Str255("1904:01:02 00:00:01"), s));
    EXPECT_EQ(s, 86401u);
    ASSERT_TRUE(pv::effects::Exifdatumsekunden(Str255("2008-07-14T09:05:03"), s));
    for (const char* schlecht : {"", "2008:07:14", "2008:13:14 09:05:03", "20x8:07:14 09:05:03", "    :  :     :  :  "})
        EXPECT_FALSE(pv::effects::Exifdatumsekunden(Str255(schlecht), s)) << schlecht;
}

// Bottom right with offsets 10 and 20: the changed pixels end 10 pixels
// from the right edge and at most 20 above the bottom (the descent lies
// between); top left starts near the offsets; 12 points at 144 dpi are
// twice as tall as at 72 dpi.
TEST_F(DateStamp, StampPlacementAndSize) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    pvtest::TempDir dir;
    Parameterrec& p = *G_origingParameterPtr;
    p.Editinsertfont = 0;
    p.Editinsertsize = 12;
    p.Editinsertkind = 1;
    p.Editinsertxoffset = 10;
    p.Editinsertyoffset = 20;
    p.Editinsertposition = 3;
    Bildrec* b = Foto(400, 120, "2008:07:14 09:05:03");
    b->Aufloesungx = 72;
    b->Vordergrundfarbe = RGBColor{0, 0, 0};
    Schreiben(b, dir / "before.rgb");
    Insertdatetime(b);
    EXPECT_TRUE(b->Bildveraendert);
    const std::vector<int> unten = Unterschied(b, dir / "before.rgb", dir.Path());
    ASSERT_GT(unten[2], 0);
    EXPECT_LE(unten[0] + unten[2], 400 - 10);
    EXPECT_GE(unten[0] + unten[2], 400 - 10 - 2);
    EXPECT_LE(unten[1] + unten[3], 120 - 20);
    EXPECT_GT(unten[1] + unten[3], 120 - 20 - 6);

    p.Editinsertposition = 0;
    p.Editinsertkind = 0;
    Bildrec* k = Foto(400, 120, "2008:07:14 09:05:03");
    k->Aufloesungx = 72;
    Schreiben(k, dir / "before2.rgb");
    Insertdatetime(k);
    const std::vector<int> klein = Unterschied(k, dir / "before2.rgb", dir.Path());
    EXPECT_GE(klein[0], 10);
    EXPECT_LE(klein[0], 12);
    EXPECT_GE(klein[1], 20);
    EXPECT_LT(klein[2], unten[2]);  // the date alone is shorter than date and time

    Bildrec* g = Foto(400, 120, "2008:07:14 09:05:03");
    g->Aufloesungx = 144;
    Schreiben(g, dir / "before3.rgb");
    Insertdatetime(g);
    const std::vector<int> gross = Unterschied(g, dir / "before3.rgb", dir.Path());
    EXPECT_NEAR(double(gross[3]) / klein[3], 2.0, 0.35);
    EXPECT_NEAR(double(gross[2]) / klein[2], 2.0, 0.35);
}

// Without an EXIF date: no stamp, no undo level, not changed.
TEST_F(DateStamp, NoExifDateNoStamp) {
    Bildrec* b = Foto(50, 30, nullptr);
    Insertdatetime(b);
    EXPECT_FALSE(b->Bildveraendert);
    EXPECT_EQ(b->Undoanzahl, 0);
    for (SInt32 x = 0; x < 50; ++x) EXPECT_EQ(Rohwert(b->Bildgworld, x, 15) & 0xFFFFFF, 0xFFFFFFu);
}

// The options: a size of 3 stores 6, an offset of 500 stores 200, the corner
// and kind radio buttons; the dialog shows the stored y offset; Cancel keeps
// everything. The grab options store the name and the digits (1 to 5).
TEST_F(DateStamp, OptionsAndGrabDialogs) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editinsertsize = 12;
    p.Editinsertxoffset = 7;
    p.Editinsertyoffset = 33;
    p.Editinsertposition = 0;
    p.Editinsertkind = 0;
    std::string gezeigt;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        Str255 s;
        Itemtextholen(d, 17, s);
        gezeigt = s.str();
    });
    pv::ui::driver::TypeText("500");  // into the x offset, which is selected
    pv::ui::driver::AnswerNextModal(12);
    pv::ui::driver::AnswerNextModal(20);
    pv::ui::driver::AnswerNextModal(1);
    Datetimeoptions();
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(gezeigt, "33");
    EXPECT_EQ(p.Editinsertxoffset, 200);
    EXPECT_EQ(p.Editinsertyoffset, 33);
    EXPECT_EQ(p.Editinsertposition, 3);
    EXPECT_EQ(p.Editinsertkind, 1);
    EXPECT_EQ(p.Editinsertsize, 12);

    pv::ui::driver::TypeText("\t\t3");  // on to the size field... and its value
    pv::ui::driver::AnswerNextModal(1);
    Datetimeoptions();
    EXPECT_EQ(p.Editinsertsize, 6);

    pv::ui::driver::TypeText("1");
    pv::ui::driver::AnswerNextModal(9);
    pv::ui::driver::AnswerNextModal(2);
    Datetimeoptions();
    EXPECT_EQ(p.Editinsertxoffset, 200);
    EXPECT_EQ(p.Editinsertposition, 3);

    p.Grabtodesktopdigits = 3;
    pv::ui::driver::TypeText("Shot\t9");
    pv::ui::driver::AnswerNextModal(1);
    Graboptions();
    EXPECT_EQ(G_prefstrptr->str[35].str(), "Shot");
    EXPECT_EQ(p.Grabtodesktopdigits, 5);
}

}  // namespace
