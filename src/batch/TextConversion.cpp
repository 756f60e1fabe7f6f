// Text file conversion and assignment files (batch codes 9 and 10).
#include "batch/TextConversion.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "batch/BatchFiles.h"
#include "batch/BatchFunctionFiles.h"
#include "batch/TargetNames.h"
#include "foundation/Alerts.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Messages.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "records/BatchRecords.h"
#include "records/Globals.h"

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr SInt16 kStringtextumwandeln = 198;   // progress title while converting
// This limits only what is kept of a list field; reading still passes over the whole field.
constexpr std::size_t kFeldmax = 255;

// The PC umlaut bytes and their Mac Roman counterparts.
constexpr UInt8 kPcumlaute[][2] = {{0x81, 0x9F}, {0x84, 0x8A}, {0x94, 0x9A}, {0x9A, 0x86},
                                   {0x8E, 0x80}, {0x99, 0x85}, {0x9E, 0xA7}};

// Binary mode keeps CR and LF as they stand, which the conversions rely on. An empty file counts
// as read and gives an empty text. `inhalt` is changed only on success.
bool Lesen(const std::string& pfad, std::string& inhalt) {
    std::ifstream ein(pfad, std::ios::binary);
    if (!ein) return false;
    std::ostringstream puffer;
    puffer << ein.rdbuf();
    if (ein.bad()) return false;
    inhalt = puffer.str();
    return true;
}

// Cuts or pads to exactly `laenge` bytes, so that the fields of a record keep their offsets: "AB"
// with 7 becomes "AB" and five blanks.
std::string Feld(std::string_view s, std::size_t laenge) {
    std::string f(s.substr(0, laenge));
    f.resize(laenge, ' ');
    return f;
}

}  // namespace

namespace pv::batch {

// An entry of 0 means that the foreign byte has no counterpart, and Zeichenumwandeln then leaves
// that byte as it is. The resource is taken in whatever length it has, so code that uses the table
// must check an index against its size.
std::string Zeichentabelle() {
    Handle h = GetResource(FourCC("page"), 128);
    if (h && *h && GetHandleSize(h) > 0) return std::string(*h, std::size_t(GetHandleSize(h)));
    std::string tabelle(256, '\0');
    for (int i = 0; i < 128; ++i) tabelle[std::size_t(i)] = char(i);
    // Latin-1 bytes equal their Unicode code points, so the index itself serves as the UTF-16
    // character. 128 to 159 are control codes there and keep the entry 0.
    for (int i = 160; i < 256; ++i) {
        const std::u16string zeichen(1, char16_t(i));
        bool verlustfrei = false;
        const std::string mac = pv::text::Utf16ToMacRoman(zeichen, '?', &verlustfrei);
        // Only a lossless single byte is entered, else the substitute '?' would look like a real
        // mapping. Byte 0xE4 (a umlaut) gets 0x8A.
        if (verlustfrei && mac.size() == 1) tabelle[std::size_t(i)] = mac[0];
    }
    return tabelle;
}

// The second character of a pair must differ from the first, so blank lines survive: CR LF CR LF
// with `zeilenende` 1 gives LF LF, and two LF in a row stay two breaks.
std::string Zeilenendenumwandeln(std::string_view text, SInt32 zeilenende) {
    std::string aus;
    aus.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != kCr && c != kLf) {
            aus.push_back(c);
            continue;
        }
        // CR, LF, CR LF and LF CR are each one line break.
        if (i + 1 < text.size() && (text[i + 1] == kCr || text[i + 1] == kLf) && text[i + 1] != c) ++i;
        if (zeilenende == 0) aus.push_back(kCr);
        else if (zeilenende == 1) aus.push_back(kLf);
        else if (zeilenende == 2) aus.append("\r\n");
    }
    return aus;
}

// Each character takes two steps: the source kind brings it to Mac Roman with CR as the line end,
// then the target kind writes it out from there, so sources and targets combine freely. The bytes
// 0x84 CR LF from kind 4 to kind 2 become 0x8A LF. Kind 0 on either side passes the byte on
// unchanged.
std::string Zeichenumwandeln(std::string_view text, SInt32 quellart, SInt32 zielart, std::string_view tabelle) {
    std::string aus;
    aus.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        UInt8 c = UInt8(text[i]);
        const bool folgtlf = i + 1 < text.size() && text[i + 1] == kLf;
        const bool folgtcr = i + 1 < text.size() && text[i + 1] == kCr;
        switch (quellart) {
            case 1:
                // CR is handled ahead of the table, so that no table entry can alter a line end.
                // An LF after it belongs to the same break and is skipped.
                if (c == UInt8(kCr)) {
                    if (folgtlf) ++i;
                } else if (c < tabelle.size() && tabelle[c] != 0) {
                    c = UInt8(tabelle[c]);
                }
                break;
            case 2:
                if (c == UInt8(kLf)) c = UInt8(kCr);
                break;
            case 3:
                if (c == UInt8(kLf)) {
                    c = UInt8(kCr);
                    // This kind ends its lines with LF CR, so a CR after the LF would otherwise
                    // come out as a second break.
                    if (folgtcr) ++i;
                }
                break;
            case 4:
                if (c == UInt8(kCr)) {
                    if (folgtlf) ++i;
                } else {
                    for (const auto& paar : kPcumlaute)
                        if (c == paar[0]) {
                            c = paar[1];
                            // Without this stop a byte could be mapped twice: 0x94 becomes 0x9A,
                            // which is the source byte of the next pair and would go on to 0x86.
                            break;
                        }
                }
                break;
            default:
                break;
        }
        switch (zielart) {
            case 1:
                // Zero is not looked up, since 0 entries in the table mark gaps and not
                // characters.
                if (c != 0) {
                    // The table is read backwards here: the index of the first entry holding the
                    // Mac Roman byte is the foreign byte, so 0x8A gives 0xE4 with the built-in
                    // table. A byte that is not found goes out unchanged. The limit of 256 matters
                    // for a longer resource, where an index would not fit into a byte.
                    const std::size_t index = tabelle.find(char(c));
                    if (index != std::string_view::npos && index < 256) c = UInt8(index);
                }
                aus.push_back(char(c));
                if (c == UInt8(kCr)) aus.push_back(kLf);
                break;
            case 2:
                aus.push_back(c == UInt8(kCr) ? kLf : char(c));
                break;
            case 3:
                if (c == UInt8(kCr)) aus.append("\n\r");
                else aus.push_back(char(c));
                break;
            case 4:
                for (const auto& paar : kPcumlaute)
                    if (c == paar[1]) {
                        c = paar[0];
                        break;
                    }
                aus.push_back(char(c));
                if (c == UInt8(kCr)) aus.push_back(kLf);
                break;
            default:
                aus.push_back(char(c));
                break;
        }
    }
    return aus;
}

// The parts add up to kZuordnungssatz: 7 + 16 + 234 + 4 + 8664 + 6 + 2 = 8933. The file data thus
// start at offset 261 and field 4 at offset 8925 of a record. Field 2 is not stored, as it only
// names the file the data come from.
std::string Zuordnungssatz(std::string_view feld1, std::string_view feld3, std::string_view feld4,
                           std::string_view daten) {
    std::string satz;
    satz.reserve(kZuordnungssatz);
    satz += Feld(feld1, 7);
    satz += Feld(feld3, 16);
    satz.append(234, ' ');
    // The length is given because the last byte is zero, where a plain C string would end one byte
    // short.
    satz += std::string("\x60\x02\x72\x00", 4);
    std::string teil(daten.substr(0, kZuordnungsdaten));
    teil.resize(kZuordnungsdaten, '\0');
    satz += teil;
    satz += Feld(feld4, 6);
    satz += "\r\n";
    return satz;
}

}  // namespace pv::batch

// The string parameters come in the order 2, 3, 1, 4, not in that of the line. The character
// ending a field is consumed with it: in a four-field line ending in CR LF, field 4 takes the CR,
// and the loop at the end passes the LF together with any blank lines that follow.
void Zuordnungszeilelesen(std::string_view text, std::size_t& position, std::string& feld2, std::string& feld3,
                          std::string& feld1, std::string& feld4, bool vierfelder) {
    auto feldlesen = [&](std::string& feld) {
        const std::size_t anfang = position;
        while (position < text.size() && text[position] != '\t' && text[position] != kCr && text[position] != kLf)
            ++position;
        // The cut applies to the copy alone. `position` already stands behind the whole field, so
        // the surplus is not read as the next field.
        feld.assign(text.substr(anfang, std::min(position - anfang, kFeldmax)));
        if (position < text.size()) ++position;  // the character after the field
    };
    feld1.clear();
    feld2.clear();
    feld3.clear();
    feld4.clear();
    if (vierfelder) feldlesen(feld1);
    feldlesen(feld2);
    feldlesen(feld3);
    if (vierfelder) feldlesen(feld4);
    while (position < text.size() && (text[position] == kCr || text[position] == kLf)) ++position;
}

// Returns true once the copy is written; setting its type and creator afterwards may fail without
// changing the result. An entry with a data size of 0 is turned down without an alert.
bool Textdateikonvertieren(Mfrec* mf, Mfdateirec* eintrag, const FSSpec& ziel, bool nurzeilenenden) {
    if (!eintrag || !G_origingParameterPtr) return false;
    const Parameterrec& p = *G_origingParameterPtr;
    // 2.
    if (eintrag->Datengroesse == 0) return false;
    std::string quellpfad, ordnerpfad;
    if (!pv::batch::Eintragpfad(*eintrag, quellpfad) || !pv::batch::Ordnerpfad(ziel, ordnerpfad)) {
        Systemalrtausfuehren(fnfErr, Str255(), 1);
        return false;
    }
    const std::string name = eintrag->Anzeigename.empty() ? pv::batch::Eintragname(*eintrag) : eintrag->Anzeigename.str();
    if (!pv::batch::Einzelname(name)) return false;
    // 4.
    FSSpec zielspec;
    std::string zielname;
    // The answer about an existing target may change the name, so from here on `zielname` counts
    // and not `name`.
    if (!pv::batch::Zielfreigeben(ordnerpfad, name, mf, zielspec, zielname)) return false;
    Str255 titel;
    Stringholen(kStringtextumwandeln, titel);
    Prozentdialogrec* prozent = Infodialogzeichnen(0, titel, Str255(name.substr(0, 255)), kProzentmodusstill);
    // 5., 6. The whole text is converted in memory and written under a
    // temporary name that replaces the target when complete.
    std::string text;
    if (!Lesen(quellpfad, text)) {
        Infodialogloeschen(prozent);
        Systemalrtausfuehren(ioErr, Str255(), 1);
        return false;
    }
    // Batchtextconversion packs two kinds: bits 8 to 15 hold the source and the low byte the
    // target, so 0x0402 converts from kind 4 to kind 2.
    const std::string aus = nurzeilenenden
                                ? pv::batch::Zeilenendenumwandeln(text, p.Batchlineendings)
                                : pv::batch::Zeichenumwandeln(text, (p.Batchtextconversion >> 8) & 0xFF,
                                                              p.Batchtextconversion & 0xFF, pv::batch::Zeichentabelle());
    const OSErr status = pv::batch::Dateischreibenundbenennen(ordnerpfad, zielname, aus, true);
    // The dialog goes before the status is looked at, so that neither outcome leaves it open.
    Infodialogloeschen(prozent);
    if (status != noErr) {
        Systemalrtausfuehren(status, Str255(), 1);
        return false;
    }
    FSSpec geschrieben;
    if (pv::files::PathToSpec(ordnerpfad + "/" + zielname, geschrieben) == noErr) {
        FInfo info{};
        if (FSpGetFInfo(&geschrieben, &info) == noErr) {
            info.fdCreator = eintrag->Creator;
            info.fdType = eintrag->Dateityp;
            // With both codes zero the entry has nothing to pass on, and the new file keeps what
            // it has.
            if (eintrag->Creator != 0 || eintrag->Dateityp != 0) FSpSetFInfo(&geschrieben, &info);
        }
    }
    return true;
}

// Collects all records in memory, in the order of the list, before the target is asked about or
// written. A line whose file cannot be opened is reported and left out, and the list goes on.
bool Zuordnungsdateierzeugen(Mfdateirec* eintrag, const FSSpec& ziel, Mfrec* mf) {
    if (!eintrag) return false;
    std::string listenpfad, ordnerpfad;
    std::string liste;
    if (!pv::batch::Eintragpfad(*eintrag, listenpfad) || !pv::batch::Ordnerpfad(ziel, ordnerpfad) ||
        !Lesen(listenpfad, liste)) {
        Systemalrtausfuehren(ioErr, Str255(), 1);
        return false;
    }
    const std::string listenordner = listenpfad.substr(0, listenpfad.rfind('/'));
    std::string ausgabe;
    std::size_t position = 0;
    std::string feld1, feld2, feld3, feld4;
    while (position < liste.size()) {
        const std::size_t vorher = position;
        Zuordnungszeilelesen(liste, position, feld2, feld3, feld1, feld4, true);
        // Guards the loop: a pass that did not advance would repeat for ever.
        if (position == vorher) break;
        if (feld1.empty() && feld2.empty() && feld3.empty() && feld4.empty()) continue;
        // The named file must be a file of the list's own folder.
        std::string daten;
        bool geoeffnet = pv::batch::Einzelname(feld2);
        if (geoeffnet) {
            std::ifstream ein(listenordner + "/" + feld2, std::ios::binary);
            geoeffnet = bool(ein);
            if (geoeffnet) {
                // At most the first 8664 bytes are read. A shorter file ends the read early, but
                // gcount still tells how much came in: 1000 bytes leave `daten` at 1000, and
                // Zuordnungssatz fills the other 7664 with zeros.
                daten.resize(pv::batch::kZuordnungsdaten);
                ein.read(daten.data(), std::streamsize(daten.size()));
                daten.resize(std::size_t(std::max<std::streamsize>(ein.gcount(), 0)));
            }
        }
        if (!geoeffnet) {
            Systemalrtausfuehren(fnfErr, Str255(feld2.substr(0, 255)), 1);
            continue;
        }
        ausgabe += pv::batch::Zuordnungssatz(feld1, feld3, feld4, daten);
    }
    // A ZUORD.DAT already there (the user's, or an earlier run's) is asked
    // about: kept, replaced or written beside it under another name.
    FSSpec zielspec;
    std::string zielname;
    if (!pv::batch::Zielfreigeben(ordnerpfad, "ZUORD.DAT", mf, zielspec, zielname)) return false;
    const OSErr status = pv::batch::Dateischreibenundbenennen(ordnerpfad, zielname, ausgabe, true);
    if (status != noErr) {
        Systemalrtausfuehren(status, Str255(zielname.substr(0, 255)), 1);
        return false;
    }
    FSSpec datei;
    if (pv::files::PathToSpec(ordnerpfad + "/" + zielname, datei) == noErr) {
        FInfo info{};
        if (FSpGetFInfo(&datei, &info) == noErr) {
            info.fdCreator = FourCC("TEXT");
            info.fdType = FourCC("TEXT");
            FSpSetFInfo(&datei, &info);
        }
    }
    return false;
}
