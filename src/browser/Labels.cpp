/*
 * Applies labels, ratings, write locks and folder icons to entries of a browser. The label, rating
 * and lock commands walk the entry list and count along, because redrawing an entry needs its
 * index; they change the file first and the entry's own field only when that worked. Labels go
 * into the Finder flags and, if the preference asks for it, into the image's metadata; ratings go
 * into the metadata alone. Both metadata paths meet in Xmpfeldschreiben, and big previews of the
 * same name are updated along with the entry.
 */
#include "browser/Labels.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIconFamily.h"
#include "browser/BigPreviewSlot.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserNotes.h"
#include "browser/BrowserRedraw.h"
#include "browser/FileCommands.h"
#include "browser/IptcEditing.h"
#include "codecs/Iptc.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/IptcStorage.h"
#include "metadata/XmpBridge.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/detail/ForkFormat.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/DepthChange.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "windows/CloseImage.h"

namespace {

constexpr SInt16 kEtikettnotiz = 51;  // labels are written into the image files too
// Bits 1 to 3 of the flags word, room for the labels 0 to 7; hence the shift by one in
// Etikettbitssetzen.
constexpr UInt16 kEtikettbits = 0x000E;

Str255 Grossendung(const FSSpec& datei) {
    const std::string name = Str255(datei.name).str();
    const std::size_t punkt = name.rfind('.');
    std::string endung = punkt == std::string::npos ? std::string() : name.substr(punkt + 1);
    // toupper is undefined for negative values, so a byte above 127 must be widened as unsigned.
    for (char& c : endung) c = char(std::toupper(UInt8(c)));
    return Str255(endung);
}

// Reads the file's IPTC record and XMP object, lets `aendern` change the
// record, rebuilds the packet and writes both back by the file's kind. The
// packet takes the record's filled fields; `entfernen` names an XMP property
// ("xmp:Label") the packet loses, for a value set to none. -1 for a kind that
// is not in `formate` and has no sidecar.
template <typename Aendern>
OSErr Xmpfeldschreiben(const FSSpec& datei, std::initializer_list<OSType> formate, Aendern aendern,
                       const char* entfernen = nullptr) {
    FileMetadata m(datei);
    const Str255 endung = Grossendung(datei);
    bool passt = Extensionindicatesseparatexmpfile(endung);
    for (OSType f : formate) passt = passt || m.format == f;
    // This -1 comes back without an alert, unlike the errors below, so files of other kinds in a
    // selection are passed over quietly.
    if (!passt) return -1;
    // Stands as the result when Initiptchdl cannot provide a record.
    OSErr status = memFullErr;
    if (Initiptchdl(m.iptc)) {
        aendern(*Iptcrecholen(m.iptc));
        if (!m.xmpObject) m.xmpObject = XMPInitEmpty();
        // Clearing the record's field is not enough, since empty fields are not carried over; the
        // old property has to leave the object before the packet is built from it.
        if (entfernen) XMPDeleteVal(m.xmpObject, XMPNamespaceOf("xmp"), entfernen);
        IPTCToXMP(m.xmpObject, m.iptc, m.xmpPacket, Str255(), 0, 0, 0);
        status = Iptcmetadatenaktualisieren(datei, m.format, endung, m.iptc, m.xmpPacket, false, false);
    }
    if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
    return status;
}

// The label bits of the item's Finder information replaced.
OSErr Etikettbitssetzen(const FSSpec& spec, SInt32 label) {
    FSRef ref{};
    OSErr status = FSpMakeFSRef(&spec, &ref);
    // The whole Finder information is read, changed in two bytes and written back, so everything
    // else in it is kept.
    FSCatalogInfo info{};
    if (status == noErr) status = FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr);
    if (status != noErr) return status;
    // The flags word lies at bytes 8 and 9 for files and folders alike.
    UInt16 flags = UInt16((info.finderInfo[8] << 8) | info.finderInfo[9]);
    // Flags 0x0404 with label 5: clearing the label bits leaves 0x0400, 5 shifted by one is
    // 0x000A, together 0x040A.
    flags = UInt16((flags & ~kEtikettbits) | ((UInt32(label) << 1) & kEtikettbits));
    info.finderInfo[8] = UInt8(flags >> 8);
    info.finderInfo[9] = UInt8(flags);
    return FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info);
}

// The item an alias file or a symbolic link points to (the item itself
// when it is neither or its target cannot be found).
FSSpec Verweisziel(const FSSpec& spec) {
    std::string pfad;
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and never report a link.
    if (pv::files::SpecToPath(spec, pfad) == noErr && lstat(pfad.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* echt = realpath(pfad.c_str(), nullptr);
        FSSpec ziel{};
        const bool gefunden = echt && pv::files::PathToSpec(echt, ziel) == noErr;
        // realpath allocated the path, so it is freed here, after PathToSpec has used it; freeing
        // null is harmless when the link leads nowhere.
        std::free(echt);
        return gefunden ? ziel : spec;
    }
    FSSpec ziel{};
    SInt32 istordner = 0;
    return PrvResolveAliasFile(spec, ziel, istordner, 0) == noErr ? ziel : spec;
}

// Every big-preview image of the entry's name takes the label or rating
// and is drawn again.
template <typename Setzen>
void Bigpreviewsnachziehen(Browserrec* b, const Browserdateirec& e, Setzen setzen) {
    // The count is capped at the size of the slot array, so a larger number cannot lead past its
    // end.
    const SInt32 anzahl = std::min<SInt32>(b->Bigpreviewanzahl, kBpreviewslots);
    for (SInt32 s = 0; s < anzahl; ++s) {
        Bpreviewslot& slot = b->Bpreviewslots[s];
        if (Str255(slot.Datei.name) != Str255(e.Dateiname)) continue;
        setzen(slot);
        Bpreviewslotzeichnen(b, b->Previewfenster ? b->Previewfenster : b->Browserfenster, s);
    }
}

void Etikettieren(Browserrec* b, SInt16 label, Browserdateirec* e, SInt32 index) {
    // A negative label means none. Otherwise the low three bits count, so 9 would become 1.
    const SInt32 wert = label < 0 ? 0 : (label & 7);
    const bool inxmp = pv::prefs::Settings().Browserstorelabelinxmp != 0;
    // Entries of kind 1 that are no alias take the other branch: Finder flags only, with no
    // metadata and no previews.
    if (e->Eintragsart != 1 || e->Aliasflag) {
        const FSSpec spec = pv::browser::Eintragsdatei(*e);
        if (Etikettbitssetzen(spec, wert) == noErr) {
            e->Etikett = UInt8(wert);
            // An alias or link holds no image data itself, so the metadata goes into the file it
            // leads to.
            if (inxmp && e->Eintragsart == 0) Setxmplabel(Verweisziel(spec), wert);
        }
        // The target gets the label too, even when setting it on the alias itself failed.
        if (e->Aliasflag) Etikettbitssetzen(Verweisziel(spec), wert);
        Bigpreviewsnachziehen(b, *e, [&](Bpreviewslot& s) { s.Etikett = wert; });
    } else if (Etikettbitssetzen(pv::browser::Eintragsdatei(*e), wert) == noErr) {
        e->Etikett = UInt8(wert);
    }
    Browserdateimitindexausgeben(b, e, index);
}

// Keeps the icon family in the folder's sidecar as its custom icon: the
// 'icns' resource -16455 of its resource fork (the folder's other resources
// stay) and the custom-icon flag, where other systems look for it.
OSErr Ordnericonsichern(const FSSpec& ordner, Handle familie) {
    constexpr SInt16 kEigenesicon = -16455;
    std::string pfad;
    OSErr status = pv::files::SpecToPath(ordner, pfad);
    pv::files::SidecarData daten;
    if (status == noErr) status = pv::files::ReadSidecar(pfad, daten);
    if (status != noErr) return status;
    pv::res::detail::ParsedFork alt;
    // A fork that cannot be read stops the run before anything is written; going on would lose the
    // folder's other resources.
    if (!daten.resourceFork.empty() && pv::res::detail::ParseFork(daten.resourceFork, alt) != noErr) return mapReadErr;
    std::vector<pv::res::detail::ForkTypeOut> typen;
    bool icnsda = false;
    for (const pv::res::detail::ParsedType& t : alt.types) {
        pv::res::detail::ForkTypeOut neu{t.type, {}};
        for (const pv::res::detail::ParsedResource& r : t.resources) {
            // The old icon is left out of the copy, so the new one added below does not stand
            // beside a second resource of the same id.
            if (t.type == FourCC("icns") && r.id == kEigenesicon) continue;
            // The entries only point into daten.resourceFork, which must therefore stay unchanged
            // until WriteFork has built the new fork in its own buffer.
            neu.resources.push_back({r.id, r.attrs, r.hasName, r.name,
                                     std::span<const UInt8>(daten.resourceFork).subspan(r.dataOffset, r.dataLength)});
        }
        icnsda = icnsda || t.type == FourCC("icns");
        typen.push_back(std::move(neu));
    }
    // Without an existing 'icns' type one is added empty, so the loop below finds a place for the
    // icon.
    if (!icnsda) typen.push_back({FourCC("icns"), {}});
    const SInt8 zustand = HGetState(familie);
    // `icon` points straight into the handle's block, so the block must not move while memory is
    // allocated for the fork. The earlier lock state is put back afterwards, before the status is
    // looked at.
    HLock(familie);
    const std::span<const UInt8> icon(reinterpret_cast<const UInt8*>(*familie), std::size_t(GetHandleSize(familie)));
    for (pv::res::detail::ForkTypeOut& t : typen)
        if (t.type == FourCC("icns")) t.resources.push_back({kEigenesicon, 0, false, {}, icon});
    std::vector<UInt8> fork;
    status = pv::res::detail::WriteFork(typen, alt.mapAttrs, alt.reserved, fork);
    HSetState(familie, zustand);
    if (status != noErr) return status;
    daten.resourceFork = std::move(fork);
    daten.hasFinderInfo = true;
    // The flag lies in the high byte of the flags word, which is byte 8; the other flags stay set.
    daten.finderInfo[8] |= UInt8(kHasCustomIcon >> 8);
    return pv::files::WriteSidecar(pfad, daten);
}

}  // namespace

// A label whose name is empty counts as none and makes Xmpfeldschreiben remove the property.
// Aliases are not followed here; Etikettieren passes the target already.
OSErr Setxmplabel(const FSSpec& datei, SInt32 label) {
    return Xmpfeldschreiben(datei, {FourCC("JPEG"), FourCC("TIFF")},
                            [&](Iptcrec& r) { r.Label = Str31(Xmpgetlabelname(label)); },
                            Xmpgetlabelname(label).length() == 0 ? "xmp:Label" : nullptr);
}

OSErr Setratingforfile(const FSSpec& datei, SInt32 bewertung) {
    // Followed here, so callers may pass the entry's own file even when it is an alias or a link.
    const FSSpec ziel = Verweisziel(datei);
    return Xmpfeldschreiben(ziel, {FourCC("JPEG"), FourCC("TIFF"), FourCC("PNGf")},
                            [&](Iptcrec& r) { r.Rating = bewertung; });
}

void Browsersetlabel(Browserrec* browser, SInt16 label) {
    pv::browserfiles::detail::Laufmerken("Browsersetlabel", label);
    if (!browser) return;
    SInt32 index = 0;
    // The index counts unmarked entries as well, as it is the place in the whole list. Entries
    // that already carry the label are left alone, but a negative label always runs.
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++index)
        if (e->Markiert && (e->Etikett != label || label < 0)) Etikettieren(browser, label, e, index);
    if (pv::prefs::Settings().Browserstorelabelinxmp != 0) Notealrtausfuehren(kEtikettnotiz, Str255(), 0);
}

void Browsersetlabelone(Browserrec* browser, SInt16 label, Browserdateirec* eintrag) {
    if (!browser || !eintrag) return;
    SInt32 index = 0;
    // The list is walked although the entry is known, because its index is needed. An entry that
    // is no longer in the list is only compared, never read, and nothing happens.
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++index)
        if (e == eintrag && (e->Etikett != label || label < 0)) Etikettieren(browser, label, e, index);
}

void Browsersetrating(Browserrec* browser, SInt16 bewertung) {
    pv::browserfiles::detail::Laufmerken("Browsersetrating", bewertung);
    if (!browser || bewertung < 0 || bewertung > 5) return;
    SInt32 index = 0;
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++index) {
        if (!e->Markiert || e->Bewertung == bewertung || e->Eintragsart == 1) continue;
        // On any failure, an unsuitable file kind included, the entry keeps its old rating and
        // matches the file.
        if (Setratingforfile(pv::browser::Eintragsdatei(*e), bewertung) != noErr) continue;
        e->Bewertung = bewertung;
        Browserdateimitindexausgeben(browser, e, index);
        Bigpreviewsnachziehen(browser, *e, [&](Bpreviewslot& s) { s.Bewertung = bewertung; });
    }
}

void Browserlockunlock(Browserrec* browser, SInt16 sperren) {
    pv::browserfiles::detail::Laufmerken("Browserlockunlock", sperren);
    if (!browser) return;
    const SInt32 gewollt = sperren ? 1 : 0;
    SInt32 index = 0;
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++index) {
        if (!e->Markiert || e->Gesperrt == gewollt || e->Eintragsart != 0) continue;
        const FSSpec spec = pv::browser::Eintragsdatei(*e);
        std::string pfad;
        struct stat st {};
        if (pv::files::SpecToPath(spec, pfad) != noErr || stat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Locking takes write permission from everyone, unlocking gives it back to the owner only:
        // 0664 becomes 0444 and then 0644. The mask below strips the file type, which chmod does
        // not take.
        const mode_t modus = gewollt ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
        if (chmod(pfad.c_str(), modus & 07777) != 0) continue;
        // A lock kept by an older version in the sidecar goes with it.
        if (!gewollt) FSpRstFLock(&spec);
        e->Gesperrt = gewollt;
        Browserdateimitindexausgeben(browser, e, index);
    }
}

void Browsersetfoldericon(Browserrec* browser) {
    pv::browserfiles::detail::Laufmerken("Browsersetfoldericon", 0);
    if (!browser) return;
    // Each marked image becomes the icon of the folder it lies in; with several from one folder
    // the last one stays.
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) {
        if (!e->Markiert || e->Eintragsart != 0) continue;
        const FSSpec datei = pv::browser::Eintragsdatei(*e);
        Bildrec* bild = nullptr;
        if (!Bildladen(1, bild, true, datei, false, 1, false, true, 512, 512, false, nullptr, nullptr) || !bild)
            continue;
        Handle familie = nullptr;
        if (bild->Bildgworld && Pixmapnach32bit(bild, false, 0, 1)) {
            GWorldPtr maske = PrvIconMaskFromAlpha(bild->Alphagworld);
            {
                // The lock ends with this block, before the mask and the image are disposed.
                pv::bridges::GWorldLock sperre(bild->Bildgworld);
                familie = PrvMakeIconFamily(bild->Bildgworld, maske, false, false, nullptr);
            }
            PrvDisposeGWorld(&maske);
        }
        // The image is closed before the icon is checked, so it also goes away when no icon could
        // be made.
        Fensterinhaltloeschen(bild);
        if (!familie) continue;
        std::string ordnerpfad;
        FSSpec ordner{};
        OSErr status = pv::files::DirIDToPath(e->Elternordnerid, ordnerpfad);
        if (status == noErr) status = pv::files::PathToSpec(ordnerpfad, ordner);
        // Each step runs only if those before it worked. The handle is disposed either way, and
        // the alert names the image, not the folder.
        if (status == noErr) status = Ordnericonsichern(ordner, familie);
        if (status == noErr) status = PrvSetCustomIcon(ordner, familie);
        DisposeHandle(familie);
        if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
    }
}
