// Previews and custom icons of image files.
#pragma once

#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

// Gives the file a custom icon made from its image (PreviewsAndIcons.cpp):
// the image is loaded silently; true when the icon was set, and for a file
// that cannot be loaded (skipped: its reader reported it) unless the user
// stopped the loading. A failure to set the icon is reported (the system
// alert with the file's name) unless `leise`.
bool Bildiconerzeugen(const FSSpec& datei, bool leise);

// Whether the file has a custom icon of its own: 'icns' or 'icl8' -16455 in
// its resource fork; a file with the extension ICNS counts as having one.
bool Hateigenesicon(const FSSpec& datei);
// The icon command of the batch and the browser: as Bildiconerzeugen, but with
// "save add icon only" on a file that has an icon of its own keeps it (true,
// nothing done).
bool Bildiconergaenzen(const FSSpec& datei, bool leise);

// The side of preview buffers: 128 pixels, 256 or 512 with the settings
// "save create 256x256 icons" and "save create 512x512 icons".
SInt32 Vorschauseite();

// The browser's variant of Bildiconerzeugen: the file's custom icon made from
// a preview its background task has made already (`vorschau`, 32 bits, with
// `rechteck` the part that holds the picture; `alpha` nil or its 8-bit alpha
// channel). Nothing is done when the file has both a preview and an icon
// (`hatvorschau`, `haticon`) or lacks only what is not wanted. The file
// itself and its dates stay. `meldungen`: a failure shows the system alert
// with the file's name in the alert kind `modus`; else it is only logged
// when verbose. With `browseraktualisieren` the browsers showing the file
// refresh its entry. True when done or nothing was to do.
bool Doaddpreview(const FSSpec& datei, SInt32 modus, bool browseraktualisieren, bool meldungen, GWorldPtr vorschau,
                  GWorldPtr alpha, const Rect& rechteck, bool hatvorschau, bool haticon);

// Loads a file for the browser's background preview task (open mode `modus`)
// no larger than the preview side and makes its preview: a 32-bit buffer of
// the image (`vorschau`, with `rechteck` its size), its alpha channel (8 bits,
// nil without one; an image with a transparent colour gets one from it
// unless "save ignore transpareny for icon" is set). False, without loading,
// when the file has what is wanted already, or when it cannot be loaded; the
// caller disposes both buffers.
bool Bildgworldholen(const FSSpec& datei, bool rohimport, SInt32 modus, GWorldPtr& vorschau, GWorldPtr& alpha,
                     Rect& rechteck, bool hatvorschau, bool haticon);

// Loads a file (open mode `modus`, no raw import) and gives its whole image
// as a 32-bit buffer the caller disposes; nil when it cannot be loaded. With
// `seite` above 0 the readers that can decode at a reduced size (JPEG) may
// give an image no larger than about that side, which the caller reduces
// further as it needs.
GWorldPtr Bildpreviewholen(const FSSpec& datei, SInt32 modus, SInt32 seite = 0);
