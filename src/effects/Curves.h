// Tone curves: the application-wide curve set (master, red, green, blue),
// the lookup tables built from a curve (flat outside its points, a straight
// line through two points, otherwise a natural parametric cubic spline over
// the cumulative chord length), their application to 32-bit pixels, the
// curves file ('8BSC', big-endian 16-bit words: version 1 (4 also read),
// curve count, then per curve its point count and the points as output,
// input), and the Curves dialog (DLOG 4047) that edits the set with the
// mouse while the image window shows the result.
#pragma once

#include <span>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"

struct Bildrec;

inline constexpr SInt32 kKurvenmaxpunkte = 100;
inline constexpr SInt16 kCurvesdialogid = 4047;
inline constexpr SInt16 kCurvesdialogposslot = 207;
inline constexpr SInt16 kUndotextcurves = 83;
inline constexpr OSType kKurvendateityp = FourCC("8BSC");

struct Kurvenpunkt {
    SInt16 ausgabe = 0;  // vertical
    SInt16 eingabe = 0;  // horizontal
};
struct Kurverec {
    SInt32 anzahl = 2;
    Kurvenpunkt punkte[kKurvenmaxpunkte]{{0, 0}, {255, 255}};
};

// The filter of a dialog with a curve area (`bereich` gives it in the
// dialog's coordinates): the cursor `cursor` over the area, a press in it
// dragged by `ziehen` (option key held: the whole curve) and reported as the
// item `feld`; every other event goes to the frame filter.
Boolean Kurvenfeldfilter(DialogRef d, EventRecord* e, DialogItemIndex* item, Rect (*bereich)(DialogRef),
                         SInt16 cursor, DialogItemIndex feld, void (*ziehen)(DialogRef, Point, bool));

// Master, red, green, blue; the identity at start.
extern Kurverec G_curvesarr[4];

// Every curve of the set becomes the identity.
void Kurvenzuruecksetzen();
// The 256-entry table of a curve.
void Kurvetabelle(const Kurverec& kurve, UInt8 tabelle[256]);
// The red, green and blue curves applied to a 32-bit buffer (byte 0 stays);
// other depths stay as they are.
void Kurvenanwenden(GWorldPtr gw);
// The same on the image's pixels; an image that is not 32 bits deep is
// converted first. `batch`: no undo level and no redraw.
OSErr Applycurves(Bildrec* bild, bool batch);
// Reads a curves file into the set (all four reset to the identity first).
// A version other than 1 or 4 changes nothing (noErr; `gelesen`, when
// given, says whether the file was a curves file and was read). A damaged file
// (cut short, more than 100 or fewer than 2 points, values outside 0..255,
// inputs not rising) is refused whole with message 588 naming the file and
// changes nothing (eofErr or paramErr); file errors are reported with the
// file's name. The bytes are read through the bounded byte reader only.
OSErr Doloadcurve(const FSSpec& datei, bool inpraeferenzen, bool* gelesen = nullptr);
// Asks for a curves file and reads it; true when the set was read.
bool Loadcurve(SInt32 flag);
// Asks for a file name (prompt string 1072, name string 1073) and writes the set.
void Savecurve(SInt32 flag);
// Writes the curves file: the preference curve ("curve anz" points of
// "curve arr") or the four curves of the set. A failed write is reported and
// leaves an existing file as it was; true when the file was written.
bool Kurvedateischreiben(const FSSpec& datei, bool auspraeferenzen);
// Draws the curve through the points into the current port with the
// current pen: the parametric spline sampled every 2.0 of its parameter,
// x and y clamped to 0..255, at (links + x, unten - y).
void Spline(SInt32 anzahl, const Kurvenpunkt* punkte, SInt16 links, SInt16 unten);
// The Curves dialog for the front image.
void Curves(Bildrec* bild);

namespace pv::effects {
// The set as a curves file and back (false: nothing taken, see Doloadcurve).
std::vector<UInt8> Kurvendatei(const Kurverec* kurven, int anzahl);
OSErr Kurvendateilesen(std::span<const UInt8> daten, Kurverec* kurven, int hoechstens, int& gelesen);
// The curve count in a curves file's header (0 when it has none).
SInt32 Kurvendateianzahl(std::span<const UInt8> daten);
// Folds a master curve that is not straight into the three channel curves
// (each becomes the master applied after its own curve) and makes the
// master straight.
void Meisterkurveeinfalten(Kurverec* kurven);
// Editing: the point within 4 pixels of (x, y) (input, output), -1 for none;
// a new point at the input's place in the order (-1 when the curve is full);
// a point moved, kept between its neighbours; the whole curve moved
// vertically by the distance from the start of a drag.
int Kurvenpunktfinden(const Kurverec& k, int x, int y);
int Kurvenpunkteinfuegen(Kurverec& k, int x, int y);
void Kurvenpunktziehen(Kurverec& k, int index, int x, int y);
void Kurveverschieben(Kurverec& k, const Kurverec& anfang, int dy);
}  // namespace pv::effects
