#include "bridges/PrvMovieExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <exception>
#include <map>
#include <set>
#include <thread>
#include <iterator>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvMovie.h"
#include "bridges/PrvNames.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/WorkThreads.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"

namespace {

constexpr OSType kWhat = FourCC("what");
constexpr SInt32 kAtomkopf = 20;       // size, type, id, reserved, child count, reserved
constexpr SInt32 kContainerkopf = 12;  // reserved and lock count before the root atom

std::string Temporaerordner() {
    std::string ordner;
    if (pv::files::FindFolderPath(kTemporaryFolderType, true, ordner) != noErr) ordner.clear();
    return ordner;
}

// Temporary pictures kept in memory, by number. They lie one after the
// other in blocks of kBlockgroesse (a larger picture in a block of its own),
// mapped with huge pages offered: a run of frames faults a block's pages in
// a few steps instead of page by page. The blocks count against the budget
// and go all at once when the pictures are deleted.
constexpr std::size_t kBlockgroesse = std::size_t(32) << 20;

struct Behaltenebilder {
    std::mutex lock;
    std::vector<Ptr> bloecke;
    std::size_t belegt = 0;      // bytes of the pictures in the last block
    std::size_t letztes = 0;     // size of the last block
    std::size_t bytes = 0;       // bytes of all blocks
    std::map<SInt32, std::span<UInt8>> bilder;
};
Behaltenebilder& Behalten() {
    static Behaltenebilder b;
    return b;
}

// Kept picture i (its file's bytes), empty when none is kept. The bytes stay
// until the pictures are deleted.
std::span<const UInt8> Behaltenesbild(SInt32 i) {
    Behaltenebilder& b = Behalten();
    std::lock_guard<std::mutex> sperre(b.lock);
    const auto it = b.bilder.find(i);
    return it == b.bilder.end() ? std::span<const UInt8>() : std::span<const UInt8>(it->second);
}

void Behalteneloeschen() {
    Behaltenebilder& b = Behalten();
    std::lock_guard<std::mutex> sperre(b.lock);
    for (Ptr& p : b.bloecke) DisposePtr(p);
    b.bloecke.clear();
    b.bilder.clear();
    b.belegt = b.letztes = b.bytes = 0;
}

// Deletes temporary pictures 0 to count − 1 (every kept one).
void Bilderloeschen(const std::string& ordner, SInt32 anzahl) {
    Behalteneloeschen();
    if (ordner.empty()) return;
    std::error_code e;
    for (SInt32 i = 0; i < anzahl; ++i) std::filesystem::remove(ordner + "/" + PrvTempPictName(i), e);
}

void Wort(std::vector<UInt8>& d, UInt32 w) {
    d.push_back(UInt8(w >> 8));
    d.push_back(UInt8(w));
}
void Langwort(std::vector<UInt8>& d, UInt32 w) {
    Wort(d, w >> 16);
    Wort(d, w & 0xFFFF);
}
void Rechteck(std::vector<UInt8>& d, SInt32 breite, SInt32 hoehe) {
    Wort(d, 0);
    Wort(d, 0);
    Wort(d, UInt32(hoehe));
    Wort(d, UInt32(breite));
}

// The picture data of temporary picture i (the 512-byte file header
// skipped when there is one): a kept picture in place, or a file read into
// `eigen`; empty when it cannot be read. With `info` the picture is walked
// for it; without, only its header is checked.
struct Bildbytes {
    Bildbytes() = default;
    Bildbytes(Bildbytes&&) = default;  // the vector's buffer moves with it
    Bildbytes& operator=(Bildbytes&&) = default;
    Bildbytes(const Bildbytes&) = delete;
    Bildbytes& operator=(const Bildbytes&) = delete;
    std::vector<UInt8> eigen;
    std::span<const UInt8> daten;
    bool empty() const { return daten.empty(); }
};

Bildbytes Bilddaten(const std::string& ordner, SInt32 i, PictInfo* info = nullptr) {
    Bildbytes d;
    std::span<const UInt8> bytes = Behaltenesbild(i);
    if (bytes.empty()) {
        if (ordner.empty()) return d;
        // One read of the whole file (a picture of a 12-megapixel frame is
        // tens of megabytes: read byte by byte, it took longer than drawing it).
        std::ifstream f(ordner + "/" + PrvTempPictName(i), std::ios::binary | std::ios::ate);
        if (!f) return d;
        const std::streamoff laenge = f.tellg();
        if (laenge <= 0) return d;
        d.eigen.resize(std::size_t(laenge));
        f.seekg(0);
        if (!f.read(reinterpret_cast<char*>(d.eigen.data()), std::streamsize(laenge))) return Bildbytes();
        bytes = d.eigen;
    }
    auto gueltig = [info](std::span<const UInt8> bild) {
        if (!info) return pv::qd::HasPictureHeader(bild);
        PictInfo pi;
        if (!pv::qd::PictureInfo(bild, pi)) return false;
        *info = pi;
        return true;
    };
    if (bytes.size() > 512 && gueltig(bytes.subspan(512)))
        d.daten = bytes.subspan(512);
    else if (gueltig(bytes))
        d.daten = bytes;
    else
        return Bildbytes();
    return d;
}

// Draws the picture scaled into the whole buffer, on top of what it holds.
// `gedeckt` tells whether it replaced every pixel (so that what the buffer
// held does not show).
bool Zeichnen(const Bildbytes& bild, GWorldPtr ziel, bool* gedeckt = nullptr) {
    const std::span<const UInt8> daten = bild.daten;
    if (gedeckt) *gedeckt = false;
    if (daten.empty()) return false;
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(ziel, &b, &h);
    CGrafPtr altport = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&altport, &altgeraet);
    SetGWorld(ziel, nullptr);
    const Rect r{0, 0, SInt16(h), SInt16(b)};
    const bool ok = pv::qd::DrawPictureData(daten, r);
    if (gedeckt) *gedeckt = ok && pv::qd::LastPictureCoveredPort();
    SetGWorld(altport, altgeraet);
    return ok;
}

// A frame picture as read ahead: its data and, when the picture replaced
// every pixel of a frame buffer of its own, that buffer (then the frame
// whatever the frame before it held). A picture that leaves pixels of the
// frame before it showing is drawn in turn on the frame.
struct Vorlage {
    Bildbytes daten;
    GWorldPtr bild = nullptr;
    PrvMovieFrame* umgesetzt = nullptr;  // `bild` in the movie's pixels, when it could be converted
    bool direkt = false;                 // converted from the picture's rows, drawn nowhere
};

// The rows of a frame picture of this size (PrvFramePictureHead), nil for
// any other picture. `daten` starts behind the 512-byte file header.
const UInt8* Rahmenzeilen(std::span<const UInt8> daten, SInt32 breite, SInt32 hoehe) {
    if (breite < 1 || hoehe < 1 || breite > 8191) return nullptr;
    const std::size_t groesse = PrvFramePictureSize(breite, hoehe);
    if (groesse < 512 || daten.size() != groesse - 512) return nullptr;
    const std::vector<UInt8> kopf = PrvFramePictureHead(breite, hoehe);
    if (!std::equal(kopf.begin() + 512, kopf.end(), daten.begin())) return nullptr;
    if (daten[daten.size() - 2] != 0x00 || daten[daten.size() - 1] != 0xFF) return nullptr;
    return daten.data() + (kopf.size() - 512);
}

// Frame buffers of one size, reused: taken by the threads reading ahead,
// given back once coded.
class Rahmenvorrat {
public:
    Rahmenvorrat(SInt32 breite, SInt32 hoehe) : breite_(breite), hoehe_(hoehe) {}
    ~Rahmenvorrat() {
        for (GWorldPtr g : alle_) PrvDisposeGWorld(&g);
    }
    Rahmenvorrat(const Rahmenvorrat&) = delete;
    Rahmenvorrat& operator=(const Rahmenvorrat&) = delete;

    GWorldPtr Nehmen() {
        {
            std::lock_guard<std::mutex> sperre(lock_);
            if (!frei_.empty()) {
                GWorldPtr g = frei_.back();
                frei_.pop_back();
                return g;
            }
        }
        GWorldPtr g = nullptr;
        if (PrvNewGWorld(&g, breite_, hoehe_, 32, nullptr) != 0 || !g) return nullptr;
        std::lock_guard<std::mutex> sperre(lock_);
        try {
            alle_.push_back(g);
        } catch (...) {
            PrvDisposeGWorld(&g);
            return nullptr;
        }
        return g;
    }
    void Zurueckgeben(GWorldPtr g) {
        if (!g) return;
        std::lock_guard<std::mutex> sperre(lock_);
        try {
            frei_.push_back(g);
        } catch (...) {
            // Kept in alle_ and disposed of at the end.
        }
    }

private:
    SInt32 breite_, hoehe_;
    std::mutex lock_;
    std::vector<GWorldPtr> alle_, frei_;
};

// Reads temporary pictures 0, 1, ... ahead and draws them into frame buffers
// of their own, as many at once as there are work threads (none with one
// thread: then each is read when taken and drawn on the frame); taken in
// order.
class Vorauslesen {
public:
    Vorauslesen(const std::string& ordner, SInt32 anzahl, Rahmenvorrat& vorrat, PrvMovieWriter* schreiber,
                SInt32 breite, SInt32 hoehe)
        : ordner_(ordner), anzahl_(anzahl), tiefe_(pv::threads::Arbeitsthreads() > 1 ? pv::threads::Arbeitsthreads() : 0),
          breite_(breite), hoehe_(hoehe), vorrat_(vorrat), schreiber_(schreiber) {
        // The threads live as long as the reading: one per work thread.
        for (SInt32 t = 0; t < std::min(tiefe_, anzahl_); ++t) {
            try {
                threads_.emplace_back([this] { Arbeiten(); });
            } catch (...) {
                break;  // fewer threads; with none each is read when taken
            }
        }
    }
    ~Vorauslesen() {
        {
            std::lock_guard<std::mutex> sperre(lock_);
            ende_ = true;
        }
        arbeit_.notify_all();
        for (std::thread& t : threads_) t.join();
        for (auto& [n, f] : fertig_) {
            PrvDisposeMovieFrame(f.vorlage.umgesetzt);
            vorrat_.Zurueckgeben(f.vorlage.bild);
        }
    }
    Vorauslesen(const Vorauslesen&) = delete;
    Vorauslesen& operator=(const Vorauslesen&) = delete;

    Vorlage Nehmen(SInt32 i) {
        if (threads_.empty()) return Vorlage{Bilddaten(ordner_, i), nullptr};
        std::unique_lock<std::mutex> sperre(lock_);
        genommen_ = i;
        arbeit_.notify_all();  // the window ahead moved
        // A picture no thread takes any more (only after one was skipped) is
        // read here.
        if (i < naechstes_ && fertig_.find(i) == fertig_.end() && laufend_.count(i) == 0) {
            sperre.unlock();
            return Vorlage{Bilddaten(ordner_, i), nullptr};
        }
        if (i >= naechstes_) naechstes_ = i;  // a picture skipped: the threads go on from here
        fertig_gewartet_.wait(sperre, [&] { return fertig_.count(i) != 0; });
        Fertig f = std::move(fertig_[i]);
        fertig_.erase(i);
        sperre.unlock();
        if (f.fehler) std::rethrow_exception(f.fehler);
        return std::move(f.vorlage);
    }

private:
    struct Fertig {
        Vorlage vorlage;
        std::exception_ptr fehler;
    };

    // Takes the next picture to read while it is at most `tiefe_` ahead of
    // the one taken last.
    void Arbeiten() {
        std::unique_lock<std::mutex> sperre(lock_);
        for (;;) {
            arbeit_.wait(sperre, [&] { return ende_ || (naechstes_ < anzahl_ && naechstes_ <= genommen_ + tiefe_); });
            if (ende_) return;
            const SInt32 n = naechstes_++;
            laufend_.insert(n);
            sperre.unlock();
            Fertig f;
            try {
                f.vorlage = Lesen(n);
            } catch (...) {
                f.fehler = std::current_exception();
            }
            sperre.lock();
            laufend_.erase(n);
            fertig_[n] = std::move(f);
            fertig_gewartet_.notify_one();  // only the taker waits for pictures
        }
    }

    Vorlage Lesen(SInt32 n) {
        Vorlage v{Bilddaten(ordner_, n), nullptr};
        if (v.daten.empty()) return v;
        // A frame picture of the movie's size is converted from its rows.
        if (const UInt8* zeilen = Rahmenzeilen(v.daten.daten, breite_, hoehe_)) {
            GWorldPtr huelle = nullptr;
            const Rect r{0, 0, SInt16(hoehe_), SInt16(breite_)};
            if (NewGWorldFromPtr(&huelle, 32, &r, nullptr, nullptr, 0, Ptr(const_cast<UInt8*>(zeilen)),
                                 breite_ * 4) == noErr && huelle) {
                v.umgesetzt = PrvConvertMovieFrame(schreiber_, huelle);
                DisposeGWorld(huelle);
                if (v.umgesetzt) {
                    v.direkt = true;
                    return v;
                }
            }
        }
        v.bild = vorrat_.Nehmen();
        bool gedeckt = false;
        if (v.bild) Zeichnen(v.daten, v.bild, &gedeckt);
        if (!gedeckt) {
            vorrat_.Zurueckgeben(v.bild);
            v.bild = nullptr;
        } else {
            // Converted to the movie's pixels here too, beside the coding.
            v.umgesetzt = PrvConvertMovieFrame(schreiber_, v.bild);
        }
        return v;
    }

    std::string ordner_;
    SInt32 anzahl_;
    SInt32 tiefe_;
    SInt32 breite_, hoehe_;
    Rahmenvorrat& vorrat_;
    PrvMovieWriter* schreiber_;
    std::mutex lock_;
    std::condition_variable arbeit_;           // the threads wait for a picture to read
    std::condition_variable fertig_gewartet_;  // the taker waits for its picture
    bool ende_ = false;
    SInt32 naechstes_ = 0;   // the next picture a thread reads
    SInt32 genommen_ = 0;    // the picture taken last
    std::set<SInt32> laufend_;
    std::map<SInt32, Fertig> fertig_;
    std::vector<std::thread> threads_;
};

void Weissfuellen(GWorldPtr gw) {
    pv::bridges::GWorldLock sperre(gw);
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(gw, &b, &h);
    UInt8* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zb = PrvGetRowBytes(gw);
    for (SInt32 y = 0; y < h; ++y) std::memset(basis + std::size_t(y) * zb, 0xFF, std::size_t(b) * 4);
}

SInt32 Bildgroesse(const PictInfo& info, SInt32& b, SInt32& h) {
    b = info.sourceRect.right - info.sourceRect.left;
    h = info.sourceRect.bottom - info.sourceRect.top;
    return b > 0 && h > 0;
}

// ---- Transitions: one frame at progress p (0 shows a, 1 shows b).

struct Puffer {
    UInt8* basis;
    SInt32 zb;
    UInt32* Zeile(SInt32 y) const { return reinterpret_cast<UInt32*>(basis + std::size_t(y) * zb); }
};

Puffer Zugriff(GWorldPtr gw) { return {reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)), PrvGetRowBytes(gw)}; }

void Uebergang(OSType effekt, GWorldPtr a, GWorldPtr b, GWorldPtr ziel, SInt32 breite, SInt32 hoehe, double p) {
    pv::bridges::GWorldLock sa(a), sb(b), sz(ziel);
    const Puffer pa = Zugriff(a), pb = Zugriff(b), pz = Zugriff(ziel);
    switch (effekt) {
        case FourCC("smpt"): {
            const SInt32 grenze = SInt32(std::lround(p * breite));
            for (SInt32 y = 0; y < hoehe; ++y) {
                std::memcpy(pz.Zeile(y), pb.Zeile(y), std::size_t(grenze) * 4);
                std::memcpy(pz.Zeile(y) + grenze, pa.Zeile(y) + grenze, std::size_t(breite - grenze) * 4);
            }
            return;
        }
        case FourCC("push"):
        case FourCC("slid"): {
            const SInt32 weg = SInt32(std::lround(p * breite));
            const bool schieben = effekt == FourCC("push");
            for (SInt32 y = 0; y < hoehe; ++y) {
                // a leaves to the left (push) or stays (slide); b comes in from the right.
                if (schieben)
                    std::memcpy(pz.Zeile(y), pa.Zeile(y) + weg, std::size_t(breite - weg) * 4);
                else
                    std::memcpy(pz.Zeile(y), pa.Zeile(y), std::size_t(breite - weg) * 4);
                std::memcpy(pz.Zeile(y) + (breite - weg), pb.Zeile(y), std::size_t(weg) * 4);
            }
            return;
        }
        case FourCC("iris"): {
            const double mx = breite / 2.0, my = hoehe / 2.0;
            const double r = p * std::sqrt(mx * mx + my * my);
            for (SInt32 y = 0; y < hoehe; ++y) {
                const double dy = y + 0.5 - my;
                const double rest = r * r - dy * dy;
                SInt32 von = breite, bis = breite;
                if (rest > 0) {
                    const double w = std::sqrt(rest);
                    von = std::clamp<SInt32>(SInt32(std::lround(mx - w)), 0, breite);
                    bis = std::clamp<SInt32>(SInt32(std::lround(mx + w)), von, breite);
                } else {
                    von = bis = 0;
                }
                std::memcpy(pz.Zeile(y), pa.Zeile(y), std::size_t(breite) * 4);
                std::memcpy(pz.Zeile(y) + von, pb.Zeile(y) + von, std::size_t(bis - von) * 4);
            }
            return;
        }
        default: {
            const UInt32 gb = UInt32(std::lround(p * 256)), ga = 256 - gb;
            for (SInt32 y = 0; y < hoehe; ++y) {
                const UInt8* za = reinterpret_cast<const UInt8*>(pa.Zeile(y));
                const UInt8* zb = reinterpret_cast<const UInt8*>(pb.Zeile(y));
                UInt8* zz = reinterpret_cast<UInt8*>(pz.Zeile(y));
                for (SInt32 x = 0; x < breite * 4; ++x) zz[x] = UInt8((za[x] * ga + zb[x] * gb) >> 8);
            }
            return;
        }
    }
}

// Finds the first atom of the type in the atoms between `von` and `bis`,
// searching children too (at most `tiefe` levels).
bool Atomsuchen(const UInt8* d, SInt32 von, SInt32 bis, OSType typ, int tiefe, SInt32& daten, SInt32& laenge) {
    auto lesen = [d](SInt32 o) {
        return UInt32(d[o]) << 24 | UInt32(d[o + 1]) << 16 | UInt32(d[o + 2]) << 8 | UInt32(d[o + 3]);
    };
    while (von + kAtomkopf <= bis) {
        const UInt32 groesse = lesen(von);
        if (groesse < UInt32(kAtomkopf) || groesse > UInt32(bis - von)) return false;
        const OSType t = lesen(von + 4);
        const UInt16 kinder = UInt16(d[von + 14] << 8 | d[von + 15]);
        if (t == typ && kinder == 0) {
            daten = von + kAtomkopf;
            laenge = SInt32(groesse) - kAtomkopf;
            return true;
        }
        if (kinder > 0 && tiefe > 0 &&
            Atomsuchen(d, von + kAtomkopf, von + SInt32(groesse), typ, tiefe - 1, daten, laenge))
            return true;
        von += SInt32(groesse);
    }
    return false;
}

void Schreiben32(UInt8* d, UInt32 w) {
    d[0] = UInt8(w >> 24);
    d[1] = UInt8(w >> 16);
    d[2] = UInt8(w >> 8);
    d[3] = UInt8(w);
}

}  // namespace

std::vector<UInt8> PrvFramePictureHead(SInt32 breite, SInt32 hoehe) {
    std::vector<UInt8> d(512, 0);
    d.reserve(512 + 128);
    Wort(d, 0);  // picture size: not used by version 2 readers
    Rechteck(d, breite, hoehe);
    Wort(d, 0x0011);
    Wort(d, 0x02FF);
    Wort(d, 0x0C00);  // header: version -2, 72 dpi, the frame
    Wort(d, 0xFFFE);
    Wort(d, 0);
    Langwort(d, 0x00480000);
    Langwort(d, 0x00480000);
    Rechteck(d, breite, hoehe);
    Langwort(d, 0);
    Wort(d, 0x0001);  // clip region: the frame
    Wort(d, 10);
    Rechteck(d, breite, hoehe);
    Wort(d, 0x009A);  // DirectBitsRect
    Langwort(d, 0x000000FF);
    Wort(d, 0x8000 | (UInt32(breite) * 4));
    Rechteck(d, breite, hoehe);
    Wort(d, 0);                 // version
    Wort(d, 1);                 // pack type: rows unpacked
    Langwort(d, 0);             // pack size
    Langwort(d, 0x00480000);
    Langwort(d, 0x00480000);
    Wort(d, 16);                // RGB direct
    Wort(d, 32);
    Wort(d, 3);
    Wort(d, 8);
    Langwort(d, 0);
    Langwort(d, 0);
    Langwort(d, 0);
    Rechteck(d, breite, hoehe);  // source
    Rechteck(d, breite, hoehe);  // destination
    Wort(d, srcCopy);
    return d;
}

std::size_t PrvFramePictureSize(SInt32 breite, SInt32 hoehe) {
    const std::size_t kopf = PrvFramePictureHead(breite, hoehe).size();
    const std::size_t zeilen = std::size_t(std::max<SInt32>(breite, 0)) * 4 * std::size_t(std::max<SInt32>(hoehe, 0));
    return kopf + zeilen + (kopf + zeilen) % 2 + 2;
}

std::string PrvTempPictName(SInt32 index) {
    std::string name = "pv0000.pic";
    SInt32 n = std::max<SInt32>(0, index);
    for (int stelle = 5; stelle >= 2 && n > 0; --stelle, n /= 10) name[std::size_t(stelle)] = char('0' + n % 10);
    return name;
}

UInt8* PrvNewTempPict(SInt32 index, std::size_t size) {
    Behaltenebilder& b = Behalten();
    std::lock_guard<std::mutex> sperre(b.lock);
    // A picture of that number kept before goes in either case.
    b.bilder.erase(index);
    if (size == 0) return nullptr;
    if (b.bloecke.empty() || size > b.letztes - b.belegt) {
        const std::size_t block = std::max(size, kBlockgroesse);
        if (block > kPrvKeptPicturesBudget - b.bytes) return nullptr;
        Ptr p = NewPtr(Size(block));
        if (!p) return nullptr;
        try {
            b.bloecke.push_back(p);
        } catch (...) {
            DisposePtr(p);
            return nullptr;
        }
        b.bytes += block;
        b.letztes = block;
        b.belegt = 0;
    }
    UInt8* ort = reinterpret_cast<UInt8*>(b.bloecke.back()) + b.belegt;
    try {
        b.bilder[index] = std::span<UInt8>(ort, size);
    } catch (...) {
        return nullptr;
    }
    // The next picture starts on a boundary of 64 bytes.
    b.belegt = std::min(b.letztes, b.belegt + (size + 63) / 64 * 64);
    return ort;
}

bool PrvKeepTempPict(SInt32 index, std::vector<UInt8>& daten) {
    UInt8* ort = PrvNewTempPict(index, daten.size());
    if (!ort) return false;
    std::memcpy(ort, daten.data(), daten.size());
    daten.clear();
    return true;
}

std::size_t PrvKeptTempPictBytes() {
    Behaltenebilder& b = Behalten();
    std::lock_guard<std::mutex> sperre(b.lock);
    return b.bytes;
}

std::vector<UInt8> PrvTempPictData(SInt32 index) {
    std::vector<UInt8> d;
    const std::span<const UInt8> behalten = Behaltenesbild(index);
    if (!behalten.empty()) return std::vector<UInt8>(behalten.begin(), behalten.end());
    const std::string ordner = Temporaerordner();
    if (ordner.empty()) return d;
    std::ifstream f(ordner + "/" + PrvTempPictName(index), std::ios::binary);
    if (f) d.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return d;
}

void PrvDeleteTempPicts(SInt32 count) { Bilderloeschen(Temporaerordner(), std::max<SInt32>(0, count)); }

OSErr PrvExportGWorldToTempPict(GWorldPtr gw, FSSpec& datei) {
    if (!gw) return paramErr;
    const std::string ordner = Temporaerordner();
    if (ordner.empty()) return dirNFErr;
    SInt16 vol = 0;
    SInt32 dir = 0;
    OSErr status = FindFolder(kOnSystemDisk, kTemporaryFolderType, true, &vol, &dir);
    if (status != noErr) return status;
    datei.vRefNum = vol;
    datei.parID = dir;
    Rect r;
    PrvGetGWorldBounds(gw, &r);
    CGrafPtr altport = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&altport, &altgeraet);
    SetGWorld(gw, nullptr);
    OpenCPicParams kopf{};
    kopf.srcRect = r;
    PicHandle bild = OpenCPicture(&kopf);
    if (bild) {
        pv::bridges::GWorldLock sperre(gw);
        CopyBits(GetPortBitMapForCopyBits(gw), GetPortBitMapForCopyBits(gw), &r, &r, srcCopy, nullptr);
        ClosePicture();
    }
    SetGWorld(altport, altgeraet);
    if (!bild) return memFullErr;
    const std::string pfad = ordner + "/" + datei.name.str();
    std::ofstream f(pfad, std::ios::binary | std::ios::trunc);
    const std::vector<char> leer(512, 0);
    f.write(leer.data(), std::streamsize(leer.size()));
    HLock(reinterpret_cast<Handle>(bild));
    f.write(reinterpret_cast<const char*>(*bild), std::streamsize(GetHandleSize(reinterpret_cast<Handle>(bild))));
    KillPicture(bild);
    f.close();
    if (!f) {
        std::error_code e;
        std::filesystem::remove(pfad, e);
        return ioErr;
    }
    return noErr;
}

OSErr PrvMakePictureMovie(const FSSpec& film, SInt32 anzahl, const FSSpec* ton, SInt32 dauer, OSType codec, SInt16,
                          SInt32 qualitaet, SInt32, SInt32 schluesselbildrate, bool bildgroesse, SInt32 breite,
                          SInt32 hoehe) {
    const std::string ordner = Temporaerordner();
    dauer = std::max<SInt32>(1, dauer);
    anzahl = std::max<SInt32>(0, anzahl);
    // 1. The frame size.
    if (bildgroesse) {
        PictInfo info;
        SInt32 b = 0, h = 0;
        if (!Bilddaten(ordner, 1, &info).empty() && Bildgroesse(info, b, h)) breite = b, hoehe = h;
    }
    // 2., 3.
    PrvMovieWriter* schreiber = nullptr;
    OSErr status = PrvCreateMovieWriter(film, breite, hoehe, codec, qualitaet, schluesselbildrate, schreiber);
    if (status != noErr) {
        Bilderloeschen(ordner, anzahl);
        return status;
    }
    if (ton) status = PrvAddMovieSound(schreiber, *ton, SInt32(std::min<SInt64>(SInt64(anzahl) * dauer, INT32_MAX)));
    // 4.
    Rahmenvorrat vorrat(breite, hoehe);
    GWorldPtr rahmen = nullptr;
    if (status == noErr) rahmen = vorrat.Nehmen();
    if (status == noErr && !rahmen) status = memFullErr;
    if (status == noErr) Weissfuellen(rahmen);
    // 6. The next pictures are read and drawn on the work threads while one
    // is coded. A picture drawn ahead that covers its whole buffer becomes
    // the frame; one that leaves pixels showing is drawn on the frame here,
    // on top of the frame before it, as on one thread.
    {
        Vorauslesen voraus(ordner, anzahl, vorrat, schreiber, breite, hoehe);
        // A frame converted from its picture's rows is drawn on the frame
        // only when a picture after it needs the frame before.
        Bildbytes ungezeichnet;
        for (SInt32 i = 0; i < anzahl && status == noErr; ++i) {
            Vorlage v = voraus.Nehmen(i);
            if (v.bild) {
                vorrat.Zurueckgeben(rahmen);
                rahmen = v.bild;
                ungezeichnet = Bildbytes();
            } else if (v.direkt) {
                ungezeichnet = std::move(v.daten);
            } else {
                if (!ungezeichnet.empty()) Zeichnen(ungezeichnet, rahmen);
                ungezeichnet = Bildbytes();
                Zeichnen(v.daten, rahmen);
            }
            status = v.umgesetzt ? PrvAddConvertedMovieFrame(schreiber, v.umgesetzt, dauer)
                                 : PrvAddMovieFrame(schreiber, rahmen, dauer);
        }
    }
    // 7., 8.
    const OSErr schluss = PrvCloseMovieWriter(schreiber, status == noErr);
    if (status == noErr) status = schluss;
    Bilderloeschen(ordner, anzahl);
    return status;
}

OSErr PrvMakeTransitionMovie(const FSSpec& film, Handle effektbeschreibung, SInt32 anzahl, const FSSpec* ton,
                             SInt32 standdauer, bool bildgroessebehalten, SInt32 breite, SInt32 hoehe) {
    const std::string ordner = Temporaerordner();
    anzahl = std::max<SInt32>(0, anzahl);
    GWorldPtr a = nullptr, b = nullptr, mitte = nullptr;
    PrvMovieWriter* schreiber = nullptr;
    auto ende = [&](OSErr status) {
        if (schreiber) {
            const OSErr schluss = PrvCloseMovieWriter(schreiber, status == noErr);
            if (status == noErr) status = schluss;
        }
        PrvDisposeGWorld(&a);
        PrvDisposeGWorld(&b);
        PrvDisposeGWorld(&mitte);
        Bilderloeschen(ordner, anzahl);
        return status;
    };
    // 1.
    OSType effekt = 0;
    if (PrvEffectType(effektbeschreibung, effekt) != noErr) return ende(paramErr);
    // 3.
    PictInfo info;
    Bildbytes daten = Bilddaten(ordner, 0, &info);
    if (anzahl < 1 || daten.empty()) return ende(kPrvNoVideoTrack);
    const SInt32 t = std::max<SInt32>(0, standdauer) + 2 * kPrvTransitionDuration;
    if (bildgroessebehalten) {
        SInt32 bb = 0, hh = 0;
        if (Bildgroesse(info, bb, hh)) breite = bb, hoehe = hh;
    }
    // 2., 5.
    OSErr status = PrvCreateMovieWriter(film, breite, hoehe, FourCC("jpeg"), 900, 0, schreiber);
    if (status != noErr) return ende(status);
    if (ton) {
        const SInt64 laenge = SInt64(t) + SInt64(anzahl - 1) * (t - kPrvTransitionDuration);
        status = PrvAddMovieSound(schreiber, *ton, SInt32(std::min<SInt64>(laenge, INT32_MAX)));
        if (status != noErr) return ende(status);
    }
    if (PrvNewGWorld(&a, breite, hoehe, 32, nullptr) != 0 || PrvNewGWorld(&b, breite, hoehe, 32, nullptr) != 0 ||
        PrvNewGWorld(&mitte, breite, hoehe, 32, nullptr) != 0 || !a || !b || !mitte)
        return ende(memFullErr);
    Weissfuellen(a);
    Zeichnen(daten, a);
    // 7. Still 0 up to 600 before its end (a lone still whole).
    status = PrvAddMovieFrame(schreiber, a, anzahl == 1 ? t : t - kPrvTransitionDuration);
    for (SInt32 i = 1; i < anzahl && status == noErr; ++i) {
        daten = Bilddaten(ordner, i);
        if (daten.empty()) return ende(kPrvNoVideoTrack);
        Weissfuellen(b);
        Zeichnen(daten, b);
        for (SInt32 k = 0; k < kPrvTransitionSteps && status == noErr; ++k) {
            const SInt32 von = k * kPrvTransitionDuration / kPrvTransitionSteps;
            const SInt32 bis = (k + 1) * kPrvTransitionDuration / kPrvTransitionSteps;
            Uebergang(effekt, a, b, mitte, breite, hoehe, (k + 0.5) / kPrvTransitionSteps);
            status = PrvAddMovieFrame(schreiber, mitte, bis - von);
        }
        const SInt32 stand = t - kPrvTransitionDuration - (i + 1 < anzahl ? kPrvTransitionDuration : 0);
        if (status == noErr && stand > 0) status = PrvAddMovieFrame(schreiber, b, stand);
        std::swap(a, b);
    }
    return ende(status);
}

Handle PrvNewEffectDescription(OSType effect) {
    // The container head, the root atom 'sean' and its one child 'what'.
    const SInt32 groesse = kContainerkopf + kAtomkopf + kAtomkopf + 4;
    Handle h = NewHandleClear(groesse);
    if (!h) return nullptr;
    UInt8* d = reinterpret_cast<UInt8*>(*h);
    UInt8* wurzel = d + kContainerkopf;
    Schreiben32(wurzel, UInt32(kAtomkopf + kAtomkopf + 4));
    Schreiben32(wurzel + 4, FourCC("sean"));
    Schreiben32(wurzel + 8, 1);
    wurzel[15] = 1;
    UInt8* was = wurzel + kAtomkopf;
    Schreiben32(was, UInt32(kAtomkopf + 4));
    Schreiben32(was + 4, kWhat);
    Schreiben32(was + 8, 1);
    Schreiben32(was + kAtomkopf, effect);
    return h;
}

OSErr PrvEffectType(Handle beschreibung, OSType& effekt) {
    effekt = 0;
    if (!beschreibung || !*beschreibung) return paramErr;
    const SInt32 groesse = SInt32(GetHandleSize(beschreibung));
    const UInt8* d = reinterpret_cast<const UInt8*>(*beschreibung);
    SInt32 daten = 0, laenge = 0;
    // With the container's head, or the atoms alone.
    const bool gefunden = (groesse > kContainerkopf && Atomsuchen(d, kContainerkopf, groesse, kWhat, 8, daten, laenge)) ||
                          Atomsuchen(d, 0, groesse, kWhat, 8, daten, laenge);
    if (!gefunden || laenge != 4) return paramErr;
    effekt = OSType(d[daten]) << 24 | OSType(d[daten + 1]) << 16 | OSType(d[daten + 2]) << 8 | d[daten + 3];
    return noErr;
}

OSErr PrvCopyMovieFile(const FSSpec& quelle, const FSSpec& ziel) {
    Movie film = nullptr;
    SInt32 breite = 0, hoehe = 0;
    OSErr status = PrvOpenMovie(quelle, film, breite, hoehe);
    if (status != noErr) return status;
    PrvMovieWriter* schreiber = nullptr;
    GWorldPtr rahmen = nullptr;
    status = PrvCreateMovieWriter(ziel, breite, hoehe, FourCC("jpeg"), 900, 0, schreiber);
    if (status == noErr && (PrvNewGWorld(&rahmen, breite, hoehe, 32, nullptr) != 0 || !rahmen)) status = memFullErr;
    const SInt32 dauer = PrvMovieDuration(film);
    SInt32 zeit = 0;
    for (SInt32 n = 0; status == noErr && n < PrvMovieFrameCount(film); ++n) {
        SInt32 naechste = PrvMovieNextFrameTime(film, zeit);
        if (naechste <= zeit) naechste = std::max(dauer, zeit + 1);
        status = PrvMovieFrameToGWorld(film, zeit, rahmen);
        if (status == noErr) status = PrvAddMovieFrame(schreiber, rahmen, naechste - zeit);
        zeit = naechste;
    }
    if (schreiber) {
        const OSErr schluss = PrvCloseMovieWriter(schreiber, status == noErr);
        if (status == noErr) status = schluss;
    }
    PrvDisposeGWorld(&rahmen);
    PrvDisposeMovie(film);
    return status;
}

OSErr PrvExportMovieFile(const FSSpec& datei) {
    // The proposed name is the movie's whole name (any script and length,
    // not its FSSpec's stand-in name) with ".mov".
    HFSUniStr255 lang{};
    SInt32 vorhanden = 0;
    std::u16string name;
    if (PrvGetLongName(datei, lang, vorhanden, nullptr) == noErr && vorhanden && lang.length > 0)
        name.assign(reinterpret_cast<const char16_t*>(lang.unicode), std::min<std::size_t>(lang.length, 255));
    else
        name = pv::text::MacRomanToUtf16(datei.name.view());
    const std::size_t punkt = name.find_last_of(u'.');
    if (punkt != std::u16string::npos && punkt > 0) name.erase(punkt);
    name += u".mov";
    HFSUniStr255 vorschlag{};
    vorschlag.length = UInt16(std::min<std::size_t>(name.size(), 255));
    std::copy_n(name.begin(), vorschlag.length, reinterpret_cast<char16_t*>(vorschlag.unicode));
    Str255 vorschlagtext;
    PrvHFSUniStrToPString(&vorschlag, vorschlagtext);
    FSSpec ziel = datei;
    if (!Pv_standardputfiledialog(ziel, Str255("Export movie as:"), vorschlagtext, Str255("Export Movie"),
                                  FourCC("MooV")))
        return userCanceledErr;
    return PrvCopyMovieFile(datei, ziel);
}
