#include "codecs/Iptc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/Alerts.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"

namespace {

using pv::iptc::detail::IstUtf8;
using pv::iptc::detail::Latin1zuutf8;
using pv::iptc::detail::Utf8zuziel;

constexpr UInt8 kIptcMarke = 0x1C;
constexpr SInt32 kKopflaenge = 5;
constexpr SInt32 kLaengstedaten = 32767;  // longest value of a standard dataset
constexpr SInt32 kLaengstesitem = 255;    // list items are cut to this
constexpr UInt8 kUtf8marke[3] = {0x1B, 0x25, 0x47};  // ESC % G

// A text field of the record: its dataset number, its member and the label
// the replace prompt shows.
struct IptcTextfeld {
    UInt8 datensatz;
    Ptr Iptcrec::*feld;
    const char* label;
};

// In the order the builder writes them (category and copyright are written
// at their own places, see Iptcrecorderzeugen).
constexpr IptcTextfeld kTextfelder[] = {
    {120, &Iptcrec::Caption, "Caption"},
    {122, &Iptcrec::Captionwriter, "Caption Writer"},
    {105, &Iptcrec::Headline, "Headline"},
    {40, &Iptcrec::Specialinstructions, "Special Instructions"},
    {80, &Iptcrec::Byline, "By Line"},
    {85, &Iptcrec::Bylinetitle, "By Line Title"},
    {110, &Iptcrec::Credit, "Credit"},
    {115, &Iptcrec::Source, "Source"},
    {5, &Iptcrec::Objectname, "Object Name"},
    {55, &Iptcrec::Datecreated, "Date Created"},
    {90, &Iptcrec::City, "City"},
    {95, &Iptcrec::State, "State"},
    {101, &Iptcrec::Country, "Country"},
    {103, &Iptcrec::Reference, "Reference"},
    {22, &Iptcrec::Event, "Event"},
    {7, &Iptcrec::Status, "Status"},
    {92, &Iptcrec::Location, "Location"},
    {15, &Iptcrec::Category, "Category"},
    {116, &Iptcrec::Copyright, "Copyright"},
};
constexpr SInt32 kFolgetexte = 17;  // the first entries, written in table order

constexpr UInt8 kDringlichkeit = 10;
constexpr UInt8 kZusatzkategorie = 20;
constexpr UInt8 kStichwort = 25;
constexpr UInt8 kKontakt = 118;
constexpr UInt8 kKategorie = 15;
constexpr UInt8 kCopyright = 116;

// The longest value (octets) the IIM standard allows for each record-2
// dataset the builder writes; readers of other programs refuse or cut what
// is longer.
struct IptcHoechstlaenge {
    UInt8 datensatz;
    SInt32 laenge;
};
// Only the datasets whose value has a fixed form are limited below the
// dataset's own limit: the urgency's one digit and the date's eight. Every
// text is written whole (the lengths the IIM recommends for the others are
// no limit of the record's: a category of more than three letters or a
// longer transmission reference stays as the user wrote it).
constexpr IptcHoechstlaenge kHoechstlaengen[] = {
    {10, 1},
    {55, 8},
};

SInt32 Hoechstlaenge(UInt8 datensatz) {
    for (const IptcHoechstlaenge& h : kHoechstlaengen)
        if (h.datensatz == datensatz) return h.laenge;
    return kLaengstedaten;
}

const Parameterrec* Param() { return &pv::prefs::Settings(); }
bool Importkonvertieren() { return Param() && Param()->Iptcimportconversion != 0; }
SInt32 Exportkonvertierung() { return Param() ? Param()->Iptcexportconversion : 0; }

std::size_t Groesse(Ptr p) { return p ? std::size_t(GetPtrSize(p)) : 0; }

Ptr Kopie(const void* daten, std::size_t n) {
    if (n == 0) return nullptr;
    Ptr p = NewPtr(Size(n));
    if (p) std::memcpy(p, daten, n);
    return p;
}

void Freigeben(Ptr& p) {
    if (p) DisposePtr(p);
    p = nullptr;
}

// A new text block from the value: a copy of its bytes, converted from
// Windows Latin-1 to UTF-8 when the import conversion asks for it (a
// conversion that gives nothing leaves the raw copy). Nil for an empty value
// or one whose first byte is 0, and when memory runs out.
//
// Texts of a block that does not announce UTF-8 and whose bytes are no
// UTF-8 are converted from Windows Latin-1 whatever the setting: the record
// holds UTF-8 for everything that shows or writes it, and such bytes would
// be written back under the UTF-8 marker, which no reader could decode.
Ptr Textlesen(const UInt8* daten, SInt32 laenge, bool istutf8) {
    if (laenge <= 0 || daten[0] == 0) return nullptr;
    const std::string_view roh(reinterpret_cast<const char*>(daten), std::size_t(laenge));
    if (!istutf8 && (Importkonvertieren() || !IstUtf8(roh))) {
        const std::string utf8 = Latin1zuutf8(roh);
        if (!utf8.empty()) return Kopie(utf8.data(), utf8.size());
    }
    return Kopie(daten, std::size_t(laenge));
}

Ptr* Listeneintraege(Handle liste) { return liste ? reinterpret_cast<Ptr*>(*liste) : nullptr; }

SInt32 Listenlaenge(Handle liste, SInt32 anzahl) {
    if (!liste || anzahl <= 0) return 0;
    const SInt32 platz = SInt32(GetHandleSize(liste) / Size(sizeof(Ptr)));
    return anzahl < platz ? anzahl : platz;
}

void Listefreigeben(Handle& liste, SInt32& anzahl) {
    if (liste) {
        Ptr* e = Listeneintraege(liste);
        for (SInt32 i = 0, n = Listenlaenge(liste, anzahl); i < n; ++i) Freigeben(e[i]);
        DisposeHandle(liste);
    }
    liste = nullptr;
    anzahl = 0;
}

// Appends a new block to a list; false when the list cannot grow.
bool Listeanfuegen(Handle& liste, SInt32& anzahl, Ptr text) {
    if (!text) return false;
    const SInt32 n = anzahl > 0 && liste ? Listenlaenge(liste, anzahl) : 0;
    if (!liste || n == 0) {
        if (liste) DisposeHandle(liste);
        liste = NewHandleClear(Size(sizeof(Ptr)));
        if (!liste) {
            anzahl = 0;
            return false;
        }
    } else {
        SetHandleSize(liste, Size(sizeof(Ptr)) * (n + 1));
        if (MemError() != noErr) return false;
    }
    Listeneintraege(liste)[n] = text;
    anzahl = n + 1;
    return true;
}

const IptcTextfeld* Textfeldvon(UInt8 datensatz) {
    for (const IptcTextfeld& t : kTextfelder)
        if (t.datensatz == datensatz) return &t;
    return nullptr;
}

// The console line for a character set the parser does not know.
void Zeichensatzmelden(const Str255& dateiname, const UInt8* wert, SInt32 laenge) {
    std::string zeile = "PV: unknown IPTC charset encoding in file: ";
    zeile += dateiname.str();
    zeile += ": ";
    for (SInt32 i = 0; i < laenge; ++i) zeile += " " + std::to_string(unsigned(wert[i]));
    Diagnosezeileausgeben(zeile);
}

// ---- Building

// The value a dataset is written with: `umkodieren` re-encodes record texts
// as the export conversion says; the value is cut to the dataset's maximum
// length (Hoechstlaenge: 32,767 bytes for a text).
std::string Datensatzwert(UInt8 datensatz, const void* wert, std::size_t laenge, bool umkodieren) {
    std::string text(static_cast<const char*>(wert), laenge);
    if (umkodieren && Exportkonvertierung() != 0) text = Utf8zuziel(text, Exportkonvertierung() == 1);
    const std::size_t hoechstens = std::size_t(Hoechstlaenge(datensatz));
    if (text.size() > hoechstens) {
        // A UTF-8 text is cut before the character that would be split. A
        // character is at most four octets: more continuation octets (or
        // reaching the start) mean the value is not UTF-8 there, and it is
        // cut at the limit itself, as it was never a character to split.
        std::size_t n = hoechstens;
        if (Exportkonvertierung() == 0 || !umkodieren) {
            std::size_t anfang = n;
            while (anfang > 0 && n - anfang < 3 && (UInt8(text[anfang]) & 0xC0) == 0x80) --anfang;
            if (anfang > 0 && (UInt8(text[anfang]) & 0xC0) != 0x80) n = anfang;
        }
        text.resize(n);
    }
    return text;
}

bool Wertanhaengen(Handle block, UInt8 datensatz, const std::string& text) {
    const UInt8 kopf[kKopflaenge] = {kIptcMarke, 2, datensatz, UInt8(text.size() >> 8), UInt8(text.size())};
    if (PtrAndHand(kopf, block, kKopflaenge) != noErr) return false;
    return text.empty() || PtrAndHand(text.data(), block, Size(text.size())) == noErr;
}

// Appends one record-2 dataset with its value as Datensatzwert makes it.
bool Datensatzanhaengen(Handle block, UInt8 datensatz, const void* wert, std::size_t laenge, bool umkodieren) {
    return Wertanhaengen(block, datensatz, Datensatzwert(datensatz, wert, laenge, umkodieren));
}

bool Textanhaengen(Handle block, UInt8 datensatz, Ptr text) {
    if (Groesse(text) == 0) return true;
    return Datensatzanhaengen(block, datensatz, text, Groesse(text), true);
}

// A list's items; two that are one once cut to the dataset's length are
// written once, as a reader keeps a repeated item once.
bool Listeschreiben(Handle block, UInt8 datensatz, Handle liste, SInt32 anzahl) {
    Ptr* e = Listeneintraege(liste);
    std::unordered_set<std::string> geschrieben;
    for (SInt32 i = 0, n = Listenlaenge(liste, anzahl); i < n; ++i) {
        if (Groesse(e[i]) == 0) continue;
        const std::string wert = Datensatzwert(datensatz, e[i], Groesse(e[i]), true);
        if (geschrieben.count(wert)) continue;
        if (!Wertanhaengen(block, datensatz, wert)) return false;
        geschrieben.insert(wert);
    }
    return true;
}

bool Recordleer(const Iptcrec& r) {
    for (const IptcTextfeld& t : kTextfelder)
        if (r.*t.feld) return false;
    return !r.Keywords && !r.Contacts;
}

}  // namespace

Iptcrec* Iptcrecholen(Handle iptc) {
    if (!iptc || !*iptc || GetHandleSize(iptc) < Size(sizeof(Iptcrec))) return nullptr;
    return reinterpret_cast<Iptcrec*>(*iptc);
}

Handle Initiptchdl(Handle& iptc) {
    if (!iptc) {
        iptc = NewHandleClear(Size(sizeof(Iptcrec)));
        if (!iptc) return nullptr;
    }
    if (Iptcrec* r = Iptcrecholen(iptc)) r->Urgency = -1;
    return iptc;
}

void Iptchdlfreigeben(Handle& iptc) {
    if (!iptc) return;
    if (Iptcrec* r = Iptcrecholen(iptc)) {
        for (const IptcTextfeld& t : kTextfelder) Freigeben(r->*t.feld);
        Freigeben(r->Url);
        Listefreigeben(r->Supplementalcategories, r->Supplementalcategoryanzahl);
        Listefreigeben(r->Keywords, r->Keywordanzahl);
        Listefreigeben(r->Contacts, r->Contactanzahl);
    }
    DisposeHandle(iptc);
    iptc = nullptr;
}

void Exitiptchdl(Handle& iptc) { Iptchdlfreigeben(iptc); }

void Iptcstringholen(const UInt8* daten, SInt32& position, SInt32 laenge, Ptr& text, bool istutf8) {
    if (!daten || position < 0) return;
    Ptr neu = Textlesen(daten + position, laenge, istutf8);
    if (neu) text = neu;
}

void Iptcarrstringholen(const UInt8* daten, SInt32& position, SInt32 laenge, Handle& liste, SInt32& anzahl,
                        bool istutf8) {
    if (!daten || position < 0) return;
    Ptr neu = Textlesen(daten + position, laenge, istutf8);
    if (neu && !Listeanfuegen(liste, anzahl, neu)) DisposePtr(neu);
}

void Iptclisteergaenzen(const UInt8* daten, SInt32& position, SInt32 laenge, Handle& liste, SInt32& anzahl,
                        bool istutf8) {
    if (!daten || position < 0) return;
    // Items are cut to 255 bytes, a UTF-8 value before the character the
    // cut would split.
    if (laenge > kLaengstesitem) {
        laenge = kLaengstesitem;
        if (istutf8)
            while (laenge > 0 && (daten[position + laenge] & 0xC0) == 0x80) --laenge;
    }
    if (laenge <= 0) return;
    // The value is compared as it would be stored (after the import
    // conversion), so that a repeated item is not added again.
    Ptr neu = Textlesen(daten + position, laenge, istutf8);
    if (!neu) return;
    if (Groesse(neu) > std::size_t(kLaengstesitem)) {
        // Converted to UTF-8 it grew: cut again, so that the item reads
        // back as it is written.
        std::size_t n = std::size_t(kLaengstesitem);
        while (n > 0 && (UInt8(neu[n]) & 0xC0) == 0x80) --n;
        Ptr kurz = Kopie(neu, n);
        DisposePtr(neu);
        neu = kurz;
        if (!neu) return;
    }
    Ptr* e = Listeneintraege(liste);
    for (SInt32 i = 0, n = Listenlaenge(liste, anzahl); i < n; ++i)
        if (Groesse(e[i]) == Groesse(neu) && std::memcmp(e[i], neu, Groesse(neu)) == 0) {
            DisposePtr(neu);
            return;
        }
    if (!Listeanfuegen(liste, anzahl, neu)) DisposePtr(neu);
}

void Anpaauswerten(const UInt8* daten, SInt32 laenge, Handle& iptc, SInt32 modus, const Str255& dateiname,
                   bool nachfragen, bool ersetzen, SInt32 zusammenfuehrmodus) {
    if (zusammenfuehrmodus == 1) ersetzen = true;
    if (zusammenfuehrmodus == 2) nachfragen = false;
    bool utf8 = false;
    if (!iptc && !Initiptchdl(iptc)) return;
    if (!Iptcrecholen(iptc) || !daten || laenge <= 0) return;
    const SInt8 zustand = HGetState(iptc);
    HLock(iptc);
    Iptcrec& r = *Iptcrecholen(iptc);

    pv::bytes::ByteReader leser(daten, std::size_t(laenge));
    while (!leser.atEnd()) {
        // A dataset header that does not fit, or a value running past the
        // end of the block, ends the parse: the block is cut short.
        if (leser.remaining() < std::size_t(kKopflaenge) || leser.u8() != kIptcMarke) break;
        const UInt8 record = leser.u8();
        const UInt8 datensatz = leser.u8();
        const UInt16 feldlaenge = leser.u16be();
        UInt64 wertlaenge = feldlaenge;
        if (feldlaenge & 0x8000) {
            // Extended dataset: the low 15 bits count the octets of the length.
            const std::size_t oktette = feldlaenge & 0x7FFF;
            if (oktette > leser.remaining()) break;
            wertlaenge = 0;
            for (std::size_t i = 0; i < oktette; ++i) {
                const UInt8 b = leser.u8();
                if (wertlaenge <= UInt64(laenge)) wertlaenge = (wertlaenge << 8) | b;
            }
        }
        if (!leser.ok() || wertlaenge > leser.remaining()) break;
        const SInt32 pos = SInt32(leser.position());
        const SInt32 wl = SInt32(wertlaenge);
        const UInt8* wert = daten + pos;
        leser.skip(std::size_t(wl));

        if (record == 1 && datensatz == 90) {
            if (wl == 3 && std::memcmp(wert, kUtf8marke, 3) == 0)
                utf8 = true;
            else if (!utf8 && Param() && Param()->Miscverboseconsole != 0)
                Zeichensatzmelden(dateiname, wert, wl);
        } else if (record == 2) {
            SInt32 p = pos;
            if (const IptcTextfeld* t = Textfeldvon(datensatz)) {
                Ptr& feld = r.*t->feld;
                bool nehmen = !feld || ersetzen;
                if (!nehmen && nachfragen)
                    nehmen = Anpaueberschreiben(feld, daten, pos, wl, modus, Str255(t->label), dateiname);
                if (nehmen && wl > 0 && wert[0] != 0) {
                    Ptr neu = Textlesen(wert, wl, utf8);
                    if (neu) {
                        Freigeben(feld);
                        feld = neu;
                    }
                }
            } else if (datensatz == kDringlichkeit) {
                if (wl > 0) r.Urgency = SInt32(wert[0]) - '0';
            } else if (datensatz == kZusatzkategorie) {
                Iptclisteergaenzen(daten, p, wl, r.Supplementalcategories, r.Supplementalcategoryanzahl, utf8);
            } else if (datensatz == kStichwort) {
                Iptclisteergaenzen(daten, p, wl, r.Keywords, r.Keywordanzahl, utf8);
            } else if (datensatz == kKontakt) {
                Iptclisteergaenzen(daten, p, wl, r.Contacts, r.Contactanzahl, utf8);
            }
        }
    }
    HSetState(iptc, zustand);
}

void PasANPAAuswerten(const UInt8* daten, SInt32 laenge, Handle& iptc) {
    Anpaauswerten(daten, laenge, iptc, 1, Str255(), false, false, 0);
}

void PVANPAAuswerten(const UInt8* daten, SInt32 laenge, Handle& iptc) {
    Anpaauswerten(daten, laenge, iptc, 1, Str255(), false, true, 0);
}

Handle Iptcrecorderzeugen(Handle iptc) {
    Iptcrec* rp = Iptcrecholen(iptc);
    if (!rp || Recordleer(*rp)) return nullptr;
    Iptcrec& r = *rp;
    Handle block = NewHandle(0);
    if (!block) return nullptr;

    bool ok = true;
    if (Exportkonvertierung() == 0) {
        const UInt8 zeichensatz[] = {kIptcMarke, 1, 90, 0, 3, 0x1B, 0x25, 0x47};
        ok = PtrAndHand(zeichensatz, block, Size(sizeof zeichensatz)) == noErr;
    }
    const UInt8 version[2] = {0x00, 0x02};
    ok = ok && Datensatzanhaengen(block, 0, version, 2, false);
    for (SInt32 i = 0; ok && i < kFolgetexte; ++i)
        ok = Textanhaengen(block, kTextfelder[i].datensatz, r.*kTextfelder[i].feld);

    if (ok && !r.Category && r.Supplementalcategoryanzahl >= 1) pv::iptc::Textsetzen(r.Category, "NON");
    if (ok && r.Category) {
        ok = Textanhaengen(block, kKategorie, r.Category) &&
             Listeschreiben(block, kZusatzkategorie, r.Supplementalcategories, r.Supplementalcategoryanzahl);
    }
    if (ok && r.Urgency != -1) {
        const UInt8 ziffer = UInt8('0' + r.Urgency);
        ok = Datensatzanhaengen(block, kDringlichkeit, &ziffer, 1, false);
    }
    ok = ok && Listeschreiben(block, kStichwort, r.Keywords, r.Keywordanzahl) &&
         Listeschreiben(block, kKontakt, r.Contacts, r.Contactanzahl) && Textanhaengen(block, kCopyright, r.Copyright);
    if (!ok) {
        DisposeHandle(block);
        return nullptr;
    }
    return block;
}

namespace pv::iptc {

std::string Text(Ptr text) { return text ? std::string(text, Groesse(text)) : std::string(); }

std::string Listitem(Handle liste, SInt32 anzahl, SInt32 i) {
    if (i < 0 || i >= Listenlaenge(liste, anzahl)) return {};
    return Text(Listeneintraege(liste)[i]);
}

void Textsetzen(Ptr& feld, const std::string& text) {
    Freigeben(feld);
    feld = Kopie(text.data(), text.size());
}

void Listeanhaengen(Handle& liste, SInt32& anzahl, const std::string& text) {
    Ptr neu = Kopie(text.data(), text.size());
    if (neu && !Listeanfuegen(liste, anzahl, neu)) DisposePtr(neu);
}

void Listeleeren(Handle& liste, SInt32& anzahl) { Listefreigeben(liste, anzahl); }

Handle Listekopieren(Handle liste, SInt32 anzahl, SInt32& neueanzahl) {
    Handle neu = nullptr;
    neueanzahl = 0;
    Ptr* e = Listeneintraege(liste);
    for (SInt32 i = 0, n = Listenlaenge(liste, anzahl); i < n; ++i) {
        Ptr kopie = Kopie(e[i], Groesse(e[i]));
        if (kopie && !Listeanfuegen(neu, neueanzahl, kopie)) DisposePtr(kopie);
    }
    return neu;
}

}  // namespace pv::iptc
