#include "metadata/Comments.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/memory/MacMemory.h"

void Kommentarergaenzen(const void* text, SInt32 laenge, bool trennen, Handle& kommentar, bool vorne) {
    if (laenge <= 0 || !text) return;
    const auto* quelle = static_cast<const UInt8*>(text);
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
    if (MemError() != noErr || GetHandleSize(kommentar) != alt + zusatz) return;
    HLock(kommentar);
    if (vorne) {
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
    // Line feeds go: CR LF becomes CR, a lone LF vanishes.
    UInt8* p = reinterpret_cast<UInt8*>(*kommentar);
    const SInt32 rest = SInt32(std::remove(p, p + neu, UInt8('\n')) - p);
    SetHandleSize(kommentar, rest);
    return noErr;
}

void Str255alskommentarergaenzen(const Str255& text, Handle& kommentar) {
    Kommentarergaenzen(text.view().data(), text.length(), true, kommentar, false);
}

std::string Keywordholen(Handle kommentar, const std::string& schluessel) {
    if (!kommentar || GetHandleSize(kommentar) <= 0) return {};
    const std::string text(*kommentar, std::size_t(GetHandleSize(kommentar)));
    for (std::size_t anfang = 0; anfang < text.size();) {
        std::size_t ende = text.find_first_of("\r\n", anfang);
        if (ende == std::string::npos) ende = text.size();
        if (ende - anfang > schluessel.size() && text.compare(anfang, schluessel.size(), schluessel) == 0 &&
            text[anfang + schluessel.size()] == ':') {
            std::size_t wert = anfang + schluessel.size() + 1;
            if (wert < ende && text[wert] == ' ') ++wert;
            return text.substr(wert, ende - wert);
        }
        anfang = ende + 1;
    }
    return {};
}

void Keywordsetzen(Handle& kommentar, const std::string& schluessel, const std::string& wert) {
    if (wert.empty()) return;
    const std::string zeile = schluessel + ": " + wert;
    std::string text;
    if (kommentar && GetHandleSize(kommentar) > 0) text.assign(*kommentar, std::size_t(GetHandleSize(kommentar)));
    std::size_t anfang = 0;
    while (!text.empty() && anfang <= text.size()) {
        std::size_t ende = text.find('\r', anfang);
        if (ende == std::string::npos) ende = text.size();
        if (ende - anfang > schluessel.size() && text.compare(anfang, schluessel.size(), schluessel) == 0 &&
            text[anfang + schluessel.size()] == ':') {
            text.replace(anfang, ende - anfang, zeile);
            SetHandleSize(kommentar, SInt32(text.size()));
            if (MemError() == noErr) std::memcpy(*kommentar, text.data(), text.size());
            return;
        }
        anfang = ende + 1;
    }
    Kommentarergaenzen(zeile.data(), SInt32(zeile.size()), true, kommentar, false);
}
