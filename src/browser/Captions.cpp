#include "browser/Captions.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include <cstdio>
#include <cstring>

#include "browser/ExifDates.h"
#include "browser/FileCommands.h"
#include "browser/IptcEditing.h"
#include "codecs/Iptc.h"
#include "foundation/Alerts.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/IptcStorage.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "records/BrowserRecords.h"

namespace pv::captions {
namespace {

constexpr std::size_t kZeilenlaenge = 255;
// A description file larger than this is no list of captions.
constexpr long kGroesstedatei = 16L * 1024 * 1024;

// A text cut to at most `grenze` bytes without splitting a UTF-8 character.
std::string Gekuerzt(const std::string& text, std::size_t grenze) {
    if (text.size() <= grenze) return text;
    std::size_t n = grenze;
    while (n > 0 && (UInt8(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

bool Ordnereintragname(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Whether the bytes are valid UTF-8, and whether they hold a character
// beyond ASCII.
bool Utf8pruefen(std::string_view s, bool& mehrbyte) {
    mehrbyte = false;
    for (std::size_t i = 0; i < s.size();) {
        const UInt8 c = UInt8(s[i]);
        const std::size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        if (n == 9 || (n == 1 && c < 0xC2) || (n > 0 && i + n >= s.size())) return false;
        for (std::size_t k = 1; k <= n; ++k)
            if ((UInt8(s[i + k]) & 0xC0) != 0x80) return false;
        mehrbyte = mehrbyte || n > 0;
        i += n + 1;
    }
    return true;
}

// A description file written in UTF-8 (by a newer program: valid UTF-8
// with characters beyond ASCII) is read so, any other as Windows Latin-1;
// Latin-1 text practically never forms valid UTF-8 sequences.
bool IstUtf8(std::string_view s) {
    bool mehrbyte = false;
    return Utf8pruefen(s, mehrbyte) && mehrbyte;
}

// The description of one line (bytes of the line, at most 255).
void Zeileauswerten(std::string_view zeile, bool utf8, std::vector<Beschreibung>& out) {
    std::string_view name, text;
    if (zeile.front() == '"') {
        const std::size_t ende = zeile.find('"', 1);
        if (ende == std::string_view::npos || ende + 1 >= zeile.size()) return;
        name = zeile.substr(1, ende - 1);
        text = ende + 2 <= zeile.size() ? zeile.substr(ende + 2) : std::string_view();
    } else {
        const std::size_t leer = zeile.find(' ');
        if (leer == std::string_view::npos) return;
        name = zeile.substr(0, leer);
        text = zeile.substr(leer + 1);
    }
    Beschreibung b{std::string(name), utf8 ? std::string(text) : pv::iptc::detail::Latin1zuutf8(text),
                   utf8 ? std::string(name) : pv::iptc::detail::Latin1zuutf8(name)};
    // A line cut at 255 bytes may end inside a character; a line of other
    // bytes in a file marked as UTF-8 (one line added by an older program)
    // is that line in Latin-1.
    bool mehrbyte = false;
    if (utf8 && !b.text.empty() && !Utf8pruefen(b.text, mehrbyte)) {
        std::string ganz = Gekuerzt(b.text, b.text.size() - 1);
        b.text = Utf8pruefen(ganz, mehrbyte) ? std::move(ganz) : pv::iptc::detail::Latin1zuutf8(text);
    }
    if (b.text.empty() || !Ordnereintragname(b.name) || !Ordnereintragname(b.utf8name)) return;
    out.push_back(std::move(b));
}

}  // namespace

std::vector<Beschreibung> Beschreibungenlesen(std::span<const UInt8> daten) {
    std::vector<Beschreibung> out;
    std::string_view alles(reinterpret_cast<const char*>(daten.data()), daten.size());
    if (alles.substr(0, 3) == "\xEF\xBB\xBF") alles.remove_prefix(3);  // the UTF-8 mark
    const bool utf8 = IstUtf8(alles) || daten.size() != alles.size();
    std::size_t i = 0;
    while (i < alles.size()) {
        while (i < alles.size() && (alles[i] == '\r' || alles[i] == '\n')) ++i;
        if (i >= alles.size()) break;
        std::size_t ende = alles.find_first_of("\r\n", i);
        if (ende == std::string_view::npos) ende = alles.size();
        const std::string_view zeile = alles.substr(i, std::min(ende - i, kZeilenlaenge));
        Zeileauswerten(zeile, utf8, out);
        i = ende;
    }
    return out;
}

namespace {

// The whole file at the path; false when it cannot be read or is empty.
bool Dateilesen(const std::string& pfad, std::vector<UInt8>& daten) {
    std::FILE* f = std::fopen(pfad.c_str(), "rb");
    if (!f) return false;
    struct stat st {};
    const bool gut =
        fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kGroesstedatei;
    if (gut) {
        daten.resize(std::size_t(st.st_size));
        daten.resize(std::fread(daten.data(), 1, daten.size(), f));
    }
    std::fclose(f);
    return gut && !daten.empty();
}

}  // namespace
}  // namespace pv::captions

OSErr Iptcbeschreibungsetzen(const FSSpec& datei, const std::string& text) {
    FileMetadata m(datei);
    const OSType format = m.format;
    OSErr status = noErr;
    if ((format == FourCC("JPEG") || format == FourCC("TIFF")) && Initiptchdl(m.iptc)) {
        pv::iptc::Textsetzen(Iptcrecholen(m.iptc)->Caption, pv::captions::Gekuerzt(text, 255));
        IPTCToXMP(m.xmpObject, m.iptc, m.xmpPacket, Str255(), 0, 0, 0);
        SInt64 erstellt = 0, geaendert = 0;
        const bool datenda = Dogetfiledate(datei, erstellt, geaendert) == noErr;
        std::string name = Str255(datei.name).str();
        std::string endung;
        if (const std::size_t punkt = name.rfind('.'); punkt != std::string::npos) endung = name.substr(punkt + 1);
        for (char& c : endung) c = char(std::toupper(UInt8(c)));
        if (format == FourCC("TIFF") && endung == "DNG") {
            status = Iptcaddanparesource(datei, m.iptc, false, true, 0);
            if (datenda) Dosetfiledatefromsecs(datei, erstellt, geaendert, false);
        } else {
            status = Iptcmetadatenaktualisieren(datei, format, Str255(endung), m.iptc, m.xmpPacket, false, false);
            if (status == noErr && datenda) Dosetfiledatefromsecs(datei, erstellt, geaendert, false);
        }
        if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
    }
    return status;
}

void Insertdescriptionintocaption(Browserrec* browser) {
    pv::browserfiles::detail::Laufmerken("Insertdescriptionintocaption", 0);
    if (!browser) return;
    std::string ordner;
    if (pv::files::DirIDToPath(browser->Ordnerid, ordner) != noErr) return;
    if (!ordner.empty() && ordner.back() != '/') ordner += '/';
    std::vector<UInt8> daten;
    if (!pv::captions::Dateilesen(ordner + "DESCRIPT.ION", daten) &&
        !pv::captions::Dateilesen(ordner + "descript.ion", daten))
        return;
    for (const pv::captions::Beschreibung& b : pv::captions::Beschreibungenlesen(daten)) {
        // The name in this system's characters; else as the bytes were written.
        std::string pfad = ordner + b.utf8name;
        struct stat st {};
        if (stat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            pfad = ordner + b.name;
            if (stat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        }
        FSSpec datei{};
        if (pv::files::PathToSpec(pfad, datei) != noErr) continue;
        Iptcbeschreibungsetzen(datei, b.text);
    }
}
