// The image print options dialog (164) and the options step of every print
// command: OK keeps what the user set, Cancel puts every setting back and
// shows no print dialog, the scale and margin rules, the header's switches,
// the tiled preview's page range, and the contact sheet options run for
// kind 1201.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "platform/printing/PrintService.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintSession.h"
#include "records/Bildrec.h"
#include "records/PrintObjects.h"
#include "support/dialog_environment.h"
#include "support/image_records.h"
#include "windows/CloseImage.h"
#include "foundation/Aliases.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/FolderRecord.h"
#include "support/process.h"

namespace {

// The settings dialog 164 edits, compared field by field.
struct Optionen {
    SInt32 alles, methode, kopf, kurz, datum, unterschrift, schrift, groesse, verhalten, trimmen, drehen, vorschau,
        position, profilindex, erzwingen;
    double massstab, ueberlappung, links, oben, rechts, unten;
    std::string profil;
    static Optionen Von(const Parameterrec& p) {
        return {p.Printall, p.Printmethod, p.Printadditionaldetails, p.Printadditional2, p.Printadditionaldata3,
                p.Printiptccaption, p.Printpicturefontnumber, p.Printpicturefontsize, p.Printbehaviour,
                p.Printsmarttrim, p.Printsmartimagerotation, p.Printdialogpreview, p.Printposition,
                p.Printprofilindex, p.Printcatalogforce32bit, p.Printscale, p.Printoverlap, p.Catalogmarginleft,
                p.Catalogmargintop, p.Catalogmarginright, p.Catalogmarginbottom,
                std::string(p.Printerprofile.view())};
    }
    bool operator==(const Optionen&) const = default;
};

class PrintOptions : public pvtest::DialogEnvironmentTest {
protected:
    void SetUp() override {
        DialogEnvironmentTest::SetUp();
        PrintInitGlobals(&G_pageformat, &G_printsettings);
        G_pageformat = new pv::print::PageFormat;
        // A 0.25-inch unprintable border.
        G_pageformat->paper = pv::print::Paper{"na_letter_8.5x11in", 612, 792, 18, 18, 18, 18};
        G_pageformat->formattedFor = pv::print::kPdfFileDestination;
        G_printsettings = new pv::print::PrintSettings;
        G_printsettings->printer = pv::print::kPdfFileDestination;
        ASSERT_EQ(PrintOpenSession(&G_printsession, &G_pageformat, &G_printsettings), 0);
        Parameterrec& p = *G_origingParameterPtr;
        p.Printall = 1;
        p.Printmethod = 1;
        p.Printscale = 1;
        p.Printadditionaldetails = 0;
        p.Printadditional2 = 1;
        p.Printadditionaldata3 = 1;
        p.Printiptccaption = 0;
        p.Printpicturefontsize = 10;
        p.Printbehaviour = 0;
        p.Printoverlap = 0.5;
        p.Printsmarttrim = 0;
        p.Printsmartimagerotation = 0;
        p.Printdialogpreview = 1;
        p.Printposition = 4;
        p.Printcatalogforce32bit = 0;
        p.Displayusecolormatching = 0;
        p.Metricnumbers = 0;
        p.Catalogmarginleft = p.Catalogmargintop = p.Catalogmarginright = p.Catalogmarginbottom = 1;
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        if (bild_) Fensterinhaltloeschen(bild_);
        Druckerschliessen();
        PrintDisposeGlobals(&G_pageformat, &G_printsettings);
        DialogEnvironmentTest::TearDown();
    }
    // Runs the options step: `eingabe` sets the controls of the dialog titled
    // `titel` before each answer, then the items are hit in order.
    SInt16 Lauf(std::function<void(DialogRef, int)> eingabe, std::initializer_list<SInt16> items, SInt16 art = 1200,
                bool vorschau = false) {
        titel_.clear();
        int n = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            Str255 t;
            GetWTitle(GetDialogWindow(d), t);
            titel_.push_back(std::string(t.view()));
            if (eingabe) eingabe(d, n++);
        });
        for (SInt16 i : items) pv::ui::driver::AnswerNextModal(i);
        return Meinjobdialog(bild_, G_pageformat, G_printsettings, art, vorschau);
    }

    Bildrec* bild_ = nullptr;
    std::vector<std::string> titel_;
};

// The print dialog shows the job's copies; Cancel of the page setup dialog
// keeps the page format as it was (a turn to landscape made in it is lost),
// OK keeps the turn.
TEST_F(PrintOptions, PrintDialogShowsTheCopiesAndPageSetupCancelKeepsTheFormat) {
    G_printsettings->copies = 3;
    std::vector<SInt32> kopien;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (GetDialogID(d) == 31641) kopien.push_back(Integerholen(d, 5));
    });
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_EQ(PrintJobDialog(G_printsession, G_pageformat, G_printsettings), kPrintDialogDismissed);
    EXPECT_EQ(kopien, std::vector<SInt32>{3});
    EXPECT_EQ(G_printsettings->copies, 3);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);

    ASSERT_NE(G_pageformat->orientation, kPrintLandscape);
    const auto vorher = G_pageformat->orientation;
    // The paper popup lists the printer's papers, each once.
    std::vector<int> papiere;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (GetDialogID(d) == 31640) papiere.push_back(CountMenuItems(Popupmenuhandleholen(d, 4)));
    });
    for (SInt16 item : {6, 2}) pv::ui::driver::AnswerNextModal(item);
    EXPECT_EQ(PrintPageSetupDialog(G_printsession, G_pageformat), kPrintDialogDismissed);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    const size_t anzahl = pv::print::QueryPrinter(pv::print::CurrentPrinter(G_printsession).name).papers.size();
    ASSERT_GT(anzahl, 0u);
    EXPECT_EQ(papiere, std::vector<int>(2, int(anzahl)));
    EXPECT_EQ(G_pageformat->orientation, vorher);
    for (SInt16 item : {6, 1}) pv::ui::driver::AnswerNextModal(item);
    EXPECT_EQ(PrintPageSetupDialog(G_printsession, G_pageformat), 0);
    EXPECT_EQ(G_pageformat->orientation, kPrintLandscape);
}

// The file list's window unlocks a portrait page's orientation (the list
// may turn it); a landscape page stays locked.
TEST_F(PrintOptions, APortraitPageIsUnlockedALandscapeOneStaysLocked) {
    for (const SInt16 lage : {kPrintPortrait, kPrintLandscape}) {
        SCOPED_TRACE(lage);
        ASSERT_EQ(PrintSetOrientation(G_pageformat, lage, true), 0);
        PrintUnlockOrientation(G_pageformat);
        EXPECT_EQ(G_pageformat->orientation, lage);
        EXPECT_EQ(G_pageformat->orientationLocked, lage == kPrintLandscape);
    }
}

// Contact sheets take the printer's highest (or default) resolution, capped
// at 300 x 300 dots per inch when they ask for the cap.
TEST_F(PrintOptions, TheHighestResolutionIsCappedAtThreeHundred) {
    const pv::print::Resolution hoechste = pv::print::CurrentPrinter(G_printsession).maxResolution;
    ASSERT_GT(hoechste.h, 300) << "the PDF destination offers more than 300 dpi";
    SInt32 h = 0, v = 0;
    Hoechsteaufloesungsetzen(h, v, false, 'maxs', false);
    EXPECT_EQ(h, SInt32(std::lround(hoechste.h)));
    EXPECT_EQ(v, SInt32(std::lround(hoechste.v)));
    Hoechsteaufloesungsetzen(h, v, false, 'maxs', true);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(v, 300);
    EXPECT_EQ(G_pageformat->resolution.h, 300);
    EXPECT_EQ(G_pageformat->resolution.v, 300);
}

// A job's output file must be named: an empty path or a missing record is
// refused and the job keeps its destination.
TEST_F(PrintOptions, AnOutputFileMustBeNamed) {
    G_printsettings->filePath = "/tmp/before.pdf";
    EXPECT_EQ(PrintSetFilePath(G_printsession, G_printsettings, "", 0), paramErr);
    EXPECT_EQ(PrintSetFilePath(G_printsession, nullptr, "/tmp/x.pdf", 0), paramErr);
    EXPECT_EQ(PrintSetFilePath(nullptr, G_printsettings, "/tmp/x.pdf", 0), paramErr);
    EXPECT_EQ(G_printsettings->filePath, "/tmp/before.pdf");
    EXPECT_EQ(PrintSetFilePath(G_printsession, G_printsettings, "/tmp/x.ps", 1), 0);
    EXPECT_EQ(G_printsettings->filePath, "/tmp/x.ps");
    EXPECT_EQ(G_printsettings->outputFormat, "application/postscript");
}

// Every control of the dialog changed, then Cancel: the settings are as they
// were, and no print dialog follows; the same changes with OK stay.
TEST_F(PrintOptions, CancelPutsEverySettingBackOkKeepsThem) {
    Parameterrec& p = *G_origingParameterPtr;
    const Optionen vorher = Optionen::Von(p);
    auto eingabe = [](DialogRef d, int n) {
        if (n != 0) return;
        Popcontrolwertsetzen(d, 3, 2);
        Popcontrolwertsetzen(d, 4, 3);
        Popcontrolwertsetzen(d, 15, 2);
        Popcontrolwertsetzen(d, 29, 9);
        ItemTextSetzen(d, 12, Str255("24"));
        ItemTextSetzen(d, 21, Str255("2.5"));
    };
    const std::initializer_list<SInt16> items = {3, 4, 15, 29, 5, 8, 16, 17, 18, 31, 12, 21, 28};
    std::vector<SInt16> mitende(items);
    mitende.push_back(2);
    titel_.clear();
    int n = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        Str255 t;
        GetWTitle(GetDialogWindow(d), t);
        titel_.push_back(std::string(t.view()));
        eingabe(d, n++);
    });
    for (SInt16 i : mitende) pv::ui::driver::AnswerNextModal(i);
    EXPECT_EQ(Meinjobdialog(nullptr, G_pageformat, G_printsettings, 1200, false), kPrintOptionsCancelled);
    EXPECT_TRUE(Optionen::Von(p) == vorher);
    for (const std::string& t : titel_) EXPECT_EQ(t, "Print Options");

    // OK: the print dialog follows (its Cancel gives 2) and the changes stay.
    n = 0;
    titel_.clear();
    for (SInt16 i : items) pv::ui::driver::AnswerNextModal(i);
    pv::ui::driver::AnswerNextModal(1);
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_EQ(Meinjobdialog(nullptr, G_pageformat, G_printsettings, 1200, false), kPrintDialogDismissed);
    EXPECT_EQ(titel_.back(), "Print");
    EXPECT_EQ(p.Printall, 0);
    EXPECT_EQ(p.Printmethod, 2);
    EXPECT_EQ(p.Printbehaviour, 1);
    EXPECT_EQ(p.Printposition, 8);
    EXPECT_EQ(p.Printadditionaldetails, 1);
    EXPECT_EQ(p.Printiptccaption, 1);
    EXPECT_EQ(p.Printsmarttrim, 1);
    EXPECT_EQ(p.Printsmartimagerotation, 1);
    EXPECT_EQ(p.Printdialogpreview, 0);
    EXPECT_EQ(p.Printcatalogforce32bit, 1);
    EXPECT_EQ(p.Printpicturefontsize, 24);
    // The margin button came last: the PDF file's sheet has no border.
    EXPECT_DOUBLE_EQ(p.Catalogmarginleft, 0);
    EXPECT_DOUBLE_EQ(p.Catalogmarginbottom, 0);
}

// Tiling asks for the overlap; Cancel of the options puts the old overlap
// back, OK keeps the one typed.
TEST_F(PrintOptions, TilingAsksForTheOverlapAndCancelPutsItBack) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Printoverlap = 0.5;
    p.Printbehaviour = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        Str255 t;
        GetWTitle(GetDialogWindow(d), t);
        if (t.view() == "Print Options") Popcontrolwertsetzen(d, 15, 4);
        else ItemTextSetzen(d, 4, Str255("1.25"));  // the value dialog's field
    });
    for (SInt16 i : {15, 1, 2}) pv::ui::driver::AnswerNextModal(i);
    EXPECT_EQ(Meinjobdialog(nullptr, G_pageformat, G_printsettings, 1200, false), kPrintOptionsCancelled);
    EXPECT_DOUBLE_EQ(p.Printoverlap, 0.5);
    EXPECT_EQ(p.Printbehaviour, 0);

    for (SInt16 i : {15, 1, 1, 2}) pv::ui::driver::AnswerNextModal(i);
    EXPECT_EQ(Meinjobdialog(nullptr, G_pageformat, G_printsettings, 1200, false), kPrintDialogDismissed);
    EXPECT_DOUBLE_EQ(p.Printoverlap, 1.25);
    EXPECT_EQ(p.Printbehaviour, 3);

    // Opened again, the dialog shows each stored behaviour as its entry.
    for (const SInt32 verhalten : {0, 1, 2, 3}) {
        p.Printbehaviour = verhalten;
        SInt16 gezeigt = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            Str255 t;
            GetWTitle(GetDialogWindow(d), t);
            if (t.view() == "Print Options") gezeigt = Popupcontrolwertholen(d, 15);
        });
        pv::ui::driver::AnswerNextModal(2);
        EXPECT_EQ(Meinjobdialog(nullptr, G_pageformat, G_printsettings, 1200, false), kPrintOptionsCancelled);
        EXPECT_EQ(gezeigt, verhalten + 1) << verhalten;
    }
}

TEST_F(PrintOptions, ScaleIsKeptBetweenATenthAndFifty) {
    Parameterrec& p = *G_origingParameterPtr;
    struct Fall {
        const char* prozent;
        double massstab;
    };
    for (const Fall f : {Fall{"250", 2.5}, Fall{"2", 0.1}, Fall{"9000", 50}}) {
        auto eingabe = [&](DialogRef d, int) {
            Str255 t;
            GetWTitle(GetDialogWindow(d), t);
            if (t.view() == "Print Options")
                Popcontrolwertsetzen(d, 4, 4);
            else
                ItemTextSetzen(d, 4, Str255(f.prozent));
        };
        // Scale, the percentage dialog's OK, then the options' OK and the
        // print dialog's Cancel.
        EXPECT_EQ(Lauf(eingabe, {4, 1, 1, 2}), kPrintDialogDismissed);
        EXPECT_DOUBLE_EQ(p.Printscale, f.massstab) << f.prozent;
        EXPECT_EQ(p.Printmethod, 3);
    }
}

TEST_F(PrintOptions, MarginButtonTakesThePrintersBorderAndHeaderSwitchesFollowTheHeader) {
    Parameterrec& p = *G_origingParameterPtr;
    std::vector<bool> aktiv;
    std::string gezeigt;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        aktiv.push_back(Controlflagholen(d, 6));
        aktiv.push_back(Controlflagholen(d, 7));
        Str255 s;
        Itemtextholen(d, 23, s);
        gezeigt = std::string(s.view());
    });
    // On a sheet with a quarter-inch border: the margin button, the header
    // on, then OK.
    for (SInt16 i : {28, 5, 1}) pv::ui::driver::AnswerNextModal(i);
    EXPECT_TRUE(Bilddruckoptionen(nullptr, false, G_pageformat));
    EXPECT_EQ(aktiv, (std::vector<bool>{false, false, false, false, true, true}));
    EXPECT_NE(gezeigt.find("0.250"), std::string::npos) << gezeigt;
    EXPECT_DOUBLE_EQ(p.Catalogmarginleft, 0.25);
    EXPECT_DOUBLE_EQ(p.Catalogmarginbottom, 0.25);
    EXPECT_EQ(p.Printadditionaldetails, 1);
    // The short form and the date kept their values while inactive.
    EXPECT_EQ(p.Printadditional2, 1);
    EXPECT_EQ(p.Printadditionaldata3, 1);

    p.Metricnumbers = 1;
    p.Catalogmargintop = 1;
    for (SInt16 i : {28, 1}) pv::ui::driver::AnswerNextModal(i);
    EXPECT_TRUE(Bilddruckoptionen(nullptr, false, G_pageformat));
    EXPECT_NE(gezeigt.find("0.635"), std::string::npos) << gezeigt;
    EXPECT_NEAR(p.Catalogmargintop, 0.635, 1e-9);
}

TEST_F(PrintOptions, TiledPreviewOffersEveryTilePageInThePrintDialog) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Printmethod = 0;
    p.Printbehaviour = 3;
    p.Printoverlap = 0;
    p.Catalogmarginleft = p.Catalogmargintop = p.Catalogmarginright = p.Catalogmarginbottom = 0;
    // 1500 x 1000 pixels at 100 dots per inch: 15 x 10 inches on 8 x 10.5
    // inches of imageable letter paper, 2 x 1 tiles.
    bild_ = pvtest::Testbild(1500, 1000, 32, [](SInt32, SInt32) { return 0xFFFF0000u; });
    bild_->Aufloesungx = bild_->Aufloesungy = 100;
    PrintSetPageRange(G_printsettings, 1, 1);
    UInt32 erste = 0, letzte = 0;
    auto eingabe = [&](DialogRef d, int) {
        Str255 t;
        GetWTitle(GetDialogWindow(d), t);
        if (t.view() != "Print Options") return;
        DrawDialog(d);  // the preview draws item 32
        PrintGetPageRange(G_printsettings, &erste, &letzte);
    };
    Lauf(eingabe, {1, 2}, 1200, true);
    EXPECT_EQ(erste, 1u);
    EXPECT_EQ(letzte, 2u);
    // Without the preview allowed the range stays.
    PrintSetPageRange(G_printsettings, 1, 1);
    Lauf(eingabe, {1, 2}, 1200, false);
    EXPECT_EQ(letzte, 1u);
}

TEST_F(PrintOptions, ContactSheetsRunTheirOwnOptionsBeforeThePrintDialog) {
    EXPECT_EQ(Lauf(nullptr, {2}, 1201), kPrintOptionsCancelled);
    EXPECT_EQ(titel_, (std::vector<std::string>{"Contact Sheet Options"}));
    EXPECT_EQ(Lauf(nullptr, {1, 2}, 1201), kPrintDialogDismissed);
    EXPECT_EQ(titel_, (std::vector<std::string>{"Contact Sheet Options", "Print"}));
    // Any other kind goes straight to the print dialog.
    EXPECT_EQ(Lauf(nullptr, {2}, 0), kPrintDialogDismissed);
    EXPECT_EQ(titel_, (std::vector<std::string>{"Print"}));
}

// The preview shows the image matched into the printer profile, as transicc
// converts its colour; the image keeps its own pixels and buffer.
TEST_F(PrintOptions, PreviewShowsTheImageMatchedForThePrinter) {
    const std::string icc = "/usr/share/color/icc/ghostscript/";
    if (!std::filesystem::exists(icc + "srgb.icc") || !std::filesystem::exists(icc + "a98.icc") ||
        !std::filesystem::exists("/usr/bin/transicc"))
        GTEST_SKIP() << "ghostscript's ICC profiles or transicc missing";
    Parameterrec& p = *G_origingParameterPtr;
    p.Printprofilindex = 0;  // the RGB working profile
    p.Openiccconversion = 4;
    p.Catalogmarginleft = p.Catalogmargintop = p.Catalogmarginright = p.Catalogmarginbottom = 0;
    FSSpec srgb{}, adobe{};
    ASSERT_EQ(pv::files::PathToSpec(icc + "srgb.icc", srgb), noErr);
    ASSERT_EQ(pv::files::PathToSpec(icc + "a98.icc", adobe), noErr);
    struct Arbeitsprofil {
        AliasHandle alt = G_folderptr->RGBalias, neu = nullptr;
        ~Arbeitsprofil() {
            G_folderptr->RGBalias = alt;
            if (neu) DisposeHandle(reinterpret_cast<Handle>(neu));
        }
    } arbeit;
    ASSERT_EQ(Newaliasfuerfile(srgb, arbeit.neu), noErr);
    G_folderptr->RGBalias = arbeit.neu;
    const UInt8 farbe[3] = {40, 160, 90};
    bild_ = pvtest::Testbild(600, 800, 32, [&](SInt32, SInt32) {
        return 0xFF000000u | UInt32(farbe[0]) << 16 | UInt32(farbe[1]) << 8 | farbe[2];
    });
    bild_->Farbprofilaktiv = true;
    bild_->Farbprofilspec = adobe;
    const GWorldPtr eigen = bild_->Bildgworld;
    const std::vector<UInt8> vorher = pvtest::Rgbapixel(bild_);
    RGBColor gezeigt{};
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        DrawDialog(d);
        const Rect r = Itemrechteck(d, 32);
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        GetCPixel(SInt16((r.left + r.right) / 2), SInt16((r.top + r.bottom) / 2), &gezeigt);
        SetPort(alt);
    });
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_FALSE(Bilddruckoptionen(bild_, true, G_pageformat));
    EXPECT_EQ(bild_->Bildgworld, eigen);
    EXPECT_EQ(pvtest::Rgbapixel(bild_), vorher);

    // A name of this process's own: test programs may run side by side.
    const std::string eingabe = std::filesystem::temp_directory_path() /
                                ("pv-preview-farbe-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(eingabe) << int(farbe[0]) << " " << int(farbe[1]) << " " << int(farbe[2]) << "\n";
    pvtest::ProcessOptions o;
    o.in = pvtest::Stream::File(eingabe);
    o.out = pvtest::Stream::Capture();
    o.err = pvtest::Stream::Null();
    const auto ergebnis =
        pvtest::RunProcess({"/usr/bin/transicc", "-i", icc + "a98.icc", "-o", icc + "srgb.icc", "-t", "1", "-n"}, o);
    std::filesystem::remove(eingabe);
    ASSERT_TRUE(ergebnis.Ok());
    std::istringstream aus(ergebnis.out);
    double soll[3] = {};
    ASSERT_TRUE(aus >> soll[0] >> soll[1] >> soll[2]) << ergebnis.out;
    EXPECT_NEAR(gezeigt.red >> 8, soll[0], 2);
    EXPECT_NEAR(gezeigt.green >> 8, soll[1], 2);
    EXPECT_NEAR(gezeigt.blue >> 8, soll[2], 2);
}

}  // namespace
