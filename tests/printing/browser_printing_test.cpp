// Printing a browser window: its cells as pages of a grid with the window's
// title and the page numbers, only the chosen pages, and a cell larger than
// the sheet's grid ending with a message instead of pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../fileio/open_test_support.h"
#include "../foundation/file_sandbox.h"
#include "browser/BrowserWindow.h"
#include "foundation/Alerts.h"
#include "browser/PreviewTasks.h"
#include "foundation/DialogItems.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "printing/LayoutPrinting.h"
#include "printing/PrintSession.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "records/PrintObjects.h"
#include "support/pdf_judge.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;

class BrowserPrinting : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        if (!pvpdf::ToolsThere()) GTEST_SKIP() << "poppler-utils missing";
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Browserwidth1 = 200;
        p.Browserwidth3 = 0;
        p.Browsershowtools = 0;
        p.Browsershowfooter = 0;
        p.Browsershowdroparea = 0;
        p.Browserthumbwidth = p.Browserthumbheight = 100;
        p.Browserthumbfontsize = 9;
        p.Browsershowfilenames = 1;
        p.Browsershowfilesize = p.Browsershowdate = p.Browsershowmoddate = p.Browserexifdetails = 0;
        p.Browserthumbxcount = p.Browserthumbycount = 0;
        p.Browserpos = Point{0, 0};
        p.Browsersize = Point{0, 0};
        p.Browsershowpreviewwindow = p.Browsershowiptcwindow = 0;
        p.Browserrememberfolderposition = 0;
        p.Metricnumbers = 0;
        p.Catalogmarginleft = p.Catalogmargintop = p.Catalogmarginright = p.Catalogmarginbottom = 0;
        PrintInitGlobals(&G_pageformat, &G_printsettings);
        G_pageformat = new pv::print::PageFormat;
        G_pageformat->paper = pv::print::Paper{"iso_a4_210x297mm", 595.276, 841.89, 0, 0, 0, 0};
        G_pageformat->formattedFor = pv::print::kPdfFileDestination;
        G_printsettings = new pv::print::PrintSettings;
        G_printsettings->printer = pv::print::kPdfFileDestination;
        pdf_ = box_.Path("work/grid.pdf");
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        if (G_anfbrowserptr)
            while (G_anfbrowserptr->Naechstes) Browserfensterschliessen(G_anfbrowserptr->Naechstes->Browserfenster);
        pv::browser::Alletasksbeenden(600);
        PrintDisposeGlobals(&G_pageformat, &G_printsettings);
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    Browserrec* Open(const std::string& name, int files) {
        const std::string dir = box_.Path("work/" + name);
        FileSandbox::Mkdir(dir);
        for (int i = 0; i < files; ++i) {
            char n[32];
            std::snprintf(n, sizeof n, "f%03d.bmp", i);
            FileSandbox::Write(dir + "/" + n, opentest::Bmp24(8, 6, 200, 30, 30));
        }
        FSSpec s = FileSandbox::Spec(dir);
        s.parID = FileSandbox::DirID(dir);
        Browserrec* b = nullptr;
        EXPECT_TRUE(Neuerbrowser(b, s));
        return b;
    }
    // The print dialog: pages `von` to `bis` (0: all), then the PDF file.
    void Druckdialog(int von, int bis) {
        pv::ui::driver::SetHeadlessAnswerObserver([=, this](DialogRef d) {
            ++dialoge_;
            Str255 titel;
            GetWTitle(GetDialogWindow(d), titel);
            if (titel.view() != "Print" || von == 0) return;
            Radiobuttons(d, 6, 7, 7);
            Integersetzen(d, 8, von);
            Integersetzen(d, 10, bis);
        });
        pv::ui::driver::AnswerNextFileDialog(pdf_.c_str());
    }

    FileSandbox box_;
    Parameterrec saved_{};
    std::string pdf_;
    int dialoge_ = 0;
};

TEST_F(BrowserPrinting, CellsFillGridPagesWithTitleAndPageNumbers) {
    Browserrec* b = Open("Sommer", 50);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Eintraganzahl, 50);
    const SInt32 zb = b->Zellenbreite, zh = b->Zellenhoehe;
    ASSERT_GT(zb, 0);
    Druckdialog(0, 0);
    Browserdrucken(b);
    // Five columns of about 103 points on 595; the rows as the cell height
    // allows on the sheet less the title and page-number bands.
    const int spalten = 595 / zb;
    const int reihen = (841 - 30) / zh;
    const int jeseite = spalten * reihen;
    const int seiten = (50 + jeseite - 1) / jeseite;
    ASSERT_GE(seiten, 2);
    EXPECT_EQ(pvpdf::Pages(pdf_), seiten);
    const std::string text = pvpdf::Text(pdf_);
    EXPECT_NE(text.find("Sommer"), std::string::npos) << text;
    EXPECT_NE(text.find("f000.bmp"), std::string::npos);
    EXPECT_NE(text.find("f049.bmp"), std::string::npos);
    // Something is drawn in the first cell (its icon or thumbnail), nothing
    // left of the grid's first gap.
    const pvpdf::Raster r = pvpdf::Render(pdf_, 1);
    int dunkel = 0;
    for (int y = 20; y < 20 + zh; ++y)
        for (int x = 0; x < zb; ++x) {
            const pvpdf::Rgb c = r.At(x, y);
            dunkel += c.r + c.g + c.b < 600;
        }
    EXPECT_GT(dunkel, 50);
    // The range is left at 1 to 999.
    EXPECT_EQ(G_printsettings->lastPage, 999u);

    // Page 2 alone holds the entries after the first page's.
    Druckdialog(2, 2);
    Browserdrucken(b);
    EXPECT_EQ(pvpdf::Pages(pdf_), 1);
    const std::string zwei = pvpdf::Text(pdf_);
    char erster[32];
    std::snprintf(erster, sizeof erster, "f%03d.bmp", jeseite);
    EXPECT_NE(zwei.find(erster), std::string::npos) << zwei;
    EXPECT_EQ(zwei.find("f000.bmp"), std::string::npos);
    EXPECT_NE(zwei.find("2"), std::string::npos);
}

// The title over the grid names a folder out of the Mac character set as
// the window does.
TEST_F(BrowserPrinting, TheTitleNamesTheFolderAsItIsNamed) {
    const std::string name = "\xC3\x96land \xE2\x80\x93 Ferien";
    Browserrec* b = Open(name, 2);
    ASSERT_NE(b, nullptr);
    Druckdialog(0, 0);
    Browserdrucken(b);
    ASSERT_EQ(pvpdf::Pages(pdf_), 1);
    const std::string text = pvpdf::Text(pdf_);
    EXPECT_NE(text.find(name), std::string::npos) << text;
}

TEST_F(BrowserPrinting, CellLargerThanTheGridEndsWithAMessage) {
    Browserrec* b = Open("Gross", 3);
    ASSERT_NE(b, nullptr);
    // Margins that leave less than a cell's width.
    G_origingParameterPtr->Catalogmarginleft = 4;
    G_origingParameterPtr->Catalogmarginright = 4;
    pv::ui::driver::SetHeadlessAnswerObserver([this](DialogRef) { ++dialoge_; });
    testing::internal::CaptureStderr();
    Browserdrucken(b);
    const std::string meldung = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(pdf_));
    // The message alone: no print dialog.
    EXPECT_NE(meldung.find("larger than the printable area"), std::string::npos) << meldung;
    EXPECT_EQ(dialoge_, 0);
}

}  // namespace
