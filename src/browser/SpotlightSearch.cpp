/*
 * Answers a text search by walking the folders itself and shows the hits in a browser window.
 * Browserdospotlightsearch takes the text from the search field or the request, Begriffe splits it
 * into terms, and Suchen sends SchnellOrdner through the folders with one shared Schnelllauf. A
 * file is tested by name first and by metadata only if that is not enough. The paths found are
 * then filtered by extension, turned into entries and sorted into the emptied list. Terms and
 * texts must both pass through Grossohneakzent, because the comparison itself is bytewise.
 */
#include "browser/SpotlightSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridges/PrvSpotlight.h"
#include "bridges/PrvTextFields.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserWindow.h"
#include "browser/EntrySorting.h"
#include "browser/FlatView.h"
#include "browser/InPlaceField.h"
#include "browser/PreviewStore.h"
#include "browser/SearchSupport.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/IptcFields.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/WindowTitling.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"

namespace {

using pv::browser::search::Grossohneakzent;

constexpr SInt16 kSchnelltitel = 963, kSchnelllaeuft = 964, kSchnellgeprueft = 965, kSchnellgefunden = 966;
constexpr OSType kSchnellprogramm = 0x4150504C;  // 'APPL'

// A word begins at the start of the text or after an ASCII character that is neither letter nor
// digit. In IMG_042 the term 042 therefore begins a word, because the underscore separates.
bool SchnellWortanfang(const std::string& text, std::size_t pos) {
    if (pos == 0) return true;
    const auto c = static_cast<unsigned char>(text[pos - 1]);
    // A byte inside a UTF-8 character belongs to a letter.
    return c < 0x80 && !std::isalnum(c);
}

bool SchnellWort(const std::string& text, const std::string& begriff) {
    // Each occurrence is tried, not just the first: in CART ART the hit at 1 follows a C and
    // fails, the one at 5 follows a blank and counts. The end is not checked, so ART also matches
    // ARTIST.
    for (std::size_t pos = text.find(begriff); pos != std::string::npos; pos = text.find(begriff, pos + 1))
        if (SchnellWortanfang(text, pos)) return true;
    return false;
}

// The character data of an XMP packet: what lies between its tags, and the
// values of its attributes.
std::string SchnellXmptext(const char* p, std::size_t n) {
    // Two states drive the scan: inside a tag, and inside a quoted value of that tag. From <a
    // b="Rom">Ulm</a> it keeps " Rom Ulm ", dropping tag and attribute names.
    std::string text;
    bool intag = false;
    char quote = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = p[i];
        if (!intag) {
            if (c == '<') {
                intag = true;
                // The blank keeps the texts of neighbouring elements apart; joined together, the
                // second would no longer begin a word.
                text += ' ';
            } else {
                text += c;
            }
        } else if (quote) {
            // Only the mark that opened the value closes it, so an apostrophe or a > inside double
            // quotation marks is kept as text.
            if (c == quote) {
                quote = 0;
                text += ' ';
            } else {
                text += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            intag = false;
        }
    }
    return text;
}

// The texts of a file that the search looks into, upper-cased: its comment,
// IPTC fields and XMP data.
std::vector<std::string> SchnellMetatexte(const std::string& pfad) {
    // The comment is read by path before the FSSpec is made, so a file whose path cannot be
    // converted still gives its comment.
    std::vector<std::string> texte;
    char puffer[4096];
    SInt32 laenge = 0;
    if (PrvGetSpotlightComment(pfad.c_str(), puffer, laenge, SInt32(sizeof puffer)) == noErr && laenge > 0)
        texte.push_back(Grossohneakzent(std::string_view(puffer, std::size_t(laenge))));
    FSSpec spec{};
    if (pv::files::PathToSpec(pfad, spec) != noErr) return texte;
    FileMetadata daten(spec);
    if (daten.iptc) {
        // One buffer serves all 26 field numbers, 0 to 25; each text found goes into the list as a
        // string of its own before the next read overwrites it.
        std::vector<char> feld(40000);
        for (SInt32 n = 0; n < 26; ++n)
            if (PasGetIPTCVal(daten.iptc, n, feld.data(), feld.size())) texte.push_back(Grossohneakzent(feld.data()));
    }
    if (daten.xmpPacket) {
        // The packet is read through a plain pointer into its handle, so the block is locked to
        // stay in place meanwhile.
        HLock(daten.xmpPacket);
        texte.push_back(Grossohneakzent(SchnellXmptext(*daten.xmpPacket, std::size_t(GetHandleSize(daten.xmpPacket)))));
        HUnlock(daten.xmpPacket);
    }
    return texte;
}

// The state that all levels of the recursion share. The terms are upper-cased already; `pfade` and
// `fortschritt` point to objects of Suchen's caller and are set before the walk starts.
struct Schnelllauf {
    std::vector<std::string> begriffe;
    SInt32 hoechstens = 0;
    std::vector<std::string>* pfade = nullptr;
    const std::function<bool(SInt32, SInt32)>* fortschritt = nullptr;
    pv::browser::search::Ordnerbesuche besuche;
    SInt32 geprueft = 0;
    bool gestoppt = false;
};

void SchnellOrdner(Schnelllauf& lauf, const std::string& ordner) {
    // Betreten is asked before a folder is read, and a false answer leaves the folder out.
    if (lauf.gestoppt || !lauf.besuche.Betreten(ordner)) return;
    std::vector<std::string> namen;
    // The names are collected and the folder is closed before any subfolder is entered, so deep
    // nesting does not pile up open directories. A folder that cannot be opened counts as empty.
    if (DIR* d = ::opendir(ordner.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') namen.emplace_back(e->d_name);
        ::closedir(d);
    }
    // Sorting makes the walk order, and with it the choice of files under the limit, independent
    // of the order readdir gives.
    std::sort(namen.begin(), namen.end());
    SInt32 index = 0;
    for (const std::string& name : namen) {
        // Checked before each name, so a stop or a full list in a subfolder also ends the loops
        // above it. Reaching the limit is not a stop: Suchen still returns true.
        if (lauf.gestoppt || SInt32(lauf.pfade->size()) >= lauf.hoechstens) return;
        // The index starts anew in each folder: 45 names ask at the 20th and the 40th. The
        // callback is tested first because calling an empty std::function throws.
        if (++index % 20 == 0 && *lauf.fortschritt &&
            !(*lauf.fortschritt)(lauf.geprueft, SInt32(lauf.pfade->size()))) {
            lauf.gestoppt = true;
            return;
        }
        const std::string pfad = ordner == "/" ? "/" + name : ordner + "/" + name;
        struct stat st {};
        // lstat does not follow links, so a symbolic link is neither folder nor regular file below
        // and is passed over. This keeps the walk from leaving the tree or circling through links.
        if (::lstat(pfad.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            SchnellOrdner(lauf, pfad);
            continue;
        }
        if (!S_ISREG(st.st_mode)) continue;
        ++lauf.geprueft;
        std::vector<std::string> texte{Grossohneakzent(name)};
        // The name alone may already hold every term; else the metadata.
        if (!pv::browser::quicksearch::Begriffepassen(lauf.begriffe, texte)) {
            // The metadata texts join the name in one list, so one term may match in the name and
            // another in the comment. Opening the file costs more than comparing its name, hence
            // the second stage.
            std::vector<std::string> mehr = SchnellMetatexte(pfad);
            texte.insert(texte.end(), mehr.begin(), mehr.end());
            if (!pv::browser::quicksearch::Begriffepassen(lauf.begriffe, texte)) continue;
        }
        lauf.pfade->push_back(pfad);
    }
}

// Expects the extension in upper case; whatever the list lacks is left to the raw file test.
bool SchnellBildendung(const std::string& endung) {
    static constexpr const char* kBilder[] = {"TIF", "JPG", "JP2", "PNG", "PICT", "PSD", "GIF", "SVG", "PDF", "ICO"};
    for (const char* e : kBilder)
        if (endung == e) return true;
    return Extensionindicatesadcrawfile(Str255(endung));
}

std::u16string SchnellUtf16(CFStringRef s) {
    if (!s) return {};
    std::u16string text(std::size_t(std::max<CFIndex>(0, CFStringGetLength(s))), u'\0');
    if (!text.empty()) CFStringGetCharacters(s, CFRange{0, CFIndex(text.size())}, reinterpret_cast<UniChar*>(text.data()));
    return text;
}

}  // namespace

namespace pv::browser::quicksearch {

std::vector<std::u16string> Begriffe(std::u16string_view text) {
    // Without this case a lone quotation mark would open an empty phrase and give no term at all.
    if (text == u"\"" || text == u"\"\"") return {std::u16string(text)};
    std::vector<std::u16string> begriffe;
    std::size_t i = 0;
    // The text rom "alte stadt" ulm gives rom, alte stadt and ulm. A mark counts only at the start
    // of a term: a"b stays one term with its mark.
    while (i < text.size()) {
        if (text[i] == u' ') {
            ++i;
            continue;
        }
        std::size_t ende;
        std::u16string begriff;
        if (text[i] == u'"') {
            ende = text.find(u'"', i + 1);
            // A phrase that is not closed runs to the end of the text; the minimum below then
            // keeps `i` from passing the end.
            if (ende == std::u16string_view::npos) ende = text.size();
            begriff = std::u16string(text.substr(i + 1, ende - i - 1));
            i = std::min(ende + 1, text.size());
        } else {
            ende = text.find(u' ', i);
            if (ende == std::u16string_view::npos) ende = text.size();
            begriff = std::u16string(text.substr(i, ende - i));
            i = ende;
        }
        // An empty phrase within a longer text adds no term.
        if (!begriff.empty()) begriffe.push_back(std::move(begriff));
    }
    return begriffe;
}

std::string Abfrage(const std::vector<std::u16string>& begriffe) {
    std::string abfrage;
    for (const std::u16string& b : begriffe) {
        std::string t;
        for (char c : pv::text::Utf16ToUtf8(b)) {
            // Without the backslash a quotation mark in a term would end the quoted string of the
            // query early.
            if (c == '\\' || c == '"') t += '\\';
            t += c;
        }
        if (!abfrage.empty()) abfrage += " && ";
        abfrage += "(* = \"" + t + "\"wcd || kMDItemTextContent = \"" + t + "\"wcd)";
    }
    return abfrage;
}

bool Begriffepassen(const std::vector<std::string>& begriffe, const std::vector<std::string>& texte) {
    // The loop below would answer true for no terms and so let every file match.
    if (begriffe.empty()) return false;
    // Each term needs some text, but not the same one for all terms.
    for (const std::string& b : begriffe)
        if (std::none_of(texte.begin(), texte.end(), [&](const std::string& t) { return SchnellWort(t, b); }))
            return false;
    return true;
}

// Found paths are added to `pfade` without clearing it, and the limit counts what it already
// holds. All start folders share one run, so a stop in the first also skips the rest.
bool Suchen(const std::vector<std::string>& ordner, const std::vector<std::u16string>& begriffe, SInt32 hoechstens,
            std::vector<std::string>& pfade, const std::function<bool(SInt32, SInt32)>& fortschritt) {
    Schnelllauf lauf;
    for (const std::u16string& b : begriffe) lauf.begriffe.push_back(Grossohneakzent(pv::text::Utf16ToUtf8(b)));
    lauf.hoechstens = hoechstens;
    lauf.pfade = &pfade;
    lauf.fortschritt = &fortschritt;
    for (const std::string& o : ordner) SchnellOrdner(lauf, o);
    return !lauf.gestoppt;
}

}  // namespace pv::browser::quicksearch

std::string Suchtextform(const std::string& utf8) {
    bool verlustlos = true;
    const std::string roman = pv::text::Utf8ToMacRoman(utf8, '?', &verlustlos);
    // Mac Roman has one byte per character, so a plain cut at 255 splits none.
    if (verlustlos) return roman.substr(0, 255);
    // UTF-8 of a text Mac Roman cannot hold, cut between characters.
    std::size_t n = std::min<std::size_t>(utf8.size(), 255);
    while (n > 0 && n < utf8.size() && (UInt8(utf8[n]) & 0xC0) == 0x80) --n;
    // The cut has moved back from any continuation byte: if a two-byte character fills bytes 254
    // and 255, `n` goes from 255 to 254 and the character is left out whole.
    return utf8.substr(0, n);
}

void Browserdospotlightsearch(const Spotlightanfrage& anfrage) {
    pv::browser::search::Ignorelistenbauen();
    Browserrec* browser = anfrage.browser;
    std::u16string text;
    if (browser) {
        CFStringRef feld = nullptr;
        // The field's text has to be fetched before Browserremoveeditfield takes the field away;
        // it is copied to a string before the reference is released.
        if (browser->Edittxnobjekt) PrvTXNGetText(browser->Edittxnobjekt, browser->Edittxnframe, browser->Suchtext, &feld);
        text = SchnellUtf16(feld);
        if (feld) CFRelease(feld);
        Browserremoveeditfield(browser, true);
    } else {
        if (!Neuerbrowser(browser, FSSpec{}) || !browser) return;
        text = pv::text::Utf8ToUtf16(anfrage.text);
    }
    if (text.size() > pv::browser::quicksearch::kTexthoechstens) text.resize(pv::browser::quicksearch::kTexthoechstens);
    const std::string utf8 = pv::text::Utf16ToUtf8(text);
    // The text is stored and the tool bar redrawn before the test for an empty text, so a cleared
    // field also shows in the window.
    browser->Suchtext.assign(Suchtextform(utf8));
    Toolsymbolezeichnen(browser);
    if (text.empty()) return;

    const std::vector<std::u16string> begriffe = pv::browser::quicksearch::Begriffe(text);
    const std::string abfrage = pv::browser::quicksearch::Abfrage(begriffe);
    // The query text serves this diagnostic line and the test for emptiness; the walk below works
    // with the terms themselves.
    Diagnosezeileausgeben("Search Query: " + abfrage + " ");
    // A text without terms makes no query: the window keeps what it shows.
    if (abfrage.empty()) return;

    SetCursor(*GetCursor(watchCursor));
    Str255 zeile;
    Stringholen(kSchnelllaeuft, zeile);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, zeile, Str255(), 0);
    Musterbalkenzeichnen(fortschritt);
    std::vector<std::string> pfade;
    // Without a usable HOME the walk starts at the root folder.
    const char* heim = std::getenv("HOME");
    // The result is not looked at: after a stop the files found so far are still listed.
    pv::browser::quicksearch::Suchen({heim && *heim ? heim : "/"}, begriffe, pv::browser::quicksearch::kTrefferhoechstens,
                                     pfade, [&](SInt32 geprueft, SInt32 gefunden) {
                                         Str255 t, teil;
                                         Stringholen(kSchnellgeprueft, teil);
                                         t.append(teil);
                                         t.append(": " + std::to_string(geprueft) + " / ");
                                         Stringholen(kSchnellgefunden, teil);
                                         t.append(teil);
                                         t.append(": " + std::to_string(gefunden));
                                         Infotitelausgeben(fortschritt, t);
                                         bool stop = false;
                                         const EventRecord keines{};
                                         Musterkreiseln(fortschritt, stop, true, false, keines);
                                         return !stop;
                                     });
    Infodialogloeschen(fortschritt);

    // If the new window cannot be made, the hits go into the browser at hand.
    if (G_origingParameterPtr && G_origingParameterPtr->Browsersearchinnewfolder) {
        Browserrec* neu = nullptr;
        if (Neuerbrowser(neu, FSSpec{}) && neu) {
            neu->Suchtext = browser->Suchtext;
            browser = neu;
        }
    }
    browser->Suchergebnisanzeige = true;
    browser->Albumanzeige = false;
    // The browser's thread is ended before its entry list is deleted, and the sorter below starts
    // on the emptied list.
    Browsertemploeschen(browser);
    Killthread(browser);
    Browserlisteloeschen(browser->Dateieintraege, browser->Eintraganzahl);
    {
        // The sorter lives only in this block, so it is finished and gone before the window is
        // redrawn.
        pv::browser::Einsortierer sortierer(browser);
        for (const std::string& pfad : pfade) {
            const std::string endung = pv::browser::search::Grossendung(pfad.substr(pfad.find_last_of('/') + 1));
            // Both extension filters come after the search, so files dropped here have already
            // counted towards the limit of 4,000, and fewer may be shown.
            if (!pv::browser::search::Endungerlaubt(endung)) continue;
            if (anfrage.nurbilder && !SchnellBildendung(endung)) continue;
            Browserdateirec* e = pv::browser::Eintragerzeugen(pfad);
            if (!e) continue;
            // Applications are entered with kind 2 and marked as no image; other files get 0 for
            // both.
            e->Eintragsart = e->Dateityp == kSchnellprogramm ? 2 : 0;
            e->Keinbild = e->Eintragsart == 2 ? 1 : 0;
            e->Markiert = 0;
            sortierer.Einfuegen(e, true);
        }
        sortierer.Abschliessen();
    }
    // The hits may come from many folders, so the window is tied to none.
    browser->Ordnervol = 0;
    browser->Ordnerid = 0;
    if (browser->Browserfenster) {
        Str255 titel;
        Stringholen(kSchnelltitel, titel);
        // The title text is Mac Roman and the search text UTF-8, so the title is converted before
        // the two are joined. If no CFString can be made, the old window title stays.
        const std::string ganz = pv::text::MacRomanToUtf8(titel.view()) + ": \"" + utf8 + "\" (Spotlight)";
        if (CFStringRef s = CFStringCreateWithCString(nullptr, ganz.c_str(), kCFStringEncodingUTF8)) {
            SetWindowTitleWithCFString(browser->Browserfenster, s);
            CFRelease(s);
        }
    }
    Refreshdisplay(browser);
    // Ends the watch cursor set before the walk; there is no return in between, and a new one
    // would have to reset the cursor too.
    InitCursor();
}

// The three numbers are not used. The request's own text stays empty, because with a browser given
// the text is read from its field, and files of all kinds are wanted.
void Browserdospotlightsearch(Browserrec* browser, SInt32, SInt32, SInt32) {
    if (!browser) return;
    Spotlightanfrage anfrage;
    anfrage.browser = browser;
    Browserdospotlightsearch(anfrage);
}
