// What the JPEG and JPEG 2000 options dialogs keep while they are open, and
// a test seam that sees them. Not for callers of the dialogs.
#pragma once

#include <functional>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "prefs/SettingsRecords.h"

struct Bildrec;

inline constexpr SInt16 kJpegoptionendialog = 4053;
inline constexpr SInt16 kJpeg2000optionendialog = 203;
inline constexpr SInt16 kJpegverlustlosdialog = 221;
// Remembered positions (slots of G_dialogposptr): the JPEG dialog and the
// lossless-copy dialog share one.
inline constexpr SInt16 kJpegoptionenposslot = 141;
inline constexpr SInt16 kJpeg2000optionenposslot = 142;
// Program strings of the status line while a preview or an estimate is made.
inline constexpr SInt16 kJpegvorschautext = 487;
inline constexpr SInt16 kJpegschaetzungtext = 488;
// 'STR#' of the dialogs' own texts: 1 the preview could not be made.
inline constexpr SInt16 kJpegoptionentexte = 4053;
// Window sizes of the JPEG dialog: compact and with every option.
inline constexpr SInt16 kJpegkleinbreite = 704, kJpegkleinhoehe = 412;
inline constexpr SInt16 kJpeggrossbreite = 1024, kJpeggrosshoehe = 696;

// The state of an open JPEG or JPEG 2000 dialog: the window's reference
// constant, read by the item procedures, the slider action and the filter.
struct Jpegdialogzustand {
    Rect vorschaurect{};        // the compressed preview's item inset by 1
    SInt32 qualitaet = 0;       // 0..100, last applied
    SInt32 quellgroesse = 0;    // bytes of the image's file; 0 when not measured
    SInt32 geschaetzt = 0;      // bytes written at the current settings; 0 when not measured
    SInt32 scrollx = 0;         // left and top of the visible part, in image pixels
    SInt32 scrolly = 0;
    SInt32 breite = 0;          // of the image, or of the selection
    SInt32 hoehe = 0;
    bool ohnebild = false;
    bool nurauswahl = false;
    Bildrec* bild = nullptr;    // nil without image
    Speichereinstellungen kopie;  // JPEG only: the working copy; its quality is the live one
};

// The dialogs' user-item procedures (the state is the window's reference
// constant) and their size estimates.
void Jpegquellezeichnen(DialogRef dialog, DialogItemIndex item);
void Jpegvorschauzeichnen(DialogRef dialog, DialogItemIndex item);
void Jpeg2000quellezeichnen(DialogRef dialog, DialogItemIndex item);
void Jpeg2000vorschauzeichnen(DialogRef dialog, DialogItemIndex item);
void Abschnittstiteluseritem(DialogRef dialog, DialogItemIndex item);
void Mehroptionenuseritem(DialogRef dialog, DialogItemIndex item);
void Jpeggroesseberechnen(DialogRef dialog);
void Jpeg2000groesseberechnen(DialogRef dialog);

namespace pv::formats::detail {
enum class Jpegdialogereignis {
    kBereit,     // the dialog is about to wait for its first input
    kVorschau,   // the compressed preview was drawn (or erased)
    kSchaetzung  // the size estimate was made (or emptied)
};
using Jpegdialogbeobachter = std::function<void(DialogRef, SInt16 dialogid, Jpegdialogereignis)>;
// While one is installed, the three dialogs call it at the moments above.
class ScopedJpegdialogbeobachter {
public:
    explicit ScopedJpegdialogbeobachter(Jpegdialogbeobachter beobachter);
    ~ScopedJpegdialogbeobachter();
    ScopedJpegdialogbeobachter(const ScopedJpegdialogbeobachter&) = delete;
    ScopedJpegdialogbeobachter& operator=(const ScopedJpegdialogbeobachter&) = delete;

private:
    Jpegdialogbeobachter vorher_;
};
// The state of an open JPEG or JPEG 2000 dialog (only for those).
Jpegdialogzustand* Jpegzustand(DialogRef dialog);
}  // namespace pv::formats::detail
