// Watch mode: a batch window converts each file that arrives in its source
// folder into its target folder, one file per idle pass, and the window's
// two folder shortcuts.
//
// A source file is deleted (or, when converted files are kept, given label
// 1) only after its conversion succeeded and the target reads back whole
// with the size it had when it was saved. A file that failed is left as it
// is and passed over until it changes, so it never holds up the files after
// it; it is tried again when it changes, or after ten seconds (the
// target may have been fixed). A file still being written is taken only when its size and time were
// the same at two looks at least a second apart: on Linux a writer does not
// keep others from opening the file.
#include "batch/BatchWatchMode.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "batch/BatchFiles.h"
#include "batch/BatchLists.h"
#include "batch/BatchRun.h"
#include "batch/BatchSides.h"
#include "batch/BatchWindowClicks.h"
#include "bridges/PrvFiles.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/FileNames.h"
#include "foundation/Messages.h"
#include "platform/files/Folders.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

using namespace pv::batch::seiten;

namespace {

constexpr SInt16 kWachgleicherort = 58;
constexpr SInt16 kWachloeschwarnung = 516;
constexpr SInt16 kUeberwachungstitel = 1263;
constexpr UInt32 kBlickabstand = 60;    // ticks between the two looks at a file
constexpr UInt32 kWiederholung = 600;  // ticks before a failed file is tried again

Parameterrec& PrmWache() { return *G_origingParameterPtr; }

// What a file looked like: size and modification time (nanoseconds).
using Stand = std::tuple<SInt64, SInt64>;

struct Beobachtung {
    std::string pfad;
    Stand stand{};
    UInt32 zeit = 0;
};

// A file whose conversion failed: as it was, and when.
struct Fehlschlag {
    Stand stand{};
    UInt32 zeit = 0;
};

struct Wachzustand {
    Beobachtung kandidat;
    // Left alone until they change or kWiederholung ticks have passed.
    std::map<std::string, Fehlschlag> fehlgeschlagen;
};

std::map<const Mfrec*, Wachzustand>& Zustaende() {
    static std::map<const Mfrec*, Wachzustand> z;
    return z;
}

bool Standlesen(const std::string& pfad, Stand& s) {
    struct stat st {};
    if (::stat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    s = Stand{SInt64(st.st_size), SInt64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    return true;
}

std::string Eintragpfad(const Browserdateirec& e) {
    FSSpec spec{};
    std::string pfad;
    if (FSMakeFSSpec(e.Volumenummer, e.Elternordnerid, Str255(e.Dateiname).data, &spec) != noErr) return {};
    if (pv::files::SpecToPath(spec, pfad) != noErr) return {};
    return pfad;
}

// The target as the run left it: it exists, has the size it had right
// after it was saved, and reads back whole.
bool Zielpruefen(const Mfrec* mf) {
    if (!mf->Laufgeschriebengesetzt) return false;
    std::string pfad;
    if (pv::files::SpecToPath(mf->Laufgeschrieben, pfad) != noErr) return false;
    struct stat st {};
    if (::stat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return false;
    if (SInt64(st.st_size) != mf->Laufgeschriebengroesse) return false;
    std::FILE* f = std::fopen(pfad.c_str(), "rb");
    if (!f) return false;
    std::vector<char> puffer(1 << 16);
    SInt64 gelesen = 0;
    while (std::size_t n = std::fread(puffer.data(), 1, puffer.size(), f)) gelesen += SInt64(n);
    const bool fehler = std::ferror(f) != 0;
    std::fclose(f);
    return !fehler && gelesen == SInt64(st.st_size);
}

bool Watchloeschen() { return PrmWache().Batchwatchdelete != 1; }

bool Loeschenbestaetigt() {
    return Alrtausfuehrenmitrueckgabe(kWachloeschwarnung, 0, Str255(), Str255()) == 1;
}

void Ueberwachungan(Mfrec* mf, SInt16 titel) {
    mf->Ueberwachung = 1;
    mf->Letzterblick = SInt32(TickCount());
    Str255 t;
    Stringholen(titel, t);
    if (mf->Dialog) SetWTitle(GetDialogWindow(mf->Dialog), t.data);
    PrmWache().Batchautomodewasactive = 1;
    Zustaende()[mf] = Wachzustand{};
    if (mf->Dialog) Adjustcontrolsmehrfach(mf, mf->Dialog, true, 0);
}

}  // namespace

bool Ueberwachungstarten(Mfrec* mf) {
    if (!mf || !G_origingParameterPtr) return false;
    SInt16 qv = 0, zv = 0;
    SInt32 qo = 0, zo = 0;
    Ort(mf, mf->Quelle, qv, qo);
    Ort(mf, mf->Ziel, zv, zo);
    if (qv == zv && qo == zo) {
        ALRTOK(kWachgleicherort, Str255(), Str255(), 0);
        return false;
    }
    if (Watchloeschen() && !Loeschenbestaetigt()) return false;
    Ueberwachungan(mf, kUeberwachungstitel);
    return true;
}

bool Ueberwachungfortsetzen(Mfrec* mf) {
    if (!mf || !G_origingParameterPtr) return false;
    // Deleting sources again after a restart needs the user's yes again.
    if (Watchloeschen() && !Loeschenbestaetigt()) {
        PrmWache().Batchautomodewasactive = 0;
        return false;
    }
    Ueberwachungan(mf, kUeberwachungstitel);
    return true;
}

void Ueberwachungsschritt(Mfrec* mf) {
    Mfseite& s = mf->Quelle;
    if (!s.Liste || !mf->Dialog) return;
    Wachzustand& z = Zustaende()[mf];
    const SInt32 n = Zeilenanzahl(s);
    for (SInt32 i = 0; i < n; ++i) LSetSelect(false, Cell{short(i), 0}, s.Liste);
    if (n == 0) return;
    // The first plain file that is neither converted (label 1, when
    // converted files are kept) nor failed as it is now.
    SInt32 zeile = -1;
    std::string pfad;
    Stand jetzt{};
    SInt32 i = 0;
    for (Browserdateirec* e = s.Dateiliste; e; e = e->Naechster, ++i) {
        if (e->Eintragsart != 0) continue;
        if (!Watchloeschen()) {
            SInt32 label = 0;
            FSSpec spec{};
            if (FSMakeFSSpec(e->Volumenummer, e->Elternordnerid, Str255(e->Dateiname).data, &spec) == noErr &&
                originGetFileLabel(spec, label) == noErr && label == 1)
                continue;
        }
        const std::string p = Eintragpfad(*e);
        Stand st{};
        if (p.empty() || !Standlesen(p, st)) continue;
        auto f = z.fehlgeschlagen.find(p);
        if (f != z.fehlgeschlagen.end()) {
            if (f->second.stand == st && TickCount() - f->second.zeit < kWiederholung) continue;
            z.fehlgeschlagen.erase(f);  // changed since, or long ago: tried again
        }
        zeile = i;
        pfad = p;
        jetzt = st;
        break;
    }
    if (zeile < 0) return;
    // Still being written? Take it only when two looks agree.
    const UInt32 tick = TickCount();
    if (z.kandidat.pfad != pfad || z.kandidat.stand != jetzt) {
        z.kandidat = Beobachtung{pfad, jetzt, tick};
        return;
    }
    if (tick - z.kandidat.zeit < kBlickabstand) return;
    z.kandidat = Beobachtung{};

    LSetSelect(true, Cell{short(zeile), 0}, s.Liste);
    Mfdateihdl liste = nullptr;
    if (!Mfdateilisteerzeugen(mf, liste, 2) || !liste) {
            if (liste) Listeloeschen(liste);
        LSetSelect(false, Cell{short(zeile), 0}, s.Liste);
        return;
    }
    const FSSpec quelle = [&] {
        FSSpec q{};
        FSMakeFSSpec((**liste).Vrefnum, (**liste).Parid, (**liste).Name.data, &q);
        return q;
    }();
    mf->Laufgeschriebengesetzt = 0;
    mf->Laufquelleganz = 0;
    Listekonvertieren(mf, liste, 2, mf->Dialog, mf, nullptr);
    // A source its reader did not read whole is kept, as a failed one.
    const bool gelungen = mf->Laufdateienfehlgeschlagen == 0 && mf->Laufdateienuebersprungen == 0 &&
                          !mf->Laufabgebrochen && Zielpruefen(mf) && (mf->Laufquelleganz != 0 || !Watchloeschen());
    Stand nachher{};
    const bool unveraendert = Standlesen(pfad, nachher) && nachher == jetzt;
    if (gelungen && unveraendert) {
        if (Watchloeschen()) PrvDeleteFile(quelle);
        else originSetFileLabel(quelle, 1);
    } else {
        z.fehlgeschlagen[pfad] = Fehlschlag{unveraendert ? jetzt : nachher, TickCount()};
    }
    Seitelesen(mf, s);
    Listeloeschen(liste);
}

void Mehrfachidle() {
    if (!G_origingParameterPtr) return;
    // Forget the state of windows that are gone.
    std::set<const Mfrec*> offen;
    for (Mfrec* mf = G_anfmfptr ? G_anfmfptr->Mfnaechster : nullptr; mf; mf = mf->Mfnaechster) offen.insert(mf);
    for (auto it = Zustaende().begin(); it != Zustaende().end();)
        it = offen.count(it->first) ? std::next(it) : Zustaende().erase(it);
    for (Mfrec* mf = G_anfmfptr ? G_anfmfptr->Mfnaechster : nullptr; mf; mf = mf->Mfnaechster) {
        const UInt32 tick = TickCount();
        if (!mf->Ueberwachung) {
            mf->Letzterblick = SInt32(tick);
            continue;
        }
        // At least a second between two re-reads of both folders, whatever
        // the setting: the idle passes come many times a second.
        const SInt64 vergangen = std::llabs(SInt64(tick) - SInt64(UInt32(mf->Letzterblick)));
        if (vergangen > std::max<SInt64>(60, SInt64(60) * PrmWache().Batchidletime)) {
            mf->Letzterblick = SInt32(tick);
            Seiteneulesen(mf, true);
            Seiteneulesen(mf, false);
        }
        Ueberwachungsschritt(mf);
    }
}

bool Mfshortcutauswerten(Mfrec* mf, bool shift, bool apfel, unsigned char zeichen) {
    if (!mf || !apfel) return false;
    OSType art = 0;
    if (!shift && (zeichen == 'd' || zeichen == 'D')) art = kDesktopFolderType;
    else if (shift && (zeichen == 'h' || zeichen == 'H')) art = kCurrentUserFolderType;
    else return false;
    SInt16 v = 0;
    SInt32 id = 0;
    if (FindFolder(kOnSystemDisk, art, kDontCreateFolder, &v, &id) != noErr) return false;
    Str255 name;
    SInt32 eltern = 0;
    if (Getdirname(id, v, name, eltern) != noErr) return false;
    FSSpec ordner{};
    ordner.vRefNum = v;
    ordner.parID = eltern;
    ordner.name = name;
    Mffoldersetzen(mf, ordner, mf->Quellfokus != 0);
    return true;
}
