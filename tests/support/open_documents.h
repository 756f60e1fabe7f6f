// Test support for commands that open image windows: settings under which a
// document opens plainly (no palettes, rulers, footer or questions, at its
// own size), and the closing of every listed document afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"

#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "support/menu_tests.h"
#include "windows/CloseImage.h"

namespace pvtest {

inline void Schlichtoeffnen(Parameterrec& p) {
    p.Opendisplaykind = 1;
    p.Showonlyonewindow = 0;
    p.Openaskforuntitled = 0;
    p.Openremoveunusedalphachannel = 0;
    p.Editshowpicturetools = 0;
    p.Displayshowfooter = 0;
    p.Editshowrulers = 0;
}

// The listed documents in list order.
inline std::vector<Bildrec*> Dokumente() {
    std::vector<Bildrec*> v;
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) v.push_back(b);
    return v;
}

// A record of the size and depth with a buffer made from its palette
// (`palette` or the record's own, all black), not yet a document.
inline Bildrec* Dokumentdatensatz(SInt32 tiefe, SInt32 w, SInt32 h, const char* name,
                                  const RGBColor* palette = nullptr) {
    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    b->Bildbreite = w;
    b->Bildhoehe = h;
    b->Bildtiefe = tiefe;
    b->Dateispec.name = Str63(name);
    if (palette) std::copy(palette, palette + 256, b->Bildpalette);
    EXPECT_EQ(Prvnewgworldandctab(&b->Bildgworld, w, h, SInt16(tiefe), b->Bildpalette, &b->Bildfarbtabelle), 0);
    return b;
}

// A test of open documents: a clean driver and screen, the settings kept
// and given back, undo on, every document closed afterwards.
class Dokumenttest : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Undomode = 1;
        Schlichtoeffnen(*G_origingParameterPtr);
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        Bilderschliessen();
        *G_origingParameterPtr = gespeichert_;
        pv::ui::driver::Reset();
    }

private:
    Parameterrec gespeichert_{};
};

}  // namespace pvtest
