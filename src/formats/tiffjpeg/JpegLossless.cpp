// Lossless JPEG file operations (see JpegLossless.h for the safety rule that
// every in-place change follows).
#include "formats/tiffjpeg/JpegLossless.h"

#include <algorithm>
#include <functional>
#include <new>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "bridges/PrvProfileFiles.h"
#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/JpegLosslessDetail.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/FileHelpers.h"
#include "foundation/FileNames.h"
#include "foundation/NewImage.h"
#include "foundation/TempCopies.h"
#include "foundation/TempFiles.h"
#include "metadata/Exif.h"
#include "metadata/OutsideTools.h"
#include "platform/bytes/ByteReader.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Bildladen;
using pv::services::Fensterinhaltloeschen;

namespace {

constexpr OSType kJpegTyp = FourCC("JPEG");
constexpr OSType kEigenerCreator = FourCC("PXVN");
constexpr OSType kUnbekannt = FourCC("????");
// "The selection of # was not saved: the JPEG file could not be cut ..."
constexpr SInt16 kMeldungschnittfehlgeschlagen = 583;
// Largest JPEG file taken into memory for a transformation.
constexpr SInt64 kGroessteDatei = SInt64(1) << 30;

bool JpegLosslessVerbose() { return pv::prefs::Settings().Miscverboseconsole != 0; }

void Protokoll(const FSSpec& datei, const char* was, SInt32 status) {
    if (!JpegLosslessVerbose()) return;
    Diagnosezeileausgeben("[PV] File: " + Str255(datei.name).str() + " " + was + std::to_string(status));
}

// The whole data fork of the file. The file system's error, or ioErr for a
// short read, or memFullErr for a file too large to transform.
OSErr DateiLesen(const FSSpec& datei, std::vector<UInt8>& daten) {
    daten.clear();
    SInt16 ref = 0;
    OSErr err = FSpOpenDF(&datei, fsRdPerm, &ref);
    if (err != noErr) return err;
    SInt32 laenge = 0;
    err = GetEOF(ref, &laenge);
    if (err == noErr && (laenge < 0 || laenge > kGroessteDatei)) err = memFullErr;
    if (err == noErr) {
        daten.resize(std::size_t(laenge));
        SInt32 n = laenge;
        if (laenge > 0) err = FSRead(ref, &n, daten.data());
        if (err == noErr && n != laenge) err = ioErr;
    }
    FSClose(ref);
    if (err != noErr) daten.clear();
    return err;
}

// Creates a new file named ticks + suffix in the folder of `nachbar`
// (exclusively: a name taken by another file is never written through) and
// writes the data into it. On failure nothing is left behind.
OSErr NebendateiSchreiben(const FSSpec& nachbar, const char* suffix, const std::vector<UInt8>& daten,
                          FSSpec& neu) {
    OSErr err = dupFNErr;
    for (UInt32 versuch = 0; versuch < 100 && err == dupFNErr; ++versuch) {
        const std::string name = std::to_string(TickCount() + versuch) + suffix;
        err = FSMakeFSSpec(nachbar.vRefNum, nachbar.parID, Str255(name), &neu);
        if (err == noErr) {
            err = dupFNErr;  // exists already
            continue;
        }
        if (err != fnfErr) return err;
        err = FSpCreate(&neu, kEigenerCreator, kJpegTyp, smSystemScript);
    }
    if (err != noErr) return err;
    SInt16 ref = 0;
    err = FSpOpenDF(&neu, fsRdWrPerm, &ref);
    if (err == noErr) {
        SInt32 n = SInt32(daten.size());
        if (n > 0) err = FSWrite(ref, &n, daten.data());
        if (err == noErr && n != SInt32(daten.size())) err = ioErr;
        const OSErr zu = FSClose(ref);
        if (err == noErr) err = zu;
    }
    if (err != noErr) FSpDelete(&neu);
    return err;
}

// Puts the finished temporary file in the place of `datei`: the contents
// are exchanged (name, Finder information, comment and creation date stay
// with `datei`, its resource fork is carried over), then the temporary file,
// which now holds the old contents, is deleted. On failure `datei` is
// unchanged and the temporary file is gone.
OSErr Einsetzen(const FSSpec& temp, const FSSpec& datei) {
    // The resource fork travels with the contents: the file's own goes
    // along into the new contents first, so nothing of it is lost.
    Resourceforkggfkopieren(datei, temp);
    const OSErr err = FSpExchangeFiles(&temp, &datei);
    PrvDeleteFile(temp);
    return err;
}

void OrientierungEinsetzen(std::vector<UInt8>& daten) { pv::jpeg::detail::ResetExifOrientation(daten); }

// Gives the finished temporary file the name `ziel`: over an existing file
// by exchanging the contents (it keeps its identity), else by renaming. On
// failure the temporary file is gone and any old file unchanged.
OSErr AlsZielEinsetzen(FSSpec& temp, const FSSpec& ziel) {
    FSSpec vorhanden{};
    if (FSMakeFSSpec(ziel.vRefNum, ziel.parID, ziel.name, &vorhanden) == noErr) return Einsetzen(temp, vorhanden);
    const OSErr err = FSpRename(&temp, ziel.name);
    if (err != noErr) PrvDeleteFile(temp);
    return err;
}

// Type and creator of a cropped file as "save creator kind" asks (2 the
// code of "save creator", 3 unknown, 4 both zero).
void SetzeTypUndCreator(FInfo& info, const Parameterrec& p) {
    switch (p.Savecreatorkind) {
        case 2: info.fdType = kJpegTyp; info.fdCreator = p.Savecreator; break;
        case 3: info.fdType = kJpegTyp; info.fdCreator = kUnbekannt; break;
        case 4: info.fdType = 0; info.fdCreator = 0; break;
        default: break;
    }
}

}  // namespace

namespace pv::jpeg::detail {

bool ResetTiffOrientation(UInt8* tiff, std::size_t tifflaenge) {
    bool geaendert = false;
    pv::bytes::ByteReader t(tiff, tifflaenge);
    const UInt16 ordnung = t.u16be();
    if (ordnung != 0x4949 && ordnung != 0x4D4D) return false;
    t.setLittleEndian(ordnung == 0x4949);
    if (t.u16() != 42) return false;
    UInt32 ifd = t.u32();
    // IFD0 and IFD1 only.
    for (int n = 0; n < 2 && ifd != 0 && t.ok(); ++n) {
        if (ifd >= tifflaenge || !t.fits(ifd, 2)) break;
        pv::bytes::ByteReader d = t.at(ifd);
        const UInt16 anzahl = d.u16();
        for (UInt32 i = 0; i < anzahl && d.ok(); ++i) {
            const std::size_t eintrag = std::size_t(ifd) + 2 + std::size_t(i) * 12;
            if (!t.fits(eintrag, 12)) break;
            pv::bytes::ByteReader e = t.at(eintrag);
            const UInt16 tag = e.u16(), typ = e.u16();
            const UInt32 zahl = e.u32();
            if (tag == 0x0112 && typ == 3 && zahl >= 1) {
                UInt8* wert = tiff + eintrag + 8;
                const UInt8 neu[2] = {UInt8(ordnung == 0x4949 ? 1 : 0), UInt8(ordnung == 0x4949 ? 0 : 1)};
                if (wert[0] != neu[0] || wert[1] != neu[1]) {
                    wert[0] = neu[0];
                    wert[1] = neu[1];
                    geaendert = true;
                }
            }
        }
        const std::size_t naechste = std::size_t(ifd) + 2 + std::size_t(anzahl) * 12;
        if (!t.fits(naechste, 4)) break;
        pv::bytes::ByteReader nx = t.at(naechste);
        const UInt32 weiter = nx.u32();
        if (weiter == ifd) break;
        ifd = weiter;
    }
    return geaendert;
}

bool ResetExifOrientation(std::vector<UInt8>& daten) {
    pv::bytes::ByteReader r(daten.data(), daten.size());
    if (r.u16be() != 0xFFD8 || !r.ok()) return false;
    bool geaendert = false;
    std::size_t pos = 2;
    while (pos + 4 <= daten.size()) {
        if (daten[pos] != 0xFF) return geaendert;
        const UInt8 marker = daten[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return geaendert;
        pv::bytes::ByteReader seg = r.at(pos + 2);
        const UInt16 laenge = seg.u16be();
        if (!seg.ok() || laenge < 2 || !r.fits(pos + 2, laenge)) return geaendert;
        const std::size_t nutz = pos + 4;
        const std::size_t nutzlaenge = std::size_t(laenge) - 2;
        if (marker == 0xE1 && nutzlaenge > 14 && std::memcmp(&daten[nutz], "Exif\0\0", 6) == 0)
            return ResetTiffOrientation(daten.data() + nutz + 6, nutzlaenge - 6);
        pos += 2 + std::size_t(laenge);
    }
    return geaendert;
}

void StripSegments(std::vector<UInt8>& daten, bool exif, bool iptc, bool icc, bool kommentar, bool xmp) {
    static const char kXmpKennung[] = "http://ns.adobe.com/xap/1.0/";
    if (daten.size() < 4 || daten[0] != 0xFF || daten[1] != 0xD8) return;
    std::size_t pos = 2;
    while (pos + 4 <= daten.size()) {
        if (daten[pos] != 0xFF) return;
        const UInt8 marker = daten[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        const bool app = marker >= 0xE0 && marker <= 0xEF;
        if (!app && marker != 0xFE) return;  // the first frame, table or scan marker ends the walk
        const std::size_t laenge = (std::size_t(daten[pos + 2]) << 8) | daten[pos + 3];
        if (laenge < 2 || pos + 2 + laenge > daten.size()) return;
        const UInt8* nutz = &daten[pos + 4];
        const std::size_t nutzlaenge = laenge - 2;
        bool weg = false;
        if (marker == 0xE1) {
            if (nutzlaenge >= 6 && std::memcmp(nutz, "Exif\0\0", 6) == 0) weg = exif;
            else if (nutzlaenge >= sizeof kXmpKennung && std::memcmp(nutz, kXmpKennung, sizeof kXmpKennung) == 0)
                weg = xmp;
        } else if (marker == 0xE2) {
            weg = icc;
        } else if (marker == 0xED) {
            weg = iptc;
        } else if (marker == 0xFE) {
            weg = kommentar;
        }
        if (weg)
            daten.erase(daten.begin() + long(pos), daten.begin() + long(pos + 2 + laenge));
        else
            pos += 2 + laenge;
    }
}

}  // namespace pv::jpeg::detail

// The new contents of `datei` written beside it, finished there (a new EXIF
// thumbnail from its pixels and the orientation 1 through the metadata tool)
// and exchanged with the file, whose dates are then put back.
static OSErr NeuenInhaltEinsetzen(const FSSpec& datei, const std::vector<UInt8>& aus) {
    UInt32 erstellt = 0, geaendert = 0;
    const bool datiert = Getfilecreationmodificationdate(datei, erstellt, geaendert) == noErr;
    FSSpec temp{};
    OSErr err = NebendateiSchreiben(datei, "_tmp.jpg", aus, temp);
    Protokoll(datei, "result of writing the new file: ", err);
    if (err != noErr) return err;

    // The EXIF thumbnail from the new pixels, put in by the metadata tool
    // (which also sets the orientation where the bytes were not changed
    // here, e.g. in a second EXIF segment).
    FSSpec miniatur{};
    const OSErr miniaturstatus = Gettemporyjpegthumb(temp, miniatur);
    Protokoll(datei, "result of gettemporarythumb: ", miniaturstatus);
    const Parameterrec& p = pv::prefs::Settings();
    const OSErr werkzeug = ExiftoolResetOrientation(temp, miniaturstatus == noErr ? &miniatur : nullptr, JpegLosslessVerbose(),
                                                    p.Browserkeepfiledateaftermetadatachange != 0);
    if (miniaturstatus == noErr) PrvDeleteFile(miniatur);
    if (werkzeug != noErr) {
        // The tool did not finish: whatever it left, the file gets the new
        // data as it was before the tool ran.
        Protokoll(datei, "result of the metadata tool: ", werkzeug);
        SInt32 w = 0, h = 0, k = 0, r = 0;
        char pfad[4096];
        if (Pvgetposixpath(temp, pfad, sizeof pfad) != noErr || PrvGetJpegFileInfo(pfad, w, h, k, r) != 1) {
            PrvDeleteFile(temp);
            err = NebendateiSchreiben(datei, "_tmp.jpg", aus, temp);
            if (err != noErr) return err;
        }
    }

    err = Einsetzen(temp, datei);
    Protokoll(datei, "result of replacing the file: ", err);
    if (err != noErr) return err;
    if (datiert) Setfilecreationmodificationdate(datei, erstellt, geaendert);
    return noErr;
}

static OSErr RotatejpegInnen(FSSpec& datei, SInt32 code) {
    std::vector<UInt8> ein;
    OSErr err = DateiLesen(datei, ein);
    if (err != noErr) {
        Protokoll(datei, "result of reading for lossless rotation: ", err);
        return err;
    }
    std::vector<UInt8> aus(ein.size() * 2 + 2048576);
    SInt32 auslaenge = SInt32(std::min<std::size_t>(aus.size(), 0x7FFFFFFF));
    const SInt32 ergebnis =
        ein.empty() ? -1 : PrvJpegLosslessTransform(ein.data(), SInt32(ein.size()), aus.data(), auslaenge, code);
    Protokoll(datei, "result of lossless rotation: ", ergebnis);
    if (ergebnis != 0) return -1;
    aus.resize(std::size_t(auslaenge));
    std::vector<UInt8>().swap(ein);
    // The pixels now stand as they are to be seen.
    OrientierungEinsetzen(aus);
    return NeuenInhaltEinsetzen(datei, aus);
}

namespace pv::jpeg::detail {

OSErr RefreshExifThumbnail(const FSSpec& datei) {
    try {
        std::vector<UInt8> daten;
        OSErr err = DateiLesen(datei, daten);
        if (err != noErr) return err;
        SInt32 w = 0, h = 0, k = 0, r = 0;
        if (daten.empty() || PrvGetJpegInfo(daten.data(), SInt32(daten.size()), w, h, k, r) != 1) return -1;
        OrientierungEinsetzen(daten);
        return NeuenInhaltEinsetzen(datei, daten);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

OSErr EditBeside(const FSSpec& datei, bool datumbehalten, const std::function<OSErr(const FSSpec&)>& bearbeiten) {
    try {
        UInt32 erstellt = 0, geaendert = 0;
        const bool datiert = Getfilecreationmodificationdate(datei, erstellt, geaendert) == noErr;
        std::vector<UInt8> daten;
        OSErr err = DateiLesen(datei, daten);
        if (err != noErr) return err;
        FSSpec temp{};
        err = NebendateiSchreiben(datei, "_tmp.jpg", daten, temp);
        if (err != noErr) return err;
        err = bearbeiten(temp);
        SInt32 w = 0, h = 0, k = 0, r = 0;
        char pfad[4096];
        if (err == noErr &&
            (Pvgetposixpath(temp, pfad, sizeof pfad) != noErr || PrvGetJpegFileInfo(pfad, w, h, k, r) != 1))
            err = -1;
        if (err != noErr) {
            PrvDeleteFile(temp);
            return err;
        }
        err = Einsetzen(temp, datei);
        if (err == noErr && datiert && datumbehalten) Setfilecreationmodificationdate(datei, erstellt, geaendert);
        return err;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

}  // namespace pv::jpeg::detail

OSErr Gettemporyjpegthumb(const FSSpec& datei, FSSpec& thumbnail) {
    thumbnail = FSSpec{};
    Bildrec* bild = nullptr;
    bool geladen = false;
    {
        // The pixels as stored: the orientation is not applied for this load
        // (on this thread only; other loads keep the setting).
        pv::prefs::SettingsOverride ohneDrehen([](Parameterrec& p) { p.Openrotateuponexif = 0; });
        geladen = Bildladen(1, bild, true, datei, false, 1, false, true, 200, 200, false, nullptr, nullptr) && bild;
    }
    if (!geladen || !bild->Bildgworld) {
        if (bild) Fensterinhaltloeschen(bild);
        return -1;
    }
    Ptr daten = nullptr;
    SInt32 laenge = 0, breite = 0, hoehe = 0;
    Exifthumbnailerzeugen(bild->Bildgworld, daten, laenge, breite, hoehe, bild, false);
    Fensterinhaltloeschen(bild);
    if (!daten || laenge <= 0) {
        if (daten) DisposePtr(daten);
        return -1;
    }
    FSSpec spec{};
    OSErr err = Gettemporaryspec(spec, Str255("jpg"));
    if (err == noErr || err == fnfErr) {
        err = FSpCreate(&spec, kEigenerCreator, kJpegTyp, smSystemScript);
        SInt16 ref = 0;
        if (err == noErr) err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
        if (err == noErr) {
            SInt32 n = laenge;
            err = FSWrite(ref, &n, daten);
            if (err == noErr && n != laenge) err = ioErr;
            const OSErr zu = FSClose(ref);
            if (err == noErr) err = zu;
            if (err != noErr) FSpDelete(&spec);
        }
    }
    DisposePtr(daten);
    if (err == noErr) thumbnail = spec;
    return err;
}

// Where the selection of an image lies in its JPEG file. An image that was
// turned upright by its EXIF orientation when it was opened shows the file's
// pixels turned: its selection is mapped back into the file, and `drehung`
// receives the transform that turns the cut upright again (0 none). False
// when the image's size fits the file in neither way.
static bool SelektionImDatei(const Bildrec* bild, SInt32 dateibreite, SInt32 dateihoehe, SInt32 orientierung, SInt32& x,
                             SInt32& y, SInt32& breite, SInt32& hoehe, SInt32& drehung) {
    drehung = 0;
    const SInt32 bw = bild->Bildbreite, bh = bild->Bildhoehe;
    const bool quer = orientierung >= 5 && orientierung <= 8;
    bool gedreht = false;
    if (orientierung >= 2 && orientierung <= 8) {
        if (quer && dateibreite != dateihoehe)
            gedreht = bw == dateihoehe && bh == dateibreite;
        else
            gedreht = pv::prefs::Settings().Openrotateuponexif != 0;
    }
    const SInt32 erwartetb = gedreht && quer ? dateihoehe : dateibreite;
    const SInt32 erwarteth = gedreht && quer ? dateibreite : dateihoehe;
    if (bw != erwartetb || bh != erwarteth) return false;
    if (!gedreht) return true;
    const SInt32 W = dateibreite, H = dateihoehe;
    const SInt32 dx = x, dy = y, dw = breite, dh = hoehe;
    // Display (x, y) comes from file pixel: 2 (W-1-x, y); 3 (W-1-x, H-1-y);
    // 4 (x, H-1-y); 5 (y, x); 6 (y, H-1-x); 7 (W-1-y, H-1-x); 8 (W-1-y, x).
    switch (orientierung) {
        case 2: x = W - dx - dw; drehung = -1; break;
        case 3: x = W - dx - dw; y = H - dy - dh; drehung = 180; break;
        case 4: y = H - dy - dh; drehung = -2; break;
        case 5: x = dy; y = dx; drehung = -3; break;
        case 6: x = dy; y = H - dx - dw; drehung = 90; break;
        case 7: x = W - dy - dh; y = H - dx - dw; drehung = -4; break;
        case 8: x = W - dy - dh; y = dx; drehung = 270; break;
        default: break;
    }
    if (quer) {
        breite = dh;
        hoehe = dw;
    }
    return true;
}

static bool JpeglosslesscropInnen(Bildrec* bild, const FSSpec& quelle, const FSSpec& ziel, SInt32 modus, SInt32 x,
                                  SInt32 y, SInt32 breite, SInt32 hoehe) {
    if (bild) {
        const PrvLongRect& r = bild->Markierungsrect;
        x = std::min(r.left, r.right);
        y = std::min(r.top, r.bottom);
        breite = std::abs(r.right - r.left);
        hoehe = std::abs(r.bottom - r.top);
    }
    const Str255 zielname(ziel.name);
    std::vector<UInt8> ein;
    OSErr err = DateiLesen(quelle, ein);
    if (err != noErr) {
        Systemalrtausfuehren(err, Str255(quelle.name), modus);
        return false;
    }
    const SInt32 einlaenge = SInt32(std::min<std::size_t>(ein.size(), 0x7FFFFFFF));
    auto fehlschlag = [&] {
        Protokoll(quelle, "result of lossless crop: ", -1);
        ALRTOK(kMeldungschnittfehlgeschlagen, zielname, Str255(), modus);
        return false;
    };
    SInt32 drehung = 0;
    if (bild) {
        SInt32 dw = 0, dh = 0, k = 0, r = 0, o = -1;
        if (ein.empty() || PrvGetJpegInfo(ein.data(), einlaenge, dw, dh, k, r) != 1) return fehlschlag();
        Jpegexiforientationholen(quelle, o);
        if (!SelektionImDatei(bild, dw, dh, o, x, y, breite, hoehe, drehung)) return fehlschlag();
        if (drehung != 0) {
            // The far edges out to whole blocks (where the picture goes on),
            // so that turning the cut drops no selected pixels.
            SInt32 mw = 0, mh = 0;
            if (PrvJpegMcuSize(ein.data(), einlaenge, mw, mh) != 0 || mw <= 0 || mh <= 0) return fehlschlag();
            const SInt32 x0 = x - x % mw, y0 = y - y % mh;
            breite = std::min(((x + breite - x0 + mw - 1) / mw) * mw, dw - x0) - (x - x0);
            hoehe = std::min(((y + hoehe - y0 + mh - 1) / mh) * mh, dh - y0) - (y - y0);
        }
    }
    std::vector<UInt8> aus(ein.size() * 2 + 2048576);
    SInt32 auslaenge = SInt32(std::min<std::size_t>(aus.size(), 0x7FFFFFFF));
    if (ein.empty() || PrvJpegCropMemory(ein.data(), einlaenge, aus.data(), auslaenge, breite, hoehe, x, y) != 0)
        return fehlschlag();
    aus.resize(std::size_t(auslaenge));
    std::vector<UInt8>().swap(ein);
    if (drehung != 0) {
        std::vector<UInt8> gedreht(aus.size() * 2 + 2048576);
        SInt32 laenge = SInt32(std::min<std::size_t>(gedreht.size(), 0x7FFFFFFF));
        if (PrvJpegLosslessTransform(aus.data(), SInt32(aus.size()), gedreht.data(), laenge, drehung) != 0)
            return fehlschlag();
        gedreht.resize(std::size_t(laenge));
        aus.swap(gedreht);
        OrientierungEinsetzen(aus);
    }

    const Parameterrec& p = pv::prefs::Settings();
    const bool metadaten = bild && p.Savejpeglosslesscopymetadata != 0 && G_saveprefsptr;
    if (metadaten) pv::jpeg::detail::StripSegments(aus, true, true, true, true, true);

    FSSpec temp{};
    err = NebendateiSchreiben(ziel, ".jpg", aus, temp);
    if (err != noErr) {
        Systemalrtausfuehren(err, zielname, modus);
        return false;
    }
    if (metadaten) {
        // The selection's pixels for the EXIF thumbnail: the floating
        // selection when lifted, else the image.
        GWorldPtr miniatur = bild->Markierungsgworld ? bild->Markierungsgworld : bild->Bildgworld;
        Jpegmetadatenuebertragen(bild, miniatur, temp, modus);
    }

    // Over an existing file (the source itself, or an older target) only the
    // contents change, so type and creator go onto it afterwards.
    err = AlsZielEinsetzen(temp, ziel);
    if (err == noErr && p.Savecreatorkind >= 2 && p.Savecreatorkind <= 4) {
        FSSpec neu{};
        FInfo fi{};
        if (FSMakeFSSpec(ziel.vRefNum, ziel.parID, ziel.name, &neu) == noErr && FSpGetFInfo(&neu, &fi) == noErr) {
            SetzeTypUndCreator(fi, p);
            FSpSetFInfo(&neu, &fi);
        }
    }
    if (err != noErr) {
        Systemalrtausfuehren(err, zielname, modus);
        return false;
    }
    const bool selbst = quelle.vRefNum == ziel.vRefNum && quelle.parID == ziel.parID &&
                        EqualString(quelle.name, ziel.name, false, false);
    if (selbst && bild) bild->Jpegunveraendert = false;
    return true;
}

void Jpegmetadatenuebertragen(Bildrec* bild, GWorldPtr miniatur, const FSSpec& ziel, SInt32 modus) {
    if (!bild || !G_saveprefsptr) return;
    const Speichereinstellungen& s = *G_saveprefsptr;
    auto an = [&](SInt32 feld) { return Speicherwort(s, feld) != 0; };
    const Str255 zielname(ziel.name);

    Ptr profil = nullptr;
    SInt32 profillaenge = 0;
    if (bild->Farbprofilaktiv && !bild->Cmykkonvertiert && !bild->Labkonvertiert && an(kSpJpegprofil) &&
        !(an(kSpJpegohnesrgb) && bild->Farbprofilspec.name == "sRGB.icc")) {
        const OSErr err = PrvFlattenProfile(bild->Farbprofilspec, bild->Farbprofilname, profillaenge, profil);
        if (err != noErr || !profil || profillaenge <= 0) {
            if (err != noErr) Systemalrtausfuehren(err, zielname, modus);
            PrvDisposePtr(&profil);
            profillaenge = 0;
        }
    }

    UInt8* exif = nullptr;
    SInt32 exiflaenge = 0;
    if (an(kSpJpegexif) && bild->Exifdaten) {
        Ptr daumen = nullptr;
        SInt32 daumenlaenge = 0, daumenbreite = 0, daumenhoehe = 0;
        Exifthumbnailerzeugen(miniatur, daumen, daumenlaenge, daumenbreite, daumenhoehe, bild, true);
        exif = ExifBuildBlock(bild->Exifdaten, exiflaenge, reinterpret_cast<const UInt8*>(daumen),
                              daumen ? daumenlaenge : 0, daumenbreite, daumenhoehe, an(kSpJpegherstellernotiz),
                              an(kSpJpegbenutzerkommentar), Speicherwort(s, kSpJpegexiflayout));
        if (daumen) DisposePtr(daumen);
        if (!exif) exiflaenge = 0;
    }

    Jpegmetadatenargumente a;
    a.datei = ziel;
    a.kommentar = an(kSpJpegkommentar) ? bild->Kommentarhdl : nullptr;
    a.kommentareersetzen = an(kSpJpegkommentar);
    a.iptc = an(kSpJpegiptc) ? bild->Iptcdaten : nullptr;
    a.iptcersetzen = an(kSpJpegiptc);
    a.profil = profil;
    a.profillaenge = profillaenge;
    a.profilersetzen = profil != nullptr;
    a.exif = exif;
    a.exiflaenge = exiflaenge;
    a.xmp = an(kSpJpegxmp) ? bild->Xmphdl : nullptr;
    a.xmpersetzen = a.xmp != nullptr;
    a.modus = modus;
    a.resourceforkkopieren = true;
    a.dateityp = kJpegTyp;
    const OSErr err = Metadateninjpegdateieinfuegen(a);
    if (err != noErr) Systemalrtausfuehren(err, zielname, modus);
    std::free(exif);
    PrvDisposePtr(&profil);
}

static void FixjpegfilelengthInnen(const FSSpec& datei) {
    std::vector<UInt8> ein;
    if (DateiLesen(datei, ein) != noErr || ein.empty()) return;
    std::vector<UInt8> aus(ein.size() + 102400);
    SInt32 auslaenge = SInt32(std::min<std::size_t>(aus.size(), 0x7FFFFFFF));
    if (PrvJpegLosslessTransform(ein.data(), SInt32(ein.size()), aus.data(), auslaenge, 0) != 0) return;
    if (std::size_t(auslaenge) >= ein.size()) return;
    aus.resize(std::size_t(auslaenge));

    // Named after the file's whole name on the disk (a stand-in name means
    // nothing outside this run), its first 22 characters.
    const std::string neu = Namensstamm(Ganzername(datei.name), 22) + "(fix).jpg";
    std::string ordner;
    FSSpec ziel{};
    if (pv::files::DirIDToPath(datei.parID, ordner) != noErr) return;
    const OSErr err = pv::files::PathToSpec(ordner + "/" + neu, ziel);
    if (err != noErr && err != fnfErr) return;
    FSSpec temp{};
    if (NebendateiSchreiben(datei, ".jpg", aus, temp) != noErr) return;
    if (err == noErr) {
        AlsZielEinsetzen(temp, ziel);
        return;
    }
    // A new file: renamed to the name in its own characters.
    HFSUniStr255 name{};
    const std::u16string einheiten = pv::files::DiskNameToUnicode(neu);
    name.length = UInt16(std::min<std::size_t>(einheiten.size(), 255));
    std::copy_n(einheiten.begin(), name.length, name.unicode);
    if (PrvRenameUnicode(temp, name, 0) != noErr) PrvDeleteFile(temp);
}

// The buffers of a transformation are as large as the file and more: when
// memory runs out the operation fails like any other, the file untouched.
OSErr Rotatejpeg(FSSpec& datei, SInt32 code) {
    try {
        return RotatejpegInnen(datei, code);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

bool Jpeglosslesscrop(Bildrec* bild, const FSSpec& quelle, const FSSpec& ziel, SInt32 modus, Prozentdialogrec*,
                      SInt32 x, SInt32 y, SInt32 breite, SInt32 hoehe) {
    try {
        return JpeglosslesscropInnen(bild, quelle, ziel, modus, x, y, breite, hoehe);
    } catch (const std::bad_alloc&) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
}

void Fixjpegfilelength(const FSSpec& datei) {
    try {
        FixjpegfilelengthInnen(datei);
    } catch (const std::bad_alloc&) {
    }
}
