// Texts of the IPTC record: the encodings of IPTC-IIM values (Windows
// Latin-1 read from older files, Mac Roman or Windows Latin-1 written when
// the export conversion asks) and the text export of a file's record.
#include "metadata/IptcText.h"

#include <string>
#include <string_view>

#include "bridges/PrvFiles.h"
#include "bridges/PrvImageIO.h"
#include "foundation/FileHelpers.h"
#include "foundation/TempCopies.h"
#include "metadata/Exif.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"

namespace {

// Windows Latin-1 0x80..0x9F; the five unassigned bytes keep their C1 code.
constexpr char16_t kWindows80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Has no four-byte form, so c must stay below 0x10000; Latin1zuutf8 passes at most 0x2122. U+20AC
// becomes E2 82 AC.
void Utf8anhaengen(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

// Decodes strict UTF-8 (no overlong forms, no surrogates); false when the
// bytes are not valid UTF-8.
bool Utf8dekodieren(std::string_view s, std::u32string& out) {
    // On failure `out` keeps the characters decoded so far, so callers use it only after true.
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
        const UInt8 b = UInt8(s[i]);
        SInt32 folge = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // C0 and C1 are no lead bytes here because they could only start overlong forms; that
            // is why the range check below needs no case for two-byte characters.
            folge = 1, c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            folge = 2, c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            folge = 3, c = b & 0x07;
        } else {
            return false;
        }
        // i + folge is the index of the character's last byte, which must exist before the loop
        // reads it: "E2 82" alone gives 0 + 2 >= 2 and is refused.
        if (folge > 0 && i + std::size_t(folge) >= s.size()) return false;
        for (SInt32 k = 1; k <= folge; ++k) {
            const UInt8 f = UInt8(s[i + std::size_t(k)]);
            if ((f & 0xC0) != 0x80) return false;
            c = (c << 6) | (f & 0x3F);
        }
        // Values can be judged only once assembled: E0 80 80 yields 0 (overlong), ED A0 80 yields
        // the surrogate 0xD800, and F4 with a high second byte passes 0x10FFFF.
        if ((folge == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (folge == 3 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
        out += c;
        i += std::size_t(folge) + 1;
    }
    return true;
}

// Leaves `byte` untouched when it returns false, which lets Utf8zuziel preset its question mark.
// U+20AC is found at table index 0 and becomes 0x80; U+0081 maps back to itself, U+0080 has no
// entry and fails.
bool Latin1kodieren(char32_t c, char& byte) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = char(c);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (kWindows80[i] == c) {
            byte = char(0x80 + i);
            return true;
        }
    return false;
}

}  // namespace

namespace pv::iptc::detail {

// Reads up to the first zero byte. Bytes 0x80 to 0x9F go through the table, the others are their
// own code point: 0x93 takes entry 19, U+201C, and is appended as E2 80 9C.
std::string Latin1zuutf8(std::string_view latin1) {
    std::string out;
    for (char ch : latin1) {
        const UInt8 b = UInt8(ch);
        if (b == 0) break;
        Utf8anhaengen(out, b >= 0x80 && b < 0xA0 ? char32_t(kWindows80[b - 0x80]) : char32_t(b));
    }
    return out;
}

// Plain ASCII and the empty text count as UTF-8, so a true result does not show that a text holds
// accented characters.
bool IstUtf8(std::string_view bytes) {
    std::u32string zeichen;
    return Utf8dekodieren(bytes, zeichen);
}

// Input that is no valid UTF-8 comes back byte for byte, since its characters cannot be told
// apart. Otherwise each character gives one byte, so the result is never longer than the input.
std::string Utf8zuziel(std::string_view utf8, bool macroman) {
    std::u32string zeichen;
    if (!Utf8dekodieren(utf8, zeichen)) return std::string(utf8);
    std::string out;
    for (char32_t c : zeichen) {
        // A character the target lacks becomes a question mark, so that a
        // field is never written empty for one letter it cannot hold.
        char byte = '?';
        if (macroman) {
            UInt8 b = 0;
            if (pv::text::UnicodeToMacRoman(c, &b)) byte = char(b);
        } else {
            Latin1kodieren(c, byte);
        }
        if (byte == 0) break;  // the written value ends at its first zero byte
        out += byte;
    }
    return out;
}

}  // namespace pv::iptc::detail

// ---- The text export

namespace {

constexpr char kTab = 9;
constexpr char kZeilenende = 13;
constexpr std::size_t kLaengstezeile = 255;
constexpr UInt16 kExifIfd = 34665;

// An empty text succeeds without touching the file. The count goes through a local variable
// because FSWrite reports the bytes written in it.
OSErr Schreiben(SInt16 ausgabe, std::string_view s) {
    if (s.empty()) return noErr;
    SInt32 n = SInt32(s.size());
    return FSWrite(ausgabe, &n, s.data());
}

bool Anfuehren() { return pv::prefs::Settings().Iptcexportformat != 0; }

// The bytes cut to at most n, before a UTF-8 character that would be split.
std::string Kuerzen(std::string s, std::size_t n) {
    // Past this return s[n] exists; it is the first byte to be dropped. With n = 255 and a
    // two-byte character at bytes 254 and 255, s[255] is a continuation byte, so n goes back to
    // 254 and the whole character is left out.
    if (s.size() <= n) return s;
    while (n > 0 && (UInt8(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

// When the bridge leaves `puffer` empty, the name in the FSSpec is used, so that the column still
// identifies the file.
std::string Langername(const FSSpec& datei, bool utf8) {
    HFSUniStr255 uni{};
    SInt32 existiert = 0;
    Str255 puffer;
    if (utf8)
        PrvGetLongNameUTF8(datei, uni, existiert, puffer);
    else
        PrvGetLongName(datei, uni, existiert, puffer);
    return puffer.empty() ? datei.name.str() : puffer.str();
}

// Splits a caption line at its first two ";" into three columns.
void Dreiteilen(const std::string& zeile, std::string teil[3]) {
    // Further semicolons stay in the third part: "a;b;c;d" gives "a", "b" and "c;d". Without any,
    // the whole line is the first part and the other two are empty.
    std::string rest = zeile;
    for (int i = 0; i < 2; ++i) {
        const std::size_t p = rest.find(';');
        if (p == std::string::npos) {
            teil[i] = rest;
            rest.clear();
        } else {
            teil[i] = rest.substr(0, p);
            rest = rest.substr(p + 1);
        }
    }
    teil[2] = rest;
}

// The first 36 column names, in the order in which Iptcarchivzeile writes its values; the 37th,
// "Sonstiges", is added there because it takes no tab. A name inserted or moved here needs the
// same change in that function.
constexpr const char* kArchivkopf[] = {
    "Dianummer", "Person", "Person_i", "Person_e", "Handlung", "Handlung_i", "Handlung_e", "Untertitel",
    "Untertitel_i", "Untertitel_e", "Kuenstler", "Ausfuehrung", "Periode_id", "Entstehungsjahr", "Autor",
    "Aufnahmejahr", "Gesamt", "Format_digital", "Format_Original", "Farbe", "Land", "Ort1", "Ort2", "Ort3",
    "Kommentar", "Stichwort1", "Stichwort2", "Stichwort3", "Stichwort4", "Stichwort5", "Stichwort6",
    "Stichwort7", "Stichwort8", "Stichwort9", "Stichwort10", "Bildgroesse",
};

}  // namespace

// An empty text still writes its tab (and its pair of quotes), so that the columns behind it keep
// their places.
OSErr Iptctextspalte(Ptr text, SInt16 ausgabe, bool anfuehrung) {
    std::string s;
    if (anfuehrung) s += '"';
    s += pv::iptc::Text(text);
    if (anfuehrung) s += '"';
    Schreiben(ausgabe, s);
    return Schreiben(ausgabe, std::string(1, kTab));
}

// The entries share one column, joined by the preference's list separator: three keywords with the
// separator "," give "a,b,c". A nil list gives an empty column.
OSErr Iptclistenspalte(SInt32 anzahl, Handle liste, SInt16 ausgabe) {
    const bool anfuehrung = Anfuehren();
    const std::string trenner = pv::prefs::Settings().Listseparator.str();
    std::string s;
    if (anfuehrung) s += '"';
    const Ptr* e = liste ? reinterpret_cast<const Ptr*>(*liste) : nullptr;
    // The number of pointers the handle really holds. The loop stops at this or at the count,
    // whichever is smaller, so a count that is too high does not read behind the block.
    const SInt32 platz = liste ? SInt32(GetHandleSize(liste) / Size(sizeof(Ptr))) : 0;
    for (SInt32 i = 0; i < anzahl && i < platz; ++i) {
        if (!e[i]) continue;
        s += pv::iptc::Text(e[i]);
        if (i != anzahl - 1) s += trenner;
    }
    if (anfuehrung) s += '"';
    Schreiben(ausgabe, s);
    return Schreiben(ausgabe, std::string(1, kTab));
}

OSErr Iptcstrspalte(SInt16 ausgabe, const std::string& text) {
    const bool anfuehrung = Anfuehren();
    Schreiben(ausgabe, anfuehrung ? "\"" + text + "\"" : text);
    return Schreiben(ausgabe, std::string(1, kTab));
}

std::string Textzeileholen(Ptr text, SInt32 n) {
    const std::string s = pv::iptc::Text(text);
    std::string zeile;
    std::size_t anfang = 0;
    for (SInt32 nummer = 1; anfang <= s.size(); ++nummer) {
        std::size_t ende = s.find_first_of("\r\n", anfang);
        zeile = s.substr(anfang, ende == std::string::npos ? std::string::npos : ende - anfang);
        if (nummer >= n || ende == std::string::npos) break;
        std::size_t weiter = ende + 1;
        // Only a pair of different characters is one line end. Two equal ones are two, so "a", CR,
        // CR, "b" has an empty second line.
        if (weiter < s.size() && (s[weiter] == '\r' || s[weiter] == '\n') && s[weiter] != s[ende]) ++weiter;
        if (weiter >= s.size()) break;  // a line end at the very end starts no further line
        anfang = weiter;
    }
    return Kuerzen(zeile, kLaengstezeile);
}

void Iptcarchivzeile(const FSSpec& datei, Handle iptc, SInt16 ausgabe) {
    Iptcrec leer{};
    leer.Urgency = -1;
    const Iptcrec* rp = Iptcrecholen(iptc);
    const Iptcrec& r = rp ? *rp : leer;
    // The mark is at 0 only before anything has been written, so in a batch the header comes once,
    // ahead of the first file's line.
    if (Dateipositionholen(ausgabe) == 0) {
        std::string kopf;
        for (const char* name : kArchivkopf) kopf += std::string(name) + kTab;
        kopf += "Sonstiges";
        kopf += kZeilenende;
        Schreiben(ausgabe, kopf);
    }
    // Adds the tab to each value; it serves columns 1 to 36, while the last is written directly.
    // The two lambdas below pass the list's count along with the index, as the loops ask for fixed
    // numbers of entries whatever the record holds.
    auto spalte = [ausgabe](const std::string& s) { Schreiben(ausgabe, s + kTab); };
    auto kontakt = [&r](SInt32 i) { return pv::iptc::Listitem(r.Contacts, r.Contactanzahl, i); };
    auto stichwort = [&r](SInt32 i) { return pv::iptc::Listitem(r.Keywords, r.Keywordanzahl, i); };

    spalte(Langername(datei, false));
    for (SInt32 i = 0; i < 3; ++i) spalte(kontakt(i));
    for (SInt32 zeile = 1; zeile <= 2; ++zeile) {
        std::string teil[3];
        Dreiteilen(Textzeileholen(r.Caption, zeile), teil);
        for (const std::string& t : teil) spalte(t);
    }
    // "Kuenstler" to "Entstehungsjahr" are filled from no field, but need their tabs to keep
    // "Autor" in column 15.
    for (int i = 0; i < 4; ++i) spalte("");
    spalte(pv::iptc::Text(r.Byline));
    const std::string datum = pv::iptc::Text(r.Datecreated);
    // The year is the first four characters of the stored date, "20090315" giving "2009"; a
    // shorter text leaves the column empty.
    spalte(datum.size() >= 4 ? datum.substr(0, 4) : std::string());
    for (int i = 0; i < 4; ++i) spalte("");
    spalte(pv::iptc::Text(r.Country));
    spalte(pv::iptc::Text(r.City));
    const std::string ort = Textzeileholen(r.Caption, 3);
    spalte(ort.substr(0, ort.find(',')));
    spalte("");
    spalte(pv::iptc::Text(r.Specialinstructions));
    for (SInt32 i = 0; i < 10; ++i) spalte(stichwort(i));
    SInt32 breite = 0, hoehe = 0;
    if (PrvGetImageFileSize(datei, &breite, &hoehe) == noErr)
        spalte(std::to_string(breite) + "x" + std::to_string(hoehe));
    else
        spalte("");
    // The keywords from the eleventh on, each followed by a semicolon: twelve keywords leave two
    // here. No tab follows, since this is the last column.
    std::string sonstiges;
    for (SInt32 i = 10; i < r.Keywordanzahl; ++i) sonstiges += stichwort(i) + ";";
    Schreiben(ausgabe, sonstiges);
}

// Kinds 0, 1 and 2 write their content in the branches below; any other value writes just the line
// end. For kind 0 without a record, only the name and path columns can appear.
OSErr Iptcinfosichern(const FSSpec& datei, Handle iptc, Handle kommentar, ExifInfo* exif, SInt16 ausgabe,
                      SInt32 art) {
    if (art == 0) {
        const Parameterrec& p = pv::prefs::Settings();
        const SInt32* an = p.Ipctexportarray;
        const bool q = Anfuehren();
        if (an[0]) Iptcstrspalte(ausgabe, Langername(datei, true));
        if (an[1]) {
            // Room for any path the system allows.
            std::string pfad(4096, '\0');
            // Clearing the string on failure makes the length below 0, so the column is written
            // empty. On success the resize cuts the buffer at the path's terminating zero.
            if (Pvgetposixpath(datei, pfad.data(), SInt32(pfad.size())) != noErr) pfad.clear();
            pfad.resize(std::char_traits<char>::length(pfad.c_str()));
            Schreiben(ausgabe, q ? "\"" + pfad + "\"" : pfad);
            Schreiben(ausgabe, std::string(1, kTab));
        }
        if (const Iptcrec* r = Iptcrecholen(iptc)) {
            // Pairs an index of the export array with its field; the table's order is the order of
            // the columns. These indices count from 0 and a nonzero entry switches a column on,
            // unlike the field numbers in Mergeiptc.
            const std::pair<int, Ptr Iptcrec::*> kTexte[] = {
                {2, &Iptcrec::Caption},    {3, &Iptcrec::Captionwriter}, {4, &Iptcrec::Headline},
                {5, &Iptcrec::Specialinstructions}, {6, &Iptcrec::Byline}, {7, &Iptcrec::Bylinetitle},
                {8, &Iptcrec::Credit},     {9, &Iptcrec::Source},        {10, &Iptcrec::Objectname},
                {11, &Iptcrec::Datecreated}, {12, &Iptcrec::City},       {13, &Iptcrec::State},
                {14, &Iptcrec::Country},   {15, &Iptcrec::Reference},    {16, &Iptcrec::Category},
            };
            for (const auto& [nummer, feld] : kTexte)
                if (an[nummer]) Iptctextspalte(r->*feld, ausgabe, q);
            if (an[17]) Iptclistenspalte(r->Supplementalcategoryanzahl, r->Supplementalcategories, ausgabe);
            if (an[18]) Iptclistenspalte(r->Keywordanzahl, r->Keywords, ausgabe);
            if (an[19]) Iptctextspalte(r->Copyright, ausgabe, q);
            if (an[20]) Iptcstrspalte(ausgabe, std::to_string(r->Rating));
            if (an[21]) Iptcstrspalte(ausgabe, r->Label.str());
            if (an[22]) Iptcstrspalte(ausgabe, std::to_string(r->Urgency));
            if (an[23]) Iptclistenspalte(r->Contactanzahl, r->Contacts, ausgabe);
            if (an[24]) Iptctextspalte(r->Event, ausgabe, q);
            if (an[25]) Iptctextspalte(r->Status, ausgabe, q);
            if (an[26]) Iptctextspalte(r->Location, ausgabe, q);
            if (p.Openexufwidthheight != 0 && exif) {
                // Starting at 0 makes a tag that sets no value count as missing. The two columns
                // are written together or not at all.
                UInt32 breite = 0, hoehe = 0;
                ExifGetTagLong(exif, kExifIfd, 40962, breite);
                ExifGetTagLong(exif, kExifIfd, 40963, hoehe);
                if (breite != 0 && hoehe != 0) {
                    Iptcstrspalte(ausgabe, std::to_string(breite));
                    Iptcstrspalte(ausgabe, std::to_string(hoehe));
                }
            }
        }
    } else if (art == 1) {
        Schreiben(ausgabe, Langername(datei, false) + kTab);
        if (kommentar && GetHandleSize(kommentar) > 0) {
            // Works on a copy, so the caller's comment keeps its carriage returns. In the copy
            // they become semicolons, as a return would end the export line; one at the end is
            // dropped: "a", CR, "b", CR gives "a;b".
            std::string text(*kommentar, std::size_t(GetHandleSize(kommentar)));
            for (char& c : text)
                if (c == kZeilenende) c = ';';
            if (!text.empty() && text.back() == ';') text.pop_back();
            Schreiben(ausgabe, text);
        }
    } else if (art == 2) {
        Iptcarchivzeile(datei, iptc, ausgabe);
    }
    // The one line end for all kinds; Iptcarchivzeile relies on it, and its error is the
    // function's result.
    return Schreiben(ausgabe, std::string(1, kZeilenende));
}
