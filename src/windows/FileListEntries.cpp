// The entries of the file list and the list as text. Names are kept in
// UTF-8 (any name a file may have); the text is UTF-8.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "foundation/Messages.h"
#include "foundation/RealNumbers.h"
#include "foundation/Strings.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "windows/FileListWindow.h"
#include "records/WindowRecords.h"

namespace {

// Index of the text that stands in the format column of a file that could not be read; Spalten
// compares against it.
constexpr SInt16 kUnreadableFormatString = 238;
constexpr SInt16 kColourModesList = 3002;

// One row of the list. A row made by Texteintrageinfuegen fills only the name and leaves the
// numbers at 0; a depth of -1 makes Spalten show "?" for mode, resolution and memory size.
struct Eintrag {
    std::string name;  // UTF-8
    Str255 format;
    SInt32 breite = 0, hoehe = 0, tiefe = 0;
    double aufloesungx = 0, aufloesungy = 0;
    SInt32 cmyk = 0, lab = 0;
    SInt32 dateigroesse = 0;
};

// The one list behind all functions here, created on first use. References into it do not survive
// an append, since the vector may move its elements.
std::vector<Eintrag>& Eintraege() {
    static std::vector<Eintrag> liste;
    return liste;
}

std::string Text(const Str255& s) { return pv::text::MacRomanToUtf8(s.view()); }

std::string Zahl(double x) {
    Str255 s;
    Extendedinstring(x, 1, s, true);
    return Text(s);
}

std::string Bytes(SInt32 n) {
    Str255 s;
    Bytesinstring(n, s, G_origingParameterPtr && G_origingParameterPtr->ListwithKBasunit == 1);
    return Text(s);
}

// Turns the depth into an index (from 1) into the list of mode names, so depth 8 reads item 4. A
// depth outside the six cases gives "?" without a lookup.
std::string Modus(const Eintrag& e) {
    SInt16 index = 0;
    switch (e.tiefe) {
        case 1: index = 1; break;
        case 2: index = 2; break;
        case 4: index = 3; break;
        case 8: index = 4; break;
        case 16: index = 5; break;
        case 32: index = 6; break;
        default: return "?";
    }
    Str255 s;
    PVGetIndString(s, kColourModesList, index);
    std::string text = Text(s);
    // CMYK wins if both flags are set. These two suffixes go with any known depth, whereas RGB is
    // added at depth 32 alone.
    if (e.cmyk) text += " CMYK";
    else if (e.lab) text += " LAB";
    else if (e.tiefe == 32) text += " RGB";
    return text;
}

using Spaltentexte = std::array<std::string, 7>;

// The seven column texts of entry `nummer` (from 1), UTF-8.
Spaltentexte Spalten(const Eintrag& e, SInt32 nummer, bool dateiliste, const Str255& unlesbar) {
    Spaltentexte spalten;
    // A list of strings uses two columns, number and text; the other five stay empty but still
    // count as columns for the callers.
    if (!dateiliste) {
        spalten[0] = std::to_string(nummer);
        spalten[1] = e.name;
    } else {
        spalten[0] = e.name;
        spalten[1] = Text(e.format);
        // For an unreadable file only name, format and file size are filled; columns 2 to 5 stay
        // empty.
        if (e.format == unlesbar) {
            spalten[6] = Bytes(e.dateigroesse);
        } else {
            spalten[2] = std::to_string(e.breite) + "*" + std::to_string(e.hoehe);
            spalten[3] = Modus(e);
            spalten[4] = e.tiefe == -1 ? "?" : Zahl(e.aufloesungx) + "x" + Zahl(e.aufloesungy) + "dpi";
            // Bytes per row come first, then the rows, in 64 bits so that the product does not
            // overflow on the way: depth 32 at 640 x 480 gives 2560 * 480 = 1228800. At depth 1 a
            // width of 100 counts as 12 bytes, as the division rounds down.
            spalten[5] = e.tiefe == -1 ? "?" : Bytes(SInt32(SInt64(e.tiefe) * e.breite / 8 * e.hoehe));
            spalten[6] = Bytes(e.dateigroesse);
        }
    }
    return spalten;
}

}  // namespace

bool Listealsstrauslesen(Str255 (&texte)[7], SInt32 nummer) {
    for (Str255& t : texte) t = Str255();
    // The range check has to come before the index below, because the vector's [] does not check.
    if (nummer < 1 || nummer > Dateilisteanzahl()) return false;
    Str255 unlesbar;
    Stringholen(kUnreadableFormatString, unlesbar);
    const Spaltentexte spalten =
        Spalten(Eintraege()[std::size_t(nummer - 1)], nummer, G_listerec.Listenart == 0, unlesbar);
    // Mac Roman where a text has that form; a name in another script as
    // UTF-8 (whole characters, 255 bytes at most), which the page drawing
    // shows in its own characters.
    for (std::size_t i = 0; i < spalten.size(); ++i) {
        bool verlustfrei = true;
        const std::string roman = pv::text::Utf8ToMacRoman(spalten[i], '?', &verlustfrei);
        if (verlustfrei) {
            texte[i] = Str255(roman);
            continue;
        }
        // Byte n is the first one cut off. While it is a continuation byte (10xxxxxx) the cut
        // would split a character, so n steps back to that character's first byte. A two-byte
        // character at bytes 254 and 255 therefore leaves 254 bytes.
        std::size_t n = std::min<std::size_t>(spalten[i].size(), 255);
        while (n > 0 && n < spalten[i].size() && (UInt8(spalten[i][n]) & 0xC0) == 0x80) --n;
        texte[i] = Str255(std::string_view(spalten[i]).substr(0, n));
    }
    return true;
}

void Dateilisteloeschen() { Eintraege().clear(); }

SInt32 Dateilisteanzahl() { return SInt32(Eintraege().size()); }

void Texteintrageinfuegen(const Str255& text) {
    Eintrag e;
    e.name = Text(text);
    Eintraege().push_back(std::move(e));
}

void Einelementeinfuegen(const FSSpec& file, SInt32 fileSize, const Str255& formatName, SInt16 width,
                         SInt16 height, SInt16 depth, double resolutionX, double resolutionY, SInt32 cmyk,
                         SInt32 lab) {
    Eintrag e;
    std::string pfad;
    // The name is what follows the last slash of the path; a path without one is kept whole, since
    // npos + 1 is 0. If no path can be had, the name in the FSSpec serves, converted from Mac
    // Roman.
    if (pv::files::SpecToPath(file, pfad) == noErr && !pfad.empty())
        e.name = pfad.substr(pfad.rfind('/') + 1);
    else
        e.name = Text(Str255(file.name));
    // Spalten compares this shortened text with the unreadable-format string, so that string must
    // itself fit in 20 bytes to match.
    e.format = Str255(formatName.view().substr(0, 20));
    e.breite = width;
    e.hoehe = height;
    e.tiefe = depth;
    e.aufloesungx = resolutionX;
    e.aufloesungy = resolutionY;
    e.cmyk = cmyk;
    e.lab = lab;
    e.dateigroesse = fileSize;
    Eintraege().push_back(std::move(e));
}

Handle Listealshdlholen() {
    std::string text = "name\tformat\twidth*height\tmode\tresolution\tmemorysize\tfilesize\twidth(mm)\theight(mm)\t"
                       "x-resolution\r";
    const bool dateiliste = G_listerec.Listenart == 0;
    Str255 unlesbar;
    Stringholen(kUnreadableFormatString, unlesbar);
    SInt32 nummer = 0;
    for (const Eintrag& e : Eintraege()) {
        ++nummer;
        const Spaltentexte spalten = Spalten(e, nummer, dateiliste, unlesbar);
        std::string zeile;
        // Each of the seven texts gets a tab, empty ones too, so the columns of all rows stay
        // aligned.
        for (const std::string& s : spalten) zeile += s + "\t";
        if (dateiliste) {
            // Pixels over dots per inch give inches, times 25.4 millimetres: 720 pixels at 72 dpi
            // are 254 mm. A resolution of 0 or less gives 0 instead of a division by zero. The
            // three values added below bring a file row to the ten columns of the header line.
            const double mmx = e.aufloesungx > 0 ? e.breite / e.aufloesungx * 25.4 : 0;
            const double mmy = e.aufloesungy > 0 ? e.hoehe / e.aufloesungy * 25.4 : 0;
            zeile += Zahl(mmx) + "\t" + Zahl(mmy) + "\t" + Zahl(e.aufloesungx);
        }
        text += zeile + "\r";
    }
    Handle h = NewHandle(Size(text.size()));
    // The text is lost if the memory is not there; callers have to test for nil.
    if (!h) return nullptr;
    if (!text.empty()) std::memcpy(*h, text.data(), text.size());
    return h;
}
