/*
 * Edits an image comment held as raw bytes in a resizable handle, either by adding text at one end
 * or by treating it as lines of keys and values. The key routines copy the handle into a string,
 * look up line starts there, change the copy and write it back whole; only a key added to a
 * comment with neither that key nor a description goes through the plain append. Positions are
 * byte offsets, valid until the next change. The routines taking an image pass its comment handle
 * on and do nothing, or answer empty or -1, for a nil image.
 */
#include "metadata/Comments.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

// The addition is built completely in a buffer before the handle is touched, so its final size is
// known and one resize is enough.
void Kommentarergaenzen(const void* text, SInt32 laenge, bool trennen, Handle& kommentar, bool vorne) {
    if (laenge <= 0 || !text) return;
    const auto* quelle = static_cast<const UInt8*>(text);
    // An empty handle counts as no comment, so the first text added never gets a separator.
    const bool vorhanden = kommentar && GetHandleSize(kommentar) > 0;

    std::vector<UInt8> neu;
    neu.reserve(size_t(laenge) + 2);
    if (trennen && !vorne && vorhanden) neu.push_back('\r');
    for (SInt32 i = 0; i < laenge; ++i) {
        const UInt8 c = quelle[i];
        if (c == 0) continue;
        if (c == '\r' || c == '\n') {
            // CR LF and LF CR are one line end, as are lone CR and LF.
            const UInt8 partner = c == '\r' ? '\n' : '\r';
            // Only two different line-end bytes form a pair, so blank lines survive: CR LF LF
            // becomes two carriage returns.
            if (i + 1 < laenge && quelle[i + 1] == partner) ++i;
            neu.push_back('\r');
            continue;
        }
        neu.push_back(c);
    }
    if (trennen && vorne && vorhanden) neu.push_back('\r');
    if (neu.empty()) return;

    const SInt32 zusatz = SInt32(neu.size());
    if (!kommentar) {
        kommentar = NewHandle(zusatz);
        if (!kommentar) return;
        std::memcpy(*kommentar, neu.data(), neu.size());
        return;
    }
    const SInt32 alt = GetHandleSize(kommentar);
    SetHandleSize(kommentar, alt + zusatz);
    // When the handle could not grow, the old comment stays as it was and the addition is dropped
    // without a report.
    if (MemError() != noErr || GetHandleSize(kommentar) != alt + zusatz) return;
    HLock(kommentar);
    if (vorne) {
        // The old text must move back before the new text is copied to the front, or it would be
        // overwritten. The two ranges overlap when the old text is longer than the addition, hence
        // memmove.
        std::memmove(*kommentar + zusatz, *kommentar, size_t(alt));
        std::memcpy(*kommentar, neu.data(), neu.size());
    } else {
        std::memcpy(*kommentar + alt, neu.data(), neu.size());
    }
    HUnlock(kommentar);
}

void Kommentarcrergaenzen(const void* text, SInt32 laenge, Handle& kommentar) {
    Kommentarergaenzen(text, laenge, true, kommentar, false);
}

void Kommentarohnecrergaenzen(const void* text, SInt32 laenge, Handle& kommentar) {
    Kommentarergaenzen(text, laenge, false, kommentar, false);
}

// Unlike Kommentarergaenzen, this puts no separator before the file's text and keeps its zero
// bytes. The result noErr says only that the file was opened, not that text was added.
OSErr Dateialskommentarergaenzen(FSSpec datei, Handle& kommentar) {
    SInt16 ref = 0;
    const OSErr offen = FSpOpenDF(&datei, fsRdPerm, &ref);
    if (offen != noErr) return offen;
    SInt32 laenge = 0;
    std::vector<UInt8> daten;
    if (GetEOF(ref, &laenge) == noErr && laenge > 0) {
        daten.resize(size_t(laenge));
        SInt32 gelesen = laenge;
        if (FSRead(ref, &gelesen, daten.data()) != noErr && gelesen < 0) gelesen = 0;
        // FSRead puts the count really read into the variable, so a short read adds just those
        // bytes.
        daten.resize(size_t(std::max<SInt32>(0, gelesen)));
    }
    FSClose(ref);
    const SInt32 alt = kommentar ? GetHandleSize(kommentar) : 0;
    const SInt32 neu = alt + SInt32(daten.size());
    if (!kommentar) {
        kommentar = NewHandle(neu);
        if (!kommentar) return noErr;
    } else if (!daten.empty()) {
        SetHandleSize(kommentar, neu);
        if (MemError() != noErr || GetHandleSize(kommentar) != neu) return noErr;
    }
    if (!daten.empty()) std::memcpy(*kommentar + alt, daten.data(), daten.size());
    // Lines end in carriage returns: CR LF becomes CR, and a lone LF (the
    // line end of the text files of this system) becomes CR too, so that the
    // file's lines stay lines.
    UInt8* p = reinterpret_cast<UInt8*>(*kommentar);
    // The text is compacted in place: the write position never passes the read position, as each
    // byte yields at most one. The loop covers the old comment too, so its line feeds are
    // converted as well.
    SInt32 rest = 0;
    UInt8 vorher = 0;  // the byte before, as it was
    for (SInt32 i = 0; i < neu; ++i) {
        const UInt8 c = p[i];
        if (c != '\n') p[rest++] = c;
        else if (vorher != '\r') p[rest++] = '\r';
        // Keeps the byte as read, not as written: in CR LF LF the first line feed is dropped after
        // the CR, while the second follows a line feed and becomes a CR of its own.
        vorher = c;
    }
    SetHandleSize(kommentar, rest);
    return noErr;
}

void Str255alskommentarergaenzen(const Str255& text, Handle& kommentar) {
    Kommentarergaenzen(text.view().data(), text.length(), true, kommentar, false);
}

namespace {

constexpr const char* kBeschreibung = "DESCRIPTION";

std::string Kommentartext(Handle kommentar) {
    if (!kommentar || GetHandleSize(kommentar) <= 0) return {};
    return std::string(*kommentar, std::size_t(GetHandleSize(kommentar)));
}

// The line of a key: the position of the line start where the key and ":"
// stand; npos when there is none. `ganz`: the pattern must be followed by
// at least one byte.
std::size_t Schluesselzeile(const std::string& text, const std::string& schluessel, bool ganz) {
    // The colon is part of the pattern, so the key ISO does not match a line that starts with
    // ISOSPEED.
    const std::string muster = schluessel + ":";
    for (std::size_t anfang = 0; anfang < text.size();) {
        if (text.compare(anfang, muster.size(), muster) == 0 &&
            anfang + muster.size() + (ganz ? 1 : 0) <= text.size())
            return anfang;
        const std::size_t ende = text.find_first_of("\r\n", anfang);
        if (ende == std::string::npos) break;
        // Goes one byte past the line end. In a CR LF pair the next start is the LF, which just
        // makes an extra empty line.
        anfang = ende + 1;
    }
    return std::string::npos;
}

// Line ends of a value as the comment keeps them: carriage returns only,
// zero bytes dropped.
std::string Kommentarzeilen(const std::string& wert) {
    std::string aus;
    for (std::size_t i = 0; i < wert.size(); ++i) {
        const char c = wert[i];
        if (c == '\0') continue;
        if (c == '\r' || c == '\n') {
            if (i + 1 < wert.size() && (wert[i + 1] == '\r' || wert[i + 1] == '\n') && wert[i + 1] != c) ++i;
            aus += '\r';
            continue;
        }
        aus += c;
    }
    return aus;
}

// Resizes the existing handle rather than making a new one, so the caller's handle stays the same.
// If the resize fails, the old comment remains.
void Kommentarersetzen(Handle& kommentar, const std::string& text) {
    if (!kommentar) {
        kommentar = NewHandle(SInt32(text.size()));
        if (!kommentar) return;
    } else {
        SetHandleSize(kommentar, SInt32(text.size()));
        if (MemError() != noErr || GetHandleSize(kommentar) != SInt32(text.size())) return;
    }
    if (!text.empty()) std::memcpy(*kommentar, text.data(), text.size());
}

}  // namespace

std::string Keywordholen(Handle kommentar, const std::string& schluessel) {
    const std::string text = Kommentartext(kommentar);
    const std::size_t zeile = Schluesselzeile(text, schluessel, false);
    if (zeile == std::string::npos) return {};
    // Skips the key and its colon, then the blanks: in "ISO: 200" the line starts at 0, the colon
    // ends at 4 and the value begins at 5.
    std::size_t wert = zeile + schluessel.size() + 1;
    while (wert < text.size() && text[wert] == ' ') ++wert;
    // A description runs over its line ends to the end of the comment, which works because
    // Keywordsetzen keeps it last.
    const bool mehrzeilig = schluessel == kBeschreibung;
    std::size_t ende = mehrzeilig ? text.size() : text.find_first_of("\r\n", wert);
    if (ende == std::string::npos) ende = text.size();
    return text.substr(wert, std::min<std::size_t>(ende - wert, 255));
}

void Keywordsetzen(Handle& kommentar, const std::string& schluessel, const std::string& wert) {
    if (wert.empty()) return;
    const bool beschreibung = schluessel == kBeschreibung;
    // The value is normalised here because the replacing and inserting branches below write the
    // line directly, without passing through Kommentarergaenzen.
    std::string zeile = schluessel + ": " + Kommentarzeilen(wert);
    std::string text = Kommentartext(kommentar);
    const std::size_t k = Schluesselzeile(text, schluessel, false);
    const std::size_t d = Schluesselzeile(text, kBeschreibung, false);
    if (!kommentar || (k == std::string::npos && d == std::string::npos)) {
        // A carriage return separates it from text already there (the
        // description too: glued to the last line it would not be found).
        Kommentarergaenzen(zeile.data(), SInt32(zeile.size()), true, kommentar, false);
        return;
    }
    // For the description both positions are the same, and the branch above has already returned
    // if it was absent, so the position is valid here.
    if (beschreibung) {
        // The old description and everything after it go; the new one ends
        // the comment.
        text.resize(d);
        text += zeile;
    } else if (k != std::string::npos) {
        // The line end is replaced together with the line, so the new line brings its own. Setting
        // ISO to 200 in "ISO: 100", CR, "MAKE: x" finds the end at 8 and replaces 9 bytes. A last
        // line without a line end stays without one.
        std::size_t ende = text.find_first_of("\r\n", k);
        if (ende == std::string::npos)
            ende = text.size();
        else
            zeile += '\r';
        text.replace(k, ende == text.size() ? ende - k : ende + 1 - k, zeile);
    } else {
        // A new key goes before the description, which stays last.
        text.insert(d, zeile + '\r');
    }
    Kommentarersetzen(kommentar, text);
}

void Keywordsetzen(Bildrec* bild, const std::string& schluessel, const std::string& wert) {
    if (bild) Keywordsetzen(bild->Kommentarhdl, schluessel, wert);
}

void Keywordsetzenlong(Bildrec* bild, const std::string& schluessel, SInt32 zahl) {
    Keywordsetzen(bild, schluessel, std::to_string(zahl));
}

std::string Keywordholen(Bildrec* bild, const std::string& schluessel) {
    return bild ? Keywordholen(bild->Kommentarhdl, schluessel) : std::string();
}

SInt32 Keywordsuchen(Bildrec* bild, const std::string& schluessel) {
    if (!bild) return -1;
    // Asks for at least one byte after the colon, so a comment ending in "ISO:" gives -1 here,
    // while Keywordholen finds the line and returns an empty value.
    const std::size_t p = Schluesselzeile(Kommentartext(bild->Kommentarhdl), schluessel, true);
    return p == std::string::npos ? -1 : SInt32(p);
}

SInt32 Stringincommenthdlsuchen(Handle text, const std::string& muster) {
    // std::string::find would report an empty pattern at position 0, so it is refused first.
    // Unlike the key search, a match may lie anywhere in a line.
    if (muster.empty()) return -1;
    const std::size_t p = Kommentartext(text).find(muster);
    return p == std::string::npos ? -1 : SInt32(p);
}

SInt32 Stringincommentsuchen(Bildrec* bild, const std::string& muster) {
    return bild ? Stringincommenthdlsuchen(bild->Kommentarhdl, muster) : -1;
}
