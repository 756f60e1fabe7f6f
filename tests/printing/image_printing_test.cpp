// Printing an image into a PDF file: the page renderer's fitting and
// placement, frames of an animation, smart rotation, a selection printed
// without touching the image, and the print session's page count and paper.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/Iptc.h"
#include "effects/Undo.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "printing/ImagePrinting.h"
#include "printing/PrintSession.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "records/PrintObjects.h"
#include "records/Globals.h"
#include "shell/OwnEvents.h"
#include "scripting/ScriptCommands.h"
#include "platform/appleevents/AEObjects.h"
#include "platform/appleevents/Processes.h"
#include "fileio/FileIO.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/ui/Dialogs.h"
#include "support/dialog_environment.h"
#include "support/image_records.h"
#include "support/pdf_judge.h"
#include "support/temp_dir.h"
#include "foundation/DialogItems.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Navigation.h"
#include "windows/CloseImage.h"
#include "fileio/ReplaceContent.h"
#include "records/LoadOptions.h"
#include "windows/NewImage.h"
#include "windows/TextLayers.h"
#include "platform/corefoundation/CFString.h"
#include "support/settings_state.h"
#include "foundation/Aliases.h"
#include "platform/files/Files.h"
#include "prefs/FolderRecord.h"
#include "support/process.h"
#include "support/external_tools.h"
#include "support/open_file.h"

namespace {

class ImagePrinting : public pvtest::DialogEnvironmentTest {
protected:
    void SetUp() override {
        DialogEnvironmentTest::SetUp();
        if (!pvpdf::ToolsThere()) GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm, pdfimages, pdftotext) missing";
        PrintInitGlobals(&G_pageformat, &G_printsettings);
        G_pageformat = new pv::print::PageFormat;
        G_pageformat->paper = pv::print::Paper{"iso_a4_210x297mm", 595.276, 841.89, 0, 0, 0, 0};
        G_pageformat->formattedFor = pv::print::kPdfFileDestination;
        G_printsettings = new pv::print::PrintSettings;
        G_printsettings->printer = pv::print::kPdfFileDestination;
        pdf_ = (dir_ / "print -1 'x'.pdf").string();
        G_printsettings->destinationType = pv::print::kDestinationFile;
        G_printsettings->filePath = pdf_;
        Parameterrec& p = *G_origingParameterPtr;
        p.Printmethod = 1;  // fit
        p.Printposition = 4;  // centre
        p.Printall = 1;
        p.Printadditionaldetails = 0;
        p.Printiptccaption = 0;
        p.Printsmartimagerotation = 0;
        p.Printsmarttrim = 0;
        p.Catalogmarginleft = p.Catalogmargintop = p.Catalogmarginright = p.Catalogmarginbottom = 0;
        p.Miscverboseconsole = 0;
    }
    void TearDown() override {
        if (bild_) {
            Undofreecomplete(bild_);
            Fensterinhaltloeschen(bild_);
        }
        PrintDisposeGlobals(&G_pageformat, &G_printsettings);
        DialogEnvironmentTest::TearDown();
    }
    static pvpdf::Rgb Centre(const pvpdf::Raster& r) { return r.At(r.width / 2, r.height / 2); }
    static bool Red(pvpdf::Rgb c) { return c.r > 230 && c.g < 30 && c.b < 30; }
    static bool White(pvpdf::Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; }

    pvtest::TempDir dir_{"pv-printing"};
    std::string pdf_;
    Bildrec* bild_ = nullptr;
};

TEST_F(ImagePrinting, TwoBlankPagesThroughTheSession) {
    ASSERT_EQ(PrintOpenSession(&G_printsession, &G_pageformat, &G_printsettings), 0);
    ASSERT_EQ(PrintBeginDocument(G_printsession, G_pageformat, G_printsettings), 0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(PrintBeginPage(G_printsession, G_pageformat), 0);
        EXPECT_NE(PrintGetPort(G_printsession), nullptr);
        PrintEndPage(G_printsession);
    }
    PrintEndDocument(G_printsession);
    EXPECT_EQ(PrintGetError(G_printsession), 0);
    Druckerschliessen();
    EXPECT_EQ(pvpdf::Pages(pdf_), 2);
    EXPECT_EQ(pvpdf::Info(pdf_, "Page size"), "595.276 x 841.89 pts (A4)");
}

TEST_F(ImagePrinting, RedImageFittedToThePageKeepsItsPixels) {
    bild_ = pvtest::Testbild(300, 200, 32, [](SInt32, SInt32) { return 0xFFFF0000u; });
    Bild_drucken(bild_, false, Str255(), 0, 1);
    ASSERT_EQ(pvpdf::Pages(pdf_), 1);
    const auto images = pvpdf::Images(pdf_);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 300);
    EXPECT_EQ(images[0].height, 200);
    const pvpdf::Raster r = pvpdf::Render(pdf_, 1);
    EXPECT_TRUE(Red(Centre(r)));
    EXPECT_TRUE(White(r.At(2, 2)));
    EXPECT_TRUE(White(r.At(r.width - 3, r.height - 3)));
    // Fitted: the full width of the sheet, 2/3 of it high, centred.
    EXPECT_TRUE(Red(r.At(3, r.height / 2)));
    EXPECT_TRUE(White(r.At(r.width / 2, r.height / 2 - 220)));
    // After the job the page range offers the image's one page again.
    EXPECT_EQ(G_printsettings->firstPage, 1u);
    EXPECT_EQ(G_printsettings->lastPage, 1u);
}

// The print-documents event opens and prints each file: without "pdlg" the
// print dialog shows for the first document, for the others only with
// "print show dialog for multiple"; "pdlg" false never shows it.
TEST_F(ImagePrinting, PrintEventShowsThePrintDialogByItsRule) {
    std::vector<FSSpec> files;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        const std::string path = (dir_ / name).string();
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "6x4", "xc:red", path}));
        FSSpec spec;
        ASSERT_EQ(pv::files::PathToSpec(path, spec), noErr);
        files.push_back(spec);
    }
    struct Case {
        int pdlg;  // -1: absent
        bool multiple;
        int dialogs;
    } const cases[] = {{-1, false, 1}, {-1, true, 3}, {0, true, 0}, {1, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pdlg " << c.pdlg << ", multiple " << c.multiple);
        G_origingParameterPtr->Printshowdialogformultiple = c.multiple ? 1 : 0;
        int dialogs = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&dialogs](DialogRef d) {
            if (GetDialogID(d) == 31641) ++dialogs;
        });
        AppleEvent e;
        ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEPrintDocuments, nullptr, kAutoGenerateReturnID,
                                     kAnyTransactionID, &e),
                  noErr);
        AEDescList list;
        AECreateList(nullptr, 0, false, &list);
        for (const FSSpec& f : files) AEPutPtr(&list, 0, typeFSS, &f, sizeof f);
        AEPutParamDesc(&e, keyDirectObject, &list);
        AEDisposeDesc(&list);
        if (c.pdlg >= 0) {
            const Boolean wert = c.pdlg != 0;
            AEPutParamPtr(&e, FourCC("pdlg"), typeBoolean, &wert, 1);
        }
        std::filesystem::remove(pdf_);
        Druckereignis(&e, nullptr, 0);
        AEDisposeDesc(&e);
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        EXPECT_EQ(dialogs, c.dialogs);
        // Headless, the print dialog's PDF file question is cancelled: only a
        // last document printed without the dialog leaves its file.
        EXPECT_EQ(pvpdf::Pages(pdf_), c.dialogs < 3 ? 1 : -1) << "the last document's job";
        EXPECT_EQ(G_anfbildptr->Naechstes, nullptr) << "each window is closed after printing";
    }
}

// The print-documents event also takes open windows, named by object
// specifiers (as a script's "print window 1" sends them): the window's image
// prints as it is in memory and its window stays open; such a window does
// not count as the first document for the print dialog's rule; a specifier
// that names no window is skipped.
TEST_F(ImagePrinting, PrintEventPrintsWindowsNamedByObjectSpecifiers) {
    pv::ae::ResetHandlers();
    pv::ae::ResetObjectAccessors();
    pv::shell::InstallOwnEventHandlers();
    InstallAppleEventHandlers();
    struct Zurueck {
        ~Zurueck() {
            pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
            pv::ae::ResetHandlers();
            pv::ae::ResetObjectAccessors();
            while (G_anfbildptr && G_anfbildptr->Naechstes) {
                Bildrec* b = G_anfbildptr->Naechstes;
                b->Bildveraendert = false;
                bool verweigert = false;
                Fenster_loeschen(b, verweigert);
            }
        }
    } zurueck;
    auto datei = [&](const char* name, const char* farbe) {
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(pvtool::Ausfuehren(
            {pvtool::kConvert, "-size", "6x4", std::string("xc:") + farbe, "-type", "TrueColor", "PNG24:" + path}));
        FSSpec spec;
        EXPECT_EQ(pv::files::PathToSpec(path, spec), noErr);
        return spec;
    };
    const FSSpec rot = datei("red.png", "red");
    const FSSpec blau = datei("blue.png", "blue");
    const std::vector<UInt8> blaubytes = pvtool::Lesen((dir_ / "blue.png").string());
    // blue.png open in a window and painted green there, not saved.
    Bildrec* offen = nullptr;
    ASSERT_TRUE(Bildladen(1, offen, true, blau, false, 0, false, false, 0, 0, true, nullptr, nullptr) && offen);
    ASSERT_NE(offen->Bildfenster, nullptr);
    ASSERT_EQ(PrvGetPixelDepth(offen->Bildgworld), 32);
    pvtest::Pixelfuellen(offen->Bildgworld, offen->Bildbreite, offen->Bildhoehe,
                         [](SInt32, SInt32) { return 0x0000FF00u; });
    offen->Bildveraendert = true;

    auto fenster = [](SInt32 nummer) {
        AEDesc app, index, spec;
        AEInitializeDesc(&app);
        AECreateDesc(typeSInt32, &nummer, sizeof nummer, &index);
        CreateObjSpecifier(cWindow, &app, formAbsolutePosition, &index, true, &spec);
        return spec;
    };
    auto fenstername = [](const std::string& name) {
        AEDesc app, text, spec;
        AEInitializeDesc(&app);
        AECreateDesc(typeChar, name.data(), Size(name.size()), &text);
        CreateObjSpecifier(cWindow, &app, formName, &text, true, &spec);
        return spec;
    };
    struct Eintrag {
        const FSSpec* datei;  // else the window specifier
        AEDesc objekt;
    };
    int dialoge = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&dialoge](DialogRef d) {
        if (GetDialogID(d) == 31641) ++dialoge;
    });
    // Sends pdoc to this process; pdlg -1 leaves it out; a single window
    // specifier without a list when `alleine`.
    auto drucken = [&](std::vector<Eintrag> eintraege, int pdlg, bool alleine = false) {
        const ProcessSerialNumber self{0, kCurrentProcess};
        AEAddressDesc ziel;
        AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &ziel);
        AppleEvent e, antwort;
        AECreateAppleEvent(kCoreEventClass, kAEPrintDocuments, &ziel, kAutoGenerateReturnID, kAnyTransactionID, &e);
        AEDisposeDesc(&ziel);
        if (alleine) {
            AEPutParamDesc(&e, keyDirectObject, &eintraege[0].objekt);
        } else {
            AEDescList liste;
            AECreateList(nullptr, 0, false, &liste);
            for (const Eintrag& x : eintraege) {
                if (x.datei) AEPutPtr(&liste, 0, typeFSS, x.datei, sizeof *x.datei);
                else AEPutDesc(&liste, 0, &x.objekt);
            }
            AEPutParamDesc(&e, keyDirectObject, &liste);
            AEDisposeDesc(&liste);
        }
        for (Eintrag& x : eintraege) AEDisposeDesc(&x.objekt);
        if (pdlg >= 0) {
            const Boolean wert = pdlg != 0;
            AEPutParamPtr(&e, FourCC("pdlg"), typeBoolean, &wert, 1);
        }
        std::filesystem::remove(pdf_);
        dialoge = 0;
        SInt32 errn = 0;
        const OSErr gesendet = AESend(&e, &antwort, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
        AEGetParamPtr(&antwort, keyErrorNumber, typeSInt32, nullptr, &errn, sizeof errn, nullptr);
        AEDisposeDesc(&e);
        AEDisposeDesc(&antwort);
        return gesendet != noErr ? SInt32(gesendet) : errn;
    };
    auto seitenfarbe = [&]() -> std::string {
        if (pvpdf::Pages(pdf_) != 1) return "no page";
        const pvpdf::Rgb c = Centre(pvpdf::Render(pdf_, 1));
        if (c.g > 100 && c.r < 60 && c.b < 60) return "green";
        if (Red(c)) return "red";
        return "other " + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    };
    G_origingParameterPtr->Printshowdialogformultiple = 0;
    SCOPED_TRACE("blue.png painted green in its window");

    // By position and by name: the window's pixels print, the window stays
    // with its changes, the file is left alone.
    for (AEDesc objekt : {fenster(1), fenstername("blue.png")}) {
        EXPECT_EQ(drucken({{nullptr, objekt}}, 0), 0);
        EXPECT_EQ(dialoge, 0);
        EXPECT_EQ(seitenfarbe(), "green");
        ASSERT_EQ(G_anfbildptr->Naechstes, offen) << "the window stays open";
        EXPECT_TRUE(offen->Bildveraendert);
    }
    EXPECT_EQ(pvtool::Lesen((dir_ / "blue.png").string()), blaubytes);
    // "print window 1" of a script: the direct object is the specifier.
    EXPECT_EQ(drucken({{nullptr, fenster(1)}}, 0, true), 0);
    EXPECT_EQ(seitenfarbe(), "green");

    // Without pdlg the window does not use up the first document's
    // dialog: window then file shows it twice, file then window once (and
    // the window, printed last without it, leaves its page).
    drucken({{nullptr, fenster(1)}, {&rot, {}}}, -1);
    EXPECT_EQ(dialoge, 2);
    drucken({{&rot, {}}, {nullptr, fenster(1)}}, -1);
    EXPECT_EQ(dialoge, 1);
    EXPECT_EQ(seitenfarbe(), "green");
    ASSERT_EQ(G_anfbildptr->Naechstes, offen);
    EXPECT_EQ(offen->Naechstes, nullptr) << "the file's own window is closed";

    // A specifier naming no window is skipped; the file after it prints.
    EXPECT_EQ(drucken({{nullptr, fenster(7)}, {&rot, {}}}, 0), 0);
    EXPECT_EQ(seitenfarbe(), "red");
    EXPECT_EQ(drucken({{nullptr, fenstername("nowhere.png")}, {&rot, {}}}, 0), 0);
    EXPECT_EQ(seitenfarbe(), "red");
}

// The file a PDF destination creates for its job stays only with the job's
// pages in it: a job stopped before its first page leaves no empty file
// behind, a file that was there before keeps its bytes, and a job that
// prints writes the PDF.
TEST_F(ImagePrinting, AJobThatPrintsNothingLeavesNoEmptyFile) {
    const auto laufen = [&](const std::string& pfad, int seiten) {
        FSSpec ziel{};
        const OSErr gefunden = pv::files::PathToSpec(pfad, ziel);
        ASSERT_TRUE(gefunden == noErr || gefunden == fnfErr) << gefunden;
        ASSERT_EQ(PrintOpenSession(&G_printsession, &G_pageformat, &G_printsettings), 0);
        ASSERT_EQ(PrintSetFileDestination(G_printsession, G_printsettings, ziel, 0), 0);
        ASSERT_EQ(PrintBeginDocument(G_printsession, G_pageformat, G_printsettings), 0);
        for (int i = 0; i < seiten; ++i) {
            ASSERT_EQ(PrintBeginPage(G_printsession, G_pageformat), 0);
            PrintEndPage(G_printsession);
        }
        PrintEndDocument(G_printsession);
        Druckerschliessen();
    };
    const std::string neu = (dir_ / "Ferienfotos Москва 2026 — abgebrochen.pdf").string();
    laufen(neu, 0);
    EXPECT_FALSE(std::filesystem::exists(neu)) << "a cancelled job left an empty file";

    const std::string alt = (dir_ / "alt.pdf").string();
    { std::ofstream(alt) << "kept"; }
    laufen(alt, 0);
    std::ifstream gelesen(alt);
    std::string inhalt;
    gelesen >> inhalt;
    EXPECT_EQ(inhalt, "kept");

    laufen(neu, 1);
    EXPECT_EQ(pvpdf::Pages(neu), 1);
}

TEST_F(ImagePrinting, FramesTwoToFourOfAnAnimationPrintThreePages) {
    bild_ = pvtest::Testbild(40, 30, 32, [](SInt32, SInt32) { return 0u; });
    bild_->Filmtyp = 'GIFf';
    constexpr SInt32 kFrames = 5;
    const UInt32 colours[kFrames] = {0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0x00FFFF00u, 0x0000FFFFu};
    bild_->Filmframes = NewHandleClear(Size(sizeof(Filmframeeintrag)) * kFrames);
    bild_->Filmframeanzahl = kFrames;
    auto* f = reinterpret_cast<Filmframeeintrag*>(*bild_->Filmframes);
    for (SInt32 k = 0; k < kFrames; ++k) {
        f[k].Framerect = PrvLongRect{0, 0, 40, 30};
        f[k].Frametiefe = 32;
        ASSERT_EQ(PrvNewGWorld(&f[k].Framegworld, 40, 30, 32, nullptr), 0);
        pvtest::Pixelfuellen(f[k].Framegworld, 40, 30, [&](SInt32, SInt32) { return colours[k]; });
    }
    // The print dialog: "From 2 to 4", then the file to write.
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
        Str255 titel;
        GetWTitle(GetDialogWindow(d), titel);
        if (titel.view() != "Print") return;
        Radiobuttons(d, 6, 7, 7);
        Integersetzen(d, 8, 2);
        Integersetzen(d, 10, 4);
    });
    pv::ui::driver::AnswerNextFileDialog(pdf_.c_str());
    Bild_drucken(bild_, true, Str255(), 0, 1);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    ASSERT_EQ(pvpdf::Pages(pdf_), 3);
    const UInt32 expected[3] = {colours[1], colours[2], colours[3]};
    for (int page = 1; page <= 3; ++page) {
        const pvpdf::Rgb c = Centre(pvpdf::Render(pdf_, page));
        const UInt32 e = expected[page - 1];
        EXPECT_NEAR(c.r, int((e >> 16) & 255), 3) << page;
        EXPECT_NEAR(c.g, int((e >> 8) & 255), 3) << page;
        EXPECT_NEAR(c.b, int(e & 255), 3) << page;
    }
    // The image shows its first frame again, and the dialog offers the
    // user's pages next time.
    EXPECT_EQ(bild_->Filmaktuellesframe, 0);
    EXPECT_EQ(G_printsettings->firstPage, 2u);
    EXPECT_EQ(G_printsettings->lastPage, 4u);
}

// A text layer over an animation prints on every frame's page, and the
// frames keep their own pixels under the still editable layer.
TEST_F(ImagePrinting, ATextLayerPrintsOnEveryFrameOfAnAnimation) {
    bild_ = pvtest::Testbild(40, 30, 32, [](SInt32, SInt32) { return 0x000000FFu; });
    bild_->Filmtyp = 'GIFf';
    constexpr SInt32 kFrames = 3;
    bild_->Filmframes = NewHandleClear(Size(sizeof(Filmframeeintrag)) * kFrames);
    bild_->Filmframeanzahl = kFrames;
    auto* f = reinterpret_cast<Filmframeeintrag*>(*bild_->Filmframes);
    for (SInt32 k = 0; k < kFrames; ++k) {
        f[k].Framerect = PrvLongRect{0, 0, 40, 30};
        f[k].Frametiefe = 32;
        ASSERT_EQ(PrvNewGWorld(&f[k].Framegworld, 40, 30, 32, nullptr), 0);
        pvtest::Pixelfuellen(f[k].Framegworld, 40, 30, [](SInt32, SInt32) { return 0x000000FFu; });
    }
    // A layer whose filled box covers the left half of the picture in red.
    pvtest::KeptSettings kept;
    G_origingParameterPtr->Editlayercreationactive = 1;
    ASSERT_TRUE(Pvaddlayer(bild_, false));
    Layerrec& l = bild_->Layerliste[1];
    l.Layerrect = PrvLongRect{0, 0, 20, 30};
    l.Layerfuellen = 1;
    l.Layerfuellfarbe = RGBColor{0xFFFF, 0, 0};
    l.Layertextfarbe = RGBColor{0xFFFF, 0, 0};
    l.Layertextcf = CFStringCreateWithCString(nullptr, " ", kCFStringEncodingUTF8);
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
        Str255 titel;
        GetWTitle(GetDialogWindow(d), titel);
        if (titel.view() != "Print") return;
        Radiobuttons(d, 6, 7, 7);
        Integersetzen(d, 8, 2);
        Integersetzen(d, 10, 3);
    });
    pv::ui::driver::AnswerNextFileDialog(pdf_.c_str());
    Bild_drucken(bild_, true, Str255(), 0, 1);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    ASSERT_EQ(pvpdf::Pages(pdf_), 2);
    for (int page = 1; page <= 2; ++page) {
        const pvpdf::Raster r = pvpdf::Render(pdf_, page);
        EXPECT_TRUE(Red(r.At(r.width / 4, r.height / 2))) << "the layer on page " << page;
        const pvpdf::Rgb c = r.At(r.width * 3 / 4, r.height / 2);
        EXPECT_TRUE(c.b > 230 && c.r < 30) << "the frame beside it on page " << page;
    }
    EXPECT_EQ(bild_->Layeranzahl, 2);
    PixMapHandle pm = GetGWorldPixMap(bild_->Bildgworld);
    const UInt8* px = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + 15 * GetPixRowBytes(pm) + 5 * 4;
    EXPECT_EQ(px[1], 0) << "the frame's own pixels stay under the layer";
    EXPECT_EQ(px[3], 255);
}

// A three-page file shown at page 2 with a text layer not yet saved: the
// job prints page 2 as the window holds it (the layer on it) and pages 1 and
// 3 from the file, and the window keeps its page, its layer and its change.
TEST_F(ImagePrinting, TheShownPageOfAMultiPageFilePrintsWithItsUnsavedLayer) {
    const std::string datei = (dir_ / "three pages.tif").string();
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x30", "xc:blue", "xc:lime", "xc:yellow", datei}));
    pvtest::Geoeffnet o = pvtest::Stilloeffnen(datei);
    ASSERT_TRUE(o.ok && o.bild);
    ASSERT_EQ(o.bild->Seitenanzahl, 3);
    ASSERT_TRUE(Neuesbild(o.bild, true, 100, true, false, 0, 0, kOeffnenmodusnormal, false, false));
    // The window is closed at the end, its change dropped.
    struct Schliessen {
        Bildrec* b;
        ~Schliessen() {
            bool abgelehnt = false;
            b->Bildveraendert = false;
            Fenster_loeschen(b, abgelehnt);
        }
    } schliessen{o.bild};
    Bildrec* const bild = o.bild;
    ASSERT_NE(bild->Bildfenster, nullptr);
    ASSERT_TRUE(Seitenwechselausfuehren(bild, FourCC("no  "), 1));
    ASSERT_EQ(bild->Seitenindex, 1);

    // A layer whose filled box covers the left half of the page in red.
    pvtest::KeptSettings kept;
    G_origingParameterPtr->Editlayercreationactive = 1;
    ASSERT_TRUE(Pvaddlayer(bild, false));
    Layerrec& l = bild->Layerliste[1];
    l.Layerrect = PrvLongRect{0, 0, 20, 30};
    l.Layerfuellen = 1;
    l.Layerfuellfarbe = RGBColor{0xFFFF, 0, 0};
    l.Layertextfarbe = RGBColor{0xFFFF, 0, 0};
    l.Layertextcf = CFStringCreateWithCString(nullptr, " ", kCFStringEncodingUTF8);
    bild->Bildveraendert = true;
    const GWorldPtr pixel = bild->Bildgworld;

    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
        Str255 titel;
        GetWTitle(GetDialogWindow(d), titel);
        if (titel.view() != "Print") return;
        Radiobuttons(d, 6, 7, 7);
        Integersetzen(d, 8, 1);
        Integersetzen(d, 10, 3);
    });
    pv::ui::driver::AnswerNextFileDialog(pdf_.c_str());
    Bild_drucken(bild, true, Str255(), 0, 1);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);

    ASSERT_EQ(pvpdf::Pages(pdf_), 3);
    auto farbe = [](pvpdf::Rgb c, int r, int g, int b) {
        return std::abs(c.r - r) < 30 && std::abs(c.g - g) < 30 && std::abs(c.b - b) < 30;
    };
    const struct {
        int links[3], rechts[3];
    } seiten[] = {{{0, 0, 255}, {0, 0, 255}}, {{255, 0, 0}, {0, 255, 0}}, {{255, 255, 0}, {255, 255, 0}}};
    for (int seite = 1; seite <= 3; ++seite) {
        const pvpdf::Raster r = pvpdf::Render(pdf_, seite);
        const auto& e = seiten[seite - 1];
        const pvpdf::Rgb links = r.At(r.width / 4, r.height / 2), rechts = r.At(r.width * 3 / 4, r.height / 2);
        EXPECT_TRUE(farbe(links, e.links[0], e.links[1], e.links[2]))
            << "page " << seite << " left " << int(links.r) << "," << int(links.g) << "," << int(links.b);
        EXPECT_TRUE(farbe(rechts, e.rechts[0], e.rechts[1], e.rechts[2]))
            << "page " << seite << " right " << int(rechts.r) << "," << int(rechts.g) << "," << int(rechts.b);
    }
    EXPECT_EQ(bild->Seitenindex, 1);
    EXPECT_EQ(bild->Bildgworld, pixel) << "the window's page was not read again";
    EXPECT_EQ(bild->Layeranzahl, 2);
    EXPECT_TRUE(bild->Bildveraendert);
}

TEST_F(ImagePrinting, SmartRotationTurnsLandscapePaperForAPortraitImage) {
    G_origingParameterPtr->Printsmartimagerotation = 1;
    G_pageformat->orientation = kPrintLandscape;
    bild_ = pvtest::Testbild(200, 300, 32, [](SInt32, SInt32) { return 0xFFFF0000u; });
    Bild_drucken(bild_, false, Str255(), 0, 1);
    EXPECT_EQ(pvpdf::Info(pdf_, "Page size"), "595.276 x 841.89 pts (A4)");
    const pvpdf::Raster r = pvpdf::Render(pdf_, 1);
    // Fitted into the turned sheet: the full height, centred across.
    EXPECT_TRUE(Red(Centre(r)));
    EXPECT_TRUE(Red(r.At(r.width / 2, 2)));
    EXPECT_TRUE(White(r.At(5, r.height / 2)));
    // The user's landscape orientation is back.
    EXPECT_EQ(G_pageformat->orientation, kPrintLandscape);
    // Without smart rotation the image is fitted onto the landscape sheet.
    G_origingParameterPtr->Printsmartimagerotation = 0;
    Bild_drucken(bild_, false, Str255(), 0, 1);
    EXPECT_EQ(pvpdf::Info(pdf_, "Page size"), "841.89 x 595.276 pts (A4)");
    EXPECT_TRUE(White(pvpdf::Render(pdf_, 1).At(10, 297)));
}

TEST_F(ImagePrinting, SelectionPrintsAloneAndTheImageStaysAsItWas) {
    G_origingParameterPtr->Editremoveselection = 1;
    G_origingParameterPtr->Printiptccaption = 1;
    bild_ = pvtest::Testbild(100, 100, 32, [](SInt32 x, SInt32) { return x < 50 ? 0xFF0000FFu : 0xFFFF0000u; });
    bild_->Markierungsregion = NewRgn();
    SetRectRgn(bild_->Markierungsregion, 60, 10, 90, 30);
    bild_->Iptcdaten = NewHandleClear(Size(sizeof(Iptcrec)));
    const char caption[] = "two\nlines";
    Iptcrecholen(bild_->Iptcdaten)->Caption = NewPtr(sizeof caption - 1);
    BlockMoveData(caption, Iptcrecholen(bild_->Iptcdaten)->Caption, sizeof caption - 1);
    const std::vector<UInt8> before = pvtest::Rgbapixel(bild_);
    Bild_drucken(bild_, false, Str255(), 0, 1);
    const auto images = pvpdf::Images(pdf_);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 30);
    EXPECT_EQ(images[0].height, 20);
    EXPECT_TRUE(Red(Centre(pvpdf::Render(pdf_, 1))));
    EXPECT_EQ(pvtest::Rgbapixel(bild_), before);
    EXPECT_NE(bild_->Markierungsregion, nullptr);
    EXPECT_EQ(bild_->Markierungsgworld, nullptr);
    EXPECT_EQ(std::string(Iptcrecholen(bild_->Iptcdaten)->Caption, sizeof caption - 1), "two\nlines");
    const std::string text = pvpdf::Text(pdf_);
    EXPECT_NE(text.find("two"), std::string::npos) << text;
    EXPECT_NE(text.find("lines"), std::string::npos) << text;
}

// Without "print all" the part the window shows is printed: a window of
// 115 x 95 less its scroll bars shows 100 x 80 pixels from (50, 40), the
// red quarter of a blue image.
TEST_F(ImagePrinting, TheVisiblePartOfTheWindowPrintsAlone) {
    G_origingParameterPtr->Printall = 0;
    bild_ = pvtest::Testbild(300, 200, 32,
                             [](SInt32 x, SInt32 y) { return x >= 50 && x < 150 && y >= 40 && y < 120 ? 0xFFFF0000u : 0xFF0000FFu; });
    // The same 100 x 80 pixels of the image at 100 % and, in a window twice
    // as large, at 200 %.
    for (const auto& [zoom, fenster] : {std::pair{1.0, Rect{100, 100, 195, 215}}, std::pair{2.0, Rect{100, 100, 275, 315}}}) {
        SCOPED_TRACE(zoom);
        pdf_ = (dir_ / ("part " + std::to_string(int(zoom)) + ".pdf")).string();
        G_printsettings->filePath = pdf_;
        WindowRef w = NewCWindow(nullptr, &fenster, Str255("part"), false, documentProc, WindowRef(-1), false, 0);
        ASSERT_NE(w, nullptr);
        bild_->Bildfenster = w;
        bild_->Zoomfaktorx = bild_->Zoomfaktory = zoom;
        bild_->Srcoffsetx = 50;
        bild_->Srcoffsety = 40;
        Bild_drucken(bild_, false, Str255(), 0, 1);
        bild_->Bildfenster = nullptr;
        DisposeWindow(w);
        const auto images = pvpdf::Images(pdf_);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].width, 100);
        EXPECT_EQ(images[0].height, 80);
        const pvpdf::Raster r = pvpdf::Render(pdf_, 1);
        EXPECT_TRUE(Red(Centre(r)));
        EXPECT_TRUE(Red(r.At(3, r.height / 2)));
    }
}

TEST_F(ImagePrinting, LargeImageSpreadsOverTilesEvenWithAnOverlapWiderThanThePage) {
    // 1500 x 1000 at 150 dpi is 720 x 480 points: wider than A4's 595. An
    // overlap not smaller than the page counts as none.
    Parameterrec& p = *G_origingParameterPtr;
    p.Printmethod = 0;
    p.Printbehaviour = 3;
    p.Printposition = 0;
    bild_ = pvtest::Testbild(1500, 1000, 32, [](SInt32 x, SInt32) { return x < 1300 ? 0xFFFF0000u : 0xFF0000FFu; });
    bild_->Aufloesungx = bild_->Aufloesungy = 150;
    struct Case {
        double overlap;  // in the user unit (inches here)
        int pages;
    };
    p.Metricnumbers = 0;
    for (const Case c : {Case{0, 2}, Case{50, 2}}) {
        p.Printoverlap = c.overlap;
        Bild_drucken(bild_, false, Str255(), 0, 1);
        ASSERT_EQ(pvpdf::Pages(pdf_), c.pages) << c.overlap;
    }
    // The second tile holds the 125 points right of the first 595 (the
    // image's last 260 pixels, of which 60 red).
    const pvpdf::Raster second = pvpdf::Render(pdf_, 2);
    EXPECT_TRUE(Red(second.At(3, 100)));
    EXPECT_TRUE(White(second.At(130, 100)));
    const pvpdf::Rgb blue = second.At(100, 100);
    EXPECT_TRUE(blue.b > 230 && blue.r < 30) << blue.r << " " << blue.b;

    // Centred, the last tile's 125 points stand in the middle of its page
    // (235 to 360) and the 480 points of height from 180.
    p.Printoverlap = 0;
    p.Printposition = 4;
    Bild_drucken(bild_, false, Str255(), 0, 1);
    ASSERT_EQ(pvpdf::Pages(pdf_), 2);
    const pvpdf::Raster mitte = pvpdf::Render(pdf_, 2);
    EXPECT_TRUE(White(mitte.At(200, 420)));
    EXPECT_TRUE(Red(mitte.At(250, 420)));
    const pvpdf::Rgb blau = mitte.At(320, 420);
    EXPECT_TRUE(blau.b > 230 && blau.r < 30) << blau.r << " " << blau.b;
    EXPECT_TRUE(White(mitte.At(400, 420)));
    EXPECT_TRUE(White(mitte.At(300, 150)));
}

// Larger than the page at its natural size, the image asks whether to
// shrink it; the question gives the image's size from each direction's own
// resolution: 1500 x 1000 pixels at 100 x 200 dpi is 15 x 5 inches.
TEST_F(ImagePrinting, TheShrinkQuestionGivesTheSizeInEachDirectionsResolution) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Printmethod = 0;
    p.Printbehaviour = 0;
    p.Metricnumbers = 0;
    bild_ = pvtest::Testbild(1500, 1000, 32, [](SInt32, SInt32) { return 0xFFFF0000u; });
    bild_->Aufloesungx = 100;
    bild_->Aufloesungy = 200;
    pv::ui::driver::AnswerNextFileDialog(pdf_.c_str());
    testing::internal::CaptureStderr();
    Bild_drucken(bild_, true, Str255(), 0, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    // The printable area of A4 without margins: 595 x 841 points.
    EXPECT_NE(err.find("[PV] Alert 530: 15.00 x 5.00 inch 8.26 x 11.68 inch\n"), std::string::npos) << err;
    // Shrunk (the default answer): one page.
    EXPECT_EQ(pvpdf::Pages(pdf_), 1);
}

// Smart trim prints the part that differs from the top-left corner's
// colour (tolerance and crop margins 0), widened by the crop margins.
TEST_F(ImagePrinting, SmartTrimPrintsTheContentAlone) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Printsmarttrim = 1;
    p.Editcroptolerance = 0;
    p.Editcroptop = p.Editcropleft = p.Editcropbottom = p.Editcropright = 0;
    bild_ = pvtest::Testbild(100, 80, 32,
                             [](SInt32 x, SInt32 y) { return x >= 30 && x < 70 && y >= 20 && y < 50 ? 0xFFFF0000u : 0xFFFFFFFFu; });
    Bild_drucken(bild_, false, Str255(), 0, 1);
    auto images = pvpdf::Images(pdf_);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 40);
    EXPECT_EQ(images[0].height, 30);
    EXPECT_EQ(bild_->Bildbreite, 100) << "the image itself stays whole";

    p.Editcropleft = 5;
    p.Editcropbottom = 2;
    Bild_drucken(bild_, false, Str255(), 0, 1);
    images = pvpdf::Images(pdf_);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 45);
    EXPECT_EQ(images[0].height, 32);
    p.Editcropleft = p.Editcropbottom = 0;

    // Content that differs from the corner in green alone (dark purple
    // round a grey whose green equals the corner's red) is found too.
    Undofreecomplete(bild_);
    Fensterinhaltloeschen(bild_);
    bild_ = pvtest::Testbild(100, 80, 32,
                             [](SInt32 x, SInt32 y) { return x >= 10 && x < 30 && y >= 5 && y < 65 ? 0xFF404040u : 0xFF400040u; });
    Bild_drucken(bild_, false, Str255(), 0, 1);
    images = pvpdf::Images(pdf_);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 20);
    EXPECT_EQ(images[0].height, 60);
}

TEST_F(ImagePrinting, ZeroResolutionsPrintAtSeventyTwo) {
    G_origingParameterPtr->Printmethod = 0;
    bild_ = pvtest::Testbild(144, 72, 32, [](SInt32, SInt32) { return 0xFFFF0000u; });
    bild_->Aufloesungx = bild_->Aufloesungy = 0;
    G_pageformat->resolution = {0, 0};
    Bild_drucken(bild_, false, Str255(), 0, 1);
    ASSERT_EQ(pvpdf::Pages(pdf_), 1);
    const pvpdf::Raster r = pvpdf::Render(pdf_, 1);
    // 144 points wide, centred.
    EXPECT_TRUE(Red(Centre(r)));
    EXPECT_TRUE(White(r.At(r.width / 2 - 80, r.height / 2)));
}

TEST_F(ImagePrinting, InformationHeaderAndCaptionAreText) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Printadditionaldetails = 1;
    p.Printadditional2 = 0;  // the full form
    p.Printadditionaldata3 = 0;
    p.Printiptccaption = 1;
    bild_ = pvtest::Testbild(64, 48, 32, [](SInt32, SInt32) { return 0xFF00FF00u; });
    bild_->Dateispec.name = Str255("header test");
    bild_->Iptcdaten = NewHandleClear(Size(sizeof(Iptcrec)));
    const char caption[] = "A caption";
    Iptcrecholen(bild_->Iptcdaten)->Caption = NewPtr(sizeof caption - 1);
    BlockMoveData(caption, Iptcrecholen(bild_->Iptcdaten)->Caption, sizeof caption - 1);
    Bild_drucken(bild_, false, Str255(), 0, 1);
    const std::string text = pvpdf::Text(pdf_);
    for (const char* want : {"Name:", "header test", "Size:", "64x48", "Resolution:", "72x72", "Depth:", "A caption"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

// In a font of any size each label of the information header ends before
// its value begins (pdftotext's word boxes), values staying on their line.
TEST_F(ImagePrinting, TheHeadersLabelsAndValuesDoNotOverlap) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Printadditionaldetails = 1;
    p.Printadditional2 = 0;  // the full form
    p.Printadditionaldata3 = 0;
    bild_ = pvtest::Testbild(64, 48, 32, [](SInt32, SInt32) { return 0xFF00FF00u; });
    bild_->Dateispec.name = Str255("kopf");
    bild_->Formatname = Str255("JPEG");
    bild_->Bilddateigroesse = 1000;
    bild_->Filmtyp = FourCC("    ");  // a still image: compression and load time
    struct Wort {
        double links, oben, rechts;
    };
    for (SInt32 groesse : {10, 14, 24}) {
        SCOPED_TRACE("size " + std::to_string(groesse));
        p.Printpicturefontsize = groesse;
        Bild_drucken(bild_, false, Str255(), 0, 1);
        std::string html;
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pdftotext", "-bbox", pdf_, "-"}, &html));
        std::map<std::string, Wort> woerter;
        std::istringstream in(html);
        std::string zeile;
        while (std::getline(in, zeile)) {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            char wort[128] = {};
            if (std::sscanf(zeile.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%127[^<]", &x0,
                            &y0, &x1, &y1, wort) == 5)
                woerter.emplace(wort, Wort{x0, y0, x1});
        }
        for (const auto& [label, wert] : std::vector<std::pair<std::string, std::string>>{
                 {"Name:", "kopf"}, {"Size:", "64x48"}, {"Resolution:", "72x72"}, {"Depth:", "32"},
                 {"Memory:", "12.0"}, {"Format:", "JPEG"}, {"time:", "0.0s"}}) {
            ASSERT_TRUE(woerter.count(label) && woerter.count(wert)) << label << " " << wert << "\n" << html;
            EXPECT_LT(woerter[label].rechts, woerter[wert].links) << label << " runs into " << wert;
            EXPECT_NEAR(woerter[label].oben, woerter[wert].oben, groesse / 2.0) << label;
        }
    }
}

// A caption of bytes that are no UTF-8 (an old file's Latin-1 "é") wraps
// into lines of the font's height under the picture, as a UTF-8 one does.
TEST_F(ImagePrinting, ACaptionInAnOldCharacterSetWrapsIntoWholeLines) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Printiptccaption = 1;
    p.Printpicturefontsize = 10;
    bild_ = pvtest::Testbild(64, 48, 32, [](SInt32, SInt32) { return 0xFF00FF00u; });
    bild_->Iptcdaten = NewHandleClear(Size(sizeof(Iptcrec)));
    auto hoehe = [&](const std::string& caption) {
        Iptcrec* r = Iptcrecholen(bild_->Iptcdaten);
        if (r->Caption) DisposePtr(r->Caption);
        r->Caption = NewPtr(Size(caption.size()));
        BlockMoveData(caption.data(), r->Caption, Size(caption.size()));
        Bild_drucken(bild_, false, Str255(), 0, 1);
        const pvpdf::Raster seite = pvpdf::Render(pdf_, 1);
        int oben = seite.height, unten = -1, gruen = 0;
        for (int y = 0; y < seite.height; ++y)
            for (int x = 0; x < seite.width; ++x) {
                const pvpdf::Rgb c = seite.At(x, y);
                if (c.r < 100 && c.g < 100 && c.b < 100) oben = std::min(oben, y), unten = std::max(unten, y);
                gruen += c.g > 200 && c.r < 60 && c.b < 60;
            }
        // The picture fills the page's width (595 x 446 points) above the
        // few lines the caption takes.
        EXPECT_GT(gruen, 590 * 440);
        return unten - oben;
    };
    std::string latin1, utf8;
    for (int i = 0; i < 30; ++i) latin1 += "Caf\xE9 au lait, ", utf8 += "Caf\xC3\xA9 au lait, ";
    const int alt = hoehe(latin1), neu = hoehe(utf8);
    EXPECT_GT(neu, 30) << "several lines";
    EXPECT_LE(std::abs(alt - neu), 3) << alt << " " << neu;
}

// Colour matching for the printer: the pixels an image carries in its own
// profile (Adobe RGB) are printed converted into the printer profile (the
// RGB working profile, sRGB), as transicc converts them; the image keeps its
// pixels. Without matching the pixels print as they are.
TEST_F(ImagePrinting, PrinterMatchingConvertsIntoThePrinterProfile) {
    const std::string icc = "/usr/share/color/icc/ghostscript/";
    if (!std::filesystem::exists(icc + "srgb.icc") || !std::filesystem::exists(icc + "a98.icc") ||
        !std::filesystem::exists("/usr/bin/transicc"))
        GTEST_SKIP() << "ghostscript's ICC profiles or transicc missing";
    Parameterrec& p = *G_origingParameterPtr;
    p.Displayusecolormatching = 1;
    p.Printprofilindex = 0;       // the RGB working profile
    p.Openiccconversion = 4;      // relative colorimetric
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
    bild_ = pvtest::Testbild(60, 40, 32, [&](SInt32, SInt32) {
        return 0xFF000000u | UInt32(farbe[0]) << 16 | UInt32(farbe[1]) << 8 | farbe[2];
    });
    bild_->Farbprofilaktiv = true;
    bild_->Farbprofilspec = adobe;
    const std::vector<UInt8> vorher = pvtest::Rgbapixel(bild_);
    Bild_drucken(bild_, false, Str255(), 0, 1);
    const pvpdf::Rgb gedruckt = Centre(pvpdf::Render(pdf_, 1));
    EXPECT_EQ(pvtest::Rgbapixel(bild_), vorher);

    // transicc's answer.
    pvtest::ProcessOptions o;
    const std::string eingabe = dir_.String() + "/farbe.txt";
    std::ofstream(eingabe) << int(farbe[0]) << " " << int(farbe[1]) << " " << int(farbe[2]) << "\n";
    o.in = pvtest::Stream::File(eingabe);
    o.out = pvtest::Stream::Capture();
    o.err = pvtest::Stream::Null();
    const auto r = pvtest::RunProcess({"/usr/bin/transicc", "-i", icc + "a98.icc", "-o", icc + "srgb.icc", "-t", "1", "-n"}, o);
    ASSERT_TRUE(r.Ok());
    std::istringstream aus(r.out);
    double soll[3] = {};
    ASSERT_TRUE(aus >> soll[0] >> soll[1] >> soll[2]) << r.out;
    EXPECT_NEAR(gedruckt.r, soll[0], 2);
    EXPECT_NEAR(gedruckt.g, soll[1], 2);
    EXPECT_NEAR(gedruckt.b, soll[2], 2);
    // The conversion shows: Adobe RGB's green is wider than sRGB's.
    EXPECT_GT(std::abs(gedruckt.r - farbe[0]) + std::abs(gedruckt.g - farbe[1]) + std::abs(gedruckt.b - farbe[2]), 10);

    p.Displayusecolormatching = 0;
    Bild_drucken(bild_, false, Str255(), 0, 1);
    const pvpdf::Rgb roh = Centre(pvpdf::Render(pdf_, 1));
    EXPECT_NEAR(roh.r, farbe[0], 2);
    EXPECT_NEAR(roh.g, farbe[1], 2);
    EXPECT_NEAR(roh.b, farbe[2], 2);
}

}  // namespace

// A photograph of another program's making: its file name in any script and
// its IPTC caption in UTF-8 print as they are (pdftotext reads them back).
TEST_F(ImagePrinting, NameAndCaptionOfAPhotographPrintInTheirOwnScript) {
    if (!pvtool::AlleVorhanden({pvtool::kConvert, "/usr/bin/exiftool"})) GTEST_SKIP() << "ImageMagick or exiftool missing";
    Parameterrec& p = *G_origingParameterPtr;
    p.Printadditionaldetails = 1;
    p.Printadditional2 = 0;
    p.Printadditionaldata3 = 0;
    p.Printiptccaption = 1;
    const std::string datei = (dir_ / "Straße nach 東京 und zurück, mit einem Namen über dreiundsechzig Bytes.jpg").string();
    std::string aus;
    ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, "-size", "64x48", "xc:green", datei}, aus)) << aus;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/exiftool", "-q", "-overwrite_original", "-codedcharacterset=utf8",
                                  "-IPTC:Caption-Abstract=Köln am Rhein – 東京", datei},
                                 aus))
        << aus;
    pvtest::Geoeffnet o = pvtest::Stilloeffnen(datei);
    ASSERT_TRUE(o.ok && o.bild) << o.meldungen;
    bild_ = o.bild;
    Bild_drucken(bild_, false, Str255(), 0, 1);
    const std::string text = pvpdf::Text(pdf_);
    for (const char* want : {"Köln am Rhein – 東京", "Straße nach 東京 und zurück"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}
