/*
 * Converts UTF-16 to UTF-8, appends padded numbers, and carries preview text and file paths
 * through the scrap. Copying and pasting files form a pair: Browserdateienkopieren stores the
 * selected paths under 'FILE', joined by newlines, and Browserdateieneinsetzen splits them at the
 * same newlines, builds one entry per usable path, hands the entries to Dragcopy and refreshes the
 * browser. A change to the separator or the path form must be made on both sides.
 */
#include "browser/SmallServices.h"

#include "browser/BrowserSelection.h"
#include "browser/FileCommands.h"
#include "browser/DroppedEntries.h"
#include "browser/BrowserRefresh.h"
#include "foundation/Prvgrafik.h"
#include "platform/memory/MacMemory.h"
#include <sys/stat.h>
#include <algorithm>
#include <vector>
#include "platform/files/Files.h"
#include "platform/ui/SysBeep.h"
#include "platform/text/TextEncoding.h"
#include "records/BrowserRecords.h"

#include <cstring>
#include <string>

void GetUTF8FromUnicode(const void* text, SInt32 bytelaenge, char* puffer, SInt32& laenge, bool vertauscht) {
    // Length and buffer are cleared first, so each early return below leaves an empty text. The
    // result is built in a separate string and copied only when it is complete.
    laenge = 0;
    if (!puffer) return;
    std::memset(puffer, 0, kUtf8puffergroesse);
    if (!text || bytelaenge < 2) return;
    const auto* bytes = static_cast<const UInt8*>(text);
    // An odd last byte is ignored: 5 bytes give 2 units.
    const SInt32 anzahl = bytelaenge / 2;
    auto einheit = [&](SInt32 i) -> UInt32 {
        UInt16 u = 0;
        // Copying the two bytes avoids a 16-bit read from an address that may not be aligned.
        std::memcpy(&u, bytes + 2 * i, 2);
        if (vertauscht) u = UInt16(u << 8 | u >> 8);
        return u;
    };
    std::string utf8;
    for (SInt32 i = 0; i < anzahl; ++i) {
        UInt32 c = einheit(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs its low half; an unpaired one is no text.
            if (i + 1 >= anzahl) return;
            const UInt32 tief = einheit(i + 1);
            if (tief < 0xDC00 || tief > 0xDFFF) return;
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which the four-byte
            // branch writes as F0 9F 98 80. The extra step of `i` skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (tief - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return;
        }
        if (c < 0x80) {
            utf8 += char(c);
        } else if (c < 0x800) {
            utf8 += char(0xC0 | c >> 6);
            utf8 += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += char(0xE0 | c >> 12);
            utf8 += char(0x80 | (c >> 6 & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
        } else {
            utf8 += char(0xF0 | c >> 18);
            utf8 += char(0x80 | (c >> 12 & 0x3F));
            utf8 += char(0x80 | (c >> 6 & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    // With its NUL the text must fit into the buffer.
    if (utf8.size() + 1 > std::size_t(kUtf8puffergroesse)) return;
    std::memcpy(puffer, utf8.data(), utf8.size());
    // A zero unit inside the text ends the count: the units 0041 0000 0042 copy three bytes but
    // give a length of 1.
    laenge = SInt32(std::strlen(puffer));
}

void Addnummbertostring(Str255& text, SInt32 zahl, SInt32 stellen) {
    // The number 7 with 3 digits is appended as 007, while 1234 stays as it is.
    std::string ziffern = std::to_string(zahl);
    while (stellen >= 0 && SInt32(ziffern.size()) < stellen) ziffern.insert(ziffern.begin(), '0');
    text.append(ziffern);
}

// The text strip of the big preview: "label<tab>value<return>" per line, in
// a buffer of 102,400 bytes; lines that would not fit are left out.
void Browsercopyscrolltext(Browserrec* browser) {
    if (!browser) return;
    const auto& zeilen = browser->Bpreviewslots[0].Textzeilen;
    if (zeilen.empty()) return;
    constexpr std::size_t kPuffer = 102400;
    std::string text;
    for (const auto& z : zeilen) {
        const std::string zeile =
            std::string(z.Label.view()) + '\t' + pv::text::Utf8ToMacRoman(z.Wert.view()) + '\r';
        // The first line over the limit ends the copy, so a shorter one after it is not moved up.
        if (text.size() + zeile.size() > kPuffer) break;
        text += zeile;
    }
    Prvzeroscrap();
    Prvputscrap(SInt32(text.size()), 0x54455854, text.data());  // 'TEXT'
}

// The selected entries' full paths, one a line: as 'FILE' for a paste into
// a browser folder and as text for any other program.
void Browserdateienkopieren(Browserrec* browser) {
    if (!browser) return;
    std::string pfade;
    Browsereintraginfo info;
    for (SInt32 i = 0; Browsereintragholen(browser, i, info); ++i) {
        if (!info.selected) continue;
        std::string pfad;
        if (pv::files::SpecToPath(info.spec, pfad) != noErr) continue;
        if (!pfade.empty()) pfade += '\n';
        pfade += pfad;
    }
    // The scrap has not been cleared yet, so with nothing to copy it keeps its contents.
    if (pfade.empty()) {
        SysBeep(1);
        return;
    }
    // One clearing comes before all three formats; clearing again between them would drop those
    // already stored.
    Prvzeroscrap();
    Prvputscrap(SInt32(pfade.size()), 0x46494C45, pfade.data());  // 'FILE'
    Prvputscrap(SInt32(pfade.size()), 0x75746638, pfade.data());  // 'utf8'
    const std::string text = pv::text::Utf8ToMacRoman(pfade);
    Prvputscrap(SInt32(text.size()), 0x54455854, text.data());  // 'TEXT'
}

bool Browserdateieneinsetzen(Browserrec* browser) {
    const SInt32 laenge = Prvgetscraplength(0x46494C45);  // 'FILE'
    if (!browser || laenge <= 0) return false;
    Handle daten = NewHandle(laenge);
    if (!daten) return false;
    std::string pfade;
    // The byte count is taken from the handle after the call and not from `laenge`, so it fits
    // what was delivered. If nothing is delivered, `pfade` stays empty and the function ends with
    // false.
    if (Prvgetscrap(&daten, 0x46494C45) > 0) pfade.assign(*daten, std::size_t(GetHandleSize(daten)));
    DisposeHandle(daten);
    std::vector<Abgelegtereintrag> eintraege;
    std::size_t start = 0;
    while (start < pfade.size()) {
        std::size_t ende = pfade.find('\n', start);
        if (ende == std::string::npos) ende = pfade.size();
        const std::string pfad = pfade.substr(start, ende - start);
        start = ende + 1;
        FSSpec spec{};
        // Empty lines and paths that give no FSSpec are skipped, and the others are still pasted.
        if (pfad.empty() || pv::files::PathToSpec(pfad, spec) != noErr) continue;
        Abgelegtereintrag e;
        struct stat st{};
        // Folders get 1 and anything else 0, also when stat fails; the size then comes from the
        // zeroed struct.
        e.Art = stat(pfad.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
        e.Name = Str63(spec.name);
        e.Vrefnum = spec.vRefNum;
        e.Parid = spec.parID;
        // The field has 32 bits with a sign, so a file of 3 GB is entered as 2,147,483,647 bytes.
        if (e.Art == 0) e.Datengroesse = SInt32(std::min<off_t>(st.st_size, 0x7FFFFFFF));
        eintraege.push_back(e);
    }
    // False means that nothing was handed on. True says that Dragcopy was called, not how it went.
    if (eintraege.empty()) return false;
    Dragcopy(eintraege, 4, browser->Ordnervol, browser->Ordnerid, browser);
    bool geschlossen = false;
    Refreshbrowser(browser, true, true, geschlossen);
    return true;
}
