// EPS and PostScript files: the Photoshop resources and the ICC profile
// their comments carry, the raster after a "%ImageData:" comment read
// directly, a separation of four plates (name.C, .M, .Y, .K) combined into
// one CMYK image, and everything else rendered through Ghostscript
// (PostScriptRender.h).
#include "formats/vector/EpsReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvProfileFiles.h"
#include "bridges/PrvResourceIndex.h"
#include "formats/core/PhotoshopResources.h"
#include "formats/raster1/ReaderBuffers.h"
#include "formats/vector/PostScriptRender.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileNames.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kEpsTexte = 31370;
constexpr SInt16 kEpsTextLesen = 3;   // progress title of the direct read
constexpr SInt32 kImagedatafenster = 102400;

// The first position at or after `pos` where `muster` starts, below `ende`;
// -1 when there is none.
SInt32 Suchen(const char* daten, SInt32 pos, SInt32 ende, std::string_view muster) {
    // An empty pattern is refused here because std::search would report it as found at pos.
    if (pos < 0 || ende <= pos || muster.empty()) return -1;
    const char* f = std::search(daten + pos, daten + ende, muster.begin(), muster.end());
    return f == daten + ende ? -1 : SInt32(f - daten);
}

// Characters up to the next CR or LF (at most 255), then up to two line-end
// characters.
std::string_view Zeilelesen(const char* daten, SInt32& pos, SInt32 laenge) {
    // The limit of 255 cuts a longer line into pieces: pos stops in the middle of the line and the
    // next call goes on from there. Up to two line-end characters are skipped whatever they are,
    // so CR LF counts as one line end, and LF LF swallows the blank line between.
    const SInt32 anfang = pos;
    while (pos < laenge && pos - anfang < 255 && daten[pos] != '\r' && daten[pos] != '\n') ++pos;
    std::string_view zeile(daten + anfang, std::size_t(pos - anfang));
    for (int i = 0; i < 2 && pos < laenge && (daten[pos] == '\r' || daten[pos] == '\n'); ++i) ++pos;
    return zeile;
}

// A non-negative decimal integer after blanks, within `ende`; -1 when there
// is none (a sign makes it refused too).
SInt64 Zahllesen(const char* daten, SInt32& pos, SInt32 ende) {
    while (pos < ende && (daten[pos] == ' ' || daten[pos] == '\t')) ++pos;
    if (pos >= ende || daten[pos] < '0' || daten[pos] > '9') return -1;
    SInt64 v = 0;
    while (pos < ende && daten[pos] >= '0' && daten[pos] <= '9') {
        // Capped at 2^40, so a long run of digits cannot overflow: the largest intermediate value,
        // ten times 2^40 plus 9, fits easily into 64 bits. The loop still moves pos past the whole
        // number, which keeps the following field readable.
        v = std::min<SInt64>(v * 10 + (daten[pos] - '0'), SInt64(1) << 40);
        ++pos;
    }
    return v;
}

// The extension is compared in upper case, so the list passed in must be upper case too.
bool Dateiendungist(const FSSpec& datei, std::initializer_list<const char*> endungen) {
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    for (const char* e : endungen)
        if (endung.str() == e) return true;
    return false;
}

}  // namespace

UInt8 Hexpaarwert(char erste, char zweite) {
    const auto wert = [](char c) -> UInt8 {
        if (c >= '0' && c <= '9') return UInt8(c - '0');
        if (c >= 'A' && c <= 'F') return UInt8(c - 'A' + 10);
        if (c >= 'a' && c <= 'f') return UInt8(c - 'a' + 10);
        return 0;
    };
    return UInt8(16 * wert(erste) + wert(zweite));
}

UInt8 Imagedatasamplelesen(const char* daten, SInt32& pos, SInt32 kodierung, SInt32 laenge) {
    if (pos >= laenge || pos < 0) return 0;
    // In binary encoding a CR or LF is sample data, so nothing is skipped on this path.
    if (kodierung == 1) return UInt8(daten[pos++]);
    if (daten[pos] == '\r') ++pos;
    if (pos < laenge && daten[pos] == '\n') ++pos;
    // A digit missing at the end of the data counts as '0', and pos is then held at laenge. For
    // the text CR LF 4 F the call returns 0x4F and moves pos by four.
    const char a = pos < laenge ? daten[pos] : '0';
    const char b = pos + 1 < laenge ? daten[pos + 1] : '0';
    pos = std::min(pos + 2, laenge);
    return Hexpaarwert(a, b);
}

Boolean Hexblockauslesen(const char* daten, SInt32& pos, const Str255& anfang, const Str255& ende, Handle& block,
                         SInt32& anzahl, SInt32 laenge) {
    // Both results are cleared before the first test, so a caller that gets false finds no handle
    // to dispose of.
    anzahl = 0;
    block = nullptr;
    if (!daten || laenge <= 0 || anfang.empty()) return false;
    const SInt32 treffer = Suchen(daten, std::max<SInt32>(pos, 0), laenge, anfang.view());
    if (treffer < 0) return false;
    pos = treffer;
    Zeilelesen(daten, pos, laenge);  // the begin line
    std::vector<UInt8> bytes;
    const std::string_view endtext = ende.view();
    while (pos < laenge) {
        std::string_view zeile = Zeilelesen(daten, pos, laenge);
        // The end text is compared before the percent signs are removed, so it has to contain them
        // itself. Without an end line the block runs to the end of the data.
        if (!endtext.empty() && zeile.substr(0, endtext.size()) == endtext) break;
        for (int i = 0; i < 2 && !zeile.empty() && zeile.front() == '%'; ++i) zeile.remove_prefix(1);
        for (int i = 0; i < 2 && !zeile.empty() && zeile.front() == ' '; ++i) zeile.remove_prefix(1);
        // After the prefix is gone, a line such as "% 3842" adds the two bytes 0x38 and 0x42.
        // Pairs do not continue across a line end.
        for (std::size_t i = 0; i + 1 < zeile.size(); i += 2) bytes.push_back(Hexpaarwert(zeile[i], zeile[i + 1]));
    }
    if (bytes.empty()) return false;
    // The bytes are collected first because their number is known only after the last line. On
    // success the caller owns the handle.
    block = NewHandle(Size(bytes.size()));
    if (!block) return false;
    std::memcpy(*block, bytes.data(), bytes.size());
    anzahl = SInt32(bytes.size());
    return true;
}

namespace pv::eps {

bool Imagedatalesen(const char* daten, SInt32 laenge, Imagedata& d) {
    d = Imagedata{};
    if (!daten || laenge <= 0) return false;
    const SInt32 fenster = std::min(laenge, kImagedatafenster);
    SInt32 pos = Suchen(daten, 0, fenster, "%ImageData:");
    if (pos < 0) return false;
    // Moves past the 11 characters of "%ImageData:" to the first number.
    pos += 11;
    SInt64 w[7];
    // The order of the fields in Imagedata is the order in the comment: columns, rows, bits, mode,
    // extra channels, block size, encoding. If one number is missing or negative, the whole
    // comment is refused and d keeps its defaults.
    for (SInt64& v : w) {
        v = Zahllesen(daten, pos, fenster);
        if (v < 0) return false;
    }
    // The limits make the narrowing to 32 bits harmless without turning a bad value into a good
    // one: a mode, bit count or encoding of 64 is still outside what Imagedatadirektlesen accepts.
    d.spalten = SInt32(std::min<SInt64>(w[0], 0x7FFFFFFF));
    d.zeilen = SInt32(std::min<SInt64>(w[1], 0x7FFFFFFF));
    d.bits = SInt32(std::min<SInt64>(w[2], 64));
    d.modus = SInt32(std::min<SInt64>(w[3], 64));
    d.zusatzkanaele = SInt32(std::min<SInt64>(w[4], 1 << 16));
    d.block = SInt32(std::min<SInt64>(w[5], 1 << 16));
    d.kodierung = SInt32(std::min<SInt64>(w[6], 64));
    // Over the blank and the opening quote, then the marker up to the next quote.
    pos += 2;
    std::string marke;
    while (pos < laenge && daten[pos] != '"' && marke.size() < 250) marke += daten[pos++];
    if (pos < laenge && daten[pos] == '"') ++pos;
    d.marke = Str255(marke);
    // Skipping the blank and the quote can move pos past the end when the comment closes the data,
    // so the stored position is held at laenge.
    d.nachkommentar = std::min(pos, laenge);
    return true;
}

bool Imagedatadirektlesen(Bildrec* bild, const char* daten, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    Imagedata d;
    if (!Imagedatalesen(daten, laenge, d)) return false;
    // Sizes, modes and encodings this read knows; anything else is rendered.
    if (d.modus < 1 || d.modus > 4 || (d.kodierung != 1 && d.kodierung != 2)) return false;
    if (d.spalten <= 0 || d.zeilen <= 0 || d.spalten > pv::graphics::kMaxImageSide ||
        d.zeilen > pv::graphics::kMaxImageSide || pv::graphics::PictureTooLarge(d.spalten, d.zeilen))
        return false;
    SInt16 tiefe = 32;
    SInt32 farbkanaele = 3;
    if (d.modus == 1) {
        // Mode 1 becomes an indexed picture of 1 or 8 bits with one channel. The other modes need
        // 8 bits per sample and go into 32-bit pixels, with four colour channels for mode 4 and
        // three otherwise.
        tiefe = d.bits == 1 ? 1 : 8;
        farbkanaele = 1;
        if (d.bits != 1 && d.bits != 8) return false;
    } else if (d.bits != 8) {
        return false;
    } else if (d.modus == 4) {
        farbkanaele = 4;
    }
    // The CR is part of the search text, so the marker word is matched only where a CR follows it.
    // A definition of the same word in the prolog, followed by a blank, is passed over.
    std::string marke = d.marke.str() + "\r";
    // With an empty marker the search text would be a lone CR and would match the first line end
    // after the comment.
    if (d.marke.empty()) return false;
    // Embedded profile.
    {
        SInt32 pos = 0, anzahl = 0;
        Handle profil = nullptr;
        if (Hexblockauslesen(daten, pos, Str255("%%BeginICCProfile:"), Str255("%%EndICCProfile"), profil, anzahl,
                             laenge)) {
            // Works on a copy of the spec, so a profile that cannot be saved leaves the record as
            // it was. A saved profile stays in the record even if this function returns false
            // further down and the file is rendered instead.
            FSSpec spec = bild->Farbprofilspec;
            spec.name.clear();
            HLock(profil);
            if (PrvSaveProfileData(*profil, anzahl, spec) == noErr) {
                bild->Farbprofilspec = spec;
                bild->Farbprofilaktiv = true;
            }
            DisposeHandle(profil);
        }
    }
    const SInt32 markenpos = Suchen(daten, d.nachkommentar, laenge, marke);
    if (markenpos < 0) return false;
    // The timer is running from here on, so the returns below have to stop it first.
    Zaehler_starten(bild);
    Infotitelausgeben(prozent, [] {
        Str255 s;
        PVGetIndString(s, kEpsTexte, kEpsTextLesen);
        return s;
    }());
    if (tiefe <= 8) Graustufenpalettesetzen(bild->Bildpalette, tiefe, true);
    if (!Bildpuffermachen(bild, d.spalten, d.zeilen, tiefe, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    bild->Cmykdaten = d.modus == 4 ? 1 : 0;
    SInt32 pos = markenpos + SInt32(marke.size());
    // Extra channels are counted because their samples lie between the others: they are read and
    // dropped, which keeps pos in step with the raster.
    const SInt32 kanaele = farbkanaele + d.zusatzkanaele;
    // Counts bytes, not pixels, for a 1-bit picture: 10 columns take (10 + 7) / 8 = 2 bytes. In
    // that case x below runs over bytes as well.
    const SInt32 proreihe = tiefe == 1 ? (d.spalten + 7) / 8 : d.spalten;
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        UInt8* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
        Prozentbalkenzeichnen(prozent, true);
        // Where a sample of channel k goes in a pixel, -1 for none.
        const auto ziel = [&](SInt32 k) -> SInt32 {
            if (k >= farbkanaele) return -1;
            if (tiefe <= 8) return 0;
            return d.modus == 4 ? k : k + 1;
        };
        const SInt32 pixelbytes = tiefe == 32 ? 4 : 1;
        for (SInt32 y = 0; y < d.zeilen; ++y) {
            UInt8* zeile = basis + std::size_t(y) * std::size_t(zeilenbytes);
            // With a block of 1 the channels alternate from pixel to pixel. Otherwise a row holds
            // the complete line of one channel after the other, for example 640 red samples, then
            // 640 green, then 640 blue.
            if (d.block == 1) {
                for (SInt32 x = 0; x < proreihe; ++x)
                    for (SInt32 k = 0; k < kanaele; ++k) {
                        const UInt8 s = Imagedatasamplelesen(daten, pos, d.kodierung, laenge);
                        const SInt32 z = ziel(k);
                        // Grey samples are inverted because 0 means black in the file, while the
                        // buffer holds 255 for black. In a 1-bit picture this flips eight pixels
                        // at once, so 0xF0 becomes 0x0F. Colour samples are stored unchanged.
                        if (z >= 0) zeile[std::size_t(x) * pixelbytes + z] = tiefe <= 8 ? UInt8(255 - s) : s;
                    }
            } else {
                for (SInt32 k = 0; k < kanaele; ++k)
                    for (SInt32 x = 0; x < proreihe; ++x) {
                        // Past the end of the data the samples come back as 0, so a raster that is
                        // too short still fills the buffer and does not fail.
                        const UInt8 s = Imagedatasamplelesen(daten, pos, d.kodierung, laenge);
                        const SInt32 z = ziel(k);
                        if (z >= 0) zeile[std::size_t(x) * pixelbytes + z] = tiefe <= 8 ? UInt8(255 - s) : s;
                    }
            }
            ProzentZahlSetzen(prozent, SInt32(100LL * (y + 1) / d.zeilen));
        }
    }
    Epsformatsetzen(bild);
    Zaehler_stoppen(bild);
    return true;
}

bool Plattenvereinen(Bildrec* bild, GWorldPtr c, GWorldPtr m, GWorldPtr y) {
    GWorldPtr k = bild ? bild->Bildgworld : nullptr;
    if (!k || !c || !m || !y) return false;
    SInt32 bk = 0, hk = 0;
    PrvGetGWorldSize(k, &bk, &hk);
    // All four plates, K included, are checked before the first byte is written, so a refusal
    // leaves the buffers untouched.
    for (GWorldPtr p : {c, m, y, k}) {
        SInt32 b = 0, h = 0;
        PrvGetGWorldSize(p, &b, &h);
        if (b != bk || h != hk || PrvGetPixelDepth(p) != 32) return false;
    }
    pv::bridges::GWorldLock lc(c), lm(m), ly(y), lk(k);
    const auto zeile = [](GWorldPtr g, SInt32 r) {
        return reinterpret_cast<UInt8*>(PrvGetBaseAddr(g)) + std::size_t(r) * std::size_t(PrvGetRowBytes(g));
    };
    for (SInt32 r = 0; r < hk; ++r) {
        const UInt8 *zc = zeile(c, r), *zm = zeile(m, r), *zy = zeile(y, r);
        UInt8* zk = zeile(k, r);
        for (SInt32 x = 0; x < bk; ++x) {
            const std::size_t i = std::size_t(x) * 4;
            // A plate's pixel holds an unused byte, then red, green and blue. The result puts C,
            // M, Y and K into bytes 0 to 3, the layout that the direct read produces for mode 4. A
            // plate byte of 55 gives an ink of 200.
            const UInt8 schwarz = UInt8(255 - zk[i + 3]);
            zk[i + 0] = UInt8(255 - zc[i + 1]);
            zk[i + 1] = UInt8(255 - zm[i + 1]);
            zk[i + 2] = UInt8(255 - zy[i + 1]);
            zk[i + 3] = schwarz;
        }
    }
    bild->Cmykdaten = 1;
    return true;
}

}  // namespace pv::eps

namespace {

// Reading one file (one plate of a separation, or a whole file).
Boolean Epsfeinzelauspacken(Bildrec* bild, const char* daten, SInt32 laenge, FSSpec& datei, SInt32 modus,
                            Prozentdialogrec* prozent, bool& abgebrochen, Seitenanforderung* seite) {
    const bool postscript = laenge >= 10 && std::memcmp(daten, "%!PS-Adobe", 10) == 0;
    // A file with the binary DOS header (and a TIFF or metafile preview)
    // whose PostScript section begins as PostScript does is one whatever
    // its extension (".ept", ".epsf", ".epi" are common).
    SInt32 abschnitt = 0, abschnittende = 0;
    // The tests depend on their order: the section must have been found and hold two bytes before
    // these are compared.
    const bool dosdatei = daten && pv::eps::Dosabschnitt(daten, laenge, abschnitt, abschnittende) &&
                          abschnittende - abschnitt >= 2 && std::memcmp(daten + abschnitt, "%!", 2) == 0;
    if (!postscript && !dosdatei && !Dateiendungist(datei, {"PS", "EPS"})) return false;
    bool fertig = false;
    Boolean ergebnis = false;
    // The browser's preview: the 'PICT' 256 of the resource fork.
    if (modus == 4) {
        PrvResourceIndex* index = nullptr;
        if (PrvReadResourceIndex(datei, index, 0, 0) == noErr && index) {
            Handle bildchen = PrvGetResource(index, FourCC("PICT"), 256);
            if (bildchen) {
                HLock(bildchen);
                // If the picture cannot be rendered, fertig stays false and the file is read in
                // the normal way below. If it can, the Photoshop resources are still evaluated
                // before the function returns.
                if (pv::services::Pictinbildrendern(bild, bildchen, SInt32(GetHandleSize(bildchen)), datei, modus)) {
                    fertig = ergebnis = true;
                    bild->Formatcode = FourCC("EPSF");
                }
                DisposeHandle(bildchen);
            }
        }
        PrvDisposeResourceIndex(&index);
    }
    // Photoshop resources in the comments.
    {
        SInt32 pos = 0, anzahl = 0;
        Handle block = nullptr;
        if (Hexblockauslesen(daten, pos, Str255("%BeginPhotoshop:"), Str255("%EndPhotoshop"), block, anzahl, laenge)) {
            HLock(block);
            Photoshopresourcedatenauswerten(bild, reinterpret_cast<const UInt8*>(*block), anzahl, true, true, true,
                                            modus, Str255(datei.name));
            DisposeHandle(block);
        }
    }
    const Parameterrec& p = pv::prefs::Settings();
    if (!fertig && p.Openepswithouthelper != 0) {
        // The direct read also returns false when its pixel buffer could not be made, and
        // rendering is then tried. The CMYK mark is cleared on that path so that a renderer starts
        // without it.
        if (pv::eps::Imagedatadirektlesen(bild, daten, laenge, modus, prozent)) fertig = ergebnis = true;
        else bild->Cmykdaten = 0;
    }
    if (fertig) return ergebnis;
    // Setting 2 needs a usable Ghostscript alias and otherwise takes the same route as setting 0.
    // Only that route receives the page request in seite.
    switch (p.Openepsinterpreter) {
        case 2:
            if (!Aliasok(G_folderptr ? G_folderptr->Ghostscriptalias : nullptr))
                return Epsfueberpstopdflesen(bild, datei, modus, prozent, abgebrochen, seite);
            return Epsfueberhelferlesen(bild, daten, laenge, datei, modus, prozent, abgebrochen);
        case 1: return Epsfueberinterpreterlesen(bild, daten, laenge, datei, modus, prozent, abgebrochen);
        case 0: return Epsfueberpstopdflesen(bild, datei, modus, prozent, abgebrochen, seite);
        default: return false;
    }
}

}  // namespace

Boolean Epsfauspacken(Bildrec* bild, Ptr puffer, SInt32& laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                      bool& abgebrochen, Seitenanforderung* seite) {
    if (!bild || !puffer || laenge <= 0) return false;
    Str255 basis(datei.name), endung;
    Nameextensionsplitten(basis, endung);
    std::string e = endung.str();
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // characters above 127 can have.
    for (char& c : e) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (e != "C" && e != "M" && e != "Y" && e != "K")
        return Epsfeinzelauspacken(bild, puffer, laenge, datei, modus, prozent, abgebrochen, seite);
    // A separation: the four plates C, M, Y, K, each read from its own file
    // (the data in memory belongs to the plate that was opened, so every
    // plate's own file is read).
    GWorldPtr platten[3] = {nullptr, nullptr, nullptr};
    Boolean ok = false;
    static constexpr const char* kPlatten[4] = {"C", "M", "Y", "K"};
    for (int i = 0; i < 4; ++i) {
        FSSpec kopie = datei;
        std::string n = basis.str() + "." + kPlatten[i];
        // A file name holds at most 63 characters, so a longer one is cut to 61 plus the dot and
        // the plate letter. A base name of 62 characters makes 64 and loses its last one.
        if (n.size() > 63) n = n.substr(0, 61) + "." + kPlatten[i];
        kopie.name = Str63(n);
        Ptr daten = nullptr;
        SInt32 datenlaenge = 0;
        // Reset in each round, so that a plate whose file cannot be loaded does not inherit the
        // success of the plate before it.
        ok = false;
        if (pv::eps::Lesepufferholen(kopie, daten, datenlaenge)) {
            // The plate letter is not one of the extensions accepted there, so a plate has to
            // begin as PostScript or carry the DOS header.
            ok = Epsfeinzelauspacken(bild, daten, datenlaenge, kopie, modus, prozent, abgebrochen, nullptr);
            DisposePtr(daten);
        }
        if (!ok) break;
        if (i < 3) {
            // The buffer of C, M or Y moves out of the record into platten, so the next plate
            // starts with an empty record. K stays in the record, because Plattenvereinen writes
            // the result into its buffer.
            platten[i] = bild->Bildgworld;
            bild->Bildgworld = nullptr;
            PrvDisposeCTab(&bild->Bildfarbtabelle);
        }
    }
    if (ok && !pv::eps::Plattenvereinen(bild, platten[0], platten[1], platten[2])) {
        // Plates of other sizes or depths are not combined.
        Systemalrtausfuehren(paramErr, Str255(datei.name), modus);
        abgebrochen = true;
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        ok = false;
    }
    // The plates still belong to this function after the merge, so they are released on success
    // and on failure alike.
    for (GWorldPtr& g : platten)
        if (g) PrvDisposeGWorld(&g);
    return ok;
}
