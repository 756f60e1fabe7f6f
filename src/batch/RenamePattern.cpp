// The rename pattern's evaluation (see RenamePattern.h).
#include "batch/RenamePattern.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvNames.h"
#include "browser/ExifDates.h"
#include "foundation/Aliases.h"
#include "foundation/FileNames.h"
#include "foundation/Messages.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "formats/rare/Dpx.h"
#include "metadata/Exif.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "records/ExifInfo.h"

namespace {

// Computes a file's new name from the rename settings. Dodokumentumbenennen runs the name through
// a fixed chain of steps, each working on the result of the one before, from cutting and numbering
// through texts, date and case to the EXIF pattern. Steps that concern one part split the name
// into base and extension, change that part and join them again within 255 bytes. Counter, last
// date, last folder and last base name belong to the caller and carry over from file to file, so a
// run must pass its files in order with the same variables.
constexpr SInt16 kRenamedatumbuchstaben = 139;  // STR#: year, month, day, hour, minute, second
constexpr SInt16 kRenameformatliste = 200;      // STR#: format code, name and extensions

// Keeps at most 255 bytes, never ending inside a UTF-8 character.
void Renamekappen(std::string& s) {
    if (s.size() <= 255) return;
    // s[n] is the first byte to be dropped; if it is a continuation byte the cut would split a
    // character. With a two-byte character at 254 and 255, n goes back to 254 and the character
    // goes as a whole.
    std::size_t n = 255;
    while (n > 0 && (UInt8(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
}

struct Renameteile {
    std::string basis, endung;
};

Renameteile Renamesplitten(const std::string& name) {
    Str255 b(name), e;
    Nameextensionsplitten(b, e);
    return {b.str(), e.str()};
}

// endung comes without its dot, and an empty one adds none. The cut works from the end, so an
// overlong base costs the extension first.
std::string Renamemitendung(std::string basis, const std::string& endung) {
    if (!endung.empty()) basis += "." + endung;
    Renamekappen(basis);
    return basis;
}

// The text of preference string n.
std::string Renamestring(SInt16 n) { return G_prefstrptr ? G_prefstrptr->str[n].str() : std::string(); }

// "&parent;" becomes the name of the file's folder (first occurrence only).
std::string Renameelternersetzen(std::string text, const FSSpec* spec) {
    const std::size_t an = text.find("&parent;");
    // Without a file there is no folder to name, so the placeholder stays in the text.
    if (an == std::string::npos || !spec) return text;
    SInt32 eltern = 0;
    Str63 kurz;
    if (Getparentdiridandcurname(spec->vRefNum, spec->parID, eltern, kurz) != noErr) return text;
    FSSpec ordner;
    ordner.vRefNum = spec->vRefNum;
    ordner.parID = eltern;
    ordner.name = Str63(kurz);
    HFSUniStr255 lang{};
    SInt32 da = 0;
    // The short name is the fallback; a long name found below replaces it.
    std::string name = pv::text::MacRomanToUtf8(kurz.view());
    if (PrvGetLongName(ordner, lang, da, nullptr) == noErr && da && lang.length > 0)
        name = pv::text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(lang.unicode), lang.length));
    text.replace(an, 8, name);
    Renamekappen(text);
    return text;
}

// The number text: decimal, padded or cut to `stellen`.
std::string Renamenummertext(SInt32 wert, SInt32 stellen, bool kuerzen) {
    // 7 with three places gives "007", and 1234 cut to three gives "234". Padding does not count a
    // minus sign as a place: -5 becomes "-005", with the zeros put in after the sign.
    std::string t = std::to_string(wert);
    if (wert < 0) {
        while (stellen >= 0 && SInt32(t.size()) <= stellen) t.insert(1, "0");
    } else {
        while (SInt32(t.size()) < stellen) t.insert(0, "0");
    }
    if (kuerzen && stellen >= 0)
        while (SInt32(t.size()) > stellen) t.erase(0, 1);
    return t;
}

bool Renameziffer(char c) { return c >= '0' && c <= '9'; }

// Runs an operation on the Mac Roman form of the name when the name has one.
// A name with characters outside Mac Roman keeps them: a case operation then
// changes only the ASCII letters, a 7-bit conversion (`ascii`) sees each of
// those characters as "_".
template <typename F>
void Renamemacroman(std::string& name, F&& f, bool ascii = false) {
    bool verlustfrei = true;
    std::string roman = pv::text::Utf8ToMacRoman(name, '_', &verlustfrei);
    if (verlustfrei || ascii) {
        f(roman);
        std::string zurueck = pv::text::MacRomanToUtf8(roman);
        // An empty result from a nonempty name is taken as a failed conversion, and the old name
        // is kept.
        if (!zurueck.empty() || roman.empty()) name = std::move(zurueck);
    } else {
        std::string kopie = name;
        f(kopie);
        // The bytes are paired by position, which works only while the length is unchanged. Bytes
        // from 0x80 up belong to longer UTF-8 characters and stay as they were.
        if (kopie.size() == name.size())
            for (std::size_t i = 0; i < kopie.size(); ++i)
                if (UInt8(name[i]) < 0x80 && UInt8(kopie[i]) < 0x80) name[i] = kopie[i];
    }
    Renamekappen(name);
}

void Renamekleinschreiben(std::string& s) {
    // The length parameter is an SInt16, hence the cap.
    if (!s.empty()) LowercaseText(s.data(), SInt16(std::min<std::size_t>(s.size(), 32767)), smSystemScript);
}
void Renamegrossschreiben(std::string& s) {
    if (!s.empty()) UppercaseText(s.data(), SInt16(std::min<std::size_t>(s.size(), 32767)), smSystemScript);
}
void Renamezeichengross(std::string& s, std::size_t i) {
    if (i < s.size()) UppercaseText(&s[i], 1, smSystemScript);
}

// Letters of title and sentence case: a to z (lower-cased already) and the
// Mac Roman ä, ö, ü.
bool Renamebuchstabe(UInt8 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == 138 || c == 154 || c == 159; }

// The usual extension of the file's image format, from STR# 200.
std::string Renameformatendung(const FSSpec& spec, const std::string& alt) {
    Bildrec* bild = nullptr;
    // The picture is loaded just to learn its format and is released on both ways, also when
    // loading fails but leaves one behind. alt is the answer when no better extension is found.
    if (!pv::services::Bildladen(0, bild, true, spec, false, 0, false, false, 0, 0, false, nullptr, nullptr) || !bild) {
        if (bild) pv::services::Fensterinhaltloeschen(bild);
        return alt;
    }
    const OSType code = bild->Formatcode;
    pv::services::Fensterinhaltloeschen(bild);
    const char c[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    for (SInt16 i = 1; i < 1000; ++i) {
        Str255 item;
        PVGetIndString(item, kRenameformatliste, i);
        if (item.length() == 0) break;
        std::string t = item.str();
        // Compared before the lower-casing, because format codes are case-sensitive.
        if (t.size() < 4 || t.compare(0, 4, c, 4) != 0) continue;
        // An entry like "ABCD Name;Abc,abd" becomes "abc": lower-cased, cut through the semicolon,
        // then from the comma on.
        for (char& x : t) x = char(std::tolower(UInt8(x)));
        const std::size_t semikolon = t.find(';');
        if (semikolon == std::string::npos) return alt;
        t.erase(0, semikolon + 1);
        const std::size_t komma = t.find(',');
        if (komma != std::string::npos) t.erase(komma);
        return t;
    }
    if (code == 'MooV') return "mov";
    return alt;
}

}  // namespace

namespace pv::batch {

// Years are counted from March, so that the leap day is the last day of a year; January and
// February then belong to the year before and get 1 added back. Second 0 gives z 695361, era 4,
// doe 110973, yoe 303, doy 306 and mp 10, hence day 1, month 1 and year 303 + 1600 + 1 = 1904.
void Renamedatumteilen(UInt32 sekunden, SInt32 (&teile)[6]) {
    // Days from 1 January 1904 to the civil date (proleptic Gregorian).
    const SInt64 tage = SInt64(sekunden / 86400);
    const SInt64 rest = SInt64(sekunden % 86400);
    const SInt64 z = tage + 695361;  // days since 1 March of the year 0
    // 146097 days make one full 400-year cycle of the Gregorian calendar, after which the leap
    // years repeat.
    const SInt64 era = z / 146097;
    const SInt64 doe = z - era * 146097;
    // The corrections take out the leap days of the 4-, 100- and 400-year rules, so that dividing
    // by 365 gives a year from 0 to 399 within the cycle.
    const SInt64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const SInt64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // From March on, five months in a row have 153 days together, which lets integer division turn
    // the day into a month without a table.
    const SInt64 mp = (5 * doy + 2) / 153;
    const SInt64 d = doy - (153 * mp + 2) / 5 + 1;
    const SInt64 m = mp < 10 ? mp + 3 : mp - 9;
    const SInt64 y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    teile[0] = SInt32(y);
    teile[1] = SInt32(m);
    teile[2] = SInt32(d);
    teile[3] = SInt32(rest / 3600);
    teile[4] = SInt32(rest / 60 % 60);
    teile[5] = SInt32(rest % 60);
}

// Each part replaces the first run of its letter, and the length of the run sets the number of
// digits: with the fixed letters, "AA-MM-JJ" for year 2005, month 3 and day 9 gives "05-03-09".
std::string Renamedatumtext(const std::string& format, const SInt32 (&teile)[6]) {
    static constexpr char kFest[6] = {'A', 'M', 'J', 'H', 'N', 'S'};
    std::string t = format;
    for (int k = 0; k < 6; ++k) {
        Str255 item;
        PVGetIndString(item, kRenamedatumbuchstaben, SInt16(k + 1));
        std::size_t an = std::string::npos;
        char zeichen = 0;
        // The letter from the resource comes first; the fixed one is tried when the string is
        // empty or its letter does not occur in the format.
        if (item.length() > 0) {
            zeichen = char(item[1]);
            an = t.find(zeichen);
        }
        if (an == std::string::npos) {
            zeichen = kFest[k];
            an = t.find(zeichen);
        }
        if (an == std::string::npos) continue;
        std::size_t lauf = 0;
        while (an + lauf < t.size() && t[an + lauf] == zeichen) ++lauf;
        std::string zahl = std::to_string(teile[k]);
        if (zahl.size() > lauf) zahl.erase(0, zahl.size() - lauf);
        while (zahl.size() < lauf) zahl.insert(0, "0");
        t.replace(an, lauf, zahl);
    }
    Renamekappen(t);
    return t;
}

}  // namespace pv::batch

void Dodokumentumbenennen(const Str255& name, SInt32 datum, Str255& neuername, SInt32& zaehler, const FSSpec* spec,
                          SInt32& jahr, SInt32& monat, SInt32& tag, SInt32& stunde, SInt32& minute, SInt32& sekunde,
                          SInt32& letzterordner, Str255& letztebasis) {
    // Set first, so that without a settings record the name comes back unchanged.
    neuername = name;
    if (!G_origingParameterPtr) return;
    const Parameterrec& p = *G_origingParameterPtr;
    std::string n = name.str();
    // Base of the name as it came in. Numbering looks for digits here and compares it with
    // letztebasis, so characters cut off below still count for both.
    const std::string dateibasis = Renamesplitten(n).basis;

    // 1, 2. Character ranges of the base name.
    if (p.Renameremovecharrangebegin != 0) {
        Renameteile t = Renamesplitten(n);
        const SInt32 a = p.Renameremovecharrangebegin1, b = p.Renameremovecharrangebegin2;
        // Positions count from 1 and include both ends: 3 to 5 turns "abcdefg" into "abfg". An end
        // behind the name is clipped; a reversed range or a start outside the name removes
        // nothing.
        if (b >= a && a >= 1 && a <= SInt32(t.basis.size()))
            t.basis.erase(std::size_t(a - 1), std::size_t(std::min<SInt64>(SInt64(b) - a + 1, SInt64(t.basis.size()) - (a - 1))));
        n = Renamemitendung(t.basis, t.endung);
    }
    if (p.Renameremovecharrangeend != 0) {
        Renameteile t = Renamesplitten(n);
        const SInt64 l = SInt64(t.basis.size()), a = p.Renameremovecharrangeend1, b = p.Renameremovecharrangeend2;
        const SInt64 anzahl = std::llabs(b - a);
        // Positions count from the end: for 8 characters, a 2 and b 3, start is 8 - 2 - 1 + 1 = 6
        // and two characters go, so "abcdefgh" becomes "abcdeh". A range reaching past the front
        // gives a start below 1 and removes nothing.
        const SInt64 start = l - a - anzahl + 1;
        if (start >= 1 && start <= l) t.basis.erase(std::size_t(start - 1), std::size_t(std::min(anzahl + 1, l - start + 1)));
        n = Renamemitendung(t.basis, t.endung);
    }

    // 3-6. The date parts and restarting the counter.
    SInt32 teile[6];
    // The date is passed as a signed value; the cast reads it as an unsigned count, so dates past
    // 2^31 seconds are not taken as negative.
    pv::batch::Renamedatumteilen(UInt32(datum), teile);
    SInt32* lauf[6] = {&jahr, &monat, &tag, &stunde, &minute, &sekunde};
    auto merken = [&] {
        for (int i = 0; i < 6; ++i) *lauf[i] = teile[i];
    };
    // A zero in the stored date marks the first file. Its date and folder are taken over at once,
    // so the checks below find no change and leave the counter alone.
    if ((jahr == 0 || monat == 0 || tag == 0) &&
        (p.Renameresetindex != 0 || p.Renameresetindexontimechange != 0 || p.Renameresetonfolderchange != 0)) {
        merken();
        if (spec) letzterordner = spec->parID;
    }
    if (p.Renameresetindexontimechange != 0) {
        bool anders = false;
        for (int i = 0; i < 6; ++i) anders = anders || *lauf[i] != teile[i];
        if (anders) zaehler = 0;
        // With the daily restart also on, the old date is left for the check below, which stores
        // the new one itself.
        if (p.Renameresetindex == 0) merken();
    }
    if (p.Renameresetindex != 0) {
        if (jahr != teile[0] || monat != teile[1] || tag != teile[2]) zaehler = 0;
        merken();
    }
    if (p.Renameresetonfolderchange != 0 && spec && spec->parID != letzterordner) {
        letzterordner = spec->parID;
        zaehler = 0;
    }

    // 7. Numbering.
    bool namegesetzt = false;
    if (p.Renamechangeindex != 0 || p.Renameaddindex != 0) {
        const std::string& b = dateibasis;
        // Stays npos unless an existing number is to be changed, and then also when the base has
        // no digit; the branches below treat both cases alike.
        std::size_t letzte = std::string::npos;
        if (p.Renamechangeindex != 0)
            for (std::size_t i = b.size(); i-- > 0;)
                if (Renameziffer(b[i])) {
                    letzte = i;
                    break;
                }
        auto weiterzaehlen = [&]() -> SInt32 {
            // Files in a row with the same base, such as "a.jpg" and "a.tif", share one number;
            // case is ignored. Otherwise the step is added before use: from counter 0 with step 1
            // and offset 0 the file gets 1.
            if (!EqualString(Str255(dateibasis), letztebasis, false, false)) zaehler = SInt32(SInt64(zaehler) + p.Renamestep);
            return zaehler;
        };
        bool nummerieren = true;
        SInt64 nummer = 0;
        // Without a number to change, the counter supplies one if adding is on; otherwise the file
        // goes unnumbered.
        if (letzte == std::string::npos) {
            if (p.Renameaddindex == 0)
                nummerieren = false;
            else
                nummer = weiterzaehlen();
        } else if (p.Renameaddindex != 0) {
            nummer = weiterzaehlen();
        } else {
            // The last run of digits in the base is read, whatever follows it: "IMG_0042b" yields
            // 42.
            std::size_t an = letzte;
            while (an > 0 && Renameziffer(b[an - 1])) --an;
            // Only the last nine digits count; a longer run would not fit.
            const std::size_t von = std::max(an, letzte + 1 > 9 ? letzte + 1 - 9 : 0);
            nummer = std::stoll(b.substr(von, letzte + 1 - von));
        }
        if (nummerieren) {
            // For 42 and offset 100, adding gives 142 and subtracting gives 58.
            const SInt64 wert = p.Renamesubtractindex != 0 ? SInt64(p.Renameindexoffset) - nummer : nummer + p.Renameindexoffset;
            std::string nt = Renamenummertext(SInt32(wert), p.Renamedigits, p.Renameremovemoredigits != 0);
            // Old digits go before the new number comes in, so that they cannot run together. With
            // adding alone they stay unless Renameremoveexistingindex asks for the removal.
            if (p.Renamechangeindex != 0 || (p.Renameaddindex != 0 && p.Renameremoveexistingindex != 0)) {
                switch (p.Renameremoveindexwhere) {
                    case 0:
                        while (!n.empty() && Renameziffer(n[0])) n.erase(0, 1);
                        break;
                    case 1: {
                        std::string ohne;
                        for (char c : n)
                            if (!Renameziffer(c)) ohne += c;
                        n = ohne;
                        break;
                    }
                    case 2: {
                        // Only the digits right before the first dot go: "scan0012.jpg" becomes
                        // "scan.jpg".
                        std::size_t ende = n.find('.');
                        if (ende == std::string::npos) ende = n.size();
                        std::size_t an = ende;
                        while (an > 0 && Renameziffer(n[an - 1])) --an;
                        n.erase(an, ende - an);
                        break;
                    }
                    default: break;
                }
            }
            // The separator sits between number and base, so it follows a leading number and
            // precedes a trailing one. Placement 2 has the dot instead.
            if (p.Renameseparator != 0) {
                if (p.Renamewhere == 0) nt += Renamestring(44);
                if (p.Renamewhere == 1) nt = Renamestring(44) + nt;
            }
            Renameteile t = Renamesplitten(n);
            if (p.Renamechangename != 0) {
                t.basis = Renameelternersetzen(Renamestring(16), spec);
                // Keeps the name texts below from running, where the same text would replace the
                // base and drop the number just put in.
                namegesetzt = true;
            }
            switch (p.Renamewhere) {
                case 0: n = Renamemitendung(nt + t.basis, t.endung); break;
                case 1: n = Renamemitendung(t.basis + nt, t.endung); break;
                // The number takes the place of the extension: "a.jpg" with 007 becomes "a.007".
                case 2: n = t.basis + "." + nt; break;
                default: n = Renamemitendung(t.basis, t.endung); break;
            }
            Renamekappen(n);
        }
    }

    // 8-10. Name texts.
    if (!namegesetzt) {
        if (p.Renamechangename != 0) {
            const Renameteile t = Renamesplitten(n);
            n = Renamemitendung(Renameelternersetzen(Renamestring(16), spec), t.endung);
        }
        if (p.Renameaddbeforename != 0) {
            const Renameteile t = Renamesplitten(n);
            n = Renamemitendung(Renameelternersetzen(Renamestring(50), spec) + t.basis, t.endung);
        }
        if (p.Renameaddaftername != 0) {
            const Renameteile t = Renamesplitten(n);
            n = Renamemitendung(t.basis + Renameelternersetzen(Renamestring(51), spec), t.endung);
        }
    }

    // 11. The extension.
    if (p.Renamechangeextension != 0) {
        FInfo info;
        const bool lesbar = !spec || FSpGetFInfo(spec, &info) == noErr;
        Renameteile t = Renamesplitten(n);
        std::string endung;
        if (p.Renamechangeextensionkind == 0)
            endung = Renamestring(17);
        else if (!spec)
            endung = "???";
        else if (lesbar)
            endung = Renameformatendung(*spec, t.endung);
        // A typed extension may bring its own dot: ".jpg" and "jpg" give the same name, and an
        // empty one leaves just the base.
        if (endung.empty())
            n = t.basis;
        else if (endung[0] == '.')
            n = t.basis + endung;
        else
            n = t.basis + "." + endung;
        Renamekappen(n);
    }

    // 12. Date or text.
    if (p.Renameadddate != 0) {
        FInfo info;
        // A file whose info cannot be read skips the step; a name without a file still gets its
        // text or date.
        if (!spec || FSpGetFInfo(spec, &info) == noErr) {
            std::string text;
            if (p.Renamedatekind == 0) {
                text = Renamestring(18);
            } else {
                SInt32 d[6];
                // The file date fills d first; a capture date overwrites it only for kind 2 and
                // only if one is found.
                pv::batch::Renamedatumteilen(UInt32(datum), d);
                SInt64 aufnahme = 0;
                if (p.Renamedatekind == 2 && spec && Dogetfileexifdate(*spec, aufnahme) && aufnahme > 0)
                    pv::batch::Renamedatumteilen(UInt32(aufnahme), d);
                text = pv::batch::Renamedatumtext(Renamestring(25), d);
            }
            const std::string leer = p.Renameaddspace != 0 ? " " : "";
            const Renameteile t = Renamesplitten(n);
            switch (p.Renamedatewhere) {
                case 0: n = Renamemitendung(text + leer + t.basis, t.endung); break;
                case 1: n = Renamemitendung(t.basis + leer + text, t.endung); break;
                // Goes behind the extension: "a.jpg" with the text "x" and the space becomes
                // "a.jpg x".
                default: n = Renamemitendung(t.basis, t.endung) + leer + text; break;
            }
            Renamekappen(n);
        }
    }

    // 13. Removing a text.
    if (p.Renameremovestring != 0) {
        const std::string weg = Renamestring(38);
        // Only the first occurrence goes, looked for in the whole name including the extension.
        // Case must match.
        const std::size_t an = weg.empty() ? std::string::npos : n.find(weg);
        if (an != std::string::npos) n.erase(an, weg.size());
    }

    // 14. Time code.
    if (p.Renameaddtimecode != 0 && spec) {
        Str255 code;
        if (Dogetfiletimecode(*spec, code) && code.length() > 0) {
            const Renameteile t = Renamesplitten(n);
            n = Renamemitendung(t.basis + "_" + code.str(), t.endung);
        }
    }

    // 15. Characters and case of the whole name.
    for (const bool klein : {true, false})
        if ((klein ? p.Renamemakeunixcompatible : p.Renameunixupperandlower) != 0)
            Renamemacroman(n, [klein](std::string& s) {
                // Both switches may be on; the pass with klein true then runs first. As ascii is
                // set, the conversion gets Mac Roman even for names that do not fit into it.
                Str255 t(s);
                In7bitasciiwandeln(t, 255, false, klein);
                s = t.str();
            }, true);
    // A letter starts a word when no letter precedes it: "my photo-2a.jpg" becomes "My
    // Photo-2A.Jpg", extension included.
    if (p.Renametitlecase != 0)
        Renamemacroman(n, [](std::string& s) {
            Renamekleinschreiben(s);
            for (std::size_t i = 0; i < s.size(); ++i)
                if (Renamebuchstabe(UInt8(s[i])) && (i == 0 || !Renamebuchstabe(UInt8(s[i - 1])))) Renamezeichengross(s, i);
        });
    if (p.Renamesentencecase != 0)
        Renamemacroman(n, [](std::string& s) {
            Renamekleinschreiben(s);
            // Stays set across spaces and digits until a letter comes. The dot before the
            // extension counts as an end of sentence too, so "hello world.jpg" becomes "Hello
            // world.Jpg".
            bool anfang = true;
            for (std::size_t i = 0; i < s.size(); ++i) {
                if (anfang && Renamebuchstabe(UInt8(s[i]))) {
                    Renamezeichengross(s, i);
                    anfang = false;
                }
                if (s[i] == '.' || s[i] == '?' || s[i] == '!') anfang = true;
            }
        });
    // The colon separates folders in classic Mac OS paths. Single bytes can be changed here
    // because in UTF-8 an ASCII value does not occur inside a longer character.
    if (p.Renameclassiccompatible != 0)
        for (char& c : n)
            if (c == ':') c = '-';
    if (p.Renamewindowscompatible != 0)
        for (char& c : n)
            if (c == '/') c = '-';
    if (p.Renameuppercase != 0) Renamemacroman(n, Renamegrossschreiben);
    // Runs after the upper-casing, so lower case wins when both are on. The first letter is raised
    // only afterwards and therefore survives.
    if (p.Renamelowercase != 0) Renamemacroman(n, Renamekleinschreiben);
    if (p.Renamemakefirstuppercase != 0) Renamemacroman(n, [](std::string& s) { Renamezeichengross(s, 0); });
    if (p.Renamewordcase != 0) {
        // Only a space starts a word here, and the extension keeps its case: "MY-PHOTO one.JPG"
        // becomes "My-photo One.JPG".
        Renameteile t = Renamesplitten(n);
        Renamemacroman(t.basis, [](std::string& s) {
            Renamekleinschreiben(s);
            for (std::size_t i = 0; i < s.size(); ++i)
                if (i == 0 || s[i - 1] == ' ') Renamezeichengross(s, i);
        });
        n = Renamemitendung(t.basis, t.endung);
    }

    // 16. Replacing.
    if (p.Renamereplace != 0) {
        const std::string suche = Renamestring(56), ersatz = Renamestring(57);
        // An empty search text would match at each position, and the loop would not end.
        if (!suche.empty()) {
            for (std::size_t i = 0; i < n.size();) {
                if (n.compare(i, suche.size(), suche) == 0) {
                    n.replace(i, suche.size(), ersatz);
                    // Jumps over the inserted text, so a replacement that contains the search text
                    // is not replaced again: "a" to "aa" turns "bab" into "baab".
                    i += ersatz.size();
                } else {
                    ++i;
                }
            }
            Renamekappen(n);
        }
    }

    // 17. A name from the EXIF data.
    const std::string muster = Renamestring(63);
    if (p.Renameaddexif != 0 && spec && !muster.empty()) {
        ExifInfo* exif = nullptr;
        ExifReadFromFile(*spec, exif);
        // Without EXIF data the name stays as the steps above left it.
        if (exif) {
            ExifTagsToText(exif);
            const Renameteile t = Renamesplitten(n);
            // The pattern alone builds the name from here on. The extension survives only through
            // "&extension", and its dot must stand in the pattern, as in "&name.&extension". t
            // still holds the result of the earlier steps.
            n.clear();
            auto hex = [](char c) { return std::isxdigit(UInt8(c)) != 0; };
            for (std::size_t i = 0; i < muster.size();) {
                if (muster.compare(i, 5, "&name") == 0) {
                    n += t.basis;
                    i += 5;
                } else if (muster.compare(i, 10, "&extension") == 0) {
                    n += t.endung;
                    i += 10;
                } else if (muster[i] == '&' && i + 4 < muster.size() && hex(muster[i + 1]) && hex(muster[i + 2]) &&
                           hex(muster[i + 3]) && hex(muster[i + 4])) {
                    // "&" and four hex digits ask for a tag by number: "&0110" is tag 272.
                    Str255 wert;
                    ExifGetTextValueForTag(exif, SInt32(std::stol(muster.substr(i + 1, 4), nullptr, 16)), wert);
                    n += wert.str();
                    i += 5;
                } else {
                    // An "&" that starts none of the forms above is dropped, and the text after it
                    // is kept.
                    if (muster[i] != '&') n += muster[i];
                    ++i;
                }
            }
            Renamekappen(n);
            ExifDisposeInfo(exif);
        }
    }

    // 18.
    letztebasis = Str255(dateibasis);
    Renamekappen(n);
    neuername = Str255(n);
}
