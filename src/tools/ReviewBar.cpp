/*
 * Runs the bar above an image: its sliders, its label squares, and the saving, deleting and paging
 * through a folder that it offers. A click is sorted by place first and then by the control's
 * reference number. The slider values live in the image record's Korrekturwerte, while the
 * remembered values and the options live in the global parameters. Moving to another image either
 * asks about unsaved adjustments or goes through Operatorsichern, which writes the new file, deals
 * with the original and then moves on itself. Adjustments are put back to neutral before the next
 * image is fetched or after a successful save.
 */
#include "tools/ReviewBar.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "fileio/FormatCodes.h"
#include "bridges/PrvAppIcons.h"
#include "bridges/PrvControls.h"
#include "bridges/PrvFiles.h"
#include "effects/Undo.h"
#include "fileio/Save.h"
#include "fileio/SaveDialog.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "formats/core/SaveOptions.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/NotAvailable.h"
#include "foundation/Prvgrafik.h"
#include "foundation/UpperCalls.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/SaveFormatPopup.h"
#include "prefs/SettingsRecords.h"
#include "records/CloseOptions.h"
#include "records/Bildrec.h"
#include "windows/BottomBar.h"
#include "windows/CloseImage.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"
#include "windows/ToolPanel.h"
#include "windows/ImageDrawing.h"

using pv::files::FindFolderPath;
using pv::files::PathToSpec;
using pv::files::SpecToPath;

namespace {

constexpr SInt16 kSicherungsordner = 1141;  // program string: the backup folder's name
constexpr SInt16 kJpegformat = 11;
constexpr MenuID kLeisteformatmenue = 2001;
constexpr MenuID kLabelmenue = 4981;
constexpr SInt16 kOptionendialog = 498;
constexpr SInt16 kOptionenposition = 166;
constexpr SInt16 kFormatliste = 2000;  // string list: save formats and their extensions
constexpr SInt16 kApplyundo = 72;
constexpr SInt32 kApplyinhalt = 14;
constexpr SInt16 kVorherigesicon = 8;
constexpr SInt16 kNaechstesicon = 14;
constexpr IconTransformType kGedrueckt = 0x4000;

Parameterrec& ReviewBarP() { return *G_origingParameterPtr; }

// The static record makes the returned reference valid even without loaded settings; all such
// calls then share that one record.
Speichereinstellungen& Einstellungen() {
    static Speichereinstellungen ersatz;
    return G_saveprefsptr ? *G_saveprefsptr : ersatz;
}

// The remembered values of the bar, in slider order.
void Gemerkt(SInt32 werte[7]) {
    // The seventh value comes from Operatorcurval7, unlike the six before it. The order must match
    // Korrekturwerte, and the caller has to provide room for seven values.
    const Parameterrec& p = ReviewBarP();
    const SInt32 w[7] = {p.Operatorval1, p.Operatorval2, p.Operatorval3, p.Operatorval4,
                         p.Operatorval5, p.Operatorval6, p.Operatorcurval7};
    std::copy(std::begin(w), std::end(w), werte);
}

// Carries the stored values to the controls, never the other way round. Control i belongs to value
// i, and missing controls are skipped.
void Reglersetzen(Bildrec* bild) {
    for (SInt32 i = 0; i < kKorrekturwerteanzahl; ++i) {
        ControlRef c = bild->Werkzeugleistencontrols[i];
        if (!c) continue;
        SetControl32BitValue(c, bild->Korrekturwerte[i]);
        Controlvalueausgeben(bild, c);
    }
}

void Neuzeichnen(Bildrec* bild) {
    Fensterinhaltzeichnen(bild, false);
    // Brings the drawing to the screen at once, as callers may go on tracking the mouse.
    if (bild->Bildfenster) PrvFlushWindow(bild->Bildfenster);
}

// An empty result stands for failure, and the callers test for it.
std::string Pfad(const FSSpec& spec) {
    std::string p;
    return SpecToPath(spec, p) == noErr ? p : std::string();
}

// The folder `name` inside the folder of `datei`, made when missing; its
// path, or empty when it cannot be had.
std::string Unterordner(const FSSpec& datei, const std::string& name) {
    const std::string pfad = Pfad(datei);
    // Only a plain name is accepted, so the result is a direct child of the file's folder and
    // never the folder itself or one above it.
    if (pfad.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    const std::filesystem::path ordner = std::filesystem::path(pfad).parent_path() / name;
    std::error_code fehler;
    std::filesystem::create_directories(ordner, fehler);
    // The result is judged by what is there now, not by the error code: a folder that already
    // existed is fine, while an ordinary file of that name gives an empty path. For /a/b.jpg and
    // "Out" the result is /a/Out.
    return std::filesystem::is_directory(ordner, fehler) ? ordner.string() : std::string();
}

// Copies the file unchanged into the folder, through a temporary file there
// that is renamed over the target only when it is complete.
bool Kopieren(const std::string& quelle, const std::string& ordner) {
    namespace fs = std::filesystem;
    // Empty paths are how Pfad and Unterordner report failure, so their results can be passed in
    // unchecked.
    if (quelle.empty() || ordner.empty()) return false;
    const fs::path ziel = fs::path(ordner) / fs::path(quelle).filename();
    // The temporary file has a hidden name of this program's own, made
    // exclusively: no file of the user's is taken, and a killed run's
    // leftover is recognised by its process id and removed later.
    std::error_code fehler;
    fs::path temp;
    bool kopiert = false;
    for (int versuch = 0; versuch < 100 && !kopiert; ++versuch) {
        temp = fs::path(ordner) / pv::io::SaveFileName({});
        // With copy_options::none a taken name gives file_exists instead of being overwritten, and
        // the next round tries another. Any other error ends the loop, since a new name would not
        // cure it.
        kopiert = fs::copy_file(quelle, temp, fs::copy_options::none, fehler);
        if (fehler && fehler != std::errc::file_exists) break;
    }
    if (!kopiert) {
        // A copy that failed half-way left a file of its own; a name that
        // was taken is not this copy's and stays.
        std::error_code egal;
        if (fehler && fehler != std::errc::file_exists && !temp.empty()) fs::remove(temp, egal);
        return false;
    }
    // Source and target lie in the same folder, so this is a plain rename. A file already at the
    // target name is replaced, but only by a complete copy.
    fs::rename(temp, ziel, fehler);
    if (fehler) {
        std::error_code egal;
        fs::remove(temp, egal);
        return false;
    }
    return true;
}

// The own extension of a save code (without its dot): through the save
// format popup's tables, else the first extension the format list names.
Str255 Formatendung(SInt16 code) {
    Str255 endung;
    MenuHandle menu = nullptr;
    // The menu is built just for this lookup and is taken out and disposed again before the
    // function returns.
    Formatmenueerzeugen(kLeisteformatmenue, menu, true, true);
    Endungfuerformatholen(Speicherindexsortiertermitteln(code), endung);
    if (menu) {
        DeleteMenu(kLeisteformatmenue);
        DisposeMenu(menu);
    }
    if (endung.empty()) {
        Str255 eintrag;
        PVGetIndString(eintrag, kFormatliste, code);
        const std::string s = eintrag.str();
        // Takes the text between the first and second semicolon: an entry "JPEG;jpg;jpeg" gives
        // "jpg". With a single semicolon the length runs past the end and substr stops at the end
        // of the string, so "TIFF;tif" gives "tif".
        const std::size_t a = s.find(';');
        if (a != std::string::npos) endung.assign(s.substr(a + 1, s.find(';', a + 1) - a - 1));
    }
    return endung;
}

// The file's name in UTF-8.
std::string Langername(const FSSpec& spec) {
    HFSUniStr255 lang{};
    SInt32 vorhanden = 0;
    Str255 puffer;
    PrvGetLongNameUTF8(spec, lang, vorhanden, puffer);
    // The Unicode name is preferred, its length limited to the array; otherwise the Mac Roman name
    // of the spec is converted.
    if (vorhanden && lang.length > 0)
        return pv::text::Utf16ToUtf8(
            std::u16string_view(reinterpret_cast<const char16_t*>(lang.unicode),
                                std::min<std::size_t>(lang.length, std::size(lang.unicode))));
    return pv::text::MacRomanToUtf8(spec.name.str());
}

// The side files of an image (the camera's THM preview, the XMP sidecar)
// that exist beside it.
std::vector<std::string> Seitendateien(const std::string& pfad) {
    namespace fs = std::filesystem;
    std::vector<std::string> gefunden;
    const fs::path p(pfad);
    // Both spellings are tried for volumes that distinguish case. On one that does not, the same
    // file can be listed twice, so callers must cope with an entry whose file has already gone.
    for (const char* endung : {".THM", ".thm", ".XMP", ".xmp"}) {
        fs::path s = p;
        s.replace_extension(endung);
        std::error_code fehler;
        // The comparison keeps the image itself out of its own list when it already bears one of
        // these extensions.
        if (s != p && fs::is_regular_file(s, fehler)) gefunden.push_back(s.string());
    }
    return gefunden;
}

// The file's name with the extension `endung` (without its dot) in place of
// its own.
std::string Mitendung(const std::string& name, const std::string& endung) {
    // Only the last extension is replaced: "a.b.cr2" with "jpg" becomes "a.b.jpg". A leading dot
    // does not start an extension, so ".bild" becomes ".bild.jpg". With an empty extension just
    // the stem remains.
    const std::size_t punkt = name.rfind('.');
    const std::string stamm = punkt == std::string::npos || punkt == 0 ? name : name.substr(0, punkt);
    return endung.empty() ? stamm : stamm + "." + endung;
}

// A press on the previous or next icon: pressed while the mouse stays
// inside, released inside to act.
bool Iconklick(Bildrec* bild, const Rect& r, SInt16 icon) {
    bool innen = true;
    PrvPlotIcon(icon, r, kGedrueckt);
    PrvFlushWindow(bild->Bildfenster);
    while (StillDown()) {
        Point maus{};
        GetMouse(&maus);
        const bool jetzt = PtInRect(maus, &r);
        // Redrawn only when the mouse crosses the border, which avoids flicker while it rests.
        if (jetzt != innen) {
            innen = jetzt;
            PrvPlotIcon(icon, r, innen ? kGedrueckt : kTransformNone);
            PrvFlushWindow(bild->Bildfenster);
        }
    }
    PrvPlotIcon(icon, r, kTransformNone);
    // Read again after the release: the final position decides, not the last one seen in the loop.
    Point maus{};
    GetMouse(&maus);
    return PtInRect(maus, &r);
}

}  // namespace

bool Nooperatorchange(const Bildrec* bild) {
    // The adjustments count only while the bar that shows them is there.
    if (!bild || bild->Werkzeugleistenhoehe <= 0) return true;
    // The comparison is exact, so a slider moved and returned to its neutral position counts as
    // unchanged.
    for (SInt32 i = 0; i < kKorrekturwerteanzahl; ++i)
        if (bild->Korrekturwerte[i] != kKorrekturneutral[i]) return false;
    return true;
}

void Operatorzuruecksetzen(Bildrec* bild) {
    if (!bild) return;
    std::copy(std::begin(kKorrekturneutral), std::end(kKorrekturneutral), bild->Korrekturwerte);
    // The values are reset even when the bar is hidden; the sliders follow only while it is shown.
    if (bild->Werkzeugleistenhoehe > 0) Reglersetzen(bild);
}

void Operatornextprev(Bildrec* bild, SInt32 richtung) {
    if (!bild) return;
    // Operatorsichern moves on by itself after a successful save, so this path must return or the
    // folder would advance twice.
    if (ReviewBarP().Operatorsafeafterclick) {
        Operatorsichern(bild, richtung);
        return;
    }
    // A Cancel in the save question, or a save that failed, keeps the image
    // and its adjustments.
    if (!Nooperatorchange(bild) && !pv::services::Bildwirklichschliessen(bild, false, kSaveAsk)) return;
    // The values belong to the window's record, which is used again for the next image; without
    // the reset they would carry over to it.
    Operatorzuruecksetzen(bild);
    pv::services::Bildimordner(bild, richtung);
}

// Saves the image with its adjustments in the bar's format and moves on in the given direction.
// Operatoroverwrite chooses the place: 0 beside the original, 1 a subfolder, 2 beside it after a
// backup, 3 the desktop. Each step runs only while bereit is still true, so a failed backup or
// folder prevents the writing, and a failed save leaves the original and the adjustments alone.
void Operatorsichern(Bildrec* bild, SInt32 richtung) {
    if (!bild) return;
    Parameterrec& p = ReviewBarP();
    bool bereit = false;

    // An image without a file of its own is saved through the save dialog.
    if (!bild->Dateivorhanden) {
        FInfo info{};
        // When the file turns out to be on disk after all, it is adopted without a dialog.
        if (FSpGetFInfo(&bild->Dateispec, &info) == noErr) {
            OSType typ = 0;
            bereit = Speicherformatsetzen(bild, SInt16(p.Operatorformat), typ);
            bild->Dateivorhanden = true;
        } else if (!Bildspeichern(bild, bild->Dateispec, bild->Unicodename, bild->Unicodenamevorhanden, true, false,
                                  false, false, 0, false, Einstellungen())) {
            return;
        } else {
            bereit = true;
        }
    }

    // Either the file type or the format code may identify the JPEG. The byte copy needs all the
    // conditions below, since it can carry neither adjustments nor edits nor another format, and
    // it needs a folder apart from the original.
    const bool jpeg = bild->Dateityp == FourCC("JPEG") || bild->Formatcode == FourCC("JPEG");
    if (jpeg && p.Operatorformat == kJpegformat && Nooperatorchange(bild) && !bild->Bildveraendert &&
        p.Operatoroverwrite == 1) {
        // An unchanged JPEG is copied byte for byte, not encoded again.
        const std::string ordner = Unterordner(bild->Dateispec, pv::text::MacRomanToUtf8(p.Batchconvertedfilesname.str()));
        bereit = Kopieren(Pfad(bild->Dateispec), ordner);
    } else {
        // Remembered before saving so that the image can be tied to its original again further
        // down.
        const FSSpec quelle = bild->Dateispec;
        const HFSUniStr255 quellname = bild->Unicodename;
        const SInt32 quellflag = bild->Unicodenamevorhanden;
        OSType typ = 0;
        bereit = Speicherformatsetzen(bild, SInt16(p.Operatorformat), typ);
        const std::string quellpfad = Pfad(quelle);
        if (bereit && !quellpfad.empty()) {
            const Str255 endung = Formatendung(SInt16(p.Operatorformat));
            // For example "IMG_1.CR2" saved with the extension "jpg" becomes "IMG_1.jpg".
            const std::string neuername = Mitendung(Langername(quelle), pv::text::MacRomanToUtf8(endung.str()));
            // The folder the new file goes to.
            std::string ordner = std::filesystem::path(quellpfad).parent_path().string();
            std::string sicherung;
            // Cases 0 and 2 leave ordner as it is, so the new file lands beside the original; case
            // 2 merely makes the backup first.
            switch (p.Operatoroverwrite) {
                case 1: ordner = Unterordner(quelle, pv::text::MacRomanToUtf8(p.Batchconvertedfilesname.str())); break;
                case 2: {
                    Str255 name;
                    Stringholen(kSicherungsordner, name);
                    sicherung = Unterordner(quelle, pv::text::MacRomanToUtf8(name.str()));
                    // The original and its side files are copied into the
                    // backup folder before anything is written.
                    bereit = !sicherung.empty() && Kopieren(quellpfad, sicherung);
                    // The first side file that cannot be copied stops the rest and the save as
                    // well.
                    for (const std::string& s : Seitendateien(quellpfad))
                        if (bereit) bereit = Kopieren(s, sicherung);
                    break;
                }
                case 3: FindFolderPath(kDesktopFolderType, true, ordner); break;
                default: break;
            }
            FSSpec ziel{};
            bereit = bereit && !ordner.empty() &&
                     [&] {
                         // A missing file is no error here: the target normally does not exist
                         // before the save.
                         const OSErr e = PathToSpec((std::filesystem::path(ordner) / neuername).string(), ziel);
                         return e == noErr || e == fnfErr;
                     }();
            if (bereit) {
                HFSUniStr255 lang{};
                SInt32 langflag = 0;
                bool verlustfrei = true;
                const std::string mac = pv::text::Utf8ToMacRoman(neuername, '?', &verlustfrei);
                // An FSSpec name holds at most 63 Mac Roman characters. A name that is longer, or
                // that has characters outside that set, has to travel separately as Unicode.
                if (!verlustfrei || mac.size() > 63) {
                    // Written under a short name, renamed to the long one.
                    const std::u16string u = pv::text::Utf8ToUtf16(neuername);
                    lang.length = UInt16(std::min<std::size_t>(u.size(), std::size(lang.unicode)));
                    std::copy_n(u.begin(), lang.length, lang.unicode);
                    langflag = 1;
                    // Fits the 63 characters in any case: 4 for "Temp", up to 10 digits, the dot
                    // and at most 40 of the extension make 55.
                    ziel.name = Str63("Temp" + std::to_string(TickCount()) + "." + endung.str().substr(0, 40));
                }
                bereit = Bildspeichern(bild, ziel, lang, langflag, false, false, false, false, 0, false,
                                       Einstellungen());
            }
            if (bereit) {
                const std::string neu = (std::filesystem::path(ordner) / neuername).string();
                if (p.Operatorchangelabelaftersave) {
                    // Done while the original still exists, since the next step may delete it; the
                    // new file gets the same label.
                    originSetFileLabel(quelle, p.Operatorchangelabelsel);
                    FSSpec neuspec{};
                    if (PathToSpec(neu, neuspec) == noErr) originSetFileLabel(neuspec, p.Operatorchangelabelsel);
                }
                // The original leaves its folder only now that the new file
                // is complete and a copy of it is in the backup folder.
                if (p.Operatoroverwrite == 2 && neu != quellpfad) {
                    // Skipped when the new path equals the old one, because the file at that path
                    // is then the one just written.
                    PrvDeleteFile(quelle);
                    std::error_code egal;
                    for (const std::string& s : Seitendateien(quellpfad)) std::filesystem::remove(s, egal);
                }
                // Reached only after a successful save; otherwise the adjustments remain for
                // another attempt.
                Operatorzuruecksetzen(bild);
            }
        }
        // In cases 1 and 3 the new file lies in another folder. The image gets its old identity
        // back, even after a failure, so that moving on continues in the original's folder and not
        // in the output folder.
        if (p.Operatoroverwrite != 0 && p.Operatoroverwrite != 2) {
            bild->Dateispec = quelle;
            bild->Unicodename = quellname;
            bild->Unicodenamevorhanden = quellflag;
        }
    }
    // An image still marked as changed stays open even when the save reported success.
    if (bereit && !bild->Bildveraendert) pv::services::Bildimordner(bild, richtung);
}

// Shows the bar's options and stores them only when the dialog ends with item 1; item 2 leaves the
// parameters below untouched. Both menus are installed before the dialog is made and removed after
// it closes.
void Operatoroptionen(Bildrec* bild) {
    Parameterrec& p = ReviewBarP();
    MenuHandle formate = nullptr;
    Formatmenueerzeugen(kLeisteformatmenue, formate, true, true);
    MenuRef labels = GetMenu(kLabelmenue);
    if (labels) InsertMenu(labels, kInsertHierarchicalMenu);
    SInt32& position = G_dialogposptr->pos[kOptionenposition];
    DialogRef dialog = ModalZeichnen(kOptionendialog, position);
    if (dialog) {
        Controlstatussetzen(dialog, 3, p.Operatorselectcurrentinbrowser != 0);
        Controlstatussetzen(dialog, 4, p.Operatorchangelabelaftersave != 0);
        // Menu items count from 1, so a label that yields a lower number selects the first item.
        Popcontrolwertsetzen(dialog, 5, std::max<SInt16>(1, PrvMenuItemFromLabel(SInt16(p.Operatorchangelabelsel))));
        Controlstatussetzen(dialog, 6, p.Operatorsafeafterclick != 0);
        // Items 7 to 10 stand for the values 0 to 3: a stored 2 selects item 9, and an
        // out-of-range 5 is limited to 3 and selects item 10.
        Radiobuttons(dialog, 7, 10, SInt16(7 + std::clamp<SInt32>(p.Operatoroverwrite, 0, 3)));
        Popcontrolwertsetzen(dialog, 11, Speicherindexsortiertermitteln(SInt16(p.Operatorformat)));
        // The options button is usable only for formats that have options; it is checked again
        // after each choice in the popup.
        Controlflagsetzen(dialog, 12, Saveoptionenavailable(Popupcontrolwertholen(dialog, 11)));
        Controlstatussetzen(dialog, 13, p.Operatorrotateshowgrid != 0);
        Controlstatussetzen(dialog, 14, p.Operatorrotatecrop != 0);
        Controlstatussetzen(dialog, 15, p.Operatorautoresize != 0);
        Controlstatussetzen(dialog, 16, p.Operatorkeepproportions != 0);
        // Item 16 depends on item 14 and is disabled while that one is off.
        Controlflagsetzen(dialog, 16, p.Operatorrotatecrop != 0);
        SInt16 item = 0;
        do {
            Modalwartenauftastenormal(dialog, item);
            switch (item) {
                case 3: case 4: case 6: case 13: case 14: case 15: case 16: Checkbox(dialog, item); break;
                case 7: case 8: case 9: case 10: Radiobuttons(dialog, 7, 10, item); break;
                case 11: Controlflagsetzen(dialog, 12, Saveoptionenavailable(Popupcontrolwertholen(dialog, 11))); break;
                case 12:
                    // The popup is in sorted order, so its index must be turned back into the save
                    // code first.
                    Optionendialog(bild, Speicherindexnumeriertermitteln(Popupcontrolwertholen(dialog, 11)), true,
                                   false);
                    break;
                default: break;
            }
            // Comes after the switch, where Checkbox has handled the click, so that the new state
            // of item 14 is read.
            if (item == 14) Controlflagsetzen(dialog, 16, Controlstatusholen(dialog, 14));
        } while (item != 1 && item != 2);
        if (item == 1) {
            p.Operatorselectcurrentinbrowser = Controlstatusholen(dialog, 3) ? 1 : 0;
            p.Operatorchangelabelaftersave = Controlstatusholen(dialog, 4) ? 1 : 0;
            p.Operatorchangelabelsel = PrvLabelFromMenuItem(Popupcontrolwertholen(dialog, 5));
            p.Operatorsafeafterclick = Controlstatusholen(dialog, 6) ? 1 : 0;
            // The reverse of the setup: a selected item 9 stores 2.
            for (SInt16 i = 7; i <= 10; ++i)
                if (Controlstatusholen(dialog, i)) p.Operatoroverwrite = i - 7;
            p.Operatorformat = Speicherindexnumeriertermitteln(Popupcontrolwertholen(dialog, 11));
            p.Operatorrotateshowgrid = Controlstatusholen(dialog, 13) ? 1 : 0;
            p.Operatorrotatecrop = Controlstatusholen(dialog, 14) ? 1 : 0;
            p.Operatorautoresize = Controlstatusholen(dialog, 15) ? 1 : 0;
            p.Operatorkeepproportions = Controlstatusholen(dialog, 16) ? 1 : 0;
        }
        // Hands the dialog's position slot back, the same one it was opened with.
        ModalLoeschen(dialog, position);
    }
    // Runs even when the dialog could not be made, because the menus were installed before it.
    if (labels) DeleteMenu(kLabelmenue);
    if (formate) {
        DeleteMenu(kLeisteformatmenue);
        DisposeMenu(formate);
    }
}

// Clicks at or below the bar's height are ignored, which covers a hidden bar of height 0. Icons
// and label squares are plain rectangles and are tested before the controls.
void Werkzeugleisteklick(Bildrec* bild, Point where, const EventRecord& event) {
    if (!bild || !bild->Bildfenster || where.v >= bild->Werkzeugleistenhoehe) return;
    Parameterrec& p = ReviewBarP();
    // The previous and next icons.
    for (int i = 0; i < 2; ++i) {
        if (!PtInRect(where, &bild->Iconrechtecke[i])) continue;
        if (Iconklick(bild, bild->Iconrechtecke[i], i == 0 ? kVorherigesicon : kNaechstesicon))
            Operatornextprev(bild, i == 0 ? -1 : 1);
        // The click is used up even when the button was released outside the icon.
        return;
    }
    // The label squares of a file.
    bool label = false;
    for (SInt16 i = 0; i < 8; ++i) {
        if (!PtInRect(where, &bild->Labelrechtecke[i])) continue;
        label = true;
        // Without a valid file nothing is labelled, but the click still counts as one on a square.
        if (!Bildspecvalid(bild)) continue;
        // Square 0 removes the label; the others map to menu items 3 to 9, so square 3 asks for
        // item 5.
        const SInt32 wert = i == 0 ? 0 : PrvLabelFromMenuItem(SInt16(i + 2));
        // The shown value follows only when the file really took the label, so the bar and the
        // disk agree.
        if (originSetFileLabel(bild->Dateispec, wert) == noErr) bild->Labelwert = wert;
    }
    if (label) {
        Bildbuttonszeichnen(bild);
        return;
    }
    ControlRef control = FindControlUnderMouse(where, bild->Bildfenster, nullptr);
    if (!control) return;
    // The number stored with the control when it was made tells which slider or button it is.
    const SInt32 ref = SInt32(reinterpret_cast<intptr_t>(GetControlReference(control)));
    if (control == bild->Werkzeuggroesseregler) {
        HandleControlClick(control, where, event.modifiers, nullptr);
        // This slider changes a program-wide setting and not the image's adjustments.
        p.Editredeyesize = GetControl32BitValue(control);
        return;
    }
    // The distance from kLeisteregler is the index into Korrekturwerte, so the sliders' numbers
    // must stay consecutive and in the order of the values.
    if (ref >= kLeisteregler && ref < kLeisteregler + kKorrekturwerteanzahl) {
        const bool drehung = ref == kLeisteregler + 5;
        if (drehung) {
            // Set before the tracking starts so that redraws during the drag can show the grid; it
            // is cleared and drawn away after the release.
            bild->Ausrichtrasterzeigen = p.Operatorrotateshowgrid != 0;
            Neuzeichnen(bild);
        }
        HandleControlClick(control, where, event.modifiers, reinterpret_cast<ControlActionUPP>(bild->Korrekturaktionupp));
        // The final position is stored after the tracking, whatever the action routine did during
        // it.
        bild->Korrekturwerte[ref - kLeisteregler] = GetControl32BitValue(control);
        if (drehung) {
            bild->Ausrichtrasterzeigen = false;
            Neuzeichnen(bild);
        }
        return;
    }
    // Released outside the control: no button action is carried out.
    if (TrackControl(control, where, nullptr) == kControlNoPart) return;
    switch (ref) {
        case kLeisteanwenden:
            // The undo state has to be taken before the adjustments are worked into the pixels.
            Bildretten(bild, kApplyundo, kApplyinhalt, true);
            Applyoperator(bild);
            Invalfenster(bild->Bildfenster);
            break;
        case kLeistevorschau:
            p.Editfullscreenpreview = GetControl32BitValue(control) ? 1 : 0;
            SetControl32BitValue(control, p.Editfullscreenpreview);
            Neuzeichnen(bild);
            break;
        case kLeistezurueck:
            Operatorzuruecksetzen(bild);
            // The remembered values are overwritten too, so recalling them afterwards gives the
            // neutral values. The assignment mirrors the order in Gemerkt, with the seventh again
            // in Operatorcurval7.
            p.Operatorval1 = bild->Korrekturwerte[0];
            p.Operatorval2 = bild->Korrekturwerte[1];
            p.Operatorval3 = bild->Korrekturwerte[2];
            p.Operatorval4 = bild->Korrekturwerte[3];
            p.Operatorval5 = bild->Korrekturwerte[4];
            p.Operatorval6 = bild->Korrekturwerte[5];
            p.Operatorcurval7 = bild->Korrekturwerte[6];
            if (p.Editfullscreenpreview) Neuzeichnen(bild);
            break;
        case kLeisteabrufen:
            // Values first, sliders second: Reglersetzen reads what was just stored.
            Gemerkt(bild->Korrekturwerte);
            Reglersetzen(bild);
            if (p.Editfullscreenpreview) Neuzeichnen(bild);
            break;
        case kLeisteoptionen: Operatoroptionen(bild); break;
        case kLeistesichern: Operatorsichern(bild, 1); break;
        case kLeisteloeschen: {
            // The paths and the spec are taken before moving on, because afterwards the record
            // describes the next image.
            const std::string pfad = Pfad(bild->Dateispec);
            const std::vector<std::string> seiten = Seitendateien(pfad);
            const FSSpec datei = bild->Dateispec;
            Operatornextprev(bild, 1);
            // The files go only when the window moved on to another one.
            if (bild->Dateispec.parID == datei.parID && bild->Dateispec.name == datei.name) break;
            for (const std::string& s : seiten) {
                FSSpec seite{};
                // A side file that no longer exists gives an error here and is passed over.
                if (PathToSpec(s, seite) == noErr) ItemInDenPapierkorb(seite);
            }
            Diagnosezeileausgeben("Trashing: " + pv::text::MacRomanToUtf8(datei.name.str()));
            ItemInDenPapierkorb(datei);
            break;
        }
        default: break;
    }
}
