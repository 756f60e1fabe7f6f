// The layout of every dialog the program carries: each 'DLOG' as its item
// list builds it, each 'ALRT' as it shows, and the dialogs whose set-up adds
// items or controls (sliders in user items, appended item lists, the
// details toggle, windows sized to a compact or a full layout) opened through
// their own routines and looked at when they wait for the person. No item may
// lie on another (support/dialog_layout.h names the kinds that may), leave
// the dialog, or be too small for its text. Every fault is listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <functional>
#include <string>
#include <vector>

#include "effects/BrightnessContrast.h"
#include "effects/Curves.h"
#include "effects/DitheringDialogs.h"
#include "effects/EdgeAndFrame.h"
#include "effects/GammaDialog.h"
#include "effects/Levels.h"
#include "effects/Resolution.h"
#include "effects/ScaleDialog.h"
#include "effects/UnsharpDialogs.h"
#include "effects/Undo.h"
#include "formats/core/FormatOptionDialogs.h"
#include "formats/core/JpegSaveOptions.h"
#include "formats/psd/PsdLayers.h"
#include "foundation/ProgressDialog.h"
#include "foundation/dialog_test_support.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "processing/FreeRotation.h"
#include "processing/Histogram.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "support/dialog_environment.h"
#include "support/dialog_layout.h"
#include "support/slider_dialogs.h"
#include "windows/CloseImage.h"

namespace {

const ResType kLayoutDlog = FourCC("DLOG");
const ResType kLayoutAlrt = FourCC("ALRT");

std::vector<SInt16> LayoutResourceIds(ResType type) {
    std::vector<SInt16> ids;
    for (ResourceIndex i = 1; i <= CountResources(type); ++i) {
        Handle h = GetIndResource(type, i);
        if (!h) continue;
        ResID id = 0;
        ResType t = 0;
        Str255 name;
        GetResInfo(h, &id, &t, name);
        ids.push_back(id);
    }
    return ids;
}

// The dialogs whose set-up sizes the window: their templates hold the compact
// layout and place the parts shown only in the full size beyond its edges
// (the separate vertical resolution, the progress dialog's times, the JPEG
// metadata options). In the template those parts count as out of view; the
// routines' check below looks at both sizes.
const std::vector<SInt16> kLayoutSizedBySetUp = {160, 162, 4053};

std::string LayoutListed(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += "\n  " + f;
    return s;
}

class DialogLayout : public pvtest::DialogEnvironmentTest {
protected:
    void SetUp() override {
        DialogEnvironmentTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Editzoomvalue = 1;
        p.Editeffectshowdetails = 1;
        p.Displayshowsmallpreview = 1;
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        DialogEnvironmentTest::TearDown();
    }

    // Looks at every dialog and alert that waits for the person while
    // `run` runs; answers each with Cancel unless told otherwise. The
    // number of dialogs seen.
    int Watch(const std::function<void()>& run, std::vector<std::string>& faults,
              pvtest::LayoutOutOfView outOfView = pvtest::LayoutOutOfView::above) {
        int seen = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            ++seen;
            for (std::string& f : pvtest::DialogLayoutFaults(d, outOfView)) faults.push_back(std::move(f));
        });
        run();
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        return seen;
    }

};

// Every 'DLOG' as GetNewDialog builds it from its item list (the popups of
// its 'CNTL' resources included).
TEST_F(DialogLayout, EveryDialogTemplate) {
    const std::vector<SInt16> ids = LayoutResourceIds(kLayoutDlog);
    ASSERT_GE(ids.size(), 80u) << "the program's dialogs are not there";
    std::vector<std::string> faults;
    for (SInt16 id : ids) {
        DialogRef d = GetNewDialog(id, nullptr, kFirstWindowOfClass);
        if (!d) {
            faults.push_back("dialog " + std::to_string(id) + " does not open");
            continue;
        }
        const bool sized = std::find(kLayoutSizedBySetUp.begin(), kLayoutSizedBySetUp.end(), id) !=
                           kLayoutSizedBySetUp.end();
        for (std::string& f :
             pvtest::DialogLayoutFaults(d, sized ? pvtest::LayoutOutOfView::beyond : pvtest::LayoutOutOfView::none))
            faults.push_back(std::move(f));
        DisposeDialog(d);
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << LayoutListed(faults);
}

// Every 'ALRT' as it shows (parameter texts are left out of the check).
TEST_F(DialogLayout, EveryAlert) {
    const std::vector<SInt16> ids = LayoutResourceIds(kLayoutAlrt);
    ASSERT_GE(ids.size(), 20u);
    std::vector<std::string> faults;
    for (SInt16 id : ids) {
        ResetAlertStage();
        const int seen = Watch([&] { Alert(id, nullptr); }, faults);
        if (seen != 1) faults.push_back("alert " + std::to_string(id) + " did not show");
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << LayoutListed(faults);
}

// The dialogs whose set-up adds to their item list, moves its items or sizes
// the window, opened through their own routines on a 32-bit image and
// cancelled. Where the set-up sizes the window, what lies beyond its edges is
// out of view (the buttons never are).
TEST_F(DialogLayout, DialogsAsTheirSetUpLeavesThem) {
    using pvtest::LayoutOutOfView;
    Parameterrec& p = *G_origingParameterPtr;
    struct Case {
        const char* name;
        std::function<void(Bildrec*)> open;
        LayoutOutOfView outOfView = LayoutOutOfView::above;
        DialogItemIndex answer = 2;
    };
    const std::vector<pv::psd::Psdebenerec> ebenen(3);
    const std::vector<Case> cases = {
        {"brightness and contrast with details", [](Bildrec* b) { Helligkeitkontrast(b); }},
        {"brightness and contrast without details",
         [](Bildrec* b) {
             G_origingParameterPtr->Editeffectshowdetails = 0;
             Helligkeitkontrast(b);
             G_origingParameterPtr->Editeffectshowdetails = 1;
         }},
        {"simple brightness and contrast", [](Bildrec* b) { Simplehelligkeitkontrast(b); }},
        {"curves", [](Bildrec* b) { Curves(b); }},
        {"gamma", [](Bildrec* b) { Gammakorrektur(b); }},
        {"levels", [](Bildrec* b) { Levels(b, 0); }},
        {"threshold and pattern dither", [](Bildrec* b) { Ditherndialog(b); }},
        {"scale with resampling",
         [&](Bildrec* b) {
             p.Editscalepicture = 1;
             Skalieren(b, false, true);
         }},
        {"scale without resampling",
         [&](Bildrec* b) {
             p.Editscalepicture = 0;
             Skalieren(b, false, true);
         }},
        {"unsharp mask", [](Bildrec* b) { Unsharpmask(b); }},
        {"local contrast", [](Bildrec* b) { Enhancelocalcontrast(b); }},
        {"free rotation", [](Bildrec* b) { Beliebigdrehen(b); }},
        {"edge and frame", [](Bildrec* b) { Edgeandframefilter(b); }},
        {"histogram", [](Bildrec* b) { Histogrammanzeigen(b); }},
        {"JPEG options, compact",
         [&](Bildrec* b) {
             p.Savejpegshowalloptions = 0;
             Jpegoptionen(b, false, false);
         },
         LayoutOutOfView::beyond},
        {"JPEG options, every option",
         [&](Bildrec* b) {
             p.Savejpegshowalloptions = 1;
             Jpegoptionen(b, false, false);
         },
         LayoutOutOfView::none},
        {"JPEG options for files in general",
         [&](Bildrec*) {
             p.Savejpegshowalloptions = 1;
             Jpegoptionen(nullptr, true, false);
         },
         LayoutOutOfView::none},
        {"resolution",
         [&](Bildrec* b) {
             p.Browserenterresseparate = 0;
             Aufloesung(b);
         },
         LayoutOutOfView::beyond},
        {"separate resolutions",
         [&](Bildrec* b) {
             p.Browserenterresseparate = 1;
             Aufloesung(b);
         },
         LayoutOutOfView::none},
        {"GIF options", [](Bildrec*) { Gifoptionen(false, false); }, LayoutOutOfView::none},
        {"JIF options", [](Bildrec*) { Gifoptionen(true, false); }, LayoutOutOfView::none},
        {"GIF options for files in general", [](Bildrec*) { Gifoptionen(false, true); }, LayoutOutOfView::beyond},
        {"Photoshop layers",
         [&](Bildrec*) {
             p.Openpsdforall = 0;
             std::bitset<256> satz;
             pv::psd::Ebenenauswahldialog(ebenen, SInt32(ebenen.size()), satz, 1);
         },
         LayoutOutOfView::none, 1},
        {"JPEG 2000 options", [](Bildrec* b) { Jpeg2000optionen(b, false, false); }},
    };
    std::vector<std::string> faults;
    for (const Case& c : cases) {
        Bildrec* b = pvtest::Zufallsbild(160, 140, 11);
        for (int i = 0; i < 4; ++i) pv::ui::driver::AnswerNextModal(c.answer);
        const int seen = Watch([&] { c.open(b); }, faults, c.outOfView);
        if (seen == 0) faults.push_back(std::string(c.name) + ": no dialog showed");
        pv::ui::driver::Reset();
        pvtest::ResetDialogStack();
        Fensterinhaltloeschen(b);
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << LayoutListed(faults);
}

// The progress dialog does not wait for the person: it is looked at as it
// opens, with its bar and Stop button, in the compact and the extended height.
TEST_F(DialogLayout, ProgressDialogInBothHeights) {
    std::vector<std::string> faults;
    for (SInt32 erweitert : {0, 1}) {
        G_origingParameterPtr->Showpercentdialog = erweitert;
        Prozentdialogrec* rec = Infodialogzeichnen(1, Str255("Reading the files"), Str255("photo.jpg"), kProzentmodusnormal);
        ASSERT_NE(rec, nullptr);
        Progresssofortausgeben(rec);
        Prozentbalkenzeichnen(rec, true);
        ASSERT_NE(rec->dialog, nullptr);
        Rect content{};
        GetPortBounds(GetWindowPort(GetDialogWindow(rec->dialog)), &content);
        EXPECT_EQ(content.bottom - content.top, erweitert ? kProzenthoeheerweitert : kProzenthoehekompakt);
        for (std::string& f : pvtest::DialogLayoutFaults(rec->dialog, pvtest::LayoutOutOfView::beyond))
            faults.push_back(std::move(f));
        Infodialogloeschen(rec);
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << LayoutListed(faults);
}

}  // namespace
