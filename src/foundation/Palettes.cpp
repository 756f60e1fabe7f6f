/*
 * Fills RGB palettes from system colour tables, shipped table files or built-in tables, and keeps
 * colour lists. The loaders that take a palette write just the entries they obtain and leave the
 * others as they were, while the overload without arguments sets the whole shared G_palettearr.
 * Clutindexsetzen tries the file first, parsed by ClutEntries, and falls back to the built-in
 * tables, widened by Aus8bit. A colour list starts with Rgbbasispalettesetzen and grows through
 * Rgbeintrageinfuegen, with its count held by the caller.
 */
#include "foundation/Palettes.h"

#include <algorithm>
#include <array>

#include "bridges/PrvBundle.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "prefs/SettingsRecords.h"

namespace {

constexpr RGBColor kSchwarz{0, 0, 0};
constexpr RGBColor kWeiss{0xFFFF, 0xFFFF, 0xFFFF};

bool Gleich(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
bool Palettenschwarzoderweiss(const RGBColor& c) { return Gleich(c, kSchwarz) || Gleich(c, kWeiss); }

// Multiplying by 257 repeats the byte in both halves, so 0x99 becomes 0x9999 and 0xFF reaches the
// full 0xFFFF of kWeiss.
RGBColor Aus8bit(UInt32 rgb) {
    auto w = [](UInt32 v) { return static_cast<unsigned short>((v & 0xFF) * 257); };
    return RGBColor{w(rgb >> 16), w(rgb >> 8), w(rgb)};
}

// The program's own copies of the shipped tables, as 8-bit RGB.
//
// Acorn's 256-colour palette: each index holds two high bits per component
// and two tint bits shared by all three; each component is a 4-bit level
// repeated (level * 17).
std::array<UInt32, 256> Acorn256() {
    std::array<UInt32, 256> t{};
    for (UInt32 i = 0; i < 256; ++i) {
        const UInt32 tint = i & 3;
        // Index 0x17, for example, has tint 3, giving r = 8 + 4 + 3 = 15 and g = b = 3, which is
        // stored as 0xFF3333.
        const UInt32 r = ((i & 0x10) >> 1) | (i & 0x04) | tint;
        const UInt32 g = ((i & 0x40) >> 3) | ((i & 0x20) >> 3) | tint;
        const UInt32 b = ((i & 0x80) >> 4) | ((i & 0x08) >> 1) | tint;
        t[i] = (r * 17) << 16 | (g * 17) << 8 | (b * 17);
    }
    return t;
}

// The Palm system palette: the 216 colours of the 6 x 6 x 6 cube (red the
// slowest, then blue, then green, each from full to none), ten greys, the
// light grey and four dark colours; the rest black.
std::array<UInt32, 256> Palm() {
    std::array<UInt32, 256> t{};
    std::size_t i = 0;
    // The loop order fixes the index as 36r + 6b + g, so the cube fills 0 to 215, the greys 216 to
    // 225 and the five colours 226 to 230. The zero-initialised array supplies the black after
    // them.
    for (UInt32 r = 0; r < 6; ++r)
        for (UInt32 b = 0; b < 6; ++b)
            for (UInt32 g = 0; g < 6; ++g) t[i++] = (0xFF - 0x33 * r) << 16 | (0xFF - 0x33 * g) << 8 | (0xFF - 0x33 * b);
    for (UInt32 v : {0x11u, 0x22u, 0x44u, 0x55u, 0x77u, 0x88u, 0xAAu, 0xBBu, 0xDDu, 0xEEu}) t[i++] = v << 16 | v << 8 | v;
    for (UInt32 c : {0xC0C0C0u, 0x800000u, 0x800080u, 0x008000u, 0x008080u}) t[i++] = c;
    return t;
}

// Acorn's desktop palette of 16 colours: eight greys from white to black,
// then dark blue, yellow, green, red, cream, army green, orange and light blue.
constexpr std::array<UInt32, 16> kAcorn16 = {0xFFFFFF, 0xDDDDDD, 0xBBBBBB, 0x999999, 0x777777, 0x555555,
                                             0x333333, 0x000000, 0x004499, 0xEEEE00, 0x00CC00, 0xDD0000,
                                             0xEEEEBB, 0x558800, 0xFFBB00, 0x00BBFF};
// Acorn's four-colour palette: white, two greys, black.
constexpr std::array<UInt32, 4> kAcorn4 = {0xFFFFFF, 0xBBBBBB, 0x777777, 0x000000};

const char* Dateiname(SInt16 index) {
    switch (index) {
        case kClutAcorn256: return "acorn_256.clut";
        case kClutPalm: return "palm.clut";
        case kClutAcorn16: return "acorn_16.clut";
        case kClutAcorn4: return "acorn_4.clut";
        default: return nullptr;
    }
}

}  // namespace

namespace pv::foundation {
SInt32 ClutEntries(const UInt8* data, std::size_t length, RGBColor* palette) {
    // The length check also keeps length - 8 below from wrapping round, as it is unsigned.
    if (!data || !palette || length < 8) return 0;
    // The size word holds the last index, not the count: 255 names 256 entries, and 0xFFFF reads
    // as -1 and names none.
    const SInt32 groesse = SInt16(UInt16(data[6] << 8 | data[7]));
    const std::size_t genannt = groesse < 0 ? 0 : std::size_t(groesse) + 1;
    // The division drops an incomplete last entry: 2,056 bytes hold 256 entries, 2,055 only 255.
    const std::size_t n = std::min({genannt, (length - 8) / 8, std::size_t(256)});
    for (std::size_t i = 0; i < n; ++i) {
        // The value word in bytes 0 and 1 is passed over; an entry's place in the file decides its
        // palette index.
        const UInt8* e = data + 8 + 8 * i;
        palette[i] = RGBColor{static_cast<unsigned short>(e[2] << 8 | e[3]), static_cast<unsigned short>(e[4] << 8 | e[5]),
                              static_cast<unsigned short>(e[6] << 8 | e[7])};
    }
    return SInt32(n);
}
}  // namespace pv::foundation

void Standardfarbpalettesetzen(SInt16 depth, RGBColor* palette) {
    if (depth < 1 || depth > 8) return;
    Ctabfarbpalettesetzen(depth, depth, palette);
}

void Ctabfarbpalettesetzen(SInt16 ctabID, SInt16 depth, RGBColor* palette) {
    if (!palette || depth < 1 || depth > 8) return;
    CTabHandle table = GetCTable(ctabID);
    if (!table) return;
    if (*table) {
        // ctSize is the last index, hence the + 1. At depth 4 a table of 256 colours gives just
        // its first 16.
        const SInt32 n = std::min<SInt32>(1 << depth, SInt32((*table)->ctSize) + 1);
        for (SInt32 i = 0; i < n; ++i) palette[i] = (*table)->ctTable[i].rgb;
    }
    DisposeCTable(table);
}

void Clutindexsetzen(SInt16 index, RGBColor* palette) {
    const char* name = Dateiname(index);
    if (!name || !palette) return;
    Handle h = nullptr;
    // A file that loads settles the matter: the built-in tables are not used even if ClutEntries
    // takes no entries from it.
    if (PrvLoadResourcesFile(Str31(name), h) == noErr && h) {
        // The handle stays locked while ClutEntries works on the raw pointer, since an unlocked
        // block may move.
        HLock(h);
        pv::foundation::ClutEntries(reinterpret_cast<const UInt8*>(*h), std::size_t(GetHandleSize(h)), palette);
        HUnlock(h);
        DisposeHandle(h);
        return;
    }
    if (h) DisposeHandle(h);
    switch (index) {
        case kClutAcorn256: {
            const auto t = Acorn256();
            for (std::size_t i = 0; i < t.size(); ++i) palette[i] = Aus8bit(t[i]);
            break;
        }
        case kClutPalm: {
            const auto t = Palm();
            for (std::size_t i = 0; i < t.size(); ++i) palette[i] = Aus8bit(t[i]);
            break;
        }
        case kClutAcorn16:
            for (std::size_t i = 0; i < kAcorn16.size(); ++i) palette[i] = Aus8bit(kAcorn16[i]);
            break;
        // Only kClutAcorn4 arrives here, because Dateiname has already turned away unknown
        // indexes.
        default:
            for (std::size_t i = 0; i < kAcorn4.size(); ++i) palette[i] = Aus8bit(kAcorn4[i]);
            break;
    }
}

void Einbitpruefen(bool whiteFirst, RGBColor* palette) {
    if (!palette) return;
    const RGBColor& a = palette[0];
    const RGBColor& b = palette[1];
    // Two blacks or two whites fail the difference test and are replaced. A valid pair stays in
    // its order even when that order disagrees with whiteFirst.
    if (Palettenschwarzoderweiss(a) && Palettenschwarzoderweiss(b) && a.red != b.red && a.green != b.green && a.blue != b.blue) return;
    palette[0] = whiteFirst ? kWeiss : kSchwarz;
    palette[1] = whiteFirst ? kSchwarz : kWeiss;
}

void Paletteloeschen(RGBColor* palette) {
    if (!palette) return;
    std::fill(palette, palette + 256, kSchwarz);
}

void Rgbbasispalettesetzen(RGBColor* palette, SInt32& count) {
    Paletteloeschen(palette);
    if (palette) {
        palette[0] = kWeiss;
        palette[1] = kSchwarz;
    }
    // The count is set even without a palette.
    count = 2;
}

void Rgbeintrageinfuegen(const RGBColor& colour, SInt32& count, RGBColor* palette) {
    // With the palette full no search is made, so repeated colours raise the count too; above 256
    // it tells that the list overflowed, not how many distinct colours there were.
    if (count > 255) {
        ++count;
        return;
    }
    // A list needs its last entry; an empty one starts at the colour itself.
    if (!palette || count < 1) {
        if (palette && count < 1) {
            palette[0] = colour;
            count = 1;
        }
        return;
    }
    for (SInt32 i = 0; i < count; ++i)
        if (Gleich(palette[i], colour)) return;
    // Adding red to white, black gives white, red, black and count 3. The largest count reaching
    // this line is 255, so the move ends at index 255.
    palette[count] = palette[count - 1];
    palette[count - 1] = colour;
    ++count;
}

void Standardfarbpalettesetzen() {
    CTabHandle table = GetCTable(8);
    if (!table || !*table) {
        for (RGBColor& c : G_palettearr) c = RGBColor{};
        return;
    }
    const SInt32 count = SInt32((*table)->ctSize) + 1;
    // Entries beyond the table's end are set to black, so nothing from an earlier palette remains.
    for (SInt32 i = 0; i < 256; ++i) G_palettearr[i] = i < count ? (*table)->ctTable[i].rgb : RGBColor{};
    DisposeCTable(table);
}
