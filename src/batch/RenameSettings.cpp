// Rename pattern files (see RenameSettings.h).
#include "batch/RenameSettings.h"

#include <algorithm>
#include <cstring>

#include "batch/RenameDialog.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"

namespace {

// One stored field: an integer of the preference record or a string of the
// preference string table. `optional` marks the fields a file may lack;
// `bigendian` the ones that are big-endian in every older file too.
struct Renamefeld {
    // Pointer to the integer member; null marks a text field, and then `text` is the index into
    // the string table. Reader and writer both branch on this alone.
    SInt32 Parameterrec::*zahl;
    SInt16 text;  // string number when zahl is null
    bool optional;
    bool bigendian;
};

constexpr Renamefeld Z(SInt32 Parameterrec::*f, bool opt = false, bool be = false) { return {f, -1, opt, be}; }
constexpr Renamefeld T(SInt16 n, bool opt = false) { return {nullptr, n, opt, false}; }

// The file's fields in order, after the four header characters.
constexpr Renamefeld kRenamefelder[] = {
    Z(&Parameterrec::Renamechangeindex), Z(&Parameterrec::Renameaddindex), Z(&Parameterrec::Renameindexoffset),
    Z(&Parameterrec::Renamedigits), Z(&Parameterrec::Renamestep), Z(&Parameterrec::Renamewhere),
    Z(&Parameterrec::Renameremoveexistingindex), Z(&Parameterrec::Renamesubtractindex),
    Z(&Parameterrec::Renameseparator), Z(&Parameterrec::Renamewhere), T(44), Z(&Parameterrec::Renameresetindex),
    Z(&Parameterrec::Renameremoveindexwhere), Z(&Parameterrec::Renamechangename), T(16),
    Z(&Parameterrec::Renameaddbeforename), T(50), Z(&Parameterrec::Renameaddaftername), T(51),
    Z(&Parameterrec::Renameadddate), Z(&Parameterrec::Renamedatekind), T(18), Z(&Parameterrec::Renamedatewhere),
    Z(&Parameterrec::Renameaddspace), T(25), Z(&Parameterrec::Renamemakeunixcompatible),
    Z(&Parameterrec::Renameclassiccompatible), Z(&Parameterrec::Renamewindowscompatible),
    Z(&Parameterrec::Renameuppercase), Z(&Parameterrec::Renamelowercase), Z(&Parameterrec::Renamemakefirstuppercase),
    Z(&Parameterrec::Renamewordcase), Z(&Parameterrec::Renameremovestring), T(38),
    Z(&Parameterrec::Renamechangeextension), T(17), Z(&Parameterrec::Renamechangeextensionkind),
    Z(&Parameterrec::Renameaddtimecode), Z(&Parameterrec::Renamefilesfolders), Z(&Parameterrec::Renamereplace),
    T(56), T(57), Z(&Parameterrec::Renameunixupperandlower),
    // From here on a field is read only while the file reaches it.
    Z(&Parameterrec::Renameresetindexontimechange, true), Z(&Parameterrec::Renameremovemoredigits, true),
    Z(&Parameterrec::Renameremovecharrangebegin, true), Z(&Parameterrec::Renameremovecharrangeend, true),
    Z(&Parameterrec::Renameremovecharrangebegin1, true), Z(&Parameterrec::Renameremovecharrangebegin2, true),
    Z(&Parameterrec::Renameremovecharrangeend1, true), Z(&Parameterrec::Renameremovecharrangeend2, true),
    Z(&Parameterrec::Renametitlecase, true), Z(&Parameterrec::Renamesentencecase, true),
    Z(&Parameterrec::Renameuseglobalindex, true), Z(&Parameterrec::Renameglobalindex, true),
    Z(&Parameterrec::Renamelabelbyextension, true, true), Z(&Parameterrec::Renamelabelkind1, true, true),
    Z(&Parameterrec::Renamelabelkind2, true, true), Z(&Parameterrec::Renamelabelkind3, true, true),
    Z(&Parameterrec::Renamelabelkind4, true, true), Z(&Parameterrec::Renamelabelkind5, true, true),
    Z(&Parameterrec::Renamelabelkind6, true, true), Z(&Parameterrec::Renamelabelcasesensitive, true, true),
    T(90, true), T(91, true), T(92, true), T(93, true), T(94, true), T(95, true),
};

// Length of the "ppc " mark, which the reader skips before the first field.
constexpr std::size_t kRenamekopf = 4;
// Stored size of a text: one length byte and 255 bytes of room, whatever the text's real length.
constexpr std::size_t kRenametext = 256;

// Most significant byte first: 00 00 01 02 gives 258. Widening each byte before the shift keeps
// the top one from running into a sign bit.
std::uint32_t Renamegross(const std::uint8_t* b) {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}
// Least significant byte first: 02 01 00 00 gives 258.
std::uint32_t Renameklein(const std::uint8_t* b) {
    return (std::uint32_t(b[3]) << 24) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[1]) << 8) | b[0];
}

}  // namespace

namespace pv::batch {

// Walks the same table as Renamemusterlesen, so the order of the table is the file format: a field
// moved or inserted in the middle would shift all that follow in existing files. The result has a
// fixed size: 4 header bytes, 53 integers and 16 texts, 4312 bytes in all.
std::vector<std::uint8_t> Renamemusterbytes(const Parameterrec& p, const Prefstrrec& s) {
    std::vector<std::uint8_t> b;
    b.reserve(kRenamedateilaenge);
    for (char c : {'p', 'p', 'c', ' '}) b.push_back(std::uint8_t(c));
    for (const Renamefeld& f : kRenamefelder) {
        if (f.zahl) {
            const std::uint32_t v = std::uint32_t(p.*f.zahl);
            // Writes the top byte first whatever the machine's own order, matching what the reader
            // assumes after a "ppc " header. Negative values go out as their two's complement
            // bits.
            for (int shift = 24; shift >= 0; shift -= 8) b.push_back(std::uint8_t(v >> shift));
        } else {
            // The whole record: the length byte, the text and what lies behind it.
            const Str255& t = s.str[f.text];
            b.push_back(std::uint8_t(t.length()));
            // Characters count from 1, as byte 0 is the length. The text "ab" becomes 2, 'a', 'b'
            // and 253 zeros, so the next field starts exactly 256 bytes on.
            for (std::size_t i = 1; i < kRenametext; ++i) b.push_back(std::uint8_t(i <= std::size_t(t.length()) ? t[int(i)] : 0));
        }
    }
    return b;
}

// Overwrites the fields in place. Those before the optional part are always set, from the zeros of
// the buffer if the file is too short; optional fields the file does not reach keep their present
// values.
void Renamemusterlesen(const std::uint8_t* daten, std::size_t laenge, Parameterrec& p, Prefstrrec& s) {
    // The file as Loadrename reads it: a zeroed buffer of 10,240 bytes.
    std::vector<std::uint8_t> puffer(kRenamedateipuffer, 0);
    laenge = std::min<std::size_t>(laenge, kRenamedateipuffer);
    if (laenge && daten) std::memcpy(puffer.data(), daten, laenge);
    std::size_t pos = 0;
    bool gross = true;
    if (std::memcmp(puffer.data(), "ppc ", 4) == 0) {
        pos = kRenamekopf;
    } else {
        // Without the header the byte order is judged from the fourth integer, at offset 12, which
        // is Renamedigits. A stored 3 reads as 3 in a big-endian file, but as 50331648 in a
        // little-endian one, which is above 29 and selects the other order. A 0 looks the same
        // both ways and counts as big-endian.
        const std::uint32_t ziffern = Renamegross(puffer.data() + 12);
        gross = ziffern <= 29;
    }
    for (const Renamefeld& f : kRenamefelder) {
        // Tests only where the field begins. A file with the header that ends after the required
        // fields is 2696 bytes long, so the loop stops at Renameresetindexontimechange. A field
        // cut off in the middle is completed with zeros.
        if (f.optional && pos >= laenge) break;
        if (f.zahl) {
            const std::uint8_t* b = puffer.data() + pos;
            // The label fields are read big-endian even when the rest of the file is
            // little-endian. Renamewhere stands twice in the table, so its second copy in the file
            // decides.
            p.*f.zahl = SInt32(gross || f.bigendian ? Renamegross(b) : Renameklein(b));
            pos += 4;
        } else {
            Str255& t = s.str[f.text];
            const std::uint8_t n = puffer[pos];
            // The length comes from a single byte, so it is at most 255 and stays within the
            // stored record. Whatever lies behind the text is ignored, and `pos` moves on by the
            // full 256 bytes.
            t.assign(std::string_view(reinterpret_cast<const char*>(puffer.data() + pos + 1), n));
            pos += kRenametext;
        }
    }
}

// Turns a pattern name into a spec inside the rename support folder, for loading and saving alike.
// Names over 63 bytes are cut before they are checked.
bool Renamedateispec(const Str255& name, FSSpec& spec) {
    std::string n = name.str();
    if (n.size() > 63) n.resize(63);
    // The explicit length 3 makes the zero byte part of the forbidden set; without it the literal
    // would end after the slash. Together with the tests for "." and ".." this keeps the name to a
    // single entry of that folder.
    if (n.empty() || n == "." || n == ".." || n.find_first_of(std::string(":/\0", 3)) != std::string::npos) return false;
    FSSpec ordner;
    if (!Supportordnerda(kSupportUserDomain, ordner, kSupportRename, true)) return false;
    const OSErr e = FSMakeFSSpec(ordner.vRefNum, ordner.parID, Str255(n), &spec);
    // A file that is not there yet is accepted, since Saverename needs the spec to create it.
    return e == noErr || e == fnfErr;
}

}  // namespace pv::batch

// A bad name, a file that does not open or a failed read returns before the parser runs, so the
// current settings stay whole.
void Loadrename(DialogRef dialog, const Str255& name) {
    if (!G_origingParameterPtr || !G_prefstrptr) return;
    FSSpec spec;
    if (!pv::batch::Renamedateispec(name, spec)) return;
    SInt16 ref = 0;
    if (!Dateioeffnen(spec, ref, 0)) return;
    SInt32 laenge = 0;
    GetEOF(ref, &laenge);
    std::vector<std::uint8_t> puffer(kRenamedateipuffer, 0);
    const SInt32 lesen = std::clamp<SInt32>(laenge, 0, kRenamedateipuffer);
    // An empty file skips the read and still goes to the parser, with length 0.
    const bool gelesen = lesen == 0 || Blocklesen(ref, lesen, puffer.data(), 0);
    // Closed before the result is looked at, so both outcomes release the file.
    FSClose(ref);
    if (!gelesen) return;
    pv::batch::Renamemusterlesen(puffer.data(), std::size_t(lesen), *G_origingParameterPtr, *G_prefstrptr);
    // Kameradateienumbenennen passes no dialog; then only the settings records change.
    if (dialog) Renamesetzen(dialog, false);
}

void Saverename(DialogRef dialog, const Str255& name) {
    if (!G_origingParameterPtr || !G_prefstrptr) return;
    FSSpec spec;
    if (!pv::batch::Renamedateispec(name, spec)) {
        Systemalrtausfuehren(bdNamErr, name, 0);
        return;
    }
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(spec, 'PXVN', kRenamedateityp, ref, false, 0)) return;
    if (dialog) {
        bool geaendert = false;
        // Brings the dialog's entries into the global records first, because Renamemusterbytes
        // reads nothing else. Without a dialog the records are written as they stand.
        Renameauslesen(dialog, false, geaendert);
    }
    const std::vector<std::uint8_t> b = pv::batch::Renamemusterbytes(*G_origingParameterPtr, *G_prefstrptr);
    Blockschreiben(ref, SInt32(b.size()), b.data(), 0);
    Dateischliessen(ref);
}
