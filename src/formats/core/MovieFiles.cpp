// Movie documents, movie output and PICS files.
//
// A movie file opens as a document whose pixels hold the frame at the
// movie's current time; the movie stays with the image (Bildfilm) so that
// its frames can be copied into the pixels later. Movies are written with
// one video track at the time scale 600: an animation frame by frame (each
// sample as long as the frame's delay), a multi-page document page by page,
// or a single image as one sample of a tenth of a second.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "bridges/PrvMovie.h"
#include "formats/core/MovieOutput.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/MovieFrames.h"
#include "formats/core/Pixmaputil.h"
#include "formats/tiffjpeg/JpegMarkers.h"
#include "formats/tiffjpeg/PdfPages.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FilmKinds.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/SmallUtilities.h"
#include "foundation/UpperCalls.h"
#include "metadata/IptcStorage.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/PaletteFiles.h"
#include "processing/PictHandles.h"
#include "platform/resources/Resources.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"

namespace {

constexpr SInt16 kStrfilmformat = 748;
constexpr OSType kFilmformatcode = FourCC("MooV");
constexpr OSStatus kGestoppt = 4096;  // the user stopped the progress dialog
constexpr SInt32 kEinzelbilddauer = 60;  // a single image: 0.1 second
constexpr SInt32 kSeitendauer = 10;

bool Gespraechig() { return pv::prefs::Settings().Miscverboseconsole != 0; }

// The image's pixels (any depth) as a 32-bit frame in `ziel`.
void In32bitkopieren(const Bildrec* bild, GWorldPtr quelle, GWorldPtr ziel) {
    SInt32 b = 0, h = 0, zb = 0, zh = 0;
    PrvGetGWorldSize(quelle, &b, &h);
    PrvGetGWorldSize(ziel, &zb, &zh);
    b = std::min(b, zb), h = std::min(h, zh);
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    pv::bridges::GWorldLock q(quelle), z(ziel);
    const SInt32 bytes = (b * tiefe + 7) / 8;
    for (SInt32 y = 0; y < h; ++y)
        Bitmapnach32bit(tiefe, bild->Bildpalette, Zeilenanfang(quelle, y), Zeilenanfang(ziel, y), bytes, false, 0, b);
}

// The delay of frame i in milliseconds: a GIF-like frame's own, for the
// other kinds (FLI and FLC, PICS, DL) the document's frame delay.
SInt32 Frameverzoegerung(const Bildrec* bild, SInt32 i) {
    if (Filmworkslikegif(bild) && bild->Filmframes) {
        const Size platz = GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag));
        if (i >= 0 && i < platz) return reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes)[i].Frameverzoegerung;
    }
    return bild->Filmverzoegerung;
}

// Output shows no transparency: the pixels of frame i's transparent index,
// already widened into `puffer`, take the first near-white colour of the
// palette (white when it has none). The document keeps its transparency.
void Transparenzweiss(const Bildrec* bild, SInt32 i, GWorldPtr puffer) {
    if (!Filmworkslikegif(bild) || !bild->Filmframes || !bild->Bildgworld) return;
    const Size platz = GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag));
    if (i < 0 || i >= platz) return;
    const Filmframeeintrag& f = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes)[i];
    const SInt32 tiefe = PrvGetPixelDepth(bild->Bildgworld);
    if (!f.Frametransparenz || tiefe > 8) return;
    constexpr UInt16 kFastweiss = 64000;
    RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
    for (const RGBColor& c : bild->Bildpalette)
        if (c.red >= kFastweiss && c.green >= kFastweiss && c.blue >= kFastweiss) {
            weiss = c;
            break;
        }
    const UInt32 index = UInt32(f.Frametransparenzindex), maske = (1u << tiefe) - 1;
    SInt32 b = 0, h = 0, zb = 0, zh = 0;
    PrvGetGWorldSize(bild->Bildgworld, &b, &h);
    PrvGetGWorldSize(puffer, &zb, &zh);
    b = std::min(b, zb), h = std::min(h, zh);
    pv::bridges::GWorldLock q(bild->Bildgworld), z(puffer);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* quelle = Zeilenanfang(bild->Bildgworld, y);
        UInt8* ziel = Zeilenanfang(puffer, y);
        for (SInt32 x = 0; x < b; ++x) {
            const SInt32 bit = x * tiefe;
            const UInt32 wert = (UInt32(quelle[bit / 8]) >> (8 - tiefe - bit % 8)) & maske;
            if (wert != index) continue;
            UInt8* p = ziel + 4 * x;
            p[1] = UInt8(weiss.red >> 8), p[2] = UInt8(weiss.green >> 8), p[3] = UInt8(weiss.blue >> 8);
        }
    }
}

// The frames are stepped for output while it lives: playback leaves them.
class Ausgabesperre {
public:
    explicit Ausgabesperre(Bildrec* bild) : bild_(bild), vorher_(bild->Filmbeschaeftigt) { bild->Filmbeschaeftigt = true; }
    ~Ausgabesperre() { bild_->Filmbeschaeftigt = vorher_; }
    Ausgabesperre(const Ausgabesperre&) = delete;
    Ausgabesperre& operator=(const Ausgabesperre&) = delete;

private:
    Bildrec* bild_;
    bool vorher_;
};

struct Filmeinstellungen {
    OSType codec = 0;
    SInt32 qualitaet = 512;
    SInt32 schluessel = 0;
};

Filmeinstellungen Einstellungenholen(const Bildrec* bild) {
    Filmeinstellungen e;
    if (bild->Eigenefilmkompression) {
        e.codec = bild->Kompressioncodectyp;
        e.qualitaet = bild->Kompressionqualitaet;
    } else if (G_saveprefsptr) {
        e.codec = OSType(Speicherwort(*G_saveprefsptr, kSpFilmcodectyp));
        e.qualitaet = Speicherwort(*G_saveprefsptr, kSpFilmqualitaet);
    }
    // The key frame distance is one for all movies.
    if (G_saveprefsptr) e.schluessel = Speicherwort(*G_saveprefsptr, kSpFilmschluesselbildrate);
    if (e.qualitaet <= 0) e.qualitaet = 512;
    return e;
}

// The samples of the movie. 0, kGestoppt or a status.
}  // namespace

void Mattehinzufuegen(Bildrec* bild, const Rect& rechteck, PrvMovieWriter* film) {
    if (!bild || !bild->Alphagworld || !film) return;
    if (rechteck.right - rechteck.left != bild->Bildbreite || rechteck.bottom - rechteck.top != bild->Bildhoehe) return;
    Rect alpha{};
    PrvGetGWorldBounds(bild->Alphagworld, &alpha);
    if (alpha.right - alpha.left != bild->Bildbreite || alpha.bottom - alpha.top != bild->Bildhoehe) return;
    PrvSetMovieMatte(film, bild->Alphagworld);
}

namespace {

OSStatus Moviesequenzschreiben(Bildrec* bild, PrvMovieWriter* film, Prozentdialogrec* prozent) {
    GWorldPtr puffer = nullptr;
    if (PrvNewGWorld(&puffer, bild->Bildbreite, bild->Bildhoehe, 32, nullptr) != noErr || !puffer) return memFullErr;
    {
        bool stopp = false;
        Prozentzahlsetzenmitabbrechen(prozent, 0, true, stopp);
    }
    OSStatus status = noErr;
    auto fortschritt = [&](SInt32 i, SInt32 n) {
        bool stopp = false;
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(i + 1) * 100 / std::max<SInt32>(1, n)), true, stopp);
        return stopp;
    };
    const bool bilder = bild->Filmframeanzahl > 1 && (Filmworkslikegif(bild->Filmtyp) ||
                                                       bild->Filmtyp == FourCC("FLI ") ||
                                                       bild->Filmtyp == FourCC("DLdl") || bild->Filmtyp == FourCC("PICS"));
    if (bilder) {
        const SInt32 vorher = bild->Filmaktuellesframe;
        const SInt32 n = bild->Filmframeanzahl;
        {
            Ausgabesperre sperre(bild);
            for (SInt32 i = 0; i < n && status == noErr; ++i) {
                pv::services::Bildnranspringen(bild, i, false, 0, 0);
                if (!bild->Bildgworld) {
                    status = memFullErr;
                    break;
                }
                In32bitkopieren(bild, bild->Bildgworld, puffer);
                Transparenzweiss(bild, i, puffer);
                // Time scale 600: a millisecond is 0.6 units.
                status = PrvAddMovieFrame(film, puffer, std::max<SInt32>(1, Frameverzoegerung(bild, i) * 6 / 10));
                if (status == noErr && fortschritt(i, n)) status = kGestoppt;
            }
        }
        pv::services::Bildnranspringen(bild, vorher, true, 0, 0);
    } else if (bild->Seitenanzahl < 2 || !bild->Dateivorhanden) {
        Mattehinzufuegen(bild, Rect{0, 0, SInt16(bild->Bildhoehe), SInt16(bild->Bildbreite)}, film);
        In32bitkopieren(bild, bild->Bildgworld, puffer);
        status = PrvAddMovieFrame(film, puffer, kEinzelbilddauer);
    } else {
        // Every page of the document from its file; a page that does not load
        // is left out (and not asked for again).
        const SInt32 n = bild->Seitenanzahl;
        for (SInt32 i = 0; i < n && status == noErr; ++i) {
            if (i == bild->Seitenindex) {
                In32bitkopieren(bild, bild->Bildgworld, puffer);
            } else {
                Bildrec* seite = Dokumentseiteladen(bild->Dateispec, i, n);
                const bool ok = seite != nullptr;
                if (ok) {
                    // Pages of another size are drawn from the top left.
                    pv::bridges::GWorldLock sperre(puffer);
                    for (SInt32 y = 0; y < bild->Bildhoehe; ++y)
                        std::memset(Zeilenanfang(puffer, y), 0xFF, 4 * std::size_t(bild->Bildbreite));
                    In32bitkopieren(seite, seite->Bildgworld, puffer);
                }
                if (seite) pv::services::Fensterinhaltloeschen(seite);
                if (!ok) continue;
            }
            status = PrvAddMovieFrame(film, puffer, kSeitendauer);
            if (status == noErr && fortschritt(i, n)) status = kGestoppt;
        }
    }
    PrvDisposeGWorld(&puffer);
    return status;
}

// Draws the movie's frame at `zeit` into the image's pixels.
void Filmbildzeichnen(Bildrec* bild, SInt32 zeit) {
    if (!bild || !bild->Bildfilm || bild->Bildfilm == kVerstecktesbildfilm || !bild->Bildgworld) return;
    if (PrvGetPixelDepth(bild->Bildgworld) != 32) return;
    PrvMovieFrameToGWorld(bild->Bildfilm, zeit, bild->Bildgworld);
}

}  // namespace

Boolean Quicktimeladen(Bildrec* bild, const FSSpec& datei, SInt32 modus, SInt32 zweiterversuch, bool fenster,
                       bool& fehlergezeigt) {
    if (!bild) return false;
    const Str255 name(datei.name);
    // The camera's THM side file brings the EXIF data.
    FSSpec thm{};
    if (pv::services::Thmvorhanden(datei, thm, false)) {
        Ptr daten = nullptr;
        SInt32 laenge = 0;
        if (PrvReadFileData(thm, daten, laenge) == noErr && daten) {
            SInt32 komponenten = 0, b = 0, h = 0;
            bool progressiv = false, vier = false, profil = false;
            FSSpec profilspec{};
            Isteseinjfif(bild, reinterpret_cast<const UInt8*>(daten), laenge, Str255(thm.name), komponenten, thm,
                         progressiv, vier, true, true, false, profil, profilspec, modus, nullptr, b, h,
                         FourCC("JPEG"));
        }
        if (daten) PrvDisposePtr(&daten);
    }
    SInt32 breite = 0, hoehe = 0;
    Movie film = nullptr;
    OSErr fehler = PrvOpenMovie(datei, film, breite, hoehe);
    bool ok = false;
    if (fehler == noErr) {
        bild->Bildfilm = film;
        Zaehler_starten(bild);
        bild->Bildbreite = breite;
        bild->Bildhoehe = hoehe;
        bild->Bildtiefe = 32;
        if (Leerbildpuffermachen(bild, breite, hoehe, 32, modus)) {
            ok = true;
            bild->Formatcode = FourCC("    ");
            fehler = PrvMovieFrameToGWorld(film, PrvMovieTime(film), bild->Bildgworld);
            if (fehler != noErr) ok = false;
            Stringholen(kStrfilmformat, bild->Formatname);
        } else {
            fehler = memFullErr;
        }
        Zaehler_stoppen(bild);
    }
    if (fehler != noErr && Gespraechig()) Diagnosezeileausgeben("PV error: " + std::to_string(fehler));
    if (zweiterversuch) {
        if (!ok) PrvDisposeMovie(bild->Bildfilm);
        return ok;
    }
    if (ok) {
        bild->Dateispec = datei;
        bild->Formatcode = kFilmformatcode;
        // The IPTC record stored with the movie file (its resource fork).
        Anparesourceauswerten(datei, bild->Iptcdaten, modus, name);
        SInt16 speichercode = 0;
        ok = pv::services::Neuesbild(bild, fenster, 0, pv::services::Formatholen(bild->Formatcode, speichercode), false,
                                     0, 0, modus, true, false);
        // The window shows the file's whole name (any script), as for images.
        if (ok) {
            if (PrvGetLongName(bild->Dateispec, bild->Unicodename, bild->Unicodenamevorhanden, nullptr) != noErr)
                bild->Unicodenamevorhanden = 0;
            if (bild->Bildfenster) pv::services::Fensternamesetzen(bild->Dateispec, true, false, bild->Bildfenster, bild);
        }
        return ok;
    }
    PrvDisposeMovie(bild->Bildfilm);
    if (bild->Bildgworld) PrvDisposeGWorld(&bild->Bildgworld);
    // Files the libraries do not take are left to the other readers.
    if (fehler == kPrvMovieEmptyBox || fehler == kPrvMovieNotAMovie) return false;
    fehlergezeigt = true;
    Systemalrtausfuehren(fehler, name, modus);
    return false;
}

void Quicktimecopycurrentframe(Bildrec* bild) {
    if (bild && bild->Bildfilm) Filmbildzeichnen(bild, PrvMovieTime(bild->Bildfilm));
}

void Quicktimecopyframe(Bildrec* bild, SInt32 zeit) {
    if (!bild || !bild->Bildfilm) return;
    PrvSetMovieTime(bild->Bildfilm, zeit);
    Filmbildzeichnen(bild, zeit);
}

void Filmdauerholen(Bildrec* bild, SInt32& dauer, SInt32& zeitskala) {
    dauer = 0;
    zeitskala = 0;
    if (!bild || !bild->Bildfilm || bild->Bildfilm == kVerstecktesbildfilm) return;
    dauer = PrvMovieDuration(bild->Bildfilm);
    zeitskala = kPrvMovieTimeScale;
}

bool Moviesichern(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!bild || !bild->Bildgworld) return false;
    const Filmeinstellungen e = Einstellungenholen(bild);
    PrvMovieWriter* film = nullptr;
    OSStatus status = PrvCreateMovieWriter(ziel, bild->Bildbreite, bild->Bildhoehe, e.codec, e.qualitaet,
                                           e.schluessel, film);
    if (status == noErr) {
        status = Moviesequenzschreiben(bild, film, prozent);
        const OSErr ende = PrvCloseMovieWriter(film, status == noErr);
        if (status == noErr) status = ende;
    }
    if (status == noErr) {
        FInfo info{};
        FSSpec d = ziel;
        if (FSpGetFInfo(&d, &info) == noErr) {
            info.fdType = FourCC("MooV");
            info.fdCreator = FourCC("TVOD");
            FSpSetFInfo(&d, &info);
        }
        return true;
    }
    if (status != kGestoppt) Systemalrtausfuehren(SInt16(status), Str255(ziel.name), modus);
    return false;
}

namespace {

constexpr OSType kPicttyp = FourCC("PICT");
constexpr SInt16 kErstepictid = 128;
constexpr SInt16 kPicsanhaengen = 32000;  // start id: after the last picture of the file

// A picture of the image's pixels added as 'PICT' `id`; a picture of an
// empty frame counts as memFullErr.
OSErr Pictanhaengen(Bildrec* bild, SInt16 id, SInt32 modus) {
    Handle pict = bild->Bildgworld ? Picthandleerzeugenpixmap(bild->Bildgworld, modus) : nullptr;
    if (!pict) return memFullErr;
    if (Handle alt = Get1Resource(kPicttyp, id)) {
        RemoveResource(alt);
        DisposeHandle(alt);
    }
    AddResource(pict, kPicttyp, id, Str255());
    OSErr status = ResError();
    if (status != noErr) {
        DisposeHandle(pict);
        return status;
    }
    return noErr;
}

// The pictures of the PICS file the document came from, in the order of
// their ids, detached from the file (the caller disposes of them). False
// when the file has no resource fork or no picture.
bool Picsbilderlesen(const FSSpec& datei, std::vector<Handle>& bilder) {
    FSSpec d = datei;
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&d, fsRdPerm);
    if (fork == -1) {
        UseResFile(vorher);
        return false;
    }
    UseResFile(fork);
    std::vector<std::pair<ResID, Handle>> gefunden;
    const ResourceCount n = Count1Resources(kPicttyp);
    for (ResourceCount i = 1; i <= n; ++i) {
        Handle h = Get1IndResource(kPicttyp, ResourceIndex(i));
        if (!h) continue;
        ResID id = 0;
        ResType typ = 0;
        GetResInfo(h, &id, &typ, nullptr);
        DetachResource(h);
        gefunden.emplace_back(id, h);
    }
    CloseResFile(fork);
    UseResFile(vorher);
    std::sort(gefunden.begin(), gefunden.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& g : gefunden) bilder.push_back(g.second);
    return !bilder.empty();
}

}  // namespace

bool Picssichern(Bildrec* bild, const FSSpec& datei, SInt32 anhaengen, SInt32 startid, SInt32 modus,
                 Prozentdialogrec* prozent) {
    if (!bild || !bild->Bildgworld) return false;
    FSSpec d = datei;
    if (!anhaengen) {
        // A new file: the old one goes only now, when there is a picture to write.
        FSpDelete(&d);
        FSpCreate(&d, FourCC("PXVN"), FourCC("PICS"), 0);
        FSpCreateResFile(&d, FourCC("PXVN"), FourCC("PICS"), 0);
    }
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&d, fsRdWrPerm);
    if (fork == -1) {
        const OSErr status = ResError();
        UseResFile(vorher);
        Systemalrtausfuehren(status != noErr ? status : fnfErr, Str255(datei.name), modus);
        return false;
    }
    UseResFile(fork);
    SInt16 id = kErstepictid;
    if (anhaengen && startid == kPicsanhaengen) id = SInt16(kErstepictid + Count1Resources(kPicttyp));
    else if (anhaengen) id = SInt16(startid);
    OSErr status = noErr;
    // The 'time' resource holds the document's frame delay; a GIF-like
    // document has none of its own and gives its first frame's. A document
    // without any (a single picture) gets the usual 100 ms.
    const SInt32 verzoegerung = Frameverzoegerung(bild, 0) > 0 ? Frameverzoegerung(bild, 0) : 100;
    auto fortschritt = [&](SInt32 i, SInt32 n) {
        bool stopp = false;
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(i + 1) * 100 / std::max<SInt32>(1, n)), true, stopp);
        return stopp;
    };
    {
        bool stopp = false;
        Prozentzahlsetzenmitabbrechen(prozent, 0, true, stopp);
    }
    const bool bilder = bild->Filmframeanzahl > 1 && (Filmworkslikegif(bild->Filmtyp) ||
                                                       bild->Filmtyp == FourCC("FLI ") ||
                                                       bild->Filmtyp == FourCC("DLdl"));
    // A document that came from a PICS file keeps that file's pictures as
    // they are; only the frame shown is recorded anew (it may be edited).
    std::vector<Handle> quellbilder;
    const bool ausPics = !anhaengen && bild->Filmtyp == FourCC("PICS") && bild->Picsdatei.name[0] != 0;
    if (ausPics && !Picsbilderlesen(bild->Picsdatei, quellbilder)) status = resFNotFound;
    if (ausPics) {
        const SInt32 n = SInt32(quellbilder.size());
        for (SInt32 i = 0; i < n && status == noErr; ++i) {
            const SInt16 nr = SInt16(kErstepictid + SInt16(i));
            if (i == bild->Filmaktuellesframe) {
                status = Pictanhaengen(bild, nr, modus);
            } else {
                AddResource(quellbilder[std::size_t(i)], kPicttyp, nr, Str255());
                status = ResError();
                if (status == noErr) {
                    quellbilder[std::size_t(i)] = nullptr;  // the file owns it now
                    UpdateResFile(fork);
                }
            }
            if (status == noErr && fortschritt(i, n)) status = kGestoppt;
        }
    } else if (bilder) {
        const SInt32 vorherbild = bild->Filmaktuellesframe;
        {
            Ausgabesperre sperre(bild);
            for (SInt32 i = 0; i < bild->Filmframeanzahl && status == noErr; ++i) {
                pv::services::Bildnranspringen(bild, i, false, 0, 0);
                status = Pictanhaengen(bild, id++, modus);
                if (status == noErr) UpdateResFile(fork);
                if (status == noErr && fortschritt(i, bild->Filmframeanzahl)) status = kGestoppt;
            }
        }
        pv::services::Bildnranspringen(bild, vorherbild, true, 0, 0);
    } else {
        status = Pictanhaengen(bild, id, modus);
    }
    if (status == noErr && startid != kPicsanhaengen) {
        if (Handle alt = Get1Resource(FourCC("time"), 128)) {
            RemoveResource(alt);
            DisposeHandle(alt);
        }
        Handle zeit = NewHandle(4);
        if (zeit) {
            const UInt32 v = UInt32(verzoegerung);
            const UInt8 be[4] = {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)};
            std::memcpy(*zeit, be, 4);
            AddResource(zeit, FourCC("time"), 128, Str255("Delay between PICTs"));
            if (ResError() != noErr) DisposeHandle(zeit);
        }
    }
    for (Handle h : quellbilder)
        if (h) DisposeHandle(h);
    UpdateResFile(fork);
    if (status == noErr) status = ResError();
    CloseResFile(fork);
    UseResFile(vorher);
    if (status != noErr) {
        if (!anhaengen) FSpDelete(&d);  // the file made here holds no whole document
        if (status != kGestoppt) Systemalrtausfuehren(status, Str255(datei.name), modus);
        return false;
    }
    return true;
}
