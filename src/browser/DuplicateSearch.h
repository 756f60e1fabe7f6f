// Searching for duplicate files in a browser's folder tree: files with
// identical contents, or images that look alike. The searches number the
// groups of duplicates they find; the result dialog (DuplicateDialog.h)
// then goes through them.
//
// Sizes are full 64-bit lengths. Identical contents are decided by reading
// the files as streams, never whole into memory: files of one size are first
// told apart by their first block and a checksum of the whole, and every
// group is confirmed byte by byte. Empty files, hidden files, symbolic links
// and anything but regular files are never candidates; a folder reached a
// second time (a bind mount or a loop) is not walked again; two names of
// one file (hard links) are never a pair.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

// Runs the settings dialog and, after OK, the chosen search over the
// browser's folder and the result dialog; afterwards the browser reads its
// folder again.
void Browsersearchdouble(Browserrec* browser);

// One candidate file.
struct Duplikateintrag {
    std::string Pfad;            // POSIX path
    FSSpec Dateispec{};
    UInt64 Groesse = 0;          // data fork length
    bool Gleichgross = false;    // another candidate has the same size
    std::vector<UInt8> Inhalt;   // similar images: the fingerprint
    SInt32 Gruppe = -1;          // group from 1; -1 = in no group
    bool Erledigt = false;
    UInt64 Geraet = 0, Knoten = 0;  // the file's device and inode
};
using Duplikatliste = std::vector<Duplikateintrag>;

// What a search shows while it runs and how it learns of a cancel. The
// default does nothing and never cancels.
class Duplikatbeobachter {
public:
    virtual ~Duplikatbeobachter() = default;
    // A counter item of the progress dialog.
    virtual void Zaehler(SInt16 item, SInt64 wert) { (void)item, (void)wert; }
    // A step done: its item gets the check mark.
    virtual void Schrittfertig(SInt16 item) { (void)item; }
    // True once the user cancelled; polled in every loop.
    virtual bool Abgebrochen() { return false; }
    // The similar-image search shows each fingerprint as it is made.
    virtual void Fingerabdruckzeigen(const Duplikateintrag& eintrag) { (void)eintrag; }
};

// Adds every file of the folder tree to the list (in walk order; the
// caller's list is appended to). Ignore lists 1, 2 and 3 are built first.
// False when cancelled.
bool Kandidatensammeln(const std::string& ordner, Duplikatliste& liste, Duplikatbeobachter& beobachter);
bool Kandidatensammeln(SInt16 volume, SInt32 dirID, Duplikatliste& liste, SInt32& anzahl,
                       Duplikatbeobachter& beobachter, bool& abgebrochen);

namespace pv::browser::duplicates {

// True when the two files hold the same bytes, read side by side in blocks;
// false too when either cannot be read or their sizes differ.
bool Gleicherinhalt(const std::string& a, const std::string& b);

// Identical contents over a collected list: candidates without a partner of
// equal size leave the list, the others get groups 1..N. Returns N (0 when
// cancelled).
SInt32 Identischesuchen(Duplikatliste& liste, Duplikatbeobachter& beobachter, bool& abgebrochen);

// Fingerprints: the 512-bin colour histogram of a 200 x 200 picture (bytes
// alpha, red, green, blue per pixel), scaled so that its fullest bin is
// 255; and the distances between two histograms and two 40,000-byte grey
// thumbnails.
inline constexpr SInt32 kFingerseite = 200;
inline constexpr SInt32 kHistogrammbins = 512;
inline constexpr SInt32 kThumbnailbytes = kFingerseite * kFingerseite;
std::vector<UInt8> Histogrammaus32bit(const UInt8* pixel, SInt32 zeilenbytes);
double Histogrammabstand(const std::vector<UInt8>& a, const std::vector<UInt8>& b);
double Thumbnailabstand(const std::vector<UInt8>& a, const std::vector<UInt8>& b);

// Groups candidates whose fingerprints lie within the tolerance, each
// candidate in list order against every later one still without a group.
// Returns the number of groups; a group can be left with one member.
SInt32 Aehnlichegruppieren(Duplikatliste& liste, bool thumbnails, double toleranz, Duplikatbeobachter& beobachter,
                           bool& abgebrochen);

// Similar images: opens each candidate silently at up to 400 x 400 and keeps
// its fingerprint (a grey thumbnail with `mehrspeicher`, else the histogram,
// of the grey picture with `grau`); candidates that do not open leave the
// list. Then groups them. Returns the number of groups (0 when cancelled;
// `speichermangel` when a fingerprint could not be had).
SInt32 Aehnlichesuchen(Duplikatliste& liste, bool mehrspeicher, bool grau, double toleranz,
                       Duplikatbeobachter& beobachter, bool& abgebrochen, bool& speichermangel);

// The members of group `gruppe` in list order (indexes into the list).
std::vector<std::size_t> Gruppenmitglieder(const Duplikatliste& liste, SInt32 gruppe);

}  // namespace pv::browser::duplicates
