// The file-list window headless: it opens for the list with its page count,
// the page buttons page through the list and stop at its ends, the scroll
// bars move the sheet within the paper, closing keeps the entries, and the
// list goes to the clipboard as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/DialogItems.h"
#include "foundation/FileListDrawing.h"
#include "foundation/InternalFonts.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "shell/EventLoop.h"
#include "support/recording_port.h"
#include "support/settings_state.h"
#include "windows/FileListWindow.h"
#include "windows/PageParameterDialogs.h"
#include "records/WindowRecords.h"

namespace {

class FileListWindow : public testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Metricnumbers = 1;
        p.Listmarginleft = p.Listmargintop = p.Listmarginright = p.Listmarginbottom = 1.0;  // centimetres
        p.Listmarkmiddle = 1;
        p.ListwithKBasunit = 0;
        Dateilisteloeschen();
        G_listerec.Listenart = 0;
        G_listerec.Listentitel = Str255("fotos");
    }
    void TearDown() override {
        Listefensterloeschen();
        Dateilisteloeschen();
        *G_origingParameterPtr = saved_;
        pv::ui::detail::ResetScrap();
        pv::ui::driver::Reset();
    }
    void Eintraege(int n) {
        for (int i = 0; i < n; ++i)
            Einelementeinfuegen(pvtest::FileSandbox::Spec(box_.Path("work/b" + std::to_string(i) + ".png")), 1000 + i,
                                Str255("PNG"), 300, 200, 8, 72.0, 72.0, 0, 0);
    }
    // A click at a point of the window's port, through the event loop.
    static void Klick(Point lokal) {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(G_listerec.Listefenster);
        LocalToGlobal(&lokal);
        SetPort(alt);
        pv::ui::driver::Click(lokal);
        EventRecord e;
        for (int i = 0; i < 20; ++i) {
            if (!WaitNextEvent(everyEvent, &e, 0, nullptr)) continue;
            if (e.what == mouseDown) {
                pv::shell::DispatchEvent(e);
                return;
            }
        }
    }
    static Rect Port() {
        Rect r{};
        GetWindowPortBounds(G_listerec.Listefenster, &r);
        return r;
    }
    static Point Plus() { return Point{SInt16(Port().bottom - 8), SInt16(Port().left + 24)}; }
    static Point Minus() { return Point{SInt16(Port().bottom - 8), SInt16(Port().left + 8)}; }

    pvtest::FileSandbox box_;
    Parameterrec saved_;
};

TEST_F(FileListWindow, OpensWithThePagesOfTheList) {
    Dateilistefensteroeffnen();
    ASSERT_NE(G_listerec.Listefenster, nullptr);
    Str255 titel, erwartet;
    GetWTitle(G_listerec.Listefenster, titel);
    Stringholen(156, erwartet);
    EXPECT_EQ(titel, erwartet);
    // The default sheet: A4 (595.28 x 841.89 points, each side cut toward
    // zero) with the printable area inside it.
    EXPECT_EQ(G_listerec.Papierbreite, 595);
    EXPECT_EQ(G_listerec.Papierhoehe, 841);
    EXPECT_GT(G_listerec.Zeilenproseite, 10);
    // An empty list: page 1 of 0.
    EXPECT_EQ(G_listerec.Seitenanzahl, 0);
    EXPECT_EQ(G_listerec.Aktseite, 1);
    Klick(Plus());
    EXPECT_EQ(G_listerec.Aktseite, 1);

    // Two full pages and a few lines more give three pages; "+" stops at the last.
    const int zeilen = G_listerec.Zeilenproseite;
    Eintraege(2 * zeilen + 5);
    Listezeilenundseiten();
    EXPECT_EQ(G_listerec.Eintraganzahl, 2 * zeilen + 5);
    EXPECT_EQ(G_listerec.Seitenanzahl, 3);
    const std::vector<SInt16> nachplus = {2, 3, 3};
    for (SInt16 seite : nachplus) {
        Klick(Plus());
        EXPECT_EQ(G_listerec.Aktseite, seite);
    }
    const std::vector<SInt16> nachminus = {2, 1, 1};
    for (SInt16 seite : nachminus) {
        Klick(Minus());
        EXPECT_EQ(G_listerec.Aktseite, seite);
    }
    // The window draws the sheet: the red margin frame is on the screen.
    Redrawlistefenster(G_listerec.Listefenster, false);
    pv::ui::UpdateScreen();
    Rect aussen{};
    GetWindowBounds(G_listerec.Listefenster, kWindowContentRgn, &aussen);
    const SInt32 rand = Listenrandpunkte(1.0);
    RGBColor c{};
    ASSERT_TRUE(pv::ui::GetScreenPixel(SInt16(aussen.left + rand + 40), SInt16(aussen.top + rand), &c));
    EXPECT_GT(c.red, 0xC000);
    EXPECT_LT(c.green, 0x4000);

    // Closing keeps the entries.
    Listefensterloeschen();
    EXPECT_EQ(G_listerec.Listefenster, nullptr);
    EXPECT_EQ(Dateilisteanzahl(), 2 * zeilen + 5);
}

TEST_F(FileListWindow, ScrollBarsMoveTheSheetWithinThePaper) {
    Dateilistefensteroeffnen();
    ASSERT_NE(G_listerec.Listefenster, nullptr);
    // A window smaller than the sheet.
    Listegroessesetzen(300, 200);
    EXPECT_EQ(Port().right - Port().left, 300);
    Listescrollrunter(100, true, G_listerec.Listefenster);
    EXPECT_EQ(G_listerec.Listeoffsety, 100);
    Listescrollhoch(500, true, G_listerec.Listefenster);
    EXPECT_EQ(G_listerec.Listeoffsety, 0);
    Listescrollrunter(5000, true, G_listerec.Listefenster);
    EXPECT_EQ(G_listerec.Listeoffsety, G_listerec.Papierhoehe - (Port().bottom - 15));
    Listescrollrechts(5000, true, G_listerec.Listefenster);
    EXPECT_EQ(G_listerec.Listeoffsetx, G_listerec.Papierbreite - (Port().right - 15));
    EXPECT_EQ(GetControl32BitValue(G_listerec.Vertikalschieber), 1000);
    // Growing the window pulls the offsets back onto the sheet.
    Listegroessesetzen(5000, 5000);
    EXPECT_EQ(Port().right - Port().left, G_listerec.Papierbreite + 15);
    EXPECT_EQ(G_listerec.Listeoffsetx, 0);
    // A click in the scroll bar's arrow scrolls.
    Listegroessesetzen(300, 200);
    Listescrollhoch(5000, true, G_listerec.Listefenster);
    Point pfeil{};
    ASSERT_TRUE(pv::ui::driver::ControlPartPoint(G_listerec.Vertikalschieber, kControlDownButtonPart, &pfeil));
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(G_listerec.Listefenster);
    GlobalToLocal(&pfeil);
    SetPort(alt);
    Klick(pfeil);
    EXPECT_GT(G_listerec.Listeoffsety, 0);
}

// The scroll bars follow the window's state: hidden while it is inactive;
// while it is active a bar over a sheet larger than the view is usable with
// its thumb in thousandths of the way, and one over a sheet that fits is
// shown but unusable.
TEST_F(FileListWindow, ScrollBarsFollowActivationInThousandths) {
    Dateilistefensteroeffnen();
    ASSERT_NE(G_listerec.Listefenster, nullptr);
    ControlRef v = G_listerec.Vertikalschieber, h = G_listerec.Horizontalschieber;
    ASSERT_NE(v, nullptr);
    ASSERT_NE(h, nullptr);
    Listegroessesetzen(300, 200);
    const SInt32 sichtv = Port().bottom - Port().top - 15, sichth = Port().right - Port().left - 15;
    G_listerec.Listeoffsety = (G_listerec.Papierhoehe - sichtv) / 4;
    G_listerec.Listeoffsetx = 0;

    Listecontrolszeichnen(false);
    EXPECT_FALSE(IsControlVisible(v));
    EXPECT_FALSE(IsControlVisible(h));

    Listecontrolszeichnen(true);
    EXPECT_TRUE(IsControlVisible(v));
    EXPECT_TRUE(IsControlActive(v));
    EXPECT_EQ(GetControl32BitMaximum(v), 1000);
    EXPECT_EQ(GetControl32BitValue(v), G_listerec.Listeoffsety * 1000 / (G_listerec.Papierhoehe - sichtv));
    EXPECT_EQ(GetControlViewSize(v), sichtv * 1000 / G_listerec.Papierhoehe);
    EXPECT_TRUE(IsControlVisible(h));
    EXPECT_TRUE(IsControlActive(h));
    EXPECT_EQ(GetControl32BitValue(h), 0);
    EXPECT_EQ(GetControlViewSize(h), sichth * 1000 / G_listerec.Papierbreite);

    // The whole sheet in view: shown, unusable, range and value 0.
    Listegroessesetzen(5000, 5000);
    Listecontrolszeichnen(true);
    for (ControlRef bar : {v, h}) {
        EXPECT_TRUE(IsControlVisible(bar));
        EXPECT_FALSE(IsControlActive(bar));
        EXPECT_EQ(GetControl32BitMaximum(bar), 0);
        EXPECT_EQ(GetControl32BitValue(bar), 0);
    }
}

// Names Mac Roman cannot hold are drawn on the page in their own characters
// (not as question marks or stand-in names); a long one is cut in the middle
// by whole characters to the name column.
// The strip left of the horizontal scroll bar says "Page n of m" in Geneva
// 9 at its own place, whatever font and size the list's lines use.
TEST_F(FileListWindow, TheStripSaysThePageInGenevaNineWhateverTheListsStyle) {
    Initinternalfontlist();  // the program's fonts, as at start-up
    Parameterrec& p = *G_origingParameterPtr;
    for (Textrec& stil : p.Listtextformatting) {
        stil.font = kFontIDTimes;
        stil.size = 14;
    }
    Dateilistefensteroeffnen();
    ASSERT_NE(G_listerec.Listefenster, nullptr);
    Eintraege(3 * G_listerec.Zeilenproseite);
    Listezeilenundseiten();
    ASSERT_EQ(G_listerec.Seitenanzahl, 3);
    Klick(Plus());
    ASSERT_EQ(G_listerec.Aktseite, 2);

    pvtest::RecordingPort port(10, 10);
    port.Watch(GetWindowPort(G_listerec.Listefenster));
    Redrawlistefenster(G_listerec.Listefenster, false);
    Str255 seite, von;
    Stringholen(154, seite);
    Stringholen(155, von);
    const std::string anzeige = std::string(seite.view()) + " 2 " + std::string(von.view()) + " 3";
    const Rect r = Port();
    const pvtest::RecordedText* streifen = nullptr;
    for (const auto& t : port.texts)
        if (t.text == anzeige && t.pen.v == r.bottom - 3) streifen = &t;
    ASSERT_NE(streifen, nullptr) << anzeige;
    EXPECT_EQ(streifen->pen.h, r.left + 35);
    EXPECT_EQ(streifen->font, kFontIDGeneva);
    EXPECT_EQ(streifen->size, 9);
    EXPECT_LE(streifen->end, r.left + 150) << "inside the strip, left of the scroll bar";
    // The "-" and "+" of the page buttons in the same font.
    for (const char* knopf : {"-", "+"}) {
        const pvtest::RecordedText* k = port.Find(knopf);
        ASSERT_NE(k, nullptr) << knopf;
        EXPECT_EQ(k->font, kFontIDGeneva) << knopf;
        EXPECT_EQ(k->size, 9) << knopf;
    }
}

TEST_F(FileListWindow, PagesShowNamesOfAnyScript) {
    const std::string kurz = "\xE5\x86\x99\xE7\x9C\x9F.png";
    const std::string lang = "\xE5\xA4\x8F\xE4\xBC\x91\xE3\x81\xBF \xC3\x9C" "bersicht aller Bilder vom Strand und den Bergen.png";
    for (const std::string& name : {kurz, lang}) {
        pvtest::FileSandbox::Write(box_.Path("work/" + name), "x");
        Einelementeinfuegen(pvtest::FileSandbox::Spec(box_.Path("work/" + name)), 77, Str255("PNG"), 10, 10, 32, 72.0,
                            72.0, 0, 0);
    }
    Dateilistefensteroeffnen();
    ASSERT_NE(G_listerec.Listefenster, nullptr);
    pvtest::RecordingPort port(700, 900);
    Listeninhaltzeichnen(0, 0, 1);
    ASSERT_NE(port.Find(kurz), nullptr);
    const std::string anfang = lang.substr(0, 9);  // the first three characters
    const pvtest::RecordedText* gekuerzt = nullptr;
    for (const auto& t : port.texts)
        if (t.text.rfind(anfang, 0) == 0) gekuerzt = &t;
    ASSERT_NE(gekuerzt, nullptr);
    EXPECT_NE(gekuerzt->text.find("\xE2\x80\xA6"), std::string::npos) << gekuerzt->text;
    EXPECT_EQ(gekuerzt->text.substr(gekuerzt->text.size() - 4), ".png");
    EXPECT_EQ(gekuerzt->face, condense);
    Textrec stil = G_origingParameterPtr->Listtextformatting[1];
    Textrecsetzen(stil);
    EXPECT_LE(gekuerzt->end - gekuerzt->pen.h, 22 * stil.widthO);
}

TEST_F(FileListWindow, CopiesTheListAsText) {
    Eintraege(2);
    Einelementeinfuegen(pvtest::FileSandbox::Spec(box_.Path("work/caf\xC3\xA9.png")), 77, Str255("PNG"), 10, 10, 32,
                        72.0, 72.0, 1, 0);
    Listeinhaltkopieren();
    Handle h = NewHandle(0);
    const SInt32 n = Prvgetscrap(&h, FourCC("TEXT"));
    ASSERT_GT(n, 0);
    const std::string text(*h, std::size_t(n));
    DisposeHandle(h);
    EXPECT_EQ(text.rfind("name\tformat\twidth*height\tmode\tresolution\tmemorysize\tfilesize\twidth(mm)\theight(mm)\t"
                         "x-resolution\r",
                         0),
              0u);
    EXPECT_NE(text.find("b1.png\tPNG\t300*200\t"), std::string::npos);
    EXPECT_NE(text.find("caf\x8E.png"), std::string::npos) << "Mac Roman in 'TEXT'";
    // Entries stay in the order they were appended (no sorting).
    EXPECT_LT(text.find("b1.png"), text.find("caf"));
    EXPECT_LT(text.find("b0.png"), text.find("b1.png"));
    // Unicode text keeps any name.
    Size groesse = 0;
    ScrapRef scrap = nullptr;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    ASSERT_EQ(GetScrapFlavorSize(scrap, FourCC("utxt"), &groesse), noErr);
    EXPECT_EQ(groesse, Size(2 * n));

    // Emptied, the list copies its header line alone.
    Dateilisteloeschen();
    EXPECT_EQ(Dateilisteanzahl(), 0);
    Listeinhaltkopieren();
    h = NewHandle(0);
    const SInt32 kopf = Prvgetscrap(&h, FourCC("TEXT"));
    EXPECT_EQ(std::string(*h, std::size_t(std::max<SInt32>(kopf, 0))).find('\r'), std::size_t(kopf - 1));
    DisposeHandle(h);
}

}  // namespace

namespace {

// The page settings dialog: each text record keeps its edits across the
// radio switches, Cancel leaves every setting as it was, and OK with smaller
// margins gives fewer pages and lowers the window's page to the last one.
TEST_F(FileListWindow, SettingsDialogKeepsEditsAndLowersThePage) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Listtextformatting[0].size = 14;
    p.Listtextformatting[2].size = 9;
    Dateilistefensteroeffnen();
    ASSERT_NE(G_listerec.Listefenster, nullptr);
    const int zeilen = G_listerec.Zeilenproseite;
    Eintraege(2 * zeilen + 2);
    Listezeilenundseiten();
    ASSERT_EQ(G_listerec.Seitenanzahl, 3);
    G_listerec.Aktseite = 3;
    const Parameterrec vorher = p;

    std::vector<SInt32> gezeigt;
    int schritt = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        gezeigt.push_back(Integerholen(d, 18));
        if (schritt++ == 0) Integersetzen(d, 18, 20);  // the title's size, before switching to the footer
    });
    for (SInt16 item : {5, 3, 2}) pv::ui::driver::AnswerNextModal(item);
    Dateilisteparameter();
    EXPECT_EQ(gezeigt, (std::vector<SInt32>{14, 9, 20}));
    EXPECT_EQ(std::memcmp(p.Listtextformatting, vorher.Listtextformatting, sizeof p.Listtextformatting), 0);
    EXPECT_EQ(p.Listmargintop, vorher.Listmargintop);
    EXPECT_EQ(G_listerec.Aktseite, 3);

    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        ItemTextSetzen(d, 13, Str255("0"));
        ItemTextSetzen(d, 15, Str255("0"));
        Controlstatussetzen(d, 25, false);
    });
    pv::ui::driver::AnswerNextModal(1);
    Dateilisteparameter();
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(p.Listmargintop, 0.0);
    EXPECT_EQ(p.Listmarginbottom, 0.0);
    EXPECT_NEAR(p.Listmarginleft, 1.0, 1e-9);
    EXPECT_EQ(p.Listmarkmiddle, 0);
    EXPECT_EQ(p.Listtextformatting[0].size, 14);
    EXPECT_EQ(G_listerec.Seitenanzahl, 2);
    EXPECT_EQ(G_listerec.Aktseite, 2);
}

}  // namespace
