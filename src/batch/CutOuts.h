// Cut-out pictures on backgrounds (batch code -1): each product picture is
// cut out along its clipping path "frei" (and every path whose name begins
// with a digit), or along the outline of a companion document, and placed in
// four target sizes on one of two background pictures; every result is a
// JPEG named after the source, the path and the size. Messages go to the
// batch error file.
#pragma once

#include <string>

#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"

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

// Edges of the document that the object touches.
struct Freistellerseiten {
    bool oben = false, links = false, unten = false, rechts = false;
    int Anzahl() const { return int(oben) + int(links) + int(unten) + int(rechts); }
};

// Where the object rectangle `a` (document pixels) goes in a target of
// breite × hoehe: fitted (only ever shrunk) and centred, then pushed flush
// against the target edges the object touches; with three or four such
// edges it covers the whole target instead.
Rect Freistellerplatz(const Rect& a, const Freistellerseiten& seiten, SInt32 breite, SInt32 hoehe);

// The largest rectangle of the proportions breite : hoehe centred in a
// picture of bildbreite × bildhoehe.
Rect Hintergrundausschnitt(SInt32 bildbreite, SInt32 bildhoehe, SInt32 breite, SInt32 hoehe);

// Whether a source name is a companion document ("…01", skipped), and its
// upper-case extension (empty when no "." follows the first character).
bool Istbegleitname(const std::string& name);
std::string Freistellerendung(const std::string& name);

// The name of one result: the source's name without its extension, "_",
// the path's name, the size's name addition, ".jpg".
std::string Freistellername(const std::string& quellname, const std::string& pfadname, const std::string& zusatz);

}  // namespace pv::batch
