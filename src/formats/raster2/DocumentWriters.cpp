// The RTF and SVG writers: the image inside a text document.
#include "formats/raster2/DocumentWriters.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "formats/core/CoreWriters.h"
#include "formats/raster1/UnixWriters.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/ProgressDialog.h"
#include "foundation/TempFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/prefs/PropertyList.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/PictHandles.h"
#include "records/Bildrec.h"

namespace {

// Number of the title text that Rtfeinpacken puts into the progress dialog.
constexpr SInt16 kStrrtfschreiben = 553;
constexpr std::size_t kSvgblock = 10240;

// A file of the private temporary folder that is removed on every way out.
struct Svgtempdatei {
    FSSpec spec{};
    // Set only once spec names a temporary file; while it is false, the destructor deletes
    // nothing.
    bool da = false;
    ~Svgtempdatei() {
        if (da) PrvDeleteFile(spec);
    }
};

// Picks the writer by the method number and returns that writer's result. A number outside 0 to 2
// gives false, which ends Svgeinpacken before it opens the target.
bool Svgbildschreiben(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 methode,
                      SInt32 modus) {
    switch (methode) {
        case 0: return Gifeinpacken(bild, quelle, breite, hoehe, ziel, true, false, true, modus, nullptr);
        case 1: {
            // Stands in when no saved settings are loaded, so the JPEG writer has settings in
            // either case.
            const Speichereinstellungen standard{};
            return Jfifeinpacken(bild, quelle, breite, hoehe, ziel, false, false, modus, nullptr, Str255(ziel.name),
                                 G_saveprefsptr ? *G_saveprefsptr : standard);
        }
        case 2: return Pngeinpacken(bild, quelle, breite, hoehe, ziel, modus, nullptr);
        default: return false;
    }
}

}  // namespace

namespace pv::docwriters::detail {

// Decodes the name from UTF-8 one character at a time and writes it back as pure ASCII, so the id
// agrees with the encoding declared in the first line whatever the name holds.
std::string Svgkopf(const Str255& name, SInt32 breite, SInt32 hoehe, SInt32 methode) {
    std::string id;
    const std::string utf8 = pv::text::MacRomanToUtf8(name.view());
    for (std::size_t i = 0; i < utf8.size();) {
        const UInt8 c = UInt8(utf8[i]);
        UInt32 zeichen = c;
        int folge = 0;
        // The mask strips the length bits from the lead byte, and folge is the number of
        // continuation bytes that follow. For C3 A9, zeichen starts as 3 with folge 1, then
        // becomes 3 << 6 | 0x29 = 0xE9, written as "&#xE9;".
        if (c >= 0xF0) zeichen = c & 0x07, folge = 3;
        else if (c >= 0xE0) zeichen = c & 0x0F, folge = 2;
        else if (c >= 0xC0) zeichen = c & 0x1F, folge = 1;
        ++i;
        // The size check ends a sequence that is cut off at the end of the string instead of
        // reading past it.
        for (; folge > 0 && i < utf8.size(); --folge, ++i) zeichen = zeichen << 6 | (UInt8(utf8[i]) & 0x3F);
        // Control characters are dropped, not escaped, because XML 1.0 forbids most of them even
        // as character references.
        if (zeichen < 0x20) continue;
        if (zeichen > 0x7E || zeichen == '&' || zeichen == '<' || zeichen == '>' || zeichen == '"') {
            char ref[16];
            std::snprintf(ref, sizeof ref, "&#x%X;", unsigned(zeichen));
            id += ref;
        } else {
            id += char(zeichen);
        }
    }
    const std::string w = std::to_string(breite), h = std::to_string(hoehe);
    // The data names its picture format (without one it counts as text), and
    // the root its size, without which viewers cannot size the document.
    const char* art = methode == 0 ? "image/gif" : (methode == 1 ? "image/jpeg" : "image/png");
    // The text stops inside the open href attribute, so the Base64 digits must follow directly,
    // and the caller closes the attribute and both elements.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r"
           "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 20010904//EN\" "
           "\"http://www.w3.org/TR/2001/REC-SVG-20010904/DTD/svg10.dtd\">\r"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
           w + "\" height=\"" + h + "\">\r<image id=\"" + id + "\" width=\"" + w + "\" height=\"" + h +
           "\" xlink:href=\"data:" + art + ";base64,";
}

}  // namespace pv::docwriters::detail

// Codes and writes one line per pass, so Stop is noticed after each line. `zeichen` must be at
// least 2, the digits of one byte. With no data nothing is written and the result is true.
bool Rtfhexschreiben(SInt16 datei, const UInt8* daten, SInt32 laenge, SInt32 zeichen, SInt32 modus,
                     Prozentdialogrec* prozent) {
    static const char kZiffern[] = "0123456789ABCDEF";
    Prozentbalkenzeichnen(prozent, false);
    std::string zeile;
    SInt32 fertig = 0;
    bool ok = true, gestoppt = false;
    while (fertig < laenge && ok && !gestoppt) {
        zeile.clear();
        // Adds a digit pair only while it fits whole: 80 digits hold 40 bytes, and a width of 81
        // would still give 40.
        while (SInt32(zeile.size()) + 2 <= zeichen && fertig < laenge) {
            zeile += kZiffern[daten[fertig] >> 4];
            zeile += kZiffern[daten[fertig] & 15];
            ++fertig;
        }
        if (fertig < laenge) zeile += "\r\n";
        ok = Blockschreiben(datei, SInt32(zeile.size()), zeile.data(), modus);
        // The product is taken in 64 bits because fertig * 100 would overflow 32 bits beyond about
        // 21 million bytes. The loop condition keeps laenge above zero here.
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(fertig) * 100 / laenge), true, gestoppt);
    }
    return ok && !gestoppt;
}

// Builds the picture before creating the file, so a failed conversion leaves the target alone. The
// handle belongs to this function and is disposed of on each path after that.
bool Rtfeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!quelle || breite < 1 || hoehe < 1) return false;
    Handle pict = Picthandleerzeugenpixmap(quelle, modus);
    if (!pict) return false;
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("RTF "), datei, false, modus)) {
        DisposeHandle(pict);
        return false;
    }
    Infotitelausgebennr(prozent, kStrrtfschreiben);
    const std::string kopf = "{\\rtf\\mac\r\n{\\pict\\macpict\\picw" + std::to_string(breite) + "\\pich" +
                             std::to_string(hoehe) + "\r\n";
    bool ok = Blockschreiben(datei, SInt32(kopf.size()), kopf.data(), modus);
    if (ok) {
        // The write loop works through a plain pointer into the handle's block, so the block must
        // not move until the last line is out.
        HLock(pict);
        ok = Rtfhexschreiben(datei, reinterpret_cast<const UInt8*>(*pict), SInt32(GetHandleSize(pict)), 80, modus,
                             prozent);
        HUnlock(pict);
    }
    // Closes the two groups that kopf opened, the picture and the document; the count 6 is the
    // exact length of this text.
    if (ok) ok = Blockschreiben(datei, 6, "}\r\n}\r\n", modus);
    DisposeHandle(pict);
    // Only a whole document replaces the target.
    return pv::rasterout::Dateiabschliessen(datei, ok);
}

// Works in two stages: the chosen writer makes a complete picture file, then its bytes are copied
// as Base64 into the document. The target is opened only when those bytes are in memory, so
// earlier failures don't touch it.
bool Svgeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                  const Str255& name, SInt32 modus, Prozentdialogrec* prozent) {
    (void)prozent;
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    // The picture goes first into a file of its own in the private
    // temporary folder, under a name that nothing else uses.
    Svgtempdatei temp;
    if (Prvgettempspec(temp.spec, Str255("svg.tmp")) != noErr) return false;
    // Set before the writer runs, so that a partly written picture is removed too when the writer
    // fails.
    temp.da = true;
    // Read once, so the picture's format and the media type named in the header cannot differ if
    // the setting changes meanwhile.
    const SInt32 methode = pv::prefs::Settings().Savesvgmethod;
    if (!Svgbildschreiben(bild, quelle, breite, hoehe, temp.spec, methode, modus))
        return false;
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    const OSErr lesefehler = PrvReadFileData(temp.spec, daten, laenge);
    // A read that reports no error but yields no data is shown to the user as a lack of memory.
    if (lesefehler != noErr || !daten) {
        if (daten) DisposePtr(daten);
        Systemalrtausfuehren(lesefehler != noErr ? lesefehler : memFullErr, Str255(ziel.name), modus);
        return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC("svg "), datei, false, modus)) {
        DisposePtr(daten);
        return false;
    }
    pv::rasterout::Dateiausgabe aus(datei, modus, kSvgblock);
    aus.Text(pv::docwriters::detail::Svgkopf(name, breite, hoehe, methode));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(daten);
    // A multiple of 3, since Base64 turns 3 bytes into 4 digits and pads a shorter rest with "=".
    // Padding may stand only at the very end: 7000 bytes go out as 3072, 3072 and 856, and only
    // the last piece is padded.
    constexpr SInt32 kGruppe = 3 * 1024;
    for (SInt32 i = 0; i < laenge && aus.Ok(); i += kGruppe) {
        aus.Text(pv::prefs::Base64Encode(bytes + i, std::size_t(std::min(kGruppe, laenge - i))));
        aus.Wennvoll();
    }
    aus.Text("\"/></svg>\r");
    const bool ok = aus.Leeren();
    DisposePtr(daten);
    return pv::rasterout::Dateiabschliessen(datei, ok);
}
