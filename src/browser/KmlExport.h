// The KML export (KmlExport.cpp): beside every selected image whose EXIF
// data holds a GPS position, a KML document with one placemark named after
// the image and described by its IPTC caption (else its name).
#pragma once

#include <string>

#include "platform/MacTypes.h"

struct Browserrec;

// Writes the documents for the browser's selected files; an existing
// document of the same name is replaced. A document that cannot be written
// is reported with its name, and the run goes on.
void Createkml(Browserrec* browser);

namespace pv::kml {
// The document's name: the image's name with the text after its last period
// replaced by "kml" ("a.tar.gz" gives "a.tar.kml"); a name without a period
// gets ".kml", and an image named "….kml" gets "….kml.kml".
std::string Kmlname(const std::string& bildname);
// UTF-8 text for an XML element: "&" and "<" as entities, control
// characters dropped; bytes that are no UTF-8 are read as Latin-1.
std::string Xmltext(const std::string& text);
// "longitude,latitude,0.0000000000", each with 10 decimals.
std::string Koordinatentext(double latitude, double longitude);
// The whole document, lines ending in carriage returns.
std::string Kmldokument(const std::string& name, const std::string& beschreibung, double latitude,
                        double longitude);
// Writes the document for the image `bildname` into the folder (complete
// or not at all); noErr or the error.
OSErr Kmlschreiben(const std::string& ordner, const std::string& bildname, const std::string& dokument);
// Says what was written: one document by its name and folder (UTF-8), or
// how many documents, each beside its picture.
void Kmlgeschriebenmelden(SInt32 anzahl, const std::string& ordner, const std::string& name);
}  // namespace pv::kml
