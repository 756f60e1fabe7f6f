#include "scripting/GpsDisplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "bridges/PrvFinder.h"
#include "foundation/Alerts.h"
#include "foundation/RealNumbers.h"
#include "metadata/Exif.h"
#include "platform/text/TextEncoding.h"
#include "records/Bildrec.h"
#include "records/ExifInfo.h"
#include "scripting/OutgoingScripts.h"

namespace {

constexpr SInt16 kKeinepositionalert = 31170;  // the file carries no position
constexpr const char* kKartendienst = "https://maps.google.com/";
constexpr SInt16 kGlobus = 0, kKarte = 1, kGlobuszusatz = 2;

std::string Gpsfestkomma(double wert, int stellen) {
    char puffer[400];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, std::isfinite(wert) ? wert : 0.0,
                                 std::chars_format::fixed, stellen);
    return r.ec == std::errc() ? std::string(puffer, r.ptr) : std::string("0");
}

// A rational's value; a zero denominator counts as 0.
double Gpsrational(UInt32 n, UInt32 d) { return d ? double(n) / double(d) : 0.0; }

// Degrees of a GPS coordinate (three rationals), negative when the first
// character of its reference is `negativ`.
bool Gpskoordinate(ExifInfo* exif, UInt16 tag, UInt16 reftag, char negativ, double& wert) {
    UInt32 n1 = 0, d1 = 0, n2 = 0, d2 = 0, n3 = 0, d3 = 0;
    if (!ExifGetRational3(exif, kExifIfdGps, tag, n1, d1, n2, d2, n3, d3)) return false;
    wert = Gpsrational(n1, d1) + Gpsrational(n2, d2) / 60.0 + Gpsrational(n3, d3) / 3600.0;
    char ref[8] = {};
    if (ExifGetTagString(exif, kExifIfdGps, reftag, ref) && ref[0] == negativ) wert = -wert;
    return true;
}

// The tilt of a "tilt:" text in GPSSatellites: the characters after "tilt:"
// up to, not including, the last byte of the data (its terminator); 0 unless
// the data is longer than 8 bytes.
double Gpsneigung(ExifInfo* exif) {
    UInt32 laenge = 0;
    UInt8* daten = nullptr;
    UInt16 typ = 0;
    if (!ExifFindTag(exif, kExifIfdGps, 8, laenge, daten, typ) || !daten || laenge <= 8) return 0;
    if (std::string_view(reinterpret_cast<const char*>(daten), 5) != "tilt:") return 0;
    const std::size_t anzahl = std::min<std::size_t>(laenge - 1 - 5, 255);
    std::string text(reinterpret_cast<const char*>(daten) + 5, anzahl);
    text.resize(std::strlen(text.c_str()));  // a zero byte ends it early
    const double t = Stringinextended(Str255(text));
    return std::isfinite(t) ? t : 0.0;
}

}  // namespace

namespace pv::gps {

std::string Kartenadresse(double latitude, double longitude, const std::string& nameUtf8, SInt16 ansicht) {
    // The map's kind: the plain map, the satellite pictures ("t=k") or the
    // terrain ("t=p").
    const char* art = ansicht == kAnsichtsatellit ? "&t=k" : ansicht == kAnsichtgelaende ? "&t=p" : "";
    return std::string(kKartendienst) + "?q=" + Gpsfestkomma(latitude, 6) + "," + Gpsfestkomma(longitude, 6) + "+(" +
           pv::bridges::PercentEncoded(nameUtf8) + ")" + art;
}

OSErr Karteoeffnen(double latitude, double longitude, const std::string& nameUtf8, SInt16 ansicht) {
    const OSErr status = pv::bridges::OpenWithDesktop(Kartenadresse(latitude, longitude, nameUtf8, ansicht));
    if (status != noErr) Systemalrtausfuehren(status, Str255(), 0);
    return status;
}

}  // namespace pv::gps

bool Gpspositionavailable(ExifInfo* exif) {
    UInt32 n1, d1, n2, d2, n3, d3;
    return exif && ExifGetRational3(exif, kExifIfdGps, 2, n1, d1, n2, d2, n3, d3) &&
           ExifGetRational3(exif, kExifIfdGps, 4, n1, d1, n2, d2, n3, d3);
}

bool Pvgetexifgps(ExifInfo* exif, double& latitude, double& longitude, double& heading, double& distance,
                  double& tilt) {
    if (!exif || !Gpskoordinate(exif, 2, 1, 'S', latitude)) return false;
    if (!Gpskoordinate(exif, 4, 3, 'W', longitude)) return false;
    UInt32 n = 0, d = 0;
    heading = ExifGetRational(exif, kExifIfdGps, 17, n, d) ? Gpsrational(n, d) : 0.0;
    if (heading >= 180.0) heading -= 360.0;
    distance = ExifGetRational(exif, kExifIfdGps, 26, n, d) ? Gpsrational(n, d) * 1000.0 : 1000.0;
    tilt = Gpsneigung(exif);
    return true;
}

// The GPS menu's three ways of showing a position (modes 0, 1 and 2) are
// the web map's three kinds: the map, the satellite pictures and the
// terrain.
void Pvshowkoordinates(double latitude, double longitude, SInt16 mode, const std::string& nameUtf8) {
    if (mode == kGlobus || mode == kKarte || mode == kGlobuszusatz)
        pv::gps::Karteoeffnen(latitude, longitude, nameUtf8, mode);
}

void Pvshowingoogleearth(ExifInfo* exif, SInt16 mode, const std::string& nameUtf8) {
    if (mode != kGlobus && mode != kKarte && mode != kGlobuszusatz) return;
    UInt32 n1, d1, n2, d2, n3, d3;
    const bool breite = exif && ExifGetRational3(exif, kExifIfdGps, 2, n1, d1, n2, d2, n3, d3);
    const bool laenge = breite && ExifGetRational3(exif, kExifIfdGps, 4, n1, d1, n2, d2, n3, d3);
    if (!laenge) {
        if (exif) Diagnosezeileausgeben(breite ? "PV->GoogleEarth: tag 8825,4 is missing"
                                               : "PV->GoogleEarth: tag 8825,2 is missing");
        // Said to the user: the menu command would otherwise do nothing.
        Alrtausfuehrenmitrueckgabe(kKeinepositionalert, 0, Str255(nameUtf8), Str255());
        return;
    }
    double lat = 0, lon = 0, heading = 0, range = 1000, tilt = 0;
    Pvgetexifgps(exif, lat, lon, heading, range, tilt);
    std::ostringstream zeile;
    zeile << "PV->GoogleEarth: " << lat << ", " << lon;
    Diagnosezeileausgeben(zeile.str());
    const std::string label = nameUtf8.empty() ? std::string("Image") : nameUtf8;
    pv::gps::Karteoeffnen(lat, lon, label, mode);
}

void Pvshowingoogleearth(Bildrec* bild, SInt16 mode, const Str255& fileName) {
    // The file's own long name labels the marker.
    std::string name = pv::text::MacRomanToUtf8(fileName.view());
    std::string pfad;
    if (bild && bild->Dateivorhanden && pv::files::SpecToPath(bild->Dateispec, pfad) == noErr)
        name = pfad.substr(pfad.find_last_of('/') + 1);
    Pvshowingoogleearth(bild ? bild->Exifdaten : nullptr, mode, name);
}
