/*
 * Turns the fields of an image record into display texts. Getpictureinformation is the
 * switchboard: a field code picks a helper, which fills a short text and, where names, comments or
 * IPTC fields may need more characters, a UTF-8 string beside it. Bildinfofeldholen maps the fixed
 * rows of label and value onto those codes, while Settexthdlfromsettings joins a chosen list of
 * them into one handle. Dimension texts depend on the display unit in the shared parameter record.
 * Reading can change the image record, since the Finder comment and the EXIF text lines are
 * fetched or built on first use and then kept.
 */
#include "tools/ImageInformationTexts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "bridges/PrvGWorld.h"
#include "codecs/Iptc.h"
#include "fileio/FinderComments.h"
#include "foundation/FileNames.h"
#include "foundation/FilmKinds.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/RealNumbers.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "metadata/Exif.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/ExifInfo.h"
#include "records/FilmFrameRecords.h"

namespace {

constexpr SInt16 kTxEinheitenliste = 134;      // unit names, items 1 to 6
constexpr SInt16 kTxDringlichkeitsliste = 147;  // IPTC urgency texts
constexpr SInt16 kTxExifpunkteliste = 183;      // EXIF items: four hex digits, a separator, the label
constexpr SInt16 kTxInfolabelliste = 3000;      // labels of the fixed information fields
constexpr SInt16 kTxFarbtiefenliste = 3001;     // colour depth texts
constexpr SInt16 kTxTextdpi = 52;
constexpr SInt16 kTxTextumsortiert = 775;
constexpr SInt16 kTxText16bit = 969;
constexpr SInt16 kTxTextmegapixel = 1101;
// The en dash as a single Mac Roman byte; it has to pass through the Mac Roman conversion before
// it can go into a UTF-8 text.
constexpr UInt8 kTxMacromanhalbgeviertstrich = 0xD0;
constexpr SInt32 kTxZeilenpuffer = 4096;
constexpr SInt32 kTxSammelpuffer = 10240;

const Parameterrec* ParamTx() { return G_origingParameterPtr; }

// Without a parameter record the unit is 1, plain pixels, the one unit that Pixelineinheit can
// show without a resolution.
SInt32 Anzeigeeinheit() { return ParamTx() ? ParamTx()->Displayunit : 1; }

// The display unit of dimension texts: decimals of the text per unit.
bool Einheitstext(double n, double aufloesung, Str255& text) {
    // On false the text is left as it was, so callers test the result before using it.
    return pv::tools::Pixelineinheit(n, aufloesung, Anzeigeeinheit(), pv::tools::kInfotextdezimalen, text);
}

// Mac Roman text of UTF-8 bytes (any other bytes are taken as Mac Roman).
Str255 AlsmacromanTx(std::string_view bytes) {
    if (pv::iptc::detail::IstUtf8(bytes)) return Str255(pv::text::Utf8ToMacRoman(bytes));
    return Str255(bytes);
}

// UTF-8 of bytes that are UTF-8, else Mac Roman.
std::string Alsutf8Tx(std::string_view bytes) {
    if (pv::iptc::detail::IstUtf8(bytes)) return std::string(bytes);
    return pv::text::MacRomanToUtf8(bytes);
}

// A film type of zero and one of four blanks both count as no film.
bool Ohnefilm(const Bildrec* bild) { return bild->Filmtyp == 0 || bild->Filmtyp == 0x20202020; }

// A nil world counts as 0 bytes, so callers can add up sizes without testing first.
Size Gworldgroesse(GWorldPtr gw) { return gw ? PrvGetGWorldByteCount(gw) : 0; }

// Gives the memory of the main picture and, for a film, " + " with the memory of its additional
// data. Films that work like a GIF keep a world per frame, whose sizes are summed; other films
// count the size of their extra handle. Sizes are capped at 0x7FFFFFFF before the cast, as a
// larger value would not fit the signed 32-bit argument.
void Speichertext(const Bildrec* bild, Str255& text) {
    text.clear();
    Bytesinstring(SInt32(std::min<Size>(Gworldgroesse(bild->Bildgworld), 0x7FFFFFFF)), text, true);
    if (Ohnefilm(bild)) return;
    Size zweite = 0;
    if (Filmworkslikegif(bild)) {
        if (bild->Filmframes) {
            // The frame count comes from the size of the handle, not from Filmframeanzahl, so the
            // loop stays inside the block that is really there.
            const SInt32 anzahl = SInt32(GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag)));
            const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
            for (SInt32 i = 0; i < anzahl; ++i) zweite += Gworldgroesse(frames[i].Framegworld);
        }
    } else if (bild->Filmzusatzhandle) {
        zweite = GetHandleSize(bild->Filmzusatzhandle);
    }
    Str255 t;
    Bytesinstring(SInt32(std::min<Size>(zweite, 0x7FFFFFFF)), t, true);
    text.append(" + ");
    text.append(t);
}

// Compares the file size f with the pixel memory m. With f = 500000 and m = 2000000 the percent
// form shows 25, the ratio form "1:4". The ratio uses whole-number division, so 1000000 against
// 2900000 reads "1:2". Equal sizes take the last branch and give "1:1".
void Kompressionstext(const Bildrec* bild, Str255& text) {
    text.clear();
    const double f = bild->Bilddateigroesse;
    const double m = double(Gworldgroesse(bild->Bildgworld));
    // Besides hiding an unknown size, this keeps the divisor SInt64(f) below from being zero.
    if (f < 1) return;
    if (ParamTx() && ParamTx()->Showcompressioninpercent) {
        if (m <= 0) return;
        Extendedinstring(f / m * 100.0, 2, text, false);
        text.append("%");
    } else if (f < m) {
        text.assign("1:" + std::to_string(SInt64(m) / SInt64(f)));
    } else if (m > 0) {
        text.assign(std::to_string(SInt64(f) / SInt64(m)) + ":1");
    }
}

// The decoding time is divided by 1000 and labelled as seconds, so the record holds milliseconds:
// 2500 is shown as 2.5 seconds. An image without a file size gets no text.
void Oeffnungszeittext(const Bildrec* bild, Str255& text) {
    text.clear();
    if (bild->Bilddateigroesse == 0) return;
    Extendedinstring(bild->Dekodierzeit / 1000.0, 1, text, true);
    text.append("s");
}

// The file's creation (or modification) date as date and time text.
void Datumstext(const Bildrec* bild, bool erstellt, Str255& text) {
    text.clear();
    if (!bild->Dateivorhanden) return;
    // A local copy, because the parameter block keeps a pointer to the name; it must live until
    // the call has returned.
    Str255 name(bild->Dateispec.name);
    CInfoPBRec pb{};
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = bild->Dateispec.vRefNum;
    pb.hFileInfo.ioDirID = bild->Dateispec.parID;
    // Index 0 makes the catalogue call look up the named file in the given directory; a positive
    // index would list the directory's entries instead.
    pb.hFileInfo.ioFDirIndex = 0;
    if (PBGetCatInfoSync(&pb) != noErr) return;
    const UInt32 sekunden = erstellt ? pb.hFileInfo.ioFlCrDat : pb.hFileInfo.ioFlMdDat;
    Str255 zeit;
    Prvdatestring(sekunden, 0, text);
    Prvtimestring(sekunden, true, zeit);
    text.append(" ");
    text.append(zeit);
}

// The Finder comment, fetched once when the file has not brought it.
void Finderkommentartext(Bildrec* bild, Str255& text) {
    text.clear();
    if (bild->Finderkommentarlaenge <= 0 && !bild->Finderkommentargeholt && bild->Dateivorhanden) {
        char puffer[256] = {};
        SInt32 laenge = 0;
        DTCommentHolen(bild->Dateispec.vRefNum, bild->Dateispec.parID, Str255(bild->Dateispec.name), puffer, laenge,
                       sizeof puffer);
        // Limits the length to what the record's field holds and turns a negative one into 0
        // before it becomes a memcpy size.
        laenge = std::clamp<SInt32>(laenge, 0, SInt32(sizeof bild->Finderkommentar));
        std::memcpy(bild->Finderkommentar, puffer, std::size_t(laenge));
        bild->Finderkommentarlaenge = laenge;
        // Set even when the fetch brought no text, so a file without a comment is not asked again
        // on the next call.
        bild->Finderkommentargeholt = true;
    }
    const SInt32 n = std::clamp<SInt32>(bild->Finderkommentarlaenge, 0, SInt32(sizeof bild->Finderkommentar));
    if (n < 1) return;
    text = AlsmacromanTx(std::string_view(bild->Finderkommentar, std::size_t(n)));
}

// The image's own comment takes precedence over the Finder comment. The latter is read as it
// already stands in the record; fetching it is left to Finderkommentartext, which may change the
// record.
void Kommentartext(const Bildrec* bild, Str255& text, std::string& unicode) {
    if (bild->Kommentarhdl && GetHandleSize(bild->Kommentarhdl) > 0) {
        const std::string_view bytes(*bild->Kommentarhdl, std::size_t(GetHandleSize(bild->Kommentarhdl)));
        text = AlsmacromanTx(bytes);
        unicode = Alsutf8Tx(bytes);
        return;
    }
    const SInt32 n = std::clamp<SInt32>(bild->Finderkommentarlaenge, 0, SInt32(sizeof bild->Finderkommentar));
    if (n >= 1) unicode = Alsutf8Tx(std::string_view(bild->Finderkommentar, std::size_t(n)));
}

// The long Unicode name of the image's file, empty when it has none.
// The image's whole file name in UTF-8: its long Unicode name, else the name
// on disk of a file known by a stand-in name (one in a script Mac Roman
// lacks, or longer than a file record holds); empty when the name in the
// file record is the whole name.
std::string Unicodedateiname(const Bildrec* bild) {
    if (bild->Unicodenamevorhanden && bild->Unicodename.length != 0) {
        const std::u16string_view u(reinterpret_cast<const char16_t*>(bild->Unicodename.unicode),
                                    std::min<std::size_t>(bild->Unicodename.length, 255));
        return pv::text::Utf16ToUtf8(u);
    }
    std::string ganz;
    if (pv::files::StandInDiskName(Str255(bild->Dateispec.name).view(), ganz)) return ganz;
    return {};
}

// A UTF-8 text cut to what a length-prefixed string holds, at a character's
// start.
std::string Utf8gekuerzt(std::string text) {
    if (text.size() <= 255) return text;
    // Starts at the first byte to be cut off and steps back while it is a continuation byte (top
    // bits 10). If a three-byte character occupies bytes 254 to 256, byte 255 is a continuation
    // and 254 the lead byte, so 254 bytes remain and the whole character is dropped.
    std::size_t ende = 255;
    while (ende > 0 && (UInt8(text[ende]) & 0xC0) == 0x80) --ende;
    text.resize(ende);
    return text;
}

// Looks up the list item for the code: 200 reads item 1, 201 item 2. An item such as "0110 Model"
// gives tag 0x0110 from its first four characters and the label from the sixth on. The tag FFFF
// marks the GPS position, which is computed here rather than taken from the EXIF text lines.
void Exiftext(Bildrec* bild, SInt32 code, Str255& text, bool mitlabel) {
    Str255 punkt;
    PVGetIndString(punkt, kTxExifpunkteliste, SInt16(code - 199));
    if (punkt.length() < 4) return;
    const SInt32 tag = Hextonum(Str255(punkt.view().substr(0, 4)));
    ExifInfo* exif = bild->Exifdaten;
    if (tag != 0xFFFF) {
        if (!exif) return;
        // The tags are turned into text lines on first need; once lines exist this step is
        // skipped.
        if (exif->textLineCount == 0 && exif->tagCount > 0) ExifTagsToText(exif);
        if (mitlabel)
            ExifGetTextForTag(exif, tag, text);
        else
            ExifGetTextValueForTag(exif, tag, text);
        return;
    }
    if (mitlabel && punkt.length() > 5) text.assign(punkt.view().substr(5));
    double breite = 0, laenge = 0;
    // Also copes with missing EXIF data, which is why this branch has no test of its own for nil.
    if (!pv::tools::Exifgpsposition(exif, breite, laenge)) return;
    Str255 b, l;
    // The sign is dropped because the letter carries it: latitude -33.125 becomes 33.125 with S,
    // longitude 151.375 becomes 151.375 with E. Zero counts as N or E.
    Extendedinstring(std::fabs(breite), 3, b, false);
    Extendedinstring(std::fabs(laenge), 3, l, false);
    text.append(" ");
    text.append(b);
    text.append(breite >= 0 ? "N" : "S");
    text.append(" ");
    text.append(l);
    text.append(laenge >= 0 ? "E" : "W");
}

// Appends to the text instead of replacing it, so the dimension text must be written first.
void Megapixeltext(SInt32 breite, SInt32 hoehe, Str255& text) {
    Str255 mp, wort;
    // Multiplied as doubles because a 32-bit product can overflow: 60000 by 50000 is 3000000000,
    // above the signed limit. An image of 4000 by 3000 gives 12 megapixels.
    Extendedinstring(double(breite) * double(hoehe) / 1000000.0, 1, mp, true);
    Stringholen(kTxTextmegapixel, wort);
    text.append(" (");
    text.append(mp);
    text.append(" ");
    text.append(wort);
    text.append(")");
}

void Aufloesungstext(const Bildrec* bild, Str255& text) {
    Str255 x, y, dpi;
    Extendedinstring(bild->Aufloesungx, 1, x, true);
    Extendedinstring(bild->Aufloesungy, 1, y, true);
    Stringholen(kTxTextdpi, dpi);
    text = x;
    text.append("x");
    text.append(y);
    text.append(dpi);
}

}  // namespace

namespace pv::tools {

// Unit 1 is whole pixels and needs no resolution. The others divide by the resolution to get
// inches and multiply by units per inch: 600 pixels at 300 dpi are 2 inches, so 50.8 in unit 2,
// 5.08 in unit 3 and 144 in unit 5. Both tables are indexed by the unit itself, so slot 0 is
// unused. On false the text is unchanged.
bool Pixelineinheit(double wert, double aufloesung, SInt32 einheit, const SInt16 (&dezimalen)[7], Str255& text) {
    if (einheit < 1 || einheit > 6) return false;
    if (einheit == 1) {
        text.assign(std::to_string(SInt64(std::llround(wert))));
        return true;
    }
    // Written as a negated comparison so that a NaN resolution is refused along with zero and
    // negative ones.
    if (!(aufloesung > 0)) return false;
    static constexpr double kFaktor[7] = {0, 1, 25.4, 2.54, 1, 72, 6};
    Extendedinstring(wert / aufloesung * kFaktor[einheit], dezimalen[einheit], text, true);
    return true;
}

// Gives the position in decimal degrees, negative for south and west. On false the outputs may
// already have been overwritten, for instance when the latitude was readable but the longitude was
// not, so callers must check the result first.
bool Exifgpsposition(ExifInfo* exif, double& breite, double& laenge) {
    if (!exif) return false;
    // Adds degrees, minutes and seconds: 48/1, 30/1, 36/1 gives 48 + 0.5 + 0.01 = 48.51. A zero
    // denominator in the degrees makes the value unusable; in the minutes or seconds it merely
    // makes that part count as 0.
    auto grad = [&](UInt16 tag, double& wert) {
        UInt32 n1 = 0, d1 = 0, n2 = 0, d2 = 0, n3 = 0, d3 = 0;
        if (!ExifGetRational3(exif, kExifIfdGps, tag, n1, d1, n2, d2, n3, d3) || d1 == 0) return false;
        wert = double(n1) / d1 + (d2 ? double(n2) / d2 / 60.0 : 0) + (d3 ? double(n3) / d3 / 3600.0 : 0);
        return true;
    };
    // The buffer starts zeroed, so if no reference letter is written the result matches neither S
    // nor W and the value stays positive.
    auto richtung = [&](UInt16 tag) {
        char ref[8] = {};
        ExifGetTagString(exif, kExifIfdGps, tag, ref);
        return ref[0];
    };
    // In the EXIF GPS directory tags 2 and 4 are latitude and longitude, tags 1 and 3 their
    // reference letters.
    if (!grad(2, breite) || !grad(4, laenge)) return false;
    if (richtung(1) == 'S' || richtung(1) == 's') breite = -breite;
    if (richtung(3) == 'W' || richtung(3) == 'w') laenge = -laenge;
    return std::isfinite(breite) && std::isfinite(laenge);
}

}  // namespace pv::tools

// Both texts are replaced or neither: the results go through local strings, so a failure on one
// axis does not leave a mixed pair in the caller's texts.
void Koordinatenumrechnen(SInt32 x, SInt32 y, Str255& xtext, Str255& ytext, const Bildrec* bild) {
    if (!bild) return;
    Str255 a, b;
    if (!Einheitstext(x, bild->Aufloesungx, a) || !Einheitstext(y, bild->Aufloesungy, b)) return;
    xtext = a;
    ytext = b;
}

// Width and height use their own resolutions, so non-square pixels give correct lengths. The text
// stays empty when the unit needs a resolution the image lacks.
void Bildmasstextholen(const Bildrec* bild, SInt32 breite, SInt32 hoehe, Str255& text) {
    text.clear();
    if (!bild) return;
    Str255 a, b, einheit;
    if (!Einheitstext(breite, bild->Aufloesungx, a) || !Einheitstext(hoehe, bild->Aufloesungy, b)) return;
    PVGetIndString(einheit, kTxEinheitenliste, SInt16(Anzeigeeinheit()));
    text = a;
    text.append("x");
    text.append(b);
    text.append(" ");
    text.append(einheit);
}

// Picks the colour depth text by bits per pixel. Depths 2, 4 and 8 have a second item for grey
// palettes; at 32 bits colour mode 5 is tested before the alpha world and wins when both apply.
// Other depths leave the text empty.
void Farbstrholen(const Bildrec* bild, Str255& text) {
    text.clear();
    if (!bild) return;
    // A palette counts as grey if it passes the test with either setting of the last flag.
    auto grau = [&](SInt16 tiefe) {
        return Graustufenpalette(bild->Bildpalette, tiefe, false) || Graustufenpalette(bild->Bildpalette, tiefe, true);
    };
    SInt16 punkt = 0;
    switch (bild->Bildtiefe) {
        case 1: punkt = 1; break;
        case 2: punkt = grau(2) ? 7 : 2; break;
        case 4: punkt = grau(4) ? 8 : 3; break;
        case 8: punkt = grau(8) ? 9 : 4; break;
        case 16: punkt = 5; break;
        case 32: punkt = bild->Farbmodus == 5 ? 11 : (bild->Alphagworld ? 10 : 6); break;
        default: return;
    }
    PVGetIndString(text, kTxFarbtiefenliste, punkt);
}

void Iptcfeldtextholen(Str255& text, SInt32 art, Handle iptc, std::string& unicode) {
    text.clear();
    unicode.clear();
    const Iptcrec* r = Iptcrecholen(iptc);
    if (!r) return;
    auto feld = [&](Ptr p) {
        const std::string t = pv::iptc::Text(p);
        text = AlsmacromanTx(t);
        unicode = Alsutf8Tx(t);
    };
    // Joins the entries with " + " and skips empty ones, so "Sea", "" and "Boat" give "Sea +
    // Boat". Entries are brought to UTF-8 one by one because their encodings may differ; the Mac
    // Roman text is made from the finished list.
    auto liste = [&](Handle l, SInt32 anzahl) {
        std::string t;
        for (SInt32 i = 0; i < anzahl; ++i) {
            const std::string eintrag = pv::iptc::Listitem(l, anzahl, i);
            if (eintrag.empty()) continue;
            if (!t.empty()) t += " + ";
            t += Alsutf8Tx(eintrag);
        }
        text = AlsmacromanTx(t);
        unicode = t;
    };
    switch (art) {
        case 0: feld(r->Objectname); break;
        case 1: feld(r->Byline); break;
        case 2: feld(r->Bylinetitle); break;
        case 3: feld(r->Caption); break;
        case 4: feld(r->Captionwriter); break;
        case 5: feld(r->Copyright); break;
        case 6: liste(r->Keywords, r->Keywordanzahl); break;
        case 7: feld(r->Category); break;
        case 8: liste(r->Supplementalcategories, r->Supplementalcategoryanzahl); break;
        case 9: {
            std::string t = pv::iptc::Text(r->Datecreated);
            // Turns YYYYMMDD into YYYY–MM–DD. The second position, 7, already counts the dash
            // inserted at 4. The length tests matter because insert throws for a position beyond
            // the end.
            if (t.size() >= 4) t.insert(4, 1, char(kTxMacromanhalbgeviertstrich));
            if (t.size() >= 7) t.insert(7, 1, char(kTxMacromanhalbgeviertstrich));
            text.assign(t);
            // Converted directly as Mac Roman, without the UTF-8 test the other fields go through,
            // because the dash byte was just added in that encoding.
            unicode = pv::text::MacRomanToUtf8(text.view());
            break;
        }
        case 10: feld(r->City); break;
        case 11: feld(r->State); break;
        case 12: feld(r->Country); break;
        case 13: feld(r->Credit); break;
        case 14: feld(r->Source); break;
        case 15: feld(r->Headline); break;
        case 16: feld(r->Specialinstructions); break;
        case 17: feld(r->Reference); break;
        case 18:
            // The urgency has a text in the list but no UTF-8 form, so the second string stays
            // empty and callers fall back to the first.
            if (r->Urgency >= 0 && r->Urgency <= 255) PVGetIndString(text, kTxDringlichkeitsliste, SInt16(r->Urgency));
            break;
        default: break;
    }
}

// Both outputs are cleared first, and an empty UTF-8 string tells the caller to use the short
// text. The result is noErr even for a nil image or an unknown code, so a missing value shows
// itself as empty text and not as an error. The label switch affects the EXIF codes alone.
OSErr Getpictureinformation(Bildrec* bild, SInt32 feldcode, Str255& text, std::string& unicode, bool mitlabel) {
    text.clear();
    unicode.clear();
    if (!bild) return noErr;
    switch (feldcode) {
        case 0:
        case 1: {
            text = Str255(bild->Dateispec.name);
            unicode = Unicodedateiname(bild);
            if (feldcode == 1) {
                Str255 endung;
                Nameextensionsplitten(text, endung);
                if (!unicode.empty()) {
                    // The UTF-8 name loses its extension separately: "a.b.tif" becomes "a.b".
                    // Searching bytes is sound here, as a full stop never occurs inside a
                    // multi-byte UTF-8 character.
                    const std::size_t punkt = unicode.rfind('.');
                    if (punkt != std::string::npos) unicode.resize(punkt);
                }
            }
            break;
        }
        case 2: {
            // The size before reduction is used when both its sides are known; otherwise width and
            // height both come from the image in memory, never one from each.
            const bool quelle = bild->Unreduziertebreite != 0 && bild->Unreduziertehoehe != 0;
            Str255 a, b;
            if (Einheitstext(quelle ? bild->Unreduziertebreite : bild->Bildbreite, bild->Aufloesungx, a) &&
                Einheitstext(quelle ? bild->Unreduziertehoehe : bild->Bildhoehe, bild->Aufloesungy, b)) {
                text = a;
                text.append("x");
                text.append(b);
            }
            break;
        }
        case 3: Aufloesungstext(bild, text); break;
        case 4:
            Farbstrholen(bild, text);
            if (bild->Paletteumsortiert) {
                Str255 t;
                Stringholen(kTxTextumsortiert, t);
                text.append(t);
            }
            break;
        case 5:
            if (!Ohnefilm(bild)) text.assign(std::to_string(bild->Filmframeanzahl));
            break;
        case 6: Speichertext(bild, text); break;
        case 7: text = bild->Formatname; break;
        case 8:
            if (bild->Bilddateigroesse != 0) Bytesinstring(bild->Bilddateigroesse, text, true);
            break;
        case 9:
        case 10: Datumstext(bild, feldcode == 9, text); break;
        case 11: Kompressionstext(bild, text); break;
        case 12: Oeffnungszeittext(bild, text); break;
        case 13: Kommentartext(bild, text, unicode); break;
        default:
            // IPTC and EXIF fields occupy a block of 100 codes each. IPTC gets the offset within
            // its block, whereas Exiftext takes the full code and does its own subtraction.
            if (feldcode >= kInfofeldiptc && feldcode < kInfofeldiptc + 100)
                Iptcfeldtextholen(text, feldcode - kInfofeldiptc, bild->Iptcdaten, unicode);
            else if (feldcode >= kInfofeldexif && feldcode < kInfofeldexif + 100)
                Exiftext(bild, feldcode, text, mitlabel);
            break;
    }
    return noErr;
}

// Short form for callers that need neither the UTF-8 string nor the EXIF labels.
OSErr Getpictureinformation(Bildrec* bild, SInt32 feldcode, Str255& text) {
    std::string unicode;
    return Getpictureinformation(bild, feldcode, text, unicode, false);
}

// Rows 0 to 9 take label items 1 to 10, and row -1, the file name, takes item 11. Other rows leave
// both texts empty. The row numbers are not field codes: row 7, for example, asks for code 11.
void Bildinfofeldholen(Bildrec* bild, SInt32 index, Str255& label, Str255& wert) {
    label.clear();
    wert.clear();
    if (!bild || index < -1 || index > 9) return;
    PVGetIndString(label, kTxInfolabelliste, SInt16(index == -1 ? 11 : index + 1));
    std::string unicode;
    switch (index) {
        case -1:
            // The whole name in UTF-8 where the file record holds less: the
            // preview draws its values as UTF-8 (Mac Roman bytes that are no
            // UTF-8 are drawn as Mac Roman).
            Getpictureinformation(bild, 0, wert, unicode, false);
            if (!unicode.empty()) wert.assign(Utf8gekuerzt(unicode));
            break;
        case 0: {
            const bool quelle = bild->Unreduziertebreite != 0 && bild->Unreduziertehoehe != 0;
            const SInt32 w = quelle ? bild->Unreduziertebreite : bild->Bildbreite;
            const SInt32 h = quelle ? bild->Unreduziertehoehe : bild->Bildhoehe;
            Bildmasstextholen(bild, w, h, wert);
            // Uses the same width and height as the dimension text, so for a reduced image the
            // megapixels too are those of the unreduced one.
            Megapixeltext(w, h, wert);
            break;
        }
        case 1: Getpictureinformation(bild, 3, wert); break;
        case 2:
            Getpictureinformation(bild, 4, wert);
            if (bild->Graukopie16) {
                Str255 t;
                Stringholen(kTxText16bit, t);
                wert.append(" ");
                wert.append(t);
            }
            break;
        case 3: Getpictureinformation(bild, 5, wert); break;
        case 4: Getpictureinformation(bild, 6, wert); break;
        case 5: Getpictureinformation(bild, 7, wert); break;
        case 6: Getpictureinformation(bild, 8, wert); break;
        case 7: Getpictureinformation(bild, 11, wert); break;
        case 8: Getpictureinformation(bild, 12, wert); break;
        // Calls the helper directly because field code 13 would prefer the image's own comment and
        // would not fetch a missing Finder comment.
        case 9: Finderkommentartext(bild, wert); break;
        default: break;
    }
}

// The first element of the list is the count, the codes follow: {2, 0, 3} gives a line with the
// file name and one with the resolution. Lines end in a carriage return and empty values produce
// none. The caller's handle is replaced only on success; the old one is not disposed here, and the
// new one belongs to the caller.
void Settexthdlfromsettings(Bildrec* bild, Handle& text, const SInt32* liste) {
    if (!bild || !liste || liste[0] <= 0) return;
    std::string gesammelt;
    for (SInt32 i = 1; i <= liste[0]; ++i) {
        Str255 t;
        std::string unicode;
        Getpictureinformation(bild, liste[i], t, unicode, true);
        // The collected text is UTF-8 throughout, so a value that came solely as a short text is
        // converted before it is added.
        std::string zeile = !unicode.empty() ? unicode : Alsutf8Tx(t.view());
        if (zeile.empty()) continue;
        if (SInt32(zeile.size()) > kTxZeilenpuffer - 1) zeile.resize(kTxZeilenpuffer - 1);
        // A line that would not fit the collected text any more ends it.
        if (SInt32(gesammelt.size() + zeile.size() + 1) > kTxSammelpuffer) break;
        gesammelt += zeile;
        gesammelt += char(13);
    }
    if (gesammelt.empty()) return;
    Handle neu = nullptr;
    // PtrToHand copies the bytes into a new block, so the handle outlives the local string; if
    // memory is short, the caller's handle stays as it was.
    if (PtrToHand(gesammelt.data(), &neu, Size(gesammelt.size())) == noErr && neu) text = neu;
}
