// Printing a folder of images one per page, a layout with its images where
// the layout puts them, and the browser's grid, judged in the PDF files the
// jobs write (pdfinfo, pdfimages, pdftoppm).
#include <gtest/gtest.h>

#include "platform/text/TextEncoding.h"
#include "support/recording_port.h"

#include <string>
#include <vector>

#include "fileio/FolderLists.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Navigation.h"
#include "foundation/DialogItems.h"
#include "prefs/Parameterrec.h"
#include "printing/FolderPrinting.h"
#include "printing/LayoutPrinting.h"
#include "printing/PrintSession.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "records/PrintObjects.h"
#include "records/WindowRecords.h"
#include "support/dialog_environment.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/pdf_judge.h"
#include "support/print_server.h"
#include "windows/CloseImage.h"
#include "windows/FileListWindow.h"
#include "windows/LayoutWindow.h"

namespace {

using pvtest::FileSandbox;

// Fixture that gives each test a folder of its own to fill with images, an A4 page format and
// print settings aimed at a PDF file. A test runs a job through the program's global records and
// then judges the file at pdf_. Dialogs are answered by the headless driver, and the observer set
// in Beobachten notes their titles.
class FolderAndLayoutPrinting : public pvtest::DialogEnvironmentTest {
protected:
    void SetUp() override {
        DialogEnvironmentTest::SetUp();
        // A skip returns from SetUp at once and the test body does not run, but TearDown still
        // does. It therefore has to cope with print records, paths and lists that were not set up
        // here.
        if (!pvpdf::ToolsThere()) GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm, pdfimages, pdftotext) missing";
        if (!pvtool::AlleVorhanden({pvtool::kConvert})) GTEST_SKIP() << "ImageMagick missing";
        // The two global print records are initialised first and then replaced by objects made
        // with new; TearDown hands both to PrintDisposeGlobals.
        PrintInitGlobals(&G_pageformat, &G_printsettings);
        G_pageformat = new pv::print::PageFormat;
        G_pageformat->paper = pv::print::Paper{"iso_a4_210x297mm", 595.276, 841.89, 0, 0, 0, 0};
        // The page format and the print settings name the same destination. A test that prints
        // elsewhere changes both, as the print queue test does.
        G_pageformat->formattedFor = pv::print::kPdfFileDestination;
        G_printsettings = new pv::print::PrintSettings;
        G_printsettings->printer = pv::print::kPdfFileDestination;
        // The blanks in the PDF's and the folder's names go along through the print settings, the
        // dialog answers and the command line tools, so paths with blanks are covered too.
        pdf_ = box_.Path("work/out put.pdf");
        G_printsettings->destinationType = pv::print::kDestinationFile;
        G_printsettings->filePath = pdf_;
        Parameterrec& p = *G_origingParameterPtr;
        // The options below live in the global parameter record, so each one that could move,
        // scale, rotate or trim an image is set explicitly. The tests' fixed sample points depend
        // on these values.
        p.Printmethod = 0;  // natural size
        p.Printbehaviour = 1;
        p.Printposition = 0;  // top left
        p.Printall = 1;
        p.Printadditionaldetails = 0;
        p.Printiptccaption = 0;
        p.Printsmartimagerotation = 0;
        p.Printsmarttrim = 0;
        // With colour matching on, the printed pixels could differ from the plain colours that
        // Farbe compares against.
        p.Displayusecolormatching = 0;
        p.Printprofilindex = 0;
        p.Catalogmarginleft = p.Catalogmargintop = p.Catalogmarginright = p.Catalogmarginbottom = 0;
        p.Miscverboseconsole = 0;
        p.Layouttextvisible = 0;
        p.Layoutmarkcenter = 0;
        ordner_ = box_.Path("work/Ferien Bilder");
        FileSandbox::Mkdir(ordner_);
    }
    // The observer goes first because it holds a pointer to this fixture and writes into titel_.
    // Lists, layouts and images are released next, then the print records, and the base class
    // cleans up last.
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, false);
        while (G_anflayoutptr && G_anflayoutptr->Naechstes) Layoutloeschen(G_anflayoutptr->Naechstes->Layoutfenster);
        // Images that a layout accepted went away with their layout in the loop above; freeing
        // them here as well would release them twice.
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
        PrintDisposeGlobals(&G_pageformat, &G_printsettings);
        DialogEnvironmentTest::TearDown();
    }
    // A solid image file made by ImageMagick (72 dots per inch).
    void Datei(const std::string& name, const std::string& groesse, const std::string& farbe) {
        // The assertion below leaves only this helper. The calling test runs on with the failure
        // recorded.
        std::string aus;
        // At 72 dots per inch one pixel is one point, so a 300x200 file covers 300 x 200 points at
        // natural size and the tests can use pixel sizes as page positions.
        ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, "-size", groesse, "xc:" + farbe, "-units", "PixelsPerInch",
                                      "-density", "72", ordner_ + "/" + name},
                                     aus))
            << aus;
    }
    FSSpec Ordnerspec() const { return FileSandbox::Spec(ordner_); }
    // Places the image in the layout, which then owns it (the test frees it
    // only when it could not be placed).
    bool Platzieren(Layoutrec* layout, Bildrec* bild, const Rect& rahmen) {
        if (Layoutbildanhaengen(layout, bild, rahmen)) return true;
        bilder_.push_back(bild);
        return false;
    }
    // The print dialog chooses pages `von` to `bis` (0: all) and the PDF
    // file; the titles of the dialogs shown are noted.
    void Druckdialog(int von, int bis) {
        Beobachten(von, bis);
        // The answer has to be queued before the job starts. Headless, an unanswered question for
        // the PDF file counts as cancelled, and the job then leaves no file.
        pv::ui::driver::AnswerNextFileDialog(pdf_.c_str());
    }
    void Beobachten(int von, int bis) {
        // The page numbers are captured by value because this call has long returned when a dialog
        // appears. The fixture is captured by pointer, so the observer must be removed before the
        // fixture ends.
        pv::ui::driver::SetHeadlessAnswerObserver([=, this](DialogRef d) {
            Str255 titel;
            GetWTitle(GetDialogWindow(d), titel);
            titel_.push_back(std::string(titel.view()));
            // Every title is noted, but only the print dialog is filled in. With von at 0 its own
            // page choice stays untouched.
            if (titel.view() != "Print" || von == 0) return;
            // Item 7 of the pair 6 and 7 selects the page range; items 8 and 10 then take its
            // first and last page.
            Radiobuttons(d, 6, 7, 7);
            Integersetzen(d, 8, von);
            Integersetzen(d, 10, bis);
        });
    }
    // Each channel may be off by up to 29, so 226 to 255 passes for 255. That leaves room for
    // rendering differences, while the pure colours used here lie 255 apart in at least one
    // channel.
    static bool Farbe(pvpdf::Rgb c, int r, int g, int b) {
        return std::abs(c.r - r) < 30 && std::abs(c.g - g) < 30 && std::abs(c.b - b) < 30;
    }

    FileSandbox box_;
    std::string ordner_, pdf_;
    std::vector<Bildrec*> bilder_;
    // Titles in the order the dialogs appeared. A test that runs a second job clears the list
    // first, or it would compare the titles of both.
    std::vector<std::string> titel_;
};

TEST_F(FolderAndLayoutPrinting, FolderPrintsOneImagePerPageAtItsSize) {
    Datei("a.png", "300x200", "red");
    Datei("b.png", "200x300", "lime");
    Datei("c.png", "100x100", "blue");
    FileSandbox::Write(ordner_ + "/d.txt", "not an image");
    // This file has a PNG name and signature but no usable content. Its name falls between b.png
    // and c.png, so c.png landing on page 3 shows that an unreadable file takes up no page.
    FileSandbox::Write(ordner_ + "/b2.png", std::string("\x89PNG\r\n\x1a\n broken", 15));
    // As the tests use it, the first argument picks the source: 1 for the given folder, 0 for a
    // folder the user chooses, 2 for the list already read. The last one decides whether the
    // dialogs are shown.
    OrdnerDrucken(1, Ordnerspec(), 0);
    ASSERT_EQ(pvpdf::Pages(pdf_), 3);
    for (int seite = 1; seite <= 3; ++seite)
        EXPECT_EQ(pvpdf::Info(pdf_, "Page size", seite), "595.276 x 841.89 pts (A4)") << seite;
    const auto bilder = pvpdf::Images(pdf_);
    ASSERT_EQ(bilder.size(), 3u);
    const int groessen[3][2] = {{300, 200}, {200, 300}, {100, 100}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bilder[i].page, i + 1);
        EXPECT_EQ(bilder[i].width, groessen[i][0]);
        EXPECT_EQ(bilder[i].height, groessen[i][1]);
    }
    // Natural size at 72 dots per inch in the top-left corner.
    const pvpdf::Raster r = pvpdf::Render(pdf_, 1);
    // The image reaches to x 300 and y 200, so (290, 190) is just inside its far corner, while x
    // 310 is already bare paper. An image scaled or placed otherwise would fail one of the two.
    EXPECT_TRUE(Farbe(r.At(290, 190), 255, 0, 0));
    EXPECT_TRUE(Farbe(r.At(310, 100), 255, 255, 255));
    EXPECT_TRUE(Farbe(pvpdf::Render(pdf_, 2).At(100, 290), 0, 255, 0));
    // The list is gone and the job's name was the folder's.
    EXPECT_EQ(G_anfdateiptr, nullptr);
    // G_dateianz is the index of the last entry, not a count: two files give 1, and an empty list
    // gives -1.
    EXPECT_EQ(G_dateianz, -1);
    EXPECT_EQ(G_printsettings->jobName, "Ferien Bilder");
}

TEST_F(FolderAndLayoutPrinting, ChosenPagesLoadOnlyTheirFilesAndCancelPrintsNothing) {
    const char* farben[5] = {"red", "lime", "blue", "yellow", "cyan"};
    // The names run from a.png to e.png, so the name order equals the order of the colours. Pages
    // 2 to 4 are then lime, blue and yellow, and the PDF numbers them 1 to 3.
    for (int i = 0; i < 5; ++i) Datei(std::string(1, char('a' + i)) + ".png", "40x30", farben[i]);
    // Pages 2 to 4 of the print dialog after the print options.
    Druckdialog(2, 4);
    OrdnerDrucken(1, Ordnerspec(), 1);
    EXPECT_EQ(titel_, (std::vector<std::string>{"Print Options", "Print"}));
    ASSERT_EQ(pvpdf::Pages(pdf_), 3);
    EXPECT_TRUE(Farbe(pvpdf::Render(pdf_, 1).At(10, 10), 0, 255, 0));
    EXPECT_TRUE(Farbe(pvpdf::Render(pdf_, 3).At(10, 10), 255, 255, 0));
    // The dialog offers the user's choice next time.
    EXPECT_EQ(G_printsettings->firstPage, 2u);
    EXPECT_EQ(G_printsettings->lastPage, 4u);

    // Cancel in the print options: no print dialog, no file.
    std::filesystem::remove(pdf_);
    titel_.clear();
    Beobachten(0, 0);
    pv::ui::driver::AnswerNextModal(2);
    OrdnerDrucken(1, Ordnerspec(), 1);
    EXPECT_EQ(titel_, (std::vector<std::string>{"Print Options"}));
    EXPECT_FALSE(FileSandbox::Exists(pdf_));
    EXPECT_EQ(G_anfdateiptr, nullptr);
}

TEST_F(FolderAndLayoutPrinting, FolderChosenByTheUserNamesTheJob) {
    Datei("a.png", "30x20", "red");
    pv::ui::driver::AnswerNextFileDialog(ordner_.c_str());
    // The spec is empty on purpose: the folder, and with it the job's name, can only come from the
    // answer queued for the file dialog.
    OrdnerDrucken(0, FSSpec{}, 0);
    EXPECT_EQ(pvpdf::Pages(pdf_), 1);
    EXPECT_EQ(G_printsettings->jobName, "Ferien Bilder");
    EXPECT_EQ(G_origingParameterPtr->Openformatselection, 1);
}

TEST_F(FolderAndLayoutPrinting, EmptyOrMissingFoldersPrintNothingAndAskNothing) {
    Beobachten(0, 0);
    // SetUp made the folder and nothing was put into it. The dialogs are requested here, so an
    // empty title list shows that the job gave up before its first question.
    OrdnerDrucken(1, Ordnerspec(), 1);
    FSSpec fehlt = FileSandbox::Spec(box_.Path("work/no such folder"));
    OrdnerDrucken(1, fehlt, 1);
    EXPECT_TRUE(titel_.empty());
    EXPECT_FALSE(FileSandbox::Exists(pdf_));
}

TEST_F(FolderAndLayoutPrinting, SmartRotationTurnsThePaperOnceAndTheJobStaysOneFile) {
    G_origingParameterPtr->Printsmartimagerotation = 1;
    G_origingParameterPtr->Printmethod = 1;  // fit
    Datei("a.png", "200x300", "red");
    Datei("b.png", "300x200", "lime");
    Datei("c.png", "200x300", "blue");
    OrdnerDrucken(1, Ordnerspec(), 0);
    ASSERT_EQ(pvpdf::Pages(pdf_), 3);
    EXPECT_EQ(pvpdf::Info(pdf_, "Page size", 1), "595.276 x 841.89 pts (A4)");
    EXPECT_EQ(pvpdf::Info(pdf_, "Page size", 2), "841.89 x 595.276 pts (A4)");
    // The third image is upright again, yet its page stays landscape: the sheet is turned once for
    // the second image and not turned back during the job.
    EXPECT_EQ(pvpdf::Info(pdf_, "Page size", 3), "841.89 x 595.276 pts (A4)");
    // The landscape image fills the turned sheet's height.
    EXPECT_TRUE(Farbe(pvpdf::Render(pdf_, 2).At(400, 550), 0, 255, 0));
    // Fitting takes the smaller of 841.89 / 300 = 2.81 and 595.276 / 200 = 2.98, so the image
    // becomes about 842 x 561 points. Both samples lie near its lower edge, and this one near its
    // right edge too; on an upright sheet it would end at about y 397.
    EXPECT_TRUE(Farbe(pvpdf::Render(pdf_, 2).At(835, 550), 0, 255, 0));
    // The user's orientation is back.
    EXPECT_EQ(G_pageformat->orientation, kPrintPortrait);
}

TEST_F(FolderAndLayoutPrinting, FileListOfABrowserPrintsInListOrder) {
    // Written in reverse name order, so red on page 1 can only come from the sorted list and not
    // from the order of creation.
    Datei("b.png", "50x50", "blue");
    Datei("a.png", "50x50", "red");
    SInt32 zaehler = 0;
    FSSpec ordner{};
    ordner.vRefNum = Ordnerspec().vRefNum;
    // Reading a directory takes the folder's own ID in parID, with no name in the spec, unlike the
    // spec from Ordnerspec that names the folder inside its parent.
    ordner.parID = FileSandbox::DirID(ordner_);
    ASSERT_TRUE(Direinlesen(ordner, false, kSortiertnachname, 0, 1, false, -1, true, zaehler));
    ASSERT_EQ(G_dateianz, 1);
    OrdnerDrucken(2, ordner, 0);
    ASSERT_EQ(pvpdf::Pages(pdf_), 2);
    EXPECT_TRUE(Farbe(pvpdf::Render(pdf_, 1).At(10, 10), 255, 0, 0));
    EXPECT_TRUE(Farbe(pvpdf::Render(pdf_, 2).At(10, 10), 0, 0, 255));
    EXPECT_EQ(G_printsettings->jobName, "list");
    // Printing uses up the browser's list: it is freed after the job, just like a list the job
    // read itself.
    EXPECT_EQ(G_anfdateiptr, nullptr);
}

TEST_F(FolderAndLayoutPrinting, LayoutPutsItsImagesWhereItPlacedThemOnTheSheet) {
    G_pageformat->paper = pv::print::Paper{"na_letter_8.5x11in", 612, 792, 0, 0, 0, 0};
    Parameterrec& p = *G_origingParameterPtr;
    p.Layouttextvisible = 1;
    p.Layouttextformatting.size = 12;
    p.Layoutmarkcenter = 1;
    Layoutrec* layout = nullptr;
    ASSERT_TRUE(Neueslayoutfenster(FSSpec{}, layout, false));
    Bildrec* rot = pvtest::Testbild(40, 40, 32, [](SInt32, SInt32) { return 0xFFFF0000u; });
    Bildrec* blau = pvtest::Testbild(20, 10, 32, [](SInt32, SInt32) { return 0xFF0000FFu; });
    rot->Dateispec.name = Str255("red one");
    blau->Dateispec.name = Str255("blue one");
    // A file whose name an FSSpec cannot hold prints under its whole name.
    Bildrec* gruen = pvtest::Testbild(10, 10, 32, [](SInt32, SInt32) { return 0xFF00FF00u; });
    const std::string lang = "Sommer in Köln und 東京, ein Name länger als dreiundsechzig Bytes.png";
    // The pixels of this image come from memory; the file exists so that its spec refers to a real
    // file with the long name.
    Datei(lang, "10x10", "lime");
    gruen->Dateispec = FileSandbox::Spec(ordner_ + "/" + lang);
    // A Rect is given as top, left, bottom, right. The red image's 40 x 40 pixels therefore fill x
    // 72 to 144 and y 36 to 108.
    const bool platziert = Platzieren(layout, rot, Rect{36, 72, 108, 144}) &&  // 72 x 72 points
                           Platzieren(layout, gruen, Rect{600, 100, 700, 500});
    // 20 x 10 pixels and a frame of 200 x 100 points have the same shape, so the blue image fills
    // its frame completely at ten times its size.
    ASSERT_TRUE(Platzieren(layout, blau, Rect{400, 300, 500, 500}) && platziert);  // scaled up
    Druckdialog(0, 0);
    Layout_drucken(layout);
    EXPECT_EQ(titel_, (std::vector<std::string>{"Print"}));
    ASSERT_EQ(pvpdf::Pages(pdf_), 1);
    EXPECT_EQ(pvpdf::Info(pdf_, "Page size"), "612 x 792 pts (letter)");
    const pvpdf::Raster r = pvpdf::Render(pdf_, 1);
    struct Probe {
        int x, y, r, g, b;
    };
    // The samples sit two points inside or outside the frames: x 74 and 142 are red, 70 and 146
    // are paper; the blue frame starts at x 300, so 302 is blue and 298 is not.
    for (const Probe& s : {Probe{74, 38, 255, 0, 0}, Probe{142, 106, 255, 0, 0}, Probe{70, 70, 255, 255, 255},
                           Probe{146, 70, 255, 255, 255}, Probe{302, 402, 0, 0, 255}, Probe{498, 498, 0, 0, 255},
                           Probe{298, 450, 255, 255, 255}})
        EXPECT_TRUE(Farbe(r.At(s.x, s.y), s.r, s.g, s.b)) << s.x << "," << s.y;
    // The centre mark: 14 points from the imageable area's left edge on the
    // sheet's middle height.
    const pvpdf::Rgb mark = r.At(7, 396);
    // The sum stays below 480 when the channels average less than 160. A thin line that rendering
    // has softened to grey still counts as a mark.
    EXPECT_LT(mark.r + mark.g + mark.b, 3 * 160) << mark.r;
    EXPECT_TRUE(Farbe(r.At(20, 396), 255, 255, 255));
    // Six points above the mark the paper is blank, so the mark is a short horizontal line and not
    // a block or a border.
    EXPECT_TRUE(Farbe(r.At(7, 390), 255, 255, 255));
    // The names under the images.
    const std::string text = pvpdf::Text(pdf_);
    EXPECT_NE(text.find("red one"), std::string::npos) << text;
    EXPECT_NE(text.find("blue one"), std::string::npos) << text;
    EXPECT_NE(text.find("Sommer in Köln und 東京, ein Name länger"), std::string::npos) << text;
    // Printing leaves the layout as it was.
    EXPECT_FALSE(layout->Geaendert);
}

// A sheet whose imageable area starts 18 points in, at 300 dots per inch:
// positions count from the sheet's edge.
TEST_F(FolderAndLayoutPrinting, LayoutPositionsCountFromThePapersEdge) {
    Layoutrec* layout = nullptr;
    ASSERT_TRUE(Neueslayoutfenster(FSSpec{}, layout, false));
    ASSERT_TRUE(Platzieren(layout, pvtest::Testbild(10, 10, 32, [](SInt32, SInt32) { return 0xFF0000FFu; }),
                           Rect{36, 72, 46, 82}));
    GWorldPtr welt = nullptr;
    const Rect r{0, 0, 200, 320};
    ASSERT_EQ(NewGWorld(&welt, 32, &r, nullptr, nullptr, 0), noErr);
    // The pixels must stay locked while their base address is used, both for drawing and for the
    // reads below.
    LockPixels(GetGWorldPixMap(welt));
    CGrafPtr alt = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&alt, &altgeraet);
    SetGWorld(welt, nullptr);
    // A new world's contents are not relied on; erasing it to white makes each dot the layout does
    // not paint count as not blue.
    EraseRect(&r);
    // The offset moves the drawing from the sheet's edge to the imageable area: 18 points at 300
    // dots per inch are 18 * 300 / 72 = 75 dots, taken off in both directions.
    Layout_ausgeben(layout, false, 300, 300, -75, -75);
    // The former port comes back before the world is disposed of, so that later drawing does not
    // go into released memory.
    SetGWorld(alt, altgeraet);
    PixMapHandle pm = GetGWorldPixMap(welt);
    auto blau = [&](int x, int y) {
        // Rows may be padded, so the step between them is the row bytes and not the width times 4.
        // Each pixel holds an unused byte, then red, green and blue.
        const UInt8* q = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + y * GetPixRowBytes(pm) + x * 4;
        return q[1] == 0 && q[2] == 0 && q[3] == 255;
    };
    // 72, 36 points: 300 - 75 = 225 and 150 - 75 = 75 dots.
    EXPECT_TRUE(blau(225, 75));
    EXPECT_FALSE(blau(224, 75));
    EXPECT_FALSE(blau(225, 74));
    // The image's 10 points are 10 * 300 / 72 = 41.7 dots, so its last dot is 225 + 41 and the one
    // at 225 + 42 is blank.
    EXPECT_TRUE(blau(225 + 41, 75 + 41));
    EXPECT_FALSE(blau(225 + 42, 75));
    DisposeGWorld(welt);
}

// The printed caption is the file's whole name, in any script.
TEST_F(FolderAndLayoutPrinting, ThePrintedCaptionIsTheFilesWholeName) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Layouttextvisible = 1;
    p.Layouttextformatting.size = 12;
    Layoutrec* layout = nullptr;
    ASSERT_TRUE(Neueslayoutfenster(FSSpec{}, layout, false));
    Bildrec* bild = pvtest::Testbild(10, 10, 32, [](SInt32, SInt32) { return 0xFF00FF00u; });
    const std::string name = "\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x9C.png";
    const std::u16string u = pv::text::Utf8ToUtf16(name);
    // The short name in the spec differs from the real one, so a caption taken from it would fail
    // the check.
    bild->Dateispec.name = Str255("___#3C.png");
    // The length counts UTF-16 units, not the bytes of the UTF-8 name, and the name only applies
    // together with the flag set below.
    bild->Unicodename.length = UInt16(u.size());
    std::copy(u.begin(), u.end(), reinterpret_cast<char16_t*>(bild->Unicodename.unicode));
    bild->Unicodenamevorhanden = 1;
    ASSERT_TRUE(Platzieren(layout, bild, Rect{36, 72, 46, 82}));
    // The port records what is drawn while it exists, so it has to be set up before the layout is
    // output.
    pvtest::RecordingPort rec(300, 300);
    Layout_ausgeben(layout, false, 150, 150, 0, 0);
    EXPECT_NE(rec.Find(name), nullptr);
}

TEST_F(FolderAndLayoutPrinting, LayoutConvertedIntoAnImageHasNoCentreMark) {
    // The option is on, so a missing mark shows that Layout_ausgeben called directly like this
    // does not draw it, although Layout_drucken does print one.
    G_origingParameterPtr->Layoutmarkcenter = 1;
    Layoutrec* layout = nullptr;
    ASSERT_TRUE(Neueslayoutfenster(FSSpec{}, layout, false));
    ASSERT_TRUE(Platzieren(layout, pvtest::Testbild(10, 10, 32, [](SInt32, SInt32) { return 0xFF00FF00u; }),
                           Rect{36, 72, 46, 82}));
    // At 150 dots per inch, offsets 0: 72 points land on 150 dots.
    GWorldPtr welt = nullptr;
    const Rect r{0, 0, 300, 300};
    ASSERT_EQ(NewGWorld(&welt, 32, &r, nullptr, nullptr, 0), noErr);
    LockPixels(GetGWorldPixMap(welt));
    CGrafPtr alt = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&alt, &altgeraet);
    SetGWorld(welt, nullptr);
    EraseRect(&r);
    Layout_ausgeben(layout, false, 150, 150, 0, 0);
    SetGWorld(alt, altgeraet);
    PixMapHandle pm = GetGWorldPixMap(welt);
    auto pixel = [&](int x, int y) {
        const UInt8* q = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + y * GetPixRowBytes(pm) + x * 4;
        return (UInt32(q[1]) << 16) | (UInt32(q[2]) << 8) | q[3];
    };
    EXPECT_EQ(pixel(151, 76), 0x00FF00u);
    EXPECT_EQ(pixel(149, 76), 0xFFFFFFu);
    // The world is 300 dots square. A mark would sit at the middle of an edge, so the left edge is
    // sampled at half height and the top edge at half width.
    EXPECT_EQ(pixel(0, 150), 0xFFFFFFu);   // no mark
    EXPECT_EQ(pixel(150, 0), 0xFFFFFFu);
    DisposeGWorld(welt);
}

// The file-list window prints its pages as it shows them, with the centre
// mark on the sheet's middle height.
TEST_F(FolderAndLayoutPrinting, FileListPrintsEveryPageOfTheList) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Listmarkmiddle = 1;
    p.Listmarginleft = p.Listmargintop = p.Listmarginright = p.Listmarginbottom = 0.5;
    for (Textrec& t : p.Listtextformatting) t = Textrec{0, 10, 0};
    // The file list is global and may hold entries from earlier work; the test needs it empty both
    // for the page arithmetic and for the empty job below.
    Dateilisteloeschen();
    G_listerec.Listenart = 0;
    G_listerec.Listentitel = Str255("fotos");
    Dateilistefensteroeffnen();
    ASSERT_NE(G_listerec.Listefenster, nullptr);
    // An empty list prints nothing and asks nothing.
    Beobachten(0, 0);
    Dateilistedrucken();
    EXPECT_TRUE(titel_.empty());
    EXPECT_FALSE(FileSandbox::Exists(pdf_));
    const int zeilen = G_listerec.Zeilenproseite;
    ASSERT_GT(zeilen, 0);
    // The rows per page depend on the window and the font, so the count is derived from them: two
    // full pages and three rows on a third. With 40 rows that would be 83 entries.
    const int anzahl = 2 * zeilen + 3;
    for (int i = 0; i < anzahl; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "bild%03d.png", i);
        Einelementeinfuegen(FileSandbox::Spec(box_.Path(std::string("work/") + name)), 1000 + i, Str255("PNG"), 300,
                            200, 8, 72.0, 72.0, 0, 0);
    }
    // The page count has to be worked out anew after the entries were added, before it is checked
    // and printed.
    Listezeilenundseiten();
    ASSERT_EQ(G_listerec.Seitenanzahl, 3);
    Druckdialog(0, 0);
    Dateilistedrucken();
    // Window and list are cleared before the PDF is judged, so a failed check there does not leave
    // them behind for the next test.
    Listefensterloeschen();
    Dateilisteloeschen();
    ASSERT_EQ(pvpdf::Pages(pdf_), 3);
    const std::string text = pvpdf::Text(pdf_);
    char letzter[32];
    std::snprintf(letzter, sizeof letzter, "bild%03d.png", anzahl - 1);
    EXPECT_NE(text.find("bild000.png"), std::string::npos);
    EXPECT_NE(text.find(letzter), std::string::npos);
    EXPECT_LT(text.find("bild000.png"), text.find(letzter));
    const pvpdf::Raster r = pvpdf::Render(pdf_, 1);
    // Half of A4's 841.89 points is 420.9, so y 420 lies on the mark; x 20 is already past its
    // end.
    const pvpdf::Rgb mark = r.At(7, 420);
    EXPECT_LT(mark.r + mark.g + mark.b, 3 * 160) << mark.r;
    EXPECT_TRUE(Farbe(r.At(20, 420), 255, 255, 255));
}

// The same jobs through a print queue of the tests' own print server: the
// queue receives one PDF per job.
TEST_F(FolderAndLayoutPrinting, FolderAndLayoutReachAPrintQueue) {
    if (const std::string fehlt = pvtest::PrintServer::Missing(); !fehlt.empty()) GTEST_SKIP() << fehlt;
    pvtest::PrintServer server;
    ASSERT_TRUE(server.Start());
    G_printsettings->printer = "pvqueue";
    G_printsettings->destinationType = pv::print::kDestinationPrinter;
    G_printsettings->filePath.clear();
    G_pageformat->formattedFor = "pvqueue";
    Datei("a.png", "300x200", "red");
    Datei("b.png", "100x150", "blue");
    OrdnerDrucken(1, Ordnerspec(), 0);
    // The queue works on its own time, so the test waits for the pages instead of looking for the
    // file right after the call returns.
    ASSERT_EQ(server.WaitForPages(2), 2);
    EXPECT_EQ(pvpdf::Info(server.Output(), "Page size", 1), "595.276 x 841.89 pts (A4)");
    const auto bilder = pvpdf::Images(server.Output());
    ASSERT_EQ(bilder.size(), 2u);
    EXPECT_EQ(bilder[1].width, 100);
    EXPECT_EQ(bilder[1].height, 150);
    EXPECT_TRUE(Farbe(pvpdf::Render(server.Output(), 2).At(50, 50), 0, 0, 255));

    // Without this the wait and the checks for the layout could be met by the folder job's PDF.
    std::filesystem::remove(server.Output());
    Layoutrec* layout = nullptr;
    ASSERT_TRUE(Neueslayoutfenster(FSSpec{}, layout, false));
    ASSERT_TRUE(Platzieren(layout, pvtest::Testbild(40, 40, 32, [](SInt32, SInt32) { return 0xFF00FF00u; }),
                           Rect{100, 200, 140, 240}));
    // No file answer is queued, because a job for a printer does not ask for a PDF file.
    Beobachten(0, 0);
    Layout_drucken(layout);
    ASSERT_EQ(server.WaitForPages(1), 1);
    const pvpdf::Raster r = pvpdf::Render(server.Output(), 1);
    EXPECT_TRUE(Farbe(r.At(220, 120), 0, 255, 0));
    EXPECT_TRUE(Farbe(r.At(198, 120), 255, 255, 255));
}

TEST(BrowserGrid, CellsGapsAndCellsThatDoNotFit) {
    struct Fall {
        SInt32 b, h, zb, zh;
        SInt32 spalten, reihen, lueckeh, lueckev;
    };
    // In the first case four cells of 120 fit into 556 and leave 76; shared among five gaps that
    // gives 15. Five rows of 140 fill 700 exactly, so no gap remains. If either direction holds no
    // cell, or a size is zero or negative, the whole result is zero, even where the other
    // direction would fit.
    for (const Fall& f : {Fall{556, 700, 120, 140, 4, 5, 15, 0}, Fall{100, 700, 120, 140, 0, 0, 0, 0},
                          Fall{556, 100, 120, 140, 0, 0, 0, 0}, Fall{556, 700, 0, 140, 0, 0, 0, 0},
                          Fall{0, 0, 120, 140, 0, 0, 0, 0}, Fall{-20, 700, 120, 140, 0, 0, 0, 0},
                          Fall{120, 140, 120, 140, 1, 1, 0, 0}}) {
        const pv::print::Raster r = pv::print::Browserraster(f.b, f.h, f.zb, f.zh);
        EXPECT_EQ(r.spalten, f.spalten) << f.b << " " << f.zb;
        EXPECT_EQ(r.reihen, f.reihen) << f.h << " " << f.zh;
        EXPECT_EQ(r.lueckeh, f.lueckeh);
        EXPECT_EQ(r.lueckev, f.lueckev);
    }
}

}  // namespace
