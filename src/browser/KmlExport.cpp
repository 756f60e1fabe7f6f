// KML export: one KML document with one placemark beside every selected
// image that carries a GPS position (see KmlExport.h).
#include "browser/KmlExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codecs/Iptc.h"
#include "foundation/Alerts.h"
#include "metadata/Exif.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/XmpBridge.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "browser/BrowserEntries.h"
#include "records/BrowserRecords.h"
#include "scripting/GpsDisplay.h"

namespace {

// XML parsers read a lone carriage return as a line end, so the document stays well formed.
constexpr char kKmlZeilenende = '\r';

// Any errno not listed, 0 included, becomes ioErr, so a failed step can never come out as noErr.
OSErr KmlSystemfehler(int fehler) {
    switch (fehler) {
        case ENOSPC: return dskFulErr;
        case EACCES:
        case EPERM: return permErr;
        case EROFS: return wPrErr;
        case ENAMETOOLONG: return bdNamErr;
        default: return ioErr;
    }
}

}  // namespace

namespace pv::kml {

std::string Kmlname(const std::string& bildname) {
    const std::size_t punkt = bildname.rfind('.');
    // The period is kept in both cases, so only "kml" has to be added; ".jpg" becomes ".kml".
    std::string name = punkt == std::string::npos ? bildname + "." : bildname.substr(0, punkt + 1);
    name += "kml";
    // An image that is itself named ….kml keeps its file: the document gets
    // a further extension.
    if (name == bildname) name += ".kml";
    return name;
}

std::string Xmltext(const std::string& text) {
    // The text is judged as a whole: if it does not pass as UTF-8, all of it is converted, since
    // the document declares UTF-8 and must not mix encodings.
    const std::string utf8 = pv::iptc::detail::IstUtf8(text) ? text : pv::iptc::detail::Latin1zuutf8(text);
    std::string aus;
    aus.reserve(utf8.size() + 16);
    for (const char c : utf8) {
        // Where char is signed, the bytes of a multibyte UTF-8 character are negative and would be
        // dropped below as control characters; the unsigned value prevents that.
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == '&')
            aus += "&amp;";
        else if (c == '<')
            aus += "&lt;";
        else if (b < 0x20 && c != '\t' && c != '\n' && c != '\r')
            continue;  // no such character may stand in an XML document
        else
            aus += c;
    }
    return aus;
}

std::string Koordinatentext(double latitude, double longitude) {
    char text[128];
    // KML wants the longitude first, the reverse of the parameter order: latitude 52.5 and
    // longitude 13.4 give "13.4000000000,52.5000000000,0.0000000000".
    std::snprintf(text, sizeof text, "%.10f,%.10f,0.0000000000", longitude, latitude);
    return text;
}

// Takes raw texts and escapes them itself; a caller that has already run them through Xmltext
// would get its ampersands escaped twice.
std::string Kmldokument(const std::string& name, const std::string& beschreibung, double latitude,
                        double longitude) {
    const std::string n = Xmltext(name);
    std::string d;
    const char z = kKmlZeilenende;
    // The std::string around the literal makes `+ z` append a character; on a bare literal it
    // would only move the pointer.
    d += std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + z;
    d += std::string("<kml xmlns=\"http://www.opengis.net/kml/2.2\">") + z;
    d += std::string("  <Document>") + z;
    d += "    <name>" + n + "</name>" + z;
    d += std::string("  <Placemark>") + z;
    d += "    <name>" + n + "</name>" + z;
    d += "    <description>" + Xmltext(beschreibung) + "</description>" + z;
    d += std::string("    <Point>") + z;
    d += "      <coordinates>" + Koordinatentext(latitude, longitude) + "</coordinates>" + z;
    d += std::string("    </Point>") + z;
    d += std::string("  </Placemark>") + z;
    d += std::string("  </Document>") + z;
    d += std::string("</kml>") + z;
    return d;
}

OSErr Kmlschreiben(const std::string& ordner, const std::string& bildname, const std::string& dokument) {
    // Written under a hidden name first, then renamed over the target, so
    // that an existing document is replaced only by a complete one.
    std::string vorlage = ordner + "/.pv-kml-XXXXXX";
    // The temporary file lies in the target folder because rename cannot cross file systems.
    // mkstemp puts the real name into `vorlage`, which the rename and the unlink below rely on.
    const int fd = mkstemp(vorlage.data());
    if (fd < 0) return KmlSystemfehler(errno);
    // mkstemp creates the file readable by its owner only; the finished document should be
    // readable by others as well.
    fchmod(fd, 0644);
    std::size_t geschrieben = 0;
    OSErr status = noErr;
    // write may take fewer bytes than offered, so the loop goes on from the count reached; a call
    // interrupted by a signal is repeated.
    while (geschrieben < dokument.size()) {
        const ssize_t n = write(fd, dokument.data() + geschrieben, dokument.size() - geschrieben);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            status = KmlSystemfehler(errno);
            break;
        }
        geschrieben += std::size_t(n);
    }
    // Some write errors only show up on closing. An earlier error is kept, since it names the
    // first cause.
    if (close(fd) != 0 && status == noErr) status = KmlSystemfehler(errno);
    if (status == noErr && std::rename(vorlage.c_str(), (ordner + "/" + Kmlname(bildname)).c_str()) != 0)
        status = KmlSystemfehler(errno);
    // Covers a failed write, close or rename alike, so no hidden file stays behind.
    if (status != noErr) unlink(vorlage.c_str());
    return status;
}

// A count of 0 says nothing. Only the last part of the folder's path is shown, "b" for "/a/b", and
// both names are converted from UTF-8 for the alert.
void Kmlgeschriebenmelden(SInt32 anzahl, const std::string& ordner, const std::string& name) {
    constexpr SInt16 kEinedatei = 31808, kMehreredateien = 31809;
    if (anzahl == 1) {
        const std::size_t schnitt = ordner.rfind('/');
        const std::string ordnername = schnitt == std::string::npos ? ordner : ordner.substr(schnitt + 1);
        ALRTOK(kEinedatei, Str255(pv::text::Utf8ToMacRoman(name)), Str255(pv::text::Utf8ToMacRoman(ordnername)), 0);
    } else if (anzahl > 1) {
        ALRTOK(kMehreredateien, Str255(std::to_string(anzahl)), Str255(), 0);
    }
}

}  // namespace pv::kml

void Createkml(Browserrec* browser) {
    if (!browser) return;
    SInt32 geschrieben = 0, fertig = 0;
    std::string letzterordner, letztername;
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster) {
        if (!e->Markiert || e->Eintragsart == 1) continue;
        const FSSpec spec = pv::browser::Eintragsdatei(*e);
        ExifInfo* exif = nullptr;
        ExifReadFromFile(spec, exif);
        double lat = 0, lon = 0, richtung = 0, abstand = 0, neigung = 0;
        const bool position = Pvgetexifgps(exif, lat, lon, richtung, abstand, neigung);
        // The position has been copied into the local numbers, so the EXIF data can go before the
        // result is checked.
        if (exif) ExifDisposeInfo(exif);
        if (!position) continue;
        ++geschrieben;  // a position to write (a failed write is reported on its own)
        std::string pfad;
        if (pv::files::SpecToPath(spec, pfad) != noErr) continue;
        const std::size_t schnitt = pfad.rfind('/');
        // For a file directly under the root the folder is empty, and the "/" added by
        // Kmlschreiben makes it the root again.
        const std::string ordner = schnitt == std::string::npos ? "." : pfad.substr(0, schnitt);
        const std::string bildname = schnitt == std::string::npos ? pfad : pfad.substr(schnitt + 1);
        std::string beschreibung = bildname;
        {
            // The block ends the metadata's life before the document is written; the caption has
            // been copied by then.
            FileMetadata m(spec);
            if (const Iptcrec* iptc = Iptcrecholen(m.iptc)) {
                const std::string caption = pv::iptc::Text(iptc->Caption);
                if (!caption.empty()) beschreibung = caption;
            }
        }
        const OSErr status = pv::kml::Kmlschreiben(ordner, bildname, pv::kml::Kmldokument(bildname, beschreibung, lat, lon));
        if (status != noErr) {
            Systemalrtausfuehren(status, Str255(pv::kml::Kmlname(e->Dateiname.str())), 0);
        } else {
            ++fertig;
            // The alert uses these names only when exactly one document was written, so the last
            // one is the right one.
            letzterordner = ordner;
            letztername = pv::kml::Kmlname(bildname);
        }
    }
    // Selected files without a GPS position are said, not passed over; what
    // was written is said too.
    constexpr SInt16 kKeinegpsmeldung = 31805;
    // Two positions of which one fails to write give geschrieben 2 and fertig 1, hence the message
    // for a single document. An empty selection also gets the message about missing positions.
    if (geschrieben == 0) ALRTOK(kKeinegpsmeldung, Str255(), Str255(), 0);
    else if (fertig > 0) pv::kml::Kmlgeschriebenmelden(fertig, letzterordner, letztername);
}
