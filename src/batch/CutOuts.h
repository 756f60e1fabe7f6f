// Cut-out pictures on backgrounds (batch code -1): each product picture is
// cut out along its clipping path "frei" (and every path whose name begins
// with a digit), or along the outline of a companion document, and placed in
// four target sizes on one of two background pictures; every result is a
// JPEG named after the source, the path and the size. Messages go to the
// batch error file.
#pragma once

#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;
struct Mfrec;

// Reads the two background pictures (the stored aliases "background
// landscape" and "background portrait") into the batch record's
// Sonderbild1 and Sonderbild2. A picture that cannot be had is reported with
// the operating-system error alert and stays nil (its targets stay white).
// True when both were read.
bool Hintergruendeladen(Mfrec* mf);
// The per-file step: writes the JPEGs of the source into the target folder.
void Freistellermontage(Mfrec* mf, const FSSpec& quelle, const FSSpec& ziel);

// The cut-out settings dialog: the four target sizes with their name
// additions, the JPEG quality, the furniture mode and the two background
// pictures. True when accepted (the settings change only then).
bool Freistellerparameter();

namespace pv::batch {

// A rectangle in pixels (top, left, bottom, right); placements can reach far
// past a target's edges.
struct Freistellerrechteck {
    SInt32 top = 0, left = 0, bottom = 0, right = 0;
    SInt32 Breite() const { return right - left; }
    SInt32 Hoehe() const { return bottom - top; }
    bool operator==(const Freistellerrechteck&) const = default;
};

// Edges of the document that the object touches.
struct Freistellerseiten {
    bool oben = false, links = false, unten = false, rechts = false;
    int Anzahl() const { return int(oben) + int(links) + int(unten) + int(rechts); }
};

// Where the object rectangle `a` (document pixels) goes in a target of
// breite × hoehe: fitted (only ever shrunk) and centred, then pushed flush
// against the target edges the object touches; with three or four such
// edges it covers the whole target instead.
Freistellerrechteck Freistellerplatz(const Freistellerrechteck& a, const Freistellerseiten& seiten, SInt32 breite, SInt32 hoehe);

// The largest rectangle of the proportions breite : hoehe centred in a
// picture of bildbreite × bildhoehe.
Freistellerrechteck Hintergrundausschnitt(SInt32 bildbreite, SInt32 bildhoehe, SInt32 breite, SInt32 hoehe);

// The object of one cut: the document's channel filled from stored path
// `pfad` as opacities (0 to 255 a pixel), the object rectangle (the path's
// extent widened by a tenth of the document's width, within the document)
// and the document edges the path reaches. False when the path has no
// knots or cannot be drawn.
bool Freistellerschnitt(Bildrec* dokument, SInt32 pfad, std::vector<UInt8>& maske, Freistellerrechteck& a,
                        Freistellerseiten& seiten);
// Draws one target into the 32-bit buffer `ziel`: white, the background's
// centred crop scaled over it, and the object rectangle `a` of the 32-bit
// document placed by Freistellerplatz through the mask (one opacity a
// document pixel). In furniture mode the target is white and the whole
// document is drawn unmasked, widened around the placed object.
void Freistellerzeichnen(GWorldPtr ziel, GWorldPtr dokument, const Freistellerrechteck& a,
                         const Freistellerseiten& seiten, const std::vector<UInt8>& maske, GWorldPtr hintergrund,
                         bool moebelmodus);

// Whether a source name is a companion document ("…01", skipped), and its
// upper-case extension (empty when no "." follows the first character).
bool Istbegleitname(const std::string& name);
std::string Freistellerendung(const std::string& name);

// The name of one result: the source's name without its extension, "_",
// the path's name, the size's name addition, ".jpg".
std::string Freistellername(const std::string& quellname, const std::string& pfadname, const std::string& zusatz);

}  // namespace pv::batch
