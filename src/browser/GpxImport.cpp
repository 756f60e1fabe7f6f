// GPS track import: GPX, comma-separated logger and NMEA 0183 files into the
// application's one track list (see GpxImport.h).
#include "browser/GpxImport.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "browser/ExifDates.h"
#include "browser/ExportSupport.h"
#include "foundation/Alerts.h"
#include "foundation/RealNumbers.h"
#include "foundation/SmallUtilities.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/Strings.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 TrkkOrdnerfrage = 1253;  // program string: the folder prompt
constexpr std::size_t TrkkFenster = 128;  // where an altitude may stand after a point

bool TrkAusfuehrlich() { return G_origingParameterPtr && G_origingParameterPtr->Miscverboseconsole != 0; }

bool TrkZiffern(std::string_view s, std::size_t von, std::size_t n) {
    if (s.size() < von + n) return false;
    for (std::size_t i = von; i < von + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

SInt64 TrkZahl(std::string_view s, std::size_t von, std::size_t n) {
    SInt64 z = 0;
    for (std::size_t i = von; i < von + n; ++i) z = z * 10 + (s[i] - '0');
    return z;
}

// A two-digit year: from 1970 on (no track is older).
SInt64 TrkJahr(SInt64 zweistellig) { return zweistellig + (zweistellig >= 70 ? 1900 : 2000); }

// A real number as the dialogs read it ("." or "," as the decimal mark).
double TrkReallesen(std::string_view text) {
    return Stringinextended(Str255(std::string(text.substr(0, 255))));
}

std::string_view TrkTrimmen(std::string_view s) {
    // Loggers pad their fields with blanks or zero bytes.
    auto leer = [](char c) { return c == ' ' || c == '\t' || c == '\0' || c == '\r' || c == '\n'; };
    while (!s.empty() && leer(s.front())) s.remove_prefix(1);
    while (!s.empty() && leer(s.back())) s.remove_suffix(1);
    return s;
}

// The moment of a date and a time of day written as two-digit groups
// (hour, minute and second from `ab`, `schritt` apart); the diagnostic log
// gets the time of day.
SInt64 TrkMoment(SInt64 jahr, SInt64 monat, SInt64 tag, std::string_view zeit, std::size_t ab, std::size_t schritt) {
    Datumzeit d;
    d.jahr = jahr;
    d.monat = monat;
    d.tag = tag;
    d.stunde = TrkZahl(zeit, ab, 2);
    d.minute = TrkZahl(zeit, ab + schritt, 2);
    d.sekunde = TrkZahl(zeit, ab + 2 * schritt, 2);
    if (TrkAusfuehrlich())
        Diagnosezeileausgeben(std::to_string(d.stunde) + " " + std::to_string(d.minute) + " " + std::to_string(d.sekunde));
    return Datumzusekunden(d);
}

bool TrkPunktgueltig(double lat, double lon, double alt) {
    return std::isfinite(lat) && std::isfinite(lon) && std::isfinite(alt) && std::fabs(lat) <= 90 &&
           std::fabs(lon) <= 180;
}

void TrkEinfuegen(SInt64 zeit, double lat, double lon, double alt, std::string_view zeittext, SInt32& anzahl) {
    if (!TrkPunktgueltig(lat, lon, alt)) return;
    const SInt32 vorher = G_gpxcount;
    Gpxpunkteinfuegen(zeit, lat, lon, alt, Str255(std::string(zeittext.substr(0, 255))));
    if (G_gpxcount > vorher) ++anzahl;
}

// ---- GPX

// The value of attribute `name` inside the start tag [von, bis); the name
// must stand on its own (so "minlat" is not "lat"). False when absent.
bool TrkAttribut(std::string_view tag, std::string_view name, std::string_view& wert) {
    for (std::size_t p = tag.find(name); p != std::string_view::npos; p = tag.find(name, p + 1)) {
        if (p == 0) continue;
        const char vor = tag[p - 1];
        if (vor != ' ' && vor != '\t' && vor != '\r' && vor != '\n') continue;
        std::size_t q = p + name.size();
        while (q < tag.size() && (tag[q] == ' ' || tag[q] == '\t' || tag[q] == '\r' || tag[q] == '\n')) ++q;
        if (q >= tag.size() || tag[q] != '=') continue;
        ++q;
        while (q < tag.size() && (tag[q] == ' ' || tag[q] == '\t' || tag[q] == '\r' || tag[q] == '\n')) ++q;
        if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
        const std::size_t ende = tag.find(tag[q], q + 1);
        if (ende == std::string_view::npos) return false;
        wert = tag.substr(q + 1, ende - q - 1);
        return true;
    }
    return false;
}

// The start tag of the next element with both a lat and a lon attribute at
// or after `ab`: its range [anfang, ende) with ende after the '>'.
bool TrkNaechsterpunkt(std::string_view d, std::size_t ab, std::size_t& anfang, std::size_t& ende, std::string_view& lat,
                    std::string_view& lon) {
    for (std::size_t p = d.find('<', ab); p != std::string_view::npos; p = d.find('<', p + 1)) {
        if (p + 1 >= d.size() || d[p + 1] == '/' || d[p + 1] == '?' || d[p + 1] == '!') continue;
        const std::size_t schluss = d.find('>', p);
        if (schluss == std::string_view::npos) return false;
        const std::string_view tag = d.substr(p, schluss - p);
        if (TrkAttribut(tag, "lat", lat) && TrkAttribut(tag, "lon", lon)) {
            anfang = p;
            ende = schluss + 1;
            return true;
        }
        p = schluss;
    }
    return false;
}

// The text of the element opened by `offen` within [von, bis), up to the
// next '<'; false when absent.
bool TrkElementtext(std::string_view d, std::size_t von, std::size_t bis, std::string_view offen, std::string_view& text) {
    const std::string_view bereich = d.substr(von, bis - von);
    const std::size_t p = bereich.find(offen);
    if (p == std::string_view::npos) return false;
    const std::size_t a = p + offen.size();
    std::size_t e = bereich.find('<', a);
    if (e == std::string_view::npos) e = bereich.size();
    text = TrkTrimmen(bereich.substr(a, std::min<std::size_t>(e - a, 255)));
    return true;
}

}  // namespace

// ---- The list

void Gpxpunkteinfuegen(SInt64 zeit, double latitude, double longitude, double altitude, const Str255& zeittext) {
    if (!G_gpxptr) {
        G_gpxptr = new (std::nothrow) Gpxpunkt[pv::gpx::kTrackkapazitaet]();
        if (!G_gpxptr) return;
        G_gpxcount = 0;
        G_gpxarrlen = pv::gpx::kTrackkapazitaet;
    }
    if (G_gpxcount + 1 >= G_gpxarrlen) return;
    Gpxpunkt neu;
    neu.Breite = latitude;
    neu.Laenge = longitude;
    neu.Hoehe = altitude;
    neu.Zeit = zeit;
    // After every point of the same or an earlier time.
    Gpxpunkt* ende = G_gpxptr + G_gpxcount;
    Gpxpunkt* stelle = std::upper_bound(G_gpxptr, ende, zeit, [](SInt64 t, const Gpxpunkt& p) { return t < p.Zeit; });
    std::move_backward(stelle, ende, ende + 1);
    *stelle = neu;
    ++G_gpxcount;
    if (TrkAusfuehrlich()) {
        char zeile[400];
        std::snprintf(zeile, sizeof zeile, "lat=%g lon=%g time=%s alt=%g", latitude, longitude, zeittext.str().c_str(),
                      altitude);
        Diagnosezeileausgeben(zeile);
    }
}

bool Rmcdatumzeit(std::string_view zeit, std::string_view datum, SInt64& sekunden) {
    if (!TrkZiffern(zeit, 0, 6) || !TrkZiffern(datum, 0, 6)) return false;
    sekunden = TrkMoment(TrkJahr(TrkZahl(datum, 4, 2)), TrkZahl(datum, 2, 2), TrkZahl(datum, 0, 2), zeit, 0, 2);
    return true;
}

bool Csvdatumzeit(std::string_view zeit, std::string_view datum, SInt64& sekunden) {
    if (!TrkZiffern(zeit, 0, 6) || !TrkZiffern(datum, 0, 6)) return false;
    sekunden = TrkMoment(TrkJahr(TrkZahl(datum, 0, 2)), TrkZahl(datum, 2, 2), TrkZahl(datum, 4, 2), zeit, 0, 2);
    return true;
}

namespace pv::gpx {

void Trackleeren() {
    delete[] G_gpxptr;
    G_gpxptr = nullptr;
    G_gpxcount = 0;
    G_gpxarrlen = 0;
}

bool Gpxzeitlesen(std::string_view text, SInt64& sekunden) {
    text = TrkTrimmen(text);
    // YYYY?MM?DD?hh?mm?ss, one separator between the groups.
    if (!TrkZiffern(text, 0, 4) || !TrkZiffern(text, 5, 2) || !TrkZiffern(text, 8, 2) || !TrkZiffern(text, 11, 2) ||
        !TrkZiffern(text, 14, 2) || !TrkZiffern(text, 17, 2))
        return false;
    const SInt64 moment = TrkMoment(TrkZahl(text, 0, 4), TrkZahl(text, 5, 2), TrkZahl(text, 8, 2), text, 11, 3);
    std::size_t p = 19;
    if (p < text.size() && (text[p] == '.' || text[p] == ',')) {
        ++p;
        while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p;
    }
    // A zone suffix: the time written is that much ahead of UTC.
    SInt64 zone = 0;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        const SInt64 vorzeichen = text[p] == '-' ? -1 : 1;
        ++p;
        if (TrkZiffern(text, p, 2)) {
            SInt64 minuten = TrkZahl(text, p, 2) * 60;
            p += 2;
            if (p < text.size() && text[p] == ':') ++p;
            if (TrkZiffern(text, p, 2)) minuten += TrkZahl(text, p, 2);
            zone = vorzeichen * minuten * 60;
        }
    }
    sekunden = moment - zone;
    return true;
}

SInt32 Gpxlesen(std::string_view d) {
    SInt32 anzahl = 0;
    std::size_t anfang = 0, ende = 0;
    std::string_view lat, lon;
    bool gefunden = TrkNaechsterpunkt(d, 0, anfang, ende, lat, lon);
    while (gefunden) {
        // The point's element runs to the next point (or the end of data);
        // its time, elevation and altitude note are looked for there only.
        std::size_t naechsteranfang = 0, naechstesende = 0;
        std::string_view nlat, nlon;
        const bool weiter = TrkNaechsterpunkt(d, ende, naechsteranfang, naechstesende, nlat, nlon);
        const std::size_t bis = weiter ? naechsteranfang : d.size();
        std::string_view zeit;
        SInt64 sekunden = 0;
        if (!lat.empty() && !lon.empty() && TrkElementtext(d, ende, bis, "<time>", zeit) && !zeit.empty() &&
            Gpxzeitlesen(zeit, sekunden)) {
            std::string_view hoehe;
            double alt = 0;
            const std::size_t fenster = std::min(bis, ende + TrkkFenster);
            if (TrkElementtext(d, ende, bis, "<ele>", hoehe)) {
                alt = TrkReallesen(hoehe);
            } else {
                const std::string_view bereich = d.substr(ende, fenster - ende);
                const std::size_t a = bereich.find("Alt.=");
                if (a != std::string_view::npos) {
                    const std::size_t m = bereich.find('m', a + 5);
                    alt = TrkReallesen(bereich.substr(a + 5, (m == std::string_view::npos ? bereich.size() : m) - a - 5));
                }
            }
            TrkEinfuegen(sekunden, TrkReallesen(lat), TrkReallesen(lon), alt, zeit, anzahl);
        }
        gefunden = weiter;
        anfang = naechsteranfang;
        ende = naechstesende;
        lat = nlat;
        lon = nlon;
    }
    return anzahl;
}

SInt32 Csvlesen(std::string_view d) {
    SInt32 anzahl = 0;
    bool kopf = true;
    std::size_t pos = 0;
    while (pos < d.size()) {
        std::size_t zende = d.find_first_of("\r\n", pos);
        if (zende == std::string_view::npos) zende = d.size();
        const std::string_view zeile = d.substr(pos, zende - pos);
        pos = zende + 1;
        if (TrkTrimmen(zeile).empty()) continue;
        if (kopf) {
            kopf = false;
            continue;
        }
        std::string_view feld[7];
        std::size_t a = 0;
        for (int i = 0; i < 7 && a <= zeile.size(); ++i) {
            std::size_t k = zeile.find(',', a);
            if (k == std::string_view::npos) k = zeile.size();
            feld[i] = TrkTrimmen(zeile.substr(a, k - a));
            a = k + 1;
        }
        if (feld[2].empty() || feld[3].empty() || feld[4].size() < 2 || feld[5].size() < 2) continue;
        SInt64 sekunden = 0;
        if (!Csvdatumzeit(feld[3], feld[2], sekunden)) continue;
        double lat = TrkReallesen(feld[4].substr(0, feld[4].size() - 1));
        double lon = TrkReallesen(feld[5].substr(0, feld[5].size() - 1));
        if (feld[4].back() == 'S' || feld[4].back() == 's') lat = -lat;
        if (feld[5].back() == 'W' || feld[5].back() == 'w') lon = -lon;
        TrkEinfuegen(sekunden, lat, lon, feld[6].empty() ? 0.0 : TrkReallesen(feld[6]), feld[3], anzahl);
    }
    return anzahl;
}

namespace {

// "ddmm.mmmm" or "dddmm.mmmm": the degrees are the digits before the two of
// the whole minutes.
double TrkNmeagrad(std::string_view feld) {
    std::size_t punkt = feld.find('.');
    if (punkt == std::string_view::npos) punkt = feld.size();
    const std::size_t grad = punkt >= 2 ? punkt - 2 : 0;
    return TrkReallesen(feld.substr(0, grad)) + TrkReallesen(feld.substr(grad)) / 60.0;
}

// The fields of one sentence, from after its "$xxYYY," to its end (the line
// end or the checksum's "*").
std::vector<std::string_view> TrkSatzfelder(std::string_view d, std::size_t von) {
    std::size_t bis = d.find_first_of("\r\n$*", von);
    if (bis == std::string_view::npos) bis = d.size();
    std::vector<std::string_view> felder;
    const std::string_view satz = d.substr(von, bis - von);
    std::size_t a = 0;
    for (;;) {
        const std::size_t k = satz.find(',', a);
        felder.push_back(satz.substr(a, (k == std::string_view::npos ? satz.size() : k) - a));
        if (k == std::string_view::npos) break;
        a = k + 1;
    }
    return felder;
}

// The next sentence of kind `art` ("RMC", "GGA") of any talker ("$GP",
// "$GN", …) at or after `ab`, before `bis`; the position after its comma.
std::size_t TrkNaechstersatz(std::string_view d, std::size_t ab, std::size_t bis, std::string_view art) {
    for (std::size_t p = d.find('$', ab); p != std::string_view::npos && p < bis; p = d.find('$', p + 1)) {
        if (p + 7 <= d.size() && d.substr(p + 3, 3) == art && d[p + 6] == ',') return p + 7;
    }
    return std::string_view::npos;
}

// The altitude of the GGA sentence of the same fix: the one with the RMC's
// time between the previous and the next RMC sentence, else the first GGA
// after the RMC; 0 without one.
double TrkGgahoehe(std::string_view d, std::size_t vorher, std::size_t nachher, std::size_t rmc, std::string_view zeit) {
    std::size_t erste = std::string_view::npos;
    for (std::size_t g = TrkNaechstersatz(d, vorher, nachher, "GGA"); g != std::string_view::npos;
         g = TrkNaechstersatz(d, g, nachher, "GGA")) {
        const std::vector<std::string_view> f = TrkSatzfelder(d, g);
        if (f.size() < 9) continue;
        if (!zeit.empty() && f[0].substr(0, 6) == zeit.substr(0, 6)) return TrkReallesen(f[8]);
        if (g > rmc && erste == std::string_view::npos) erste = g;
    }
    if (erste == std::string_view::npos) return 0;
    const std::vector<std::string_view> f = TrkSatzfelder(d, erste);
    return TrkReallesen(f[8]);
}

}  // namespace

SInt32 Nmealesen(std::string_view d) {
    SInt32 anzahl = 0;
    std::size_t vorher = 0;
    std::size_t p = TrkNaechstersatz(d, 0, d.size(), "RMC");
    while (p != std::string_view::npos) {
        const std::size_t naechster = TrkNaechstersatz(d, p, d.size(), "RMC");
        const std::vector<std::string_view> f = TrkSatzfelder(d, p);
        // A void fix (status V) has no valid position.
        if (f.size() >= 9 && f[1] == "A" && !f[2].empty() && !f[4].empty()) {
            SInt64 sekunden = 0;
            if (Rmcdatumzeit(f[0], f[8], sekunden)) {
                double lat = TrkNmeagrad(f[2]);
                double lon = TrkNmeagrad(f[4]);
                if (f[3] == "S") lat = -lat;
                if (f[5] == "W") lon = -lon;
                const std::size_t bis = naechster == std::string_view::npos ? d.size() : naechster;
                TrkEinfuegen(sekunden, lat, lon, TrkGgahoehe(d, vorher, bis, p, f[0]), f[0], anzahl);
            }
        }
        vorher = p;
        p = naechster;
    }
    return anzahl;
}

SInt32 Tracklesen(std::string_view daten, std::string_view endung) {
    if (endung == "GPX") return Gpxlesen(daten);
    if (endung == "CSV") return Csvlesen(daten);
    return Nmealesen(daten);
}

void Gpxzeittexte(SInt64 zeit, Str255& uhrzeit, Str255& datum) {
    Prvtimestring(UInt32((zeit % 86400 + 86400) % 86400), true, uhrzeit);
    Prvlongdatestring(zeit, 0, datum);
}

}  // namespace pv::gpx

void Opengpxfile(const FSSpec* file, SInt16 mode) {
    FSSpec spec{};
    if (file) {
        spec = *file;
    } else {
        const OSType art = FourCC(".gpx");
        if (!Pv_standardgetfiledialog(&art, 1, spec)) return;
    }
    if (mode != 0 && G_gpxptr) pv::gpx::Trackleeren();
    std::string pfad;
    if (pv::files::SpecToPath(spec, pfad) != noErr) return;
    std::ifstream ein(pfad, std::ios::binary);
    if (!ein) return;
    const std::string daten((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
    if (ein.bad()) return;
    Str255 endung;
    Endunguppercaseholen(Str255(spec.name), endung);
    pv::gpx::Tracklesen(daten, endung.view());
    if (TrkAusfuehrlich()) Diagnosezeileausgeben("GPX file with " + std::to_string(G_gpxcount) + " point imported.");
}

void Opengpxfiles() {
    const std::string ordner = pv::browserexport::Ordnerwaehlen(TrkkOrdnerfrage);
    if (ordner.empty()) return;
    if (G_gpxptr) pv::gpx::Trackleeren();
    DIR* d = opendir(ordner.c_str());
    if (!d) return;
    std::vector<std::string> namen;
    while (dirent* e = readdir(d)) namen.emplace_back(e->d_name);
    closedir(d);
    std::sort(namen.begin(), namen.end());
    for (const std::string& n : namen) {
        if (n.empty() || n[0] == '.') continue;
        const std::string pfad = ordner + "/" + n;
        struct stat st {};
        if (stat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        FSSpec spec{};
        if (pv::files::PathToSpec(pfad, spec) != noErr) continue;
        Str255 endung;
        Endunguppercaseholen(Str255(spec.name), endung);
        if (endung.view() == "GPX" || endung.view() == "LOG" || endung.view() == "TXT") Opengpxfile(&spec, 0);
    }
}
