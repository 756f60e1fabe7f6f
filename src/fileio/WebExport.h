// Saving a JPEG copy of an image prepared for web pages (dialog 4032): a
// working copy, optionally resampled to 72 pixels per inch, converted from
// the image's profile to sRGB, fitted into a largest side and sharpened,
// compressed at the chosen quality with the metadata the dialog keeps; the dialog
// shows its size and file size with the download times at three connection
// speeds; OK writes the working copy as a JPEG file chosen in a save dialog.
// The image itself is not changed.
#pragma once

#include <functional>
#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "prefs/SettingsRecords.h"

struct Bildrec;

// The choices of the dialog, kept in the save settings (G_saveprefsptr,
// stored with the preferences): read when the dialog opens, written on Save.
// The dialog shows the JPEG as it decodes at actual size (pannable with the
// mouse), remade while its quality slider moves.
struct Webexporteinstellungen {
    SInt32 qualitaet = 75;          // 1 to 100
    bool xmpiptc = false;           // the copy carries the image's XMP packet and IPTC record
    bool exif = false;              // the copy carries the image's EXIF data
    bool fuerweb = false;           // convert for the web: sRGB pixels, 72 ppi, no profile
    bool auf72dpi = false;          // resample to 72 pixels per inch
    bool groessebegrenzen = false;  // fit into `hoechstgroesse`
    SInt32 hoechstgroesse = 800;    // largest side, 20 to 2000
    bool schaerfen = false;
    SInt32 schaerfe = 0;            // taken modulo 100
    bool progressiv = false;        // the JPEG variant switch
};

void Savewww(Bildrec* bild);

// The save dialog of the JPEG copy: the plain put-file dialog (no format
// popup, no options) proposing the image's whole name with ".jpg" for its
// extension ("unnamed.jpg" for an image without a file). Out on Save (true):
// the folder and short name in `ziel`, the whole name in `unicodename` with
// `unicodeflag` 1 (as Dateinameeingeben gives them).
bool Wwwdateinameeingeben(const Bildrec* bild, FSSpec& ziel, HFSUniStr255& unicodename, SInt32& unicodeflag);

// The working copy: a new 32-bit buffer of the image at the size the
// settings give (width and height out); nil when it cannot be made.
GWorldPtr Wwwarbeitsbilderzeugen(Bildrec* bild, const Webexporteinstellungen& e, SInt32& breite, SInt32& hoehe);
// Writes the working copy as a JPEG file; the file's size in bytes, or -1
// when it could not be written.
SInt64 Wwwjpegschreiben(Bildrec* bild, GWorldPtr arbeit, SInt32 breite, SInt32 hoehe, const Webexporteinstellungen& e,
                        const FSSpec& ziel);
// The info line: size, file size and the download times at 3686, 8000 and
// 128000 bytes per second.
std::string Wwwinfotext(SInt32 breite, SInt32 hoehe, SInt64 jpeggroesse);

// The dialog's choices as the save settings keep them, and back.
Webexporteinstellungen Webeinstellungenlesen(const Speichereinstellungen& s);
void Webeinstellungenschreiben(Speichereinstellungen& s, const Webexporteinstellungen& e);

namespace pv::fileio::detail {
// The choices the next dialog starts with (tests): written into the save
// settings.
void SetWebExportSettings(const Webexporteinstellungen& e);

// What the dialog shows: its quality slider, the decoded JPEG of the
// preview (32 bits, at actual size) with the quality and file size it was
// made with.
struct Webvorschau {
    DialogRef dialog = nullptr;
    ControlRef regler = nullptr;
    GWorldPtr vorschau = nullptr;
    SInt32 qualitaet = 0;
    SInt64 jpeggroesse = -1;
    SInt32 dx = 0, dy = 0;  // the preview's offset in item 5 (panning), 0 or less
    bool bereit = false;    // the dialog is about to wait for input
};
// Test seam: while one is installed, the dialog calls it when it is about to
// wait for input, after every preview it makes while the slider moves and
// after the preview was panned.
class ScopedWebvorschaubeobachter {
public:
    explicit ScopedWebvorschaubeobachter(std::function<void(const Webvorschau&)> beobachter);
    ~ScopedWebvorschaubeobachter();
    ScopedWebvorschaubeobachter(const ScopedWebvorschaubeobachter&) = delete;
    ScopedWebvorschaubeobachter& operator=(const ScopedWebvorschaubeobachter&) = delete;

private:
    std::function<void(const Webvorschau&)> vorher_;
};
}  // namespace pv::fileio::detail
