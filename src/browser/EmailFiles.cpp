// Sending browser files by e-mail (see EmailFiles.h).
#include "browser/EmailFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "browser/BrowserCopy.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserOpening.h"
#include "browser/ExportSupport.h"
#include "effects/Margins.h"
#include "effects/Scaling.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Stamps.h"
#include "foundation/Strings.h"
#include "foundation/Alerts.h"
#include "platform/files/Folders.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "scripting/MailFiles.h"

namespace {

constexpr SInt16 kMaildialog = 451;
constexpr SInt16 kMailposslot = 115;
constexpr SInt16 kMailordnername = 1151;  // the folder on the desktop
// Indexes into `G_prefstrptr->str`, where recipient, subject, message text and the name of the
// last action set stay between runs. The first three are kept in Mac Roman, so they are converted
// on the way into the dialog and again on the way out.
constexpr SInt16 kMailempfaengerslot = 41, kMailbetreffslot = 42, kMailtextslot = 43, kMailaktionslot = 84;
constexpr SInt32 kMailnurordner = 11;  // no mail program: the copies stay in a folder on the desktop

// Keeps the JPEG quality within 40 to 99: 20 becomes 40, 100 becomes 99. Callers that read the
// stored setting turn an unset 0 into 80 first, because here it would become 40.
SInt32 Mailqualitaet(SInt32 q) { return std::clamp<SInt32>(q, 40, 99); }

// The mail program's popup shows the desktop's mail program (values 1 to
// 10) and the folder only (11).
SInt16 Mailprogrammeintrag(SInt32 wert) { return wert > 10 ? 2 : 1; }

// DLOG 451; false on Cancel. The action set chosen is returned in `aktion`
// (the popup's value: 1 none, n the action set n - 1).
bool Maildialog(SInt32& aktion) {
    // Without the parameters or the stored strings the dialog reports a cancel, so code that runs
    // after a true result can rely on both being there.
    Parameterrec* p = G_origingParameterPtr;
    if (!p || !G_prefstrptr) return false;
    SInt32 dummy = 0;
    // The reference falls back to a local value when there is no record of dialog positions, so
    // opening and closing the dialog work the same way in both cases.
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kMailposslot] : dummy;
    // The dialog is made invisible, filled in completely and shown only by the `ShowWindow`
    // further down.
    DialogRef d = Modalzeichnennoshow(kMaildialog, position);
    if (!d) return false;
    Itemtextutf8setzenausstring(d, 8, Str255(pv::text::MacRomanToUtf8(G_prefstrptr->str[kMailempfaengerslot].view())));
    Itemtextutf8setzenausstring(d, 9, Str255(pv::text::MacRomanToUtf8(G_prefstrptr->str[kMailbetreffslot].view())));
    Itemtextutf8setzenausstring(d, 10, Str255(pv::text::MacRomanToUtf8(G_prefstrptr->str[kMailtextslot].view())));
    Itemtextselektieren(d, 8);
    Popcontrolwertsetzen(d, 11, SInt16(std::clamp<SInt32>(p->Browseremailsize, 1, 5)));
    Popcontrolwertsetzen(d, 12, Mailprogrammeintrag(p->Browseremailsoftware));
    Controlstatussetzen(d, 13, p->Browseremaildeleteallmetadata != 0);
    Integersetzen(d, 16, Mailqualitaet(p->Browseremailquality ? p->Browseremailquality : 80));
    Controlstatussetzen(d, 17, p->Browseremailaddname != 0);
    Popupschriftundgroessesetzen(d, SInt16(p->Browseremailfont), SInt16(p->Browseremailfontsize > 0 ? p->Browseremailfontsize : 12),
                                 18, 20, 19);
    Controlstatussetzen(d, 22, p->Browseremailmarkimages != 0);
    Controlstatussetzen(d, 23, p->Browseremailtemptodesktop != 0);
    if (MenuRef menue = Popupmenuhandleholen(d, 24)) {
        Buildactionmenu(menue, true);
        const SInt16 anzahl = CountMenuItems(menue);
        // The menu has just been filled at run time, so the control's maximum must follow its item
        // count. A control does not take a value above its maximum, and the later entries could
        // not be set otherwise.
        SetControlMaximum(DialogControlHandleHolen(d, 24), anzahl);
        // The action set is remembered by its name, not its position, so it is found again after
        // sets were added or reordered. The search starts at entry 2 because entry 1 means none;
        // with an empty or vanished name the popup is left as it is.
        const Str255& gemerkt = G_prefstrptr->str[kMailaktionslot];
        for (SInt16 i = 2; i <= anzahl && !gemerkt.empty(); ++i) {
            Str255 text;
            GetMenuItemText(menue, i, text);
            if (text == gemerkt) {
                Popcontrolwertsetzen(d, 24, i);
                if (p->Miscverboseconsole) Diagnosezeileausgeben("[PV] e-mail action set: " + text.str());
                break;
            }
        }
    }
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftastenormal(d, item);
        if (item == 13 || item == 17 || item == 22 || item == 23) Checkbox(d, item);
        // The size field 19 and the size popup 20 show the same value, so a change in either one
        // is carried over to the other.
        if (item == 19) Groessemenuesetzen(d, 20, 19);
        if (item == 20) Popupmenuewertsetzen(d, 20, 19);
        if (item == 1 || item == 2) break;
    }
    // Settings are written only after OK; a cancel leaves the parameters and strings as they were.
    if (item == 1) {
        p->Browseremailfont = Popupzeichensatzholen(d, 18);
        p->Browseremailfontsize = std::clamp<SInt32>(Integerholen(d, 19), 4, 500);
        Str255 text;
        Itemtextutf8holeninstring(d, 8, text);
        G_prefstrptr->str[kMailempfaengerslot] = Str255(pv::text::Utf8ToMacRoman(text.view()));
        Itemtextutf8holeninstring(d, 9, text);
        G_prefstrptr->str[kMailbetreffslot] = Str255(pv::text::Utf8ToMacRoman(text.view()));
        Itemtextutf8holeninstring(d, 10, text);
        G_prefstrptr->str[kMailtextslot] = Str255(pv::text::Utf8ToMacRoman(text.view()));
        p->Browseremailsize = std::clamp<SInt32>(Popupcontrolwertholen(d, 11), 1, 5);
        // Only two values are ever stored: the second entry gives 11, anything else 1. An older
        // value such as 7 shows as the first entry and becomes 1 on the next OK.
        p->Browseremailsoftware = Popupcontrolwertholen(d, 12) == 2 ? kMailnurordner : 1;
        p->Browseremaildeleteallmetadata = Controlstatusholen(d, 13);
        p->Browseremailquality = Mailqualitaet(Integerholen(d, 16));
        p->Browseremailaddname = Controlstatusholen(d, 17);
        p->Browseremailmarkimages = Controlstatusholen(d, 22);
        p->Browseremailtemptodesktop = Controlstatusholen(d, 23);
        aktion = Popupcontrolwertholen(d, 24);
        // The name stays empty when no action set is chosen, and storing it then clears the one
        // remembered before.
        Str255 name;
        if (aktion >= 2)
            if (MenuRef menue = Popupmenuhandleholen(d, 24)) GetMenuItemText(menue, SInt16(aktion), name);
        G_prefstrptr->str[kMailaktionslot] = name;
    }
    ModalLoeschen(d, position);
    return item == 1;
}

// Draws a red frame around the whole image and its two diagonals.
void Mailmarkieren(Bildrec* bild) {
    GWorldPtr gw = bild->Bildgworld;
    // The pixel writes below assume four bytes per pixel, so an image of another depth is left
    // unmarked. The caller converts to 32 bits beforehand.
    if (!gw || bild->Bildtiefe != 32) return;
    // Holds the pixels in place until the function returns; the base address fetched next is valid
    // only while this lock lives.
    pv::bridges::GWorldLock sperre(gw);
    UInt8* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const std::size_t zb = std::size_t(PrvGetRowBytes(gw));
    const SInt32 b = bild->Bildbreite, h = bild->Bildhoehe;
    // Sets one pixel to pure red, leaving byte 0 of the pixel alone. Coordinates outside the image
    // are dropped, so the loops need no checks of their own.
    auto punkt = [&](SInt32 x, SInt32 y) {
        if (x < 0 || y < 0 || x >= b || y >= h) return;
        UInt8* p = basis + zb * std::size_t(y) + std::size_t(x) * 4;
        p[1] = 255;
        p[2] = p[3] = 0;
    };
    for (SInt32 x = 0; x < b; ++x) {
        punkt(x, 0);
        punkt(x, h - 1);
    }
    for (SInt32 y = 0; y < h; ++y) {
        punkt(0, y);
        punkt(b - 1, y);
    }
    // Both diagonals are stepped along the longer side, which leaves no gaps, and the scaling ends
    // exactly in the corners. With 5 x 3 pixels, i = 2 gives the centre (2, 1) and i = 4 the
    // corner (4, 2). The product is formed in 64 bits, and a 1 x 1 image skips the division by
    // zero.
    const SInt32 lang = std::max(b, h);
    for (SInt32 i = 0; i < lang; ++i) {
        const SInt32 x = lang > 1 ? SInt32(SInt64(i) * (b - 1) / (lang - 1)) : 0;
        const SInt32 y = lang > 1 ? SInt32(SInt64(i) * (h - 1) / (lang - 1)) : 0;
        punkt(x, y);
        punkt(b - 1 - x, y);
    }
}

}  // namespace

namespace pv::browserexport {

// Reads the settings the dialog has just stored, so it belongs after a confirmed dialog. Ranges
// are applied again here because the parameters may hold unset or odd values. The action set is
// passed in separately, since the parameters do not contain its number.
Mailoptionen Mailoptionenausprefs(SInt32 aktion) {
    Mailoptionen o;
    if (const Parameterrec* p = G_origingParameterPtr) {
        o.groesse = std::clamp<SInt32>(p->Browseremailsize, 1, 5);
        o.qualitaet = Mailqualitaet(p->Browseremailquality ? p->Browseremailquality : 80);
        o.name = p->Browseremailaddname != 0;
        o.schrift = SInt16(p->Browseremailfont);
        o.schriftgroesse = p->Browseremailfontsize > 0 ? p->Browseremailfontsize : 12;
        o.markieren = p->Browseremailmarkimages != 0;
        o.ohnemetadaten = p->Browseremaildeleteallmetadata != 0;
    }
    o.aktion = aktion;
    return o;
}

// The name stamped under a mailed image: the file's whole name in its own
// characters (the stamp draws a text Mac Roman cannot hold from its UTF-8
// form, cut to whole characters).
namespace {
Str255 Stempelname(const std::string& utf8) {
    bool treu = true;
    const std::string roman = pv::text::Utf8ToMacRoman(utf8, '?', &treu);
    if (treu && roman.size() <= 255) return Str255(roman);
    // The cut at 255 bytes may fall inside a character, so it moves back while the first byte left
    // out is a UTF-8 continuation byte. If a two-byte character occupies bytes 254 and 255, n
    // drops from 255 to 254 and the character is left out whole. A shorter name is not touched.
    std::size_t n = std::min<std::size_t>(utf8.size(), 255);
    while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    return Str255(utf8.substr(0, n));
}
}  // namespace

// Picks a name that is still free in the folder, or returns an empty string when none is found. It
// tests against the files on disk, so each copy must be written before the name of the next one is
// asked for.
std::string Mailname(const std::string& ordner, const std::string& quellname, bool umwandeln) {
    Str255 n(pv::text::Utf8ToMacRoman(quellname, '_'));
    In7bitasciiwandeln(n, 63, false, false);
    const std::string sieben = n.str();
    std::string basis = Ohneendung(sieben), endung = Endung(sieben);
    // The shorter base leaves room for the number: 24 characters, "_2" and ".jpg" make 30.
    if (basis.size() > 24) basis.resize(24);
    std::string erster = sieben;
    if (umwandeln) {
        // A converted copy is a JPEG file: its name is tested as it will be
        // written, so that sources differing only in their extension never
        // end as one name.
        std::string b27 = Ohneendung(sieben);
        // 27 characters and ".jpg" make 31.
        if (b27.size() > 27) b27.resize(27);
        erster = b27 + ".jpg";
        endung = "jpg";
    }
    if (!Existiert(ordner + "/" + erster)) return erster;
    // Numbering starts at 2 because the plain name counts as the first. When "Strand.png" and
    // "Strand.tif" are both converted, they become "Strand.jpg" and "Strand_2.jpg".
    for (SInt32 i = 2; i < 100000; ++i) {
        const std::string kandidat = basis + "_" + std::to_string(i) + (endung.empty() ? "" : "." + endung);
        if (!Existiert(ordner + "/" + kandidat)) return kandidat;
    }
    return {};
}

// Makes one copy ready for mailing and returns its file name without the folder, or an empty
// string on failure, which the caller takes as leaving the file out. The source is either copied
// as it is or loaded, changed and written as a JPEG file; removing metadata comes last and applies
// to both ways.
std::string Emaildateivorbereiten(const std::string& quelle, const std::string& ordner, const Mailoptionen& o) {
    std::error_code fehler;
    std::string echt = quelle;
    // Symbolic links are resolved so that the real file is copied or loaded, while the copy's name
    // and the stamp still come from the path the user chose. If resolving fails, the given path is
    // used.
    const std::filesystem::path aufgeloest = std::filesystem::canonical(quelle, fehler);
    if (!fehler) echt = aufgeloest.string();
    // Only size 5 with no name, no marking and no action set keeps the file in its own format. An
    // action value of 1 means none, hence the comparison with 1.
    const bool umwandeln = o.groesse != 5 || o.name || o.markieren || o.aktion > 1;
    const std::string name = Mailname(ordner, Dateiname(quelle), umwandeln);
    if (name.empty()) return {};
    const std::string ziel = ordner + "/" + name;
    if (!umwandeln) {
        FSSpec q{}, zielordner{};
        if (pv::files::PathToSpec(echt, q) != noErr) return {};
        SInt32 id = 0;
        if (pv::files::PathToDirID(ordner, id) != noErr) return {};
        zielordner.vRefNum = q.vRefNum;
        zielordner.parID = id;
        if (Browserdokopieren(q, zielordner, Str255(pv::text::Utf8ToMacRoman(name)), 0, 0, false) != noErr ||
            !Existiert(ziel))
            return {};
    } else {
        Bildrec* bild = Leiseladen(echt);
        if (!bild) return {};
        // The action set runs before the dimensions are read, because it may change them. Popup
        // value n stands for set n - 1.
        if (o.aktion > 1) Dobildaktionausfuehren(bild, o.aktion - 1, false, true);
        static const SInt32 kSeiten[5][2] = {{320, 240}, {640, 480}, {800, 600}, {1280, 960}, {32000, 32000}};
        const SInt32* s = kSeiten[std::clamp<SInt32>(o.groesse, 1, 5) - 1];
        // The box is turned to match the image. A 3000 x 2000 picture at size 2 gets 640 x 480;
        // the factor is the smaller of 0.213 and 0.24, which gives 640 x 427. An upright one gets
        // 480 x 640. Smaller images are never enlarged, and size 5 has a box so large that
        // ordinary images keep their dimensions.
        const bool quer = bild->Bildbreite > bild->Bildhoehe;
        const SInt32 boxb = quer ? s[0] : s[1], boxh = quer ? s[1] : s[0];
        bool ok = Auf32bitohnealpha(bild);
        if (ok && (bild->Bildbreite > boxb || bild->Bildhoehe > boxh)) {
            const double f = std::min(double(boxb) / bild->Bildbreite, double(boxh) / bild->Bildhoehe);
            const SInt32 nb = std::max<SInt32>(1, SInt32(bild->Bildbreite * f + 0.5));
            const SInt32 nh = std::max<SInt32>(1, SInt32(bild->Bildhoehe * f + 0.5));
            if (G_origingParameterPtr) G_origingParameterPtr->Editscalewithdither = 1;
            // Rounding could carry a side one pixel past the box, so both sides are limited to it
            // once more.
            Doskalieren(bild, 0, 0, std::min(nb, boxb), std::min(nh, boxh), true, false, 1, nullptr, 0, 0);
        }
        // Marking comes after scaling, which keeps the lines one pixel wide, and before the margin
        // is added, so that the frame encloses the picture and not the name.
        if (ok && o.markieren) Mailmarkieren(bild);
        if (ok && o.name) {
            // The margin follows the font size, 14 for a size of 12. It is added after scaling, so
            // a stamped copy can be larger than the chosen box.
            ok = Randanfuegenausfuehren(bild, 0, o.schriftgroesse + 2, 0, 0, false, true, false, 1);
            if (ok) {
                Stempelplatz platz;
                platz.anker = 5;
                const RGBColor schwarz{0, 0, 0}, weiss{0xFFFF, 0xFFFF, 0xFFFF};
                Texteinsetzen(bild, platz, double(o.schriftgroesse), Stempelname(Dateiname(quelle)), nullptr,
                              schwarz, weiss);
            }
        }
        ok = ok && Jpegschreiben(bild, ziel, o.qualitaet, true);
        // The loaded image belongs to this function and is released here whether or not the steps
        // before succeeded.
        Bildfreigeben(bild);
        if (!ok) {
            // A partly written file must not stay behind: it would lie among the copies and occupy
            // its name.
            std::filesystem::remove(ziel, fehler);
            return {};
        }
    }
    std::string e = Endung(name);
    for (char& c : e) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Decided by the copy's own extension, so an unconverted JPEG is included and other formats
    // are left alone.
    if (o.ohnemetadaten && (e == "JPG" || e == "JPEG")) {
        const std::string ohne = ordner + "/.pvmail" + std::to_string(TickCount()) + ".jpg";
        FSSpec q{}, t{};
        // The temporary file does not exist yet, so a "file not found" result is expected for it;
        // only a missing folder rules the step out.
        if (pv::files::PathToSpec(ziel, q) == noErr && pv::files::PathToSpec(ohne, t) != dirNFErr) {
            Jpegmetadatenwahl wahl;
            wahl.exif = wahl.iptc = wahl.profil = wahl.kommentar = wahl.xmp = wahl.adobe = wahl.andere = true;
            if (Metadatenausjpegdateientfernen(q, t, wahl) == noErr && Existiert(ohne)) std::filesystem::rename(ohne, ziel, fehler);
            // After a successful rename there is nothing left under this name; otherwise this
            // clears away the temporary file.
            std::filesystem::remove(ohne, fehler);
        }
    }
    return name;
}

// Creates the folder for the copies and returns its path, or an empty string when the system
// folder cannot be found or the temporary one cannot be made.
std::string Mailordneranlegen(bool desktop) {
    std::string basis;
    if (desktop) {
        if (pv::files::FindFolderPath(kDesktopFolderType, true, basis) != noErr) return {};
        Str255 name;
        Stringholen(kMailordnername, name);
        const std::string n = pv::text::MacRomanToUtf8(name.view());
        for (int i = 1; i <= 98; ++i) {
            const std::string p = basis + "/" + n + (i == 1 ? "" : " " + std::to_string(i));
            // Success of `mkdir` is itself the test for a free name, so a folder from an earlier
            // mailing is never reused. The first try has no number, the second ends in " 2", the
            // last in " 98". Only the user gets access.
            if (::mkdir(p.c_str(), 0700) == 0) return p;
        }
        // If none of the 98 names could be created, the copies go onto the desktop itself.
        return basis;
    }
    if (pv::files::FindFolderPath(kTemporaryFolderType, true, basis) != noErr) return {};
    std::string muster = basis + "/temp_email_folder_XXXXXX";
    // `mkdtemp` replaces the six X in place and creates the folder, so the string needs writable
    // storage and afterwards holds the real path.
    if (!::mkdtemp(muster.data())) return {};
    return muster;
}

}  // namespace pv::browserexport

// Collects the source paths, asks for the settings, creates the folder, prepares the files one
// after another and hands them to the mail script. Without a browser the single `datei` is the
// source; with one, a nonzero `art` takes the dropped items and zero the selection. Paths that
// cannot be resolved are skipped.
OSErr Browseremailfiles(Browserrec* browser, const FSSpec* datei, SInt16 art) {
    pv::browserexport::detail::Laufmerken("Browseremailfiles", art);
    using namespace pv::browserexport;
    std::vector<std::string> quellen;
    if (!browser) {
        std::string p;
        if (datei && pv::files::SpecToPath(*datei, p) == noErr) quellen.push_back(p);
    } else if (art != 0) {
        for (const Browserrec::Dropitem& d : browser->Dropliste) {
            std::string p;
            if (pv::files::SpecToPath(d.spec, p) == noErr) quellen.push_back(p);
        }
    } else {
        for (const Gewaehlt& g : Auswahl(browser, false)) quellen.push_back(g.pfad);
    }
    // With nothing to send the dialog does not appear, and this counts as success.
    if (quellen.empty()) return noErr;
    SInt32 aktion = 1;
    if (!Maildialog(aktion)) return userCanceledErr;
    const Parameterrec* p = G_origingParameterPtr;
    const SInt32 programm = p ? p->Browseremailsoftware : 1;
    // The folder-only choice always means the desktop, whatever the checkbox says, since the
    // copies are the result the user wants to find.
    const bool desktop = programm == kMailnurordner || (p && p->Browseremailtemptodesktop);
    const std::string ordner = Mailordneranlegen(desktop);
    if (ordner.empty()) {
        Systemalrtausfuehren(SInt16(ioErr), Str255(), 0);
        return ioErr;
    }
    // Read once after the dialog, so all files of one mailing get the same treatment.
    const Mailoptionen o = Mailoptionenausprefs(aktion);
    std::vector<FSSpec> vorbereitet;
    for (const std::string& q : quellen) {
        const std::string name = Emaildateivorbereiten(q, ordner, o);
        FSSpec s{};
        // A file that could not be prepared is left out and the others still go ahead.
        if (!name.empty() && pv::files::PathToSpec(ordner + "/" + name, s) == noErr) vorbereitet.push_back(s);
    }
    if (programm == kMailnurordner) return noErr;
    // The folder's path is passed along only when it is a temporary one; for a desktop folder the
    // script gets an empty string. The stored strings can be used unchecked because the dialog
    // succeeds only when they exist.
    return MailFilesWithScript(vorbereitet.data(), SInt32(vorbereitet.size()), G_prefstrptr->str[kMailempfaengerslot],
                               G_prefstrptr->str[kMailbetreffslot], G_prefstrptr->str[kMailtextslot], programm,
                               desktop ? std::string() : ordner);
}
