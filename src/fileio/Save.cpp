// The central save routine: prepares the image, settles format and file,
// asks what the format raises, writes each output through the writer
// dispatch and afterwards updates the document, the file and the window.
#include "fileio/Save.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "fileio/FormatCodes.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvIccConversions.h"
#include "bridges/PrvLongRect.h"
#include "bridges/PrvNames.h"
#include "fileio/FinderComments.h"
#include "prefs/SaveCodes.h"
#include "fileio/SaveDialog.h"
#include "fileio/SaveSeam.h"
#include "fileio/SaveSeries.h"
#include "fileio/WriterDispatch.h"
#include "formats/core/FormatOptionDialogs.h"
#include "formats/core/MovieFrames.h"
#include "formats/core/QuickTimeHelpers.h"
#include "formats/core/SaveOptions.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/FileNames.h"
#include "foundation/FilmKinds.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "foundation/UpperCalls.h"
#include "metadata/Exif.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/WindowProxy.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "processing/ColourModes.h"
#include "records/Globals.h"
#include "tools/ImageInfoPalette.h"
#include "tools/TextTool.h"
#include "tools/Selection.h"
#include "tools/ToolHelpers.h"
#include "tools/ReviewBar.h"
#include "records/Bildrec.h"
#include "formats/vector/ExternalEditors.h"
#include "windows/FilmFrameCommands.h"
#include "windows/TextLayers.h"
#include "windows/ImageDrawing.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kMeldunggesperrt = 117;
constexpr SInt16 kMeldungtransparenzverloren = 144;
constexpr SInt16 kAlertalphaaustransparenz = 527;
constexpr SInt16 kAlertalphaflatten = 2013;
constexpr SInt16 kAlerteinbitalpha = 2014;
constexpr SInt16 kAlertframesverloren = 2019;
// Answer 2 cancels the save, 1 makes the proposed change, and any other answer goes on without it.
constexpr SInt16 kAntwortabbrechen = 2;
constexpr SInt16 kAntwortja = 1;

constexpr SInt32 kResourceflag = 176;  // byte offset in the save settings
constexpr SInt16 kNotizjpegqualitaet = 33;     // note: a JPEG quality below 20
constexpr SInt32 kJpegqualitaetwort = 100;     // byte offset of the JPEG quality in the save settings
constexpr SInt32 kJpegmindestqualitaet = 20;
constexpr SInt32 kRgbmodus = 4;
constexpr SInt16 kPfeil = 0;

// The EXIF IFD is addressed by the number of the tag that points to it.
constexpr SInt32 kExififd0 = 0;
constexpr SInt32 kExififdexif = 34665;
constexpr UInt16 kTagaufloesungseinheit = 296;
constexpr UInt16 kTagxaufloesung = 282;
constexpr UInt16 kTagyaufloesung = 283;
constexpr SInt16 kFeldtypshort = 3;
constexpr SInt16 kFeldtyprational = 5;
constexpr SInt32 kZoll = 2;

// The frame options of a movie export were asked once since the program
// started (batch and browser saves ask only the first time).
bool g_frameoptionengefragt = false;

// The stand-in save of the innermost ScopedImageSaveStub (tests), or nil.
const pv::fileio::detail::ImageSaveStub*& Stub() {
    // Handed out by reference so that ScopedImageSaveStub can exchange the pointer itself.
    static const pv::fileio::detail::ImageSaveStub* stub = nullptr;
    return stub;
}

// Either sign is enough: the flag, or a pixel buffer of the selection's own.
bool Auswahlvorhanden(const Bildrec* bild) { return bild->Markierungvorhanden != 0 || bild->Markierungsgworld; }

// kVerstecktesbildfilm is a marker in the movie field, not a movie to be handed to movie calls.
bool Filmvorhanden(const Bildrec* bild) { return bild->Bildfilm && bild->Bildfilm != kVerstecktesbildfilm; }

// A question of the save: shown in interactive use only; elsewhere its
// default (answer 1) applies.
SInt16 Fragen(SInt16 alert, SInt32 modus) {
    // Outside interactive use this means that the proposed change is made: a one-bit alpha channel
    // is widened, and one the format cannot keep is flattened.
    return modus == 0 ? Alrtausfuehrenmitrueckgabe(alert, modus, Str255(), Str255()) : kAntwortja;
}

bool Codeinliste(SInt16 code, std::initializer_list<SInt16> liste) {
    return std::find(liste.begin(), liste.end(), code) != liste.end();
}

// The resolution in the EXIF data follows the image's: unit inches, X and Y
// as rationals over 100 (in IFD 0 and in the EXIF IFD, where the tags exist).
void Exifaufloesungsetzen(Bildrec* bild) {
    if (!bild->Exifdaten) return;
    // Hundredths, rounded: 72 dpi is written as 7200 / 100. Negative values become 0 before the
    // cast to unsigned.
    const UInt32 x = static_cast<UInt32>(std::max(0L, std::lround(bild->Aufloesungx * 100.0)));
    const UInt32 y = static_cast<UInt32>(std::max(0L, std::lround(bild->Aufloesungy * 100.0)));
    for (SInt32 ifd : {kExififd0, kExififdexif}) {
        ExifSetTagInline(bild->Exifdaten, ifd, kTagaufloesungseinheit, kFeldtypshort, kZoll);
        // A resolution of 0 is unknown and leaves the existing value alone.
        if (x != 0) ExifUpdateRational(bild->Exifdaten, ifd, kTagxaufloesung, kFeldtyprational, x, 100);
        if (y != 0) ExifUpdateRational(bild->Exifdaten, ifd, kTagyaufloesung, kFeldtyprational, y, 100);
    }
}

// A 1-bit alpha channel becomes an 8-bit one for a format that keeps 8 bits
// of alpha: the mask is copied into a new grey channel (opaque black stays
// opaque) and the image is switched to RGB.
void Alphaerweitern(Bildrec* bild, SInt32 modus) {
    GWorldPtr neu = nullptr;
    CTabHandle tabelle = nullptr;
    RGBColor palette[256];
    // When no new channel can be made, the image keeps its one-bit channel and the save goes on.
    if (!Alphagworld32biterzeugen(neu, tabelle, palette, bild->Bildbreite, bild->Bildhoehe)) return;
    Rect alt{}, ziel{};
    PrvGetGWorldBounds(bild->Alphagworld, &alt);
    PrvGetGWorldBounds(neu, &ziel);
    Prvcopybitsgworldtogworld(bild->Alphagworld, neu, alt, ziel, 0, nullptr);
    Moduswechselausfuehren(bild, kRgbmodus, modus);
    // The old channel is freed only now, after its mask has been copied into the new one.
    PrvDisposeGWorld(&bild->Alphagworld);
    PrvDisposeCTab(&bild->Alphafarbtabelle);
    bild->Alphagworld = neu;
    bild->Alphafarbtabelle = tabelle;
    std::copy(std::begin(palette), std::end(palette), bild->Alphapalette);
    // A 32-bit image also carries the alpha in byte 0 of its pixels, which has to match the new
    // channel.
    if (bild->Bildtiefe == 32 && bild->Bildgworld) Alphakanalinbyte0(bild->Alphagworld, bild->Bildgworld);
}

// What the save restores afterwards.
struct Eintritt {
    // Format and size go back after a copy or a failure; file and long name also after a selection
    // or tiled save; the changed state after a failure only.
    FSSpec dateispec;
    bool dateivorhanden = false;
    HFSUniStr255 unicodename;
    SInt32 unicodeflag = 0;
    SInt32 dateigroesse = 0;
    OSType formatcode = 0;
    Str255 formatname;
    bool veraendert = false;
};

// The image's pixels replaced by a copy converted to the display's profile
// for the write, and its EXIF data held back meanwhile.
struct Profilkopie {
    // Address of the record's field that was exchanged, image or selection, so that the original
    // returns to the same place.
    GWorldPtr* platz = nullptr;
    GWorldPtr original = nullptr;
    ExifInfo* exif = nullptr;
    bool aktiv = false;
};

void Profileinrechnen(Bildrec* bild, bool nurauswahl, Profilkopie& k) {
    // A selection without a buffer of its own is first lifted out of the image, so that the
    // conversion has the selection's pixels alone to work on.
    if (nurauswahl && !bild->Markierungsgworld && Auswahlvorhanden(bild)) {
        GWorldPtr puffer = nullptr, maske = nullptr;
        bool kopie = false;
        if (Pvgetselectiondata(bild, puffer, maske, kopie) && puffer) {
            bild->Markierungsgworld = puffer;
            if (maske) bild->Markierungsmaske = maske;
            Pvdeleteselectioninmasterbitmap(bild);
        }
    }
    GWorldPtr* platz = nurauswahl && bild->Markierungsgworld ? &bild->Markierungsgworld : &bild->Bildgworld;
    if (!*platz) return;
    // If the copy fails, `k` stays inactive and the save writes the unconverted pixels with the
    // profile still active.
    GWorldPtr kopie = Clonegworld(*platz, bild->Bildfarbtabelle);
    if (!kopie) return;
    PrvMatchGWorldToDisplay(kopie, bild->Bildfarbtabelle, bild->Farbprofilspec);
    k.platz = platz;
    k.original = *platz;
    *platz = kopie;
    k.aktiv = true;
    // The converted pixels no longer match the profile, so it counts as inactive until
    // Profilzurueck.
    bild->Farbprofilaktiv = false;
    k.exif = bild->Exifdaten;
    bild->Exifdaten = nullptr;
}

void Profilzurueck(Bildrec* bild, Profilkopie& k) {
    // Does nothing without an active copy, so the save may call it in any case.
    if (!k.aktiv) return;
    PrvDisposeGWorld(k.platz);
    *k.platz = k.original;
    // True is the former value: the conversion is started only for an active profile.
    bild->Farbprofilaktiv = true;
    if (!bild->Exifdaten) bild->Exifdaten = k.exif;
    k = Profilkopie{};
}

// "save delete original": the new name and the old one differ only in their
// extensions (the whole names as on disk, base names compared ignoring case);
// folders are not compared.
bool Originalloeschbar(const FSSpec& alt, const std::string& neuername) {
    // "Foto.tif" saved as "foto.jpg" qualifies. "Foto.tif" saved as "FOTO.TIF" does not, since the
    // whole names match and the old name may be the file just written.
    std::string altbasis, altendung, neubasis, neuendung;
    const std::string altername = Dateinameholen(alt);
    Namensendungabtrennen(altername, altbasis, altendung);
    Namensendungabtrennen(neuername, neubasis, neuendung);
    const auto gleich = [](const std::string& a, const std::string& b) {
        CFStringRef x = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(a.data()), CFIndex(a.size()),
                                                kCFStringEncodingUTF8, false);
        CFStringRef y = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(b.data()), CFIndex(b.size()),
                                                kCFStringEncodingUTF8, false);
        // A name that is not valid UTF-8 gives no string and compares as different; as the base
        // names must match, nothing is deleted then.
        const bool ergebnis = x && y && CFStringCompare(x, y, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
        if (x) CFRelease(x);
        if (y) CFRelease(y);
        return ergebnis;
    };
    return gleich(altbasis, neubasis) && !gleich(altername, neuername);
}

// What the output loop steps through: nothing (one output), the document's pages, or the frames of
// its movie.
enum class Serie { keine, seiten, film };

}  // namespace

// Makes the short name in `ziel` stand for the long one. A long name that converts without loss
// into at most 63 Mac Roman bytes is used directly; otherwise a number is added to the short name
// until no such file exists. Without a long name `ziel` stays as it is.
void Langennamenutzen(FSSpec& ziel, const HFSUniStr255& unicodename, SInt32 unicodeflag) {
    if (unicodeflag == 0 || unicodename.length == 0) return;
    bool verlustfrei = true;
    const std::u16string lang(reinterpret_cast<const char16_t*>(unicodename.unicode),
                              std::min<std::size_t>(unicodename.length, std::size(unicodename.unicode)));
    const std::string mac = pv::text::Utf16ToMacRoman(lang, '?', &verlustfrei);
    if (verlustfrei && !mac.empty() && mac.size() <= 63) {
        ziel.name = Str63(mac);
        return;
    }
    FSSpec vorhanden;
    const Str63 kurz(ziel.name);
    // noErr means that the name is taken. The search stops at n = 1000 even if no free name was
    // found.
    for (SInt32 n = 2; FSMakeFSSpec(ziel.vRefNum, ziel.parID, ziel.name, &vorhanden) == noErr && n < 1000; ++n) {
        std::string name = kurz.str();
        const std::string anhang = " " + std::to_string(n);
        // Keeps the name within 31 bytes: 30 bytes and " 2" are cut to 29 + 2. Each try starts
        // again from the original short name, so numbers do not pile up.
        if (name.size() + anhang.size() > 31) name.resize(31 - anhang.size());
        ziel.name = Str63(name + anhang);
    }
}

namespace pv::fileio::detail {
ScopedImageSaveStub::ScopedImageSaveStub(ImageSaveStub stub) : stub_(std::move(stub)), previous_(Stub()) {
    Stub() = &stub_;
}
ScopedImageSaveStub::~ScopedImageSaveStub() { Stub() = previous_; }
}  // namespace pv::fileio::detail

// False only when the user cancels. For a 32-bit image, formats in the first list can take the
// transparency as an alpha channel, which is offered if there is none yet; formats in neither list
// get a warning that it is lost. Other depths are warned about but never converted.
bool Transparenzpruefen(Bildrec* bild, SInt16 code, SInt32 modus) {
    if (!bild || !bild->Transparenzaktiv) return true;
    if (bild->Bildtiefe == 32) {
        if (modus != 0) return true;
        if (Codeinliste(code, {kPictcode, kTiffcode, kSgicode, kVpbcode, kCicncode})) {
            if (bild->Alphagworld) return true;
            const SInt16 antwort = Alrtausfuehrenmitrueckgabe(kAlertalphaaustransparenz, modus, Str255(), Str255());
            if (antwort == kAntwortabbrechen) return false;
            if (antwort == kAntwortja) Alphakanalaustransparenz(bild, true);
        } else if (!Codeinliste(code, {kGifcode, kPngcode, kXpmcode, kSlicecode})) {
            ALRTOK(kMeldungtransparenzverloren, Str255(), Str255(), modus);
        }
    } else if (!Codeinliste(code, {kGifcode, kPngcode, kXpmcode, kJifcode, kBytearraycode})) {
        ALRTOK(kMeldungtransparenzverloren, Str255(), Str255(), modus);
    }
    return true;
}

// Works in stages: prepare the pixels, settle format and target, ask questions, write one or more
// outputs through Speicherdispatch, then update file, record and window. Because the writers and
// the series change the record's file fields, their state at entry is kept in `e` and put back
// where the document must not follow the new file.
bool Bildspeichern(Bildrec* bild, FSSpec ziel, HFSUniStr255& unicodename, SInt32& unicodeflag, bool namefragen,
                   bool unbeaufsichtigt, bool nurauswahl, bool kopie, SInt32 modus, bool splittenerlaubt,
                   Speichereinstellungen& einstellungen) {
    if (const auto* stub = Stub(); stub && *stub) return (*stub)(bild, ziel, namefragen, nurauswahl);
    if (!bild || !G_origingParameterPtr) return false;
    Parameterrec& p = *G_origingParameterPtr;
    const bool interaktiv = modus == 0;

    // ---- Preparation
    Datenauslesen(bild);
    Exifaufloesungsetzen(bild);
    Texteinbrennen(bild);
    // Lives until the function returns, so its destructor runs after all writes and after the
    // restoration steps below.
    const pv::layers::Geflachtfuerspeichern geflacht(bild);

    // Also makes `verlustfreischnitt` false further down, so that saving a selection can ask for
    // the JPEG options.
    if (p.Savejpegforcerecompression != 0) bild->Jpegunveraendert = false;

    Eintritt e;
    e.dateispec = bild->Dateispec;
    e.dateivorhanden = bild->Dateivorhanden;
    e.unicodename = bild->Unicodename;
    e.unicodeflag = bild->Unicodenamevorhanden;
    e.dateigroesse = bild->Bilddateigroesse;
    e.formatcode = bild->Formatcode;
    e.formatname = bild->Formatname;
    e.veraendert = bild->Bildveraendert;

    // -1 requests splitting for this save and becomes 1; any other value, including a 1 left by an
    // earlier save, becomes 0.
    p.Savedosplit = p.Savedosplit == -1 ? 1 : 0;
    Mausformsetzen(kPfeil);
    Speicherauftrag a;
    a.bild = bild;
    a.unbeaufsichtigt = unbeaufsichtigt;
    a.kopie = kopie;
    a.modus = modus;
    a.einstellungen = &einstellungen;
    // Read before anything is written, because the target may be this very file.
    if (p.Saveuseoriginaldate != 0 && bild->Dateivorhanden)
        a.datumgeholt =
            Getfilecreationmodificationdate(bild->Dateispec, a.erstellungsdatum, a.aenderungsdatum) == noErr;

    Texteinbrennen(bild);
    if (bild->Alphagworld && bild->Bildgworld && bild->Bildtiefe == 32)
        Alphakanalinbyte0(bild->Alphagworld, bild->Bildgworld);
    if (Filmvorhanden(bild)) Quicktimecopycurrentframe(bild);
    if (bild->Filmframes && Filmworkslikegif(bild)) {
        PrvLongRect ganz;
        PrvSetLongRect(&ganz, 0, 0, bild->Bildbreite, bild->Bildhoehe);
        Gifframekopieren(bild, ganz);
    }
    if (Filmworkslikegif(bild) && !unbeaufsichtigt) Bildnranspringen(bild, 0, true, 4, 0);

    // ---- Format and file
    SInt16 code = 0;
    const bool dialog = namefragen;
    if (namefragen) {
        code = p.Saveformatselection;
        if (p.Savesuggestlastformat == 0) {
            // A separate variable, so that a document format without a save code leaves the last
            // used format as the suggestion.
            SInt16 eigener = code;
            if (Formatholen(bild->Formatcode, eigener)) code = eigener;
        }
        const FSSpec* start = nullptr;
        // The value 0 starts in the folder of the last save, any other value in the document's own
        // folder.
        if (p.Savetolastposition == 0) {
            if (!G_letzterordner.name.empty()) start = &G_letzterordner;
        } else if (bild->Dateivorhanden) {
            start = &bild->Dateispec;
        }
        // The dialog works on the setting itself. With PNG used last and a GIF document it opens
        // on GIF: if GIF is kept, the setting returns to PNG; if TIFF is chosen, the setting stays
        // TIFF.
        const SInt16 vorher = p.Saveformatselection;
        p.Saveformatselection = code;
        const bool gewaehlt = Dateinameeingeben(bild, ziel, unicodename, unicodeflag, 0, nurauswahl, start,
                                                splittenerlaubt);
        // A format that came from the document does not become the last one.
        if (p.Saveformatselection == code)
            p.Saveformatselection = vorher;
        else
            code = p.Saveformatselection;
        if (!gewaehlt) return false;
        G_letzterordner = ziel;
        Langennamenutzen(ziel, unicodename, unicodeflag);
    } else if (!Formatholen(bild->Formatcode, code)) {
        return false;
    }
    // A locked file is never replaced, whether or not the dialog chose it.
    if (Lockedflaggesetzt(ziel)) {
        ALRTOK(kMeldunggesperrt, Str255(ziel.name), Str255(), modus);
        return false;
    }
    // Nor is a file its owner has made read-only.
    if (pv::io::ReadOnlyFile(ziel)) {
        ALRTOK(pv::io::kReadOnlyMessage, Str255(ziel.name), Str255(), modus);
        return false;
    }
    a.code = code;
    a.ziel = ziel;
    a.nurauswahl = nurauswahl;
    a.dialoggezeigt = dialog;
    // Read after the dialog, so that its choices count. Tiles need at least 2 pixels each way.
    a.splitten = p.Savedosplit != 0 && p.Savesplitwidth >= 2 && p.Savesplitheight >= 2 &&
                 !Speicherformathatklasse(code, kFormatvorpixel);
    if (unicodeflag != 0)
        PrvHFSUniStrToPString(&unicodename, a.langername);
    else
        a.langername = Str255(ziel.name);
    a.ganzername.clear();
    if (unicodeflag != 0 && unicodename.length > 0)
        pv::files::UnicodeNameToDisk(std::u16string(reinterpret_cast<const char16_t*>(unicodename.unicode),
                                                    std::min<std::size_t>(unicodename.length, 255)),
                                     a.ganzername);
    // Without a usable long name, the name on disk is derived from the target itself.
    if (a.ganzername.empty()) a.ganzername = Dateinameholen(ziel);
    const bool seitenerlaubt = p.Saveallpages != 0;
    // A format this program cannot write is refused before anything changes.
    if (!Speicherformatpruefen(bild, code, ziel, modus)) return false;
    if (!nurauswahl && Auswahlvorhanden(bild)) Markierungloeschen(bild, true, true);

    // ---- Questions of the format
    if (bild->Alphagworld && !nurauswahl && !a.splitten) {
        const bool alpha = Speicherformathatklasse(code, kFormatalpha);
        const bool icon = Speicherformathatklasse(code, kFormaticon);
        if (alpha && !icon && Returnalphabits(bild) == 1) {
            const SInt16 antwort = Fragen(kAlerteinbitalpha, modus);
            if (antwort == kAntwortabbrechen) return false;
            if (antwort == kAntwortja) Alphaerweitern(bild, modus);
        } else if (!alpha && !icon && bild->Bildtiefe <= 32 && bild->Layeranzahl == 0) {
            const SInt16 antwort = Fragen(kAlertalphaflatten, modus);
            if (antwort == kAntwortabbrechen) return false;
            if (antwort == kAntwortja) Flattenalphakanal(bild, interaktiv);
        }
    }
    Serie serie = Serie::keine;
    SInt32 anzahl = 1;
    // Interactive only: a batch save of a multi-page document writes a single output here.
    if (bild->Seitenanzahl >= 2 && !Speicherformathatklasse(code, kFormatmehrseitig) && interaktiv && !nurauswahl &&
        seitenerlaubt) {
        serie = Serie::seiten;
        anzahl = bild->Seitenanzahl;
    }
    // The question stands last in the condition, so it appears only when frames would really be
    // lost.
    if (bild->Filmframes && bild->Filmframeanzahl >= 2 && !Speicherformathatklasse(code, kFormatmehrbild) &&
        interaktiv && !nurauswahl && !a.splitten && Fragen(kAlertframesverloren, modus) == kAntwortabbrechen)
        return false;

    Profilkopie profil;
    if (p.Savemergeprofileintoimage != 0 && bild->Farbprofilaktiv) Profileinrechnen(bild, nurauswahl, profil);
    if (!Nooperatorchange(bild)) Applyoperator(bild);

    // JPEG and JPEG 2000 ask for their options before they are written.
    if (code == kJpegcode) {
        // A document with JPEG settings of its own is judged by its own quality; otherwise the
        // stored save settings count, or those passed in when there are none.
        const SInt32 qualitaet = bild->Eigenejpegeinstellungen
                                     ? bild->Quellqualitaetprozent
                                     : Speicherwort(G_saveprefsptr ? *G_saveprefsptr : einstellungen, kJpegqualitaetwort);
        if (qualitaet < kJpegmindestqualitaet) {
            pv::services::Notealrtausfuehren(kNotizjpegqualitaet, Str255(), modus);
            // Set in the shared settings, so it outlasts this save.
            p.Savejpegaskbeforesave = 1;
        }
        // A selection cut from an unchanged JPEG skips the options, unless the output is split.
        const bool verlustfreischnitt = bild->Jpegunveraendert && nurauswahl && !a.splitten;
        if (p.Savejpegaskbeforesave != 0 && !G_scriptaktiv && interaktiv && !verlustfreischnitt &&
            !Optionendialog(bild, kJpegcode, false, nurauswahl))
            return false;
    }
    if (code == kJpeg2000code && p.Savejpeg2000askbeforesave != 0 && !G_scriptaktiv && interaktiv &&
        !Optionendialog(bild, kJpeg2000code, false, nurauswahl))
        return false;

    bool ok = true;
    SInt32 zeitskala = 0;
    if (Filmvorhanden(bild)) {
        const SInt32 videobilder = Getmovieframes(bild->Bildfilm);
        const bool fragen = (modus == 1 || modus == 4) ? !g_frameoptionengefragt : true;
        if (fragen) {
            g_frameoptionengefragt = true;
            // A cancel here does not return: `ok` skips the output loop but still reaches the
            // restoration at the end.
            ok = Quicktimeframeoptionen(videobilder, true);
        }
        SInt32 dauer = 0;
        Filmdauerholen(bild, dauer, zeitskala);
        const SInt32 n =
            Filmserienanzahl(p.Savequicktimekind, dauer, zeitskala, p.Savequicktimeinterval, videobilder);
        if (ok && n > 0) {
            // Takes precedence over a page series chosen above.
            serie = Serie::film;
            anzahl = n;
        }
    }
    // The movie format takes one output, whatever number of frames was worked out.
    if (code == kFilmcode) anzahl = 1;

    // ---- Output loop
    // The writes take this save's own copy of the save settings, with the
    // questions answered: a web-ready save from the dialog carries no resources.
    Speichereinstellungen dieseeinstellungen = einstellungen;
    // Changed in the copy only, so the caller's settings keep their resource flag for later saves.
    if (p.Savewebready != 0 && dialog) Speicherwortsetzen(dieseeinstellungen, kResourceflag, 0);
    a.einstellungen = &dieseeinstellungen;
    if (ok) pv::io::RemoveStaleSaveFilesOnce(ziel.parID);
    const std::string ganzername = a.ganzername;  // the series is numbered after it
    Seitensicherung seiten;
    SInt32 filmzeit = 0;
    // Ends at the first failure; outputs already written stay on disk.
    for (SInt32 i = 0; ok && i < anzahl; ++i) {
        if (serie == Serie::seiten) {
            // Pages come from the document's own file, not from the series
            // file the image was pointed to by the previous output.
            bild->Dateispec = e.dateispec;
            bild->Dateivorhanden = e.dateivorhanden;
            ok = Seiteanzeigen(bild, i, seiten);
            if (!ok) break;
        } else if (serie == Serie::film) {
            // Kind 1 computes each time from the index and the interval. The other kinds step from
            // the previous frame's time, so the first output is the frame at time 0.
            if (p.Savequicktimekind == 1)
                filmzeit = Filmserienzeit(i, zeitskala, p.Savequicktimeinterval);
            else if (i > 0)
                filmzeit = Getnextframe(bild->Bildfilm, filmzeit);
            Quicktimecopyframe(bild, filmzeit);
        }
        if (serie != Serie::keine) {
            // Numbered after the whole name chosen, in the target's folder.
            const std::string name = Seriendateiname(ganzername, i + 1);
            a.ziel = Nachbarspec(ziel, name);
            a.ganzername = name;
            bool verlustfrei = true;
            const std::string mac = pv::text::Utf8ToMacRoman(name, '?', &verlustfrei);
            a.langername = verlustfrei ? Str255(mac) : Str255(a.ziel.name);
            // The long name chosen belongs to no single file of the series; clearing the flag
            // keeps the renaming below from giving it to the last one.
            unicodeflag = 0;
        }
        if (!nurauswahl && !unbeaufsichtigt && Auswahlvorhanden(bild)) Markierungloeschen(bild, true, true);
        if (!G_scriptaktiv && !Transparenzpruefen(bild, code, modus)) {
            ok = false;
            break;
        }
        ok = Speicherdispatch(a);
    }

    // ---- Afterwards
    const FSSpec letztes = a.letztesziel;
    if (ok && a.geschrieben > 0) {
        if (bild->Finderkommentarlaenge > 0)
            DTCommentSichern(letztes.vRefNum, letztes.parID, Str255(letztes.name), bild->Finderkommentar,
                             std::min<SInt32>(bild->Finderkommentarlaenge, sizeof bild->Finderkommentar));
        if (p.Savehidesuffix != 0)
            Hidesuffixflagsetzen(letztes);
        else
            Hidesuffixflagloeschen(letztes);
        if (bild->Labelwert != 0) originSetFileLabel(letztes, bild->Labelwert);
    }
    if (kopie || !ok) {
        bild->Formatcode = e.formatcode;
        bild->Formatname = e.formatname;
        bild->Bilddateigroesse = e.dateigroesse;
    }
    // Zero or four blanks mean that no other program waits for this document. After the dialog the
    // message names both the old and the new file, otherwise the same file twice.
    if (ok && !kopie && !nurauswahl && bild->Oeffnentyp != FourCC("    ") && bild->Oeffnentyp != 0) {
        if (dialog)
            Eventaneditcallersenden(2, bild->Editdateispec, letztes, bild->Oeffnentyp);
        else
            Eventaneditcallersenden(1, letztes, letztes, bild->Oeffnentyp);
    }
    if (ok) {
        ++p.Savedfiles;
        const bool loeschen = dialog && !kopie && p.Savedeleteoriginal != 0 && e.dateivorhanden;
        // Runs after the writes succeeded, so the original is not lost to a failed save.
        if (loeschen && Originalloeschbar(e.dateispec, a.ganzername.empty() ? Dateinameholen(letztes) : a.ganzername))
            PrvDeleteFile(e.dateispec);
    }
    // The image's long name is now that of the file written for it.
    if (ok && !kopie && !nurauswahl) {
        if (&unicodename != &bild->Unicodename) bild->Unicodename = unicodename;
        bild->Unicodenamevorhanden = unicodeflag;
    }
    FSSpec endgueltig = letztes;
    if (ok && a.geschrieben <= 2 && !a.kacheln) {
        // A file chosen in the dialog may replace an item of its long name;
        // a save without the dialog never replaces another file by renaming.
        const SInt16 ersetzen = dialog ? 1 : 0;
        FSSpec datei = letztes;
        // A copy or selection takes the long name of this call and leaves the record alone; a
        // normal save uses the record's name, set just above, and moves its file spec along.
        if (kopie || nurauswahl) {
            if (unicodeflag != 0 && PrvRenameUnicode(datei, unicodename, ersetzen) == noErr) endgueltig = datei;
        } else if (bild->Unicodenamevorhanden != 0) {
            if (PrvRenameUnicode(datei, bild->Unicodename, ersetzen) == noErr) {
                bild->Dateispec = datei;
                endgueltig = datei;
            }
        }
        Specrechinzufuegen(endgueltig);
    }
    if (ok && !kopie && !nurauswahl) {
        // After the renaming, so that title and proxy icon show the final file.
        Fensternamesetzen(bild->Dateispec, true, false, bild->Bildfenster, bild);
        if (interaktiv && bild->Bildfenster) SetWindowProxyFSSpec(bild->Bildfenster, &bild->Dateispec);
    }
    if (ok) pv::services::Refreshdatei(endgueltig);

    // ---- Restoration
    Profilzurueck(bild, profil);
    if (kopie || !ok || nurauswahl || a.kacheln) {
        bild->Dateispec = e.dateispec;
        bild->Dateivorhanden = e.dateivorhanden;
        bild->Unicodename = e.unicodename;
        bild->Unicodenamevorhanden = e.unicodeflag;
    }
    // A failed save may have altered the changed state on the way; the document then counts as it
    // did at entry.
    if (!ok && bild->Bildveraendert != e.veraendert) Bildgeaendert(bild, e.veraendert, false, false, false);
    if (bild->Layeranzahl >= 2) Pvactivatelayer(bild, bild->Aktlayer);
    Seitensicherungfreigeben(seiten);
    return ok;
}
