// Undo levels and the temporary save.
#include "effects/Undo.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/FileHelpers.h"
#include "foundation/FilmKinds.h"
#include "foundation/Messages.h"
#include "foundation/TempFiles.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "metadata/Exif.h"
#include "prefs/Parameterrec.h"
#include "tools/ImageInfoPalette.h"
#include "tools/LayerPalette.h"
#include "tools/ToolBox.h"
#include "tools/Navigator.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "windows/CloseImage.h"
#include "processing/ColourMode.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageScrolling.h"
#include "windows/NewImage.h"
#include "processing/AlphaWindow.h"
#include "windows/WindowFrame.h"
#include "windows/WindowTitles.h"
#include "windows/TextLayers.h"

bool G_undowarnung = false;

namespace {

constexpr OSType kUndoCreator = FourCC("<<<<");
constexpr UInt16 kTagOrientation = 274;
constexpr OSType kUndoFileType = FourCC("UNDO");
// Name parts: "<ticks>P;Temp;<pid>.<n>" for level files, "temp pv <pid>.<n>"
// for the temporary save.
constexpr std::string_view kLevelNameMark = "P;Temp;";
constexpr std::string_view kTempSaveStem = "temp pv ";
constexpr int kFreshNameTries = 1000;

// What Aktbildundo saves of the newest state: palette, pixels and geometry.
constexpr SInt32 kUndozustandinhalt = 15;
constexpr SInt32 kLetzterSlot = kUndoebenenanzahl - 1;  // slot 40, always free
constexpr std::size_t kPaletteBytes = 256 * 3 * sizeof(UInt16);
constexpr std::size_t kBlockHeaderBytes = 16;
// File reads and writes go in pieces the 32-bit File Manager counts can hold.
constexpr std::size_t kIoChunk = std::size_t(1) << 30;

bool g_initialised = false;
UInt32 g_nameCounter = 0;

// The room on the disk of the temporary folder, where the level files go
// (every disk is one volume here, so the volume number alone would measure
// the home folder's disk even with the temporary folder on another one).
bool DefaultFreeSpace(SInt16 volume) {
    FSSpec ort{};
    ort.vRefNum = volume;
    SInt16 ordnervolume = 0;
    if (Gettemporaryfolder(ordnervolume, ort.parID) != noErr) return PrvHasFreeSpace(volume, kUndomindestplatz) != 0;
    return PrvHasFreeSpaceFor(ort, kUndomindestplatz) != 0;
}
pv::undo::FreeSpaceCheck g_freeSpace = &DefaultFreeSpace;

bool UndoEnabled() { return !G_origingParameterPtr || G_origingParameterPtr->Undomode != 0; }

bool ContentHasPalette(SInt32 inhalt) { return (inhalt & (kUndoinhaltpalette | kUndoinhaltallesgeometrie)) != 0; }
bool ContentHasPixels(SInt32 inhalt) {
    return (inhalt & (kUndoinhaltpixel | kUndoinhaltpixelgeometrie | kUndoinhaltallesgeometrie)) != 0;
}
bool ContentHasGeometry(SInt32 inhalt) {
    return (inhalt & (kUndoinhaltpixelgeometrie | kUndoinhaltallesgeometrie)) != 0;
}
bool ContentIsLayers(SInt32 inhalt) { return (inhalt & kUndoinhaltlayer) != 0; }
// Whether a level of content `have` brings back every part that one of
// content `need` brings back (a level may hold the layer list and pixels).
bool ContentCovers(SInt32 have, SInt32 need) {
    return (!ContentIsLayers(need) || ContentIsLayers(have)) && (!ContentHasPalette(need) || ContentHasPalette(have)) &&
           (!ContentHasPixels(need) || ContentHasPixels(have)) &&
           (!ContentHasGeometry(need) || ContentHasGeometry(have)) &&
           (!(need & kUndoinhaltpixelgeometrie) || (have & kUndoinhaltpixelgeometrie));
}

bool ValidDepth(SInt32 depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32;
}

// ---- Fresh files in the temporary folder

// Creates a file of a name that does not exist yet (never an existing one:
// the creation is exclusive) and opens its data fork for writing. The name is
// stem + "<pid>.<n>". The status of the last try.
OSErr CreateFreshFile(const std::string& stem, FSSpec& spec, SInt16& refNum) {
    refNum = 0;
    SInt16 volume = 0;
    SInt32 dirID = 0;
    OSErr err = Gettemporaryfolder(volume, dirID);
    if (err != noErr) return err;
    const std::string owner = std::to_string(static_cast<long>(getpid())) + ".";
    for (int i = 0; i < kFreshNameTries; ++i) {
        const Str63 name(stem + owner + std::to_string(++g_nameCounter));
        spec = FSSpec();
        spec.vRefNum = volume;
        spec.parID = dirID;
        spec.name = name;
        err = FSpCreate(&spec, kUndoCreator, kUndoFileType, 0);
        if (err == dupFNErr) continue;  // taken: another name
        if (err != noErr) return err;
        err = FSpOpenDF(&spec, fsRdWrPerm, &refNum);
        if (err != noErr) {
            FSpDelete(&spec);
            refNum = 0;
        }
        return err;
    }
    return dupFNErr;
}

std::string LevelFileStem() { return std::to_string(pv::temp::TickCount()) + std::string(kLevelNameMark); }

// ---- Sequential writing and reading with one status

struct Writer {
    SInt16 ref = 0;
    OSErr err = noErr;

    bool Write(const void* data, std::size_t n) {
        const UInt8* p = static_cast<const UInt8*>(data);
        while (err == noErr && n > 0) {
            const std::size_t piece = std::min(n, kIoChunk);
            SInt32 count = static_cast<SInt32>(piece);
            err = FSWrite(ref, &count, p);
            if (err == noErr && count != static_cast<SInt32>(piece)) err = ioErr;
            p += piece;
            n -= piece;
        }
        return err == noErr;
    }
    bool WriteInt32(SInt32 v) { return Write(&v, sizeof v); }
};

struct Reader {
    SInt16 ref = 0;
    SInt64 size = 0;
    SInt64 pos = 0;
    OSErr err = noErr;

    SInt64 Remaining() const { return size - pos; }
    bool Read(void* data, std::size_t n) {
        UInt8* p = static_cast<UInt8*>(data);
        if (err == noErr && static_cast<UInt64>(n) > static_cast<UInt64>(std::max<SInt64>(Remaining(), 0)))
            err = eofErr;
        while (err == noErr && n > 0) {
            const std::size_t piece = std::min(n, kIoChunk);
            SInt32 count = static_cast<SInt32>(piece);
            err = FSRead(ref, &count, p);
            if (err == noErr && count != static_cast<SInt32>(piece)) err = eofErr;
            pos += count;
            p += piece;
            n -= piece;
        }
        return err == noErr;
    }
    bool ReadInt32(SInt32& v) { return Read(&v, sizeof v); }
};

// The 256 entries as red, green, blue words in the host's order.
void PaletteToBytes(const RGBColor (&palette)[256], UInt8 (&bytes)[kPaletteBytes]) {
    UInt8* out = bytes;
    for (const RGBColor& c : palette) {
        for (UInt16 v : {c.red, c.green, c.blue}) {
            std::memcpy(out, &v, sizeof v);
            out += sizeof v;
        }
    }
}

void BytesToPalette(const UInt8 (&bytes)[kPaletteBytes], RGBColor (&palette)[256]) {
    const UInt8* in = bytes;
    for (RGBColor& c : palette) {
        for (UInt16* v : {&c.red, &c.green, &c.blue}) {
            std::memcpy(v, in, sizeof *v);
            in += sizeof *v;
        }
    }
}

bool WritePalette(Writer& w, const RGBColor (&palette)[256]) {
    UInt8 bytes[kPaletteBytes];
    PaletteToBytes(palette, bytes);
    return w.Write(bytes, sizeof bytes);
}

bool ReadPalette(Reader& r, RGBColor (&palette)[256]) {
    UInt8 bytes[kPaletteBytes];
    if (!r.Read(bytes, sizeof bytes)) return false;
    BytesToPalette(bytes, palette);
    return true;
}

// A pixel block: row bytes, width, height, depth, then the rows top to
// bottom with their padding, exactly as the buffer holds them. The pixel
// bytes are written only when the header was.
bool WritePixelBlock(Writer& w, GWorldPtr gw) {
    if (!gw) {
        if (w.err == noErr) w.err = paramErr;
        return false;
    }
    pv::bridges::GWorldLock lock(gw);
    SInt32 width = 0, height = 0;
    PrvGetGWorldSize(gw, &width, &height);
    const SInt32 rowBytes = PrvGetRowBytes(gw);
    const SInt32 depth = PrvGetPixelDepth(gw);
    const Ptr base = PrvGetBaseAddr(gw);
    if (!base || rowBytes <= 0 || width <= 0 || height <= 0) {
        if (w.err == noErr) w.err = paramErr;
        return false;
    }
    if (!(w.WriteInt32(rowBytes) && w.WriteInt32(width) && w.WriteInt32(height) && w.WriteInt32(depth))) return false;
    return w.Write(base, static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height));
}

// Reads a pixel block into a new buffer (Undogworldlesen). The buffer gets
// the depth the block was written with, so that its bytes come back exactly,
// and the colour table `ctab` when that was built for the same depth. The
// header is checked against the file before anything is allocated; a saved
// row wider than a row of the new buffer is cut to the new row.
OSErr ReadPixelBlock(Reader& r, GWorldPtr& out, CTabHandle ctab, SInt32 ctabDepth) {
    out = nullptr;
    SInt32 rowBytes = 0, width = 0, height = 0, depth = 0;
    if (!(r.ReadInt32(rowBytes) && r.ReadInt32(width) && r.ReadInt32(height) && r.ReadInt32(depth))) return r.err;
    const bool sane = width >= 1 && width <= kPrvMaxGWorldSide && height >= 1 && height <= kPrvMaxGWorldSide &&
                      ValidDepth(depth) && rowBytes > 0 &&
                      static_cast<SInt64>(rowBytes) >= (static_cast<SInt64>(width) * depth + 7) / 8;
    if (!sane) return r.err = paramErr;
    const UInt64 dataBytes = static_cast<UInt64>(rowBytes) * static_cast<UInt64>(height);
    if (r.Remaining() < 0 || dataBytes > static_cast<UInt64>(r.Remaining())) return r.err = eofErr;

    GWorldPtr gw = nullptr;
    const SInt32 made =
        PrvNewGWorld(&gw, width, height, static_cast<SInt16>(depth), depth == ctabDepth ? ctab : nullptr);
    if (made != noErr || !gw) return r.err = static_cast<OSErr>(made != noErr ? made : memFullErr);
    {
        pv::bridges::GWorldLock lock(gw);
        UInt8* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
        const std::size_t newRow = static_cast<std::size_t>(PrvGetRowBytes(gw));
        const std::size_t oldRow = static_cast<std::size_t>(rowBytes);
        if (newRow == oldRow) {
            r.Read(base, oldRow * static_cast<std::size_t>(height));
        } else {
            const std::size_t kept = std::min(newRow, oldRow);
            std::vector<UInt8> rest(oldRow - kept);
            for (SInt32 y = 0; y < height && r.err == noErr; ++y) {
                if (r.Read(base + newRow * static_cast<std::size_t>(y), kept) && !rest.empty())
                    r.Read(rest.data(), rest.size());
            }
        }
    }
    if (r.err != noErr) {
        PrvDisposeGWorld(&gw);
        return r.err;
    }
    out = gw;
    return noErr;
}

// ---- Slots

// Releases what a slot owns (its file and its selection copy) and makes it free.
// The number of slice entries a slice handle really holds.
SInt32 SliceCount(Handle slices, SInt32 count) {
    if (!slices || count <= 0) return 0;
    return std::min<SInt32>(count, SInt32(GetHandleSize(slices) / Size(sizeof(Sliceeintrag))));
}

Handle CopyTextHandle(Handle text) {
    if (!text) return nullptr;
    Handle copy = text;
    return HandToHand(&copy) == noErr ? copy : nullptr;
}

// A deep copy of a slice list (the texts are copied as well); nil for none.
Handle CopySlices(Handle slices, SInt32 count) {
    count = SliceCount(slices, count);
    if (count == 0) return nullptr;
    Handle copy = NewHandle(Size(count) * Size(sizeof(Sliceeintrag)));
    if (!copy) return nullptr;
    const auto* from = reinterpret_cast<const Sliceeintrag*>(*slices);
    auto* to = reinterpret_cast<Sliceeintrag*>(*copy);
    for (SInt32 i = 0; i < count; ++i) {
        to[i].rechteck = from[i].rechteck;
        to[i].text1 = CopyTextHandle(from[i].text1);
        to[i].text2 = CopyTextHandle(from[i].text2);
    }
    return copy;
}

void FreeSlices(Handle& slices, SInt32& count) {
    if (slices) {
        auto* entries = reinterpret_cast<Sliceeintrag*>(*slices);
        for (SInt32 i = 0, n = SliceCount(slices, count); i < n; ++i) {
            if (entries[i].text1) DisposeHandle(entries[i].text1);
            if (entries[i].text2) DisposeHandle(entries[i].text2);
        }
        DisposeHandle(slices);
    }
    slices = nullptr;
    count = 0;
}

void FreeSlot(Undoebene& level) {
    if (!level.undodatei.name.empty()) FSpDelete(&level.undodatei);
    if (level.markierungsregion) DisposeRgn(level.markierungsregion);
    FreeSlices(level.slices, level.sliceanzahl);
    level = Undoebene{};
}

// Keeps the counters inside the slot array whatever the record held.
void ClampCounters(Bildrec* bild) {
    bild->Undoindex = std::clamp<SInt32>(bild->Undoindex, 0, kUndomaxanzahl);
    bild->Undoanzahl = std::clamp<SInt32>(bild->Undoanzahl, 0, kUndomaxanzahl);
}

// Frees slot 0 and moves slots 1..40 down by one; slot 40 stays free.
void DropOldest(Bildrec* bild) {
    FreeSlot(bild->Undoebenen[0]);
    for (SInt32 i = 0; i < kLetzterSlot; ++i) bild->Undoebenen[i] = bild->Undoebenen[i + 1];
    bild->Undoebenen[kLetzterSlot] = Undoebene{};
    bild->Undoindex = std::max<SInt32>(bild->Undoindex - 1, 0);
    bild->Undoanzahl = std::max<SInt32>(bild->Undoanzahl - 1, 0);
}

void FreeAllLevels(Bildrec* bild) {
    if (!bild) return;
    for (Undoebene& level : bild->Undoebenen) FreeSlot(level);
    bild->Undoindex = 0;
    bild->Undoanzahl = 0;
}

// ---- Saving a level

// Layer level: the current layer index and the layer count, then the layer
// table in its stored form (windows/TextLayers.h), preceded by its length.
// A count without a table cannot be kept.
bool WriteLayerLevel(Writer& w, const Bildrec* bild) {
    if (bild->Layeranzahl > 1 && !bild->Layerliste) {
        w.err = paramErr;
        return false;
    }
    const std::vector<UInt8> table = pv::layers::Layertabelleschreiben(bild);
    return w.WriteInt32(bild->Aktlayer) && w.WriteInt32(bild->Layeranzahl) &&
           w.WriteInt32(static_cast<SInt32>(table.size())) && w.Write(table.data(), table.size());
}

// The frame records of a GIF-like animation that a level holding geometry
// keeps: a turn or a mirror of the whole image changes every frame, not
// only the shown one. Nil when the image has no such frames.
Filmframeeintrag* GeometryFrames(Bildrec* bild, SInt32& count) {
    count = 0;
    if (!Filmworkslikegif(bild) || !bild->Filmframes || !*bild->Filmframes) return nullptr;
    count = std::min<SInt32>(bild->Filmframeanzahl,
                             static_cast<SInt32>(GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag))));
    if (count <= 0) return nullptr;
    return reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
}

bool WriteRect(Writer& w, const PrvLongRect& r) {
    return w.WriteInt32(r.left) && w.WriteInt32(r.top) && w.WriteInt32(r.right) && w.WriteInt32(r.bottom);
}

// Per frame: its rectangle, its restore area, whether it has pixels, then
// its pixel block.
bool WriteFrames(Writer& w, Bildrec* bild, Undoebene& level) {
    SInt32 count = 0;
    Filmframeeintrag* frames = GeometryFrames(bild, count);
    for (SInt32 i = 0; i < count; ++i) {
        const Filmframeeintrag& f = frames[i];
        if (!WriteRect(w, f.Framerect) || !WriteRect(w, f.Framewiederherstellbereich) ||
            !w.WriteInt32(f.Framegworld ? 1 : 0))
            return false;
        if (f.Framegworld && !WritePixelBlock(w, f.Framegworld)) return false;
    }
    level.framesanzahl = count;
    return true;
}

// Writes the level's file for slot `level`; false when any part could not be
// written (the caller then drops the file).
// A level that also holds other parts writes them after the layer list.
bool WriteLevelContent(Writer& w, Bildrec* bild, Undoebene& level, SInt32 inhalt) {
    if (ContentIsLayers(inhalt)) {
        if (!WriteLayerLevel(w, bild)) return false;
        if ((inhalt & ~kUndoinhaltlayer) == 0) return true;
    }

    level.hattemarkierung = false;
    level.hattemarkierungsgworld = false;
    if (ContentHasPalette(inhalt) && !WritePalette(w, bild->Bildpalette)) return false;
    if (ContentHasPixels(inhalt)) {
        if (!WritePixelBlock(w, bild->Bildgworld)) return false;
        if (bild->Markierungsregion) {
            level.hattemarkierung = true;
            if (bild->Markierungsgworld) {
                level.hattemarkierungsgworld = true;
                if (!WritePixelBlock(w, bild->Markierungsgworld)) return false;
            }
            level.markierungsregion = NewRgn();
            if (!level.markierungsregion) {
                w.err = memFullErr;
                return false;
            }
            CopyRgn(bild->Markierungsregion, level.markierungsregion);
            level.markierungsrect = bild->Markierungsrect;
        }
        // The alpha channel is part of the pixels: a level that lost it would
        // take the channel away on undo, so a failed alpha write fails the level.
        if (bild->Alphagworld) {
            if (!WritePalette(w, bild->Alphapalette)) return false;
            if (!WritePixelBlock(w, bild->Alphagworld)) return false;
            level.alphatiefe = PrvGetPixelDepth(bild->Alphagworld);
        }
        if (ContentHasGeometry(inhalt) && !WriteFrames(w, bild, level)) return false;
    }
    level.breite = bild->Bildbreite;
    level.hoehe = bild->Bildhoehe;
    level.tiefe = bild->Bildtiefe;
    FreeSlices(level.slices, level.sliceanzahl);
    level.slices = CopySlices(bild->Slices, bild->Sliceanzahl);
    level.sliceanzahl = level.slices ? SliceCount(bild->Slices, bild->Sliceanzahl) : 0;
    level.xaufloesung = bild->Aufloesungx;
    level.yaufloesung = bild->Aufloesungy;
    // A turn or a mirror of the whole image sets the EXIF orientation to 1;
    // the level gives the old value back with the old pixels.
    UInt32 orientierung = 0;
    level.exiforientierung =
        bild->Exifdaten && ExifGetTagLong(bild->Exifdaten, kExifIfd0, kTagOrientation, orientierung) ? orientierung : 0;
    orientierung = 0;
    level.exiforientierungifd1 =
        bild->Exifdaten && ExifGetTagLong(bild->Exifdaten, kExifIfd1, kTagOrientation, orientierung) ? orientierung : 0;
    level.zoomx = bild->Zoomfaktorx;
    level.zoomy = bild->Zoomfaktory;
    level.scrollx = bild->Srcoffsetx;
    level.scrolly = bild->Srcoffsety;
    return true;
}

// Writes the image's current state into the free slot `level`: its file,
// its descriptor, its text. False when that failed; the slot is then free.
bool FillLevel(Bildrec* bild, Undoebene& level, SInt16 undoText, SInt32 inhalt) {
    level.hattealpha = bild->Alphagworld != nullptr;
    level.gamma = bild->Gamma;
    level.transparenzindex = bild->Transparenzindex;
    level.transparenzfarbe = bild->Transparenzfarbe;
    level.transparenzaktiv = bild->Transparenzaktiv;

    SInt16 ref = 0;
    const OSErr created = CreateFreshFile(LevelFileStem(), level.undodatei, ref);
    if (created != noErr) {
        Systemalrtausfuehren(created, Str255(level.undodatei.name), 0);
        FreeSlot(level);
        return false;
    }
    Writer w{ref};
    const bool written = WriteLevelContent(w, bild, level, inhalt);
    const OSErr closed = FSClose(ref);
    if (!written || closed != noErr) {
        // A partly written level is dropped without a word; the change goes on
        // without undo.
        FreeSlot(level);
        return false;
    }

    level.inhalt = static_cast<SInt16>(inhalt);
    level.undotextnr = undoText;
    PVGetIndString(level.undotext, kUndotextliste, undoText);
    return true;
}

// Bildretten's work; true when a level was added.
bool SaveLevel(Bildrec* bild, SInt16 undoText, SInt32 inhalt, bool warn) {
    SInt16 volume = 0;
    SInt32 dirID = 0;
    const OSErr folderErr = Gettemporaryfolder(volume, dirID);
    if (folderErr != noErr) {
        Systemalrtausfuehren(folderErr, Str255(), 0);
        return false;
    }
    if (warn && !g_freeSpace(volume)) {
        Undoplatzschaffen(volume);
        if (G_origingParameterPtr && G_origingParameterPtr->Undodiskfullwarning == 0) G_undowarnung = true;
        if (!G_undowarnung) Alrtausfuehren(kUndoplatzalert, 0);
        G_undowarnung = true;
    }

    ClampCounters(bild);
    // A new change discards the redo steps.
    if (bild->Undoindex < bild->Undoanzahl) {
        for (SInt32 i = bild->Undoindex; i < kUndoebenenanzahl; ++i) FreeSlot(bild->Undoebenen[i]);
        bild->Undoanzahl = bild->Undoindex;
    }
    if (bild->Undoindex >= kUndomaxanzahl) DropOldest(bild);

    Undoebene& level = bild->Undoebenen[bild->Undoindex];
    FreeSlot(level);
    if (!FillLevel(bild, level, undoText, inhalt)) return false;
    ++bild->Undoindex;
    if (bild->Undoanzahl < bild->Undoindex) bild->Undoanzahl = bild->Undoindex;
    return true;
}

bool SaveAndReport(Bildrec* bild, SInt16 undoText, SInt32 inhalt, bool warn) {
    if (!bild) return false;
    const bool added = UndoEnabled() && SaveLevel(bild, undoText, inhalt, warn);
    Freescreengworlds(bild, false);
    return added;
}

// ---- Restoring a level

// Everything a level file holds, read before the image changes.
struct LevelData {
    bool hasPalette = false;
    RGBColor palette[256]{};
    CTabHandle ctab = nullptr;  // built from the palette for the level's depth
    GWorldPtr image = nullptr;
    GWorldPtr selection = nullptr;
    RGBColor alphaPalette[256]{};
    CTabHandle alphaCtab = nullptr;
    GWorldPtr alpha = nullptr;
    SInt32 layerIndex = 0;
    SInt32 layerCount = 0;
    std::vector<UInt8> layerTable;  // the stored layer table
    struct Frame {
        PrvLongRect rect;
        PrvLongRect restore;
        GWorldPtr pixels = nullptr;
    };
    std::vector<Frame> frames;  // the animation's frames of a geometry level

    LevelData() = default;
    LevelData(const LevelData&) = delete;
    LevelData& operator=(const LevelData&) = delete;
    ~LevelData() {
        PrvDisposeCTab(&ctab);
        PrvDisposeGWorld(&image);
        PrvDisposeGWorld(&selection);
        PrvDisposeCTab(&alphaCtab);
        PrvDisposeGWorld(&alpha);
        for (Frame& f : frames) PrvDisposeGWorld(&f.pixels);
    }
};

// A copy of `gw` with the colour table `ctab`: the same bounds, depth and
// pixel bytes (the palette indices stay as they are).
OSErr RetableBuffer(GWorldPtr gw, CTabHandle ctab, GWorldPtr& out) {
    out = nullptr;
    SInt32 width = 0, height = 0;
    PrvGetGWorldSize(gw, &width, &height);
    const SInt16 depth = PrvGetPixelDepth(gw);
    GWorldPtr copy = nullptr;
    const SInt32 err = PrvNewGWorld(&copy, width, height, depth, ctab);
    if (err != noErr || !copy) return static_cast<OSErr>(err != noErr ? err : memFullErr);
    {
        pv::bridges::GWorldLock a(gw), b(copy);
        const UInt8* src = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        UInt8* dst = reinterpret_cast<UInt8*>(PrvGetBaseAddr(copy));
        const std::size_t srcRow = static_cast<std::size_t>(PrvGetRowBytes(gw));
        const std::size_t dstRow = static_cast<std::size_t>(PrvGetRowBytes(copy));
        const std::size_t n = std::min(srcRow, dstRow);
        for (SInt32 y = 0; y < height; ++y)
            std::memcpy(dst + dstRow * static_cast<std::size_t>(y), src + srcRow * static_cast<std::size_t>(y), n);
    }
    out = copy;
    return noErr;
}

bool ReadRect(Reader& r, PrvLongRect& rect) {
    return r.ReadInt32(rect.left) && r.ReadInt32(rect.top) && r.ReadInt32(rect.right) && r.ReadInt32(rect.bottom);
}

// The frames written by WriteFrames, each pixel block with the colour table
// of the frame of that place now (the turns keep every frame's table).
void ReadFrames(Reader& r, const Bildrec* bild, const Undoebene& level, LevelData& data) {
    SInt32 count = 0;
    const Filmframeeintrag* now = GeometryFrames(const_cast<Bildrec*>(bild), count);
    data.frames.resize(static_cast<std::size_t>(level.framesanzahl));
    for (SInt32 i = 0; i < level.framesanzahl && r.err == noErr; ++i) {
        LevelData::Frame& f = data.frames[static_cast<std::size_t>(i)];
        SInt32 hasPixels = 0;
        if (!ReadRect(r, f.rect) || !ReadRect(r, f.restore) || !r.ReadInt32(hasPixels)) break;
        if (!hasPixels) continue;
        const bool own = now && i < count && now[i].Framefarbtabelle;
        ReadPixelBlock(r, f.pixels, own ? now[i].Framefarbtabelle : bild->Bildfarbtabelle,
                       own ? now[i].Frametiefe : bild->Bildtiefe);
    }
}

OSErr ReadLevel(const Bildrec* bild, const Undoebene& level, LevelData& data) {
    FSSpec spec = level.undodatei;
    SInt16 ref = 0;
    OSErr err = FSpOpenDF(&spec, fsRdPerm, &ref);
    if (err != noErr) return err;
    Reader r{ref};
    r.err = FSGetForkSize(ref, &r.size);
    const SInt32 inhalt = level.inhalt;

    if (ContentIsLayers(inhalt)) {
        SInt32 length = 0;
        if (r.ReadInt32(data.layerIndex) && r.ReadInt32(data.layerCount) && r.ReadInt32(length)) {
            if (data.layerCount < 0 || data.layerCount > kLayermaxanzahl || length < 0 || length > r.Remaining())
                r.err = paramErr;
            else {
                data.layerTable.resize(static_cast<std::size_t>(length));
                r.Read(data.layerTable.data(), data.layerTable.size());
            }
        }
    }
    if (r.err == noErr && (inhalt & ~kUndoinhaltlayer) != 0) {
        if (ContentHasPalette(inhalt) && ReadPalette(r, data.palette)) {
            data.hasPalette = true;
            if (PrvNewCTab(data.palette, &data.ctab, static_cast<SInt16>(level.tiefe)) != noErr) r.err = memFullErr;
        }
        if (r.err == noErr && ContentHasPixels(inhalt)) {
            CTabHandle ctab = data.hasPalette ? data.ctab : bild->Bildfarbtabelle;
            const SInt32 ctabDepth = data.hasPalette ? level.tiefe : bild->Bildtiefe;
            if (ReadPixelBlock(r, data.image, ctab, ctabDepth) == noErr && level.hattemarkierung &&
                level.hattemarkierungsgworld)
                ReadPixelBlock(r, data.selection, ctab, ctabDepth);
            if (r.err == noErr && level.hattealpha && ReadPalette(r, data.alphaPalette)) {
                if (PrvNewCTab(data.alphaPalette, &data.alphaCtab, static_cast<SInt16>(level.alphatiefe)) != noErr)
                    r.err = memFullErr;
                else
                    ReadPixelBlock(r, data.alpha, data.alphaCtab, level.alphatiefe);
            }
            if (r.err == noErr && level.framesanzahl > 0) ReadFrames(r, bild, level, data);
        } else if (r.err == noErr && data.hasPalette && level.tiefe <= 8) {
            // A palette-only level: the buffers keep their bounds, depth and
            // palette indices and take the restored colour table.
            auto retable = [&](GWorldPtr gw, GWorldPtr& out) {
                if (r.err == noErr && gw && PrvGetPixelDepth(gw) == level.tiefe)
                    r.err = RetableBuffer(gw, data.ctab, out);
            };
            retable(bild->Bildgworld, data.image);
            retable(bild->Markierungsgworld, data.selection);
        }
    }
    err = r.err;
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

void ReplaceBuffer(GWorldPtr& field, GWorldPtr& fresh) {
    PrvDisposeGWorld(&field);
    field = fresh;
    fresh = nullptr;
}

void ReplaceCTab(CTabHandle& field, CTabHandle fresh) {
    PrvDisposeCTab(&field);
    field = fresh;
}

void DisposeSelectionBuffers(Bildrec* bild) {
    PrvDisposeGWorld(&bild->Markierungsgworld);
    PrvDisposeGWorld(&bild->Markierungsmaske);
}

// The selection recorded by a pixel level: outline, bounds and, when one was
// saved, the floating buffer.
void RestoreSelection(Bildrec* bild, const Undoebene& level, LevelData& data) {
    if (level.hattemarkierungsgworld && data.selection) {
        ReplaceBuffer(bild->Markierungsgworld, data.selection);
        // A mask of another size no longer fits the restored buffer.
        if (bild->Markierungsmaske) {
            SInt32 mw = 0, mh = 0, sw = 0, sh = 0;
            PrvGetGWorldSize(bild->Markierungsmaske, &mw, &mh);
            PrvGetGWorldSize(bild->Markierungsgworld, &sw, &sh);
            if (mw != sw || mh != sh) PrvDisposeGWorld(&bild->Markierungsmaske);
        }
    } else {
        DisposeSelectionBuffers(bild);
    }
    bild->Markierungsrect = level.markierungsrect;
    if (!bild->Markierungsregion) bild->Markierungsregion = NewRgn();
    if (bild->Markierungsregion && level.markierungsregion) CopyRgn(level.markierungsregion, bild->Markierungsregion);
    bild->Markierungvorhanden = bild->Markierungsregion ? 1 : 0;
}

// Whether the image's slices are the level's slices mirrored top to bottom
// over the level's height (and differ from them).
bool SlicesMirroredSinceLevel(const Bildrec* bild, const Undoebene& level) {
    const SInt32 n = SliceCount(bild->Slices, bild->Sliceanzahl);
    if (n == 0 || n != SliceCount(level.slices, level.sliceanzahl)) return false;
    if (bild->Bildbreite != level.breite || bild->Bildhoehe != level.hoehe) return false;
    const auto* now = reinterpret_cast<const Sliceeintrag*>(*bild->Slices);
    const auto* then = reinterpret_cast<const Sliceeintrag*>(*level.slices);
    bool moved = false;
    for (SInt32 i = 0; i < n; ++i) {
        const Rect& a = now[i].rechteck;
        const Rect& b = then[i].rechteck;
        if (a.left != b.left || a.right != b.right || a.top != level.hoehe - b.bottom ||
            a.bottom != level.hoehe - b.top)
            return false;
        if (a.top != b.top || a.bottom != b.bottom) moved = true;
    }
    return moved;
}

// A mirror level holds the pixels only, but mirroring top to bottom moved the
// slices with them: its undo mirrors them back. Slices the user changed since
// (moved, added, removed) no longer match and stay as they are; their links
// and file names are kept either way.
void MirrorSlicesBack(Bildrec* bild, const Undoebene& level) {
    if (level.undotextnr != kUndotextspiegeln || !SlicesMirroredSinceLevel(bild, level)) return;
    auto* now = reinterpret_cast<Sliceeintrag*>(*bild->Slices);
    const auto* then = reinterpret_cast<const Sliceeintrag*>(*level.slices);
    for (SInt32 i = 0, n = SliceCount(bild->Slices, bild->Sliceanzahl); i < n; ++i) now[i].rechteck = then[i].rechteck;
}

void ApplyPixels(Bildrec* bild, const Undoebene& level, LevelData& data) {
    const SInt32 inhalt = level.inhalt;
    bild->Aufloesungx = level.xaufloesung;
    bild->Aufloesungy = level.yaufloesung;
    if (level.exiforientierung != 0 && bild->Exifdaten && ExifHasTag(bild->Exifdaten, kExifIfd0, kTagOrientation))
        ExifSetTagValue(bild->Exifdaten, kExifIfd0, kTagOrientation, level.exiforientierung);
    if (level.exiforientierungifd1 != 0 && bild->Exifdaten && ExifHasTag(bild->Exifdaten, kExifIfd1, kTagOrientation))
        ExifSetTagValue(bild->Exifdaten, kExifIfd1, kTagOrientation, level.exiforientierungifd1);
    ReplaceBuffer(bild->Bildgworld, data.image);
    if (level.hattemarkierung) RestoreSelection(bild, level, data);

    if (ContentHasGeometry(inhalt)) {
        bild->Bildbreite = level.breite;
        bild->Bildhoehe = level.hoehe;
        bild->Bildtiefe = level.tiefe;
        bild->Srcoffsetx = level.scrollx;
        bild->Srcoffsety = level.scrolly;
        Bilddestoffsetsetzen(bild);
        // The level keeps its own copy for a later redo.
        Slicesfreigeben(bild);
        bild->Slices = CopySlices(level.slices, level.sliceanzahl);
        bild->Sliceanzahl = bild->Slices ? level.sliceanzahl : 0;
        if (inhalt & kUndoinhaltallesgeometrie) Defaultfarbensetzen(bild);
        Redrawbildinfo(bild, true);
        Werkzeugkistemalen(bild);
    } else {
        MirrorSlicesBack(bild, level);
    }
    // The record's size always matches its buffer, also for a level whose
    // caller changed the size without asking for the geometry.
    SInt32 width = 0, height = 0;
    PrvGetGWorldSize(bild->Bildgworld, &width, &height);
    if (width != bild->Bildbreite || height != bild->Bildhoehe) {
        bild->Bildbreite = width;
        bild->Bildhoehe = height;
        Bilddestoffsetsetzen(bild);
    }
    Invalfenster(bild->Bildfenster);
    if (inhalt & kUndoinhaltpixelgeometrie) {
        bild->Zoomfaktorx = level.zoomx;
        bild->Zoomfaktory = level.zoomy;
        Bilddestoffsetsetzen(bild);
    }
}

// The frames of the level take the places of the animation's frames when
// it has as many as then.
void ApplyFrames(Bildrec* bild, LevelData& data) {
    SInt32 count = 0;
    Filmframeeintrag* frames = GeometryFrames(bild, count);
    if (data.frames.empty() || !frames || static_cast<std::size_t>(count) != data.frames.size()) return;
    for (SInt32 i = 0; i < count; ++i) {
        LevelData::Frame& saved = data.frames[static_cast<std::size_t>(i)];
        Filmframeeintrag& f = frames[i];
        f.Framerect = saved.rect;
        f.Framewiederherstellbereich = saved.restore;
        if (saved.pixels) ReplaceBuffer(f.Framegworld, saved.pixels);
    }
}

void ApplyLevel(Bildrec* bild, const Undoebene& level, LevelData& data) {
    const SInt32 inhalt = level.inhalt;
    const bool pixels = ContentHasPixels(inhalt);
    const bool hadAlpha = bild->Alphagworld != nullptr;

    // A pixel level made without a selection ends the selection now present.
    if (pixels && bild->Markierungsregion && !level.hattemarkierung) {
        DisposeRgn(bild->Markierungsregion);
        bild->Markierungsregion = nullptr;
        DisposeSelectionBuffers(bild);
        bild->Markierungvorhanden = 0;
    }

    if (data.hasPalette) {
        std::copy(std::begin(data.palette), std::end(data.palette), bild->Bildpalette);
        ReplaceCTab(bild->Bildfarbtabelle, data.ctab);
        data.ctab = nullptr;
        if (level.tiefe >= 1 && level.tiefe <= 8) {
            const SInt16 last = static_cast<SInt16>((1 << level.tiefe) - 1);
            bild->Vordergrundindex = 0;
            bild->Vordergrundfarbe = bild->Bildpalette[0];
            bild->Hintergrundindex = last;
            bild->Hintergrundfarbe = bild->Bildpalette[last];
        }
    }

    if (ContentIsLayers(inhalt)) {
        pv::layers::Layertabellelesen(bild, data.layerTable.data(), data.layerTable.size());
        Invalfenster(bild->Bildfenster);
        Redrawlayerfenster(bild);
    }
    if (pixels) {
        ApplyPixels(bild, level, data);
        ApplyFrames(bild, data);
    } else if (data.hasPalette) {
        if (data.image) ReplaceBuffer(bild->Bildgworld, data.image);
        if (data.selection) ReplaceBuffer(bild->Markierungsgworld, data.selection);
        Invalfenster(bild->Bildfenster);
    }

    if (pixels && level.hattealpha && data.alpha) {
        std::copy(std::begin(data.alphaPalette), std::end(data.alphaPalette), bild->Alphapalette);
        ReplaceCTab(bild->Alphafarbtabelle, data.alphaCtab);
        data.alphaCtab = nullptr;
        ReplaceBuffer(bild->Alphagworld, data.alpha);
    }
    // An image that had no alpha channel at the level's time loses the one it
    // has now. (A level with text 67 that kept the channel, as filling it from
    // a path does, gives the saved channel back byte for byte.)
    if (bild->Alphagworld && !level.hattealpha) {
        PrvDisposeGWorld(&bild->Alphagworld);
        PrvDisposeCTab(&bild->Alphafarbtabelle);
    }

    bild->Transparenzindex = level.transparenzindex;
    bild->Transparenzfarbe = level.transparenzfarbe;
    bild->Transparenzaktiv = level.transparenzaktiv;
    bild->Gamma = level.gamma;

    Invaldetailuebersichtfenster(bild);
    const SInt32 mode = bild->Farbmodus;
    Farbmoduspruefen(bild);
    // The title names the colour mode and the alpha channel.
    if (bild->Farbmodus != mode || (bild->Alphagworld != nullptr) != hadAlpha)
        Fensternamesetzen(bild->Dateispec, bild->Dateivorhanden, bild->Bildveraendert, bild->Bildfenster, bild);

    if ((inhalt & kUndoinhaltpixelgeometrie) && Doresizeafterscale(bild)) {
        Defaultfenstergroesseberechnen(bild);
        Fenstermax(bild, 0, 0, G_origingParameterPtr && G_origingParameterPtr->Displayrepositionafterresize != 0);
    }
}

// ---- Start-up clean-up

bool ParseDigits(std::string_view s, UInt64& value) {
    if (s.empty() || s.size() > 19) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + UInt64(c - '0');
    }
    return true;
}

// "<pid>.<n>"
bool ParseOwner(std::string_view s, SInt32& pid) {
    const std::size_t dot = s.find('.');
    if (dot == std::string_view::npos) return false;
    UInt64 p = 0, n = 0;
    if (!ParseDigits(s.substr(0, dot), p) || !ParseDigits(s.substr(dot + 1), n)) return false;
    if (p == 0 || p > 0x7FFFFFFF) return false;
    pid = static_cast<SInt32>(p);
    return true;
}

bool ProcessRuns(SInt32 pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// Whether an open image holds the file as one of its levels.
bool HeldByOpenImage(const FSSpec& spec) {
    for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) {
        for (const Undoebene& level : b->Undoebenen) {
            if (!level.undodatei.name.empty() && level.undodatei.parID == spec.parID &&
                level.undodatei.name == spec.name)
                return true;
        }
    }
    return false;
}

void ClearFolder(SInt16 volume, SInt32 dirID) {
    std::vector<FSSpec> stale;
    const SInt32 self = static_cast<SInt32>(getpid());
    for (SInt16 index = 1; index > 0; ++index) {
        CInfoPBRec pb;
        Str63 name;
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = volume;
        pb.hFileInfo.ioDirID = dirID;
        pb.hFileInfo.ioFDirIndex = index;
        if (PBGetCatInfoSync(&pb) != noErr) break;
        if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) continue;
        SInt32 pid = 0;
        if (!pv::undo::ParseScratchFileName(name, pid)) continue;
        FSSpec spec;
        spec.vRefNum = volume;
        spec.parID = dirID;
        spec.name = name;
        const bool stillInUse = pid == self ? HeldByOpenImage(spec) : ProcessRuns(pid);
        if (!stillInUse) stale.push_back(spec);
    }
    for (const FSSpec& spec : stale) FSpDelete(&spec);
}

}  // namespace

// ---- Public routines

// Every edit of the pixels saves its undo state here first: from then on the
// pixels are no longer those of the image's JPEG file, so a selection saved
// later is encoded from them instead of being cut out of the file.
void Bildretten(Bildrec* bild, SInt16 undoText, SInt32 inhalt, bool warn) {
    if (bild) bild->Jpegunveraendert = false;
    SaveAndReport(bild, undoText, inhalt, warn);
}

OSErr Aktbildrestaurieren(Bildrec* bild, SInt32 ebene) {
    if (!bild || ebene < 0 || ebene >= kUndoebenenanzahl) return paramErr;
    const Undoebene& level = bild->Undoebenen[ebene];
    if (level.undodatei.name.empty()) return fnfErr;
    LevelData data;
    const OSErr err = ReadLevel(bild, level, data);
    if (err != noErr) {
        Systemalrtausfuehren(err, Str255(), 0);
        return err;
    }
    ApplyLevel(bild, level, data);
    return noErr;
}

void Aktbildundo(Bildrec* bild) {
    if (!bild) return;
    ClampCounters(bild);
    if (bild->Undoindex <= 0) return;
    // What the step back restores: the parts the last change touched. Redo
    // must bring the same parts back, so the level at the index has to hold
    // them too (a level holds only what the change after it touched).
    const SInt32 need = bild->Undoebenen[bild->Undoindex - 1].inhalt;
    if (bild->Undoindex == bild->Undoanzahl) {
        // Save the newest state so that Redo can come back to it.
        if (SaveAndReport(bild, kUndotextundozustand, kUndozustandinhalt | (need & kUndoinhaltlayer), false)) {
            bild->Undoanzahl = bild->Undoindex - 1;
            --bild->Undoindex;
        } else {
            --bild->Undoanzahl;
        }
    } else if (!ContentCovers(bild->Undoebenen[bild->Undoindex].inhalt, need)) {
        Undoebene& redo = bild->Undoebenen[bild->Undoindex];
        Undoebene fresh{};
        const SInt16 text = static_cast<SInt16>(redo.undotextnr);
        const bool saved = UndoEnabled() && FillLevel(bild, fresh, text, redo.inhalt | need);
        Freescreengworlds(bild, false);
        if (saved) {
            FreeSlot(redo);
            redo = fresh;
        } else {
            // Redo could not bring this state back whole: offer none past it.
            for (SInt32 i = bild->Undoindex; i < kUndoebenenanzahl; ++i) FreeSlot(bild->Undoebenen[i]);
            bild->Undoanzahl = bild->Undoindex - 1;
        }
    }
    if (Aktbildrestaurieren(bild, bild->Undoindex - 1) != noErr) {
        // The image is as it was: keep the history consistent with it.
        if (bild->Undoanzahl < bild->Undoindex) bild->Undoanzahl = bild->Undoindex;
        return;
    }
    --bild->Undoindex;
    if (bild->Zugehoerigesbild) Storebackchangesinalphachannel(bild);
}

void Aktbildredo(Bildrec* bild) {
    if (!bild) return;
    ClampCounters(bild);
    if (bild->Undoindex + 1 > bild->Undoanzahl) return;
    if (Aktbildrestaurieren(bild, bild->Undoindex + 1) != noErr) return;
    ++bild->Undoindex;
    if (bild->Zugehoerigesbild) Storebackchangesinalphachannel(bild);
}

void Aktbildundoaus(Bildrec* bild) { FreeAllLevels(bild); }

void Undofreecomplete(Bildrec* bild) { FreeAllLevels(bild); }

void Undoplatzschaffen(SInt16 volume) {
    for (;;) {
        bool dropped = false;
        for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) {
            ClampCounters(b);
            if (b->Undoindex > 0) {
                DropOldest(b);
                dropped = true;
            }
        }
        if (!dropped || g_freeSpace(volume)) return;
    }
}

SInt16 Tempsavenow(FSSpec& spec, GWorldPtr gw) {
    if (!gw) return paramErr;
    SInt16 ref = 0;
    const OSErr created = CreateFreshFile(std::string(kTempSaveStem), spec, ref);
    if (created != noErr) {
        Systemalrtausfuehren(created, Str255(spec.name), 0);
        return -1;
    }
    OSErr err = noErr;
    {
        pv::bridges::GWorldLock lock(gw);
        Writer w{ref};
        SInt32 width = 0, height = 0;
        PrvGetGWorldSize(gw, &width, &height);
        const Ptr base = PrvGetBaseAddr(gw);
        if (base) w.Write(base, static_cast<std::size_t>(PrvGetRowBytes(gw)) * static_cast<std::size_t>(height));
        else w.err = paramErr;
        err = w.err;
    }
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

SInt16 Temprestorenow(const FSSpec& spec, GWorldPtr gw) {
    if (!gw) return paramErr;
    FSSpec file = spec;
    SInt16 ref = 0;
    const OSErr opened = FSpOpenDF(&file, fsRdPerm, &ref);
    if (opened != noErr) return opened;
    OSErr err = noErr;
    {
        pv::bridges::GWorldLock lock(gw);
        Reader r{ref};
        r.err = FSGetForkSize(ref, &r.size);
        SInt32 width = 0, height = 0;
        PrvGetGWorldSize(gw, &width, &height);
        const Ptr base = PrvGetBaseAddr(gw);
        if (base) r.Read(base, static_cast<std::size_t>(PrvGetRowBytes(gw)) * static_cast<std::size_t>(height));
        else if (r.err == noErr) r.err = paramErr;
        err = r.err;
    }
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

SInt16 Tempdeletenow(const FSSpec& spec) { return FSpDelete(&spec); }

void Defaultfarbensetzen(Bildrec* bild) {
    if (!bild) return;
    if (bild->Bildtiefe > 8) {
        bild->Vordergrundfarbe = RGBColor{0, 0, 0};
        bild->Hintergrundfarbe = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        return;
    }
    const SInt32 depth = std::clamp<SInt32>(bild->Bildtiefe, 1, 8);
    const SInt16 last = static_cast<SInt16>((1 << depth) - 1);
    bild->Hintergrundindex = 0;
    bild->Hintergrundfarbe = bild->Bildpalette[0];
    bild->Vordergrundindex = last;
    bild->Vordergrundfarbe = bild->Bildpalette[last];
}

void Undodateienaufraeumen() {
    struct Folder {
        SInt16 volume;
        SInt32 dirID;
    };
    std::vector<Folder> folders;
    auto add = [&folders](SInt16 volume, SInt32 dirID) {
        for (const Folder& f : folders)
            if (f.volume == volume && f.dirID == dirID) return;
        folders.push_back({volume, dirID});
    };
    SInt16 volume = 0;
    SInt32 dirID = 0;
    if (Gettemporaryfolder(volume, dirID) == noErr) add(volume, dirID);
    if (pv::temp::PrivateTempItemsFolder(volume, dirID) == noErr) add(volume, dirID);
    if (FindFolder(kOnSystemDisk, kTemporaryFolderType, kDontCreateFolder, &volume, &dirID) == noErr)
        add(volume, dirID);
    for (const Folder& f : folders) ClearFolder(f.volume, f.dirID);
}

void Undoutil_init() {
    if (g_initialised) return;
    g_initialised = true;
    Io_init();
}

namespace pv::undo {

void SetFreeSpaceCheckForTesting(FreeSpaceCheck check) { g_freeSpace = check ? check : &DefaultFreeSpace; }

bool ParseScratchFileName(const Str63& name, SInt32& pid) {
    const std::string_view s = name.view();
    if (s.substr(0, kTempSaveStem.size()) == kTempSaveStem) return ParseOwner(s.substr(kTempSaveStem.size()), pid);
    const std::size_t mark = s.find(kLevelNameMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    UInt64 ticks = 0;
    if (!ParseDigits(s.substr(0, mark), ticks)) return false;
    return ParseOwner(s.substr(mark + kLevelNameMark.size()), pid);
}

}  // namespace pv::undo
