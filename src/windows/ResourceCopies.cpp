// Resource copies, frame release, the control hit test and the optional
// metadata of browser previews.
#include "windows/ResourceCopies.h"

#include <string>
#include <type_traits>

#include "bridges/PrvBundle.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvPackage.h"
#include "foundation/FileHelpers.h"
#include "foundation/Prvgrafik.h"
#include "metadata/Exif.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "metadata/IptcStorage.h"
#include "metadata/XmpBridge.h"

static_assert(std::is_trivially_copyable_v<Filmframeeintrag>, "frame entries live in a handle as plain bytes");

namespace {

// Alert context of the file reports (the ordinary, interactive one).
constexpr SInt32 kMeldungskontext = 0;
constexpr std::size_t kResourcekurzname = 31;  // names the bundle loader takes directly

void Zielbenennen(ConstStr255Param newName, FSSpec& target) {
    // An empty name keeps the one already in `target`.
    const Str255 name(newName);
    if (!name.empty()) target.name = name;  // cut to 63 bytes
}

// Reads a whole file of the resources folder into a new handle; nil when it
// cannot be read.
Handle Resourcedateilesen(ConstStr255Param resourceFile) {
    const Str255 name(resourceFile);
    if (name.empty()) return nullptr;
    Handle h = nullptr;
    // A short name is loaded directly, and any error becomes nil so that the caller can look for a
    // resource instead.
    if (std::size_t(name.length()) <= kResourcekurzname) {
        if (PrvLoadResourcesFile(Str31(name), h) != noErr) h = nullptr;
        return h;
    }
    // Longer names go through the folder (file names hold up to 63 bytes).
    FSSpec ordner, datei;
    if (PrvGetResourcesFolderSpec(ordner) != noErr || FSMakeFSSpec(ordner.vRefNum, ordner.parID, name, &datei) != noErr)
        return nullptr;
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    if (PrvReadFileData(datei, daten, laenge) != noErr || !daten) return nullptr;
    // The handle gets its own copy, so the read buffer is freed whether or not copying worked.
    if (PtrToHand(daten, &h, laenge) != noErr) h = nullptr;
    DisposePtr(daten);
    return h;
}

}  // namespace

Handle Resourceinhaltholen(ConstStr255Param resourceFile, OSType fileType) {
    Handle h = Resourcedateilesen(resourceFile);
    // The file in the resources folder comes first, then a named resource of the given type.
    // DetachResource takes the handle away from the Resource Manager; without it the caller could
    // not dispose of it like one read from a file. Either way the caller owns the result.
    if (!h && resourceFile && resourceFile[0] > 0) {
        h = GetNamedResource(fileType, Str255(resourceFile));
        if (h) DetachResource(h);
    }
    return h;
}

bool Copyresourceintofile(ConstStr255Param newName, ConstStr255Param resourceFile, FSSpec& target, OSType fileType,
                          OSType creator) {
    Zielbenennen(newName, target);
    // Fetched before any file is created, so a missing source cannot cost an existing target its
    // contents.
    Handle h = Resourceinhaltholen(resourceFile, fileType);
    // Nothing to write: the target is made empty, but a file that stands
    // under its name is never replaced by nothing.
    if (!h) {
        FSSpec da;
        // Only "file not found" leads to an empty file; an existing target, or any other error,
        // leaves the disk alone. The result is false even when the empty file was made.
        if (FSMakeFSSpec(target.vRefNum, target.parID, target.name, &da) == fnfErr) {
            SInt16 ref = 0;
            if (Dateianlegenundoeffnen(target, creator, fileType, ref, true, kMeldungskontext)) Dateischliessen(ref);
        }
        return false;
    }
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(target, creator, fileType, ref, true, kMeldungskontext)) {
        DisposeHandle(h);
        return false;
    }
    // The write gets a bare pointer into the block, which must not move meanwhile.
    HLock(h);
    bool ok = Blockschreiben(ref, SInt32(GetHandleSize(h)), *h, kMeldungskontext);
    HUnlock(h);
    DisposeHandle(h);
    // An error on closing counts as a failed copy, even if the block was written.
    if (Dateischliessen(ref) != noErr) ok = false;
    return ok;
}

bool Copydataptrintofile(ConstStr255Param newName, const void* data, SInt32 length, FSSpec& target, OSType fileType,
                         OSType creator) {
    Zielbenennen(newName, target);
    FInfo info;
    // Asked before the data is looked at: with an existing target the answer is true whatever
    // `data` and `length` hold.
    if (FSpGetFInfo(&target, &info) == noErr) return true;  // an existing file is never replaced
    // A nil pointer is accepted only with length 0, which makes an empty file without any write.
    if (length < 0 || (length > 0 && !data)) return false;
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(target, creator, fileType, ref, true, kMeldungskontext)) return false;
    bool ok = length == 0 || Blockschreiben(ref, length, data, kMeldungskontext);
    if (Dateischliessen(ref) != noErr) ok = false;
    return ok;
}

bool Copyfileintofile(ConstStr255Param base, SInt16 number, ConstStr255Param extension, ConstStr255Param newName,
                      FSSpec& target, OSType fileType, OSType creator) {
    // Builds the source name from its parts: base "Form", number 3 and extension "txt" give
    // "Form_3.txt". More than 255 characters would not fit a Pascal string and are refused.
    std::string quelle(PStringView(base));
    quelle += '_';
    quelle += std::to_string(number);
    quelle += '.';
    quelle += PStringView(extension);
    if (quelle.size() > 255) return false;
    FSSpec ordner, datei;
    if (PrvGetResourcesFolderSpec(ordner) != noErr) return false;
    if (FSMakeFSSpec(ordner.vRefNum, ordner.parID, Str255(quelle), &datei) != noErr) return false;
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    if (PrvReadFileData(datei, daten, laenge) != noErr || !daten) return false;
    // Inherits the rule for existing files, but the source must still be found and read first. The
    // data is only lent to the call and freed here.
    const bool ok = Copydataptrintofile(newName, daten, laenge, target, fileType, creator);
    DisposePtr(daten);
    return ok;
}

void Bildfilmhdlloeschen(Handle& frames, SInt32& count, OSType& kind) {
    // Without a handle, `count` and `kind` are left as they are.
    if (!frames) return;
    const SInt8 zustand = HGetState(frames);
    HLock(frames);
    // The count never reaches past the entries the handle holds.
    const Size vorhanden = GetHandleSize(frames) / Size(sizeof(Filmframeeintrag));
    // With room for 10 entries a count of 12 is cut to 10, and a negative count becomes 0; the
    // handle itself is released all the same.
    const Size anzahl = count < 0 ? 0 : (Size(count) < vorhanden ? Size(count) : vorhanden);
    auto* eintraege = reinterpret_cast<Filmframeeintrag*>(*frames);
    for (Size i = 0; i < anzahl; ++i) {
        Filmframeeintrag& e = eintraege[i];
        // The entries own their buffer, colour table and palette, and the handle holds the
        // pointers to them, so these go before the handle does. Parts that are nil are skipped.
        if (e.Framegworld) DisposeGWorld(e.Framegworld);
        e.Framegworld = nullptr;
        if (e.Framefarbtabelle) DisposeCTable(e.Framefarbtabelle);
        e.Framefarbtabelle = nullptr;
        if (e.Framepalette) DisposePtr(reinterpret_cast<Ptr>(e.Framepalette));
        e.Framepalette = nullptr;
    }
    HSetState(frames, zustand);
    DisposeHandle(frames);
    // All three of the caller's variables are reset, so calling again does nothing.
    frames = nullptr;
    kind = kKeinfilmtyp;
    count = 0;
}

bool Punktincontrol(Point point, ControlRef control) {
    Rect r{};
    Prvgetcontrolrect(control, &r);
    // PtInRect counts the top and left edges as inside, the bottom and right edges as outside. The
    // point must be in the same coordinates as the control's rectangle.
    return PtInRect(point, &r);
}

void Optionalemetadatenauswerten(Bildrec* bild, SInt32 mode) {
    if (!bild) return;
    // Only a record with a file behind it is searched for XMP data; a handle already in the record
    // can still be used below.
    if (bild->Dateivorhanden) XMPFileOeffnen(bild->Dateispec, bild->Xmphdl, mode);
    if (bild->Xmphdl && G_origingParameterPtr && G_origingParameterPtr->Openxmp) {
        const SInt8 zustand = HGetState(bild->Xmphdl);
        // The handle is locked while XMPInit works on its bare pointer, then gets its earlier
        // state back. What XMPInit returns goes first to the IPTC data, then to the EXIF data.
        HLock(bild->Xmphdl);
        bild->Xmpdaten = XMPInit(*bild->Xmphdl, SInt32(GetHandleSize(bild->Xmphdl)));
        HSetState(bild->Xmphdl, zustand);
        if (bild->Xmpdaten) {
            XMPToIPTC(bild->Xmpdaten, bild->Iptcdaten, G_origingParameterPtr->Savealwaysconfirmoverwrite, mode);
            if (bild->Xmpdaten) XMPToEXIF(bild->Xmpdaten, bild->Exifdaten);
        }
    }
    // Comes last so that the text includes what XMP has added to the EXIF data, and it also runs
    // when there is no XMP or the preference is off.
    if (bild->Exifdaten) ExifTagsToText(bild->Exifdaten);
}
