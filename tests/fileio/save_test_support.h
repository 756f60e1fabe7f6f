// Test support for the save routine: a private folder, the settings a save
// reads set to known values (and restored afterwards), images with known
// pixels, a save without the dialog, and ImageMagick as the independent
// reader of what was written.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "fileio/Save.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "codecs/Iptc.h"
#include "records/ExifInfo.h"
#include "metadata/XmpBridge.h"
#include "platform/files/WriteFailure.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "records/Bildrec.h"

extern "C" char** environ;

namespace pvtest {

using pvtool::kConvert;

using pvtool::Programm;

// An image file as ImageMagick reads it: size and 8-bit RGB samples.
struct Rgbbild {
    int breite = 0;
    int hoehe = 0;
    std::string rgb;  // breite * hoehe * 3 bytes
};
inline bool Lesen(const std::string& pfad, Rgbbild& bild) {
    std::string groesse;
    if (!Programm({kConvert, pfad + "[0]", "-format", "%w %h", "info:"}, groesse)) return false;
    if (sscanf(groesse.c_str(), "%d %d", &bild.breite, &bild.hoehe) != 2) return false;
    return Programm({kConvert, pfad + "[0]", "-depth", "8", "rgb:-"}, bild.rgb) &&
           bild.rgb.size() == std::size_t(bild.breite) * bild.hoehe * 3;
}

// The colour of pixel (x, y) of the test images: distinct for every pixel
// of images up to 256 x 256.
inline UInt32 Musterfarbe(SInt32 x, SInt32 y) {
    return (UInt32(x * 37 + y * 11) & 0xFF) << 16 | (UInt32(y * 53 + 7) & 0xFF) << 8 | (UInt32(x * 3 + y * 5) & 0xFF);
}

// The RGB bytes of the rectangle of the pattern (the expected file content).
inline std::string Musterrgb(SInt32 links, SInt32 oben, SInt32 breite, SInt32 hoehe) {
    std::string s;
    for (SInt32 y = oben; y < oben + hoehe; ++y)
        for (SInt32 x = links; x < links + breite; ++x) {
            const UInt32 c = Musterfarbe(x, y);
            s.push_back(char(c >> 16));
            s.push_back(char(c >> 8));
            s.push_back(char(c));
        }
    return s;
}

class SaveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetNavigation();
        pv::ui::SetSleepDisabled(true);
        ASSERT_EQ(pv::res::OpenApplicationResources(), noErr);
        prefs_ = *G_origingParameterPtr;
        speicher_ = *G_saveprefsptr;
        letzterordner_ = G_letzterordner;
        recentanzahl_ = G_folderptr->Recentitemsanz;
        G_folderptr->Recentitemsanz = 0;
        for (SInt16 n = 1; n <= kSaveformatCount; ++n) {
            eigene_[n] = G_sicherneigeneendungarr[n];
            Str255 e;
            PVGetIndString(e, 501, n);
            G_sicherneigeneendungarr[n] = pv::prefs::NewStringHandle(e);
        }
        std::copy(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), std::begin(aktiv_));
        std::fill(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), 1);
        Setdefaultsaveprefs(einstellungen);

        Parameterrec& p = *G_origingParameterPtr;
        p.Savedosplit = 0;
        p.Savecreatelowsrc = 0;
        p.Savesecure = 0;
        p.Savecreatorkind = 0;
        p.Savehidesuffix = 0;
        p.Savedeleteoriginal = 0;
        p.Saveuseoriginaldate = 0;
        p.Savemergeprofileintoimage = 0;
        p.Savewebready = 0;
        p.Saveallpages = 0;
        p.Savesuggestlastformat = 1;
        p.Savesetformatfromextension = 0;
        p.Savemakenamewebready = 0;
        p.Savecopyoriginalresource = 0;
        p.Displayrememberrecentfiles = 1;
        p.Miscverboseconsole = 0;
        G_scriptaktiv = false;
        G_abbrechen = false;
        G_messagenormal = true;
        ordner = box.Path("work");
    }
    void TearDown() override {
        pv::files::ClearWriteFailureInjection();
        pv::alerts::AnswerAlertsWith(0);
        pv::ui::SetSleepDisabled(false);
        G_abbrechen = false;
        G_messagenormal = true;
        for (Bildrec*& b : bilder_) {
            PrvDisposeGWorld(&b->Bildgworld);
            PrvDisposeCTab(&b->Bildfarbtabelle);
            PrvDisposeGWorld(&b->Alphagworld);
            PrvDisposeCTab(&b->Alphafarbtabelle);
            // The PNG writer's XMP preparation gives every saved image an IPTC
            // record, and one with metadata an XMP object and its packet.
            if (b->Iptcdaten) Exitiptchdl(b->Iptcdaten);
            if (b->Exifdaten) ExifDisposeInfo(b->Exifdaten);
            XMPDispose(b->Xmpdaten);
            if (b->Xmphdl) DisposeHandle(b->Xmphdl);
            b->Xmphdl = nullptr;
            Disposebildptr(b);
        }
        for (SInt16 n = 1; n <= kSaveformatCount; ++n) {
            DisposeHandle(G_sicherneigeneendungarr[n]);
            G_sicherneigeneendungarr[n] = eigene_[n];
        }
        std::copy(std::begin(aktiv_), std::end(aktiv_), std::begin(G_savefilteraktivarr));
        for (SInt32 i = 0; i < G_folderptr->Recentitemsanz; ++i) {
            if (G_folderptr->Recentitems[i]) DisposeHandle(G_folderptr->Recentitems[i]);
            G_folderptr->Recentitems[i] = nullptr;
        }
        G_folderptr->Recentitemsanz = recentanzahl_;
        G_letzterordner = letzterordner_;
        *G_saveprefsptr = speicher_;
        *G_origingParameterPtr = prefs_;
        pv::ui::detail::ResetNavigation();
        pv::ui::driver::Reset();
    }

    // A w x h image without window: 32 bits with the pattern's colours (byte
    // 0 zero), or 8 bits whose index i has the pattern's colour of (i, 0)
    // and whose pixels are (x + y) mod 256.
    Bildrec* Bild(SInt32 w, SInt32 h, OSType formatcode, int tiefe = 32) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        bilder_.push_back(b);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = tiefe;
        b->Formatcode = formatcode;
        b->Zoomfaktorx = b->Zoomfaktory = 1.0;
        if (tiefe == 8) {
            for (int i = 0; i < 256; ++i) {
                const UInt32 c = Musterfarbe(i, 0);
                b->Bildpalette[i] = RGBColor{UInt16((c >> 16 & 0xFF) * 257), UInt16((c >> 8 & 0xFF) * 257),
                                             UInt16((c & 0xFF) * 257)};
            }
            EXPECT_EQ(PrvNewCTab(b->Bildpalette, &b->Bildfarbtabelle, 8), 0);
        }
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, static_cast<SInt16>(tiefe), b->Bildfarbtabelle), 0);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                Rohwertsetzen(b->Bildgworld, x, y, tiefe == 32 ? Musterfarbe(x, y) : UInt32((x + y) & 0xFF));
        b->Bildveraendert = true;
        return b;
    }
    // The RGB bytes of an 8-bit image made by Bild.
    static std::string Indexrgb(SInt32 w, SInt32 h) {
        std::string s;
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) s += Musterrgb((x + y) & 0xFF, 0, 1, 1);
        return s;
    }

    std::string Pfad(const std::string& name) const { return ordner + "/" + name; }
    FSSpec Spec(const std::string& name) const { return FileSandbox::Spec(Pfad(name)); }

    // A save without the dialog of the image to the file (unattended, the
    // whole image, not a copy).
    bool Speichern(Bildrec* b, const std::string& name, SInt32 modus = 1, bool kopie = false,
                   bool nurauswahl = false) {
        HFSUniStr255 uni{};
        SInt32 flag = 0;
        return Bildspeichern(b, Spec(name), uni, flag, false, true, nurauswahl, kopie, modus, true, einstellungen);
    }
    // A save through the dialog, which the test answers with the file.
    bool Dialogspeichern(Bildrec* b, const std::string& name, SInt32 modus = 0) {
        pv::ui::driver::AnswerNextFileDialog(Pfad(name).c_str());
        return Bildspeichern(b, b->Dateispec, b->Unicodename, b->Unicodenamevorhanden, true, false, false, false,
                             modus, true, einstellungen);
    }

    // The names in the recent-files list, newest first.
    static std::vector<std::string> Zuletzt() {
        std::vector<std::string> namen;
        for (SInt32 i = 0; i < G_folderptr->Recentitemsanz; ++i)
            namen.push_back(G_folderptr->Recentitemspecs[i].name.str());
        return namen;
    }

    // The folder's entries that a save must never leave behind.
    std::vector<std::string> Reste() const {
        std::vector<std::string> reste;
        for (const std::string& n : FileSandbox::List(ordner))
            if (n.find(".pv-save-") != std::string::npos || (n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0))
                reste.push_back(n);
        return reste;
    }

    FileSandbox box;
    std::string ordner;
    Speichereinstellungen einstellungen;

private:
    Parameterrec prefs_;
    Speichereinstellungen speicher_;
    FSSpec letzterordner_;
    SInt32 recentanzahl_ = 0;
    Handle eigene_[kSaveformatCount + 1]{};
    SInt32 aktiv_[kSaveformatCount + 1]{};
    std::vector<Bildrec*> bilder_;
};

}  // namespace pvtest
