// The quick search of a browser's search field and of scripts: the text
// becomes a query of terms (a quoted phrase is one term), each of which must
// match as a word, ignoring case and diacritical marks. No system index is
// asked: our own walk of the home folder answers it, matching each file's
// name, comment and IPTC and XMP texts, with a progress dialog and Stop; at
// most 4,000 files are listed, in a browser that shows no folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"

struct Browserrec;

// A search request: the browser whose search field holds the text, or none
// for a script, which hands in the text (UTF-8) and gets a new browser.
struct Spotlightanfrage {
    Browserrec* browser = nullptr;
    std::string text;
    bool nurbilder = false;  // only files with a known image extension
};
void Browserdospotlightsearch(const Spotlightanfrage& anfrage);
// The form a search text is kept in (the browser's `Suchtext`, at most 255
// bytes): Mac Roman when Mac Roman holds the whole text, else its UTF-8, cut
// between characters; the field and the tool bar read either form back.
std::string Suchtextform(const std::string& utf8);
// The browser's search field was confirmed.
void Browserdospotlightsearch(Browserrec* browser, SInt32, SInt32, SInt32);

namespace pv::browser::quicksearch {

inline constexpr std::size_t kTexthoechstens = 1023;  // UTF-16 units of the text used
inline constexpr SInt32 kTrefferhoechstens = 4000;

// The terms of a search text: blanks separate them; a term beginning with a
// double quotation mark runs to the next one (or the end), without the
// marks. A text that is exactly one or two quotation marks searches for
// them.
std::vector<std::u16string> Begriffe(std::u16string_view text);

// The query of the terms: one clause per term,
//   (* = "T"wcd || kMDItemTextContent = "T"wcd)
// joined by " && ", with backslashes and quotation marks in a term escaped
// by a backslash. Empty for no terms.
std::string Abfrage(const std::vector<std::u16string>& begriffe);

// True when every term (upper-cased without diacritical marks) begins a word
// somewhere in the texts (upper-cased alike).
bool Begriffepassen(const std::vector<std::string>& begriffe, const std::vector<std::string>& texte);

// Walks the folders for files whose texts match every term; at most
// `hoechstens` paths, in walk order. `fortschritt` (examined, found) is
// asked every 20 items and stops the walk by answering false. False when
// stopped.
bool Suchen(const std::vector<std::string>& ordner, const std::vector<std::u16string>& begriffe, SInt32 hoechstens,
            std::vector<std::string>& pfade, const std::function<bool(SInt32, SInt32)>& fortschritt);

}  // namespace pv::browser::quicksearch
