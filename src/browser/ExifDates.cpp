// EXIF and file dates (see ExifDates.h).
#include "browser/ExifDates.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "browser/StoredPreviews.h"
#include "codecs/RawTimestamp.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "foundation/Strings.h"
#include "metadata/Exif.h"
#include "metadata/MovieAtoms.h"
#include "metadata/OutsideTools.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "windows/CloseImage.h"

namespace {

constexpr SInt16 kExifDatesFehlerdatei = 5;              // error log of the EXIF writers
constexpr SInt16 kExifDatesMeldungkeinjpeg = 1035;       // only JPEG files (or side files) are changed
constexpr SInt16 kExifDatesMeldungkeineexif = 1036;      // the file has no EXIF data
constexpr SInt16 kExifDatesMeldungkeindatum = 1037;      // the EXIF data has no date
constexpr SInt16 kExifDatesMeldungnichtgeschrieben = 1038;  // the dates could not be written

// In hexadecimal, as EXIF tables list them, these are 0x0132, 0x9003 and 0x9004.
constexpr UInt16 kExifDatesTagDateTime = 306;
constexpr UInt16 kExifDatesTagDateTimeOriginal = 36867;
constexpr UInt16 kExifDatesTagDateTimeDigitized = 36868;

// Days from 1 January 1970 of a civil date (proleptic Gregorian).
SInt64 ExifDatesTagevon(SInt64 j, SInt64 m, SInt64 t) {
    // The year is counted from March, so the leap day falls at its end and month lengths follow
    // one formula. 1 January 1904 becomes year 1903, era 4, year 303 of the era, day 306: 4 *
    // 146097 + 110973 - 719468 = -24107.
    j -= m <= 2;
    // An era is 400 years or 146097 days. The -399 rounds years before 0 down instead of towards
    // zero, so `yoe` stays in 0..399.
    const SInt64 era = (j >= 0 ? j : j - 399) / 400;
    const SInt64 yoe = j - era * 400;
    const SInt64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t - 1;
    const SInt64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of ExifDatesTagevon. Day -24107 becomes 695361, era 4, day 110973 of the era, year
// 303, day 306, month index 10, and so 1 January 1904.
void ExifDatesDatumvontagen(SInt64 z, SInt64& j, SInt64& m, SInt64& t) {
    z += 719468;
    const SInt64 era = (z >= 0 ? z : z - 146096) / 146097;
    const SInt64 doe = z - era * 146097;
    // Takes the leap days out before dividing by 365; a plain division would step into the next
    // year too early near the end of a cycle.
    const SInt64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const SInt64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const SInt64 mp = (5 * doy + 2) / 153;
    t = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March year before, so the calendar year is one higher for
    // them.
    j = yoe + era * 400 + (m <= 2);
}

// Rounds down where C++ division rounds towards zero: -1 by 12 gives -1, not 0. Dates before 1904
// and months below 1 depend on this.
SInt64 ExifDatesAbrunden(SInt64 a, SInt64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The value is -24107, the shift between the 1970 day count of the helpers above and the 1904 base
// of the seconds.
const SInt64 kExifDatesTage1904 = ExifDatesTagevon(1904, 1, 1);

// Local seconds since 1904 <-> Unix time, through the local time zone.
std::time_t ExifDatesUnixzeit(SInt64 sekunden) {
    const Datumzeit d = Sekundenzudatum(sekunden);
    std::tm tm{};
    tm.tm_year = int(d.jahr - 1900);
    tm.tm_mon = int(d.monat - 1);
    tm.tm_mday = int(d.tag);
    tm.tm_hour = int(d.stunde);
    tm.tm_min = int(d.minute);
    tm.tm_sec = int(d.sekunde);
    // -1 leaves it to mktime to find out whether daylight saving applies; 0 would put summer times
    // an hour off.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

SInt64 ExifDatesLokalsekunden(std::time_t t) {
    std::tm tm{};
    // 0 also stands for a date that is not set, see ExifDatesAusutc.
    if (!localtime_r(&t, &tm)) return 0;
    Datumzeit d;
    d.jahr = tm.tm_year + 1900;
    d.monat = tm.tm_mon + 1;
    d.tag = tm.tm_mday;
    d.stunde = tm.tm_hour;
    d.minute = tm.tm_min;
    d.sekunde = tm.tm_sec;
    return Datumzusekunden(d);
}

SInt64 ExifDatesAusutc(const UTCDateTime& utc) {
    // A date that is not set stays 0. Converted like the others, it would turn into a time around
    // the start of 1904, shifted by the time zone.
    if (utc.highSeconds == 0 && utc.lowSeconds == 0) return 0;
    return ExifDatesLokalsekunden(pv::files::UTCDateTimeToUnix(utc));
}

OSErr ExifDatesDatenlesen(const FSSpec& datei, SInt64& erstellt, SInt64& geaendert) {
    // Cleared first, so on an error both dates come back as 0.
    erstellt = geaendert = 0;
    FSRef ref{};
    OSErr err = FSpMakeFSRef(&datei, &ref);
    if (err != noErr) return err;
    FSCatalogInfo info{};
    err = FSGetCatalogInfo(&ref, kFSCatInfoCreateDate | kFSCatInfoContentMod, &info, nullptr, nullptr, nullptr);
    if (err != noErr) return err;
    erstellt = ExifDatesAusutc(info.createDate);
    geaendert = ExifDatesAusutc(info.contentModDate);
    return noErr;
}

// Writes the chosen dates in one catalog update.
OSErr ExifDatesDatenschreiben(const FSSpec& datei, const SInt64* erstellt, const SInt64* geaendert) {
    FSRef ref{};
    OSErr err = FSpMakeFSRef(&datei, &ref);
    if (err != noErr) return err;
    FSCatalogInfo info{};
    FSCatalogInfoBitmap welche = 0;
    // A null pointer leaves that date of the file unchanged; with both null nothing is written and
    // the result is noErr.
    if (erstellt) {
        info.createDate = pv::files::UnixToUTCDateTime(ExifDatesUnixzeit(*erstellt));
        welche |= kFSCatInfoCreateDate;
    }
    if (geaendert) {
        info.contentModDate = pv::files::UnixToUTCDateTime(ExifDatesUnixzeit(*geaendert));
        welche |= kFSCatInfoContentMod;
    }
    return welche ? FSSetCatalogInfo(&ref, welche, &info) : noErr;
}

// Comes back in upper case, which is why the extension tests here compare with upper-case texts.
std::string ExifDatesEndung(const FSSpec& datei) {
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    return endung.str();
}

bool ExifDatesIstjpegendung(const std::string& e) { return e == "JPG" || e == "JPEG"; }
bool ExifDatesHatthmregel(const std::string& e) { return e == "AVI" || e == "MRW" || e == "MPG"; }

// The file the EXIF writers change: the side file of an AVI, MRW or MPG
// file when it has one, else the file itself.
FSSpec ExifDatesSchreibziel(const FSSpec& datei) {
    FSSpec seite{};
    // The side file is looked for with these three extensions alone; a JPEG lying next to a side
    // file is itself the target.
    if (ExifDatesHatthmregel(ExifDatesEndung(datei)) && Thmvorhanden(datei, seite, false)) return seite;
    return datei;
}

bool ExifDatesDateidatenlesen(const FSSpec& datei, std::vector<UInt8>& daten, std::size_t hoechstens) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    std::ifstream f(pfad, std::ios::binary);
    if (!f) return false;
    daten.resize(hoechstens);
    f.read(reinterpret_cast<char*>(daten.data()), std::streamsize(hoechstens));
    // Cuts the buffer to the bytes really read, as a file shorter than `hoechstens` is no error.
    daten.resize(std::size_t(f.gcount()));
    return true;
}

// A number of up to `n` digits at `pos` of the text (stops at a non-digit).
SInt64 ExifDatesZahl(const std::string& s, std::size_t pos, std::size_t n) {
    // Gives 0 when the position lies beyond the text or holds no digit. In "2023:07:04", position
    // 5 with two digits gives 7.
    SInt64 wert = 0;
    for (std::size_t i = pos; i < pos + n && i < s.size() && std::isdigit(UInt8(s[i])); ++i) wert = wert * 10 + (s[i] - '0');
    return wert;
}

bool ExifDatesBewegtbild(const std::string& e) { return e == "MOV" || e == "MP4"; }

// A movie's creation date text (its metadata), read like a date text.
bool ExifDatesFilmdatum(const FSSpec& datei, SInt64& sekunden) {
    Str255 datum, ort;
    // The place comes with the date from the same call and is dropped. `sekunden` stays untouched
    // on failure.
    if (GetMovieMetaDateAndLocation(datei, datum, ort) != noErr || datum.empty()) return false;
    Datumzeit d;
    Exifdatumtextlesen(datum, d);
    // Year 0 means the text did not begin with a usable year.
    if (d.jahr == 0) return false;
    sekunden = Datumzusekunden(d);
    return true;
}

bool ExifDatesExifsekunden(ExifInfo* exif, SInt64& sekunden) {
    Str255 text;
    // Also covers a nil record, so callers may pass on what a read gave them without a test.
    if (!Getexifdatefromexifptr(exif, text)) return false;
    Datumzeit d;
    Exifdatumtextlesen(text, d);
    sekunden = Datumzusekunden(d);
    return true;
}

// The EXIF data of a file (the side file's when it has none of its own and
// `seitendatei`), nil without.
ExifInfo* ExifDatesExiflesen(const FSSpec& datei, bool seitendatei) {
    ExifInfo* exif = nullptr;
    ExifReadFromFile(datei, exif);
    // The file's own data come first, then a record made from the raw decoder's time, and the side
    // file last. The caller frees the record.
    if (!exif) GetRawEXIF(datei, exif);
    FSSpec seite{};
    if (!exif && seitendatei && Thmvorhanden(datei, seite, false)) ExifReadFromFile(seite, exif);
    return exif;
}

// The EXIF record of the image the file opens as, read by opening it silently
// (no window, no question, not remembered); nil when it cannot be opened or
// carries none. The loaded image is freed.
ExifInfo* ExifDatesLeiseoeffnen(const FSSpec& datei) {
    Bildrec* bild = nullptr;
    if (!Bildladen(1, bild, true, datei, false, 1, false, false, 0, 0, false, nullptr, nullptr) || !bild) {
        // A failed load may still have left an image behind, which has to be freed too.
        if (bild) Fensterinhaltloeschen(bild);
        return nullptr;
    }
    ExifInfo* exif = bild->Exifdaten;
    // Detached before the image is freed, so the record outlives it and passes to the caller, who
    // must dispose of it.
    bild->Exifdaten = nullptr;
    Fensterinhaltloeschen(bild);
    return exif;
}

// The data fork can be read (mapped) at all.
bool ExifDatesLesbar(const FSSpec& datei) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return false;
    std::ifstream f(pfad, std::ios::binary);
    return bool(f);
}

bool ExifDatesAusfuehrlich() { return pv::prefs::Settings().Miscverboseconsole != 0; }

// Lets the metadata tool set the three capture tags of the file.
bool ExifDatesTagssetzen(const FSSpec& ziel, const std::string& text) {
    const Parameterrec& p = pv::prefs::Settings();
    // The tool gets one text for the three tags, so they are equal afterwards even if they
    // differed before.
    return ExiftoolSetDates(ziel, text, ExifDatesAusfuehrlich(), p.Browserkeepfiledateaftermetadatachange != 0) == noErr;
}

}  // namespace

SInt64 Datumzusekunden(const Datumzeit& d) {
    // Fields may lie outside their range, which the date shifts rely on. Month 14 of 2023 gives 13
    // months, one year over, so February 2024; month 0 gives December of the year before.
    const SInt64 monate = d.monat - 1;
    const SInt64 jahr = d.jahr + ExifDatesAbrunden(monate, 12);
    const SInt64 monat = monate - ExifDatesAbrunden(monate, 12) * 12 + 1;
    // The day is added to the first of the month, so an overlong one runs on: 31 February 2023 is
    // 30 days after 1 February, thus 3 March.
    const SInt64 tage = ExifDatesTagevon(jahr, monat, 1) + (d.tag - 1) - kExifDatesTage1904;
    return tage * 86400 + d.stunde * 3600 + d.minute * 60 + d.sekunde;
}

Datumzeit Sekundenzudatum(SInt64 sekunden) {
    Datumzeit d;
    // Rounding down keeps `rest` in 0..86399 before 1904 too: -1 gives day -1 and 86399, which is
    // 23:59:59 on 31 December 1903.
    const SInt64 tage = ExifDatesAbrunden(sekunden, 86400);
    SInt64 rest = sekunden - tage * 86400;
    ExifDatesDatumvontagen(tage + kExifDatesTage1904, d.jahr, d.monat, d.tag);
    d.stunde = rest / 3600;
    rest %= 3600;
    d.minute = rest / 60;
    d.sekunde = rest % 60;
    return d;
}

std::string Exifdatumtext(const Datumzeit& d) {
    // Gives the 19 characters of an EXIF date for years 0 to 9999. Fields are printed as they are,
    // so shifted dates must first go through Datumzusekunden and Sekundenzudatum.
    char text[64];
    std::snprintf(text, sizeof text, "%04lld:%02lld:%02lld %02lld:%02lld:%02lld", static_cast<long long>(d.jahr),
                  static_cast<long long>(d.monat), static_cast<long long>(d.tag), static_cast<long long>(d.stunde),
                  static_cast<long long>(d.minute), static_cast<long long>(d.sekunde));
    return text;
}

bool Getexifdatefromexifptr(ExifInfo* exif, Str255& text) {
    if (!exif) return false;
    // The order is the preference: when the picture was taken, when it was digitized, then the
    // general DateTime tag.
    for (const UInt16 tag : {kExifDatesTagDateTimeOriginal, kExifDatesTagDateTimeDigitized, kExifDatesTagDateTime}) {
        SInt32 index = 0, ifd = 0;
        // Goes through further occurrences of the same tag, since an earlier one may be blank
        // while a later one holds a date.
        for (; ExifNextTagIndex(index, tag, ifd, exif); ++index) {
            UInt32 laenge = 0;
            UInt8* daten = nullptr;
            UInt16 typ = 0;
            ExifGetTagAt(exif, index, laenge, daten, typ);
            if (!daten) continue;
            // Nothing beyond the value is read; a short value is padded with blanks.
            std::string wert(reinterpret_cast<const char*>(daten), std::min<UInt32>(laenge, 19));
            // Cuts at a null byte inside the value; without one, find returns npos and substr
            // keeps the whole text.
            wert = wert.substr(0, wert.find('\0'));
            wert.resize(19, ' ');
            // Skips values of blanks, zeros and colons, such as "0000:00:00 00:00:00", which stand
            // for an unknown date.
            if (wert.find_first_not_of(" 0:") == std::string::npos) continue;
            text = Str255(wert);
            return true;
        }
    }
    return false;
}

bool Getexifdate(Bildrec* bild, Str255& text) {
    // Unlike Getexifdatefromexifptr, which leaves `text` alone when it finds nothing, this one
    // hands back an empty text.
    text.clear();
    return bild && Getexifdatefromexifptr(bild->Exifdaten, text);
}

void Exifdatumtextlesen(const Str255& text, Datumzeit& d) {
    // Reads by fixed columns and does not look at the separators, so "2023-07-04 10:42:05" is read
    // like the form with colons. Missing or non-numeric parts become 0.
    const std::string s = text.str();
    d.jahr = ExifDatesZahl(s, 0, 4);
    d.monat = ExifDatesZahl(s, 5, 2);
    d.tag = ExifDatesZahl(s, 8, 2);
    d.stunde = ExifDatesZahl(s, 11, 2);
    d.minute = ExifDatesZahl(s, 14, 2);
    d.sekunde = ExifDatesZahl(s, 17, 2);
    if (ExifDatesAusfuehrlich())
        std::fprintf(stderr, "%lld %lld %lld\n", static_cast<long long>(d.stunde), static_cast<long long>(d.minute),
                    static_cast<long long>(d.sekunde));
}

OSErr Exifdatumsetzen(const Str255& text, const FSSpec& datei, SInt64& erstellt, SInt64& geaendert,
                      bool aenderungbehalten) {
    Datumzeit d;
    Exifdatumtextlesen(text, d);
    const SInt64 sekunden = Datumzusekunden(d);
    SInt64 alt1 = 0, alt2 = 0;
    // A file whose dates cannot be read ends the call before anything is written; the two old
    // values are not used further.
    const OSErr gelesen = ExifDatesDatenlesen(datei, alt1, alt2);
    if (gelesen != noErr) return gelesen;
    const OSErr err = ExifDatesDatenschreiben(datei, &sekunden, aenderungbehalten ? nullptr : &sekunden);
    if (err != noErr) return err;
    // The caller's values change after a successful write alone, so they keep matching the file.
    // `geaendert` is left out when the modification date was kept.
    erstellt = sekunden;
    if (!aenderungbehalten) geaendert = sekunden;
    return noErr;
}

OSErr Dogetfiledate(const FSSpec& datei, SInt64& erstellt, SInt64& geaendert) {
    return ExifDatesDatenlesen(datei, erstellt, geaendert);
}

OSErr Dosetfiledatefromsecs(const FSSpec& datei, SInt64 erstellt, SInt64 geaendert, bool aenderungbehalten) {
    return ExifDatesDatenschreiben(datei, &erstellt, aenderungbehalten ? nullptr : &geaendert);
}

OSErr Dosetfiledatetomoddate(const FSSpec& datei, SInt64 geaendert) {
    // One value goes into both dates, so the creation date becomes equal to the modification date.
    return ExifDatesDatenschreiben(datei, &geaendert, &geaendert);
}

OSErr Dosetfiledatetocreationdate(const FSSpec& datei, SInt64 erstellt) {
    return ExifDatesDatenschreiben(datei, &erstellt, &erstellt);
}

OSErr Dogetfolderdatefromsecs(const FSSpec& ordner, SInt64& erstellt, SInt64& geaendert) {
    return ExifDatesDatenlesen(ordner, erstellt, geaendert);
}

OSErr Dosetfolderdatefromsecs(const FSSpec& ordner, SInt64 erstellt, SInt64 geaendert) {
    return ExifDatesDatenschreiben(ordner, &erstellt, &geaendert);
}

OSErr Shiftfiledate(const FSSpec& datei, SInt64& erstellt, SInt64& geaendert) {
    const Parameterrec& p = pv::prefs::Settings();
    SInt64 e = 0, g = 0;
    const OSErr err = ExifDatesDatenlesen(datei, e, g);
    if (err != noErr) return err;
    const SInt32* um = p.Browserchangefiledate;
    auto verschieben = [&](SInt64 sekunden) {
        // Shifts calendar fields instead of adding seconds, so one month more turns 15 March into
        // 15 April at the same clock time. Fields that run over are put right by Datumzusekunden.
        Datumzeit d = Sekundenzudatum(sekunden);
        d.jahr += um[0];
        d.monat += um[1];
        d.tag += um[2];
        d.stunde += um[3];
        d.minute += um[4];
        d.sekunde += um[5];
        return Datumzusekunden(d);
    };
    if (p.Browserchangecreationdate != 0) e = verschieben(e);
    if (p.Browserchangemoddate != 0) g = verschieben(g);
    // Both dates are written back; one whose switch is off goes out with the value just read.
    const OSErr geschrieben = ExifDatesDatenschreiben(datei, &e, &g);
    if (geschrieben != noErr) return geschrieben;
    erstellt = e;
    geaendert = g;
    return noErr;
}

bool Avidatumlesen(const UInt8* daten, std::size_t laenge, Datumzeit& d) {
    if (!daten) return false;
    const std::size_t suche = std::min<std::size_t>(laenge, 1024);
    std::size_t pos = std::string::npos;
    // Written as i + 4 <= suche so that data shorter than four bytes give no pass and no unsigned
    // underflow.
    for (std::size_t i = 0; i + 4 <= suche; ++i)
        if (std::memcmp(daten + i, "IDIT", 4) == 0) {
            pos = i;
            break;
        }
    // The mark needs its four length bytes behind it within the data before they can be read.
    if (pos == std::string::npos || pos + 8 > laenge) return false;
    // The length is stored low byte first. The bytes are widened to UInt32 before the shift, since
    // a byte of 0x80 or more shifted by 24 would not fit a signed int.
    const UInt32 l = UInt32(daten[pos + 4]) | UInt32(daten[pos + 5]) << 8 | UInt32(daten[pos + 6]) << 16 |
                     UInt32(daten[pos + 7]) << 24;
    if (l < 2) return false;
    const std::size_t start = pos + 8;
    // Two bytes of the stored length are not part of the text, so 26 gives 24 characters. The
    // other two limits stop a wrong length from reading past the data.
    const std::size_t n = std::min<std::size_t>({std::size_t(l) - 2, 255, laenge - start});
    const std::string text(reinterpret_cast<const char*>(daten + start), n);
    d = Datumzeit{};
    // The 18-character form has the year first, the hour at position 12 and the minute at 15. It
    // carries no seconds.
    if (text.size() == 18) {
        d.jahr = ExifDatesZahl(text, 0, 4);
        d.monat = ExifDatesZahl(text, 5, 2);
        d.tag = ExifDatesZahl(text, 8, 2);
        d.stunde = ExifDatesZahl(text, 12, 2);
        d.minute = ExifDatesZahl(text, 15, 2);
        d.sekunde = 0;
        return true;
    }
    // The other form begins with the weekday: in "SUN AUG 17 10:42:05 2005" the month is at
    // position 4, the day at 8, the time at 11 and the year at 20. Upper case makes the month test
    // independent of the spelling.
    std::string gross = text;
    for (char& c : gross) c = char(std::toupper(UInt8(c)));
    static const char* const kMonate[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    d.monat = 0;
    // The size test is needed because compare throws when position 4 lies beyond the text.
    if (gross.size() >= 7)
        for (int i = 0; i < 12; ++i)
            if (gross.compare(4, 3, kMonate[i]) == 0) d.monat = i + 1;
    d.tag = ExifDatesZahl(gross, 8, 2);
    d.jahr = ExifDatesZahl(gross, 20, 4);
    d.stunde = ExifDatesZahl(gross, 11, 2);
    d.minute = ExifDatesZahl(gross, 14, 2);
    d.sekunde = ExifDatesZahl(gross, 17, 2);
    return true;
}

bool Avidatumholen(const FSSpec& datei, SInt64& sekunden) {
    std::vector<UInt8> daten;
    // The text may reach 255 bytes beyond the 1,024 searched.
    if (!ExifDatesDateidatenlesen(datei, daten, 1024 + 8 + 255)) return false;
    Datumzeit d;
    if (!Avidatumlesen(daten.data(), daten.size(), d)) return false;
    sekunden = Datumzusekunden(d);
    return true;
}

void GetRawEXIF(const FSSpec& datei, ExifInfo*& exif) {
    // On the early returns `exif` stays as the caller passed it, so a nil record there still means
    // that nothing was found.
    if (!Extensionindicatesadcrawfile(Str255(ExifDatesEndung(datei)))) return;
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr || pfad.size() > 2047) return;
    // The capture time the raw decoder finds while identifying the file.
    SInt32 jahr = 0, monat = 0, tag = 0, stunde = 0, minute = 0, sekunde = 0;
    RawGetTimestamp(pfad.c_str(), &jahr, &monat, &tag, &stunde, &minute, &sekunde);
    // The fields were set to 0 beforehand, so a year of 0 shows that the decoder found no time.
    if (jahr <= 0) return;
    Datumzeit d;
    d.jahr = jahr;
    d.monat = monat;
    d.tag = tag;
    d.stunde = stunde;
    d.minute = minute;
    d.sekunde = sekunde;
    const std::string text = Exifdatumtext(d);
    ExifInfo* neu = nullptr;
    ExifAllocInfo(neu);
    if (!neu) return;
    // EXIF texts count their closing null byte, so the 19 characters are stored with length 20.
    const SInt32 n = SInt32(text.size() + 1);
    ExifSetTagBytes(neu, kExifIfd0, kExifDatesTagDateTime, 2, text.c_str(), n);
    // The EXIF version is four bytes of undefined type, not a text, and so goes without a closing
    // null.
    ExifSetTagBytes(neu, kExifIfdExif, 0x9000, 7, "0220", 4);
    ExifSetTagBytes(neu, kExifIfdExif, kExifDatesTagDateTimeOriginal, 2, text.c_str(), n);
    ExifSetTagBytes(neu, kExifIfdExif, kExifDatesTagDateTimeDigitized, 2, text.c_str(), n);
    // The two capture dates are stored in IFD0 as well as in the EXIF directory, so a lookup in
    // either one finds them.
    ExifSetTagBytes(neu, kExifIfd0, kExifDatesTagDateTimeOriginal, 2, text.c_str(), n);
    ExifSetTagBytes(neu, kExifIfd0, kExifDatesTagDateTimeDigitized, 2, text.c_str(), n);
    // An older record is freed just once the new one is complete; the caller then owns the new
    // one.
    if (exif) ExifDisposeInfo(exif);
    exif = neu;
}

bool Dogetfileexifdate(const FSSpec& datei, SInt64& sekunden) {
    const std::string e = ExifDatesEndung(datei);
    ExifInfo* exif = nullptr;
    FSSpec seite{};
    // Here a side file goes before the file's own data for everything but JPEG files, whereas
    // ExifDatesExiflesen asks it last.
    if (ExifDatesIstjpegendung(e)) {
        ExifReadFromFile(datei, exif);
    } else if (Thmvorhanden(datei, seite, false)) {
        ExifReadFromFile(seite, exif);
    } else if (e == "AVI") {
        // AVI files and movies without a side file take their date from the container, so there is
        // no EXIF record to free on these two paths.
        return Avidatumholen(datei, sekunden);
    } else if (ExifDatesBewegtbild(e)) {
        return ExifDatesFilmdatum(datei, sekunden);
    } else {
        ExifReadFromFile(datei, exif);
        if (!exif) GetRawEXIF(datei, exif);
        // A data fork that cannot be read directly: the image opened silently.
        if (!exif && !ExifDatesLesbar(datei)) exif = ExifDatesLeiseoeffnen(datei);
    }
    const bool ok = ExifDatesExifsekunden(exif, sekunden);
    if (exif) ExifDisposeInfo(exif);
    return ok;
}

OSErr Dosetfiledate(const FSSpec& datei, SInt64& erstellt, SInt64& geaendert, bool aenderungbehalten) {
    ExifInfo* exif = ExifDatesExiflesen(datei, true);
    if (exif) {
        Str255 text;
        const bool hat = Getexifdatefromexifptr(exif, text);
        ExifDisposeInfo(exif);
        // EXIF data without a date end the search with noErr and both values unchanged; the film
        // date is not tried then.
        if (!hat) return noErr;
        return Exifdatumsetzen(text, datei, erstellt, geaendert, aenderungbehalten);
    }
    const std::string e = ExifDatesEndung(datei);
    SInt64 sekunden = 0;
    // AVI, MOV and MP4 skip the silent opening and go on to the date in their container.
    if (e != "AVI" && !ExifDatesBewegtbild(e)) {
        // Any other file: the EXIF date of the image it opens as.
        exif = ExifDatesLeiseoeffnen(datei);
        if (!exif) return noErr;
        Str255 text;
        const bool hat = Getexifdatefromexifptr(exif, text);
        ExifDisposeInfo(exif);
        if (!hat) return noErr;
        return Exifdatumsetzen(text, datei, erstellt, geaendert, aenderungbehalten);
    }
    // Finding no date is not an error: the file and the caller's values stay as they are, so noErr
    // alone does not tell that a date was set.
    if (!(e == "AVI" ? Avidatumholen(datei, sekunden) : ExifDatesFilmdatum(datei, sekunden))) return noErr;
    const OSErr err = ExifDatesDatenschreiben(datei, &sekunden, aenderungbehalten ? nullptr : &sekunden);
    if (err != noErr) return err;
    erstellt = sekunden;
    if (!aenderungbehalten) geaendert = sekunden;
    return noErr;
}

bool Dochangeexifdate(const FSSpec& datei) {
    const FSSpec ziel = ExifDatesSchreibziel(datei);
    ExifInfo* exif = nullptr;
    // Read from the file that will be written, so that the shift starts from the date it replaces.
    ExifReadFromFile(ziel, exif);
    if (!exif) {
        // The log entry names the file the user chose, even when its side file was the target.
        Fehlerindateimitstringconst(kExifDatesMeldungkeineexif, kExifDatesFehlerdatei, &datei);
        return false;
    }
    Str255 text;
    const bool hat = Getexifdatefromexifptr(exif, text);
    ExifDisposeInfo(exif);
    if (!hat) {
        Fehlerindateimitstringconst(kExifDatesMeldungkeindatum, kExifDatesFehlerdatei, &datei);
        return false;
    }
    const Parameterrec& p = pv::prefs::Settings();
    Datumzeit d;
    Exifdatumtextlesen(text, d);
    d.jahr += p.Metadatachangeexifdate1;
    d.monat += p.Metadatachangeexifdate2;
    d.tag += p.Metadatachangeexifdate3;
    d.stunde += p.Metadatachangeexifdate4;
    d.minute += p.Metadatachangeexifdate5;
    d.sekunde += p.Metadatachangeexifdate6;
    // The way through seconds brings the fields back into range: 31 December 2023 23:30:00 plus 45
    // minutes has minute 75 and comes out as "2024:01:01 00:15:00".
    return ExifDatesTagssetzen(ziel, Exifdatumtext(Sekundenzudatum(Datumzusekunden(d))));
}

bool Dosetexifdate(const FSSpec& datei, SInt32 n) {
    const Parameterrec& p = pv::prefs::Settings();
    Datumzeit start;
    start.jahr = p.Browsersetexifdate1;
    start.monat = p.Browsersetexifdate2;
    start.tag = p.Browsersetexifdate3;
    start.stunde = p.Browsersetexifdate4;
    start.minute = p.Browsersetexifdate5;
    start.sekunde = p.Browsersetexifdate6;
    // `n` spaces a series of files: with 10 seconds between them, number 3 gets the start date
    // plus 30 seconds. The product is formed in 64 bits so that long series do not overflow.
    const SInt64 sekunden = Datumzusekunden(start) + SInt64(n) * p.Browserexifincrementsecs;
    const std::string text = Exifdatumtext(Sekundenzudatum(sekunden));
    const FSSpec ziel = ExifDatesSchreibziel(datei);
    ExifInfo* exif = nullptr;
    // The record is read just to learn whether the target has EXIF data; its content is not
    // needed.
    ExifReadFromFile(ziel, exif);
    if (exif) {
        ExifDisposeInfo(exif);
    } else {
        const std::string e = ExifDatesEndung(ziel);
        // JPEG and TIFF files may go on without EXIF data, leaving it to the tool to add the tags;
        // other kinds are logged and refused.
        if (!ExifDatesIstjpegendung(e) && e != "TIF" && e != "TIFF") {
            Fehlerindateimitstringconst(kExifDatesMeldungkeineexif, kExifDatesFehlerdatei, &datei);
            return false;
        }
    }
    return ExifDatesTagssetzen(ziel, text);
}

bool Dosetexifdatefromstr(const FSSpec& datei, const Str255& text) {
    const std::string e = ExifDatesEndung(datei);
    // Starts as the file itself, which is right for JPEG files; for AVI, MRW and MPG files the
    // test below puts the side file in its place.
    FSSpec ziel = datei;
    if (!ExifDatesIstjpegendung(e) && !(ExifDatesHatthmregel(e) && Thmvorhanden(datei, ziel, false))) {
        Fehlerindateimitstringconst(kExifDatesMeldungkeinjpeg, kExifDatesFehlerdatei, &datei);
        return false;
    }
    ExifInfo* exif = nullptr;
    ExifReadFromFile(ziel, exif);
    if (!exif) {
        Fehlerindateimitstringconst(kExifDatesMeldungkeindatum, kExifDatesFehlerdatei, &datei);
        return false;
    }
    // Looked up before the record is freed, since the tool is told whether the main directory
    // already has a DateTime tag.
    const bool mitdatetime = ExifHasTag(exif, kExifIfd0, kExifDatesTagDateTime) != 0;
    ExifDisposeInfo(exif);
    // Cuts the text to the 19 characters of an EXIF date; a shorter one is passed on as it is.
    std::string datum = text.str().substr(0, 19);
    const Parameterrec& p = pv::prefs::Settings();
    if (ExiftoolSetCaptureDates(ziel, datum, mitdatetime, ExifDatesAusfuehrlich(),
                                p.Browserkeepfiledateaftermetadatachange != 0) != noErr) {
        Fehlerindateimitstringconst(kExifDatesMeldungnichtgeschrieben, kExifDatesFehlerdatei, &datei);
        return false;
    }
    return true;
}
