/*
 * Converts the slideshow settings between a record with named fields and its 232-byte
 * little-endian stored form. One table ties each 32-bit field to its byte offset and permitted
 * range, and saving, loading, checking and access by offset all go through it. The two colours lie
 * outside the table and are handled separately. Data from a settings file enters through
 * Slideshowsettingsdateilesen, which checks length and values before Slideshowsettingsausbytes
 * stores them; the latter on its own checks lengths only.
 */
#include "records/SlideshowSettings.h"

#include <iterator>

namespace {
Slideshowsettingsrec g_startSettings;

using R = Slideshowsettingsrec;
constexpr SInt32 kFlag = 1;
// As a maximum this is the largest SInt32, so only negative values are refused.
constexpr SInt32 kBig = 0x7FFFFFFF;

// Offset, field and the values a settings file may bring for it.
constexpr Slideshowsettingsfeld kFelder[] = {
    {0, &R::Infozeile, 0, kFlag},
    {4, &R::Vollerpfad, 0, kFlag},
    {8, &R::Hochqualitaet, 0, kFlag},
    {12, &R::Skalierungsart, 0, 6},
    {16, &R::Prozent, 0, 10000},
    {20, &R::Kacheln, 0, kFlag},
    {24, &R::Transparenzbehalten, 0, kFlag},
    {28, &R::Unterordner, 0, kFlag},
    {32, &R::Aufsteigend, 0, kFlag},
    {36, &R::Sortierart, 0, 3},
    {40, &R::Ordnergruppieren, 0, kFlag},
    {44, &R::Verkleinertladen, 0, kFlag},
    {48, &R::Relativerordner, 0, kFlag},
    {52, &R::Maxtiefe, 0, 10000},
    {56, &R::Toolfenster, 0, kFlag},
    {60, &R::Zweitereihe, 0, kFlag},
    {64, &R::Zoomanzeigen, 0, kFlag},
    {68, &R::Nummeranzeigen, 0, kFlag},
    {72, &R::Vollbild, 0, kFlag},
    {76, &R::Textloeschen, 0, kFlag},
    {80, &R::Allebildschirme, 0, kFlag},
    {84, &R::Fehlermelden, 0, kFlag},
    {88, &R::Uebergangsart, 1, 4},
    {92, &R::Schwarzpause, 0, kFlag},
    {96, &R::Schwarzpausendauer, 1, 5000},
    {100, &R::Gruppenueberspringen, 0, kFlag},
    {104, &R::Gruppennamenlaenge, 1, 20},
    {108, &R::Uebergangsschritte, 3, 500},
    {112, &R::Logodeckkraft, 10, 100},
    {116, &R::Logozeigen, 0, kFlag},
    {120, &R::Logoecke, 0, 3},
    {124, &R::Hintergrundmusik, 0, kFlag},
    {128, &R::Automatisch, 0, kFlag},
    {132, &R::Wiederholungneulesen, 0, kFlag},
    {136, &R::Wiederholen, 0, kFlag},
    {140, &R::Anzeigedauer, 0, kBig},
    {144, &R::Schriftart, 0, 32767},
    {148, &R::Schriftgroesse, 0, 32767},
    {152, &R::Pfeilobenpause, 0, kFlag},
    {156, &R::Loeschenmitbefehl, 0, kFlag},
    {160, &R::Gleichnamigerton, 0, kFlag},
    {164, &R::Zeitanzeigen, 0, kFlag},
    {168, &R::Reihenfolge, 0, 2},
    {184, &R::Schatten, 0, kFlag},
    {188, &R::Dateimitdrehen, 0, kFlag},
    {192, &R::Suchlabel, 0, 9},
    {196, &R::Weiternachbewertung, 0, kFlag},
    {200, &R::Nachjedemdianeulesen, 0, kFlag},
    {204, &R::Ausrichtung, 0, 3},
    {208, &R::Originalszulassen, 0, kFlag},
    {212, &R::Thumbszulassen, 0, kFlag},
    {216, &R::Logooption, 0, kFlag},
    {220, &R::Anzeigeprotokoll, 0, kFlag},
    {224, &R::Zweitbildschirmvorschau, 0, kFlag},
    {228, &R::Pfeiletauschen, 0, kFlag},
};
// 55 fields of 4 bytes and two colours of 6 make 220 + 12 = 232, the whole record. Entries must
// stay in ascending offset order, since the range check stops at the first one past the data.
static_assert(std::size(kFelder) == 55);

// The colours fill the gap the table leaves between 168 and 184: bytes 172 to 177 and 178 to 183,
// three 16-bit channels each.
constexpr SInt32 kHintergrund = 172;
constexpr SInt32 kText = 178;
constexpr SInt32 kFarbenende = 184;

UInt32 Lesen32(const UInt8* p) {
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
    // run into an int's sign bit. Bytes 10 27 00 00 give 0x2710, that is 10000.
    return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24;
}
UInt16 Lesen16(const UInt8* p) { return UInt16(p[0] | p[1] << 8); }
void Schreiben32(UInt8* p, UInt32 v) {
    for (int i = 0; i < 4; ++i) p[i] = UInt8(v >> (8 * i));
}
void Schreiben16(UInt8* p, UInt16 v) {
    p[0] = UInt8(v);
    p[1] = UInt8(v >> 8);
}
RGBColor SlideshowSettingsFarbelesen(const UInt8* p) { return RGBColor{Lesen16(p), Lesen16(p + 2), Lesen16(p + 4)}; }
void SlideshowSettingsFarbeschreiben(UInt8* p, const RGBColor& c) {
    Schreiben16(p, c.red);
    Schreiben16(p + 2, c.green);
    Schreiben16(p + 4, c.blue);
}

// True when a field ends at byte `laenge` (or `laenge` is 0).
bool Feldgrenze(std::size_t laenge) {
    // 172 + 6 = 178 ends the first colour, 184 the second. Length 172 passes through the table
    // (168 + 4); 174 would cut a colour and fails.
    if (laenge == std::size_t(kHintergrund) + 6 || laenge == std::size_t(kFarbenende)) return true;
    for (const Slideshowsettingsfeld& f : kFelder)
        if (laenge == std::size_t(f.offset) + 4) return true;
    return false;
}
}  // namespace

Slideshowsettingsrec* G_slideshowsettingsptr = &g_startSettings;
Handle Geffekthdl = nullptr;
Handle Gmovieexporteffekthdl = nullptr;
Handle Gsingleimageeffekthdl = nullptr;

const Slideshowsettingsfeld* Slideshowsettingsfelder(std::size_t& anzahl) {
    anzahl = std::size(kFelder);
    return kFelder;
}

const Slideshowsettingsfeld* Slideshowsettingsfeldbei(SInt32 offset) {
    for (const Slideshowsettingsfeld& f : kFelder)
        if (f.offset == offset) return &f;
    return nullptr;
}

void Slideshowsettingsbytes(const Slideshowsettingsrec& rec, UInt8 (&bytes)[kSlideshowsettingsSize]) {
    // Table and colours together write all 232 bytes, so the buffer needs no clearing first.
    for (const Slideshowsettingsfeld& f : kFelder) Schreiben32(bytes + f.offset, UInt32(rec.*f.feld));
    SlideshowSettingsFarbeschreiben(bytes + kHintergrund, rec.Hintergrundfarbe);
    SlideshowSettingsFarbeschreiben(bytes + kText, rec.Textfarbe);
}

void Slideshowsettingsausbytes(Slideshowsettingsrec& rec, const UInt8* bytes, std::size_t laenge) {
    if (!bytes) return;
    // A field not wholly inside the data keeps its value in rec: with laenge 14, offsets 0, 4 and
    // 8 are loaded, 12 is not.
    for (const Slideshowsettingsfeld& f : kFelder)
        if (std::size_t(f.offset) + 4 <= laenge) rec.*f.feld = SInt32(Lesen32(bytes + f.offset));
    if (std::size_t(kHintergrund) + 6 <= laenge) rec.Hintergrundfarbe = SlideshowSettingsFarbelesen(bytes + kHintergrund);
    if (std::size_t(kText) + 6 <= laenge) rec.Textfarbe = SlideshowSettingsFarbelesen(bytes + kText);
}

OSErr Slideshowsettingsdateilesen(Slideshowsettingsrec& rec, const UInt8* bytes, std::size_t laenge) {
    if (!bytes || laenge == 0 || laenge > std::size_t(kSlideshowsettingsSize) || !Feldgrenze(laenge)) return paramErr;
    for (const Slideshowsettingsfeld& f : kFelder) {
        if (std::size_t(f.offset) + 4 > laenge) break;
        const SInt32 v = SInt32(Lesen32(bytes + f.offset));
        // Every range is checked before the first store, so rec is unchanged on paramErr. A
        // Logodeckkraft of 5, for instance, is refused because its range starts at 10.
        if (v < f.minimum || v > f.maximum) return paramErr;
    }
    Slideshowsettingsausbytes(rec, bytes, laenge);
    return noErr;
}

SInt32 Slideshowsettingswert(const Slideshowsettingsrec& rec, SInt32 offset) {
    const Slideshowsettingsfeld* f = Slideshowsettingsfeldbei(offset);
    // An offset without a table entry, such as a colour's 172, reads as 0, just like a field
    // holding 0.
    return f ? rec.*f->feld : 0;
}

void Slideshowsettingswertsetzen(Slideshowsettingsrec& rec, SInt32 offset, SInt32 wert) {
    // Unknown offsets are ignored, and the table's range is not applied to wert.
    if (const Slideshowsettingsfeld* f = Slideshowsettingsfeldbei(offset)) rec.*f->feld = wert;
}
