// Keyboard control of the batch window's lists.
#include "batch/ListKeys.h"

#include <cstring>

#include "batch/BatchSides.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Events.h"

namespace {

// Virtual key codes, compared with bits 8 to 15 of the event message.
constexpr UInt8 kBildauf = 116, kBildab = 121, kRunter = 125, kRauf = 126;
// In ticks, about one second. The deadline is set anew for every key, so it limits the pause
// between two keys and not the whole word.
constexpr UInt32 kWartezeit = 60;
constexpr std::size_t kTypeaheadmax = 30;

// Null means that type-ahead reads the event queue.
pv::batch::Naechstetaste g_tastenquelle = nullptr;

// The next typed character of type-ahead, taken from the queue; a key that
// is no character (Return, Tab, an arrow) ends type-ahead and stays queued
// for the window, so that Return right after typing a name opens it.
UInt32 Taste_aus_warteschlange() {
    const UInt32 bis = TickCount() + kWartezeit;
    do {
        EventRecord e{};
        if (EventAvail(keyDownMask | autoKeyMask, &e)) {
            // EventAvail only looks at the event, so returning here leaves the key queued.
            // GetNextEvent below is what removes a character.
            if ((e.message & charCodeMask) < 32 || (e.modifiers & cmdKey)) return 0;
            if (GetNextEvent(keyDownMask | autoKeyMask, &e)) return e.message;
        }
    } while (TickCount() < bis);
    return 0;
}

SInt32 Sichtbarezeilen(ListHandle l) { return (**l).visible.bottom - (**l).visible.top; }
SInt32 Zeilen(ListHandle l) { return (**l).dataBounds.bottom; }
bool Sichtbar(ListHandle l, SInt32 zeile) { return zeile >= (**l).visible.top && zeile < (**l).visible.bottom; }

// Moves the selection by d rows. With nothing selected it selects row 0, whatever the direction. A
// move past either end leaves the selection as it is.
void Auswahlbewegen(ListHandle l, SInt32 d) {
    Cell c{0, 0};
    if (!LGetSelect(true, &c, l)) {
        if (Zeilen(l) == 0) return;
        LSetSelect(true, Cell{0, 0}, l);
        LAutoScroll(l);
        return;
    }
    // The old row must be in view first, since the scroll at the end moves by d only. With rows 5
    // to 14 visible and 14 selected, moving down selects 15 and scrolls one row.
    if (!Sichtbar(l, c.v)) LAutoScroll(l);
    const SInt32 neu = c.v + d;
    if (neu < 0 || neu >= Zeilen(l)) return;
    Cell s{0, 0};
    while (LGetSelect(true, &s, l)) {
        LSetSelect(false, s, l);
        if (!LNextCell(false, true, &s, l)) break;
    }
    LSetSelect(true, Cell{short(neu), 0}, l);
    if (!Sichtbar(l, neu)) LScroll(0, short(d), l);
}

// Upper case without diacritics, for the comparison of type-ahead.
std::string Vergleichstext(const unsigned char* text, std::size_t laenge) {
    std::string s(reinterpret_cast<const char*>(text), laenge);
    if (!s.empty()) UppercaseStripDiacritics(s.data(), SInt16(s.size()), 0);
    return s;
}

// Selects the first row whose name does not sort before the typed text: with ALPHA and BETA, both
// "B" and "AZ" select BETA. If no row qualifies, the selection stays.
void Suchen(ListHandle l, const std::string& getippt) {
    for (SInt32 zeile = 0; zeile < Zeilen(l); ++zeile) {
        Handle h = nullptr;
        short laenge = sizeof h;
        LGetCell(&h, &laenge, Cell{short(zeile), 0}, l);
        // LGetCell sets laenge to the bytes it copied. Cells that do not hold exactly one handle
        // to a large enough record are skipped.
        if (!h || laenge != sizeof h || GetHandleSize(h) < Size(sizeof(Mfzelle))) continue;
        Mfzelle z;
        std::memcpy(&z, *h, sizeof z);
        const SInt32 art = z.Zeilenart & 63;
        // Grey rows and rows of other kinds cannot be reached by typing.
        if ((z.Zeilenart & kZeilegrau) || !(art == 0 || art == 1 || art == 2 || art == 6)) continue;
        const std::string name = Vergleichstext(z.Name.data + 1, z.Name.length());
        // Text longer than the name is cut to its length, so "IMGX" still matches a row IMG.
        const std::string text = getippt.substr(0, std::min(getippt.size(), name.size()));
        if (name.compare(text) < 0) continue;
        Cell s{0, 0};
        while (LGetSelect(true, &s, l)) {
            LSetSelect(false, s, l);
            if (!LNextCell(false, true, &s, l)) break;
        }
        LSetSelect(true, Cell{short(zeile), 0}, l);
        LAutoScroll(l);
        return;
    }
}

}  // namespace

void Tasteinliste(UInt32 message, ListHandle liste) {
    if (!liste) return;
    const UInt8 code = UInt8((message >> 8) & 0xFF);
    // One row of the old page stays in sight: ten visible rows scroll by nine. The selection does
    // not move.
    const SInt32 seite = Sichtbarezeilen(liste) - 1;
    switch (code) {
        case kBildauf: return LScroll(0, short(-seite), liste);
        case kBildab: return LScroll(0, short(seite), liste);
        case kRunter: return Auswahlbewegen(liste, 1);
        case kRauf: return Auswahlbewegen(liste, -1);
        default: break;
    }
    unsigned char zeichen = UInt8(message & 0xFF);
    std::string getippt = Vergleichstext(&zeichen, 1);
    for (;;) {
        Suchen(liste, getippt);
        const UInt32 naechste = g_tastenquelle ? g_tastenquelle() : Taste_aus_warteschlange();
        if (naechste == 0) return;
        zeichen = UInt8(naechste & 0xFF);
        // The queue reader already stops at control characters; this check covers a replaced key
        // source.
        if (zeichen < 32) return;
        getippt += Vergleichstext(&zeichen, 1);
        if (getippt.size() > kTypeaheadmax) return;
    }
}

namespace pv::batch {
void SetTypeaheadKeySourceForTesting(Naechstetaste quelle) { g_tastenquelle = quelle; }
}  // namespace pv::batch
