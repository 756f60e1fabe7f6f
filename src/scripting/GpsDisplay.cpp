#include "scripting/GpsDisplay.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "bridges/PrvFinder.h"
#include "foundation/Alerts.h"
#include "metadata/Exif.h"
#include "records/Bildrec.h"
#include "records/ExifInfo.h"
#include "platform/text/TextEncoding.h"

namespace {

constexpr SInt16 kKeinepositionalert = 31170;  // the file carries no position
constexpr const char* kKartendienst = "https://maps.google.com/";

std::string Festkomma(double wert, int stellen) {
    char puffer[64];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::fixed, stellen);
    return r.ec == std::errc() ? std::string(puffer, r.ptr) : std::string("0");
}

double Rationalwert(UInt32 n, UInt32 d) { return d ? double(n) / double(d) : 0.0; }

// Degrees of a GPS coordinate (three rationals) with its reference.
bool Koordinate(ExifInfo* exif, UInt16 tag, UInt16 reftag, char negativ, double& wert) {
    UInt32 n1 = 0, d1 = 0, n2 = 0, d2 = 0, n3 = 0, d3 = 0;
    if (!ExifGetRational3(exif, kExifIfdGps, tag, n1, d1, n2, d2, n3, d3)) return false;
    wert = Rationalwert(n1, d1) + Rationalwert(n2, d2) / 60.0 + Rationalwert(n3, d3) / 3600.0;
    char ref[8] = {};
    if (ExifGetTagString(exif, kExifIfdGps, reftag, ref) && (ref[0] == negativ || ref[0] == negativ + 32))
        wert = -wert;
    return std::isfinite(wert);
}

}  // namespace

namespace pv::gps {
std::string Kartenadresse(double latitude, double longitude, const std::string& nameUtf8) {
    return std::string(kKartendienst) + "?q=" + Festkomma(latitude, 6) + "," + Festkomma(longitude, 6) + "+(" +
           pv::bridges::PercentEncoded(nameUtf8) + ")";
}
}  // namespace pv::gps

bool Gpspositionavailable(ExifInfo* exif) {
    return exif && ExifHasTag(exif, kExifIfdGps, 2) && ExifHasTag(exif, kExifIfdGps, 4);
}

bool Pvgetexifgps(ExifInfo* exif, double& latitude, double& longitude, double& heading, double& distance,
                  double& tilt) {
    latitude = longitude = heading = distance = tilt = 0;
    if (!Gpspositionavailable(exif)) return false;
    if (!Koordinate(exif, 2, 1, 'S', latitude) || !Koordinate(exif, 4, 3, 'W', longitude)) {
        latitude = longitude = 0;
        return false;
    }
    UInt32 n = 0, d = 0;
    if (ExifGetRational(exif, kExifIfdGps, 17, n, d)) heading = Rationalwert(n, d);
    if (ExifGetRational(exif, kExifIfdGps, 26, n, d)) distance = Rationalwert(n, d) * 1000.0;
    char satelliten[64] = {};
    if (ExifGetTagString(exif, kExifIfdGps, 8, satelliten) && std::strncmp(satelliten, "tilt:", 5) == 0) {
        double t = 0;
        const char* ende = satelliten + std::strlen(satelliten);
        if (std::from_chars(satelliten + 5, ende, t).ec == std::errc()) tilt = t;
    }
    return true;
}

void Pvshowkoordinates(double latitude, double longitude, SInt16, const std::string& nameUtf8) {
    const OSErr status = pv::bridges::OpenWithDesktop(pv::gps::Kartenadresse(latitude, longitude, nameUtf8));
    if (status != noErr) Systemalrtausfuehren(status, Str255(), 0);
}

void Pvshowingoogleearth(ExifInfo* exif, SInt16 mode, const std::string& nameUtf8) {
    double lat = 0, lon = 0, heading = 0, distance = 0, tilt = 0;
    if (!Pvgetexifgps(exif, lat, lon, heading, distance, tilt)) {
        Alrtausfuehrenmitrueckgabe(kKeinepositionalert, 0, Str255(nameUtf8), Str255());
        return;
    }
    Pvshowkoordinates(lat, lon, mode, nameUtf8);
}

void Pvshowingoogleearth(Bildrec* bild, SInt16 mode, const Str255& fileName) {
    // The file's own long name labels the marker.
    std::string name = pv::text::MacRomanToUtf8(fileName.view());
    std::string pfad;
    if (bild && bild->Dateivorhanden && pv::files::SpecToPath(bild->Dateispec, pfad) == noErr)
        name = pfad.substr(pfad.find_last_of('/') + 1);
    Pvshowingoogleearth(bild ? bild->Exifdaten : nullptr, mode, name);
}
