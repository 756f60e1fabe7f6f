// Parts of the action execution that other steps and the tests use: the
// pure rules behind the target-name, crop, margin and scaling kinds, the
// condition of kind 18, and the noted deletion of a batch step's source
// (kind 32).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

#include "records/Aktionen.h"

struct Bildrec;

// Messages of string list 400: an action whose operation this version does
// not have, and an action that could not be carried out (its parameters are
// out of range or its operation failed); both name the action and the file.
inline constexpr SInt16 kAktionnichtverfuegbarmeldung = 442;
inline constexpr SInt16 kAktionfehlgeschlagenmeldung = 443;
// String list of the action names the runs show (item kind + 1).
inline constexpr SInt16 kAktionnamenliste = 1501;
// Largest side an action may give an image (that of the canvas and scaling
// commands).
inline constexpr SInt32 kAktionmaxseite = 64000;

namespace pv::batch {

// Kind 32 in a batch step only notes the source: deleting it before the
// image is saved would lose the file whenever the save then fails. The
// convert step takes the note after a successful save and deletes the
// source then (unless it is the written file itself); it drops the note
// before each file. Without a batch record (an open image) kind 32 deletes
// at once.
bool Quelleloeschenvorgemerkt(FSSpec& quelle);  // true with the noted source; clears the note
void Quelleloeschenverwerfen();

}  // namespace pv::batch

namespace pv::batch::detail {

// An excess (or a shortfall) split into two integer halves: the smaller half
// first (left or top), the larger second (right or bottom).
void Haelften(SInt32 menge, SInt32& erste, SInt32& zweite);

// Kind 10: the factors that bring an image of breite x hoehe into a box.
// `skalieren` is false when the image stays as it is (it fits and enlarging
// is off). False for a box or an image without width or height.
bool Boxfaktoren(SInt32 breite, SInt32 hoehe, SInt32 boxbreite, SInt32 boxhoehe, bool proportional,
                 bool vergroessern, bool ausrichten, double& fx, double& fy, bool& skalieren);

// Kind 1: the factors of a scale action for an image of breite x hoehe at
// the horizontal resolution (dots per inch; 72 when not positive). False for
// factors or sizes that are not positive or not finite.
bool Skalierfaktoren(const Aktionrec* aktion, SInt32 breite, SInt32 hoehe, double aufloesung, double& fx, double& fy);

// The size scaling by the factors gives (each side rounded, halves away from
// zero); false when a side would leave 1 to 64,000.
bool Skaliertegroessegueltig(SInt32 breite, SInt32 hoehe, double fx, double fy);

// Kind 49: `text` before (davor) or after the name, the extension kept last.
void Zielnametextergaenzen(Str255& name, const Str255& text, bool davor);
// Kind 52: a "." among the last five characters (not the first) cuts the
// name there; a non-empty extension is appended after a ".".
void Zielnameendungsetzen(Str255& name, const Str255& endung);

// Kind 18: whether the image (breite x hoehe x tiefe) and its source file
// pass every test the action enables. The file size is read only when
// tested; a size that cannot be read does not fail the test.
bool Bedingungerfuellt(const Aktionrec* aktion, SInt32 breite, SInt32 hoehe, SInt32 tiefe, const FSSpec& quelle);

}  // namespace pv::batch::detail
