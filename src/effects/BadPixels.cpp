// Bad pixels of a camera's sensor: the table (G_badpixelhdl, the bytes of a
// bad-pixel file: count and runs, little-endian) learned from a dark frame,
// read from and written to files, and applied (processing/EffectKernels.h).
#include "effects/BadPixels.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/EffectCommands.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/StandardFileDialogs.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsRecords.h"
#include "processing/EffectKernels.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"
#include "windows/WindowTitles.h"

namespace {

constexpr OSType kBadpixeldateityp = FourCC("badp");
constexpr OSType kBadpixelerzeuger = FourCC("PXVN");
constexpr SInt16 kBadpixelundotext = 47;
constexpr SInt16 kBadpixelvollalert = 259;
constexpr SInt16 kBadpixelkeinalert = 191;
constexpr SInt16 kBadpixelgelerntalert = 261;

// True means G_badpixelhdl holds a block of exactly kBadpixelSize bytes. A block of another size
// is thrown away with its contents and replaced by a zeroed one; when memory runs out the global
// is left nil, which the other functions take as no table.
bool BadPixelsTabelle() {
    if (G_badpixelhdl && GetHandleSize(G_badpixelhdl) == kBadpixelSize) return true;
    if (G_badpixelhdl) DisposeHandle(G_badpixelhdl);
    G_badpixelhdl = NewHandleClear(kBadpixelSize);
    return G_badpixelhdl != nullptr;
}

// Copies at most kBadpixelSize bytes, so longer input is cut off; shorter input leaves the tail of
// an existing table as it was. Without memory for the table nothing is stored and nothing is
// reported.
void BadPixelsSetzen(const std::vector<UInt8>& bytes) {
    if (!BadPixelsTabelle()) return;
    std::copy(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), kBadpixelSize),
              reinterpret_cast<UInt8*>(*G_badpixelhdl));
}

}  // namespace

void Learnbadpixels(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !BadPixelsTabelle()) return;
    std::vector<pv::processing::Badpixelstrecke> strecken;
    {
        // The pixels are locked only while they are scanned; the lock ends with this block, before
        // an alert comes up.
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        pv::processing::Badpixellernen(bild->Bildgworld, strecken);
    }
    const SInt32 anzahl = SInt32(strecken.size());
    // The table is replaced whatever the result, even by 0 runs or a full list; Removebadpixels
    // checks the count and applies neither.
    BadPixelsSetzen(pv::processing::Badpixeldatei(strecken, anzahl));
    if (anzahl >= pv::processing::kBadpixelmaximum)
        ALRTOK(kBadpixelvollalert, Str255("200000"), Str255(), 0);
    else if (anzahl == 0)
        ALRTOK(kBadpixelkeinalert, Str255(), Str255(), 0);
    else  // the command would otherwise show nothing at all
        ALRTOK(kBadpixelgelerntalert, Str255(std::to_string(anzahl)), Str255(), 0);
}

OSErr Removebadpixels(Bildrec* bild, bool batch) {
    if (!bild || !bild->Bildgworld || !G_badpixelhdl || GetHandleSize(G_badpixelhdl) < 4) return noErr;
    SInt32 anzahl = 0;
    std::vector<pv::processing::Badpixelstrecke> strecken;
    pv::processing::Badpixeldateilesen(
        std::span<const UInt8>(reinterpret_cast<const UInt8*>(*G_badpixelhdl), std::size_t(GetHandleSize(G_badpixelhdl))),
        anzahl, strecken);
    // No table, or a full one (a frame that was not dark): nothing is applied.
    if (anzahl < 1 || anzahl >= pv::processing::kBadpixelmaximum) return noErr;
    // The undo level has to be taken before the pixels change. A batch gets neither the undo level
    // nor the Bildgeaendert call.
    if (!batch) Bildretten(bild, kBadpixelundotext, kUndoinhaltpixel, true);
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        pv::processing::Badpixelentfernen(bild->Bildgworld, strecken);
    }
    if (!batch) Bildgeaendert(bild, true, true, true, false);
    return noErr;
}

// A file that opens but is short, or fails while being read, still replaces the table with the
// runs that did arrive; the error is then shown and returned.
OSErr Doopenbadpixelfile(const FSSpec& datei) {
    SInt16 ref = 0;
    OSErr status = FSpOpenDF(&datei, fsRdPerm, &ref);
    if (status != noErr) {
        Systemalrtausfuehren(status, Str255(datei.name), 0);
        return status;
    }
    std::vector<UInt8> daten(kBadpixelSize);
    // FSRead takes the wanted byte count here and puts back the count it read, which then sets the
    // size of daten.
    SInt32 anzahl = kBadpixelSize;
    status = FSRead(ref, &anzahl, daten.data());
    FSClose(ref);
    daten.resize(std::size_t(std::clamp<SInt32>(anzahl, 0, kBadpixelSize)));
    // What was read is taken through the bounded reader, even when the file
    // is short (the runs present; the rest of the table is empty).
    SInt32 zahl = 0;
    std::vector<pv::processing::Badpixelstrecke> strecken;
    pv::processing::Badpixeldateilesen(daten, zahl, strecken);
    // The count in the file may promise more runs than were read: 500 announced with 300 present
    // gives 300.
    BadPixelsSetzen(pv::processing::Badpixeldatei(strecken, std::min<SInt32>(zahl, SInt32(strecken.size()))));
    if (status == noErr && daten.size() < std::size_t(kBadpixelSize)) status = eofErr;
    if (status != noErr) {
        Systemalrtausfuehren(status, Str255(datei.name), 0);
        return status;
    }
    return noErr;
}

void Openbadpixel() {
    FSSpec datei{};
    const OSType typ = kBadpixeldateityp;
    if (!Pv_standardgetfiledialog(&typ, 1, datei)) return;
    // The status can be dropped because Doopenbadpixelfile has already shown its own alert.
    Doopenbadpixelfile(datei);
}

void Savebadpixel() {
    if (!G_badpixelhdl || GetHandleSize(G_badpixelhdl) != kBadpixelSize) return;
    FSSpec datei{};
    if (!Pv_standardputfiledialog(datei, Str255(), Str255(), Str255(), kBadpixeldateityp)) return;
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(datei, kBadpixelerzeuger, kBadpixeldateityp, ref, false, 0)) return;
    // Blockschreiben gets a bare pointer into the block, which would go stale if the Memory
    // Manager moved the block during the write.
    HLock(G_badpixelhdl);
    const bool ok = Blockschreiben(ref, kBadpixelSize, *G_badpixelhdl, 0);
    HUnlock(G_badpixelhdl);
    if (!ok) {
        pv::io::AbandonFile(ref);
        return;
    }
    // Closing can fail as well, so its status is reported too.
    const OSErr status = Dateischliessen(ref);
    if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
}
