// Window titles and change marking of the image and layout windows.
//
// A title is the document's file name (or its full path with the setting
// "display show path"), and for an image a suffix naming its colour mode
// (string list 148). It is produced as a length-prefixed Mac Roman string of
// at most 255 bytes and, where a Unicode name is known, as a string object
// that the caller releases; a window receives the Unicode title when there is
// one. The same routine names documents outside their windows (Window menu,
// untitled-name search, sorted insertion of new image windows).
//
// Bildgeaendert is what every editing operation calls after it changed an
// image: it records the change, keeps an alpha-channel view window in step
// with its image, retitles the window with its modified mark and asks for
// the redraws the caller wants.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;
struct Layoutrec;

// String list of the colour-mode suffixes of image titles: items 1 to 5 the
// colour modes, 6 to 10 the same with an alpha channel, 11 an alpha-channel
// view window.
inline constexpr SInt16 kTitelsuffixliste = 148;
inline constexpr SInt16 kTitelsuffixalphaansicht = 11;

// The suffix item of an image's title (see kTitelsuffixliste).
SInt16 Titelsuffixindex(const Bildrec* bild);

// Composes a title. bild is nil for layouts, storyboards and name
// comparisons (no suffix). unicodeTitle is nil or a new string object.
// The name of an image's file as a person reads it (UTF-8): its whole name
// in any script and length. The FSSpec may carry only a
// stand-in for it, so the image's Unicode name comes first, then the real
// name behind a stand-in, then the FSSpec's own name.
std::string Bildanzeigename(const Bildrec* bild);
void Fenstertitelbestimmen(FSSpec spec, bool hasFile, Str255& title, const Bildrec* bild, CFStringRef& unicodeTitle);

// The full path of a file: "Volumes/", the volume name, "/", every folder
// name followed by "/" (with hasFile) and the file name (with withName); the
// first 255 bytes in text, and with unicode the whole path as a new string
// object in unicodeText (nil otherwise).
void Pfadstrholen(FSSpec spec, bool hasFile, Str255& text, bool withName, bool unicode, CFStringRef& unicodeText);

// Sets the window's title from spec and its modified mark; nothing for a nil
// window.
void Fensternamesetzen(FSSpec spec, bool hasFile, bool modified, WindowRef window, const Bildrec* bild);

// Records that the image is (or, after a save, is no longer) modified,
// synchronises the alpha-channel view, retitles the window and invalidates
// the navigator, the window and the information palette as asked.
void Bildgeaendert(Bildrec* bild, bool modified, bool redrawNavigator, bool redrawWindow, bool redrawInfo);

// Sets a layout's changed state and retitles its window (nothing when the
// state does not change).
void Aktlayoutgeaendert(Layoutrec* layout, bool changed);
// Titles the layout's window after its document: the whole name of its file
// (any script, any length) when it has one, with the changed mark.
void Layouttitelsetzen(Layoutrec* layout);

// True when the window is highlighted.
bool Fensteraktiv(WindowRef window);

// An empty operation kept for its callers.
void Formatueberpruefen();

// The module initialiser; runs once.
void Fensterutilities_init();

namespace pv::windows {
// Removes the zoom entry field of the image window's bottom bar, if any:
// invalidates its view rectangle in the window, disposes it and clears
// Zoomeingabe.
void Zoomeingabeentfernen(Bildrec* bild);
}  // namespace pv::windows
