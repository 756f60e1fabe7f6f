// The filter plug-in host: runs one native filter plug-in on the image or its
// selection, or shows its about box.
//
// Each run happens in a child process made for it. The child loads the
// plug-in, answers its calls and runs the selectors; the pixels go to it in
// an interleaved copy, and it writes the filtered pixels into a block of
// memory shared with the application. Progress, the Stop button and the
// result travel through a small shared control block. Only a run that ends
// with 0 writes the shared pixels back into the image, so a plug-in that
// crashes, hangs after Stop, scribbles over memory or reports an error
// leaves the image (and the application) as it was.
#include "processing/FilterPluginHost.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/MenuBarModes.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/UpperCalls.h"
#include "formats/core/Pixmaputil.h"
#include "metadata/Exif.h"
#include "platform/files/Files.h"
#include "platform/text/TextUtils.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/PluginLists.h"
#include "processing/ConvolutionFilters.h"
#include "processing/DepthChange.h"
#include "processing/filters/FilterPluginInterface.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"

namespace {

constexpr SInt16 kFilterundotext = 25;
constexpr SInt16 kMeldungrgb = 264;
constexpr SInt16 kMeldunggrau = 265;
constexpr SInt16 kMeldungabsturz = 1000;   // the plug-in stopped unexpectedly
constexpr SInt16 kMeldungfehler = 1001;    // the plug-in reported an error
constexpr SInt16 kMeldungunsicher = 1002;  // the plug-in's folder is not safe
constexpr SInt16 kMeldungindiziert = 1003;  // an indexed image that could not become full colour
constexpr SInt16 kFortschrittstitel = 1017;
constexpr SInt16 kFortschrittszeile = 1018;
constexpr std::size_t kMaxumgepackt = 1000;
constexpr int kSpaeterabbruchms = 3000;  // a plug-in that ignores Stop this long is ended

// Shared between the application and the run's process.
struct Steuerblock {
    std::atomic<int32_t> fertig{0}, gesamt{0};
    std::atomic<int32_t> abbruch{0};
    std::atomic<int32_t> ergebnis{0};
    std::atomic<int32_t> parameterergebnis{0};
    std::atomic<int32_t> beendet{0};  // 1 when the process wrote its result
};

// The run state (`Filterpufferrec`).
struct Filterpufferrec {
    PvFilterRecord* record = nullptr;
    SInt32 inbits = 0, inbreite = 0, inhoehe = 0;
    bool inrgb = false;
    UInt8* inpuffer = nullptr;
    SInt32 outbits = 0, outbreite = 0, outhoehe = 0;
    bool outrgb = false;
    UInt8* outpuffer = nullptr;  // shared with the application
};

// What the host procedures work on inside the run's process.
struct Laufzustand {
    Filterpufferrec puffer;
    Steuerblock* steuer = nullptr;
    Bildrec* bild = nullptr;
    std::vector<void*> umgepackt;
    std::vector<std::pair<UInt32, Handle>> ressourcen;
};
Laufzustand* G_lauf = nullptr;

SInt32 Bytesjepixel(const Filterpufferrec& p) { return p.inrgb ? 3 : 1; }

// ---- Host procedures (called by the plug-in inside the run's process)

int16_t Filterabort() { return G_lauf && G_lauf->steuer && G_lauf->steuer->abbruch.load() ? 1 : 0; }

void Filterprogress(int32_t fertig, int32_t gesamt) {
    if (!G_lauf || !G_lauf->steuer) return;
    G_lauf->steuer->gesamt.store(std::max(gesamt, 0));
    G_lauf->steuer->fertig.store(std::max(fertig, 0));
}

int16_t Filterbufferallocate(int32_t groesse, void** puffer) {
    if (!puffer) return -50;
    *puffer = nullptr;
    if (groesse < 0 || groesse > kFilterMaxSpace) return -108;
    *puffer = std::calloc(1, std::size_t(std::max(groesse, 1)));
    return *puffer ? 0 : -108;
}
void* Filterbufferlock(void* puffer, uint8_t) { return puffer; }
void Filterbufferunlock(void*) {}
void Filterbufferfree(void* puffer) { std::free(puffer); }
int32_t Filterbufferspace() { return kFilterMaxSpace; }

int16_t Filterresourcecount(uint32_t typ) {
    if (!G_lauf) return 0;
    return int16_t(std::count_if(G_lauf->ressourcen.begin(), G_lauf->ressourcen.end(),
                                 [typ](const auto& r) { return r.first == typ; }));
}
// The index-th (from 1) resource of the type, or the end.
std::vector<std::pair<UInt32, Handle>>::iterator Ressourcesuchen(uint32_t typ, int16_t index) {
    auto& liste = G_lauf->ressourcen;
    int16_t n = 0;
    for (auto it = liste.begin(); it != liste.end(); ++it)
        if (it->first == typ && ++n == index) return it;
    return liste.end();
}
PvFilterHandle Filterresourceget(uint32_t typ, int16_t index) {
    if (!G_lauf) return nullptr;
    auto it = Ressourcesuchen(typ, index);
    return it == G_lauf->ressourcen.end() ? nullptr : it->second;
}
void Filterresourcedelete(uint32_t typ, int16_t index) {
    if (!G_lauf) return;
    auto it = Ressourcesuchen(typ, index);
    if (it == G_lauf->ressourcen.end()) return;
    DisposeHandle(it->second);
    G_lauf->ressourcen.erase(it);
}
int16_t Filterresourceadd(uint32_t typ, PvFilterHandle daten) {
    if (!G_lauf || !daten) return -192;
    Handle quelle = static_cast<Handle>(daten);
    const Size laenge = GetHandleSize(quelle);
    Handle kopie = NewHandle(laenge);
    if (!kopie) return -108;
    if (laenge > 0) std::memcpy(*kopie, *quelle, std::size_t(laenge));
    G_lauf->ressourcen.emplace_back(typ, kopie);
    return 0;
}

PvFilterHandle Filterhandlenew(int32_t groesse) {
    if (groesse < 0 || groesse > kFilterMaxSpace) return nullptr;
    return NewHandleClear(groesse);
}
void Filterhandledispose(PvFilterHandle h) {
    if (h) DisposeHandle(static_cast<Handle>(h));
}
int32_t Filterhandlegetsize(PvFilterHandle h) { return h ? int32_t(GetHandleSize(static_cast<Handle>(h))) : 0; }
int16_t Filterhandlesetsize(PvFilterHandle h, int32_t groesse) {
    if (!h || groesse < 0 || groesse > kFilterMaxSpace) return -108;
    SetHandleSize(static_cast<Handle>(h), groesse);
    return GetHandleSize(static_cast<Handle>(h)) == groesse ? 0 : -108;
}
void* Filterhandlelock(PvFilterHandle h, uint8_t) {
    if (!h) return nullptr;
    HLock(static_cast<Handle>(h));
    return *static_cast<Handle>(h);
}
void Filterhandleunlock(PvFilterHandle h) {
    if (h) HUnlock(static_cast<Handle>(h));
}
void Filterhandlerecoverspace(int32_t) {}

// Events belong to the application's own process, which keeps drawing its
// windows while the plug-in runs; nothing to do here.
void Filterprocessevent(void*) {}

// The plug-in's own previews are drawn by the plug-in in its own windows;
// the host checks the block it is given and reports a bad one.
int16_t Filterdisplaypixels(const PvFilterPixelMap* quelle, const PvFilterRect* rechteck, int32_t, int32_t, void*) {
    if (!quelle || !rechteck || !quelle->baseAddr) return -50;
    const PvFilterRect& b = quelle->bounds;
    const SInt32 oben = std::max(b.top, rechteck->top), unten = std::min(b.bottom, rechteck->bottom);
    const SInt32 links = std::max(b.left, rechteck->left), rechts = std::min(b.right, rechteck->right);
    if (unten - oben < 2 || rechts <= links) return 0;
    return 0;
}

// Hands the plug-in the data it asked for; -50 for a request outside the
// image or its planes, -108 when a repacked copy cannot be made.
int16_t Filteradvancestate() {
    if (!G_lauf || !G_lauf->puffer.record) return -50;
    Filterpufferrec& p = G_lauf->puffer;
    PvFilterRect in{}, out{}, maske{};
    SInt32 inlo = 0, inhi = 0, outlo = 0, outhi = 0, rate = 0x10000;
    PrvFilterGetRequest(p.record, in, out, maske, inlo, inhi, outlo, outhi, rate);
    const SInt32 ganzzahl = (rate + 0x8000) >> 16;
    const SInt32 schritt = ganzzahl >= 1 && ganzzahl <= 100 ? ganzzahl : 1;
    const SInt32 bpp = Bytesjepixel(p);
    const auto leer = [](const PvFilterRect& r) { return r.bottom <= r.top || r.right <= r.left; };
    const auto verdreht = [](const PvFilterRect& r) { return r.bottom < r.top || r.right < r.left; };
    if (verdreht(in) || verdreht(out)) return -50;
    void* indaten = nullptr;
    void* outdaten = nullptr;
    SInt32 inzeile = 0, outzeile = 0;
    if (!leer(in)) {
        if (inlo < 0 || inhi < inlo || inhi >= bpp) return -50;
        const SInt64 w = SInt64(in.right) - in.left, h = SInt64(in.bottom) - in.top, ebenen = inhi - inlo + 1;
        const bool innen = in.left >= 0 && in.top >= 0 && in.right <= p.inbreite && in.bottom <= p.inhoehe;
        if (inlo == 0 && inhi == bpp - 1 && schritt == 1 && innen) {
            indaten = p.inpuffer + (SInt64(in.top) * p.inbreite + in.left) * bpp;
            inzeile = p.inbreite * bpp;
        } else {
            const SInt64 groesse = w * ebenen * h;
            if (groesse > kFilterMaxSpace || G_lauf->umgepackt.size() >= kMaxumgepackt) return -108;
            auto* kopie = static_cast<UInt8*>(std::calloc(1, std::size_t(std::max<SInt64>(groesse, 1))));
            if (!kopie) return -108;
            G_lauf->umgepackt.push_back(kopie);
            for (SInt64 i = 0; i < h; ++i) {
                const SInt64 y = (in.top + i) * schritt;
                for (SInt64 j = 0; j < w; ++j) {
                    const SInt64 x = (in.left + j) * schritt;
                    if (x < 0 || y < 0 || x >= p.inbreite || y >= p.inhoehe) continue;
                    const UInt8* q = p.inpuffer + (y * p.inbreite + x) * bpp;
                    for (SInt64 k = 0; k < ebenen; ++k) kopie[(i * w + j) * ebenen + k] = q[inlo + k];
                }
            }
            indaten = kopie;
            inzeile = SInt32(w * ebenen);
        }
    }
    if (!leer(out)) {
        const bool innen = out.left >= 0 && out.top >= 0 && out.right <= p.outbreite && out.bottom <= p.outhoehe;
        if (!innen || outlo < 0 || outhi < outlo || outhi >= bpp) return -50;
        if (outlo == 0 && outhi == bpp - 1) {
            outdaten = p.outpuffer + (SInt64(out.top) * p.outbreite + out.left) * bpp;
            outzeile = p.outbreite * bpp;
        }
    }
    PrvFilterSetData(p.record, indaten, outdaten, inzeile, outzeile);
    return 0;
}

int16_t Filtergetproperty(uint32_t, uint32_t schluessel, int32_t, intptr_t*, PvFilterHandle* komplex) {
    if (schluessel != 0x45584946 /* 'EXIF' */) return 0;
    if (!komplex) return -50;
    *komplex = nullptr;
    if (!G_lauf || !G_lauf->bild || !G_lauf->bild->Exifdaten) return -1;
    SInt32 laenge = 0;
    UInt8* block = ExifBuildBlock(G_lauf->bild->Exifdaten, laenge, nullptr, 0, 0, 0, 1, 1, 0);
    if (!block || laenge <= 6) {
        std::free(block);
        return -1;
    }
    Handle h = NewHandle(laenge - 6);
    if (h) std::memcpy(*h, block + 6, std::size_t(laenge - 6));
    std::free(block);
    if (!h) return -108;
    *komplex = h;
    return 0;
}
int16_t Filtersetproperty(uint32_t, uint32_t, int32_t, intptr_t, PvFilterHandle) { return 0; }
int16_t Filterimageservice(void*) { return 0; }

PvFilterBufferProcs G_bufferprocs{2, 5, Filterbufferallocate, Filterbufferlock, Filterbufferunlock, Filterbufferfree,
                                  Filterbufferspace};
PvFilterResourceProcs G_resourceprocs{3, 4, Filterresourcecount, Filterresourceget, Filterresourcedelete,
                                      Filterresourceadd};
PvFilterHandleProcs G_handleprocs{1,
                                  7,
                                  Filterhandlenew,
                                  Filterhandledispose,
                                  Filterhandlegetsize,
                                  Filterhandlesetsize,
                                  Filterhandlelock,
                                  Filterhandleunlock,
                                  Filterhandlerecoverspace};

// ---- Pixels between the image and the interleaved buffers

// `Gworldzupuffer` (zumpuffer) and `Pufferzugworld`: three bytes (red,
// green, blue) per 32-bit pixel, one per 8-bit pixel, rows without padding;
// back into the image the first byte of a 32-bit pixel stays.
// The colours of an indexed buffer (1 to 8 bits) through its colour table,
// as the conversion to 32 bits gives them: three bytes a pixel.
void Indexfarbenkopieren(GWorldPtr gw, SInt32 breite, SInt32 hoehe, UInt8* puffer) {
    pv::bridges::GWorldLock sperre(gw);
    const SInt32 tiefe = PrvGetPixelDepth(gw);
    PixMapHandle pm = GetGWorldPixMap(gw);
    const CTabHandle tabelle = pm && *pm ? (*pm)->pmTable : nullptr;
    const SInt32 eintraege = tabelle && *tabelle ? (*tabelle)->ctSize + 1 : 0;
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* z = Zeilenanfang(gw, y);
        UInt8* p = puffer + SInt64(y) * breite * 3;
        for (SInt32 x = 0; x < breite; ++x, p += 3) {
            const SInt32 bit = x * tiefe;
            const SInt32 index = (z[bit / 8] >> (8 - tiefe - bit % 8)) & ((1 << tiefe) - 1);
            if (index >= eintraege) continue;
            const RGBColor& c = (*tabelle)->ctTable[index].rgb;
            p[0] = UInt8(c.red >> 8), p[1] = UInt8(c.green >> 8), p[2] = UInt8(c.blue >> 8);
        }
    }
}

void Pixelkopieren(GWorldPtr gw, SInt32 breite, SInt32 hoehe, UInt8* puffer, bool zumpuffer) {
    pv::bridges::GWorldLock sperre(gw);
    const bool rgb = PrvGetPixelDepth(gw) == 32;
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* pixel = Zeilenanfang(gw, y);
        UInt8* p = puffer + SInt64(y) * breite * (rgb ? 3 : 1);
        if (!rgb) {
            zumpuffer ? std::memcpy(p, pixel, std::size_t(breite)) : std::memcpy(pixel, p, std::size_t(breite));
            continue;
        }
        for (SInt32 x = 0; x < breite; ++x, pixel += 4, p += 3)
            zumpuffer ? std::memcpy(p, pixel + 1, 3) : std::memcpy(pixel + 1, p, 3);
    }
}

// ---- The run's process

[[noreturn]] void Kindlauf(const std::string& pfad, Laufzustand& lauf, bool nurabout) {
    // A fault of the plug-in ends this process only: none of the
    // application's own fault handling (crash logs) runs for it.
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) ::signal(signal, SIG_DFL);
    G_lauf = &lauf;
    Steuerblock& s = *lauf.steuer;
    void* bibliothek = nullptr;
    PvFilterPluginMain einstieg = nullptr;
    SInt32 e = PrvFilterLoadBundle(pfad, bibliothek, einstieg);
    intptr_t datenwort = 0;
    PvFilterRecord* rec = lauf.puffer.record;
    if (e == 0 && nurabout) {
        e = PrvFilterCallEntry(einstieg, PvFilterSelectorAbout, rec, &datenwort);
    } else if (e == 0) {
        e = PrvFilterCallEntry(einstieg, PvFilterSelectorParameters, rec, &datenwort);
        s.parameterergebnis.store(e);
        if (e == 0) e = PrvFilterCallEntry(einstieg, PvFilterSelectorPrepare, rec, &datenwort);
        if (e == 0) e = PrvFilterCallEntry(einstieg, PvFilterSelectorStart, rec, &datenwort);
        if (e == 0) {
            e = Filteradvancestate();
            const auto offen = [rec] {
                const auto voll = [](const PvFilterRect& r) { return r.bottom > r.top && r.right > r.left; };
                return voll(rec->inRect) || voll(rec->outRect) || voll(rec->maskRect);
            };
            while (e == 0 && offen()) {
                e = PrvFilterCallEntry(einstieg, PvFilterSelectorContinue, rec, &datenwort);
                if (e == 0) e = Filteradvancestate();
            }
            const SInt16 ende = PrvFilterCallEntry(einstieg, PvFilterSelectorFinish, rec, &datenwort);
            if (e == 0) e = ende;
        }
    }
    s.ergebnis.store(e);
    s.beendet.store(1);
    _exit(0);
}

struct Geteilt {
    void* adresse = MAP_FAILED;
    std::size_t laenge = 0;
    explicit Geteilt(std::size_t n) : laenge(std::max<std::size_t>(n, 1)) {
        adresse = ::mmap(nullptr, laenge, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    }
    ~Geteilt() {
        if (adresse != MAP_FAILED) ::munmap(adresse, laenge);
    }
    bool ok() const { return adresse != MAP_FAILED; }
    Geteilt(const Geteilt&) = delete;
    Geteilt& operator=(const Geteilt&) = delete;
};

enum class Laufende { ergebnis, abgestuerzt, nichtgestartet };

// Starts the run's process and waits for it, showing the progress it
// reports (from its first report on) with a Stop button.
Laufende Laufabwarten(const std::string& pfad, Laufzustand& lauf, bool nurabout, const Str255& titel,
                      const Str255& zeile) {
    const pid_t kind = ::fork();
    if (kind < 0) return Laufende::nichtgestartet;
    if (kind == 0) Kindlauf(pfad, lauf, nurabout);
    Steuerblock& s = *lauf.steuer;
    Prozentdialogrec* fortschritt = nullptr;
    bool abgebrochen = false;
    auto abbruchzeit = std::chrono::steady_clock::time_point{};
    int status = 0;
    while (true) {
        const pid_t w = ::waitpid(kind, &status, WNOHANG);
        if (w == kind) break;
        if (w < 0 && errno != EINTR) break;
        const int32_t gesamt = s.gesamt.load();
        if (gesamt > 0 || s.fertig.load() > 0) {
            if (!fortschritt) fortschritt = Infodialogzeichnen(0, titel, zeile, kProzentmodusstill);
            const int32_t prozent = gesamt > 0 ? int32_t(std::clamp<SInt64>(SInt64(s.fertig.load()) * 100 / gesamt, 0, 100)) : 0;
            bool stop = false;
            Prozentzahlsetzenmitabbrechen(fortschritt, SInt16(prozent), true, stop);
            if (stop && !abgebrochen) {
                abgebrochen = true;
                s.abbruch.store(1);
                abbruchzeit = std::chrono::steady_clock::now();
            }
        }
        if (abgebrochen && std::chrono::steady_clock::now() - abbruchzeit >
                               std::chrono::milliseconds(kSpaeterabbruchms))
            ::kill(kind, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fortschritt) Infodialogloeschen(fortschritt);
    if (abgebrochen && !s.beendet.load()) {
        s.ergebnis.store(-128);
        return Laufende::ergebnis;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !s.beendet.load()) return Laufende::abgestuerzt;
    return Laufende::ergebnis;
}

Str255 Pluginname(const Filtereintrag& eintrag) {
    return eintrag.Name.empty() ? Str255(eintrag.Dateispec.name) : eintrag.Name;
}

// The shared object of the entry: the file itself, or "plugin.so" inside a
// plug-in folder.
std::string Pluginpfad(const Filtereintrag& eintrag) {
    std::string pfad;
    if (pv::files::SpecToPath(eintrag.Dateispec, pfad) != noErr) return {};
    if (eintrag.Paketflag) pfad += "/plugin.so";
    return pfad;
}

void Meldung(SInt16 nr, const Str255& a, const Str255& b = Str255()) { ALRTOK(nr, a, b, 0); }

}  // namespace

void Psfilter_init() {}

void Photoshopfilter(Bildrec* bild, Filtereintrag* filter, bool nurabout) {
    if (!filter || (!nurabout && !bild)) return;
    const Filtereintrag& eintrag = *filter;
    const Str255 name = Pluginname(eintrag);
    // Plug-ins work on full colour or on greys: an indexed image (of colours,
    // or of fewer than 256 greys) is given as the colours of its indexes and
    // becomes full colour only when the plug-in's result is taken, so that a
    // cancelled or failed run leaves it as it was. Other depths become full
    // colour first.
    const bool indiziert = !nurabout && bild->Bildtiefe <= 8 && !Graustufen256(bild);
    if (!nurabout && bild->Bildtiefe != 32 && !indiziert && !Graustufen256(bild) &&
        !Pixmapnach32bit(bild, false, 0, 0)) {
        Meldung(kMeldungindiziert, name);
        return;
    }
    const std::string pfad = Pluginpfad(eintrag);
    std::string warum;
    if (!PrvFilterPathTrusted(pfad, warum)) {
        Diagnosezeileausgeben("[PV] Plug-in refused: " + warum);
        if (access(pfad.c_str(), R_OK) != 0) Systemalrtausfuehren(-43, name, 0);
        else Meldung(kMeldungunsicher, name);
        return;
    }
    const bool rgb = nurabout || indiziert || bild->Bildtiefe == 32;
    if (!nurabout) {
        if (rgb && !(eintrag.Bildmodi & 8)) return Meldung(kMeldungrgb, Str255());
        if (!rgb && !(eintrag.Bildmodi & 2)) return Meldung(kMeldunggrau, Str255());
    }
    Str255 titel, zeile;
    Stringholen(kFortschrittstitel, titel);
    titel.append(": ");
    titel.append(name);
    Stringholen(kFortschrittszeile, zeile);

    Laufzustand lauf;
    lauf.bild = bild;
    Filterpufferrec& p = lauf.puffer;
    SInt32 breite = 0, hoehe = 0;
    std::vector<UInt8> eingabe;
    if (!nurabout) {
        GWorldPtr puffer = nullptr, alpha = nullptr;
        SInt32 bytes = 0;
        bool ausauswahl = false, kopie = false;
        Aktdatensetzen(bild, puffer, alpha, breite, hoehe, bytes, true, ausauswahl, kopie);
        if (!puffer || breite <= 0 || hoehe <= 0) {
            if (puffer) Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, false);
            Systemalrtausfuehren(-108, Str255(bild->Dateispec.name), 0);
            return;
        }
        const std::size_t n = std::size_t(breite) * std::size_t(hoehe) * (rgb ? 3 : 1);
        try {
            eingabe.assign(n, 0);
        } catch (const std::bad_alloc&) {
            eingabe.clear();
        }
        if (eingabe.size() == n) {
            if (PrvGetPixelDepth(puffer) == 32 || !rgb)
                Pixelkopieren(puffer, breite, hoehe, eingabe.data(), true);
            else
                Indexfarbenkopieren(puffer, breite, hoehe, eingabe.data());
        }
        Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, false);
        if (eingabe.size() != n) {
            Systemalrtausfuehren(-108, Str255(bild->Dateispec.name), 0);
            return;
        }
    }
    Geteilt steuerspeicher(sizeof(Steuerblock));
    Geteilt ausgabe(eingabe.size());
    if (!steuerspeicher.ok() || !ausgabe.ok()) {
        Systemalrtausfuehren(-108, nurabout ? name : Str255(bild->Dateispec.name), 0);
        return;
    }
    lauf.steuer = new (steuerspeicher.adresse) Steuerblock();
    if (!eingabe.empty()) std::memcpy(ausgabe.adresse, eingabe.data(), eingabe.size());
    p.inbits = p.outbits = rgb ? 24 : 8;
    p.inrgb = p.outrgb = rgb;
    p.inbreite = p.outbreite = breite;
    p.inhoehe = p.outhoehe = hoehe;
    p.inpuffer = eingabe.data();
    p.outpuffer = static_cast<UInt8*>(ausgabe.adresse);

    Filterhostprozeduren procs;
    procs.abort = Filterabort;
    procs.progress = Filterprogress;
    procs.buffer = &G_bufferprocs;
    procs.resource = &G_resourceprocs;
    procs.event = Filterprocessevent;
    procs.display = Filterdisplaypixels;
    procs.handle = &G_handleprocs;
    procs.advance = Filteradvancestate;
    if (!nurabout) {
        procs.getProperty = Filtergetproperty;
        procs.setProperty = Filtersetproperty;
    }
    const auto fest = [](double dpi) { return SInt32(std::clamp(dpi, 1.0, 30000.0) * 65536.0 + 0.5); };
    const RGBColor schwarz{0, 0, 0};
    if (PrvFilterCreateRecord(p.record, SInt16(rgb ? 3 : 1), SInt16(rgb ? PvFilterModeRGB : PvFilterModeGrey),
                              nurabout ? 72 << 16 : fest(bild->Aufloesungx ? bild->Aufloesungx : 72),
                              nurabout ? 72 << 16 : fest(bild->Aufloesungy ? bild->Aufloesungy : 72),
                              nurabout ? &schwarz : &bild->Vordergrundfarbe,
                              nurabout ? &schwarz : &bild->Hintergrundfarbe, breite, hoehe, procs) != 0) {
        Systemalrtausfuehren(-108, name, 0);
        return;
    }
    if (!nurabout) PrvFilterSetImageServices(p.record, Filterimageservice, Filterimageservice, Filterimageservice,
                                             Filterimageservice);

    MenuebalkenDeaktivieren();
    const Laufende ende = Laufabwarten(pfad, lauf, nurabout, titel, zeile);
    MenuebalkenAktivieren();
    PrvFilterDisposeRecord(p.record);
    const SInt32 ergebnis = lauf.steuer->ergebnis.load();
    const SInt32 parameter = lauf.steuer->parameterergebnis.load();
    lauf.steuer->~Steuerblock();

    if (ende == Laufende::nichtgestartet) {
        Systemalrtausfuehren(-108, name, 0);
        return;
    }
    if (ende == Laufende::abgestuerzt) {
        Meldung(kMeldungabsturz, name);
        return;
    }
    if (ergebnis == 1 || ergebnis == -128) return;
    if (ergebnis != 0) {
        // The parameters call names the image; later calls the plug-in.
        Str255 zahl;
        NumToString(ergebnis, zahl);
        if (ergebnis == -43 || ergebnis == -108)
            Systemalrtausfuehren(SInt16(ergebnis), parameter != 0 && bild ? Str255(bild->Dateispec.name) : name, 0);
        else
            Meldung(kMeldungfehler, name, zahl);
        return;
    }
    if (nurabout) return;

    // Done: an undo level, then the filtered pixels into the image (an
    // indexed image becomes full colour now, its undo level holding it as
    // it was).
    if (indiziert) {
        if (!Pixmapnach32bit(bild, true, kFilterundotext, 0) || bild->Bildtiefe != 32) {
            Meldung(kMeldungindiziert, name);
            return;
        }
    } else {
        pv::services::Bildretten(bild, kFilterundotext, kUndoinhaltpixel, true);
    }
    GWorldPtr puffer = nullptr, alpha = nullptr;
    SInt32 b2 = 0, h2 = 0, bytes = 0;
    bool ausauswahl = false, kopie = false;
    Aktdatensetzen(bild, puffer, alpha, b2, h2, bytes, true, ausauswahl, kopie);
    if (!puffer) return;
    const bool passt = b2 == breite && h2 == hoehe && (PrvGetPixelDepth(puffer) == 32) == rgb;
    if (passt) Pixelkopieren(puffer, breite, hoehe, static_cast<UInt8*>(ausgabe.adresse), false);
    Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, passt);
    if (passt || indiziert) pv::services::Bildgeaendert(bild, true, true, true, true);
    // The pixels the plug-in was given are no longer there to take its result.
    if (!passt) Systemalrtausfuehren(paramErr, Str255(bild->Dateispec.name), 0);
}
