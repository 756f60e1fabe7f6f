// Test support for commands that open new image windows: the dialog
// environment (undo on, parameters given back), the image list emptied for
// the test and restored after it, new windows opened without questions, and
// every image the test leaves in the list closed at the end. Also the fixture
// pictures by name and the red, green and blue bytes of a record.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "records/Bildrec.h"
#include "support/dialog_environment.h"
#include "support/image_records.h"
#include "support/test_paths.h"
#include "windows/CloseImage.h"

namespace pvtest {

inline std::string Fixturbild(const char* name) { return std::string(PV_FIXTURES_DIR) + "/images/" + name; }

// Red, green and blue of every pixel, top row first (through the palette at
// the indexed depths).
inline std::vector<UInt8> Rgbbytes(const Bildrec* b) {
    std::vector<UInt8> v;
    Bildpunktedurchgehen(b, [&](SInt32, SInt32, const Bildpunkt& p) { v.insert(v.end(), {p.rot, p.gruen, p.blau}); });
    return v;
}

class ImageWindowsTest : public DialogEnvironmentTest {
protected:
    void SetUp() override {
        DialogEnvironmentTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Openaskforuntitled = 0;
        p.Displayusezoomeffect = 0;
        kopf_ = G_anfbildptr->Naechstes;
        G_anfbildptr->Naechstes = nullptr;
    }
    void TearDown() override {
        while (Bildrec* b = G_anfbildptr->Naechstes) {
            b->Bildveraendert = false;
            Undofreecomplete(b);
            if (b->Bildfenster) {
                bool abgelehnt = false;
                Fenster_loeschen(b, abgelehnt);
            } else {
                G_anfbildptr->Naechstes = b->Naechstes;
                Fensterinhaltloeschen(b);
            }
        }
        G_anfbildptr->Naechstes = kopf_;
        DialogEnvironmentTest::TearDown();
    }
    // Puts a record without window at the end of the image list.
    static void Anhaengen(Bildrec* b) {
        Bildrec* letztes = G_anfbildptr;
        while (letztes->Naechstes) letztes = letztes->Naechstes;
        letztes->Naechstes = b;
        b->Naechstes = nullptr;
        b->Inbildliste = true;
    }
    static std::vector<Bildrec*> Alle() {
        std::vector<Bildrec*> v;
        for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes) v.push_back(b);
        return v;
    }
    // The first listed record that is none of `alte`.
    static Bildrec* Neues(const std::vector<Bildrec*>& alte) {
        for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes)
            if (std::find(alte.begin(), alte.end(), b) == alte.end()) return b;
        return nullptr;
    }

private:
    Bildrec* kopf_ = nullptr;
};

}  // namespace pvtest
