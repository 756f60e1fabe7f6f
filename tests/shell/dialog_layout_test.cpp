// The layout of every dialog the program carries: each 'DLOG' as its item
// list builds it, each 'ALRT' as it shows, and the dialogs whose set-up adds
// items or controls (sliders in user items, appended item lists, the
// details toggle) opened through their own routines and looked at when they
// wait for the person. No item may lie on another (support/dialog_layout.h
// names the kinds that may), leave the dialog, or be too small for its text.
// Every fault is listed.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "effects/BrightnessContrast.h"
#include "effects/Curves.h"
#include "effects/DitheringDialogs.h"
#include "effects/EdgeAndFrame.h"
#include "effects/GammaDialog.h"
#include "effects/Levels.h"
#include "effects/ScaleDialog.h"
#include "effects/UnsharpDialogs.h"
#include "effects/Undo.h"
#include "formats/core/JpegSaveOptions.h"
#include "foundation/dialog_test_support.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "processing/FreeRotation.h"
#include "processing/Histogram.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "support/dialog_layout.h"
#include "support/slider_dialogs.h"
#include "windows/CloseImage.h"

namespace {

const ResType kLayoutDlog = FourCC("DLOG");
const ResType kLayoutAlrt = FourCC("ALRT");

bool LayoutGenug(SInt16) { return true; }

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

// Dialogs whose layout faults are known and not mended yet: their faults
// are listed on every run but do not fail it. The list only shrinks.
const std::vector<SInt16> kLayoutNochOffen = {129, 160, 162, 167, 168, 174, 207, 208, 210, 213, 219, 229, 479, 518, 522, 527, 2010, 2013, 4020, 4025, 4032, 4053, 4061};

std::string LayoutListed(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += "\n  " + f;
    return s;
}

// Splits off the faults of the dialogs still to mend and prints them.
std::vector<std::string> LayoutOhneOffene(const std::vector<std::string>& faults) {
    std::vector<std::string> rest, offen;
    for (const std::string& f : faults) {
        bool bekannt = false;
        for (SInt16 id : kLayoutNochOffen)
            if (f.rfind("dialog " + std::to_string(id) + " ", 0) == 0) bekannt = true;
        (bekannt ? offen : rest).push_back(f);
    }
    if (!offen.empty()) std::cout << offen.size() << " known layout faults still to mend:" << LayoutListed(offen) << "\n";
    return rest;
}

class DialogLayout : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Undomode = 1;
        p.Editzoomvalue = 1;
        p.Editfullscreenpreview = 0;
        p.Editeffectshowdetails = 1;
        p.Displayshowsmallpreview = 1;
        pv::undo::SetFreeSpaceCheckForTesting(&LayoutGenug);
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        pv::undo::SetFreeSpaceCheckForTesting(nullptr);
        *G_origingParameterPtr = saved_;
        DialogEngineTest::TearDown();
    }

    // Looks at every dialog and alert that waits for the person while
    // `run` runs; answers each with Cancel unless told otherwise. The
    // number of dialogs seen.
    int Watch(const std::function<void()>& run, std::vector<std::string>& faults) {
        int seen = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            ++seen;
            for (std::string& f : pvtest::DialogLayoutFaults(d, true)) faults.push_back(std::move(f));
        });
        run();
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        return seen;
    }

    Parameterrec saved_{};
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
        for (std::string& f : pvtest::DialogLayoutFaults(d)) faults.push_back(std::move(f));
        DisposeDialog(d);
    }
    faults = LayoutOhneOffene(faults);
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
    faults = LayoutOhneOffene(faults);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << LayoutListed(faults);
}

// The dialogs whose set-up adds to their item list or moves its items,
// opened through their own routines on a 32-bit image and cancelled.
TEST_F(DialogLayout, DialogsAsTheirSetUpLeavesThem) {
    struct Case {
        const char* name;
        std::function<void(Bildrec*)> open;
    };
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
        {"scale", [](Bildrec* b) { Skalieren(b, false, true); }},
        {"unsharp mask", [](Bildrec* b) { Unsharpmask(b); }},
        {"local contrast", [](Bildrec* b) { Enhancelocalcontrast(b); }},
        {"free rotation", [](Bildrec* b) { Beliebigdrehen(b); }},
        {"edge and frame", [](Bildrec* b) { Edgeandframefilter(b); }},
        {"histogram", [](Bildrec* b) { Histogrammanzeigen(b); }},
        {"JPEG options", [](Bildrec* b) { Jpegoptionen(b, false, false); }},
        {"JPEG 2000 options", [](Bildrec* b) { Jpeg2000optionen(b, false, false); }},
    };
    std::vector<std::string> faults;
    for (const Case& c : cases) {
        Bildrec* b = pvtest::Zufallsbild(160, 140, 11);
        for (int i = 0; i < 4; ++i) pv::ui::driver::AnswerNextModal(2);
        const int seen = Watch([&] { c.open(b); }, faults);
        if (seen == 0) faults.push_back(std::string(c.name) + ": no dialog showed");
        pv::ui::driver::Reset();
        pvtest::ResetDialogStack();
        Fensterinhaltloeschen(b);
    }
    faults = LayoutOhneOffene(faults);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << LayoutListed(faults);
}

}  // namespace
