// The convert step of the batch run for one file (Bildkonvertieren): load
// (an animation whose frames become files of their own once, each frame
// then an image of its own, see AnimationFrames.h); run the current action
// list; name the target; save it in the target format into
// the destination folder or add it to the file that collects the images of
// the run (animated GIF, multipage TIFF, PICS, batch movie). It keeps the
// source's dates, writes the batch log line, copies unreadable files when
// asked and deletes the source when asked.
#include <cstdio>
#include <filesystem>
#include <vector>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "batch/ActionExecution.h"
#include "batch/AnimationFrames.h"
#include "records/BatchRecords.h"
#include "batch/BatchRun.h"
#include "batch/FileCopy.h"
#include "batch/ReadAhead.h"
#include "fileio/FormatCodes.h"
#include "batch/TargetNames.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "browser/CustomIcons.h"
#include "bridges/PrvNames.h"
#include "fileio/EncodedInput.h"
#include "fileio/FileIO.h"
#include "fileio/RefusalReasons.h"
#include "fileio/Save.h"
#include "prefs/SaveCodes.h"
#include "fileio/SaveDialog.h"
#include "formats/core/CoreWriters.h"
#include "formats/core/MovieOutput.h"
#include "formats/tiffjpeg/JpegRowStream.h"
#include "formats/tiffjpeg/TiffWriterDetail.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/FileHelpers.h"
#include "foundation/FileNames.h"
#include "foundation/FilmKinds.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Files.h"
#include "platform/files/Ownership.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Globals.h"
#include "slideshow/FilmFrames.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

// Removes what a save left under the hidden temporary name `temporaer` and
// under that name with another extension or none ("name." or "name.ext"),
// with their sidecars, except the file `behalten`. The
// temporary name is this run's own (a random part no other save shares), so
// nothing of the user's is touched.
void ConversionRemoveTemporaries(const FSSpec& temporaer, const FSSpec& behalten) {
    std::string pfad, behaltenpfad;
    if (pv::files::SpecToPath(temporaer, pfad) != noErr) return;
    if (pv::files::SpecToPath(behalten, behaltenpfad) != noErr) behaltenpfad.clear();
    const std::size_t schnitt = pfad.find_last_of('/');
    if (schnitt == std::string::npos) return;
    const std::string ordner = pfad.substr(0, schnitt), basis = pfad.substr(schnitt + 1);
    if (!pv::io::IsOwnSaveName(basis)) return;
    // The name without the extension it was given: the save may write under
    // it with another extension or none ("name.").
    const std::size_t punkt = basis.find('.', 1);
    const std::string stamm = basis.substr(0, punkt);
    std::error_code fehler;
    std::vector<std::string> weg;
    for (const auto& eintrag : std::filesystem::directory_iterator(ordner, fehler)) {
        const std::string name = eintrag.path().filename().string();
        if (name != stamm && name.rfind(stamm + ".", 0) != 0) continue;
        const std::string voll = ordner + "/" + name;
        struct stat st {};
        if (voll == behaltenpfad || lstat(voll.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        weg.push_back(voll);
    }
    for (const std::string& voll : weg) {
        unlink(voll.c_str());
        unlink(pv::files::SidecarPath(voll).c_str());
    }
}


constexpr SInt16 kAlertpalettezutief = 503;   // a palette file from an image deeper than 8 bits
constexpr SInt32 kSpeicherflag = 176;         // the save settings flag that "batch www ready" clears
constexpr SInt16 kMeldungquelleungeprueft = 1964;  // "The source “#” was kept: its reader cannot tell ..."
constexpr SInt16 kMeldungzielkollision = 1965;     // "The target “#” was written ... earlier in this run ..."
constexpr SInt16 kMeldungquellebehalten = 1961;   // "The source “#” was kept: ..."
constexpr SInt16 kMeldungordnergeschuetzt = 1962; // "The destination folder “#” cannot be written: ..."
constexpr SInt16 kMeldungordnernurlesbar = 1963;  // "... is on a disk that can only be read"
constexpr SInt16 kFramenummeritem = 22;       // batch window: the frame being appended
constexpr SInt16 kAktionstop = 29;
constexpr SInt16 kAktionende = 30;
constexpr SInt16 kAktionwenn = 18;
constexpr SInt16 kAktionsonst = 27;
constexpr SInt16 kAktionendewenn = 28;

Parameterrec& ConversionP() { return *G_origingParameterPtr; }

void Konsole(const std::string& zeile) { Diagnosezeileausgeben(zeile); }

std::string Utf8(const Str255& s) { return pv::text::MacRomanToUtf8(s.view()); }

// The image's layer name. The image record keeps no layer names yet (a
// layered document is flattened when it is read), so it is always empty.
Str255 Ebenenname(const Bildrec*) { return Str255(); }

// The load-format choice of the run: a record cleared to zero (choice 0)
// and a step without a record recognise the format by content.
SInt32 Ladewahl(const Mfrec* mf) { return mf && mf->Quelle.Formatwahl >= 1 ? mf->Quelle.Formatwahl : 1; }

// Shows frame `index` (0 the first) of a multi-frame image.
void Framezeigen(Bildrec* bild, SInt32 index) {
    // Frames handled like GIF frames are composed from the frame list.
    if (Filmworkslikegif(bild))
        Gifbildrendern(bild, index);
    else
        Bildnranspringen(bild, index, false, 0, 0);
}

bool Gleichedatei(const FSSpec& a, const FSSpec& b) {
    FSRef ra, rb;
    if (FSpMakeFSRef(&a, &ra) != noErr || FSpMakeFSRef(&b, &rb) != noErr) return false;
    return FSCompareFSRefs(&ra, &rb) == noErr;
}

// The target name of one image: the display name, or the layer name, with
// the frame number and the target position's extension when asked.
Str255 Zielname(const Str255& anzeigename, const Bildrec* bild, bool framemodus, SInt32 frameindex, SInt16 code,
                SInt16 zielposition, const Str255& quellname) {
    Str255 name = anzeigename;
    if (ConversionP().Batchnamefileswithlayernames != 0 && !Ebenenname(bild).empty()) name = Ebenenname(bild);
    if (framemodus && code != kPdfcode) {
        Str255 basis(quellname), endung;
        Nameextensionsplitten(basis, endung);
        std::string e = endung.str();
        for (char& c : e)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (e == "RSRC") {
            name = bild->Pictresourcename;
        } else {
            // At least three digits; frame 1000 and later keep all of theirs.
            char ziffern[16];
            std::snprintf(ziffern, sizeof ziffern, "%03d", static_cast<int>(frameindex));
            std::string s = name.str();
            const std::size_t punkt = s.find('.');
            if (punkt == std::string::npos)
                s += ziffern;
            else
                s.insert(punkt, ziffern);
            name = Str255(s);
        }
    }
    if (ConversionP().Batchchangeextension != 0) {
        const int laenge = name.length();
        for (int i = laenge; i > laenge - 5 && i > 1; --i) {
            if (name[i] == '.') {
                name.setLength(i - 1);
                Str255 endung;
                Endungfuerformatholen(zielposition, endung);
                if (!endung.empty()) {
                    name.append('.');
                    name.append(endung);
                }
                break;
            }
        }
    }
    return name;
}

// The long name of the target from its length-prefixed name (UTF-8; a name
// that is no UTF-8 is read as Mac Roman, or, made from a long name read
// from the disk, as that name's bytes, which need not be UTF-8).
HFSUniStr255 Unicodeziel(const Str255& name, bool vonlangname) {
    HFSUniStr255 uni{};
    PrvPStringToHFSUniStr(name, &uni, kCFStringEncodingUTF8);
    if (uni.length == 0 && !name.empty() && vonlangname) {
        const std::u16string roh = pv::files::TextToUnicodeName(name.view());
        uni.length = UInt16(std::min<std::size_t>(roh.size(), 255));
        std::copy_n(roh.begin(), uni.length, uni.unicode);
    }
    if (uni.length == 0 && !name.empty()) PrvPStringToHFSUniStr(name, &uni, kCFStringEncodingMacRoman);
    PrvFitNameToDisk(&uni);  // a new extension may take the name past what a folder entry holds
    return uni;
}

// The target's name as the messages show it.
Str255 Zielanzeigename(SInt32 uniflag, const HFSUniStr255& uniname, const FSSpec& datei) {
    if (uniflag != 0 && uniname.length > 0)
        return pv::alerts::NameText(pv::files::UnicodeNameToText(pv::files::UniView(uniname)));
    return Str255(datei.name);
}

// A target's place in the run's list of the targets it wrote: its volume,
// folder and full name.
std::string Zielschluessel(const FSSpec& datei, SInt32 uniflag, const HFSUniStr255& uniname) {
    const std::string name = uniflag != 0 && uniname.length > 0 ? pv::text::Utf16ToUtf8(pv::files::UniView(uniname))
                                                                 : pv::text::MacRomanToUtf8(datei.name.view());
    return std::to_string(datei.vRefNum) + ":" + std::to_string(datei.parID) + ":" + name;
}

// Whether the file the target would replace exists and is read-only.
bool Zielschreibgeschuetzt(const FSSpec& ordner, SInt32 uniflag, const HFSUniStr255& uniname, const FSSpec& datei) {
    std::string pfad;
    if (pv::files::DirIDToPath(ordner.parID, pfad) != noErr) return false;
    std::string name;
    if (uniflag == 0) name = pv::text::MacRomanToUtf8(datei.name.view());
    else if (pv::files::UnicodeNameToDisk(pv::files::UniView(uniname), name) != noErr) return false;
    if (name.empty()) return false;
    return pv::files::IsReadOnlyFile(pfad + "/" + name);
}

// The message for a destination folder this user cannot save into (0 when
// it can be written, or cannot be judged), and the folder's name for it.
SInt16 Zielordnermeldung(const FSSpec& ziel, Str255& ordnername) {
    std::string pfad;
    if (pv::files::DirIDToPath(ziel.parID, pfad) != noErr) return 0;
    if (::access(pfad.c_str(), W_OK | X_OK) == 0) return 0;
    const int fehler = errno;
    std::string name = pfad.substr(pfad.rfind('/') + 1);
    if (name.empty()) name = pfad;
    ordnername = Str255(pv::text::Utf8ToMacRoman(name).substr(0, 255));
    if (fehler == EROFS) return kMeldungordnernurlesbar;
    if (fehler == EACCES || fehler == EPERM) return kMeldungordnergeschuetzt;
    return 0;
}

constexpr SInt16 kAktionzielformat = 52;
// The scale action, and the last of its methods that does not filter (the
// later ones go to the resampler when the picture has 32 bits).
constexpr SInt16 kAktionskalieren = 1;
constexpr SInt32 kSkalierenletztesohnefilter = 3;

// Whether the target format's writer takes the rows of the picture once, in
// order: PNG, and TIFF of one page a file.
bool Zeilenweiseschreibbar(SInt16 code) {
    return code == kPngcode || (code == kTiffcode && ConversionP().Savetiffmultipage == 0);
}

// Whether the picture of this step may take its rows from its decoder as the
// writer or the resampler takes them (formats/tiffjpeg/JpegRowStream.h): the
// action list holds nothing but target formats, after one scale action by a
// filter at its head (the resampler reads the rows in order; the scaled
// picture is whole, for any writer) or else ending in PNG or TIFF, and no
// setting has the open, the save or what follows it look at the whole
// picture (a resize of non-square pixels, a profile merged into the pixels,
// tiles, interlaced rows, a low-resolution copy, icons or a preview picture
// in the resource fork). The JPEG reader then decides by the file.
bool Zeilenstromerlaubt(UInt8 aktionen, SInt16 zielposition, const Speichereinstellungen& einstellungen) {
    const Parameterrec& p = ConversionP();
    SInt16 code = Speicherindexnumeriertermitteln(zielposition);
    bool skaliert = false;
    if (aktionen != 0) {
        for (const Aktionrec* a = G_anfaktionhdl; a; a = a->Naechste) {
            if (a == G_anfaktionhdl && a->Art == kAktionskalieren && a->Ganz[40] > kSkalierenletztesohnefilter) {
                skaliert = true;
                continue;
            }
            if (a->Art != kAktionzielformat) return false;
            code = SInt16(a->Ganz[40]);
        }
    }
    if ((!skaliert && !Zeilenweiseschreibbar(code)) || p.Batchuseoriginalformat != 0) return false;
    if (p.Savepnginterlace != 0 || p.Savecreatelowsrc != 0 || p.Savedosplit == -1 || p.Savemergeprofileintoimage != 0 ||
        p.Openscalenonsquearepixels == 1)
        return false;
    // The batch saves with the resource-fork extras unless "batch www ready".
    if (p.Batchwwwready == 0 &&
        (Speicherwort(einstellungen, kSpEigenesicon) != 0 || Speicherwort(einstellungen, kSpVorschaubild) != 0))
        return false;
    return true;
}

// Whether the opened record's picture is written as it is, by that writer
// alone (no alpha channel, transparency, layers, frames or pages).
bool Zeilenstromschreibbar(const Bildrec* bild, SInt16 code) {
    return Zeilenweiseschreibbar(code) && !bild->Alphagworld && !bild->Transparenzaktiv && bild->Layeranzahl == 0 &&
           !bild->Filmframes && bild->Seitenanzahl <= 1 &&
           !(bild->Farbprofilaktiv && ConversionP().Savemergeprofileintoimage != 0);
}

struct Schrittzustand {
    bool framemodus = false;
    SInt32 frameindex = 0;
    SInt32 frameanzahl = 0;
    bool weitermachen = true;
    bool eigenesformat = false;
};

// Runs the current action list on the image. False when an action failed
// (the run then ends after this file).
bool Aktionenausfuehren(Bildrec* bild, Mfrec* mf, const FSSpec& quelle, Str255& zielname, Schrittzustand& z,
                        SInt16& zielposition) {
    bool ok = true;
    z.weitermachen = true;
    Aktionrec* a = G_anfaktionhdl;
    while (ok && a && a->Art != kAktionende && z.weitermachen && ConversionP().Batchactive != 0) {
        const SInt16 art = a->Art;
        if (art == kAktionstop) {
            z.weitermachen = false;
            break;
        }
        UInt8 bedingung = 1;
        UInt8 weiter = z.weitermachen ? 1 : 0;
        UInt8 eigen = z.eigenesformat ? 1 : 0;
        const UInt8 letztes = (!z.framemodus || z.frameindex == z.frameanzahl) ? 1 : 0;
        ok = Aktionausfuehren(bild, mf, a, bedingung, quelle, zielname, weiter, letztes, eigen, zielposition);
        z.weitermachen = weiter != 0;
        z.eigenesformat = eigen != 0;
        a = pv::batch::Folgeaktion(a, bedingung != 0);
    }
    return ok;
}

}  // namespace

namespace pv::batch {

Aktionrec* Folgeaktion(const Aktionrec* a, bool bedingunggilt) {
    if (!a) return nullptr;
    const SInt16 art = a->Art;
    Aktionrec* n = Aktionnaechste(a);
    if (art == kAktionwenn && !bedingunggilt) {
        // The branch is skipped: on after the next "else" or "end if", or at
        // the next condition.
        while (n) {
            const SInt16 k = n->Art;
            if (k == kAktionsonst || k == kAktionendewenn) return Aktionnaechste(n);
            if (k == kAktionwenn) return n;
            n = Aktionnaechste(n);
        }
        return nullptr;
    }
    if (art == kAktionsonst) {
        // Reached from a true condition: on after the next "end if".
        while (n && n->Art != kAktionendewenn) n = Aktionnaechste(n);
        return n ? Aktionnaechste(n) : nullptr;
    }
    return n;
}

}  // namespace pv::batch

bool Bildkonvertieren(Mfrec* mf, Mfdateirec* eintrag, FSSpec ziel, UInt8 aktionen, SInt16 zielposition,
                      UInt8& sammeldateibegonnen, FSSpec& sammeldatei, SInt32& sammelbreite, SInt32& sammelhoehe,
                      SInt32) {
    if (!eintrag || !G_origingParameterPtr || !G_saveprefsptr) return false;
    Parameterrec& p = ConversionP();
    Speichereinstellungen& einstellungen = *G_saveprefsptr;

    // 1.
    // Layers read as images of their own: no import as one image for this step.
    std::optional<pv::prefs::SettingsOverride> psdebenen;
    if (p.Openpsdseparatelayers != 0) psdebenen.emplace([](Parameterrec& q) { q.Openpsdimport = 0; });
    Schrittzustand z;
    z.eigenesformat = p.Batchuseoriginalformat != 0;
    bool ok = true;
    bool fehlgeschlagen = false;   // the file was not converted as asked
    bool uebersprungen = false;    // an existing target was kept
    bool gespeichert = false;      // a save of this file succeeded
    bool ganzgelesen = true;       // every load of the source read its whole picture
    FSSpec geschrieben;            // the file written last
    if (mf) mf->Laufschrittfehler = 0;
    // What was reported during this step: a file that fails names its reason.
    const UInt64 meldungenvorher = pv::alerts::ReportCount();
    std::string ablehnungsgrund;
    pv::batch::Quelleloeschenverwerfen();
    // A decoded copy of an encoded source (MacBinary, base64, ...) is this
    // step's own: it goes when the step ends, converted or not.
    struct Dekodiertewegraeumen {
        std::size_t marke = pv::encoded::DecodedCopiesMark();
        ~Dekodiertewegraeumen() { pv::encoded::RemoveDecodedCopiesSince(marke); }
    } dekodierte;

    FSSpec quelle;
    quelle.vRefNum = eintrag->Vrefnum;
    quelle.parID = eintrag->Parid;
    quelle.name = Str63(eintrag->Name);

    // 2.
    UInt32 erstellt = 0, geaendert = 0;
    if (p.Batchkeepolddate != 0 && Getfilecreationmodificationdate(quelle, erstellt, geaendert) != noErr) {
        erstellt = geaendert = 0;
        if (p.Miscverboseconsole != 0)
            Konsole("PV: GetFileCreationModificationDate of " + Utf8(Str255(eintrag->Name)) + " failed.");
    }
    // 3.
    G_abbrechen = false;
    bool erster = true;

    // 4. One pass per load, or per frame of an animation whose frames become
    // files: the animation is loaded once and kept until its last frame is
    // done, and each pass works on a record of its own for the frame, so that
    // a frame costs one frame's work and the actions change that frame only.
    Bildrec* animation = nullptr;
    do {
        // a.
        Bildrec* bild = nullptr;
        bool geladen = false;
        const bool ausdatei = animation == nullptr;  // this pass loads from the file
        if (animation) {
            bild = pv::batch::Animationsframebild(animation, z.frameindex);
            geladen = bild != nullptr;
            if (!geladen) {
                // Out of memory for the frame: the file counts as failed.
                fehlgeschlagen = true;
                break;
            }
        } else if (!(mf && mf->Laufvorausladen && mf->Laufvorausladen->Take(quelle, bild, geladen))) {
            std::optional<pv::jpeg::ScopedRowStreamRequest> zeilenstrom;
            // Runs without the batch window (the command line's) only.
            if (mf && !mf->Dialog && Zeilenstromerlaubt(aktionen, zielposition, einstellungen))
                zeilenstrom.emplace(quelle);
            geladen = Bildladen(Ladewahl(mf), bild, true, quelle, false, 1, false, false, 0, 0, false, nullptr,
                                mf ? &mf->Laufbereich : nullptr);
        }
        if (!geladen || !bild) {
            ok = !G_abbrechen;
            bool kopiert = false;
            if (p.Batchcopyunknownfiles != 0 && ok) {
                FSSpec kopieziel = ziel;
                ok = kopiert = Bildkopieren(eintrag, kopieziel, true, true);
            }
            if (!kopiert && !G_abbrechen) {
                fehlgeschlagen = true;
                // A reader that refused the file without a word: its reason
                // is reported here, as every batch error is.
                pv::fileio::ReportRefusal(1);
                ablehnungsgrund = pv::fileio::LastRefusalReason();
            }
            break;
        }
        if (ausdatei) ganzgelesen = ganzgelesen && bild->Ganzgelesen;
        const Bildrec* quellbild = animation ? animation : bild;
        const SInt32 breite0 = quellbild->Bildbreite, hoehe0 = quellbild->Bildhoehe, tiefe0 = quellbild->Bildtiefe;
        const SInt16 positionscode = Speicherindexnumeriertermitteln(zielposition);

        // b.
        if (z.eigenesformat && (Filmworkslikegif(bild) || bild->Seitenanzahl > 1)) z.eigenesformat = false;
        // c. Frames that become files of their own.
        const bool ganzeanimation =
            positionscode == kGifcode || positionscode == kFilmcode || positionscode == kPicscode;
        const bool einzelbilder = (Filmworkslikegif(bild) || bild->Filmtyp == FourCC("PICS")) &&
                                  bild->Filmframeanzahl >= 2 && !ganzeanimation;
        if (erster) {
            if (einzelbilder) {
                z.framemodus = true;
                z.frameanzahl = bild->Filmframeanzahl;
                z.frameindex = 1;
                // Frames handled like GIF frames are taken from the loaded
                // animation; other kinds show their frames in the record.
                if (Filmworkslikegif(bild)) {
                    Bildrec* erstes = pv::batch::Animationsframebild(bild, 0);
                    if (erstes) {
                        animation = bild;
                        bild = erstes;
                    }
                }
            }
        } else if (z.framemodus) {
            if (!animation) Framezeigen(bild, z.frameindex);
            ++z.frameindex;
        }
        erster = false;

        // d.
        z.weitermachen = true;
        if (aktionen != 0 && ok) {
            ok = Aktionenausfuehren(bild, mf, quelle, eintrag->Anzeigename, z, zielposition);
            if (!ok) fehlgeschlagen = true;
        }
        // An action that could not be carried out: this file is not saved and
        // counts as failed; the run goes on with the next file.
        if (mf && mf->Laufschrittfehler != 0) {
            ok = true;
            z.weitermachen = false;
            z.framemodus = false;
            fehlgeschlagen = true;
        }

        // e. Target type.
        SInt16 code = Speicherindexnumeriertermitteln(zielposition);
        if (z.eigenesformat) {
            SInt16 eigen = 0;
            if (Formatholen(bild->Formatcode, eigen)) {
                code = eigen;
                zielposition = Speicherindexsortiertermitteln(eigen);
            } else {
                z.eigenesformat = false;
            }
        }
        if (ok && z.weitermachen && !Speicherformatsetzen(bild, code, bild->Formatcode)) {
            ok = Alrtausfuehrenmitrueckgabe(kAlertpalettezutief, 1, Str255(eintrag->Name), Str255()) == 1;
            z.weitermachen = false;
            z.framemodus = false;
            fehlgeschlagen = true;
        }

        // While this image is saved, the run's next source is loaded: not
        // while frames of an animation are still to come (two images at most).
        // Nor beside a picture whose rows are still to come: it holds a
        // band of its rows only.
        const bool zeilenstrom = pv::bridges::PendingRowsOf(bild->Bildgworld) != nullptr;
        if (zeilenstrom && ok && z.weitermachen && !Zeilenstromschreibbar(bild, code))
            pv::bridges::CompletePendingRows(bild->Bildgworld);
        // The frames of a batch movie are small pictures, each saved in a
        // short time: several sources are loaded at once.
        if (ok && mf && mf->Laufvorausladen && mf->Laufnaechstergesetzt != 0 && !z.framemodus && !animation &&
            !zeilenstrom) {
            if (p.Savemoviekind == 1 && code == kFilmcode && mf->Laufnaechste.size() > 1)
                mf->Laufvorausladen->RequestRun(mf->Laufnaechste, Ladewahl(mf), &mf->Laufbereich);
            else
                mf->Laufvorausladen->Request(mf->Laufnaechster, Ladewahl(mf), &mf->Laufbereich);
            mf->Laufnaechstergesetzt = 0;
        }

        // f. Save. A destination folder this user cannot write is said to be
        // one (not a file that cannot be opened), and nothing is saved.
        if (ok && z.weitermachen) {
            Str255 ordnername;
            if (const SInt16 meldung = Zielordnermeldung(ziel, ordnername); meldung != 0) {
                ALRTOK(meldung, ordnername, Str255(), mf ? 1 : 0);
                ok = false;
                fehlgeschlagen = true;
                z.framemodus = false;
            }
        }
        if (ok && z.weitermachen) {
            const Str255 name = Zielname(eintrag->Anzeigename, bild, z.framemodus, z.frameindex, code, zielposition,
                                         Str255(eintrag->Name));
            FSSpec datei = ziel;
            // The file is written under a hidden name of this program's own
            // and then takes its real (long) name: no file of the user's is
            // ever written over under a temporary name. The temporary name
            // keeps the target's extension, so that the file's kind is plain
            // from its name while it is written.
            Str255 basis(name), endung;
            Nameextensionsplitten(basis, endung);
            const std::string kurzendung = !endung.empty() && endung.length() <= 5 ? endung.str() : std::string();
            HFSUniStr255 uniname = Unicodeziel(name, eintrag->Unicodeflag != 0);
            SInt32 uniflag = 1;
            // What a killed earlier run left in the folder goes first.
            pv::io::RemoveStaleSaveFilesOnce(ziel.parID);
            // This save's own save settings: "batch www ready" saves without resources.
            Speichereinstellungen dieseeinstellungen = einstellungen;
            Speicherwortsetzen(dieseeinstellungen, kSpeicherflag, p.Batchwwwready != 0 ? 0 : 1);

            const bool filmlauf = p.Savemoviekind == 1 && code == kFilmcode;
            const bool picslauf = p.Savepicscreateonefromall == 1 && code == kPicscode && mf;
            const bool gifanimation = code == kGifcode && sammeldateibegonnen != 0 && p.Savegifcreateanimation == 1;
            bool schreiben = true;
            // The name the messages of this save show for the file written.
            std::optional<pv::alerts::ScopedShownFile> gezeigt;
            // A target this run wrote from another source is neither
            // replaced nor a reason to skip: the two sources collide, and
            // this one is not converted (a free name for each, when the
            // run is told to find one, never collides).
            const bool freiername = mf && mf->Laufmarken[kLaufallefreiername];
            std::string zielschluessel = Zielschluessel(datei, uniflag, uniname);
            if (!filmlauf && !picslauf && !gifanimation && !freiername && mf && !z.framemodus &&
                mf->Laufziele.count(zielschluessel) != 0) {
                ALRTOK(kMeldungzielkollision, Zielanzeigename(uniflag, uniname, datei), Str255(eintrag->Name),
                       mf ? 1 : 0);
                schreiben = false;
                fehlgeschlagen = true;
            } else if (!filmlauf && !picslauf && !gifanimation) {
                Boolean stop = false;
                schreiben = Ueberschreiben(datei, uniflag, uniname, stop, mf);
                if (stop) G_abbrechen = true;
                if (!schreiben) uebersprungen = true;
                zielschluessel = Zielschluessel(datei, uniflag, uniname);  // a free name, when one was found
                const Str255 anzeigename = Zielanzeigename(uniflag, uniname, datei);
                // A target its owner made read-only is never replaced.
                if (schreiben && Zielschreibgeschuetzt(ziel, uniflag, uniname, datei)) {
                    ALRTOK(pv::io::kReadOnlyMessage, anzeigename, Str255(), mf ? 1 : 0);
                    schreiben = false;
                    fehlgeschlagen = true;
                }
                if (schreiben && uniflag != 0) {
                    const OSErr namefehler = pv::io::FreeSaveName(ziel, kurzendung, datei);
                    if (namefehler != noErr) {
                        Systemalrtausfuehren(namefehler, anzeigename, mf ? 1 : 0);
                        schreiben = false;
                        fehlgeschlagen = true;
                    } else {
                        FSSpec angezeigt = datei;
                        angezeigt.name = Str63(anzeigename.view().substr(0, 63));
                        gezeigt.emplace(datei, angezeigt, anzeigename);
                    }
                }
            }
            if (schreiben) {
                if (filmlauf) {
                    ok = Filmbildschreiben(mf, bild);
                } else if (picslauf) {
                    ok = Picssichern(bild, mf->Picsdatei, 1, 32000, 1, 0);
                } else if (code == kGifcode && bild->Filmtyp == FourCC("FLI ")) {
                    ok = Bildspeichern(bild, datei, uniname, uniflag, false, true, false, false, 1, false,
                                       dieseeinstellungen);
                    if (ok) {
                        geschrieben = bild->Dateispec;
                        gespeichert = true;
                    }
                    for (SInt32 f = 1; ok && f <= bild->Filmframeanzahl - 2; ++f) {
                        Framezeigen(bild, f);
                        if (mf && mf->Dialog) ItemTextSetzen(mf->Dialog, kFramenummeritem, Str255(std::to_string(f)));
                        ok = Gifanimationhinzufuegen(bild, geschrieben, true, 1, sammelbreite, sammelhoehe);
                    }
                    if (mf && mf->Dialog) ItemTextSetzen(mf->Dialog, kFramenummeritem, Str255());
                } else if (gifanimation) {
                    // A transparent GIF frame keeps its transparent colour in
                    // the animation; the user's settings are left as they are.
                    std::optional<pv::prefs::SettingsOverride> transparenz;
                    if (bild->Formatcode == FourCC("GIFf") && bild->Transparenzaktiv) {
                        const SInt32 index = bild->Transparenzindex;
                        transparenz.emplace([index](Parameterrec& q) {
                            q.Savegifanimationsettransparent = 1;
                            q.Savegifanimationtransparentindex = index;
                        });
                    }
                    ok = Gifanimationhinzufuegen(bild, sammeldatei, true, 1, sammelbreite, sammelhoehe);
                    if (ok) {
                        geschrieben = sammeldatei;
                        gespeichert = true;
                    }
                } else {
                    const bool mehrseitig = p.Savetiffmultipage == 1 || p.Savetiffmultipage == 2;
                    // Pages added to the collecting file carry no EXIF data.
                    std::optional<pv::prefs::SettingsOverride> ohneexif;
                    if (mehrseitig && sammeldateibegonnen != 0)
                        ohneexif.emplace([](Parameterrec& q) { q.Savetiffexif = 0; });
                    const FSSpec temporaer = datei;
                    ok = Bildspeichern(bild, datei, uniname, uniflag, false, true, false, false, 1, false,
                                       dieseeinstellungen);
                    if (ok) {
                        datei = bild->Dateispec;
                        // The save names the file with its long name but never
                        // replaces another file by renaming; replacing was
                        // agreed to above, so the finished file takes the name.
                        // When it cannot, the file written is removed and the
                        // target stays as it was.
                        if (uniflag != 0) {
                            HFSUniStr255 jetzt{};
                            SInt32 vorhanden = 0;
                            PrvGetLongName(datei, jetzt, vorhanden, nullptr);
                            const bool gleich =
                                jetzt.length == uniname.length &&
                                std::equal(jetzt.unicode, jetzt.unicode + jetzt.length, uniname.unicode);
                            if (!gleich) {
                                const OSErr umbenannt = PrvRenameUnicode(datei, uniname, 1);
                                if (umbenannt == noErr) {
                                    bild->Dateispec = datei;
                                } else {
                                    Systemalrtausfuehren(umbenannt, Zielanzeigename(uniflag, uniname, datei),
                                                         mf ? 1 : 0);
                                    ok = false;
                                }
                            }
                        }
                    }
                    // Whatever is left under the temporary name is this run's
                    // own and goes: after a failure, and after a success
                    // whose file ended under another name.
                    if (!ok) pv::io::RemoveSaveName(temporaer);
                    ConversionRemoveTemporaries(temporaer, ok ? datei : temporaer);
                    if (ok) {
                        geschrieben = datei;
                        gespeichert = true;
                        if (mf) mf->Laufziele.insert(zielschluessel);
                        if (sammeldateibegonnen == 0) {
                            sammeldateibegonnen = 1;
                            sammeldatei = datei;
                            sammelbreite = bild->Bildbreite;
                            sammelhoehe = bild->Bildhoehe;
                        } else if (code == kTiffcode && mehrseitig) {
                            if (p.Savetiffnewafterfolderchange == 0 ||
                                (sammeldatei.vRefNum == datei.vRefNum && sammeldatei.parID == datei.parID)) {
                                ok = pv::tiff::detail::Tiffanfuegenmitergebnis(datei, sammeldatei, 1, true);
                                geschrieben = sammeldatei;
                            } else {
                                // The folder changed: this file starts the
                                // next collecting file.
                                sammeldatei = datei;
                                sammelbreite = bild->Bildbreite;
                                sammelhoehe = bild->Bildhoehe;
                            }
                        }
                    }
                }
                if (!ok) {
                    fehlgeschlagen = true;
                    gespeichert = false;
                }
            }
        }

        // g. The log line.
        if (p.Batchcreatecompletelog != 0) {
            Messageindateirec zeile;
            zeile.quellspec = quelle;
            zeile.quellstr = Str255("\t" + std::to_string(breite0) + "\t" + std::to_string(hoehe0) + "\t" +
                                    std::to_string(tiefe0) + "\t");
            zeile.zielspec = bild->Dateispec;
            zeile.zielstr = Str255("\t" + std::to_string(bild->Bildbreite) + "\t" + std::to_string(bild->Bildhoehe) +
                                   "\t" + std::to_string(bild->Bildtiefe));
            Messageindatei(zeile);
        }
        // h. Rows of the picture its writer did not take stay untaken.
        pv::bridges::DropPendingRows(bild->Bildgworld);
        Fensterinhaltloeschen(bild);
        // i.
        if (z.framemodus && z.frameindex >= z.frameanzahl) z.framemodus = false;
        // j. The source's dates.
        if (ok && z.weitermachen && gespeichert && p.Batchkeepolddate != 0 && (erstellt != 0 || geaendert != 0)) {
            const OSErr e = Setfilecreationmodificationdate(geschrieben, erstellt, geaendert);
            if (e != noErr && p.Miscverboseconsole != 0)
                Konsole("PV: SetFileCreationModificationDate of " + Utf8(Str255(geschrieben.name)) +
                        " failed with error " + std::to_string(e));
        }
        // k.
        if (code == kPdfcode) z.framemodus = false;
        // l.
    } while (!G_abbrechen && ok && z.framemodus);
    if (animation) Fensterinhaltloeschen(animation);
    if (mf && ok && gespeichert) {
        std::string pfad;
        struct stat st {};
        mf->Laufgeschrieben = geschrieben;
        mf->Laufgeschriebengroesse = pv::files::SpecToPath(geschrieben, pfad) == noErr && ::stat(pfad.c_str(), &st) == 0
                                         ? SInt64(st.st_size)
                                         : -1;
        mf->Laufgeschriebengesetzt = 1;
        mf->Laufquelleganz = ganzgelesen && !fehlgeschlagen && !uebersprungen &&
                                     pv::alerts::ReportCount() == meldungenvorher
                                 ? 1
                                 : 0;
    }

    // 5. The source goes only when this step wrote it somewhere else ("batch
    // delete files", or the delete action of the list), completely and
    // without a word of trouble, from a picture its reader said it read
    // whole: a source read only in part, one whose reader cannot tell, or
    // whose conversion reported anything at all, stays, and the run says so.
    FSSpec vorgemerkt;
    const bool aktionloeschen = pv::batch::Quelleloeschenvorgemerkt(vorgemerkt);
    if ((p.Batchdeletefiles != 0 || aktionloeschen) && !G_abbrechen && !Gleichedatei(geschrieben, quelle)) {
        const bool sauber = ok && gespeichert && !fehlgeschlagen && !uebersprungen &&
                            pv::alerts::ReportCount() == meldungenvorher;
        if (sauber && ganzgelesen) {
            PrvDeleteFile(quelle);
        } else if (!uebersprungen) {  // a kept target: the run's skipped line says so
            const std::string grund = ablehnungsgrund.empty() && pv::alerts::ReportCount() != meldungenvorher
                                          ? pv::alerts::LastReport().text
                                          : ablehnungsgrund;
            ALRTOK(sauber ? kMeldungquelleungeprueft : kMeldungquellebehalten, Str255(eintrag->Name), Str255(),
                   mf ? 1 : 0);
            // The kept source's own message does not replace the reason the
            // file failed.
            if (ablehnungsgrund.empty() && fehlgeschlagen) ablehnungsgrund = grund;
        }
    }

    // 6.
    if (Speicherindexnumeriertermitteln(zielposition) == kTiffcode && p.Savetiffmultipage == 2)
        sammeldateibegonnen = 0;

    if (mf) {
        if (fehlgeschlagen) {
            // The reason: the open's, or else the last thing reported while
            // the file was worked on (a failed action or save).
            if (ablehnungsgrund.empty() && pv::alerts::ReportCount() != meldungenvorher)
                ablehnungsgrund = pv::alerts::LastReport().text;
            mf->Laufablehnungsgrund = ablehnungsgrund;
            Laufdateifehlgeschlagen(mf, *eintrag);
            mf->Laufablehnungsgrund.clear();
        }
        if (uebersprungen) ++mf->Laufdateienuebersprungen;
    }
    return ok;
}
