/*
 * Holds the folder position table and the search record, and converts search records to and from a
 * flat byte image: a 32-bit count, then fixed-size rows. Numbers are stored low byte first,
 * whatever the machine's byte order.
 */
#include "records/BrowserSettings.h"

#include <algorithm>
#include <cstring>

namespace {
Folderposition g_folderPositions[kFolderpositionMax];
}  // namespace

SInt32 G_folderposanz = 0;
Folderposition* G_folderposptr = g_folderPositions;
Searchrec G_searchrec;

namespace {
void SettingsPut32(UInt8* p, UInt32 v) {
    for (int i = 0; i < 4; ++i) p[i] = UInt8(v >> (8 * i));
}
UInt32 SettingsGet32(const UInt8* p) { return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24; }
}  // namespace

void Searchrecpacken(const Searchrec& rec, UInt8 (&bild)[kSearchrecSize]) {
    // Clears the bytes behind short texts, so equal records give equal images.
    std::memset(bild, 0, kSearchrecSize);
    SettingsPut32(bild, UInt32(std::clamp<SInt32>(rec.anzahl, 0, kSuchkriterienmax)));
    for (SInt32 r = 0; r < kSuchkriterienmax; ++r) {
        UInt8* z = bild + 4 + r * kSuchzeilegespeichert;
        const Suchkriterium& k = rec.zeilen[r];
        SettingsPut32(z, UInt32(k.Kriteriumart));
        SettingsPut32(z + 4, UInt32(k.Kriteriumoperator));
        const std::string_view text = k.Kriteriumtext.view();
        z[8] = UInt8(text.size());
        // A text of 255 bytes fills offsets 9 to 263, ending just before the number at 264.
        std::memcpy(z + 9, text.data(), text.size());
        SettingsPut32(z + 264, UInt32(k.Kriteriumzahl));
        SettingsPut32(z + 268, k.Kriteriumdatum);
    }
}

Searchrec Searchrecentpacken(const UInt8* bild, std::size_t laenge) {
    Searchrec rec;
    if (!bild || laenge < 4) return rec;
    // Only whole rows are read: a count followed by two and a half rows gives 2. The stored count
    // is then capped to that, so a stored 5 becomes 2.
    const SInt32 zeilen = SInt32(std::min<std::size_t>((laenge - 4) / kSuchzeilegespeichert, kSuchkriterienmax));
    rec.anzahl = std::clamp<SInt32>(SInt32(SettingsGet32(bild)), 0, zeilen);
    for (SInt32 r = 0; r < zeilen; ++r) {
        const UInt8* z = bild + 4 + r * kSuchzeilegespeichert;
        Suchkriterium& k = rec.zeilen[r];
        k.Kriteriumart = SInt32(SettingsGet32(z));
        k.Kriteriumoperator = SInt32(SettingsGet32(z + 4));
        k.Kriteriumtext.assign(std::string_view(reinterpret_cast<const char*>(z + 9), z[8]));
        k.Kriteriumzahl = SInt32(SettingsGet32(z + 264));
        k.Kriteriumdatum = SettingsGet32(z + 268);
    }
    return rec;
}
