// The folder tree of the browser window's left pane: mount points, the
// folders on the desktop and the special last row; rows open to their
// subfolders, the shown folder's row highlighted and the tree opened along
// the path to it.
#include "browser/FolderTree.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "bridges/PrvControls.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/IconPreviews.h"
#include "foundation/Messages.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "windows/ScrollBars.h"

namespace fs = std::filesystem;
using TreeZeile = Browserrec::Ordnerzeile;

namespace {

// Reads a preference through a member pointer. While the parameter record does not exist each
// preference counts as off, so callers need no null check.
bool TreePref(SInt32 Parameterrec::*field) { return G_origingParameterPtr && G_origingParameterPtr->*field != 0; }

// Takes left, top, right, bottom, while Rect stores top, left, bottom, right. Values are cut to 16
// bits, so coordinates have to fit SInt16.
Rect TreeBox(SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// The path is worked out anew from the directory ID, as rows store no path of their own. An empty
// result means the ID no longer leads to a folder; callers skip such a row or report fnfErr.
std::string Zeilenpfad(const TreeZeile& z) {
    std::string pfad;
    if (pv::files::DirIDToPath(z.Dirid, pfad) != noErr) return {};
    return pfad;
}

// Fills in only the ID, volume and FSSpec; name, level and kind are the caller's job. On false the
// row is untouched.
bool Zeilefuerpfad(const std::string& pfad, TreeZeile& z) {
    SInt32 id = 0;
    if (pv::files::PathToDirID(pfad, id) != noErr) return false;
    z.Dirid = id;
    z.Vrefnum = kPVVolumeRefNum;
    pv::files::PathToSpec(pfad, z.Spec);
    return true;
}

// Natural order, case folded: runs of digits compare by value.
bool NameVor(const std::string& a, const std::string& b) {
    // Two indexes, because equal numbers can differ in length: "a007" and "a7" move them by
    // different amounts.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // unsigned char matters: the bytes of UTF-8 names above 127 would be negative as plain
        // char, which isdigit and tolower do not accept.
        const unsigned char ca = a[i], cb = b[j];
        if (std::isdigit(ca) && std::isdigit(cb)) {
            size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            const std::string na = a.substr(i, ie - i), nb = b.substr(j, je - j);
            // With leading zeros dropped, the longer run is the larger number and equal lengths
            // compare as text, so no run is too long for an integer. "Bild 9" comes before "Bild
            // 10" since 1 digit is fewer than 2; "000" becomes empty and sorts before "1".
            const size_t za = na.find_first_not_of('0'), zb = nb.find_first_not_of('0');
            const std::string va = za == std::string::npos ? "" : na.substr(za);
            const std::string vb = zb == std::string::npos ? "" : nb.substr(zb);
            if (va.size() != vb.size()) return va.size() < vb.size();
            if (va != vb) return va < vb;
            // Equal values step over both runs, so "a01" and "a1" are still undecided here and the
            // text behind the numbers decides.
            i = ie;
            j = je;
            continue;
        }
        const int la = std::tolower(ca), lb = std::tolower(cb);
        if (la != lb) return la < lb;
        ++i;
        ++j;
    }
    // One name is used up: the one with less left comes first, "a" before "a b". Names that differ
    // only in case or leading zeros give false both ways, which std::sort takes as equal.
    return a.size() - i < b.size() - j;
}

// Whether a folder item is shown in the tree.
bool Sichtbarerordner(const fs::directory_entry& eintrag) {
    std::error_code fehler;
    const std::string name = eintrag.path().filename().string();
    const bool versteckt = name.empty() || name[0] == '.' || name == "Desktop Folder" || name == "Trash" ||
                           name == "Temporary Items";
    if (versteckt && !TreePref(&Parameterrec::Browsershowhiddenfiles)) return false;
    // Links have to be tested before the return below, because is_directory follows them and a
    // link to a folder would count as a folder.
    if (eintrag.is_symlink(fehler) && TreePref(&Parameterrec::Browserignorealiasinfolderlist)) return false;
    return eintrag.is_directory(fehler);
}

// The visible subfolders of a folder, in name order (mode 2: stops at the first).
std::vector<std::string> Unterordner(const std::string& pfad, bool nureiner) {
    // A folder that cannot be opened gives an empty list, the same as one without subfolders. With
    // nureiner the single name is whichever the directory delivers first, not the lowest; it only
    // answers whether there is one.
    std::vector<std::string> namen;
    std::error_code fehler;
    fs::directory_iterator it(pfad, fs::directory_options::skip_permission_denied, fehler);
    // Errors go into the error code instead of being thrown; one in mid-listing ends the loop and
    // keeps the names found so far.
    for (; !fehler && it != fs::directory_iterator(); it.increment(fehler)) {
        if (!Sichtbarerordner(*it)) continue;
        namen.push_back(it->path().filename().string());
        if (nureiner) break;
    }
    std::sort(namen.begin(), namen.end(), NameVor);
    return namen;
}

// Mount points of real file systems: the root first, then removable and
// other mounted volumes.
std::vector<std::string> Mountpunkte() {
    // The root is entered before the table is read, so the tree has a top row even when the table
    // cannot be opened.
    std::vector<std::string> punkte{"/"};
    std::ifstream mounts("/proc/self/mounts");
    std::string zeile;
    static const std::vector<std::string> virtuell{"proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "cgroup",
                                                   "cgroup2", "securityfs", "pstore", "debugfs", "tracefs",
                                                   "mqueue", "hugetlbfs", "fusectl", "configfs", "binfmt_misc",
                                                   "autofs", "bpf", "overlay", "nsfs", "rpc_pipefs", "efivarfs"};
    while (std::getline(mounts, zeile)) {
        // The first three fields of a line are device, mount point and type. Splitting at blanks
        // works because blanks inside a field are written as escapes.
        std::istringstream s(zeile);
        std::string geraet, punkt, typ;
        s >> geraet >> punkt >> typ;
        if (punkt.empty() || punkt == "/" || std::find(virtuell.begin(), virtuell.end(), typ) != virtuell.end()) continue;
        // rfind(text, 0) == 0 tests for a prefix. Of the mounts below /run only those in
        // /run/media get through, where removable volumes are mounted.
        if (punkt.rfind("/proc", 0) == 0 || punkt.rfind("/sys", 0) == 0 || punkt.rfind("/dev", 0) == 0 ||
            (punkt.rfind("/run", 0) == 0 && punkt.rfind("/run/media", 0) != 0) || punkt.rfind("/boot", 0) == 0 ||
            punkt.rfind("/etc", 0) == 0)
            continue;
        // Octal escapes of the mount table (\040 for a blank).
        std::string klar;
        for (size_t i = 0; i < punkt.size(); ++i) {
            if (punkt[i] == '\\' && i + 3 < punkt.size() && std::isdigit(static_cast<unsigned char>(punkt[i + 1]))) {
                // For "usb\040disk" the digits "040" read in base 8 give 32, a blank. Adding 3
                // here and 1 in the loop passes all four characters.
                klar += char(std::stoi(punkt.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                klar += punkt[i];
            }
        }
        std::error_code fehler;
        // Keeps out mounts on single files and mount points that cannot be reached, and lists a
        // point mounted over twice only once.
        if (fs::is_directory(klar, fehler) && std::find(punkte.begin(), punkte.end(), klar) == punkte.end())
            punkte.push_back(klar);
    }
    return punkte;
}

// The row's children run from index + 1 while their level is deeper.
size_t Kinderende(const std::vector<TreeZeile>& zeilen, size_t index) {
    // Rows lie in tree order, each parent directly before its descendants, so a subtree is one
    // unbroken range. With levels 0, 1, 2, 1, 0 the children of row 0 end at 4 and those of row 1
    // at 3; a closed row gives index + 1.
    size_t k = index + 1;
    while (k < zeilen.size() && zeilen[k].Ebene > zeilen[index].Ebene) ++k;
    return k;
}

// Being open is not stored anywhere: a row is open when the next one lies deeper. A folder without
// listed subfolders therefore never counts as open.
bool TreeOffen(const std::vector<TreeZeile>& zeilen, size_t index) {
    return index + 1 < zeilen.size() && zeilen[index + 1].Ebene > zeilen[index].Ebene;
}

// The special row carries volume 0 and ID 0 and must not match a browser whose folder fields are 0
// as well.
bool TreeAktuell(const Browserrec& b, const TreeZeile& z) {
    return !z.Sonderzeile && z.Vrefnum == b.Ordnervol && z.Dirid == b.Ordnerid;
}

// The one handle that Browserordnerhdlholen fills and hands out, and the only one
// Browserordnerspec accepts.
Handle& Trefferhandle() {
    static Handle h = nullptr;
    return h;
}

}  // namespace

namespace pv::browser {

// Reads a row's subfolders: mode 2 only finds out whether it has any; modes
// 0 and 1 insert rows for them after the row (1 skips names already there).
OSErr Unterordnereinlesen(Browserrec& b, size_t anker, SInt32 modus, bool& hatunterordner) {
    auto& zeilen = b.Ordnerzeilen;
    // Both error returns leave hatunterordner as it was, so callers set it to false beforehand.
    if (anker >= zeilen.size()) return paramErr;
    const std::string pfad = Zeilenpfad(zeilen[anker]);
    if (pfad.empty()) return fnfErr;
    const std::vector<std::string> namen = Unterordner(pfad, modus == 2);
    hatunterordner = !namen.empty();
    if (modus == 2) return noErr;
    // Inserting may move the vector's storage, so the level is copied and the row is addressed by
    // index. The index stays right because new rows go in behind the anchor.
    const SInt32 ebene = zeilen[anker].Ebene + 1;
    std::vector<std::string> vorhanden;
    if (modus == 1)
        for (size_t k = anker + 1; k < Kinderende(zeilen, anker); ++k)
            if (zeilen[k].Ebene == ebene) vorhanden.push_back(zeilen[k].Anzeigename);
    // Mode 0 compares with nothing, so it suits closed rows only; on an open one each subfolder
    // would appear twice.
    for (const std::string& name : namen) {
        if (std::find(vorhanden.begin(), vorhanden.end(), name) != vorhanden.end()) continue;
        // The root already ends in a slash: "/" and "home" give "/home", any other path needs the
        // slash added.
        Ordnerzeileeinfuegen(b, anker, pfad == "/" ? "/" + name : pfad + "/" + name, 1, 0);
    }
    return noErr;
}

// Adds one child row below the anchor. False, with the list unchanged, when the anchor is out of
// range or the path gets no directory ID.
bool Ordnerzeileeinfuegen(Browserrec& b, std::size_t anker, const std::string& pfad, SInt32 art, SInt32 etikett) {
    auto& zeilen = b.Ordnerzeilen;
    if (anker >= zeilen.size()) return false;
    TreeZeile neu;
    if (!Zeilefuerpfad(pfad, neu)) return false;
    neu.Anzeigename = fs::path(pfad).filename().string();
    neu.Ebene = zeilen[anker].Ebene + 1;
    neu.Art = art;
    neu.Etikett = etikett;
    // In name order among the row's direct children: before the first child
    // that does not sort lower, past the open rows of the children before.
    size_t k = anker + 1;
    const size_t ende = Kinderende(zeilen, anker);
    while (k < ende) {
        // Example: below the anchor lie "a", its child "x" and "c", and "b" is to go in. "a" sorts
        // lower, "x" is on another level and is passed over, "c" stops the search, so "b" lands
        // behind the whole subtree of "a".
        if (zeilen[k].Ebene == neu.Ebene && !NameVor(zeilen[k].Anzeigename, neu.Anzeigename)) break;
        ++k;
    }
    // Rows from k on move down by one, and references to single rows held across this call become
    // invalid.
    zeilen.insert(zeilen.begin() + SInt64(k), neu);
    return true;
}

// Builds top-level rows only. Whatever was open is gone afterwards, so Browserrefreshfolderliste
// calls Ordnerpfadoeffnen next.
void Ordnerlisteaufbauen(Browserrec& b) {
    auto& zeilen = b.Ordnerzeilen;
    zeilen.clear();
    for (const std::string& punkt : Mountpunkte()) {
        TreeZeile z;
        if (!Zeilefuerpfad(punkt, z)) continue;
        z.Anzeigename = punkt == "/" ? "/" : fs::path(punkt).filename().string();
        z.Art = 4;
        // Mount points get their triangle unread, and being marked as read they are left alone by
        // Blisteidle until Browserinvalordner clears the mark.
        z.Hatunterordner = z.Gelesen = 1;
        std::error_code fehler;
        const auto rechte = fs::status(punkt, fehler).permissions();
        // Looks at the owner's write bit alone. If the status cannot be read the permissions are
        // "unknown", which has all bits set, and the row is not locked.
        z.Gesperrt = (rechte & fs::perms::owner_write) == fs::perms::none ? 1 : 0;
        zeilen.push_back(z);
    }
    if (TreePref(&Parameterrec::Browsershowfoldersondesktop)) {
        const char* home = std::getenv("HOME");
        // Without HOME this becomes "/Desktop"; if there is no such folder, Unterordner returns
        // nothing and no rows are added.
        const std::string desktop = std::string(home ? home : "") + "/Desktop";
        for (const std::string& name : Unterordner(desktop, false)) {
            TreeZeile z;
            if (!Zeilefuerpfad(desktop + "/" + name, z)) continue;
            z.Anzeigename = name;
            z.Art = 1;
            zeilen.push_back(z);
        }
    }
    // The special row has no folder behind it. Marked as read, it keeps Blisteidle from looking up
    // ID 0, and that ID also makes Browserordnerspec return false for it.
    TreeZeile sonder;
    Str255 text;
    Stringholen(963, text);
    sonder.Anzeigename = text.str();
    sonder.Art = 7;
    sonder.Gelesen = 1;
    sonder.Sonderzeile = true;
    sonder.Vrefnum = 0;
    sonder.Dirid = 0;
    zeilen.push_back(sonder);
}

// Opens the tree row by row down to the given folder. Without a path for the ID, or a top-level
// row holding it, the list stays as it is.
void Ordnerpfadoeffnen(Browserrec& b, SInt32 dirID) {
    std::string ziel;
    if (pv::files::DirIDToPath(dirID, ziel) != noErr) return;
    auto& zeilen = b.Ordnerzeilen;
    // The deepest top-level row that holds the folder.
    size_t anker = zeilen.size();
    std::string ankerpfad;
    for (size_t i = 0; i < zeilen.size(); ++i) {
        if (zeilen[i].Ebene != 0 || zeilen[i].Sonderzeile) continue;
        const std::string p = Zeilenpfad(zeilen[i]);
        if (p.empty()) continue;
        // The added slash keeps the row "/media/usb" from claiming "/media/usb2". The root holds
        // everything and needs no comparison.
        const bool enthaelt = ziel == p || (p == "/" ? true : ziel.rfind(p + "/", 0) == 0);
        // The longest path wins: for "/media/usb/a" both "/" and "/media/usb" fit, and the tree
        // opens below the volume's own row.
        if (enthaelt && (anker == zeilen.size() || p.size() > ankerpfad.size())) {
            anker = i;
            ankerpfad = p;
        }
    }
    if (anker == zeilen.size()) return;
    // "/media/usb/a/b" seen from "/media/usb" leaves the parts "a" and "b". The anchor itself
    // gives "." and no parts, so only its own row is opened.
    fs::path rest = fs::path(ziel).lexically_relative(ankerpfad);
    size_t jetzt = anker;
    std::vector<std::string> teile;
    if (rest != ".")
        for (const auto& teil : rest) teile.push_back(teil.string());
    // Each round opens the current row and then looks for the next part among its children. The
    // round after the last part opens the target folder itself before leaving.
    for (size_t stufe = 0;; ++stufe) {
        bool hat = false;
        // Rows already open are not read again, since mode 0 would double their children.
        if (!TreeOffen(zeilen, jetzt)) Unterordnereinlesen(b, jetzt, 0, hat);
        zeilen[jetzt].Gelesen = 1;
        zeilen[jetzt].Hatunterordner = TreeOffen(zeilen, jetzt) ? 1 : 0;
        if (stufe >= teile.size()) break;
        size_t gefunden = zeilen.size();
        for (size_t k = jetzt + 1; k < Kinderende(zeilen, jetzt); ++k)
            if (zeilen[k].Ebene == zeilen[jetzt].Ebene + 1 && zeilen[k].Anzeigename == teile[stufe]) {
                gefunden = k;
                break;
            }
        // A part may have no row, for instance a hidden folder while those are not shown. The tree
        // then stays open down to the last one found.
        if (gefunden == zeilen.size()) break;
        jetzt = gefunden;
    }
}

namespace {
// Reads the subfolder rows of row i in below it and marks the row read;
// true when rows were added.
bool Unterordnereinfuegen(Browserrec& b, size_t i) {
    auto& zeilen = b.Ordnerzeilen;
    bool hat = false;
    // The change is measured by the row count, not by hat: subfolders may exist without a single
    // row having been inserted for them.
    const size_t vorher = zeilen.size();
    Unterordnereinlesen(b, i, 0, hat);
    zeilen[i].Hatunterordner = hat ? 1 : 0;
    zeilen[i].Gelesen = 1;
    return zeilen.size() != vorher;
}
}  // namespace

// Opens or closes the row of the shown folder. True only when rows were added or removed; drawing
// is left to the caller.
bool Blisteaufzuklappen(Browserrec& b, bool auf) {
    auto& zeilen = b.Ordnerzeilen;
    size_t i = 0;
    while (i < zeilen.size() && !TreeAktuell(b, zeilen[i])) ++i;
    if (i == zeilen.size() || zeilen[i].Hatunterordner == 0) return false;
    if (!auf) {
        if (!TreeOffen(zeilen, i)) return false;
        // Removes all deeper levels at once, so opening the row again shows only its direct
        // children.
        zeilen.erase(zeilen.begin() + SInt64(i) + 1, zeilen.begin() + SInt64(Kinderende(zeilen, i)));
        const SInt32 letzte = std::max<SInt32>(0, SInt32(zeilen.size()) - 1);
        // The list may now be shorter than the scroll position: with row 30 on top and 20 rows
        // left, the top row becomes 19.
        b.Ersteordnerzeile = std::min(b.Ersteordnerzeile, letzte);
        return true;
    }
    if (i + 1 >= zeilen.size() || TreeOffen(zeilen, i)) return false;
    return Unterordnereinfuegen(b, i);
}

// Unlike Blisteaufzuklappen this ignores Hatunterordner, so a row noted as empty is read again and
// a subfolder made since then is found.
bool Blisteunterordnerzeigen(Browserrec& b) {
    auto& zeilen = b.Ordnerzeilen;
    size_t i = 0;
    while (i < zeilen.size() && !TreeAktuell(b, zeilen[i])) ++i;
    if (i == zeilen.size() || TreeOffen(zeilen, i)) return false;
    return Unterordnereinfuegen(b, i);
}

void Blisteidle() {
    // At most ten rows are looked up per call, counted over all windows together, which bounds the
    // disk access of one idle pass. Rows already read cost nothing, and the rest wait for the next
    // call.
    SInt32 rest = 10;
    // The record G_anfbrowserptr points to is only the head of the list; browsers start with its
    // successor.
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b && rest > 0; b = b->Naechstes) {
        if (b->Listebreite <= 0) continue;
        // The list is drawn once for all the rows this pass changed.
        bool geaendert = false;
        for (size_t i = 0; i < b->Ordnerzeilen.size() && rest > 0; ++i) {
            if (b->Ordnerzeilen[i].Gelesen) continue;
            --rest;
            const SInt32 vorher = b->Ordnerzeilen[i].Hatunterordner;
            bool hat = false;
            Unterordnereinlesen(*b, i, 2, hat);
            b->Ordnerzeilen[i].Hatunterordner = hat ? 1 : 0;
            b->Ordnerzeilen[i].Gelesen = 1;
            // The flag is the same as before and the row is open: mode 1 adds the subfolders that
            // have no row yet. Rows of vanished folders are not removed here; Browserinvalordner
            // does that.
            if (b->Ordnerzeilen[i].Hatunterordner == vorher && TreeOffen(b->Ordnerzeilen, i)) {
                Unterordnereinlesen(*b, i, 1, hat);
                geaendert = true;
            } else if (b->Ordnerzeilen[i].Hatunterordner != vorher) {
                // Only the flag changed, so the triangle has to appear or go.
                geaendert = true;
            }
        }
        if (geaendert) Redrawbliste(b);
    }
}

}  // namespace pv::browser

SInt32 Blistehoehe(Browserrec*, SInt32& grundlinie) {
    Browsersetfontandsize();
    FontInfo info{};
    GetFontInfo(&info);
    const SInt32 text = info.ascent + info.descent;
    // At least 16 pixels for the icon, plus 2. With ascent 12 and descent 3 the text is 15 high,
    // the row 18, and the baseline lies at 12 + 3 / 2 = 13.
    const SInt32 hoehe = (text > 15 ? text : 16) + 2;
    grundlinie = info.ascent + (hoehe - text) / 2;
    // Font and size go back to 0 and 12 after measuring, so whoever draws names next has to set
    // the browser font again.
    TextFont(0);
    TextSize(12);
    return hoehe;
}

void Browserrefreshfolderliste(Browserrec* browser) {
    if (!browser) return;
    pv::browser::Ordnerlisteaufbauen(*browser);
    pv::browser::Ordnerpfadoeffnen(*browser, browser->Ordnerid);
    // Without a window the rows are still rebuilt; only the drawing is left out.
    if (!browser->Browserfenster) return;
    Rect liste{}, items{}, fav{};
    Listerectholen(browser, liste);
    Itemrectholen(browser, items);
    Favoriterectholen(browser, fav);
    Browsercontrolszeichnen(browser, IsWindowActive(browser->Browserfenster), liste, items, fav);
    InvalWindowRect(browser->Browserfenster, &liste);
}

// Besides drawing, this stores the name, icon and triangle rectangles in the row, so they match
// what was last drawn. The position counts from the first shown row, zeile from the start of the
// list.
void Drawblisteitem(Browserrec* b, SInt32 zeile, SInt32 h, SInt32 grundlinie, bool aktuell, SInt32 position,
                    bool nurdreieckundicon) {
    if (!b || zeile < 0 || zeile >= SInt32(b->Ordnerzeilen.size())) return;
    TreeZeile& z = b->Ordnerzeilen[size_t(zeile)];
    Rect liste{};
    Listerectholen(b, liste);
    const SInt32 y = liste.top + position * h;
    if (liste.bottom - liste.top < (position - 1) * h) return;
    // Each level moves the row in by 16 pixels, less the horizontal scroll. Level 2 scrolled by 10
    // gives 22: triangle from 23, icon from 35, name from 53.
    const SInt32 einzug = 16 * z.Ebene - b->Listeoffset;
    const SInt32 x = einzug + 31;
    if (!nurdreieckundicon) {
        // The name needs more than 5 pixels besides the 16 kept free at the right.
        if (b->Listebreite - x - 16 > 5) {
            Browserlisteeraserect(TreeBox(liste.left, y, liste.right, y + h), aktuell);
            z.Namerect = TreeBox(x, y + 3, liste.right - 1, y + h);
            Browsersetfontandsize();
            if (aktuell && !TreePref(&Parameterrec::Browserusecustomcolor)) {
                const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
                RGBForeColor(&weiss);
            }
            const Str255 name(z.Anzeigename);
            PrvDrawUTF8StringTruncated(name, &z.Namerect, 0);
            Browserlisteundtextfarbesetzen();
            (void)grundlinie;
        } else {
            // An empty rectangle contains no point, so a name that is not drawn leaves no old area
            // behind.
            z.Namerect = Rect{};
        }
    }
    const SInt32 mitte = y + (h - 16) / 2;
    z.Iconrect = TreeBox(einzug + 13, mitte, einzug + 29, mitte + 16);
    Browsericonausgeben(SInt16(z.Ebene == 0 && z.Art == 4 ? -3995 : -3999), z.Iconrect, false);
    const Rect dreieck = TreeBox(einzug + 1, y + (h - 11) / 2, einzug + 13, y + (h - 11) / 2 + 12);
    if (z.Hatunterordner == 1) {
        z.Dreieckrect = dreieck;
        const bool offen = TreeOffen(b->Ordnerzeilen, size_t(zeile));
        const RGBColor grau{0x5555, 0x5555, 0x5555};
        RGBForeColor(&grau);
        // Five lines shrinking by one pixel at each end, 9, 7, 5, 3 and 1 long, form the triangle:
        // pointing down when open, right when closed.
        for (SInt16 k = 0; k < 5; ++k) {
            if (offen) {
                MoveTo(SInt16(dreieck.left + 1 + k), SInt16(dreieck.top + 3 + k));
                LineTo(SInt16(dreieck.left + 9 - k), SInt16(dreieck.top + 3 + k));
            } else {
                MoveTo(SInt16(dreieck.left + 3 + k), SInt16(dreieck.top + 1 + k));
                LineTo(SInt16(dreieck.left + 3 + k), SInt16(dreieck.top + 9 - k));
            }
        }
        Browserlisteundtextfarbesetzen();
    } else if (!nurdreieckundicon) {
        z.Dreieckrect = Rect{};
    } else {
        // When only triangle and icon are drawn the row was not erased before, so an old triangle
        // has to be wiped here.
        Browserlisteeraserect(dreieck, aktuell);
    }
}

void Redrawbliste(Browserrec* b) {
    if (!b || !b->Browserfenster || b->Listebreite == 0) return;
    GrafPtr alt = nullptr;
    // Port and clip are saved first and put back at the end, so drawing the list does not disturb
    // whoever was drawing in another port.
    GetPort(&alt);
    SetPortWindowPort(b->Browserfenster);
    Rect liste{};
    Listerectholen(b, liste);
    RgnHandle clip = NewRgn();
    if (clip) GetClip(clip);
    ClipRect(&liste);
    Browserlisteundtextfarbesetzen();
    Browserlisteeraserect(liste, false);
    SInt32 grundlinie = 0;
    const SInt32 h = Blistehoehe(b, grundlinie);
    // The lines lie on the last pixel row of each list row and go on past the last folder, so the
    // empty part is ruled too.
    for (SInt32 y = liste.top + h - 1; y <= liste.bottom + h; y += h)
        Browserseparatoreraserect(TreeBox(liste.left, y, b->Listebreite - 16, y + 1));
    const SInt32 erste = std::max<SInt32>(0, b->Ersteordnerzeile);
    for (SInt32 i = erste; i < SInt32(b->Ordnerzeilen.size()); ++i) {
        const SInt32 v = i - erste;
        if (liste.top + v * h >= liste.bottom) break;
        Drawblisteitem(b, i, h, grundlinie, TreeAktuell(*b, b->Ordnerzeilen[size_t(i)]), v, false);
    }
    Browserstandardfarbesetzen();
    if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
    }
    SetPort(alt);
}

// Gives the list's visible width and the width its widest row needs. Both are 0 when the list is
// not shown.
void Blistegetcurandmaxwidth(Browserrec* b, SInt32& sichtbar, SInt32& breiteste) {
    sichtbar = breiteste = 0;
    if (!b || b->Listebreite == 0) return;
    Rect liste{};
    Listerectholen(b, liste);
    sichtbar = liste.right - liste.left;
    Browsersetfontandsize();
    // 36 is the 31 pixels before a level 0 name plus 5 behind it. A 100 pixel name on level 3
    // needs 100 + 48 + 36 = 184; the scroll offset plays no part.
    for (const TreeZeile& z : b->Ordnerzeilen)
        breiteste = std::max<SInt32>(breiteste, StringWidth(Str255(z.Anzeigename)) + 16 * z.Ebene + 36);
    TextFont(0);
    TextSize(12);
}

void Browserblisteautoscroll(Browserrec* b) {
    if (!b || b->Listebreite == 0) return;
    // The folder can have two rows, as a desktop folder at the top and again below its parent; the
    // last one is scrolled to.
    SInt32 n = -1;
    for (SInt32 i = 0; i < SInt32(b->Ordnerzeilen.size()); ++i)
        if (TreeAktuell(*b, b->Ordnerzeilen[size_t(i)])) n = i;
    if (n < 0) return;
    const TreeZeile& z = b->Ordnerzeilen[size_t(n)];
    Rect liste{};
    Listerectholen(b, liste);
    const SInt32 hmax = b->Listehschieber ? GetControl32BitMaximum(b->Listehschieber) : 0;
    // Scrolls sideways only when the bar has a range and the name, as last drawn, runs out at the
    // right or the row's indent is hidden at the left.
    if (hmax > 0 && (z.Namerect.right + 5 > liste.right || 16 * z.Ebene < b->Listeoffset)) {
        b->Listeoffset = std::min<SInt32>(16 * z.Ebene, hmax);
        SetControl32BitValue(b->Listehschieber, b->Listeoffset);
    }
    SInt32 grundlinie = 0;
    // The lower bound of 1 keeps the division below from dividing by zero.
    const SInt32 h = std::max<SInt32>(1, Blistehoehe(b, grundlinie));
    const SInt32 sichtbar = std::max<SInt32>(1, (liste.bottom - liste.top) / h);
    const SInt32 vmax = b->Listeschieber ? GetControl32BitMaximum(b->Listeschieber) : SInt32(b->Ordnerzeilen.size());
    // A row above the view becomes the top one, a row below it the last full one: with 10 visible
    // rows, row 25 puts row 16 on top, as far as the bar's maximum allows.
    if (n < b->Ersteordnerzeile) b->Ersteordnerzeile = n;
    else if (n >= b->Ersteordnerzeile + sichtbar) b->Ersteordnerzeile = std::min<SInt32>(n - sichtbar + 1, std::max<SInt32>(0, vmax));
    if (b->Listeschieber) SetControl32BitValue(b->Listeschieber, b->Ersteordnerzeile);
    Redrawbliste(b);
}

void Browserlistescrollen(Browserrec* b, SInt32 delta) {
    if (!b || !b->Browserfenster || delta == 0) return;
    const SInt32 maximum = b->Listeschieber ? GetControl32BitMaximum(b->Listeschieber) : 0;
    // Nothing is redrawn at either end. Without a scroll bar the maximum is 0, so the list can
    // only go back to the top.
    if ((delta < 0 && b->Ersteordnerzeile <= 0) || (delta > 0 && b->Ersteordnerzeile >= maximum)) return;
    b->Ersteordnerzeile = std::clamp<SInt32>(b->Ersteordnerzeile + delta, 0, std::max<SInt32>(0, maximum));
    if (b->Listeschieber) SetControl32BitValue(b->Listeschieber, b->Ersteordnerzeile);
    Redrawbliste(b);
    PrvFlushWindow(b->Browserfenster);
}

Handle Browserordnerhdlholen(Browserrec* b, Point lokal, bool& sonderzeile, bool& zeilenart) {
    // Both flags are cleared first, so they are valid for the caller even when nullptr comes back.
    sonderzeile = zeilenart = false;
    if (!b || b->Listebreite == 0) return nullptr;
    Rect liste{};
    Listerectholen(b, liste);
    if (!PtInRect(lokal, &liste)) return nullptr;
    SInt32 grundlinie = 0;
    const SInt32 h = std::max<SInt32>(1, Blistehoehe(b, grundlinie));
    // With the list top at 40, rows 18 high and row 5 on top, a click at 80 gives 5 + 40 / 18 =
    // row 7. The PtInRect test before keeps the difference from being negative.
    const SInt32 i = b->Ersteordnerzeile + (lokal.v - liste.top) / h;
    if (i < 0 || i >= SInt32(b->Ordnerzeilen.size())) return nullptr;
    const TreeZeile& z = b->Ordnerzeilen[size_t(i)];
    sonderzeile = z.Sonderzeile;
    zeilenart = z.Art == 8;
    // One block, reused: the folder of the row last hit.
    Handle& h2 = Trefferhandle();
    // The block stays in use for later hits: a caller must not dispose of it and has to take the
    // folder out before the next hit overwrites it.
    if (!h2) h2 = NewHandleClear(sizeof(FSSpec));
    if (!h2) return nullptr;
    // Only the copy gets the folder's own ID. The row's Spec has to keep the parent's, which
    // Browserinvalordner compares when removing.
    FSSpec spec = z.Spec;
    spec.parID = z.Dirid;  // the folder's own id, as browsers are opened
    std::memcpy(*h2, &spec, sizeof(FSSpec));
    return h2;
}

// Accepts nothing but the handle from Browserordnerhdlholen. In all other cases, and for an ID of
// 0, the result is false.
bool Browserordnerspec(Handle ordner, FSSpec& spec) {
    spec = FSSpec{};
    if (!ordner || ordner != Trefferhandle() || !*ordner) return false;
    std::memcpy(&spec, *ordner, sizeof(FSSpec));
    return spec.parID != 0;
}

// parID means two things here: the folder's own ID when its rows are to be read again, the
// parent's ID together with the name when they are to be removed.
void Browserinvalordner(const FSSpec& ordner, bool entfernen) {
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) {
        auto& zeilen = b->Ordnerzeilen;
        bool geaendert = false;
        for (size_t i = 0; i < zeilen.size();) {
            if (!entfernen) {
                // Only clears the mark; Blisteidle does the reading and redrawing later. Each row
                // of the folder is marked, as it may appear more than once.
                if (zeilen[i].Dirid == ordner.parID) zeilen[i].Gelesen = 0;
                ++i;
                continue;
            }
            if (zeilen[i].Spec.parID == ordner.parID && zeilen[i].Spec.name == ordner.name && !zeilen[i].Sonderzeile) {
                // The rows opened below go along with the folder. The index is not advanced,
                // because the next row has moved up to this place.
                zeilen.erase(zeilen.begin() + SInt64(i), zeilen.begin() + SInt64(Kinderende(zeilen, i)));
                geaendert = true;
                continue;
            }
            ++i;
        }
        if (geaendert) Redrawbliste(b);
    }
}
