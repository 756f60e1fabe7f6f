// Movie helpers. Movie files are recognised by type or extension and
// confirmed by the movie libraries (bridges/PrvMovie.h); the compression
// settings of pictures and movies are chosen in the program's own dialog,
// with the codecs the movie writer has. The progress procedure works
// without a movie.

#include "formats/core/QuickTimeHelpers.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvMovie.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/FilmKinds.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SysBeep.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "foundation/Strings.h"
#include "platform/files/Files.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/quickdraw/QDOffscreen.h"

Boolean Istquicktimedatei(OSType dateityp, const Str255& dateiname, SInt16 vref, SInt32 ordnerid) {
    // Movie files by their type or extension, confirmed by the movie
    // libraries (which read only the file's head).
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    // (MOD and TOD: camcorders' MPEG-2 program streams.)
    static const char* const kFilmendungen[] = {"MOV", "QT",  "MP4", "M4V", "MPG",  "MPEG", "MPE", "M1V",
                                                "M2V", "AVI", "MKV", "WEBM", "FLV", "WMV",  "3GP", "3G2",
                                                "DV",  "MTS", "M2TS", "OGV", "VOB", "MOD",  "TOD"};
    bool kandidat = dateityp == FourCC("MooV") || dateityp == FourCC("MPEG") || dateityp == FourCC("VfW ");
    for (const char* e : kFilmendungen) kandidat = kandidat || endung == e;
    if (!kandidat || dateiname.empty()) return false;
    FSSpec datei{};
    const OSErr status = FSMakeFSSpec(vref, ordnerid, dateiname, &datei);
    if (status != noErr || !PrvIsMovieFile(datei)) return false;
    // The type its extension calls for, with the player's creator, written
    // to the file only while "open movie correct type" is on.
    OSType gewuenscht = 0;
    if (endung == "MPG" || endung == "MPEG" || endung == "MPE" || endung == "MPA") gewuenscht = FourCC("MPEG");
    if (endung == "AVI") gewuenscht = FourCC("VfW ");
    if (endung == "MOV") gewuenscht = FourCC("MooV");
    FInfo info{};
    if (gewuenscht != 0 && dateityp != gewuenscht && pv::prefs::Settings().Openmoviecorrecttype != 0 &&
        FSpGetFInfo(&datei, &info) == noErr) {
        info.fdType = gewuenscht;
        info.fdCreator = FourCC("TVOD");
        FSpSetFInfo(&datei, &info);
    }
    return true;
}

namespace {

constexpr SInt16 kKompressionsdialog = 4065;
constexpr SInt16 kBildrateallealert = 557;
enum : SInt16 {
    kOk = 1,
    kAbbrechen = 2,
    kErsterkodierer = 4,  // JPEG, PNG, run lengths, none
    kLetzterkodierer = 7,
    kQualitaetsfeld = 9,
    kErstesfilmitem = 11,
    kBildratefeld = 12,
    kSchluesselfeld = 15,
    kLetztesfilmitem = 16,
};
constexpr OSType kKodierer[] = {FourCC("jpeg"), FourCC("png "), FourCC("rle "), FourCC("raw ")};
SInt32 g_kompressionsposition = 0;

SInt16 Kodiereritem(OSType codec) {
    for (SInt16 i = 0; i < 4; ++i)
        if (kKodierer[i] == codec) return SInt16(kErsterkodierer + i);
    return kErsterkodierer;  // unknown or none chosen yet: JPEG, as the writers take it
}

// The codec scale (0 to 1023) shown and typed in percent.
SInt32 Prozentvonqualitaet(SInt32 q) { return SInt32(std::lround(std::clamp<SInt32>(q, 0, 1023) * 100.0 / 1023.0)); }
SInt32 Qualitaetvonprozent(SInt32 p) { return SInt32(std::lround(std::clamp<SInt32>(p, 0, 100) * 10.23)); }

// The frame rate an image plays at: 1000 / the first frame's delay for
// GIF-like animations, 1000 / the movie delay for FLI, movie and PICS
// documents; 0 for every other image.
double Bildrate(const Bildrec* bild) {
    if (!bild) return 0;
    SInt32 ms = 0;
    if (Filmworkslikegif(bild)) {
        if (bild->Filmframes && bild->Filmframeanzahl > 0)
            ms = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes)[0].Frameverzoegerung;
    } else if (bild->Formatcode == FourCC("FLI ") || bild->Formatcode == FourCC("MooV") ||
               bild->Formatcode == FourCC("PICS")) {
        ms = bild->Filmverzoegerung;
    }
    return ms > 0 ? 1000.0 / ms : 0;
}

struct Kompression {
    OSType codec = FourCC("jpeg");
    SInt32 qualitaet = 512;  // 0 to 1023
    double bildrate = 0;     // frames per second; 0 for none
    SInt32 schluessel = 0;   // key frame distance, 0: every frame
};

// The dialog, filled with `k`; true with the answer in `k` on OK. The
// movie items are shown only for movies.
bool Kompressionsdialog(Kompression& k, bool film) {
    DialogRef d = Modalzeichnennoshow(kKompressionsdialog, g_kompressionsposition);
    if (!d) return false;
    if (!film) {
        // Pictures are compressed with JPEG or not at all (the picture's
        // own method chooses that): only the quality is asked.
        for (SInt16 i = kErsterkodierer - 1; i <= kLetzterkodierer; ++i) HideDialogItem(d, i);
        for (SInt16 i = kErstesfilmitem; i <= kLetztesfilmitem; ++i) HideDialogItem(d, i);
    }
    Radiobuttons(d, kErsterkodierer, kLetzterkodierer, Kodiereritem(k.codec));
    Integersetzen(d, kQualitaetsfeld, Prozentvonqualitaet(k.qualitaet));
    Str255 rate;
    Extendedinstring(k.bildrate > 0 ? k.bildrate : 10.0, 2, rate, false);
    ItemTextSetzen(d, kBildratefeld, rate);
    Integersetzen(d, kSchluesselfeld, k.schluessel);
    Itemtextselektieren(d, kQualitaetsfeld);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftastenormal(d, item);
        if (item == kAbbrechen) break;
        if (item >= kErsterkodierer && item <= kLetzterkodierer) Radiobuttons(d, kErsterkodierer, kLetzterkodierer, item);
        if (item != kOk) continue;
        // A quality outside 0 to 100, a frame rate outside 0.01 to 1000 or
        // a negative key frame distance keeps the dialog open.
        Str255 text;
        Itemtextholen(d, kBildratefeld, text);
        const double r = Stringinextended(text);
        const SInt32 q = Integerholen(d, kQualitaetsfeld), s = Integerholen(d, kSchluesselfeld);
        if (q < 0 || q > 100 || (film && (!(r >= 0.01 && r <= 1000) || s < 0))) {
            SysBeep(1);
            continue;
        }
        for (SInt16 i = kErsterkodierer; i <= kLetzterkodierer; ++i)
            if (Controlstatusholen(d, i)) k.codec = kKodierer[i - kErsterkodierer];
        if (!film) k.codec = FourCC("jpeg");
        k.qualitaet = Qualitaetvonprozent(q);
        if (film) {
            k.bildrate = r;
            k.schluessel = s;
        }
        break;
    }
    ModalLoeschen(d, g_kompressionsposition);
    return item == kOk;
}

}  // namespace

Boolean Standbildkompressionfestlegen(Bildrec* bild, bool programmweit) {
    if (!programmweit && !bild) return false;
    Kompression k;
    if (!programmweit && bild->Kompressionvorhanden) {
        k.qualitaet = bild->Kompressionqualitaet;
    } else if (G_saveprefsptr && Speicherwort(*G_saveprefsptr, kSpBildcodectyp) != 0) {
        k.qualitaet = Speicherwort(*G_saveprefsptr, kSpBildqualitaet);
    } else if (G_saveprefsptr) {
        k.qualitaet = Qualitaetvonprozent(Speicherwort(*G_saveprefsptr, kSpJpegqualitaet));
    }
    if (!Kompressionsdialog(k, false)) return false;
    if (programmweit) {
        if (G_saveprefsptr) {
            Speicherwortsetzen(*G_saveprefsptr, kSpBildcodectyp, SInt32(k.codec));
            Speicherwortsetzen(*G_saveprefsptr, kSpBildqualitaet, k.qualitaet);
        }
    } else {
        bild->Kompressionvorhanden = true;
        bild->Kompressioncodectyp = k.codec;
        bild->Kompressionqualitaet = k.qualitaet;
    }
    return true;
}

Boolean Filmkompressionfestlegen(Bildrec* bild, bool programmweit) {
    if (!programmweit && !bild) return false;
    const double eigenerate = programmweit ? 0 : Bildrate(bild);
    Kompression k;
    if (!programmweit && bild->Eigenefilmkompression) {
        k.codec = bild->Kompressioncodectyp;
        k.qualitaet = bild->Kompressionqualitaet;
    } else if (G_saveprefsptr) {
        if (const OSType c = OSType(Speicherwort(*G_saveprefsptr, kSpFilmcodectyp))) k.codec = c;
        if (const SInt32 q = Speicherwort(*G_saveprefsptr, kSpFilmqualitaet); q > 0) k.qualitaet = q;
    }
    if (G_saveprefsptr) {
        k.bildrate = double(Speicherwort(*G_saveprefsptr, kSpFilmbildrate)) / 65536.0;
        k.schluessel = Speicherwort(*G_saveprefsptr, kSpFilmschluesselbildrate);
    }
    if (eigenerate > 0) k.bildrate = eigenerate;
    if (!Kompressionsdialog(k, true)) return false;
    if (programmweit || !bild) {
        if (G_saveprefsptr) {
            Speicherwortsetzen(*G_saveprefsptr, kSpFilmcodectyp, SInt32(k.codec));
            Speicherwortsetzen(*G_saveprefsptr, kSpFilmqualitaet, k.qualitaet);
            Speicherwortsetzen(*G_saveprefsptr, kSpFilmbildrate, SInt32(std::lround(k.bildrate * 65536.0)));
            Speicherwortsetzen(*G_saveprefsptr, kSpFilmschluesselbildrate, k.schluessel);
        }
        return true;
    }
    bild->Eigenefilmkompression = true;
    bild->Kompressioncodectyp = k.codec;
    bild->Kompressionqualitaet = k.qualitaet;
    // The key frame distance travels with the program-wide settings, which
    // the movie writer reads for it.
    if (G_saveprefsptr) Speicherwortsetzen(*G_saveprefsptr, kSpFilmschluesselbildrate, k.schluessel);
    const double verzoegerung = 1000.0 / k.bildrate;
    if (Filmworkslikegif(bild)) {
        Str255 rate;
        Extendedinstring(k.bildrate, 2, rate, false);
        if (bild->Filmframes && Alrtausfuehrenmitrueckgabe(kBildrateallealert, 0, rate, Str255()) == 1) {
            auto* frames = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
            for (SInt32 i = 0; i < bild->Filmframeanzahl; ++i) frames[i].Frameverzoegerung = SInt32(std::lround(verzoegerung));
        }
    } else if (bild->Formatcode == FourCC("FLI ") || bild->Formatcode == FourCC("MooV") ||
               bild->Formatcode == FourCC("PICS")) {
        bild->Filmverzoegerung = SInt32(std::lround(verzoegerung));
    }
    return true;
}

OSErr Prvquicktimeprogressproc(SInt16 nachricht, Fixed anteil, Qtprogressrec* referenz) {
    if (!referenz) return noErr;
    const bool gespeicherterport = referenz->modus == kQtprogressgespeicherterport;
    CGrafPtr port = nullptr;
    GDHandle geraet = nullptr;
    if (gespeicherterport) {
        GetGWorld(&port, &geraet);
        GWorldRestaurieren();
    }
    OSErr ergebnis = noErr;
    switch (nachricht) {
        case kQtprogressoeffnen:
            Prozentbalkenzeichnen(referenz->prozent, true);
            break;
        case kQtprogressprozent: {
            bool abgebrochen = false;
            const SInt64 prozent = SInt64(anteil) * 100 / 65536;
            Prozentzahlsetzenmitabbrechen(referenz->prozent, SInt16(std::clamp<SInt64>(prozent, 0, 100)), true, abgebrochen);
            if (abgebrochen) ergebnis = kQtabbruch;
            break;
        }
        case kQtprogressschliessen:
            ProzentZahlSetzen(referenz->prozent, 100);
            break;
        default:
            break;
    }
    if (gespeicherterport) {
        GWorldRetten();
        SetGWorld(port, geraet);
    }
    return ergebnis;
}

SInt32 Getmovieframes(Movie film) {
    return PrvMovieFrameCount(film);
}

TimeValue Getnextframe(Movie film, TimeValue zeit) {
    return film ? PrvMovieNextFrameTime(film, zeit) : zeit;
}
