/*
 * Reads GPS positions from photos and movies, asks for new ones and writes them. Browsersetgps and
 * Bildsetgps take a position from the globe viewer, Addeditgps and Bildaddgps from a dialog;
 * browser files then go through Setfilegps to the outside tool, open images through Exifgpssetzen
 * into their record in memory. The stored settings carry the dialogs' choices to the writing step,
 * so they are read after the dialog. For movies, Getmoviegpsposition loads the movie atom,
 * Atomesuchen finds the location text and Filmpositionlesen makes numbers of it for the map.
 */
#include "browser/GpsPositions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "bridges/PrvFinder.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserRedraw.h"
#include "browser/ExifDates.h"
#include "browser/FileCommands.h"
#include "codecs/Iptc.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "foundation/UpperCalls.h"
#include "metadata/Exif.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/OutsideTools.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "records/ExifInfo.h"
#include "scripting/GpsDisplay.h"

namespace {

constexpr SInt16 kKeinglobus = 281;        // message: the globe viewer does not answer
constexpr SInt16 kFrageeinedatei = 2024;   // the file has a position: 1 skip, 2 write
constexpr SInt16 kFragemehrere = 2027;     // the same among several: 3 writes all
constexpr SInt16 kPositionsdialog = 4042;
constexpr SInt16 kAnsichtsdialog = 4056;

// The stored settings (nil before the settings are loaded: defaults).
Parameterrec* Gpseinstellungen() { return G_origingParameterPtr; }

void Gpszahlsetzen(DialogRef d, SInt16 item, double wert, SInt16 stellen) {
    Str255 text;
    Extendedinstring(wert, stellen, text, false);
    ItemTextSetzen(d, item, text);
}

// Dialog 4056: the view with the altitude settings. Items 10 and 11 are
// latitude and longitude for files and images alike. False when cancelled.
bool Ansichtzeigen(const Gpsansicht& a) {
    // Static, so the dialog's place is remembered between calls while the program runs.
    static SInt32 position = 0;
    DialogRef d = ModalZeichnen(kAnsichtsdialog, position);
    if (!d) return false;
    Parameterrec* p = Gpseinstellungen();
    Controlstatussetzen(d, 5, p && p->Gpsstorealtitude != 0);
    Controlstatussetzen(d, 6, p && p->Gpsstoreadditionaldata != 0);
    Gpszahlsetzen(d, 10, a.latitude, 15);
    Gpszahlsetzen(d, 11, a.longitude, 15);
    Gpszahlsetzen(d, 12, a.distance, 2);
    Gpszahlsetzen(d, 13, a.tilt, 2);
    Gpszahlsetzen(d, 14, a.heading, 2);
    Gpszahlsetzen(d, 15, p ? p->Gpsaltitude : 0.0, 2);
    Itemtextselektieren(d, 15);
    SInt16 item = 0;
    do {
        // Asked before the wait. When the dialog is answered at once, whatever is not OK counts as
        // Cancel; otherwise another item would keep the loop running.
        const bool sofort = pv::ui::ModalAnswersAtOnce();
        Modalwartenauftastenormal(d, item);
        if (item == 5 || item == 6) Checkbox(d, item);
        if (sofort && item != 1) item = 2;
    } while (item != 1 && item != 2);
    // The settings change only on OK. The viewer's own values in items 10 to 14 are shown but not
    // read back.
    if (item == 1 && p) {
        const double hoehe = Holeitemtextalsextended(d, 15);
        // An altitude that is not a finite number is stored as 0.
        p->Gpsaltitude = std::isfinite(hoehe) ? hoehe : 0.0;
        p->Gpsstorealtitude = Controlstatusintholen(d, 5);
        p->Gpsstoreadditionaldata = Controlstatusintholen(d, 6);
    }
    ModalLoeschen(d, position);
    return item == 1;
}

// Asks the viewer for its view unless one is given, then shows dialog 4056
// when asked to, else stores "additional data" on, "altitude" off.
bool Ansichtholen(SInt16 profi, const Gpsansicht* gegeben, Gpsansicht& a) {
    // A given view is taken whole, including its flag for showing the dialog, and the viewer is
    // not asked.
    if (gegeben) {
        a = *gegeben;
    } else {
        const OSErr status = PrvGetEarthViewInfo(a.latitude, a.longitude, a.distance, a.tilt, a.heading, profi);
        if (status != noErr) {
            ALRTOK(kKeinglobus, Str255(), Str255(), 0);
            return false;
        }
    }
    if (a.dialog) return Ansichtzeigen(a);
    // Both callers read these two settings after this returns, so without the dialog the files get
    // tilt, heading and distance but no altitude.
    if (Parameterrec* p = Gpseinstellungen()) {
        p->Gpsstoreadditionaldata = 1;
        p->Gpsstorealtitude = 0;
    }
    return true;
}

// Dialog 4042 from the start values; the signed position when confirmed.
bool Positionfragen(double& latitude, double& longitude) {
    Parameterrec* p = Gpseinstellungen();
    // Stands in when the settings are not loaded: the dialog starts from its zeros, and what is
    // typed still reaches the caller but is not kept.
    Parameterrec ersatz{};
    if (!p) p = &ersatz;
    static SInt32 position = 0;
    DialogRef d = ModalZeichnen(kPositionsdialog, position);
    if (!d) return false;
    Gpszahlsetzen(d, 4, p->Gpslastval1, 15);
    Gpszahlsetzen(d, 7, p->Gpslastval2, 15);
    // Direction 2 is the negative side (south or west); whatever else is stored counts as 1.
    auto richtung = [](SInt32 v) { return SInt16(v == 2 ? 2 : 1); };
    SetControlValue(DialogControlHandleHolen(d, 5), richtung(p->Gpslastval1dir));
    SetControlValue(DialogControlHandleHolen(d, 8), richtung(p->Gpslastval2dir));
    Itemtextselektieren(d, 4);
    SInt16 item = 0;
    do {
        const bool sofort = pv::ui::ModalAnswersAtOnce();
        Modalwartenauftastenormal(d, item);
        if (sofort && item != 1) item = 2;
    } while (item != 1 && item != 2);
    if (item == 1) {
        // A latitude lies within 90 degrees, a longitude within 180: a
        // latitude beyond 90 would be written as no place on Earth.
        auto betrag = [](double v, double hoechstens) {
            // The sign belongs to the direction popup, so a negative entry becomes 0 and is not
            // turned round. An entry that is not a finite number also gives 0.
            return std::isfinite(v) ? std::clamp(v, 0.0, hoechstens) : 0.0;
        };
        p->Gpslastval1 = betrag(Holeitemtextalsextended(d, 4), 90.0);
        p->Gpslastval2 = betrag(Holeitemtextalsextended(d, 7), 180.0);
        p->Gpslastval1dir = richtung(Popupcontrolwertholen(d, 5));
        p->Gpslastval2dir = richtung(Popupcontrolwertholen(d, 8));
        // The stored magnitude and direction become one signed number: 33.5 with direction 2 gives
        // -33.5. On Cancel the caller's variables stay untouched.
        latitude = p->Gpslastval1dir == 2 ? -p->Gpslastval1 : p->Gpslastval1;
        longitude = p->Gpslastval2dir == 2 ? -p->Gpslastval2 : p->Gpslastval2;
    }
    ModalLoeschen(d, position);
    return item == 1;
}

// The record's position as the dialog's start values.
void Startwertemerken(ExifInfo* exif) {
    Parameterrec* p = Gpseinstellungen();
    double lat = 0, lon = 0, heading = 0, distance = 0, tilt = 0;
    // Without a position in the record the stored values stay, so the dialog opens with the ones
    // used last.
    if (!p || !Pvgetexifgps(exif, lat, lon, heading, distance, tilt)) return;
    // Splits the sign off the way Positionfragen joins it again: -33.5 is kept as 33.5 and
    // direction 2.
    p->Gpslastval1 = std::fabs(lat);
    p->Gpslastval1dir = lat < 0 ? 2 : 1;
    p->Gpslastval2 = std::fabs(lon);
    p->Gpslastval2dir = lon < 0 ? 2 : 1;
}

// Degrees, minutes and seconds x 100 of a magnitude, each truncated.
void Gradteilen(double v, UInt32& grad, UInt32& minuten, UInt32& sekunden100) {
    // The sign is dropped here; the caller writes it as a reference letter. 12.53125 gives 12
    // degrees, a rest of 31.875, so 31 minutes, and 0.875 * 6000 = 5250, which is 52.50 seconds.
    v = std::isfinite(v) ? std::clamp(std::fabs(v), 0.0, 360.0) : 0.0;
    grad = UInt32(v);
    const double rest = (v - grad) * 60.0;
    minuten = UInt32(rest);
    sekunden100 = UInt32((rest - minuten) * 60.0 * 100.0);
}

void Asciisetzen(ExifInfo* exif, UInt16 tag, const std::string& text) {
    // The length includes the terminating zero, which Exif counts as part of an ASCII value.
    ExifSetTagBytes(exif, kExifIfdGps, tag, kExifTypeAscii, text.c_str(), SInt32(text.size() + 1));
}

void Rationalsetzen(ExifInfo* exif, UInt16 tag, double wert) {
    UInt32 n = 0, d = 1;
    // The sign is lost in the fraction, so a caller with a negative value must record it
    // elsewhere, as the altitude does with its reference byte.
    pv::gps::Rationalbilden(wert, n, d);
    ExifSetRational(exif, kExifIfdGps, tag, n, d);
}

// Brings a negative heading into the range of a compass direction: -90 becomes 270.
double Richtung(double heading) { return heading < 0 ? heading + 360.0 : heading; }

std::string Neigungstext(double tilt) {
    char puffer[64];
    // to_chars writes a point as decimal separator whatever the locale is. A tilt of 12.5 gives
    // "tilt:12.500".
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, std::isfinite(tilt) ? tilt : 0.0,
                                 std::chars_format::fixed, 3);
    return "tilt:" + std::string(puffer, r.ptr);
}

bool Bigendianlesen(std::span<const UInt8> d, std::size_t i, UInt32& wert) {
    // The start is compared first, because the subtraction is unsigned and would wrap round for a
    // start beyond the end.
    if (i > d.size() || d.size() - i < 4) return false;
    wert = UInt32(d[i]) << 24 | UInt32(d[i + 1]) << 16 | UInt32(d[i + 2]) << 8 | d[i + 3];
    return true;
}

bool Istatom(std::span<const UInt8> d, std::size_t i, const char* typ) {
    // The type follows the four size bytes. The caller must have made sure that eight bytes are
    // there from i on.
    return std::memcmp(d.data() + i + 4, typ, 4) == 0;
}

// The atom of that type among the atoms of [anfang, ende): its content's
// start and end; false when there is none (or the atoms are broken).
bool Kindatom(std::span<const UInt8> d, std::size_t anfang, std::size_t ende, const char* typ, std::size_t& inhalt,
              std::size_t& inhaltende) {
    std::size_t i = anfang;
    while (i < ende && ende - i >= 8) {
        UInt32 groesse = 0;
        Bigendianlesen(d, i, groesse);
        // The size includes the 8-byte header. A smaller one would stall or misplace the walk, and
        // a larger one would lead out of the range, so either ends the search.
        if (groesse < 8 || groesse > ende - i) return false;
        if (Istatom(d, i, typ)) {
            inhalt = i + 8;
            inhaltende = i + groesse;
            return true;
        }
        i += groesse;
    }
    return false;
}

// The location of a movie's metadata item list: the item whose key (in
// 'keys') is the ISO 6709 location, its 'data' value as text.
std::string Metadatenort(std::span<const UInt8> d, std::size_t anfang, std::size_t ende) {
    static constexpr std::string_view kSchluessel = "com.apple.quicktime.location.ISO6709";
    std::size_t k = 0, kende = 0, l = 0, lende = 0;
    // Both atoms are needed: "keys" holds the names, "ilst" the values, and a key's number links
    // the two.
    if (!Kindatom(d, anfang, ende, "keys", k, kende) || !Kindatom(d, anfang, ende, "ilst", l, lende)) return {};
    UInt32 anzahl = 0;
    // Four bytes of version and flags come before the count; the entries start after these eight
    // bytes.
    if (kende - k < 8 || !Bigendianlesen(d, k + 4, anzahl)) return {};
    UInt32 gesucht = 0;
    std::size_t i = k + 8;
    // Keys count from 1, which leaves 0 free to mean that the location key was not found.
    for (UInt32 n = 1; n <= anzahl && i < kende && kende - i >= 8; ++n) {
        UInt32 groesse = 0;
        Bigendianlesen(d, i, groesse);
        if (groesse < 8 || groesse > kende - i) return {};
        // An entry is its size, a four-byte namespace and then the name, so the name is 8 bytes
        // shorter than the entry.
        const std::string_view name(reinterpret_cast<const char*>(d.data() + i + 8), groesse - 8);
        if (name == kSchluessel) gesucht = n;
        i += groesse;
    }
    if (gesucht == 0) return {};
    // The key's number as four big-endian bytes takes the place of the item's type: key 3 becomes
    // 0, 0, 0, 3. The comparison looks at four bytes whatever they are, so the zeros do not end
    // it.
    const char nummer[5] = {char(gesucht >> 24), char(gesucht >> 16), char(gesucht >> 8), char(gesucht), 0};
    std::size_t e = 0, eende = 0, w = 0, wende = 0;
    // The item is named by the key's number; its value follows type and locale.
    if (!Kindatom(d, l, lende, nummer, e, eende) || !Kindatom(d, e, eende, "data", w, wende) || wende - w < 8)
        return {};
    return std::string(reinterpret_cast<const char*>(d.data() + w + 8), wende - w - 8);
}

// Walks the atoms of [anfang, ende) down through the containers.
std::string Atomesuchen(std::span<const UInt8> d, std::size_t anfang, std::size_t ende, int tiefe) {
    static const char kOrt[4] = {char(0xA9), 'x', 'y', 'z'};
    std::size_t i = anfang;
    // The depth limit bounds the recursion when containers are nested very deeply. Fewer than 8
    // bytes left cannot hold a header and end the walk.
    while (tiefe < 8 && i < ende && ende - i >= 8) {
        UInt32 groesse32 = 0;
        Bigendianlesen(d, i, groesse32);
        std::size_t kopf = 8, groesse = groesse32;
        // Size 1 means that a 64-bit size follows the type, which makes the header 16 bytes long.
        // A size whose upper half is not 0 is given up.
        if (groesse32 == 1) {
            UInt32 hoch = 0, tief = 0;
            if (ende - i < 16 || !Bigendianlesen(d, i + 8, hoch) || !Bigendianlesen(d, i + 12, tief) || hoch != 0)
                return {};
            groesse = tief;
            kopf = 16;
        } else if (groesse32 == 0) {
            // Size 0 means that the atom reaches to the end of the range.
            groesse = ende - i;
        }
        // From here on, kopf and groesse describe a piece that lies wholly inside the range; the
        // subtractions and reads below rely on it.
        if (groesse < kopf || groesse > ende - i) return {};
        if (std::memcmp(d.data() + i + 4, kOrt, 4) == 0) {
            // A 16-bit text length and a language code, then the text.
            const std::size_t inhalt = i + kopf;
            if (groesse - kopf < 4) return {};
            // The stated length is cut to what the atom holds. An atom of 30 bytes with an 8-byte
            // header has 30 - 8 - 4 = 18 bytes of text, even if its length field says 25.
            const std::size_t laenge = std::size_t(d[inhalt]) << 8 | d[inhalt + 1];
            const std::size_t platz = groesse - kopf - 4;
            const auto* text = reinterpret_cast<const char*>(d.data() + inhalt + 4);
            return std::string(text, std::min(laenge, platz));
        }
        if (Istatom(d, i, "meta")) {
            // QuickTime's form, or the ISO form with version and flags first.
            std::string gefunden = Metadatenort(d, i + kopf, i + groesse);
            // The second try starts 4 bytes further on, behind the version and flags of the ISO
            // form.
            if (gefunden.empty() && groesse - kopf >= 4) gefunden = Metadatenort(d, i + kopf + 4, i + groesse);
            if (!gefunden.empty()) return gefunden;
        }
        if (Istatom(d, i, "moov") || Istatom(d, i, "udta") || Istatom(d, i, "trak")) {
            // An empty result does not end the search: a track without a location is passed and
            // the next atom is looked at.
            std::string gefunden = Atomesuchen(d, i + kopf, i + groesse, tiefe + 1);
            if (!gefunden.empty()) return gefunden;
        }
        i += groesse;
    }
    return {};
}

}  // namespace

namespace pv::gps {

bool Filmpositionlesen(std::string_view text, double& latitude, double& longitude) {
    // from_chars does not accept a leading plus, so it is removed here, and below for the
    // longitude.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // Starts at index 1 so that a latitude's own minus is not taken for the separator.
    // "+48.1371+011.5754+520/" splits into "48.1371" and "+011.5754+520/".
    const std::size_t trenner = text.find_first_of("+-", 1);
    if (trenner == std::string_view::npos) return false;
    std::string_view breite = text.substr(0, trenner), laenge = text.substr(trenner);
    if (!laenge.empty() && laenge.front() == '+') laenge.remove_prefix(1);
    double lat = 0, lon = 0;
    // from_chars stops at the first character that is not part of the number, so an altitude or
    // slash after the longitude does no harm. The results are set only when both numbers could be
    // read.
    if (std::from_chars(breite.data(), breite.data() + breite.size(), lat).ec != std::errc() ||
        std::from_chars(laenge.data(), laenge.data() + laenge.size(), lon).ec != std::errc() ||
        !std::isfinite(lat) || !std::isfinite(lon))
        return false;
    latitude = lat;
    longitude = lon;
    return true;
}

std::string Filmpositionstext(std::span<const UInt8> daten) { return Atomesuchen(daten, 0, daten.size(), 0); }

void Rationalbilden(double wert, UInt32& zaehler, UInt32& nenner) {
    const double w = std::isfinite(wert) ? std::fabs(wert) : 0.0;
    // The larger the value, the smaller the denominator, which keeps the numerator within 32 bits
    // for ordinary values. 12.5 becomes 12500 / 1000, and exactly 1 becomes 100000 / 100000.
    nenner = w > 1000 ? 10 : w > 100 ? 100 : w > 10 ? 1000 : w > 1 ? 10000 : 100000;
    const double n = std::round(w * nenner);
    // Converting a double beyond the range of UInt32 is undefined, so the numerator stops at the
    // largest value.
    zaehler = n >= double(std::numeric_limits<UInt32>::max()) ? std::numeric_limits<UInt32>::max() : UInt32(n);
}

}  // namespace pv::gps

void Getmoviegpsposition(const FSSpec& datei, std::string& text) {
    // Emptied first, so the caller sees an empty text whenever the file cannot be opened or holds
    // no location.
    text.clear();
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return;
    std::FILE* f = std::fopen(pfad.c_str(), "rb");
    if (!f) return;
    // The top-level atoms by their headers; only the movie atom is read.
    constexpr std::size_t kGroesstesmoov = 64u << 20;
    // The walk looks at no more than 4096 top-level atoms and stops early once the movie atom has
    // been dealt with.
    for (int n = 0; n < 4096 && text.empty(); ++n) {
        UInt8 kopf[16];
        if (std::fread(kopf, 1, 8, f) != 8) break;
        std::size_t groesse =
            std::size_t(kopf[0]) << 24 | std::size_t(kopf[1]) << 16 | std::size_t(kopf[2]) << 8 | kopf[3];
        std::size_t kopflaenge = 8;
        if (groesse == 1) {
            if (std::fread(kopf + 8, 1, 8, f) != 8) break;
            UInt64 g = 0;
            for (int k = 8; k < 16; ++k) g = g << 8 | kopf[k];
            // fseek takes a long, so a size that does not fit into one ends the walk.
            if (g > UInt64(std::numeric_limits<long>::max())) break;
            groesse = std::size_t(g);
            kopflaenge = 16;
        }
        if (groesse < kopflaenge) break;
        if (std::memcmp(kopf + 4, "moov", 4) == 0) {
            // Tested before the buffer is made, so a huge size in the header cannot ask for more
            // than 64 MB.
            if (groesse > kGroesstesmoov) break;
            std::vector<UInt8> atom(groesse);
            // The header already read is put back in front, because Atomesuchen expects a complete
            // atom, including its size and type.
            std::memcpy(atom.data(), kopf, kopflaenge);
            if (std::fread(atom.data() + kopflaenge, 1, groesse - kopflaenge, f) != groesse - kopflaenge) break;
            text = pv::gps::Filmpositionstext(atom);
            break;
        }
        // The header has been read already, so only the rest of the atom is skipped.
        if (std::fseek(f, long(groesse - kopflaenge), SEEK_CUR) != 0) break;
    }
    std::fclose(f);
}

bool Exifgpssetzen(ExifInfo*& exif, double latitude, double longitude, double distance, double tilt, double heading,
                   bool zusatz, double altitude, bool mithoehe) {
    // Asked before the record is touched. On false the callers do not report the image as changed.
    if (Gpspositionavailable(exif) &&
        Alrtausfuehrenmitrueckgabe(kFrageeinedatei, 0, Str255("The image"), Str255()) == 1)
        return false;
    if (!exif) {
        // An image without a record gets a new one through the reference, so the caller's pointer
        // is set and the image keeps it.
        ExifAllocInfo(exif);
        if (!exif) return false;
        static const char kSoftware[] = "Pixvane";
        ExifSetTagBytes(exif, kExifIfd0, 305, kExifTypeAscii, kSoftware, SInt32(sizeof kSoftware));
    }
    // Enters the pointer to the GPS directory in the main directory, ahead of the GPS tags
    // themselves.
    ExifInsertTagSorted(exif, kExifIfd0, kExifIfdGps, kExifTypeLong, 0, 1);
    static const UInt8 kVersion[4] = {2, 2, 0, 0};
    ExifSetTagBytes(exif, kExifIfdGps, 0, kExifTypeByte, kVersion, 4);
    UInt32 g = 0, m = 0, s = 0;
    // Exactly 0 counts as north, and below as east. The letter carries the sign that Gradteilen
    // drops.
    Asciisetzen(exif, 1, latitude >= 0 ? "N" : "S");
    Gradteilen(latitude, g, m, s);
    ExifSetRational3(exif, kExifIfdGps, 2, g, 1, m, 1, s, 100);
    Asciisetzen(exif, 3, longitude >= 0 ? "E" : "W");
    Gradteilen(longitude, g, m, s);
    ExifSetRational3(exif, kExifIfdGps, 4, g, 1, m, 1, s, 100);
    const bool hoehe = mithoehe && std::isfinite(altitude);
    // Reference 1 means below sea level. An altitude of -12.5 is written as 1 here and 12500 /
    // 1000 in tag 6.
    const UInt8 hoehenbezug = hoehe && altitude < 0 ? 1 : 0;
    ExifSetTagBytes(exif, kExifIfdGps, 5, kExifTypeByte, &hoehenbezug, 1);
    if (hoehe)
        Rationalsetzen(exif, 6, altitude);
    else
        ExifSetRational(exif, kExifIfdGps, 6, 0, 1);
    // Without the additional data these tags are not touched, so ones already in the record stay.
    // The distance is divided by 1000 to suit the unit "K", kilometres: 1500 gives 1.5.
    if (zusatz) {
        Asciisetzen(exif, 8, Neigungstext(tilt));
        Asciisetzen(exif, 16, "T");
        Rationalsetzen(exif, 17, Richtung(heading));
        Asciisetzen(exif, 25, "K");
        Rationalsetzen(exif, 26, distance / 1000.0);
    }
    ExifInsertTagSorted(exif, kExifIfd0, kExifIfdExif, kExifTypeLong, 0, 1);
    ExifInsertTagSorted(exif, kExifIfdExif, 274, kExifTypeShort, 1, 1);
    return true;
}

OSErr Setfilegps(const FSSpec& datei, double latitude, double longitude, double altitude, bool mithoehe,
                 double distance, double tilt, double heading, bool zusatz, bool fragen, bool mehrere, bool& alle,
                 bool* abgelehnt) {
    if (abgelehnt) *abgelehnt = false;
    ExifInfo* exif = nullptr;
    ExifReadFromFile(datei, exif);
    // Must be worked out before the record is disposed of; the question below needs only the
    // answer.
    const bool hatposition = Gpspositionavailable(exif);
    ExifDisposeInfo(exif);
    if (hatposition && fragen) {
        const SInt16 knopf =
            Alrtausfuehrenmitrueckgabe(mehrere ? kFragemehrere : kFrageeinedatei, 0,
                                       Str255("\xD2" + Str255(datei.name).str() + "\xD3"), Str255());
        // A refusal is no error. A caller that has to tell it from a written position must pass
        // the refusal flag.
        if (knopf == 1) {
            if (abgelehnt) *abgelehnt = true;
            return noErr;
        }
        // Only the question for several files can set this; the caller keeps it and passes it on
        // through its "ask" argument.
        if (mehrere && knopf == 3) alle = true;
    }
    const Parameterrec* p = Gpseinstellungen();
    const bool protokoll = p && p->Miscverboseconsole != 0;
    const bool datumbehalten = p && p->Browserkeepfiledateaftermetadatachange != 0;
    SInt64 erstellt = 0, geaendert = 0;
    // Read before the outside tool runs, because changing the file can change its dates. They are
    // handed back afterwards whether or not the tool succeeded, but only if they could be read
    // here.
    const bool datenda = Dogetfiledate(datei, erstellt, geaendert) == noErr;
    // Latitude and longitude go as magnitudes with letters, -33.5 as 33.5 and "S", while the
    // altitude keeps its sign.
    const OSErr status = ExiftoolSetGPS(
        datei, std::fabs(latitude), latitude >= 0 ? "N" : "S", std::fabs(longitude), longitude >= 0 ? "E" : "W",
        altitude, mithoehe, zusatz, zusatz ? Neigungstext(tilt) : std::string(), Richtung(heading), "T",
        distance / 1000.0, "K", protokoll, datumbehalten);
    if (datenda) Dosetfiledatefromsecs(datei, erstellt, geaendert, datumbehalten);
    return status;
}

void Browsersetgps(Browserrec* browser, SInt16 profi, const Gpsansicht* ansicht) {
    pv::browserfiles::detail::Laufmerken("Browsersetgps", profi);
    if (!browser) return;
    Gpsansicht a;
    if (!Ansichtholen(profi, ansicht, a)) return;
    // The settings are read after Ansichtholen, which has just stored the choices for altitude and
    // additional data.
    const Parameterrec* p = Gpseinstellungen();
    const double hoehe = p ? p->Gpsaltitude : 0.0;
    const bool mithoehe = p && p->Gpsstorealtitude != 0;
    const bool zusatz = !p || p->Gpsstoreadditionaldata != 0;
    if (p && p->Miscverboseconsole)
        Diagnosezeileausgeben("[PV] globe view: latitude " + std::to_string(a.latitude) + " longitude " +
                              std::to_string(a.longitude) + " distance " + std::to_string(a.distance));
    bool alle = false;
    OSErr erster = noErr;
    SInt32 index = 0;
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++index) {
        if (!e->Markiert || e->Eintragsart != 0) continue;
        const OSErr status = Setfilegps(pv::browser::Eintragsdatei(*e), a.latitude, a.longitude, hoehe, mithoehe,
                                        a.distance, a.tilt, a.heading, zusatz, !alle, true, alle);
        // Also true for a file whose owner position was kept on request. Marking it is still
        // right, because that question is asked only of files that have a position.
        if (status == noErr) {
            e->Hatgps = 1;
            Browserdateimitindexausgeben(browser, e, index);
        } else if (erster == noErr) {
            // Only the first error is kept. The remaining files are still tried, and a single
            // alert follows at the end.
            erster = status;
        }
    }
    if (erster != noErr) Systemalrtausfuehren(erster, Str255(), 0);
}

void Bildsetgps(Bildrec* bild, SInt16 profi, const Gpsansicht* ansicht) {
    if (!bild) return;
    Gpsansicht a;
    if (!Ansichtholen(profi, ansicht, a)) return;
    const Parameterrec* p = Gpseinstellungen();
    const bool zusatz = !p || p->Gpsstoreadditionaldata != 0;
    const bool mithoehe = p && p->Gpsstorealtitude != 0;
    // The image is reported as changed only when the record was written, not when the user kept
    // the old position.
    if (Exifgpssetzen(bild->Exifdaten, a.latitude, a.longitude, a.distance, a.tilt, a.heading, zusatz,
                      p ? p->Gpsaltitude : 0.0, mithoehe))
        pv::services::Bildgeaendert(bild, true, false, false, true);
}

void Addeditgps(Browserrec* browser) {
    pv::browserfiles::detail::Laufmerken("Addeditgps", 0);
    if (!browser) return;
    Browserdateirec* erster = browser->Dateieintraege;
    while (erster && !(erster->Markiert && erster->Eintragsart == 0)) erster = erster->Naechster;
    // The first selected file supplies the dialog's start values; the position confirmed there
    // then goes to all selected files.
    if (erster) {
        ExifInfo* exif = nullptr;
        ExifReadFromFile(pv::browser::Eintragsdatei(*erster), exif);
        Startwertemerken(exif);
        ExifDisposeInfo(exif);
    }
    double lat = 0, lon = 0;
    if (!Positionfragen(lat, lon)) return;
    bool alle = false;
    SInt32 index = 0;
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++index) {
        if (!e->Markiert || e->Eintragsart != 0) continue;
        const FSSpec datei = pv::browser::Eintragsdatei(*e);
        // Written without altitude and additional data. When a write fails, the entry keeps its
        // mark as it was and the loop goes on.
        if (Setfilegps(datei, lat, lon, 0, false, 0, 0, 0, false, !alle, true, alle) == noErr) {
            e->Hatgps = 1;
            Browserdateimitindexausgeben(browser, e, index);
        }
    }
}

void Bildaddgps(Bildrec* bild) {
    if (!bild) return;
    // Has to come before Positionfragen, which takes its start values from the settings filled
    // here.
    Startwertemerken(bild->Exifdaten);
    double lat = 0, lon = 0;
    if (!Positionfragen(lat, lon)) return;
    if (Exifgpssetzen(bild->Exifdaten, lat, lon, 0, 0, 0, false))
        pv::services::Bildgeaendert(bild, true, false, false, true);
}

void Browsershowfileingoogle(Browserrec* browser, SInt16 mode) {
    pv::browserfiles::detail::Laufmerken("Browsershowfileingoogle", mode);
    if (!browser) return;
    Browserdateirec* e = browser->Dateieintraege;
    while (e && !e->Markiert) e = e->Naechster;
    // Only the first selected entry is shown, however many are selected.
    if (e) Browserdateiaufkarte(*e, mode);
}

void Browserdateiaufkarte(const Browserdateirec& eintrag, SInt16 mode) {
    FSSpec datei = pv::browser::Eintragsdatei(eintrag);
    // For an alias with a known target name, volume, folder and name are replaced together, so the
    // metadata come from the target and not from the alias file.
    if (eintrag.Aliasflag && !Str255(eintrag.Aliasname).empty()) {
        datei.vRefNum = eintrag.Aliaszielvolume;
        datei.parID = eintrag.Aliaszielordner;
        datei.name = eintrag.Aliasname;
    }
    std::string pfad, name = pv::text::MacRomanToUtf8(Str255(datei.name).view());
    // The last part of the path is preferred as the name; the FSSpec's converted name serves when
    // no path can be found.
    if (pv::files::SpecToPath(datei, pfad) == noErr) name = pfad.substr(pfad.find_last_of('/') + 1);
    // Taken after the last dot, so "Trip.mov" gives "mov"; a name without a dot gives an empty
    // extension.
    std::string endung = name.substr(name.find_last_of('.') == std::string::npos ? name.size() : name.rfind('.') + 1);
    // The cast matters: toupper is undefined for negative char values, which the UTF-8 bytes of
    // accented letters can be.
    for (char& c : endung) c = char(std::toupper(UInt8(c)));
    if (endung == "MOV") {
        std::string text;
        Getmoviegpsposition(datei, text);
        double lat = 0, lon = 0;
        // When the movie has no location, or its text cannot be read as two numbers, the viewer is
        // called with a nil record.
        if (!text.empty() && pv::gps::Filmpositionlesen(text, lat, lon))
            Pvshowkoordinates(lat, lon, mode, name);
        else
            Pvshowingoogleearth(static_cast<ExifInfo*>(nullptr), mode, name);
        return;
    }
    ExifInfo* exif = nullptr;
    ExifReadFromFile(datei, exif);
    {
        // XMP data are merged into the record before it is shown. The block ends the life of the
        // metadata object before the viewer is called.
        FileMetadata m(datei);
        if (m.xmpObject) XMPToEXIF(m.xmpObject, exif);
    }
    Pvshowingoogleearth(exif, mode, name);
    ExifDisposeInfo(exif);
}
