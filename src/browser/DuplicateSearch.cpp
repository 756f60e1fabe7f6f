/*
 * Finds files under a folder that are identical byte for byte or alike as pictures, and records
 * them as numbered groups in one shared list. Kandidatensammeln fills the list; Identischesuchen
 * or Aehnlichesuchen then drops the entries it cannot use and writes group numbers from 1 into
 * Gruppe, with -1 for no group. The identical search narrows by size, first block and checksum
 * before it compares bytes; the similar search reduces each picture to a fingerprint and compares
 * distances. The observer gets the counts and is asked whether to stop, and a cancelled search
 * returns 0 with abgebrochen set.
 */
#include "browser/DuplicateSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>

#include "browser/SearchSupport.h"
#include "fileio/FileIO.h"
#include "foundation/UpperCalls.h"
#include "bridges/PrvGWorld.h"
#include "prefs/Parameterrec.h"
#include "processing/DepthChange.h"
#include "records/Bildrec.h"

namespace {

// Progress items of the identical-contents search (dialog 477) and of the
// similar-image search (dialog 481).
constexpr SInt16 kDupGesammelt = 3, kDupSchrittsammeln = 1, kDupGleichgross = 6, kDupSchrittgroessen = 4,
                 kDupGelesen = 9, kDupGruppen = 12, kDupSchrittlesen = 7, kDupSchrittfertig = 10;
constexpr SInt16 kAehnlichFertig = 6, kAehnlichSchrittbilder = 4, kAehnlichKandidat = 13, kAehnlichGruppen = 9,
                 kAehnlichSchrittfertig = 7;

// The block in which files are read and compared; the head block that first
// tells files of one size apart.
constexpr std::size_t kDupBlock = 256 * 1024;
constexpr std::size_t kDupKopf = 4096;

// Owns one open descriptor and closes it when it goes; copying is ruled out because two owners
// would close the same descriptor twice.
class DupDatei {
public:
    // With O_NOFOLLOW the open fails when the last part of the path is a symbolic link, so a file
    // replaced by a link since the walk is not read through it.
    explicit DupDatei(const std::string& pfad) : fd_(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)) {}
    ~DupDatei() {
        if (fd_ >= 0) ::close(fd_);
    }
    DupDatei(const DupDatei&) = delete;
    DupDatei& operator=(const DupDatei&) = delete;
    bool Offen() const { return fd_ >= 0; }
    // Fills up to `n` bytes; the number read, -1 on an error.
    long Lesen(UInt8* ziel, std::size_t n) {
        std::size_t gelesen = 0;
        // read may deliver less than asked for, so the loop goes on until the block is full or the
        // file ends. Callers rely on this: a short count means the end, and two files of equal
        // length give equal counts block by block.
        while (gelesen < n) {
            const ssize_t r = ::read(fd_, ziel + gelesen, n - gelesen);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return -1;
            if (r == 0) break;
            gelesen += std::size_t(r);
        }
        return long(gelesen);
    }
    // The start of the next data at or after `pos` (past a hole of a sparse
    // file); `pos` itself when the system cannot say; the end of the file
    // when only a hole follows.
    off_t Naechstedaten(off_t pos, off_t ende) {
        const off_t d = ::lseek(fd_, pos, SEEK_DATA);
        if (d >= 0) return d;
        return errno == ENXIO ? ende : pos;
    }
    bool Gehezu(off_t pos) { return ::lseek(fd_, pos, SEEK_SET) == pos; }

private:
    int fd_;
};

// A 64-bit checksum of a whole file (words mixed by multiplication and
// rotation); false when it cannot be read to the end.
bool DupPruefsumme(const std::string& pfad, UInt64 groesse, std::vector<UInt8>& puffer, UInt64& summe) {
    DupDatei datei(pfad);
    if (!datei.Offen()) return false;
    // The size goes into the start value and is checked again at the end: a file that has grown or
    // shrunk since the walk gives false and drops out of the search.
    UInt64 h = 0x9E3779B97F4A7C15ull ^ groesse, gesamt = 0;
    for (;;) {
        const long n = datei.Lesen(puffer.data(), puffer.size());
        if (n < 0) return false;
        if (n == 0) break;
        gesamt += UInt64(n);
        long i = 0;
        // Whole words first, then the rest byte by byte: 20 bytes are taken as two words and four
        // single bytes. memcpy is used because a direct read through a UInt64 pointer would break
        // the aliasing rules.
        for (; i + 8 <= n; i += 8) {
            UInt64 w;
            std::memcpy(&w, puffer.data() + i, 8);
            h = (h ^ (w * 0x87C37B91114253D5ull));
            h = (h << 31 | h >> 33) * 0x4CF5AD432745937Full;
        }
        for (; i < n; ++i) h = (h ^ puffer[std::size_t(i)]) * 0x100000001B3ull;
    }
    summe = h ^ (h >> 29);
    return gesamt == groesse;
}

// Gives the first 4096 bytes as a string so that it can serve as a map key; zero bytes in it count
// like any others. A shorter file gives a shorter string, a file that cannot be read gives false.
bool DupKopf(const std::string& pfad, std::string& kopf) {
    DupDatei datei(pfad);
    if (!datei.Offen()) return false;
    kopf.resize(kDupKopf);
    const long n = datei.Lesen(reinterpret_cast<UInt8*>(kopf.data()), kDupKopf);
    if (n < 0) return false;
    kopf.resize(std::size_t(n));
    return true;
}

// Compares block by block and stops at the first difference. A file that cannot be opened or read
// counts as different, so an error never makes a pair. Both buffers must have the same size, since
// unequal read counts are taken as a difference.
bool DupGleich(const std::string& a, const std::string& b, std::vector<UInt8>& pa, std::vector<UInt8>& pb) {
    DupDatei da(a), db(b);
    if (!da.Offen() || !db.Offen()) return false;
    struct stat st {};
    if (::stat(a.c_str(), &st) != 0) return false;
    const off_t ende = st.st_size;
    off_t pos = 0;
    for (;;) {
        // A stretch that is a hole in both files reads as zeros in both.
        const off_t weiter = std::min(da.Naechstedaten(pos, ende), db.Naechstedaten(pos, ende));
        if (weiter > pos) {
            if (!da.Gehezu(weiter) || !db.Gehezu(weiter)) return false;
            pos = weiter;
        }
        const long na = da.Lesen(pa.data(), pa.size());
        const long nb = db.Lesen(pb.data(), pb.size());
        if (na < 0 || nb < 0 || na != nb) return false;
        // Both files ended together without a difference; two empty files would also count as
        // equal.
        if (na == 0) return true;
        if (std::memcmp(pa.data(), pb.data(), std::size_t(na)) != 0) return false;
        pos += na;
    }
}

bool DupVersteckt(const char* name) { return name[0] == '.'; }

// A folder the system treats as one document: an application or package.
bool DupPaket(const std::string& name) {
    const std::string endung = pv::browser::search::Grossendung(name);
    return endung == "APP" || endung == "BUNDLE" || endung == "FRAMEWORK" || endung == "PLUGIN";
}

bool DupWalk(const std::string& ordner, Duplikatliste& liste, Duplikatbeobachter& beobachter,
             pv::browser::search::Ordnerbesuche& besuche) {
    // Answers false only when the observer cancels. A folder that is refused here or cannot be
    // opened is passed over with true, so the walk goes on with its neighbours.
    if (!besuche.Betreten(ordner)) return true;
    DIR* dir = ::opendir(ordner.c_str());
    if (!dir) return true;
    // The names are collected and the folder closed before going deeper, so the walk holds no open
    // folder per level.
    std::vector<std::string> namen;
    while (dirent* d = ::readdir(dir)) {
        if (!std::strcmp(d->d_name, ".") || !std::strcmp(d->d_name, "..")) continue;
        namen.emplace_back(d->d_name);
    }
    ::closedir(dir);
    // readdir gives no fixed order. Sorting makes the list order repeatable, and the group numbers
    // follow from the list order.
    std::sort(namen.begin(), namen.end());
    for (const std::string& name : namen) {
        if (beobachter.Abgebrochen()) return false;
        // The root already ends in a slash; without the special case its entries would start with
        // two.
        const std::string pfad = ordner == "/" ? "/" + name : ordner + "/" + name;
        struct stat st {};
        // Symbolic links are neither followed nor compared: the file they
        // name is found where it lives.
        if (::lstat(pfad.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // Packages are left out as a whole, so files inside an application are not offered for
            // deletion.
            if (DupPaket(name)) continue;
            if (!DupWalk(pfad, liste, beobachter, besuche)) return false;
            continue;
        }
        // Empty files are left out because they would all be identical to one another.
        if (!S_ISREG(st.st_mode) || st.st_size <= 0 || DupVersteckt(name.c_str())) continue;
        if (!pv::browser::search::Endungerlaubt(pv::browser::search::Grossendung(name))) continue;
        Duplikateintrag e;
        e.Pfad = pfad;
        if (pv::files::PathToSpec(pfad, e.Dateispec) != noErr) continue;
        e.Groesse = UInt64(st.st_size);
        // Device and inode together identify the file itself, whatever its name; Identischesuchen
        // uses them to recognise two names of one file.
        e.Geraet = UInt64(st.st_dev);
        e.Knoten = UInt64(st.st_ino);
        liste.push_back(std::move(e));
        // Reported at each hundredth file only; Kandidatensammeln sends the exact total at the
        // end.
        if (liste.size() % 100 == 0) beobachter.Zaehler(kDupGesammelt, SInt64(liste.size()));
    }
    return true;
}

}  // namespace

bool Kandidatensammeln(const std::string& ordner, Duplikatliste& liste, Duplikatbeobachter& beobachter) {
    pv::browser::search::Ignorelistenbauen();
    pv::browser::search::Ordnerbesuche besuche;
    const bool fertig = DupWalk(ordner, liste, beobachter, besuche);
    beobachter.Zaehler(kDupGesammelt, SInt64(liste.size()));
    return fertig;
}

// Finds the folder by its directory id alone. An id that leads to no path is not a cancellation:
// the list stays as it was and the answer is true.
bool Kandidatensammeln(SInt16, SInt32 dirID, Duplikatliste& liste, SInt32& anzahl, Duplikatbeobachter& beobachter,
                       bool& abgebrochen) {
    std::string ordner;
    abgebrochen = false;
    if (pv::files::DirIDToPath(dirID, ordner) != noErr) {
        anzahl = SInt32(liste.size());
        return true;
    }
    abgebrochen = !Kandidatensammeln(ordner, liste, beobachter);
    anzahl = SInt32(liste.size());
    return !abgebrochen;
}

namespace pv::browser::duplicates {

// Sizes are compared first, so most different files are told apart without reading them. Sets up
// its own two blocks, unlike the search, which uses one pair of buffers for all its comparisons.
bool Gleicherinhalt(const std::string& a, const std::string& b) {
    std::vector<UInt8> pa(kDupBlock), pb(kDupBlock);
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 || sa.st_size != sb.st_size) return false;
    return DupGleich(a, b, pa, pb);
}

SInt32 Identischesuchen(Duplikatliste& liste, Duplikatbeobachter& beobachter, bool& abgebrochen) {
    abgebrochen = false;
    beobachter.Schrittfertig(kDupSchrittsammeln);
    // Sizes shared by two or more candidates.
    std::unordered_map<UInt64, SInt32> proGroesse;
    // A file whose size occurs once cannot have a duplicate, so counting sizes removes it without
    // opening it.
    for (const Duplikateintrag& e : liste) ++proGroesse[e.Groesse];
    SInt64 marken = 0;
    for (Duplikateintrag& e : liste) {
        e.Gleichgross = proGroesse[e.Groesse] > 1;
        if (e.Gleichgross && ++marken % 100 == 0) {
            beobachter.Zaehler(kDupGleichgross, marken);
            // The comma sets the caller's flag and then returns 0; the cancelled exits below work
            // the same way.
            if (beobachter.Abgebrochen()) return abgebrochen = true, 0;
        }
    }
    beobachter.Zaehler(kDupGleichgross, marken);
    liste.erase(std::remove_if(liste.begin(), liste.end(), [](const Duplikateintrag& e) { return !e.Gleichgross; }),
                liste.end());
    beobachter.Schrittfertig(kDupSchrittgroessen);
    for (Duplikateintrag& e : liste) {
        e.Erledigt = false;
        e.Gruppe = -1;
        e.Inhalt.clear();
    }

    // One pass per size, in list order of the sizes' first candidates.
    std::map<UInt64, std::vector<std::size_t>> klassen;
    // The map sorts by size, so the order in which sizes first appear in the list is kept here.
    // Every class has at least two members, because single sizes were removed above.
    std::vector<UInt64> reihenfolge;
    for (std::size_t i = 0; i < liste.size(); ++i) {
        auto& k = klassen[liste[i].Groesse];
        if (k.empty()) reihenfolge.push_back(liste[i].Groesse);
        k.push_back(i);
    }
    std::vector<UInt8> pa(kDupBlock), pb(kDupBlock);
    SInt64 gelesen = 0;
    SInt32 gruppen = 0;
    // Provisional numbers start at 1 and follow the order of discovery; -1 stands for no
    // duplicate.
    std::vector<SInt32> ergebnis(liste.size(), -1);  // provisional group per candidate
    std::vector<std::size_t> vertreter;              // first member of each provisional group
    auto teile = [&](const std::vector<std::size_t>& menge) {
        // Greedy: each candidate not yet placed against the later ones, byte
        // by byte. Two names of one file are never a pair.
        std::vector<bool> platziert(menge.size(), false);
        // Content equality carries over, so a file placed with an earlier one needs no comparisons
        // of its own. With A = C and B = D, A takes C into the first group, B then takes D into
        // the second.
        for (std::size_t a = 0; a < menge.size(); ++a) {
            if (platziert[a]) continue;
            const Duplikateintrag& h = liste[menge[a]];
            bool treffer = false;
            for (std::size_t b = a + 1; b < menge.size(); ++b) {
                if (platziert[b]) continue;
                if (beobachter.Abgebrochen()) return false;
                const Duplikateintrag& l = liste[menge[b]];
                // When a real copy exists beside two names of one file, the copy joins the first
                // name and the second name stays without a group.
                if (l.Geraet == h.Geraet && l.Knoten == h.Knoten) continue;
                if (!DupGleich(h.Pfad, l.Pfad, pa, pb)) continue;
                if (!treffer) {
                    treffer = true;
                    vertreter.push_back(menge[a]);
                    ergebnis[menge[a]] = SInt32(vertreter.size());
                    beobachter.Zaehler(kDupGruppen, SInt64(vertreter.size()));
                }
                platziert[b] = true;
                ergebnis[menge[b]] = ergebnis[menge[a]];
            }
        }
        return true;
    };
    for (UInt64 groesse : reihenfolge) {
        const std::vector<std::size_t>& klasse = klassen[groesse];
        if (beobachter.Abgebrochen()) return abgebrochen = true, 0;
        for (std::size_t i : klasse) liste[i].Erledigt = true;
        gelesen += SInt64(klasse.size());
        beobachter.Zaehler(kDupGelesen, gelesen);
        // For two files a checksum would read both completely where a comparison can stop at the
        // first difference; for files up to 4096 bytes the head would already be the whole file.
        if (klasse.size() == 2 || groesse <= kDupKopf) {
            if (!teile(klasse)) return abgebrochen = true, 0;
            continue;
        }
        // More than two files: first block, then a checksum of the whole,
        // before the byte comparison.
        std::map<std::string, std::vector<std::size_t>> nachKopf;
        // A file whose head cannot be read enters no set and so ends without a group.
        for (std::size_t i : klasse) {
            std::string kopf;
            if (DupKopf(liste[i].Pfad, kopf)) nachKopf[kopf].push_back(i);
        }
        for (auto& [kopf, menge] : nachKopf) {
            if (menge.size() < 2) continue;
            if (menge.size() == 2) {
                if (!teile(menge)) return abgebrochen = true, 0;
                continue;
            }
            std::map<UInt64, std::vector<std::size_t>> nachSumme;
            for (std::size_t i : menge) {
                if (beobachter.Abgebrochen()) return abgebrochen = true, 0;
                UInt64 summe = 0;
                if (DupPruefsumme(liste[i].Pfad, groesse, pa, summe)) nachSumme[summe].push_back(i);
            }
            // Equal checksums only select candidates; teile still compares every byte, so a chance
            // match of sums makes no group.
            for (auto& [summe, gleiche] : nachSumme)
                if (gleiche.size() > 1 && !teile(gleiche)) return abgebrochen = true, 0;
        }
    }
    // Groups numbered in list order of their first members.
    std::vector<SInt32> nummer(vertreter.size() + 1, 0);
    // The head and checksum maps run in key order, so provisional numbers need not follow the
    // list. Entries numbered 2, 1, 2, 1 become 1, 2, 1, 2. The result runs from 1 to gruppen
    // without gaps.
    for (std::size_t i = 0; i < liste.size(); ++i) {
        const SInt32 g = ergebnis[i];
        if (g > 0 && nummer[std::size_t(g)] == 0) nummer[std::size_t(g)] = ++gruppen;
    }
    for (std::size_t i = 0; i < liste.size(); ++i)
        liste[i].Gruppe = ergebnis[i] > 0 ? nummer[std::size_t(ergebnis[i])] : -1;
    beobachter.Schrittfertig(kDupSchrittlesen);
    beobachter.Schrittfertig(kDupSchrittfertig);
    return gruppen;
}

std::vector<UInt8> Histogrammaus32bit(const UInt8* pixel, SInt32 zeilenbytes) {
    std::vector<UInt32> zaehler(kHistogrammbins, 0);
    for (SInt32 y = 0; y < kFingerseite; ++y) {
        // Rows are found through zeilenbytes, which may be larger than the visible width times 4.
        // The picture must have at least kFingerseite rows and columns.
        const UInt8* p = pixel + std::size_t(y) * std::size_t(zeilenbytes);
        // Each colour is cut to 8 levels, giving 512 bins, and alpha is left out. With the bytes
        // in the order alpha, red, green, blue, a pixel of red 0, green 128, blue 255 goes to 7 *
        // 64 + 4 * 8 + 0 = 480.
        for (SInt32 x = 0; x < kFingerseite; ++x, p += 4)
            ++zaehler[std::size_t((p[3] / 32) * 64 + (p[2] / 32) * 8 + p[1] / 32)];
    }
    const UInt32 hoechster = *std::max_element(zaehler.begin(), zaehler.end());
    std::vector<UInt8> bins(kHistogrammbins, 0);
    if (hoechster == 0) return bins;
    // Scaled so that the fullest bin is 255: with 40000 there, a bin of 10000 becomes 63. The
    // product is formed in 64 bits and rounded down.
    for (std::size_t i = 0; i < bins.size(); ++i) bins[i] = UInt8(UInt64(zaehler[i]) * 255 / hoechster);
    return bins;
}

namespace {
double DupSummeabstand(const std::vector<UInt8>& a, const std::vector<UInt8>& b) {
    // Sums over the shorter length, so an empty fingerprint would be at distance 0 from
    // everything; Aehnlichesuchen removes such entries before grouping.
    const std::size_t n = std::min(a.size(), b.size());
    UInt64 summe = 0;
    for (std::size_t i = 0; i < n; ++i) summe += UInt64(std::abs(int(a[i]) - int(b[i])));
    return double(summe);
}
}  // namespace

double Histogrammabstand(const std::vector<UInt8>& a, const std::vector<UInt8>& b) {
    // Summed differences of 500 give a distance of 10, the scale on which the tolerance is
    // compared.
    return DupSummeabstand(a, b) / 50.0;
}

double Thumbnailabstand(const std::vector<UInt8>& a, const std::vector<UInt8>& b) {
    // Thumbnails have far more values than histograms, hence the larger divisor: summed
    // differences of 240000 give a distance of 10.
    return DupSummeabstand(a, b) / 24000.0;
}

SInt32 Aehnlichegruppieren(Duplikatliste& liste, bool thumbnails, double toleranz, Duplikatbeobachter& beobachter,
                           bool& abgebrochen) {
    abgebrochen = false;
    for (Duplikateintrag& e : liste) {
        e.Erledigt = false;
        e.Gruppe = -1;
    }
    SInt32 g = 1, gefunden = 0;
    for (std::size_t p = 0; p < liste.size(); ++p) {
        beobachter.Zaehler(kAehnlichKandidat, SInt64(p + 1));
        bool treffer = false;
        for (std::size_t l = p + 1; l < liste.size(); ++l) {
            // Skips later entries that already have a group, but p itself may have one and then
            // moves to the new group. If A is like B and B like C but A is not like C, A and B get
            // 1, then B and C get 2, and A is left alone in group 1.
            if (liste[l].Gruppe != -1) continue;
            const double abstand = thumbnails ? Thumbnailabstand(liste[p].Inhalt, liste[l].Inhalt)
                                              : Histogrammabstand(liste[p].Inhalt, liste[l].Inhalt);
            // A distance equal to the tolerance still counts as alike.
            if (abstand > toleranz) continue;
            liste[p].Gruppe = g;
            liste[l].Gruppe = g;
            if (!treffer) {
                treffer = true;
                beobachter.Zaehler(kAehnlichGruppen, ++gefunden);
                if (beobachter.Abgebrochen()) return abgebrochen = true, 0;
            }
        }
        // Goes up only after a match, so no number is left out and g - 1 is the count of groups
        // given.
        if (treffer) ++g;
    }
    beobachter.Schrittfertig(kAehnlichSchrittfertig);
    return g - 1;
}

namespace {

// The picture's fingerprint from its 32-bit pixels (bytes alpha, red, green,
// blue): the grey thumbnail fitted into 200 x 200 on white, or the histogram
// of the picture stretched to 200 x 200 (in grey, fitted on white, with
// `grau`).
std::vector<UInt8> DupFingerabdruck(const UInt8* basis, SInt32 zeilenbytes, SInt32 breite, SInt32 hoehe,
                                    bool mehrspeicher, bool grau) {
    using namespace pv::browser::duplicates;
    constexpr SInt32 s = kFingerseite;
    // The weights add up to 100, so white stays exactly 255 and black 0.
    auto grauwert = [](const UInt8* p) { return UInt8((p[1] * 30 + p[2] * 59 + p[3] * 11) / 100); };
    auto pixel = [&](SInt32 x, SInt32 y) { return basis + std::size_t(y) * std::size_t(zeilenbytes) + 4 * std::size_t(x); };
    // The fit rectangle: the picture centred in 200 x 200, keeping its
    // proportions.
    SInt32 fw = s, fh = s;
    // The longer side fills 200 and the other follows: 6000 x 4000 gives 200 x 133, starting at fy
    // = (200 - 133) / 2 = 33. At least 1 is kept, since 30000 x 100 would give a height of 0 and a
    // division by zero below.
    if (breite >= hoehe) fh = std::max<SInt32>(1, SInt32(SInt64(s) * hoehe / std::max<SInt32>(1, breite)));
    else fw = std::max<SInt32>(1, SInt32(SInt64(s) * breite / std::max<SInt32>(1, hoehe)));
    const SInt32 fx = (s - fw) / 2, fy = (s - fh) / 2;
    if (mehrspeicher) {
        std::vector<UInt8> grauthumb(kThumbnailbytes, 255);
        // Takes the nearest source pixel without averaging. As x stays below fw, x * breite / fw
        // stays below breite, so no pixel outside the picture is read. The border around the
        // picture keeps its 255.
        for (SInt32 y = 0; y < fh; ++y)
            for (SInt32 x = 0; x < fw; ++x)
                grauthumb[std::size_t((fy + y) * s + fx + x)] =
                    grauwert(pixel(SInt32(SInt64(x) * breite / fw), SInt32(SInt64(y) * hoehe / fh)));
        return grauthumb;
    }
    std::vector<UInt8> bild(std::size_t(s) * s * 4, 255);
    if (grau) {
        std::vector<UInt8> gestreckt(std::size_t(s) * s);
        for (SInt32 y = 0; y < s; ++y)
            for (SInt32 x = 0; x < s; ++x)
                gestreckt[std::size_t(y * s + x)] = grauwert(pixel(SInt32(SInt64(x) * breite / s), SInt32(SInt64(y) * hoehe / s)));
        // Goes through the stretched grey copy, not the source. The row is divided before it is
        // multiplied by s, which keeps it whole: with fh = 133, row 66 reads row 66 * 200 / 133 =
        // 99. The white border is counted in the histogram too.
        for (SInt32 y = 0; y < fh; ++y)
            for (SInt32 x = 0; x < fw; ++x) {
                const UInt8 v = gestreckt[std::size_t(SInt64(y) * s / fh * s + SInt64(x) * s / fw)];
                UInt8* z = &bild[4 * std::size_t((fy + y) * s + fx + x)];
                z[1] = z[2] = z[3] = v;
            }
    } else {
        // Stretched without a border, so the proportions of the picture have no part in its colour
        // histogram.
        for (SInt32 y = 0; y < s; ++y)
            for (SInt32 x = 0; x < s; ++x)
                std::memcpy(&bild[4 * std::size_t(y * s + x)], pixel(SInt32(SInt64(x) * breite / s), SInt32(SInt64(y) * hoehe / s)), 4);
    }
    return Histogrammaus32bit(bild.data(), s * 4);
}

}  // namespace

SInt32 Aehnlichesuchen(Duplikatliste& liste, bool mehrspeicher, bool grau, double toleranz,
                       Duplikatbeobachter& beobachter, bool& abgebrochen, bool& speichermangel) {
    abgebrochen = speichermangel = false;
    beobachter.Schrittfertig(kDupSchrittsammeln);
    Parameterrec* p = G_origingParameterPtr;
    SInt64 fertig = 0;
    for (Duplikateintrag& e : liste) {
        if (beobachter.Abgebrochen()) return abgebrochen = true, 0;
        const SInt32 xmp = p ? p->Openxmp : 0;
        // Set to 0 just for the loading call and put back right after it, before any of the exits
        // below, so the user's setting survives a cancelled search.
        if (p) p->Openxmp = 0;
        Bildrec* bild = nullptr;
        const bool offen = Bildladen(1, bild, true, e.Dateispec, false, 1, false, true, 400, 400, false, nullptr, nullptr);
        if (p) p->Openxmp = xmp;
        if (offen && bild) {
            if (bild->Bildtiefe != 32) Pixmapnach32bit(bild, false, 0, 1);
            if (bild->Bildtiefe == 32 && bild->Bildgworld && bild->Bildbreite > 0 && bild->Bildhoehe > 0) {
                bool mangel = false;
                try {
                    // The lock ends with the try block, and so before Fensterinhaltloeschen gets
                    // the picture, also when an allocation throws.
                    pv::bridges::GWorldLock sperre(bild->Bildgworld);
                    e.Inhalt = DupFingerabdruck(reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld)),
                                                PrvGetRowBytes(bild->Bildgworld), bild->Bildbreite, bild->Bildhoehe,
                                                mehrspeicher, grau);
                } catch (const std::bad_alloc&) {
                    mangel = true;
                }
                if (mangel) {
                    pv::services::Fensterinhaltloeschen(bild);
                    // Both flags are set: abgebrochen makes the caller stop, speichermangel tells
                    // it why.
                    speichermangel = abgebrochen = true;
                    return 0;
                }
                beobachter.Fingerabdruckzeigen(e);
            }
        }
        // Goes by the pointer and not by offen, so a picture record left behind by a failed load
        // is released as well.
        if (bild) pv::services::Fensterinhaltloeschen(bild);
        beobachter.Zaehler(kAehnlichFertig, ++fertig);
    }
    // Pictures that could not be loaded or converted have no fingerprint and leave the list here.
    liste.erase(std::remove_if(liste.begin(), liste.end(), [](const Duplikateintrag& e) { return e.Inhalt.empty(); }),
                liste.end());
    beobachter.Schrittfertig(kAehnlichSchrittbilder);
    return Aehnlichegruppieren(liste, mehrspeicher, toleranz, beobachter, abgebrochen);
}

// Gives list positions in rising order, found by a pass over the whole list. They are out of date
// as soon as an entry is erased, so they are fetched anew for each use.
std::vector<std::size_t> Gruppenmitglieder(const Duplikatliste& liste, SInt32 gruppe) {
    std::vector<std::size_t> mitglieder;
    for (std::size_t i = 0; i < liste.size(); ++i)
        if (liste[i].Gruppe == gruppe) mitglieder.push_back(i);
    return mitglieder;
}

}  // namespace pv::browser::duplicates
