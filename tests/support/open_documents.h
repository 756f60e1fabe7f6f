// Test support for commands that open image windows: settings under which a
// document opens plainly (no palettes, rulers, footer or questions, at its
// own size), and the closing of every listed document afterwards.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"

#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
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

// Closes every listed document without asking to save it.
inline void Alledokumenteschliessen() {
    while (G_anfbildptr && G_anfbildptr->Naechstes) {
        bool refused = false;
        Bildrec* b = G_anfbildptr->Naechstes;
        b->Bildveraendert = false;
        Fenster_loeschen(b, refused);
        if (refused) break;
    }
}

// The listed documents in list order.
inline std::vector<Bildrec*> Dokumente() {
    std::vector<Bildrec*> v;
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) v.push_back(b);
    return v;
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
        Alledokumenteschliessen();
        *G_origingParameterPtr = gespeichert_;
        pv::ui::driver::Reset();
    }

private:
    Parameterrec gespeichert_{};
};

}  // namespace pvtest
