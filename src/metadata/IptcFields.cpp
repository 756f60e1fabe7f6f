/*
 * Reads, sets and extends single fields of an IPTC record, with one table, kFeld, turning a field
 * number into a record member and a kind of value. PasGetIPTCVal and PasSetIPTCVal look up the
 * same entry and branch on its kind, so a number means the same field in both directions.
 * SetFileKeyword wraps the keyword step in a full file cycle: read the metadata, change the
 * record, bring the XMP up to date, write back and release everything.
 */
#include "metadata/IptcFields.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/Alerts.h"
#include "foundation/Strings.h"
#include "metadata/FileMetadataReaders.h"
#include "codecs/Iptc.h"
#include "metadata/IptcStorage.h"
#include "metadata/XmpBridge.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Iptcmetadatenaktualisieren;

namespace {

constexpr SInt32 kFelder = 26;
constexpr std::size_t kLaengstertext = 39999;  // longer texts are not given out
constexpr SInt32 kIptcFieldsLaengstesitem = 255;
constexpr SInt32 kMeisteitems = 2000;

enum class Art { text, datum, liste, dringlichkeit, bewertung, label };

// `art` decides which member pointers are set: `text` for texts and dates, `liste` with `anzahl`
// for lists. The other kinds leave all three null, and their cases reach Urgency, Rating and Label
// directly.
struct Feld {
    Art art;
    Ptr Iptcrec::*text;
    Handle Iptcrec::*liste;
    SInt32 Iptcrec::*anzahl;
    const char* label;  // in the replace question
};

constexpr Feld T(Ptr Iptcrec::*text, const char* label) { return {Art::text, text, nullptr, nullptr, label}; }
constexpr Feld L(Handle Iptcrec::*liste, SInt32 Iptcrec::*anzahl) {
    return {Art::liste, nullptr, liste, anzahl, ""};
}
constexpr Feld A(Art art) { return {art, nullptr, nullptr, nullptr, ""}; }

// The position in this table is the field number callers pass, so an entry put in the middle would
// renumber all those after it.
constexpr Feld kFeld[kFelder] = {
    T(&Iptcrec::Caption, "Caption (XMP)"),
    T(&Iptcrec::Captionwriter, "Caption Writer (XMP)"),
    T(&Iptcrec::Headline, "Headline (XMP)"),
    T(&Iptcrec::Specialinstructions, "Special Instructions (XMP)"),
    T(&Iptcrec::Byline, "By Line (XMP)"),
    T(&Iptcrec::Bylinetitle, "By Line Title (XMP)"),
    T(&Iptcrec::Credit, "Credit (XMP)"),
    T(&Iptcrec::Source, "Source (XMP)"),
    T(&Iptcrec::Objectname, "Object Name (XMP)"),
    {Art::datum, &Iptcrec::Datecreated, nullptr, nullptr, "Date Created (XMP)"},
    T(&Iptcrec::City, "City (XMP)"),
    T(&Iptcrec::State, "State (XMP)"),
    T(&Iptcrec::Country, "Country (XMP)"),
    T(&Iptcrec::Reference, "Reference (XMP)"),
    T(&Iptcrec::Category, "Category (XMP)"),
    L(&Iptcrec::Supplementalcategories, &Iptcrec::Supplementalcategoryanzahl),
    A(Art::dringlichkeit),
    L(&Iptcrec::Keywords, &Iptcrec::Keywordanzahl),
    T(&Iptcrec::Copyright, "Copyright (XMP)"),
    T(&Iptcrec::Url, "URL (XMP)"),
    A(Art::bewertung),
    A(Art::label),
    T(&Iptcrec::Event, "Event (XMP)"),
    L(&Iptcrec::Contacts, &Iptcrec::Contactanzahl),
    T(&Iptcrec::Status, "Status (XMP)"),
    T(&Iptcrec::Location, "Location (XMP)"),
};

// Writes `s` and its terminator when the buffer holds both.
bool Geben(const std::string& s, char* ziel, std::size_t groesse) {
    // The terminator needs a byte of its own: a date of 10 characters needs a buffer of at least
    // 11.
    if (s.empty() || s.size() >= groesse) return false;
    std::memcpy(ziel, s.data(), s.size());
    ziel[s.size()] = 0;
    return true;
}

}  // namespace

bool PasGetIPTCVal(Handle iptc, SInt32 feld, char* ziel, std::size_t zielgroesse) {
    if (!ziel || zielgroesse == 0) return false;
    // Emptied first, so that every later return of false leaves an empty text behind.
    ziel[0] = 0;
    Iptcrec* r = Iptcrecholen(iptc);
    if (!r || feld < 0 || feld >= kFelder) return false;
    const Feld& f = kFeld[feld];
    switch (f.art) {
        case Art::text:
        case Art::datum: {
            std::string s = pv::iptc::Text(r->*f.text);
            if (s.size() > kLaengstertext) return false;
            // "20240131" is given as "2024-01-31"; a stored date of another length goes out
            // unchanged.
            if (f.art == Art::datum && s.size() == 8) s = s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
            return Geben(s, ziel, zielgroesse);
        }
        case Art::liste: {
            const SInt32 n = r->*f.anzahl;
            if (!(r->*f.liste) || n < 1) return false;
            // Items that would not fit with the terminator are left off.
            std::string s;
            // The first item that does not fit ends the list, even if a later one is shorter. With
            // 8 bytes, "abc" and "def" give "abc;def" (3 + 4 = 7, below 8). If the first item is
            // already too long, the text stays empty and the result is false.
            for (SInt32 i = 0; i < n; ++i) {
                const std::string item = pv::iptc::Listitem(r->*f.liste, n, i);
                const std::size_t mehr = item.size() + (i > 0 ? 1 : 0);
                if (s.size() + mehr >= zielgroesse) break;
                if (i > 0) s += ';';
                s += item;
            }
            return Geben(s, ziel, zielgroesse);
        }
        case Art::dringlichkeit:
            // -1 marks a record without urgency.
            if (r->Urgency == -1) return false;
            return Geben(std::string(1, std::to_string(r->Urgency)[0]), ziel, zielgroesse);
        case Art::bewertung:
            // A rating of 0 counts as an empty field.
            if (r->Rating < 1 || r->Rating > 5) return false;
            return Geben(std::string(1, char('0' + r->Rating)), ziel, zielgroesse);
        case Art::label:
            return Geben(r->Label.str(), ziel, zielgroesse);
    }
    return false;
}

void PasSetIPTCVal(Handle& iptc, SInt32 feld, const char* text, SInt32 laenge, bool ueberschreiben,
                   SInt32 fragemodus) {
    // The record is made before the other arguments are checked, so a call without text can still
    // leave a new record in `iptc`.
    if (!iptc && !Initiptchdl(iptc)) return;
    Iptcrec* r = Iptcrecholen(iptc);
    if (!r || !text || laenge <= 0 || feld < 0 || feld >= kFelder) return;
    const Feld& f = kFeld[feld];
    std::string wert(text, std::size_t(laenge));
    switch (f.art) {
        case Art::datum:
            // "2024-01-31" and "2024-01-31T12:00" both become "20240131". A longer text without
            // the hyphen, such as "20240131T1200", is cut to its first 8 bytes, and one below 10
            // bytes is stored as given.
            if (wert.size() == 10 || (wert.size() > 10 && wert[4] == '-'))
                wert = wert.substr(0, 4) + wert.substr(5, 2) + wert.substr(8, 2);
            else if (wert.size() > 10)
                wert.resize(8);
            [[fallthrough]];
        case Art::text: {
            // A reference, because Textsetzen has to change the pointer in the record itself. When
            // the question is answered with no, the field stays as it was.
            Ptr& ziel = r->*f.text;
            if (ziel && !ueberschreiben &&
                !Anpaueberschreiben(ziel, reinterpret_cast<const UInt8*>(wert.data()), 0, SInt32(wert.size()),
                                    fragemodus, Str255(f.label), Str255()))
                return;
            pv::iptc::Textsetzen(ziel, wert);
            return;
        }
        case Art::liste: {
            Handle& liste = r->*f.liste;
            SInt32& anzahl = r->*f.anzahl;
            // Emptied before the text is split, so a text of separators alone clears the list.
            // Neither `ueberschreiben` nor `fragemodus` plays a part here.
            pv::iptc::Listeleeren(liste, anzahl);
            std::size_t i = 0;
            // Skipping separators and spaces before each item drops empty ones: "a; b ,,c" gives
            // "a", "b" and "c".
            while (i < wert.size()) {
                while (i < wert.size() && (wert[i] == ',' || wert[i] == ';' || wert[i] == ' ')) ++i;
                if (i >= wert.size()) break;
                std::size_t ende = wert.find_first_of(",;", i);
                if (ende == std::string::npos) ende = wert.size();
                std::string item = wert.substr(i, ende - i);
                if (item.size() > std::size_t(kIptcFieldsLaengstesitem)) item.resize(std::size_t(kIptcFieldsLaengstesitem));
                if (!item.empty() && item.back() == ' ') item.pop_back();
                // Beyond the limit the loop runs on without adding, with one console line for each
                // surplus item if the setting is on.
                if (anzahl < kMeisteitems) {
                    pv::iptc::Listeanhaengen(liste, anzahl, item);
                } else if (pv::prefs::Settings().Miscverboseconsole != 0) {
                    Diagnosezeileausgeben("PV: maximum keyword count exceeded! " + std::to_string(kMeisteitems));
                }
                i = ende;
            }
            return;
        }
        case Art::dringlichkeit:
            // Only the first byte counts: "5" gives 5.
            r->Urgency = SInt32(UInt8(wert[0])) - '0';
            return;
        case Art::bewertung:
            r->Rating = SInt32(UInt8(wert[0])) - '0';
            return;
        case Art::label:
            // A label too long for a Str31 leaves the old one in place.
            if (wert.size() <= 31) r->Label = Str31(wert);
            return;
    }
}

namespace pv::metadata::detail {

bool Schlagwortehinzufuegen(Handle iptc, Ptr liste) {
    Iptcrec* rec = Iptcrecholen(iptc);
    if (!rec || !liste) return false;
    // The count, clamped to the entries the block holds.
    const std::size_t groesse = std::size_t(GetPtrSize(liste));
    if (groesse < 4) return false;
    SInt32 anzahl = 0;
    std::memcpy(&anzahl, liste, 4);  // an in-memory record: native order
    // A block of 516 bytes holds (516 - 4) / 256 = 2 entries, so a count of 5 becomes 2 and a
    // negative one 0.
    anzahl = std::clamp<SInt32>(anzahl, 0, SInt32((groesse - 4) / 256));
    static const std::string kZeichen = "\xC2\xA9";
    bool geaendert = false;
    for (SInt32 i = 0; i < anzahl; ++i) {
        const UInt8* eintrag = reinterpret_cast<const UInt8*>(liste) + 4 + std::size_t(i) * 256;
        const std::string roh(reinterpret_cast<const char*>(eintrag + 1), eintrag[0]);
        const std::string wort = pv::iptc::detail::IstUtf8(roh) ? roh : pv::text::MacRomanToUtf8(roh);
        if (wort.empty()) continue;
        bool vorhanden = false;
        // Checked against the growing list, so a word repeated within the dropped block is added
        // once.
        for (SInt32 k = 0; k < rec->Keywordanzahl && !vorhanden; ++k)
            vorhanden = Gleichohnefallundakzent(pv::iptc::Listitem(rec->Keywords, rec->Keywordanzahl, k), wort);
        if (wort.rfind("Copyright", 0) == 0) {
            pv::iptc::Textsetzen(rec->Copyright, kZeichen + wort.substr(9));
            geaendert = true;
        } else if (wort.size() > 4 && wort.rfind(kZeichen, 0) == 0) {
            // The sign takes 2 bytes, so at least 3 must follow it; anything shorter is treated as
            // an ordinary keyword.
            pv::iptc::Textsetzen(rec->Copyright, wort);
            geaendert = true;
        } else if (!vorhanden) {
            pv::iptc::Listeanhaengen(rec->Keywords, rec->Keywordanzahl, wort);
            geaendert = true;
        }
    }
    return geaendert;
}

}  // namespace pv::metadata::detail

OSErr SetFileKeyword(const Str63& name, SInt16 vRefNum, SInt32 parID, Ptr liste) {
    FSSpec datei{};
    FSMakeFSSpec(vRefNum, parID, Str255(name), &datei);
    Handle iptc = nullptr, paket = nullptr, kommentar = nullptr;
    void* xmp = nullptr;
    OSType format = 0;
    ReadFileMetadata(datei, iptc, paket, xmp, kommentar, format);
    if (kommentar) DisposeHandle(kommentar);
    // The resource fork is asked only when the file's own metadata gave no record; failing both,
    // an empty one is started.
    if (!iptc) Anparesourceauswerten(datei, iptc, 0, Str255(datei.name));
    if (!iptc) Initiptchdl(iptc);
    OSErr status = noErr;
    if (pv::metadata::detail::Schlagwortehinzufuegen(iptc, liste)) {
        // Carries the changed record into the XMP and its packet before the writer receives both.
        IPTCToXMP(xmp, iptc, paket, Str255(), 0, 0, 0);
        Str255 endung;
        Endunguppercaseholen(Str255(datei.name), endung);
        status = Iptcmetadatenaktualisieren(datei, format, endung, iptc, paket, true, false);
    }
    // Reached with or without a change. `liste` is not released here and stays with the caller.
    Exitiptchdl(iptc);
    if (xmp) XMPDispose(xmp);
    if (paket) DisposeHandle(paket);
    return status;
}
