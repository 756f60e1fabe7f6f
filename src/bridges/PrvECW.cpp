/*
 * Reads and writes ECW images through a table of function pointers that is set at run time;
 * without it the calls fail. Reading opens a view, chooses an output size, makes a pixel buffer
 * and fills it line by line from a scaled view. Writing runs the other way: the framework is
 * handed a job and calls back for lines, progress and cancellation. The table pointer and the
 * initialised flag are shared by all calls without a lock.
 */
#include "bridges/PrvECW.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/ProgressDialog.h"

namespace {

// Not owned: the table must stay alive for as long as it is set here.
const PrvECWFramework* g_framework = nullptr;
bool g_initialised = false;

bool Bereit() {
    if (g_framework && g_framework->openView) return true;
    std::fprintf(stderr, "[PV] %s\n", kPrvECWUnavailable);
    return false;
}

// Closes the view on every way out of the reading routines. It must not be copied, since two
// copies would close the same view twice.
struct Ansicht {
    void* view = nullptr;
    ~Ansicht() {
        if (view && g_framework->closeView) g_framework->closeView(view);
    }
};

// Opens the file's view (initialising the framework first) and reads its
// size and band count. False when the framework is missing (reported) or
// the file is no ECW image of a usable size.
bool Oeffnen(const char* pfad, Ansicht& a, UInt32& b, UInt32& h, UInt16& baender) {
    if (!pfad || !Bereit()) return false;
    PrvInitECW();
    // The handle goes straight into `a`, so a view that opens but fails a later test is still
    // closed. The upper bounds let callers cast both sides to SInt32.
    return g_framework->openView(pfad, &a.view) == 0 && a.view && g_framework->viewInfo &&
           g_framework->viewInfo(a.view, &b, &h, &baender) == 0 && b > 0 && h > 0 && baender > 0 &&
           b <= 0x7FFFFFFF && h <= 0x7FFFFFFF;
}

// The pixel buffer of the output size: the colour table for its depth, then
// the buffer; with `halbieren` halved while memory is short and both sides
// stay above 1,000.
bool Puffermachen(GWorldPtr* puffer, CTabHandle* tabelle, SInt32& b, SInt32& h, SInt16 tiefe,
                  const RGBColor* palette, bool halbieren) {
    // Without the caller's palette: the grey ramp whose index 0 is white.
    RGBColor grau[256];
    if (!palette && tiefe == 8) {
        for (int i = 0; i < 256; ++i) {
            // 257 spreads 0 to 255 over the full 16-bit range: index 0 gives 65535, index 255
            // gives 0.
            const UInt16 v = UInt16(65535 - i * 257);
            grau[i] = RGBColor{v, v, v};
        }
        palette = grau;
    }
    if (PrvNewCTab(palette, tabelle, tiefe) != 0) return false;
    for (;;) {
        const SInt32 status = PrvNewGWorld(puffer, b, h, tiefe, *tabelle);
        if (status == 0 && *puffer) return true;
        if (!halbieren) return false;
        // `b` and `h` are the caller's variables, so the reduced size is also what the lines are
        // later read at. 4000 × 3000 is retried at 2000 × 1500; the next halving reaches 1000 ×
        // 750 and gives up.
        b >>= 1;
        h >>= 1;
        if ((status != -108 && status != -116) || b <= 1000 || h <= 1000) return false;
    }
}

// Reads h lines of w pixels of the area into the buffer. False when the
// view cannot deliver the area, a line fails or the user stops.
bool Zeilenlesen(void* view, UInt32 x0, UInt32 y0, UInt32 breite, UInt32 hoehe, GWorldPtr puffer, UInt16 baender,
                 SInt32 w, SInt32 h, Prozentdialogrec* fortschritt) {
    std::vector<UInt32> liste(baender);
    for (UInt16 i = 0; i < baender; ++i) liste[i] = i;
    // The area's far corner is inclusive, hence the − 1: 100 columns from 900 end at 999. The
    // framework scales this area to w × h.
    if (!g_framework->setView || !g_framework->readLineRGB ||
        g_framework->setView(view, baender, liste.data(), x0, y0, x0 + breite - 1, y0 + hoehe - 1, UInt32(w),
                             UInt32(h)) != 0)
        return false;
    std::vector<UInt8> zeile;
    try {
        // Room for three bytes per pixel, whatever the band count. The exception is caught here,
        // so lack of memory becomes an ordinary failure.
        zeile.resize(std::size_t(w) * 3 + 16);
    } catch (...) {
        std::fprintf(stderr, "Malloc error for output buffers\n");
        return false;
    }
    // Taken before the base address is fetched and held until the function returns, so the address
    // stays valid for all lines.
    pv::bridges::GWorldLock sperre(puffer);
    UInt8* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(puffer));
    const SInt32 zb = PrvGetRowBytes(puffer);
    for (SInt32 y = 0; y < h; ++y) {
        if (g_framework->readLineRGB(view, zeile.data()) != 0) {
            std::fprintf(stderr, "[PV] ECW: line %ld of %ld could not be read\n", long(y), long(h));
            return false;
        }
        UInt8* z = basis + std::size_t(y) * std::size_t(zb);
        // Must agree with the depth the callers choose: three bands fill 32-bit pixels, any other
        // count fills 8-bit ones from the first byte of each triple.
        if (baender == 3) {
            for (SInt32 x = 0; x < w; ++x) {
                z[4 * x] = 0;
                z[4 * x + 1] = zeile[3 * x];
                z[4 * x + 2] = zeile[3 * x + 1];
                z[4 * x + 3] = zeile[3 * x + 2];
            }
        } else {
            // Inverted to suit the default ramp, whose index 0 is white: a sample of 255 becomes
            // index 0.
            for (SInt32 x = 0; x < w; ++x) z[x] = UInt8(255 - zeile[3 * x]);
        }
        if (fortschritt) {
            SInt16 abgebrochen = 0;
            // The last line gives 100: with h = 5 the lines report 0, 25, 50, 75 and 100. A single
            // line has no h − 1 to divide by.
            const SInt32 prozent = h > 1 ? SInt32(UInt32(y) * 100u / UInt32(h - 1)) : 100;
            ProzentZahlSetzenInt(fortschritt, prozent, 1, &abgebrochen);
            if (abgebrochen) return false;
        }
    }
    return true;
}

struct Schreibkunde {
    const UInt8* basis;
    SInt32 zeilenbytes;
    UInt32 breite, hoehe;
    UInt16 baender;
    // No percentage equals 255, so the first report always gets through.
    UInt8 letzterprozent = 255;
    Prozentdialogrec* fortschritt;
    bool abgebrochen = false;
};

// Called back for line n; splits it into one float array per band. 32-bit pixels are read from
// byte 1 on, as byte 0 holds no colour.
bool Zeileliefern(void* k, UInt32 n, float** baender) {
    auto& c = *static_cast<Schreibkunde*>(k);
    const UInt8* z = c.basis + std::size_t(n) * std::size_t(c.zeilenbytes);
    for (UInt32 x = 0; x < c.breite; ++x) {
        if (c.baender == 1)
            baender[0][x] = float(z[x]);
        else
            for (int b = 0; b < 3; ++b) baender[b][x] = float(z[4 * x + 1 + b]);
    }
    return true;
}

// Passes on changed percentages only. The dialog's stop is kept in the shared record, where
// Abbrechen finds it when the framework asks.
void Zustand(void* k, UInt32 n) {
    auto& c = *static_cast<Schreibkunde*>(k);
    const UInt8 prozent = UInt8(c.hoehe > 1 ? n * 100u / (c.hoehe - 1) : 100);
    if (prozent == c.letzterprozent) return;
    c.letzterprozent = prozent;
    if (c.fortschritt) {
        SInt16 abgebrochen = 0;
        ProzentZahlSetzenInt(c.fortschritt, prozent, 1, &abgebrochen);
        if (abgebrochen) c.abgebrochen = true;
    }
}

bool Abbrechen(void* k) { return static_cast<Schreibkunde*>(k)->abgebrochen; }

}  // namespace

namespace pv::bridges::detail {
void ECWPreviewSize(SInt32 b, SInt32 h, SInt32 rb, SInt32 rh, SInt32& ab, SInt32& ah) {
    ab = b;
    ah = h;
    // Halves while both sides still cover the display: 4000 × 3000 for 800 × 600 stops at 1000 ×
    // 750. An image already smaller keeps its size.
    while ((ab >> 1) >= rb && (ah >> 1) >= rh && ab > 1 && ah > 1) {
        ab >>= 1;
        ah >>= 1;
    }
}
}  // namespace pv::bridges::detail

void PrvSetECWFramework(const PrvECWFramework* f) {
    // A different table needs its own init call; setting the same one again keeps the state.
    if (g_framework != f) g_initialised = false;
    g_framework = f;
}

bool PrvECWAvailable() { return g_framework && g_framework->openView; }

// May be called repeatedly; init runs once until a shutdown or a change of table.
void PrvInitECW() {
    if (g_initialised || !g_framework) return;
    if (g_framework->init) g_framework->init();
    g_initialised = true;
}

void PrvShutdownECW() {
    if (!g_initialised) return;
    if (g_framework && g_framework->shutdown) g_framework->shutdown();
    g_initialised = false;
}

SInt32 PrvGetECWSize(const char* pfad, SInt32* breite, SInt32* hoehe) {
    if (breite) *breite = 0;
    if (hoehe) *hoehe = 0;
    Ansicht a;
    UInt32 b = 0, h = 0;
    UInt16 baender = 0;
    if (!Oeffnen(pfad, a, b, h, baender)) return 0;
    if (breite) *breite = SInt32(b);
    if (hoehe) *hoehe = SInt32(h);
    return 1;
}

SInt32 PrvReadECW(const char* pfad, GWorldPtr* puffer, CTabHandle* tabelle, SInt32* extra, const RGBColor* palette,
                  Prozentdialogrec* fortschritt, SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, SInt32 stufe) {
    if (puffer) *puffer = nullptr;
    if (tabelle) *tabelle = nullptr;
    if (extra) *extra = 0;
    Ansicht a;
    UInt32 b = 0, h = 0;
    UInt16 baender = 0;
    if (!puffer || !tabelle || !Oeffnen(pfad, a, b, h, baender)) return 0;
    // The area: the whole file when x0 = x1 or y0 = y1; else clipped to it.
    UInt32 ax = 0, ay = 0, ab = b, ah = h;
    // The corners may come in either order, with right and bottom exclusive. In a file 1000 wide,
    // 1200 and 900 become columns 900 to 999; an area wholly outside fails.
    if (x0 != x1 && y0 != y1) {
        const SInt64 l = std::max<SInt64>(0, std::min(x0, x1)), r = std::min<SInt64>(b, std::max(x0, x1));
        const SInt64 o = std::max<SInt64>(0, std::min(y0, y1)), u = std::min<SInt64>(h, std::max(y0, y1));
        if (r <= l || u <= o) return 0;
        ax = UInt32(l), ay = UInt32(o), ab = UInt32(r - l), ah = UInt32(u - o);
    }
    SInt32 w = SInt32(std::min<UInt32>(ab, 0x7FFFFFFF)), hh = SInt32(std::min<UInt32>(ah, 0x7FFFFFFF));
    if (stufe > 1) {
        // Level 1 is full size and each further level halves, so level 3 turns 4000 into 1000. The
        // cap keeps the shift below the 32 bits of the type.
        const int schieben = std::min<SInt32>(stufe - 1, 30);
        w >>= schieben;
        hh >>= schieben;
    }
    // A narrow area can shift down to 0, as 3 >> 2 does, but a buffer needs at least one pixel
    // each way.
    w = std::max<SInt32>(w, 1);
    hh = std::max<SInt32>(hh, 1);
    const SInt16 tiefe = baender == 3 ? 32 : 8;
    bool ok = Puffermachen(puffer, tabelle, w, hh, tiefe, palette, true) &&
              Zeilenlesen(a.view, ax, ay, ab, ah, *puffer, baender, w, hh, fortschritt);
    // Covers a failure at either stage, including a stop by the user, so no half-filled buffer is
    // delivered.
    if (!ok) {
        PrvDisposeGWorld(puffer);
        PrvDisposeCTab(tabelle);
    }
    return ok ? 1 : 0;
}

SInt32 PrvReadECWPreview(const char* pfad, GWorldPtr* puffer, CTabHandle* tabelle, const RGBColor* palette,
                         const Rect& anzeige) {
    if (puffer) *puffer = nullptr;
    if (tabelle) *tabelle = nullptr;
    Ansicht a;
    UInt32 b = 0, h = 0;
    UInt16 baender = 0;
    if (!puffer || !tabelle || !Oeffnen(pfad, a, b, h, baender)) return 0;
    SInt32 w = 0, hh = 0;
    // An empty or reversed rectangle counts as 1 pixel a side. Unlike PrvReadECW, the preview does
    // not retry smaller when memory is short.
    pv::bridges::detail::ECWPreviewSize(SInt32(b), SInt32(h), std::max(1, anzeige.right - anzeige.left),
                                        std::max(1, anzeige.bottom - anzeige.top), w, hh);
    const SInt16 tiefe = baender == 3 ? 32 : 8;
    const bool ok = Puffermachen(puffer, tabelle, w, hh, tiefe, palette, false) &&
                    Zeilenlesen(a.view, 0, 0, b, h, *puffer, baender, w, hh, nullptr);
    if (!ok) {
        PrvDisposeGWorld(puffer);
        PrvDisposeCTab(tabelle);
    }
    return ok ? 1 : 0;
}

SInt32 PrvWriteECW(SInt32 breite, SInt32 hoehe, SInt32 tiefe, const void* basis, SInt32 zeilenbytes, const char* pfad,
                   Prozentdialogrec* fortschritt) {
    // Writing needs only `compress`, so it can work with a table that PrvECWAvailable reports as
    // unavailable for reading.
    if (!g_framework || !g_framework->compress) {
        std::fprintf(stderr, "[PV] %s\n", kPrvECWUnavailable);
        return kPrvECWNoFramework;
    }
    if (!basis || !pfad || breite < 1 || hoehe < 1) return paramErr;
    if (g_framework->canCompress && !g_framework->canCompress()) return kPrvECWNoClient;
    PrvInitECW();
    // Any depth other than 8 is read as 4-byte pixels, so `basis` must have that layout. The
    // record lives on this stack and is valid only during the compress call.
    Schreibkunde kunde{static_cast<const UInt8*>(basis), zeilenbytes, UInt32(breite), UInt32(hoehe),
                       UInt16(tiefe == 8 ? 1 : 3), 255, fortschritt, false};
    PrvECWCompressJob job;
    job.path = pfad;
    job.width = UInt32(breite);
    job.height = UInt32(hoehe);
    job.bands = kunde.baender;
    job.format = tiefe == 8 ? 1 : 4;
    job.targetRatio = tiefe == 8 ? 20 : 10;
    job.client = &kunde;
    job.readLine = Zeileliefern;
    job.status = Zustand;
    job.cancel = Abbrechen;
    const int status = g_framework->compress(job);
    // A stop by the user takes precedence over whatever status the framework returned.
    if (kunde.abgebrochen) return userCanceledErr;
    // Narrowed to 16 bits and sign-extended again, so 65535 comes back as −1.
    return SInt32(SInt16(status));
}
