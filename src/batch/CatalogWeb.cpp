// Web catalogs (batch function 5): the folders, navigation images and
// background image, the linked image and thumbnail of each image, and the
// HTML of the index pages and of the page of each image.
//
// Every name and caption written into a page is escaped for its place:
// percent-escaped in href and src (so also in the script of a new window),
// entity-escaped in alt texts and captions. Without an images folder a
// thumbnail links its source file: relative to the catalog when the source
// lies inside it, else by a file URL of its folder.
#include <algorithm>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "batch/BatchFiles.h"
#include "batch/BatchFunctionFiles.h"
#include "batch/CatalogInternal.h"
#include "batch/Catalogs.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvPackage.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserOpening.h"
#include "codecs/Iptc.h"
#include "effects/Margins.h"
#include "effects/Scaling.h"
#include "fileio/FileIO.h"
#include "fileio/FormatCodes.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Menus.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SaveCodes.h"
#include "prefs/SettingsRecords.h"
#include "processing/ConvolutionFilters.h"
#include "processing/DepthChange.h"
#include "records/BatchRecords.h"
#include "records/Bildrec.h"
#include "records/Globals.h"

namespace fs = std::filesystem;

namespace {

// Builds a web catalog in one pass over the images. Webbeginnen must run first: it resets g_web
// and g_offen, sets up the folders and opens the first index page in the buffer mf->Katalogtext.
// Webbild then takes one image, gathers its values in a Bildwerte, stores the linked image and the
// thumbnail, and lets Zelleschreiben add a table cell to that buffer. Webseiteschreiben closes the
// page, writes the buffer to disk and starts the next head. Image pages run one image behind
// through g_offen, so Webschliessen has to follow the last image.
constexpr SInt32 kIndexpuffer = 1024000;
// Indices into G_prefstrptr->str, read through Kw_slot. They address stored settings, so a changed
// number would pick up another setting's text.
constexpr SInt16 kPrefstrAutor = 0, kPrefstrBeschreibung = 1, kPrefstrStichwoerter = 2, kPrefstrSprache = 3,
                 kPrefstrThumbordner = 14, kPrefstrBilderordner = 15, kPrefstrTitel = 28, kPrefstrZeichensatz = 36,
                 kPrefstrLinkvorher = 52, kPrefstrLinkattribute = 53, kPrefstrLinknachher = 54,
                 kPrefstrBildaktionen = 69, kPrefstrThumbaktionen = 83;
// Numbers handed to Stringholen by Kw_programmtext for the texts of the links and titles.
constexpr SInt16 kStrErste = 661, kStrVorige = 662, kStrNaechste = 663, kStrLetzte = 664, kStrIndex = 836,
                 kStrThumbtitel = 844, kStrBildtitel = 845;
constexpr SInt32 kWebGlattskalieren = 10;
constexpr SInt32 kSchaerfenmatrix = 201;
// The position in this array counts, not just the name: Webbeginnen derives the number of the
// source file from it, and the page writers pick the images by fixed index (0 first, 1 last, 2
// next, 3 previous, 4 up to the index).
const char* const kNavigationsnamen[5] = {"first.gif", "last.gif", "next.gif", "previous.gif", "up.gif"};

// Hands out the live settings record, not a copy, so a value changed through it is seen by other
// code reading the same record. Kw_sichern relies on this. The global pointer must be set, since
// it is dereferenced unchecked.
Parameterrec& Kw_prefs() { return *G_origingParameterPtr; }

// How a thumbnail's link opens its image: 0 a page of the image, 1 the
// image itself, 2 a new window. Pages of single images live in the images
// folder: without one the image itself opens.
SInt32 Kw_oeffnungsart() {
    const Parameterrec& p = Kw_prefs();
    // Only kind 0 depends on the folder: without one, 0 becomes 1, while 1 and 2 pass through
    // unchanged. Callers ask here instead of reading the setting, so that no link names an N.html
    // that is not written.
    return p.Cataloghtmlcreateimagesfolder == 0 && p.Cataloghtmlimageopenkind == 0 ? 1 : p.Cataloghtmlimageopenkind;
}

// The settings hold MacRoman text; it is converted here because the pages are put together in
// UTF-8. The result is not yet escaped, so callers wrap it in Htmltext unless the slot is meant to
// hold markup.
std::string Kw_slot(SInt16 n) { return pv::text::MacRomanToUtf8(G_prefstrptr->str[n].view()); }

std::string Kw_programmtext(SInt16 n) {
    Str255 s;
    Stringholen(n, s);
    return pv::text::MacRomanToUtf8(s.view());
}

std::string Kw_farbe(const RGBColor& c) {
    Str255 s;
    Rgbtohtml(c, s);
    return std::string(s.view());
}

std::string Kw_zahl(SInt64 n) { return std::to_string(n); }

// A folder name of the settings: one path component, else the default.
std::string Kw_ordnername(SInt16 slot, const char* standard) {
    const std::string name = Kw_slot(slot);
    return pv::batch::Einzelname(name) ? name : standard;
}

// The state of one run beside the batch record.
struct Webzustand {
    bool bilderordner = false;      // the images folder is in use
    bool bildnavigation = false;    // image navigation (all five images are there)
    std::string ziel;               // destination folder path
    std::string bilder;             // images folder path (the destination without one)
    std::string thumbs;             // thumbnails folder path
    std::string bildername;         // images folder name
    std::string thumbname;          // thumbnails folder name
    std::string hintergrund;        // background attribute value, empty for none
};
// State of the one run in progress, shared by the functions below. Webbeginnen replaces it as a
// whole, so nothing carries over from an earlier catalog, and two runs cannot overlap.
Webzustand g_web;

// What one image leaves for its cell and page.
struct Bildwerte {
    std::string linkname;           // W1/W2
    std::string gespeichert;        // the linked image's stored name
    std::string thumbname;
    SInt32 tw = 0, th = 0;          // fitted thumbnail size
    // Stays 0 when the linked image was copied or not stored at all; Texteschreiben then shows w
    // and h instead.
    SInt32 sw = 0, sh = 0;          // saved size of a re-saved linked image
    // Also 0 when no linked image was stored or its size could not be read; the caption then falls
    // back to dateigroesse.
    SInt64 lgroesse = 0;            // linked image's file size
    // Taken before any action or scaling, so it describes the picture as it was loaded.
    SInt32 w = 0, h = 0;            // the loaded image's size
    SInt64 dateigroesse = 0;        // the loaded file's size
    std::string caption;
    bool film = false;
    std::string quellordner;        // the source file's folder
    std::string quellname;          // the source file's name
};

// Setting 0 gives a carriage return, any other value a line feed. The page writers take their line
// ends from here, which keeps a page uniform.
std::string Zeilenende() { return Kw_prefs().Cataloglineends == 0 ? "\r" : "\n"; }

// Appends to the index page text; the buffer grows as the page needs.
bool Kw_schreiben(Mfrec* mf, std::string_view t) {
    // Without a buffer nothing can be added; Webbeginnen creates it.
    if (!mf->Katalogtext) return false;
    const Size frei = GetPtrSize(mf->Katalogtext);
    // Summed in 64 bits so that the addition cannot overflow before the limit below is checked.
    const SInt64 noetig = SInt64(mf->Katalogtextlaenge) + SInt64(t.size());
    if (noetig > frei) {
        // Doubling keeps the number of copies low when many small cells are added; a text that
        // needs more than double gets just what it needs. With 1024000 bytes and a need of
        // 1024100, the new buffer has 2048000.
        SInt64 neu = std::max<SInt64>(SInt64(frei) * 2, noetig);
        // The length is kept in an SInt32, so a larger buffer could not be described.
        if (neu > 0x7FFFFFFF) return false;
        Ptr groesser = NewPtrClear(Size(neu));
        if (!groesser) return false;
        // The old buffer is released only after the new one exists and holds its text. If the
        // allocation fails, the page so far is still intact. Other code must not keep a pointer
        // into the buffer across a call, since it can move here.
        std::memcpy(groesser, mf->Katalogtext, std::size_t(mf->Katalogtextlaenge));
        DisposePtr(mf->Katalogtext);
        mf->Katalogtext = groesser;
    }
    std::memcpy(mf->Katalogtext + mf->Katalogtextlaenge, t.data(), t.size());
    mf->Katalogtextlaenge += SInt32(t.size());
    return true;
}

// The file size of a path (0 when unknown).
SInt64 Kw_groesse(const std::string& pfad) {
    // The overload with an error code does not throw, so a missing file gives 0 and does not break
    // off the run.
    std::error_code f;
    const auto n = fs::file_size(pfad, f);
    return f ? 0 : SInt64(n);
}

// A name not yet taken in the folder: the name, then base_2.ext, base_3.ext, ...
std::string Kw_freiername(const std::string& ordner, const std::string& name) {
    std::error_code f;
    // The name is only looked up, not reserved: the file has to be written before the next name is
    // asked for in the same folder. If the lookup itself fails, exists returns false and the name
    // counts as free.
    if (!fs::exists(ordner + "/" + name, f)) return name;
    const std::string basis = pv::batch::Namensstamm(name), endung = pv::batch::Namensendung(name);
    // Counting starts at 2 because the plain name is the first of the series: with Sea.jpg and
    // Sea_2.jpg present, the result is Sea_3.jpg.
    for (SInt32 n = 2;; ++n) {
        const std::string versuch = basis + "_" + Kw_zahl(n) + endung;
        if (!fs::exists(ordner + "/" + versuch, f)) return versuch;
    }
}

// Cuts the name to the 255 bytes a Str255 can hold before In7bitasciiwandeln changes it in place.
// The result goes back without a conversion to UTF-8, which is right only as long as it is plain
// 7-bit text.
std::string Websiebenbit(const std::string& name, bool klein) {
    Str255 s(pv::text::Utf8ToMacRoman(name).substr(0, 255));
    In7bitasciiwandeln(s, 255, false, klein);
    return std::string(s.view());
}

// The action file of a name from the action menu (0 when none has it).
SInt32 Aktionsnummer(const std::string& name) {
    if (name.empty()) return 0;
    // A menu made just for this lookup: Buildactionmenu fills it, and the position of the matching
    // item yields the number. It is disposed of before returning, whether or not a name matched.
    MenuRef menu = NewMenu(0, Str255());
    if (!menu) return 0;
    Buildactionmenu(menu, true);
    SInt32 nummer = 0;
    const Str255 gesucht(pv::text::Utf8ToMacRoman(name).substr(0, 255));
    // Item 1 is skipped and item i stands for action i - 1, so a match on item 2 returns 1. That
    // leaves 0 free for "no such action". The loop ends at the first match, so of two equal names
    // the upper one counts.
    for (SInt32 i = 2; i <= CountMenuItems(menu) && nummer == 0; ++i) {
        Str255 t;
        GetMenuItemText(menu, MenuItemIndex(i), t);
        if (t == gesucht) nummer = i - 1;
    }
    DisposeMenu(menu);
    return nummer;
}

// Saves the image as `name` in `ordner` in the format of the save code: a
// finished file under a temporary name that then takes the name (replacing).
// With `abgleichen` an image with an embedded profile is written matched to
// the display's profile (the save routine's own matching), else as it is.
bool Kw_sichern(Bildrec* bild, const std::string& ordner, const std::string& name, SInt16 code, Mfrec* mf,
                bool abgleichen) {
    // The name must be a single path component, because it is appended to the folder path below
    // and must not lead out of it.
    if (!bild || !G_saveprefsptr || !pv::batch::Einzelname(name)) return false;
    FSSpec datei;
    // fnfErr is the normal answer here, since the file usually does not exist yet; any other error
    // means the place cannot be used.
    const OSErr e = pv::files::PathToSpec(ordner + "/" + name, datei);
    if (e != noErr && e != fnfErr) return false;
    if (!Speicherformatsetzen(bild, code, bild->Formatcode)) return false;
    // The catalog's own setting decides, not the one of ordinary saving.
    const SInt32 merge = Kw_prefs().Savemergeprofileintoimage;
    // The save routine takes its profile setting from the shared record, so the setting is swapped
    // for this one save and put back right after, whether or not the save worked. A return added
    // between the two assignments would leave the user's setting changed.
    Kw_prefs().Savemergeprofileintoimage = abgleichen ? 1 : 0;
    const bool ok = pv::batch::Gesichertbenennen(bild, datei, ordner + "/" + name, name, mf);
    Kw_prefs().Savemergeprofileintoimage = merge;
    return ok;
}

// ---- HTML pieces

void Kopfanfang(std::string& t, bool index) {
    // Leaves the head element open; Kopfende must follow to close it and open the body.
    const Parameterrec& p = Kw_prefs();
    const std::string z = Zeilenende();
    t += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">" + z + "<html>" + z + "<head>" + z;
    // The user's own head markup goes in unescaped, because it is meant to be HTML. A missing or
    // empty handle adds nothing.
    if (G_htmlhead && GetHandleSize(G_htmlhead) > 0) t.append(*G_htmlhead, std::size_t(GetHandleSize(G_htmlhead))) += z;
    t += "<title>" + pv::catalog::Htmltext(Kw_slot(kPrefstrTitel)) + "</title>" + z;
    t += "<meta name=\"generator\" content=\"Pixvane\">" + z;
    t += "<meta http-equiv=\"content-type\" content=\"text/html; charset=" +
         pv::catalog::Htmltext(Kw_slot(kPrefstrZeichensatz)) + "\">" + z;
    // Pages of single images stop here; the entries for robots, author, description, keywords and
    // date belong to index pages only.
    if (!index) return;
    t += std::string("<meta name=\"robots\" content=\"") + (p.Cataloghtmlallowrobots == 0 ? "noindex" : "index") +
         "\">" + z;
    if (!Kw_slot(kPrefstrAutor).empty())
        t += "<meta name=\"author\" content=\"" + pv::catalog::Htmltext(Kw_slot(kPrefstrAutor)) + "\">" + z;
    if (!Kw_slot(kPrefstrBeschreibung).empty())
        t += "<meta name=\"description\" content=\"" + pv::catalog::Htmltext(Kw_slot(kPrefstrBeschreibung)) + "\">" + z;
    if (!Kw_slot(kPrefstrStichwoerter).empty()) {
        // An empty language is filled in with "en" in the settings strings themselves, so the
        // default outlasts this page and is there for later readers of the slot.
        if (G_prefstrptr->str[kPrefstrSprache].empty()) G_prefstrptr->str[kPrefstrSprache].assign("en");
        t += "<meta name=\"keywords\" lang=\"" + pv::catalog::Htmltext(Kw_slot(kPrefstrSprache)) + "\" content=\"" +
             pv::catalog::Htmltext(Kw_slot(kPrefstrStichwoerter)) + "\">" + z;
    }
    const std::time_t jetzt = std::time(nullptr);
    std::tm tag{};
    localtime_r(&jetzt, &tag);
    char datum[16];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The zero-padded result
    // for a four-digit year takes 10 characters and fits the buffer.
    std::snprintf(datum, sizeof datum, "%04d-%02d-%02d", tag.tm_year + 1900, tag.tm_mon + 1, tag.tm_mday);
    t += std::string("<meta name=\"date\" content=\"") + datum + "\">" + z;
}

void Kopfende(std::string& t, bool mithintergrund) {
    const Parameterrec& p = Kw_prefs();
    const std::string z = Zeilenende();
    t += "</head>" + z;
    std::string b = "<body ";
    // The attribute holds a path relative to the catalog folder. It works for index pages, while a
    // page inside the images folder would resolve it against its own folder, so Bildseiteschreiben
    // passes false.
    if (mithintergrund && !g_web.hintergrund.empty()) b += "background=\"" + g_web.hintergrund + "\" ";
    b += "text=\"" + Kw_farbe(p.Catalogtextcolor) + "\" bgcolor=\"" + Kw_farbe(p.Catalogbackgroundcolor) + "\"";
    // The user's body attributes come after the text and background colors but before the link
    // colors. For this, b is moved to t early and emptied; without the clear, the final t += b
    // would write the body tag a second time.
    if (G_htmlbody && GetHandleSize(G_htmlbody) > 0) {
        t += b + " ";
        t.append(*G_htmlbody, std::size_t(GetHandleSize(G_htmlbody)));
        b.clear();
    }
    // Each link color starts with its own space, so it can follow either the colors in b or the
    // user's attributes already in t.
    if (p.Catalogaddlink != 0) b += " link=\"" + Kw_farbe(p.Catalogaddlinkcolor) + "\"";
    if (p.Cataloghtmladdalink != 0) b += " alink=\"" + Kw_farbe(p.Cataloghtmlalinkcolor) + "\"";
    if (p.Cataloghtmladdvlink != 0) b += " vlink=\"" + Kw_farbe(p.Cataloghtmlvlinkcolor) + "\"";
    t += b + ">" + z;
    // Stays open across the whole page; Seitenende closes it.
    t += "<div align=\"center\">" + z;
    if (G_htmlafterbody && GetHandleSize(G_htmlafterbody) > 0)
        t.append(*G_htmlafterbody, std::size_t(GetHandleSize(G_htmlafterbody))) += z;
}

void Seitenende(std::string& t) {
    const std::string z = Zeilenende();
    // The user's closing markup lands inside the centered div, just before it ends.
    if (G_htmlbeforebody && GetHandleSize(G_htmlbeforebody) > 0)
        t.append(*G_htmlbeforebody, std::size_t(GetHandleSize(G_htmlbeforebody))) += z;
    t += "</div>" + z + "</body>" + z + "</html>" + z;
}

// Starts an index page from nothing: the length is set back to 0, so text still in the buffer is
// overwritten. It leaves the table open for the cells of Zelleschreiben, and Webseiteschreiben
// closes it.
bool Katalogkopfschreiben(Mfrec* mf) {
    const Parameterrec& p = Kw_prefs();
    const std::string z = Zeilenende();
    std::string t;
    Kopfanfang(t, true);
    Kopfende(t, true);
    t += "<table";
    if (p.Catalogframe == 0) t += " border=\"0\"";
    t += " cellspacing=\"" + Kw_zahl(p.Cataloghtmlcellspacing) + "\">" + z;
    mf->Katalogtextlaenge = 0;
    return Kw_schreiben(mf, t);
}

// The caption lines (Katalogtexteschreiben).
void Texteschreiben(std::string& t, const std::string& eintragname, const Bildwerte& b, bool aufseite) {
    const Parameterrec& p = Kw_prefs();
    // Remembers whether any line was written, so that the closing break at the end is left out for
    // an empty caption.
    bool zeilen = false;
    if (p.Catalogsmall != 0) t += "<small>";
    if (p.Catalogshowname == 1 && (aufseite || p.Catalogshownameonlyonsubpage == 0)) {
        std::string name = b.linkname;
        // A link name containing "thumb." is not shown; the name of the batch entry takes its
        // place. This comes before the extension is cut off, so that both names are treated alike.
        if (name.find("thumb.") != std::string::npos) name = eintragname;
        if (p.Catalogwithextension == 0) name = pv::batch::Namensstamm(name);
        t += "<br>";
        if (p.Catalogwithpath == 1) t += pv::catalog::Htmltext(b.quellordner + "/");
        t += pv::catalog::Htmltext(name);
        zeilen = true;
    }
    // The caption, dimensions and file size share one switch: on an image page they may appear
    // regardless, on the index page only when they are not reserved for the image page. The name
    // has its own switch above.
    const bool andere = aufseite || p.Catalogshowotheronlyonsubpage == 0;
    if (p.Catalogwithiptccaption != 0 && !b.caption.empty() && andere) {
        t += "<br>" + pv::catalog::Htmltext(b.caption);
        zeilen = true;
    }
    if (p.Catalogshowfilesize == 1 && andere) {
        // A re-saved image may have been scaled, so its stored size is shown; for one that was
        // copied, the loaded size is also that of the file.
        const bool gesichert = b.sw > 0 && b.sh > 0;
        t += "<br>(" + Kw_zahl(gesichert ? b.sw : b.w) + "x" + Kw_zahl(gesichert ? b.sh : b.h) + ")";
        zeilen = true;
    }
    if (p.Catalogshowsize == 1 && andere) {
        Str255 s;
        const SInt64 n = b.lgroesse > 0 ? b.lgroesse : b.dateigroesse;
        // Bytesinstring gets a 32-bit number here, so sizes of 2 GB and more are capped at
        // 0x7FFFFFFF and do not turn negative.
        Bytesinstring(SInt32(std::min<SInt64>(n, 0x7FFFFFFF)), s, true);
        t += "<br>" + pv::catalog::Htmltext(pv::text::MacRomanToUtf8(s.view()));
        zeilen = true;
    }
    if (p.Catalogsmall != 0) t += "</small>";
    if (zeilen) t += "<br>";
}

// The page of one image waits for the next image: only an image that loaded
// gets a page, so the link to the next page is written only when that page
// will be there.
struct Offenebildseite {
    bool da = false;
    // A copy, because the original is a local variable of Webbild and is gone by the time the page
    // is written.
    Bildwerte b;
    std::string eintragname;
    SInt32 n = 0;
    std::string index;  // the index page that holds the image
};
// The one page that may be waiting. Zelleschreiben fills it and writes out its predecessor;
// Webschliessen writes the last one.
Offenebildseite g_offen;

// The page of one image, N.html in the images folder.
void Bildseiteschreiben(const Offenebildseite& o, bool naechster) {
    const Parameterrec& p = Kw_prefs();
    const std::string z = Zeilenende();
    const SInt32 n = o.n;
    const Bildwerte& b = o.b;
    // The page lies in the images folder, so links to the index and the navigation images below
    // carry "../" in front, while the image and neighboring pages are named directly.
    const std::string index = pv::catalog::Urlmaskiert(o.index);
    std::string t;
    Kopfanfang(t, false);
    Kopfende(t, false);
    // Used twice, above and below the image, so both bars show the same links. Previous is left
    // out on page 1, next when no later image has loaded; the link to the index is there in both
    // forms.
    auto navigation = [&] {
        if (g_web.bildnavigation) {
            const std::string* nav = nullptr;
            (void)nav;
            if (n > 1)
                t += "<a href=\"" + Kw_zahl(n - 1) + ".html\"><img src=\"../" + kNavigationsnamen[3] +
                     "\"  alt=\"previous\" border=\"0\"></a>";
            t += "<a href=\"../" + index + "\"><img src=\"../" + kNavigationsnamen[4] +
                 "\"  alt=\"index\" border=\"0\"></a>";
            if (naechster)
                t += "<a href=\"" + Kw_zahl(n + 1) + ".html\"><img src=\"../" + kNavigationsnamen[2] +
                     "\"  alt=\"next\" border=\"0\"></a>";
            t += z;
        } else {
            t += "[";
            if (n > 1)
                t += "<a href=\"" + Kw_zahl(n - 1) + ".html\">" + pv::catalog::Htmltext(Kw_programmtext(kStrVorige)) +
                     "</a> | ";
            t += "<a href=\"../" + index + "\">" + pv::catalog::Htmltext(Kw_programmtext(kStrIndex)) + "</a>";
            if (naechster)
                t += " | <a href=\"" + Kw_zahl(n + 1) + ".html\">" + pv::catalog::Htmltext(Kw_programmtext(kStrNaechste)) +
                     "</a>";
            t += "]" + z;
        }
    };
    navigation();
    if (p.Cataloghtmllinefeedafternavigation != 0) t += "<br>" + z;
    if (p.Catalognameposition != 0) Texteschreiben(t, o.eintragname, b, true);
    // With the click setting on, the image leads to the next page: from 3.html to 4.html. The last
    // page has no successor, so its image leads back to the index, as it does with the setting
    // off.
    const std::string ziel = p.Cataoghtmlclickonthumb != 0 && naechster ? Kw_zahl(n + 1) + ".html" : "../" + index;
    const std::string src = pv::catalog::Urlmaskiert(b.gespeichert);
    const std::string alt = pv::catalog::Htmltext(b.gespeichert);
    const std::string titel = pv::catalog::Htmltext(Kw_programmtext(kStrBildtitel));
    // A film is embedded and not linked, so a click on it does not lead on; the navigation bars do
    // that.
    if (b.film && Kw_oeffnungsart() == 0) {
        t += "<br><embed src=\"" + src + "\" width=\"" + Kw_zahl(b.w) + "\" height=\"" + Kw_zahl(b.h + 16) +
             "\" autoplay=\"true\"><br>";
    } else if (p.Cataloghtmlwidthkind != 0) {
        t += "<br><a href=\"" + ziel + "\"><img src=\"" + src + "\" alt=\"" + alt + "\" align=\"center\" width=\"" +
             Kw_zahl(p.Cataloghtmlwidthpercent) + "%\" border=\"0\" title=\"" + titel + "\"></a><br>";
    } else {
        t += "<br><a href=\"" + ziel + "\"><img src=\"" + src + "\" alt=\"" + alt + "\" border=\"0\" title=\"" + titel +
             "\"></a><br>";
    }
    t += z;
    if (p.Catalognameposition == 0) Texteschreiben(t, o.eintragname, b, true);
    if (p.Cataloghtmllinefeedafternavigation != 0) t += "<br>" + z;
    navigation();
    Seitenende(t);
    // An error is reported, but the run goes on: the index page still gets its cell and later
    // image pages are still written.
    const OSErr e = pv::batch::Dateischreibenundbenennen(g_web.bilder, Kw_zahl(n) + ".html", t, true);
    if (e != noErr) Systemalrtausfuehren(e, Str255(Kw_zahl(n) + ".html"), 1);
}

// The cell of one image on the index page (and its page).
bool Zelleschreiben(Mfrec* mf, const Mfdateirec& eintrag, const Bildwerte& b, SInt32 spalte, SInt32 spalten) {
    const Parameterrec& p = Kw_prefs();
    const std::string z = Zeilenende();
    const std::string tab = p.Catalogtabs != 0 ? "\t" : "";
    std::string t;
    // The caller counts columns from 0 to spalten - 1; the first opens the table row and the last
    // closes it. Katalogzeileoffen records a row in between, so that Webseiteschreiben can end one
    // that was not filled.
    if (spalte == 0) {
        const char* va = p.Cataloghtmltralign == 0 ? "top" : p.Cataloghtmltralign == 1 ? "middle" : "bottom";
        t += std::string("<tr align=\"center\" valign=\"") + va + "\">" + z;
        mf->Katalogzeileoffen = 1;
    }
    t += tab + "<td width=\"" + Kw_zahl(p.Cataloghtmlthumbwidth) + "\">";
    if (p.Catalogoneline == 0) t += z + tab;
    // 3. The link prefix: the images folder, or, without it, the source's
    // folder: relative to the catalog when it lies inside it, else its
    // file URL.
    std::string praefix;
    const bool verlinkt = p.Cataloghtmllinktoimages != 0;
    if (g_web.bilderordner) {
        // Here the linked file is the stored copy; in the branches below it is the source file
        // itself, and ziel takes its name to match.
        praefix = pv::catalog::Urlmaskiert(g_web.bildername);
    } else if (b.quellordner == g_web.ziel) {
        praefix.clear();
    } else if (b.quellordner.rfind(g_web.ziel + "/", 0) == 0) {
        praefix = pv::catalog::Urlmaskiert(b.quellordner.substr(g_web.ziel.size() + 1));
    } else {
        praefix = "file://" + pv::catalog::Urlmaskiert(b.quellordner.empty() ? "/" : b.quellordner);
        if (praefix.back() == '/') praefix.pop_back();
    }
    // An empty prefix must not bring a slash, or the link would point to the root and not to the
    // catalog folder.
    const std::string vorne = praefix.empty() ? "" : praefix + "/";
    const std::string ziel = vorne + pv::catalog::Urlmaskiert(g_web.bilderordner ? b.gespeichert : b.quellname);
    if (verlinkt) {
        // Both slots go in unescaped, as they hold markup. The attribute text stands directly
        // before href, so it needs a space at its end when it is not empty.
        t += Kw_slot(kPrefstrLinkvorher) + "<a " + Kw_slot(kPrefstrLinkattribute) + "href=\"";
        if (Kw_oeffnungsart() == 0) {
            // Katalogbildnummer has to hold this image's number already, since the same number
            // names the page file when g_offen is written later.
            t += vorne + Kw_zahl(mf->Katalogbildnummer) + ".html\"";
        } else if (Kw_oeffnungsart() == 1) {
            t += ziel + "\"";
        } else {
            std::string groesse;
            if (p.Cataloghtmlsetbounds != 0)
                groesse = p.Cataloghtmlwidthkind == 0
                              ? ", 'width=" + Kw_zahl(b.w) + ",height=" + Kw_zahl(b.h) + "'"
                              : ", 'align=center width=" + Kw_zahl(p.Cataloghtmlwidthpercent) + "%'";
            // The href stays a usable link when scripts are off; with scripts, "return false"
            // keeps the browser from also opening the image in the current window.
            t += ziel + "\" onclick=\"window.open('" + ziel + "', '_blank'" + groesse + "); return false\"";
        }
        t += ">";
    }
    if (p.Catalognameposition != 0) Texteschreiben(t, pv::batch::Eintragname(eintrag), b, false);
    // The size given is the final one of the thumbnail, including margins if Webbild added them,
    // so the browser can lay out the table before the images arrive.
    t += "<img src=\"" + pv::catalog::Urlmaskiert(g_web.thumbname) + "/" + pv::catalog::Urlmaskiert(b.thumbname) +
         "\" width=\"" + Kw_zahl(b.tw) + "\" height=\"" + Kw_zahl(b.th) + "\" alt=\"" +
         pv::catalog::Htmltext(pv::catalog::Leerzeichenmaskiert(b.linkname)) + "\"";
    if (p.Catalogframe != 0) t += " border=\"" + Kw_zahl(p.Cataloghtmlborderwitdh) + "\"";
    if (verlinkt) t += " title=\"" + pv::catalog::Htmltext(Kw_programmtext(kStrThumbtitel)) + "\"";
    t += ">";
    if (p.Catalognameposition == 0) Texteschreiben(t, pv::batch::Eintragname(eintrag), b, false);
    if (verlinkt) t += "</a>" + Kw_slot(kPrefstrLinknachher);
    if (p.Catalogoneline == 0) t += z + tab;
    t += "</td>" + z;
    if (spalte == spalten - 1) {
        t += "</tr>" + z;
        mf->Katalogzeileoffen = 0;
    }
    if (!Kw_schreiben(mf, t)) {
        Systemalrtausfuehren(memFullErr, Str255(), 1);
        return false;
    }
    // Reached only once the cell is in the buffer. This image has loaded, so the waiting page may
    // now link to it as its next one; then this image takes the waiting place.
    if (Kw_oeffnungsart() == 0 && p.Cataloghtmllinktoimages != 0 && g_web.bilderordner) {
        if (g_offen.da) Bildseiteschreiben(g_offen, true);
        g_offen.da = true;
        g_offen.b = b;
        g_offen.eintragname = pv::batch::Eintragname(eintrag);
        g_offen.n = mf->Katalogbildnummer;
        // While cells are being added, Ausgabedateinummer is still one behind the page they belong
        // to, hence the + 1. Webseiteschreiben reads the same field as the current page, so it
        // must be raised between the two.
        g_offen.index = pv::catalog::Indexseitenname(mf, mf->Ausgabedateinummer + 1);
    }
    return true;
}

// Thumbformatwaehlen: the save code and extension of the thumbnail.
SInt16 Thumbformatwaehlen(SInt32 tiefe, std::string& endung) {
    // Setting 0 decides by depth: an image of 8 bits gives a GIF, one of 24 bits a JPEG. Setting 1
    // means JPEG at any depth, and other values PNG.
    const SInt32 art = Kw_prefs().Cataloghtmlthumbnailformat;
    if ((art == 0 && tiefe <= 8)) {
        endung = ".gif";
        return kGifcode;
    }
    if (art == 0 || art == 1) {
        endung = ".jpg";
        return kJpegcode;
    }
    endung = ".png";
    return kPngcode;
}

}  // namespace

namespace pv::catalog {

bool Webbeginnen(Mfrec* mf) {
    const Parameterrec& p = Kw_prefs();
    // Both records are replaced first, so a page still waiting from an interrupted run cannot slip
    // into this catalog.
    g_web = Webzustand{};
    g_offen = Offenebildseite{};
    if (!pv::batch::Ordnerpfad(mf->Ausgabedatei, g_web.ziel)) {
        Systemalrtausfuehren(dirNFErr, Str255(), 1);
        return false;
    }
    // Navigation images: the five of the chosen set, or text navigation
    // when the set is not complete.
    if (p.Cataloghtmlnavigationkind > 1) {
        FSSpec ressourcen;
        std::string ordner;
        // Stays true only if the resources folder is found and each copy below succeeds.
        g_web.bildnavigation = PrvGetResourcesFolderSpec(ressourcen) == noErr &&
                               pv::files::SpecToPath(ressourcen, ordner) == noErr;
        for (SInt32 i = 0; i < 5 && g_web.bildnavigation; ++i) {
            const std::string quelle =
                ordner + "/gif_" + Kw_zahl(p.Cataloghtmlnavigationkind + 198 + 10 * i) + ".gif";
            std::error_code f;
            fs::copy_file(quelle, g_web.ziel + "/" + kNavigationsnamen[i], fs::copy_options::overwrite_existing, f);
            // One failure ends the copying and switches the whole catalog to text links, so no
            // page shows a partly missing set. Images copied before that stay in the folder.
            if (f) g_web.bildnavigation = false;
        }
        for (SInt32 i = 0; i < 5; ++i) mf->Navigationsbilder[i].assign(kNavigationsnamen[i]);
    }
    // The text buffer and the first page's head.
    mf->Katalogtext = NewPtrClear(kIndexpuffer);
    if (!mf->Katalogtext) {
        Systemalrtausfuehren(memFullErr, Str255(), 1);
        return false;
    }
    // The folders.
    g_web.bilderordner = p.Cataloghtmlcreateimagesfolder == 1;
    g_web.bildername = Kw_ordnername(kPrefstrBilderordner, "images");
    g_web.thumbname = Kw_ordnername(kPrefstrThumbordner, "thumbnails");
    // Default for a catalog without an images folder: whatever goes beside the linked images, such
    // as the background, lands in the destination itself.
    mf->Bilderordner = mf->Ausgabedatei;
    g_web.bilder = g_web.ziel;
    // A folder that can be neither made nor found is not reported here:
    // what is to be written into it fails then, and that ends the run.
    if (g_web.bilderordner) {
        // Cut to 63 bytes, the most a Str63 name in a file spec can hold.
        const Str255 name(pv::text::Utf8ToMacRoman(g_web.bildername).substr(0, 63));
        if (!Verzeichniserzeugen(mf->Bilderordner, name) || !pv::batch::Ordnerpfad(mf->Bilderordner, g_web.bilder)) {
            // The fallback sets both forms of the location, spec and path, to the expected place,
            // so the two keep naming the same folder.
            mf->Bilderordner.name = Str63(name.view());
            g_web.bilder = g_web.ziel + "/" + g_web.bildername;
        }
    }
    mf->Thumbordner = mf->Ausgabedatei;
    {
        const Str255 name(pv::text::Utf8ToMacRoman(g_web.thumbname).substr(0, 63));
        if (!Verzeichniserzeugen(mf->Thumbordner, name) || !pv::batch::Ordnerpfad(mf->Thumbordner, g_web.thumbs)) {
            mf->Thumbordner.name = Str63(name.view());
            g_web.thumbs = g_web.ziel + "/" + g_web.thumbname;
        }
    }
    // The background image, copied beside the linked images. The pages name
    // the copy whether or not copying succeeded; a file whose size cannot be
    // read ends the start.
    FSSpec hintergrund;
    std::string hpfad;
    // The tests run in this order because each needs the one before: the record, its alias, the
    // file the alias leads to, and that file's path. If one fails, the catalog simply has no
    // background image.
    if (p.Cataloghtmlbackgroundimage != 0 && G_folderptr && G_folderptr->Backgroundimagealias &&
        pv::aliases::ResolveAliasHandle(G_folderptr->Backgroundimagealias, hintergrund) == noErr &&
        pv::files::SpecToPath(hintergrund, hpfad) == noErr) {
        const std::string name = hpfad.substr(hpfad.rfind('/') + 1);
        std::error_code f;
        (void)fs::file_size(hpfad, f);
        if (f) {
            Systemalrtausfuehren(pv::files::ErrnoToOSErr(f.value()), Str255(), 1);
            return false;
        }
        // When the chosen file already is the one in the target folder, it is not copied onto
        // itself.
        if (hpfad != g_web.bilder + "/" + name)
            fs::copy_file(hpfad, g_web.bilder + "/" + name, fs::copy_options::overwrite_existing, f);
        // Written as seen from an index page: "images/name" with an images folder, the bare name
        // without one.
        g_web.hintergrund = (g_web.bilderordner ? Urlmaskiert(g_web.bildername) + "/" : "") + Urlmaskiert(name);
    }
    if (!Katalogkopfschreiben(mf)) {
        Systemalrtausfuehren(memFullErr, Str255(), 1);
        return false;
    }
    return true;
}

// Takes one loaded image through to its cell. The steps share the image record and change it, so
// their order matters: values for the caption first, then the linked image, then the thumbnail.
// bild is a reference: the reload below replaces the caller's pointer, which may be null after a
// failure. False means that the image did not get a complete entry.
bool Webbild(Mfrec* mf, Mfdateirec* eintrag, Bildrec*& bild, const FSSpec& quelle, SInt32 spalte, SInt32 spalten) {
    Parameterrec& p = Kw_prefs();
    Bildwerte b;
    std::string quellpfad;
    // If the spec cannot be turned into a path, the path of the batch entry is used.
    if (pv::files::SpecToPath(quelle, quellpfad) != noErr) pv::batch::Eintragpfad(*eintrag, quellpfad);
    b.quellordner = quellpfad.substr(0, quellpfad.rfind('/'));
    b.quellname = quellpfad.substr(quellpfad.rfind('/') + 1);
    // W1, W2.
    b.linkname = pv::batch::Eintragname(*eintrag);
    // Only names of stored copies are changed; without an images folder the link must keep the
    // exact name of the source file.
    if (g_web.bilderordner && p.Cataloghtmllowercase != 0) b.linkname = Websiebenbit(b.linkname, true);
    eintrag->Anzeigename.assign(b.linkname.substr(0, 255));
    // The size noted at loading comes first; the disk is asked only when the record has none.
    b.dateigroesse = bild->Bilddateigroesse > 0 ? bild->Bilddateigroesse : Kw_groesse(quellpfad);
    b.w = bild->Bildbreite;
    b.h = bild->Bildhoehe;
    b.film = bild->Bildfilm != nullptr;
    if (Iptcrec* iptc = Iptcrecholen(bild->Iptcdaten)) b.caption = pv::iptc::Text(iptc->Caption);
    // W3.
    const std::string bildaktionen = Kw_slot(kPrefstrBildaktionen), thumbaktionen = Kw_slot(kPrefstrThumbaktionen);
    const SInt32 bildaktion = Aktionsnummer(bildaktionen);
    // Works on the loaded image itself, so the linked image shows the result, and so does the
    // thumbnail unless the image is loaded afresh below.
    if (bildaktion > 0) Dobildaktionausfuehren(bild, bildaktion, false, true);
    // W4.
    std::string anzeige = b.linkname;
    std::string basis = pv::batch::Namensstamm(anzeige), endung = pv::batch::Namensendung(anzeige);
    eintrag->Dateityp = bild->Formatcode;
    // W5.
    const OSType format = bild->Formatcode;
    const bool jpeg = format == FourCC("JPEG");
    // With main format 1 everything except JPEG is converted. Otherwise GIF, PNG, TIFF and films
    // keep their format, and only the remaining formats become JPEG.
    bool umwandeln = (!jpeg && p.Catalogmainimageformat == 1) ||
                     (!jpeg && format != FourCC("GIFf") && format != FourCC("PNGf") && format != FourCC("TIFF") &&
                      !b.film);
    // Emptied so that the step below assigns the new extension: photo.bmp becomes photo.jpg.
    if (umwandeln) endung.clear();
    if (bild->Farbmodus == 5) {
        bild->Farbmodus = 4;
        umwandeln = true;
    }
    // Also serves files that came without an extension; they get the one of their format, since a
    // browser or server may go by it.
    if (endung.empty()) {
        if (jpeg || umwandeln) endung = ".jpg";
        else if (format == FourCC("GIFf")) endung = ".gif";
        else if (format == FourCC("PNGf")) endung = ".png";
        else if (format == FourCC("TIFF")) endung = ".tiff";
    }
    anzeige = basis + endung;
    // The linked image.
    bool ok = true;
    if (g_web.bilderordner && p.Cataloghtmllinktoimages != 0) {
        // Two sources from different folders can share a name; the second gets a number, so the
        // copy of the first survives.
        b.gespeichert = Kw_freiername(g_web.bilder, anzeige);
        eintrag->Anzeigename.assign(b.gespeichert.substr(0, 255));
        // A film shown on its own page has to stay a film, so it is copied and not saved as a
        // picture.
        const bool unveraendert = b.film && Kw_oeffnungsart() == 0;
        const bool zugross = b.w > p.Cataloghtmllinkedimagewidth || b.h > p.Cataloghtmllinkedimageheight;
        // Re-saving is done only when the picture really differs from its file; otherwise the file
        // is copied byte for byte, with no loss from compressing it again.
        const bool neu = zugross || bildaktion > 0 || umwandeln;
        if (neu && !unveraendert && bild->Bildgworld) {
            // The thumbnail may still be made from this picture, so the pixels are kept before
            // scaling and put back after saving. Otherwise it would be scaled twice.
            GWorldPtr behalten = Clonegworld(bild->Bildgworld, nullptr);
            const SInt32 altb = bild->Bildbreite, alth = bild->Bildhoehe;
            if (zugross) {
                // The smaller of the two factors makes both sides fit: 4000 x 3000 with a limit of
                // 1000 x 1000 gives 0.25 and 0.33, so 0.25 is used and the result is 1000 x 750.
                const double f = std::min(double(p.Cataloghtmllinkedimagewidth) / b.w,
                                          double(p.Cataloghtmllinkedimageheight) / b.h);
                Doskalieren(bild, f, f, 0, 0, false, false, 1, nullptr, kWebGlattskalieren, 0);
            }
            bild->Unicodenamevorhanden = 0;
            SInt16 code = kJpegcode;
            // An image that is not converted keeps its format; JPEG steps in when the format has
            // no save code.
            if (!umwandeln && !Formatholen(format, code)) code = kJpegcode;
            ok = Kw_sichern(bild, g_web.bilder, b.gespeichert, code, mf, p.Catalogmergeprofileintoimage != 0);
            b.sw = bild->Bildbreite;
            b.sh = bild->Bildhoehe;
            if (behalten) {
                // The scaled pixels are released before the kept ones take their place, and width
                // and height go back with them, since the record must describe the pixels it
                // holds. Without a copy the scaled image stays.
                if (bild->Bildgworld) PrvDisposeGWorld(&bild->Bildgworld);
                bild->Bildgworld = behalten;
                bild->Bildbreite = altb;
                bild->Bildhoehe = alth;
            }
        } else {
            std::error_code f;
            // With copy_options::none an existing target is an error and is not overwritten; the
            // free name chosen above avoids that case.
            fs::copy_file(quellpfad, g_web.bilder + "/" + b.gespeichert, fs::copy_options::none, f);
            if (!f) {
                std::error_code g;
                // The copy takes over the source's modification time. Failure here is ignored, as
                // the copy itself is complete.
                fs::last_write_time(g_web.bilder + "/" + b.gespeichert, fs::last_write_time(quellpfad, g), g);
            }
            ok = !f;
        }
        b.lgroesse = Kw_groesse(g_web.bilder + "/" + b.gespeichert);
        if (!ok) return false;
    } else {
        b.gespeichert = anzeige;
    }
    // The thumbnail. 1.
    if (bildaktionen != thumbaktionen) {
        pv::services::Fensterinhaltloeschen(bild);
        bild = nullptr;
        if (!Bildladen(1, bild, true, quelle, false, kOeffnenmodusbatch, false, false, 0, 0, false, nullptr,
                       &mf->Laufbereich) ||
            !bild || !bild->Bildgworld)
            return false;
        const SInt32 thumbaktion = Aktionsnummer(thumbaktionen);
        if (thumbaktion > 0) Dobildaktionausfuehren(bild, thumbaktion, false, true);
    }
    // 2.
    std::string thumbendung;
    // Has to be asked before the change to 32 bits below, because afterwards every image would
    // count as deep and none would become a GIF by depth.
    SInt16 thumbcode = Thumbformatwaehlen(bild->Bildtiefe, thumbendung);
    b.thumbname = basis + thumbendung;
    if (p.Cataloghtmllowercase != 0) b.thumbname = Websiebenbit(b.thumbname, true);
    // 3.
    b.tw = bild->Bildbreite;
    b.th = bild->Bildhoehe;
    // Changes b.tw and b.th from the image's size to the size fitted into the thumbnail box.
    Eingepasst(p.Cataloghtmlthumbwidth, p.Cataloghtmlthumbheight, b.tw, b.th);
    if (bild->Bildtiefe != 32) Pixmapnach32bit(bild, false, 0, 1);
    if (b.tw != bild->Bildbreite || b.th != bild->Bildhoehe)
        Doskalieren(bild, 0, 0, b.tw, b.th, true, false, 1, nullptr, kWebGlattskalieren, 0);
    // 4.
    if (p.Catalogmakesquare == 1) {
        bild->Hintergrundfarbe = p.Catalogsquarethumbcolor;
        // The lower and right margins take what is left, so an odd remainder is not lost: height
        // 107 in a box of 120 gives 6 above and 7 below.
        const SInt32 oben = (p.Cataloghtmlthumbheight - b.th) / 2, unten = p.Cataloghtmlthumbheight - b.th - oben;
        const SInt32 links = (p.Cataloghtmlthumbwidth - b.tw) / 2, rechts = p.Cataloghtmlthumbwidth - b.tw - links;
        // Skipped when the thumbnail already fills the box. If adding the margins fails, the
        // fitted size stays in b and still matches the picture.
        if ((oben | unten | links | rechts) != 0 &&
            Randanfuegenausfuehren(bild, oben, unten, links, rechts, false, true, false, 1)) {
            b.tw = p.Cataloghtmlthumbwidth;
            b.th = p.Cataloghtmlthumbheight;
        }
    }
    // 5.
    if (p.Catalogsharpen != 0 && bild->Bildtiefe == 32)
        Dokantenverstaerkung(bild, 16, kSchaerfenmatrix, bild->Bildgworld, true);
    // 6.
    b.thumbname = Kw_freiername(g_web.thumbs, b.thumbname);
    // 7.
    if (G_katalogthumbrahmen != 0 && bild->Bildgworld) {
        CGrafPtr alt = nullptr;
        GDHandle altgeraet = nullptr;
        GetGWorld(&alt, &altgeraet);
        // The frame is drawn into the image's own pixels, so it becomes part of the file. The
        // current port and device are remembered and set back afterwards, or later drawing would
        // end up in this image. The pixels stay locked until the block ends.
        SetGWorld(bild->Bildgworld, nullptr);
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        const Rect r{0, 0, short(bild->Bildhoehe), short(bild->Bildbreite)};
        RGBForeColor(&G_katalogthumbrahmenfarbe);
        FrameRect(&r);
        // Leaves the image's port with black as its pen color, not the frame color.
        ForeColor(blackColor);
        SetGWorld(alt, altgeraet);
    }
    // 8. The thumbnail of a converted image is JPEG data whatever its name says.
    if (umwandeln) thumbcode = kJpegcode;
    bild->Unicodenamevorhanden = 0;
    if (!Kw_sichern(bild, g_web.thumbs, b.thumbname, thumbcode, mf, p.Catalogmergeprofileintothumb != 0))
        return false;
    // 9. (The captions take the loaded file's values from b.)
    return Zelleschreiben(mf, *eintrag, b, spalte, spalten);
}

// Finishes the index page whose number is in Ausgabedateinummer, counted from 1, and writes it
// under the given name. The result tells whether the file was written.
bool Webseiteschreiben(Mfrec* mf, const std::string& name) {
    const SInt32 seite = mf->Ausgabedateinummer, m = mf->Katalogseitenanzahl;
    const std::string z = Zeilenende();
    std::string t;
    // 1.
    if (mf->Katalogzeileoffen) {
        // The last row of a page is often not full, so Zelleschreiben has not closed it.
        t += "</tr>" + z;
        mf->Katalogzeileoffen = 0;
    }
    t += "</table>" + z;
    // 2.
    if (m > 1) {
        auto nameseite = [&](SInt32 k) { return Urlmaskiert(Indexseitenname(mf, k)); };
        if (g_web.bildnavigation) {
            // No target appears twice: page 2 shows first but no previous, as both would be page
            // 1, and the last page but one shows last but no next. In the middle, such as page 3
            // of 5, all four appear.
            if (seite > 1)
                t += "<a href=\"" + nameseite(1) + "\"><img src=\"" + kNavigationsnamen[0] +
                     "\"  alt=\"first\" border=\"0\"></a>";
            if (seite > 2)
                t += "<a href=\"" + nameseite(seite - 1) + "\"><img src=\"" + kNavigationsnamen[3] +
                     "\"  alt=\"previous\" border=\"0\"></a>";
            if (seite < m - 1)
                t += "<a href=\"" + nameseite(seite + 1) + "\"><img src=\"" + kNavigationsnamen[2] +
                     "\"  alt=\"next\" border=\"0\"></a> ";
            if (seite < m)
                t += "<a href=\"" + nameseite(m) + "\"><img src=\"" + kNavigationsnamen[1] +
                     "\"  alt=\"last\" border=\"0\"></a>";
            t += z;
        } else {
            t += "[";
            if (seite > 1) t += "<a href=\"" + nameseite(1) + "\">" + Htmltext(Kw_programmtext(kStrErste)) + "</a>";
            if (seite > 2)
                t += " | <a href=\"" + nameseite(seite - 1) + "\">" + Htmltext(Kw_programmtext(kStrVorige)) + "</a>";
            if (seite < m) {
                // The separator is written only when a link stands before it: page 2 of 3 gives
                // [First | Last], page 1 of 3 gives [Next | Last].
                if (seite > 1) t += " | ";
                if (seite < m - 1)
                    t += "<a href=\"" + nameseite(seite + 1) + "\">" + Htmltext(Kw_programmtext(kStrNaechste)) +
                         "</a> | ";
                t += "<a href=\"" + nameseite(m) + "\">" + Htmltext(Kw_programmtext(kStrLetzte)) + "</a>";
            }
            t += "]" + z;
        }
    }
    // 3.
    Seitenende(t);
    bool geschrieben = false;
    if (Kw_schreiben(mf, t)) {
        // 4.
        FSSpec datei;
        std::string endname;
        // The name used on disk is the one returned in endname, which need not equal the name
        // asked for.
        if (pv::batch::Zielfreigeben(g_web.ziel, name, mf, datei, endname)) {
            const OSErr e = pv::batch::Dateischreibenundbenennen(
                g_web.ziel, endname, std::string_view(mf->Katalogtext, std::size_t(mf->Katalogtextlaenge)), true);
            if (e != noErr) Systemalrtausfuehren(e, Str255(pv::text::Utf8ToMacRoman(name).substr(0, 255)), 1);
            geschrieben = e == noErr;
        }
    } else {
        Systemalrtausfuehren(memFullErr, Str255(), 1);
    }
    // 5.
    mf->Katalogtextlaenge = 0;
    // Prepares the buffer for the cells of the next page, also after a failed write, so no cells
    // of this page get into the next one.
    Katalogkopfschreiben(mf);
    return geschrieben;
}

void Webschliessen() {
    // No image follows, so the last page is written without a next link. If this call is left out,
    // the index links to a page that does not exist.
    if (g_offen.da) Bildseiteschreiben(g_offen, false);
    // Clears the waiting mark, so a second call writes nothing.
    g_offen = Offenebildseite{};
}

}  // namespace pv::catalog
