// A running slide show for the tests of its commands, keys, file operations
// and tool window: files in a folder of a private sandbox read into the
// global file list, a show window, and the settings, preferences and folder
// slots given back as they were when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/fake_wait_clock.h"
#include "fileio/FolderLists.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/SlideshowRecords.h"
#include "records/SlideshowSettings.h"
#include "slideshow/SlideshowToolWindow.h"

namespace pvtest {

// Offsets of the settings the commands read.
enum : SInt32 {
    kEinstToolfenster = 56,
    kEinstZweitereihe = 60,
    kEinstGruppenspringen = 100,
    kEinstGruppenlaenge = 104,
    kEinstSchleife = 136,
    kEinstPfeilhochpause = 152,
    kEinstRueckschrittmitbefehl = 156,
    kEinstReihenfolge = 168,
    kEinstDateimitdrehen = 188,
    kEinstWeiternachbewertung = 196,
    kEinstPfeiltausch = 228,
};

class SlideshowFixture : public ::testing::Test {
protected:
    SlideshowFixture() : dir_(box_.Path("work/show")), prefs_(*G_origingParameterPtr), settings_(*G_slideshowsettingsptr) {
        FileSandbox::Mkdir(dir_);
        for (int i = 0; i < 30; ++i) std::swap(slots_[i], G_folderptr->Slideshowmovefolder[i]);
        std::swap(aliasSlot_, G_folderptr->Slideshowaliasfolder);
    }
    ~SlideshowFixture() override {
        if (G_slideshowrec.Toolfenster) Slideshowtoolwindowschliessen();
        for (WindowRef w : {G_slideshowrec.Showfenster, G_slideshowrec.Toolfenster})
            if (w && IsValidWindowPtr(w)) DisposeWindow(w);
        G_slideshowrec = Slideshowrec{};
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        for (int i = 0; i < 30; ++i) {
            if (G_folderptr->Slideshowmovefolder[i]) DisposeHandle(reinterpret_cast<Handle>(G_folderptr->Slideshowmovefolder[i]));
            G_folderptr->Slideshowmovefolder[i] = slots_[i];
        }
        if (G_folderptr->Slideshowaliasfolder) DisposeHandle(reinterpret_cast<Handle>(G_folderptr->Slideshowaliasfolder));
        G_folderptr->Slideshowaliasfolder = aliasSlot_;
        *G_origingParameterPtr = prefs_;
        *G_slideshowsettingsptr = settings_;
        pv::alerts::AnswerAlertsWith(0);
    }
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
    }

    static void Einstellung(SInt32 offset, SInt32 wert) {
        Slideshowsettingswertsetzen(*G_slideshowsettingsptr, offset, wert);
    }

    std::string At(const std::string& name) const { return dir_ + "/" + name; }

    // Writes the files (content: their names), reads the folder into the
    // list and opens a show window on slide `aktuell`.
    void Show(const std::vector<std::string>& names, SInt32 aktuell = 0) {
        for (const std::string& n : names)
            if (!FileSandbox::Exists(At(n))) FileSandbox::Write(At(n), n);
        Liste();
        Rect r{40, 40, 640, 840};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &r,
                                  &G_slideshowrec.Showfenster),
                  noErr);
        G_slideshowrec.Anzeigeflaeche = Rect{0, 0, 600, 800};
        G_slideshowrec.Aktindex = aktuell;
        G_slideshowrec.Vorbereitindex = aktuell + 1;
    }
    // Reads the folder into the global list again.
    void Liste() {
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        SInt32 zaehler = 0;
        ASSERT_TRUE(Direinlesen(FileSandbox::Spec(At("x")), false, kSortiertnachname, 0, 1, false, -1, true, zaehler));
    }
    // The names of the list in order.
    static std::vector<std::string> Namen() {
        std::vector<std::string> n;
        for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster) n.emplace_back(e->Datei.name.view());
        return n;
    }
    // A folder made in the sandbox and put into slot k (30: the alias folder).
    std::string Slot(SInt32 k, const std::string& name) {
        const std::string pfad = box_.Path("work/" + name);
        FileSandbox::Mkdir(pfad);
        AliasHandle& a = k == 30 ? G_folderptr->Slideshowaliasfolder : G_folderptr->Slideshowmovefolder[k];
        if (a) DisposeHandle(reinterpret_cast<Handle>(a));
        a = nullptr;
        EXPECT_EQ(Newaliasfuerordner(FileSandbox::Spec(pfad), a), noErr);
        return pfad;
    }
    // The files of a folder, sorted, without the side files ("._name") that
    // keep the type of a file whose content does not show it.
    static std::vector<std::string> Dateien(const std::string& ordner) {
        std::vector<std::string> n;
        for (const std::string& s : FileSandbox::List(ordner))
            if (s.rfind("._", 0) != 0) n.push_back(s);
        return n;
    }
    bool Offen() const { return G_slideshowrec.Showfenster != nullptr; }

    FileSandbox box_;
    std::string dir_;
    FakeWaitClock clock_;  // the pause that shows a pressed button costs no time

private:
    Parameterrec prefs_;
    Slideshowsettingsrec settings_;
    AliasHandle slots_[30] = {};
    AliasHandle aliasSlot_ = nullptr;
};

}  // namespace pvtest
