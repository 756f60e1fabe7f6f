// Resource-fork extras after saving (see ResourceExtras.h).
#include "browser/ResourceExtras.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvIconFamily.h"
#include "browser/CustomIcons.h"
#include "foundation/Alerts.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/ConvolutionFilters.h"
#include "processing/PictHandles.h"
#include "records/Bildrec.h"

// Builds resource-fork extras in memory, as big-endian byte vectors or handles, and then adds them
// to a file that has already been saved. Resourceinfosichern drives it: the save settings and the
// three flags below decide whether nothing, a desktop thumbnail or real resources are written. For
// resources it makes the preview and icons first, opens the fork, and lets the helpers add to
// whichever resource file is current. Those helpers work only between UseResFile and CloseResFile.
// Ownership matters throughout: a handle that has been added belongs to the resource file, and
// whatever was not added is freed at the end.
bool G_resourcefarbtabelle = false;
bool G_resourcepalette = false;
bool G_resourcenausdruecklich = false;

namespace {

// Packs four characters with the first in the highest byte, so "PICT" gives 0x50494354. The UInt8
// casts keep a character above 0x7F from sign-extending into its neighbours.
OSType ResourceExtrasCode(const char* s) {
    return OSType(UInt32(UInt8(s[0])) << 24 | UInt32(UInt8(s[1])) << 16 | UInt32(UInt8(s[2])) << 8 | UInt8(s[3]));
}

// The 'icns' family and all the classic icon elements are stored under this one id; only their
// types tell them apart.
constexpr SInt16 kResourceExtrasEigenesiconid = -16455;
constexpr SInt16 kResourceExtrasErstellerid = -16396;
constexpr SInt16 kResourceExtrasVorschauid = 29876;
constexpr SInt16 kResourceExtrasMeldungslices = 118;    // list 400: slices are not kept
constexpr SInt16 kResourceExtrasTitelvorschau = 200;    // program string: making the preview
constexpr SInt32 kResourceExtrasSchaerfe = 16;          // sharpening strength of the preview picture

// The classic elements written as resources: ICN#, icl4, icl8, ics#, ics4, ics8.
constexpr int kResourceExtrasResourceelemente[] = {5, 6, 7, 10, 11, 12};

// Appends the low 16 bits, high byte first, whatever the host's byte order. Higher bits are
// dropped, which ResourceExtrasBE32 relies on: 0x12345678 is appended as 12 34 and then 56 78.
void ResourceExtrasBE16(std::vector<UInt8>& v, UInt32 x) {
    v.push_back(UInt8(x >> 8));
    v.push_back(UInt8(x));
}
void ResourceExtrasBE32(std::vector<UInt8>& v, UInt32 x) {
    ResourceExtrasBE16(v, x >> 16);
    ResourceExtrasBE16(v, x);
}

// Returns nil when the handle cannot be allocated. Callers pass the result on unchecked, because
// ResourceExtrasHinzufuegen turns nil into memFullErr.
Handle ResourceExtrasAlsgriff(const std::vector<UInt8>& v) {
    Handle h = NewHandle(Size(v.size()));
    if (h && !v.empty()) std::memcpy(*h, v.data(), v.size());
    return h;
}

// Adds the data as the resource, replacing one of the same type and id; the
// handle belongs to the resource file afterwards. The Resource Manager's
// status.
OSErr ResourceExtrasHinzufuegen(Handle daten, OSType typ, SInt16 id, const Str255& name = Str255()) {
    // Nil means here that building the data failed, unlike in ResourceExtrasKopiehinzufuegen,
    // where it means there is nothing to add.
    if (!daten) return memFullErr;
    // AddResource does not replace, so without this step the file would hold two resources of the
    // same type and id. Get1Resource looks only in the current resource file, so that file must
    // already be selected with UseResFile.
    if (Handle alt = Get1Resource(typ, id)) {
        RemoveResource(alt);
        // RemoveResource only takes the entry out of the map, and the memory is then ours to free.
        // If the removal failed, the handle still belongs to the resource file and must not be
        // disposed.
        if (ResError() == noErr) DisposeHandle(alt);
    }
    AddResource(daten, typ, id, name);
    const OSErr err = ResError();
    // A handle that was not added has no other owner, so it is freed here. The caller gives up
    // `daten` on success and on failure alike.
    if (err != noErr) DisposeHandle(daten);
    return err;
}

// Adds a duplicate, so the caller keeps its own handle and can still free it after the file is
// closed. Nil counts as success: an element that was not made is simply left out.
OSErr ResourceExtrasKopiehinzufuegen(Handle daten, OSType typ, SInt16 id) {
    if (!daten) return noErr;
    Handle kopie = daten;
    if (HandToHand(&kopie) != noErr) return memFullErr;
    return ResourceExtrasHinzufuegen(kopie, typ, id);
}

// The ending is compared as it stands, so it must arrive in upper case; Resourceinfosichern
// converts it first.
bool ResourceExtrasIstepsdatei(OSType art, const std::string& endung) {
    return art == FourCC("EPSF") || endung == "EPS" || endung == "EPSF";
}

// Sets or clears the custom-icon flag (clearing has-been-inited with it).
void ResourceExtrasEigenesiconflagsetzen(const FSSpec& datei, bool an) {
    FInfo info{};
    if (FSpGetFInfo(&datei, &info) != noErr) return;
    const bool gesetzt = (info.fdFlags & kHasCustomIcon) != 0;
    // Nothing is written when the flag is already right, with one exception: when an icon is
    // wanted, a set has-been-inited flag still has to be cleared so that the Finder looks at the
    // file again.
    if (an == gesetzt && !(an && (info.fdFlags & kHasBeenInited))) return;
    if (an)
        info.fdFlags = UInt16((info.fdFlags | kHasCustomIcon) & ~kHasBeenInited);
    else
        info.fdFlags = UInt16(info.fdFlags & ~(kHasCustomIcon | kHasBeenInited));
    FSpSetFInfo(&datei, &info);
}

// The preview picture: the preview scaled to the picture rectangle,
// optionally JPEG-compressed.
Handle ResourceExtrasVorschaubildmachen(const Rect& vorschaurechteck, GWorldPtr vorschau, const Rect& bildrechteck,
                                        bool schaerfen) {
    GWorldPtr eigene = nullptr;
    GWorldPtr pixel = vorschau;
    const SInt32 w = bildrechteck.right - bildrechteck.left, h = bildrechteck.bottom - bildrechteck.top;
    if (w != vorschaurechteck.right - vorschaurechteck.left || h != vorschaurechteck.bottom - vorschaurechteck.top) {
        // If the scaled world cannot be made, `pixel` stays on the unscaled preview and the
        // picture is made in that size instead of failing.
        if (PrvNewGWorld(&eigene, w, h, 32, nullptr) == noErr && eigene) {
            Rect von, nach;
            PrvGetGWorldBounds(vorschau, &von);
            PrvGetGWorldBounds(eigene, &nach);
            GWorldRetten();
            {
                // The inner block ends both pixel locks before the previous drawing world is
                // restored.
                pv::bridges::GWorldLock a(vorschau), b(eigene);
                PrvSetGWorld(eigene);
                Prvcopybitsgworldtogworld(vorschau, eigene, von, nach, ditherCopy, nullptr);
            }
            GWorldRestaurieren();
            pixel = eigene;
        }
    }
    // The preview is sharpened with the eight-neighbour matrix at strength 16
    // (the preview pixels are this call's own: the icons were made before).
    if (schaerfen) {
        SInt16 mitte = 0;
        SInt32 durchgaenge = 1;
        Schaerfemitte(kResourceExtrasSchaerfe, mitte, durchgaenge);
        // Works in place on `pixel`, which is the caller's preview itself when no scaling took
        // place. The caller must therefore have finished with the preview for its icons before it
        // calls this.
        Matrizenoperation24(nullptr, kMatrixachter, mitte, pixel, durchgaenge);
    }
    const Parameterrec& p = pv::prefs::Settings();
    Handle bild = nullptr;
    {
        pv::bridges::GWorldLock sperre(pixel);
        // The stored quality is limited to 0 to 100 before it reaches the JPEG encoder, so a
        // setting of 130 counts as 100.
        bild = p.Savepreviewcompress != 0
                   ? Picthandlejpegerzeugenpixmap(pixel, std::clamp<SInt32>(p.Savepreviewquality, 0, 100), 0)
                   : Picthandleerzeugenpixmap(pixel, 0);
    }
    // Releases just the scaled copy; `vorschau` stays the caller's.
    PrvDisposeGWorld(&eigene);
    return bild;
}

// Writes the preview picture and its note; the picture belongs to the file
// afterwards (nil on return).
OSErr ResourceExtrasVorschauschreiben(Handle& bild, OSType art, const std::string& endung) {
    // Without a picture no note is written either, so a 'pnot' never gets added for a preview that
    // was not made.
    if (!bild) return noErr;
    const Parameterrec& p = pv::prefs::Settings();
    SInt16 id = kResourceExtrasVorschauid;
    bool notiz = true;
    // With this setting EPS files get their preview under id 256 or 128 instead of the usual id.
    if (ResourceExtrasIstepsdatei(art, endung) && p.Saveonlyfullpreviewforepsf != 0) {
        id = p.Saveepspreviewid256 != 0 ? 256 : 128;
        // An older note naming a picture: its picture is replaced under its id.
        if (Handle alt = Get1Resource(FourCC("pnot"), 0)) {
            // In the note, bytes 6 to 9 hold the type and bytes 10 and 11 the id, high byte first,
            // hence the minimum of 12 bytes. Bytes 01 00 at offset 10 give id 256. The existing
            // note then still names the right picture and is not rewritten.
            if (GetHandleSize(alt) >= 12 && std::memcmp(*alt + 6, "PICT", 4) == 0) {
                id = SInt16((UInt8(*(*alt + 10)) << 8) | UInt8(*(*alt + 11)));
                notiz = false;
            }
            ReleaseResource(alt);
        }
    }
    OSErr err = noErr;
    if (notiz) {
        // The note lists a description and keywords only if those resources are in the file now,
        // so anything that adds them has to run before this.
        const bool text = Get1Resource(FourCC("TEXT"), 128) != nullptr;
        const bool schluessel = Get1Resource(FourCC("STR#"), 128) != nullptr;
        err = ResourceExtrasHinzufuegen(Vorschaunotizerzeugen(id, text, schluessel, pv::files::UnixToMacLocalSeconds(std::time(nullptr))),
                          FourCC("pnot"), 0);
    }
    // If the note failed, `bild` keeps its handle and the caller frees it. Once it has been handed
    // to ResourceExtrasHinzufuegen it must not be touched again, even after an error.
    if (err == noErr) {
        err = ResourceExtrasHinzufuegen(bild, FourCC("PICT"), id);
        bild = nullptr;  // the resource file's now (or disposed on failure)
    }
    return err;
}

// 'clut' 128 and 'pltt' 128 of the image's palette.
Handle ResourceExtrasFarbtabelle(const Bildrec* bild) {
    std::vector<UInt8> v;
    ResourceExtrasBE32(v, 128);
    ResourceExtrasBE16(v, 0);
    // A depth below 1 is treated as 1. Depth 8 gives 256 entries, depth 1 gives 2, and anything
    // above 8 has no palette and gives 0.
    const SInt32 n = bild->Bildtiefe <= 8 ? (1 << std::max<SInt32>(bild->Bildtiefe, 1)) : 0;
    // A 'clut' stores its entry count minus one: 255 for 256 colours, and 0xFFFF, that is -1, for
    // an empty table. A full table takes 8 + 256 * 8 = 2056 bytes.
    ResourceExtrasBE16(v, UInt32(n - 1) & 0xFFFF);
    for (SInt32 i = 0; i < n; ++i) {
        ResourceExtrasBE16(v, UInt32(i));
        ResourceExtrasBE16(v, bild->Bildpalette[i].red);
        ResourceExtrasBE16(v, bild->Bildpalette[i].green);
        ResourceExtrasBE16(v, bild->Bildpalette[i].blue);
    }
    return ResourceExtrasAlsgriff(v);
}

// Header and entries are 16 bytes each: the count and 14 zero bytes, then per colour 6 bytes of
// RGB, 2 of usage, 2 of tolerance and 6 of padding. 256 colours make 16 + 256 * 16 = 4112 bytes.
Handle ResourceExtrasPalette(const Bildrec* bild) {
    std::vector<UInt8> v;
    const SInt32 n = bild->Bildtiefe <= 8 ? (1 << std::max<SInt32>(bild->Bildtiefe, 1)) : 0;
    ResourceExtrasBE16(v, UInt32(n));
    v.resize(v.size() + 14, 0);
    for (SInt32 i = 0; i < n; ++i) {
        ResourceExtrasBE16(v, bild->Bildpalette[i].red);
        ResourceExtrasBE16(v, bild->Bildpalette[i].green);
        ResourceExtrasBE16(v, bild->Bildpalette[i].blue);
        ResourceExtrasBE16(v, 2);  // tolerant
        ResourceExtrasBE16(v, 0);
        v.resize(v.size() + 6, 0);
    }
    return ResourceExtrasAlsgriff(v);
}

OSErr ResourceExtrasSlicesschreiben(const Bildrec* bild) {
    if (!bild->Slices || bild->Sliceanzahl <= 0) return noErr;
    const auto* slices = reinterpret_cast<const Sliceeintrag*>(*bild->Slices);
    // The stored count is capped by what the handle really holds, so a count that is too large
    // cannot read past its end.
    const SInt32 n = std::min<SInt32>(bild->Sliceanzahl, SInt32(GetHandleSize(bild->Slices) / sizeof(Sliceeintrag)));
    for (SInt32 i = 0; i < n; ++i) {
        const Rect& r = slices[i].rechteck;
        std::vector<UInt8> v;
        // Each rectangle becomes 8 bytes in the order top, left, bottom, right. The UInt16 cast
        // keeps negative coordinates in two's complement, so -1 is written as FF FF.
        for (SInt16 x : {r.top, r.left, r.bottom, r.right}) ResourceExtrasBE16(v, UInt16(x));
        Str255 name;
        // The slice's text becomes the resource name, cut at 255 bytes because a Str255 holds no
        // more.
        if (slices[i].text1)
            name = Str255(std::string(*slices[i].text1, std::size_t(std::min<Size>(GetHandleSize(slices[i].text1), 255))));
        const OSErr err = ResourceExtrasHinzufuegen(ResourceExtrasAlsgriff(v), FourCC("RECT"), SInt16(128 + i), name);
        // Stops at the first failure; slices added before it stay in the resource file.
        if (err != noErr) return err;
    }
    return noErr;
}

// Whether the extras go into the file's resource fork: the file carries
// resources already (a sidecar that cannot be read counts, so that it is
// never replaced), the colour table, the palette or slices are written, or a
// command asks for the resources themselves.
bool ResourceExtrasForkgewuenscht(const Bildrec* bild, const FSSpec& datei) {
    // The flags and slices are tested first because they need no disk access; the fork is read
    // only when they leave the question open.
    if (G_resourcefarbtabelle || G_resourcepalette || G_resourcenausdruecklich) return true;
    if (bild && bild->Slices && bild->Sliceanzahl > 0) return true;
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return true;
    std::vector<UInt8> fork;
    if (pv::files::ReadResourceFork(pfad, fork) != noErr) return true;
    return pv::files::ResourceForkHasResources(fork);
}

}  // namespace

Handle Vorschaunotizerzeugen(SInt16 pictid, bool mittext, bool mitschluesselwoertern, UInt32 datum) {
    std::vector<UInt8> v;
    ResourceExtrasBE32(v, datum);
    ResourceExtrasBE16(v, 0);
    ResourceExtrasBE32(v, FourCC("PICT"));
    ResourceExtrasBE16(v, UInt16(pictid));
    struct Eintrag {
        const char* art;
        const char* typ;
        SInt16 id;
    };
    // Every note has the 'Prev' entry, which repeats the picture id of the header. The header with
    // the count takes 14 bytes and each entry 20, so one entry gives 34 bytes and all three give
    // 74.
    std::vector<Eintrag> eintraege{{"Prev", "PICT", pictid}};
    if (mittext) eintraege.push_back({"Desc", "TEXT", 128});
    if (mitschluesselwoertern) eintraege.push_back({"KeyW", "STR#", 128});
    ResourceExtrasBE16(v, UInt32(eintraege.size()));
    for (const Eintrag& e : eintraege) {
        ResourceExtrasBE32(v, datum);
        ResourceExtrasBE32(v, ResourceExtrasCode(e.art));
        ResourceExtrasBE32(v, ResourceExtrasCode(e.typ));
        ResourceExtrasBE16(v, UInt16(e.id));
        ResourceExtrasBE16(v, 0);
        ResourceExtrasBE32(v, 0);
    }
    return ResourceExtrasAlsgriff(v);
}

// Writes an empty fork and then creates a fresh one, so later Resource Manager calls find a fork
// to open. The second step runs only if the first succeeded.
OSErr Umkopierenohneresourcefork(const FSSpec& datei) {
    std::string pfad;
    OSErr err = pv::files::SpecToPath(datei, pfad);
    if (err != noErr) return err;
    // The sidecar keeps the Finder information and dates; only the fork goes.
    err = pv::files::WriteResourceFork(pfad, {});
    if (err != noErr) return err;
    return pv::res::CreateResourceFork(pfad);
}

OSErr Resourceinfosichern(Bildrec* bild, const FSSpec& datei, GWorldPtr quelle, SInt32 breite, SInt32 hoehe,
                          bool mitersteller, OSType art, SInt32 modus, Prozentdialogrec* prozent, Handle icnsfamilie,
                          Speichereinstellungen& einstellungen) {
    const Parameterrec& p = pv::prefs::Settings();
    const SInt32 resourcemodus = Speicherwort(einstellungen, kSpResourcemodus);
    const bool icons = Speicherwort(einstellungen, kSpEigenesicon) != 0;
    const bool vorschaubild = Speicherwort(einstellungen, kSpVorschaubild) != 0;
    if (bild && resourcemodus == 0 && bild->Slices && bild->Sliceanzahl > 0)
        ALRTOK(kResourceExtrasMeldungslices, Str255(datei.name), Str255(), modus);
    // Frees a family passed in by the caller on the early returns, since this function has taken
    // it over. It captures `icnsfamilie` by reference and so sees the current value.
    auto aufgeben = [&](OSErr status) {
        if (icnsfamilie) DisposeHandle(icnsfamilie);
        return status;
    };
    if (resourcemodus == 0) {
        ResourceExtrasEigenesiconflagsetzen(datei, false);
        return aufgeben(noErr);
    }
    // For any mode other than 0 and 1 no resources are written here. With icons selected, the icon
    // flag too stays as it was.
    if (resourcemodus != 1) {
        if (!icons) ResourceExtrasEigenesiconflagsetzen(datei, false);
        return aufgeben(noErr);
    }
    // The creator string needs both the stored setting and the caller's consent.
    const bool ersteller = p.Savepnotwithcreator != 0 && mitersteller;
    if (!icons && !vorschaubild && !ersteller && !G_resourcefarbtabelle && !G_resourcepalette) {
        ResourceExtrasEigenesiconflagsetzen(datei, false);
        return aufgeben(noErr);
    }

    // A file that carries no resources gets none: the icon and the preview
    // become the desktop's thumbnail of the file (the freedesktop cache that
    // file managers and the browser show) and the creator string is left
    // out, so that saving an ordinary image leaves no sidecar beside it.
    // The fork takes them when the file carries resources already, or when
    // resources of the user's own are written (the colour table, the
    // palette, slices).
    if (!ResourceExtrasForkgewuenscht(bild, datei)) {
        // The icon will not be in a fork, so the custom-icon flag must not claim that it is.
        ResourceExtrasEigenesiconflagsetzen(datei, false);
        if (!(icons || vorschaubild) || !quelle) return aufgeben(noErr);
        if (prozent) Infotitelausgebennr(prozent, kResourceExtrasTitelvorschau);
        Rect vorschaurechteck{}, bildrechteck{};
        GWorldPtr vorschau = nullptr;
        OSErr status = Referenzerzeugen(bild, quelle, breite, hoehe, vorschaurechteck, vorschau, art, true,
                                        einstellungen, bildrechteck);
        // From here `familie` is the only owner, so the handle is freed once, at the end of this
        // branch.
        Handle familie = icnsfamilie;
        icnsfamilie = nullptr;
        if (status == noErr) {
            GWorldPtr alpha = Iconmaskeerzeugen(bild, vorschaurechteck);
            // A family supplied by the caller is used as it is. Otherwise one is made by the
            // settings, and if that yields nothing, one is made directly from the preview and its
            // mask.
            if (!familie) familie = Icnserzeugen(bild, vorschau, alpha, breite, hoehe, einstellungen);
            if (!familie) {
                pv::bridges::GWorldLock sperre(vorschau);
                familie = PrvMakeIconFamily(vorschau, alpha, false, false, nullptr);
            }
            PrvDisposeGWorld(&alpha);
            status = familie ? PrvSetCustomIcon(datei, familie) : OSErr(memFullErr);
        }
        PrvDisposeGWorld(&vorschau);
        if (familie) DisposeHandle(familie);
        return status;
    }

    OSErr status = noErr;
    Iconelemente elemente{};
    bool elementegemacht = false;
    Handle familie = icnsfamilie;
    Handle bildpict = nullptr;
    // Preview and icons are made before the fork is opened; if this fails, the file's resources
    // have not been touched.
    if ((icons || vorschaubild) && quelle) {
        if (prozent) Infotitelausgebennr(prozent, kResourceExtrasTitelvorschau);
        Rect vorschaurechteck{}, bildrechteck{};
        GWorldPtr vorschau = nullptr;
        status = Referenzerzeugen(bild, quelle, breite, hoehe, vorschaurechteck, vorschau, art, true, einstellungen,
                                  bildrechteck);
        GWorldPtr alpha = status == noErr ? Iconmaskeerzeugen(bild, vorschaurechteck) : nullptr;
        // A family passed in by the caller also suppresses the classic elements; only the given
        // 'icns' is then written.
        if (status == noErr && icons && !familie) {
            if (p.Savecreatestandard != 0) {
                status = Iconelementeerzeugen(bild, elemente, breite, hoehe, vorschaurechteck, vorschau, alpha,
                                             einstellungen);
                elementegemacht = true;
            }
            if (status == noErr) familie = Icnserzeugen(bild, vorschau, alpha, breite, hoehe, einstellungen);
        }
        if (status == noErr && vorschaubild) {
            bildpict = ResourceExtrasVorschaubildmachen(vorschaurechteck, vorschau, bildrechteck,
                                                        Speicherwort(einstellungen, kSpVorschauschaerfen) != 0);
            if (!bildpict) status = memFullErr;
        }
        PrvDisposeGWorld(&alpha);
        PrvDisposeGWorld(&vorschau);
    }

    // Remembered so that the caller's current resource file can be selected again below, whether
    // or not the writing succeeds.
    const ResFileRefNum vorher = CurResFile();
    if (status == noErr) {
        ResFileRefNum ref = FSpOpenResFile(&datei, fsRdWrPerm);
        if (ref == -1) {
            const OSErr offen = ResError();
            // A fork that cannot be read for lack of memory (or is damaged)
            // stays as it is: replacing it would lose its resources.
            if (offen == memFullErr || offen == ioErr || offen == mapReadErr) {
                status = offen;
            } else {
                // Other open errors are taken to mean that there is no fork yet. One is created
                // with the file's own creator and type and opened again; if ResError reports
                // nothing after a second failure, ioErr stands in, so the failure is not lost.
                FInfo info{};
                FSpGetFInfo(&datei, &info);
                FSpCreateResFile(&datei, info.fdCreator, info.fdType, 0);
                ref = FSpOpenResFile(&datei, fsRdWrPerm);
                if (ref == -1) status = ResError() != noErr ? ResError() : OSErr(ioErr);
            }
        }
        if (ref != -1) {
            // All the Get1Resource and AddResource calls below act on the current file, so this
            // has to come before them.
            UseResFile(ref);
            if (ersteller) {
                // The bytes form a Pascal string: the leading 7 is the length of the seven
                // characters that follow. Both must change together.
                std::vector<UInt8> v{7};
                for (char c : std::string("Pixvane")) v.push_back(UInt8(c));
                status = ResourceExtrasHinzufuegen(ResourceExtrasAlsgriff(v), FourCC("STR "), kResourceExtrasErstellerid);
            }
            if (status == noErr && icons) {
                // Copies are added, so `familie` and `elemente` remain ours and are freed at the
                // end.
                if (familie) status = ResourceExtrasKopiehinzufuegen(familie, FourCC("icns"), kResourceExtrasEigenesiconid);
                if (elementegemacht)
                    for (int i : kResourceExtrasResourceelemente)
                        if (status == noErr && elemente[i].daten)
                            status = ResourceExtrasKopiehinzufuegen(elemente[i].daten, elemente[i].typ, kResourceExtrasEigenesiconid);
            }
            if (status == noErr) {
                // From here on each step runs only while `status` is noErr, so the first error is
                // the one returned and the later extras are left out.
                Str255 endung;
                Endunguppercaseholen(Str255(datei.name), endung);
                status = ResourceExtrasVorschauschreiben(bildpict, art, endung.str());
            }
            if (status == noErr && bild) {
                if (G_resourcefarbtabelle) status = ResourceExtrasHinzufuegen(ResourceExtrasFarbtabelle(bild), FourCC("clut"), 128);
                if (status == noErr && G_resourcepalette) status = ResourceExtrasHinzufuegen(ResourceExtrasPalette(bild), FourCC("pltt"), 128);
                if (status == noErr) status = ResourceExtrasSlicesschreiben(bild);
            }
            // Closing writes the changes to disk, so a write error may show up only now. It is
            // reported unless an earlier error is already held.
            CloseResFile(ref);
            if (status == noErr && ResError() != noErr) status = ResError();
        }
    }
    UseResFile(vorher);
    // The flag is set only after a successful write that had an icon to offer. After a failure
    // with icons wanted it stays unchanged; with no icons wanted it is cleared even after a
    // failure.
    if (icons && status == noErr)
        ResourceExtrasEigenesiconflagsetzen(datei, familie != nullptr || elementegemacht);
    else if (!icons)
        ResourceExtrasEigenesiconflagsetzen(datei, false);
    Iconelementefreigeben(elemente);
    // Still set only if the picture never reached ResourceExtrasHinzufuegen, for example because
    // the fork could not be opened; otherwise ResourceExtrasVorschauschreiben has set it to nil.
    if (bildpict) DisposeHandle(bildpict);
    if (familie) DisposeHandle(familie);
    return status;
}

OSErr Resourceinfomitlocksichern(Bildrec* bild, const FSSpec& datei, bool, bool mitersteller, OSType art,
                                 SInt32 modus, Prozentdialogrec* prozent, Speichereinstellungen& einstellungen) {
    if (!bild || !bild->Bildgworld) return paramErr;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
    // Only unequal factors scale the size, since equal ones mean square pixels. 300 by 200 with
    // factors 2 and 1 becomes 600 by 200, while 2 and 2 leave it at 300 by 200. Rounding never
    // takes a side below 1.
    if (bild->Zoomfaktorx > 0 && bild->Zoomfaktory > 0 && bild->Zoomfaktorx != bild->Zoomfaktory) {
        breite = std::max<SInt32>(1, SInt32(std::lround(breite * bild->Zoomfaktorx)));
        hoehe = std::max<SInt32>(1, SInt32(std::lround(hoehe * bild->Zoomfaktory)));
    }
    // The pixels are passed unscaled with the corrected size beside them. No icon family is
    // supplied, so one is made if the settings ask for icons.
    return Resourceinfosichern(bild, datei, bild->Bildgworld, breite, hoehe, mitersteller, art, modus, prozent,
                               nullptr, einstellungen);
}
