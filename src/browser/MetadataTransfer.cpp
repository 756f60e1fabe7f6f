// The browser's metadata transfer commands (see MetadataTransfer.h).
#include "browser/MetadataTransfer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "browser/CommandDialogs.h"
#include "browser/ExifDates.h"
#include "browser/IptcEditing.h"
#include "codecs/Iptc.h"
#include "fileio/FinderComments.h"
#include "foundation/Alerts.h"
#include "foundation/Strings.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "metadata/Exif.h"
#include "metadata/ExifToIptc.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/IptcStorage.h"
#include "metadata/XmpBridge.h"
#include "prefs/Parameterrec.h"
#include "platform/memory/MacMemory.h"

namespace {

constexpr std::size_t kCaptionausKommentar = 2000;  // bytes of the comment that become the caption
constexpr SInt32 kFinderkommentarpuffer = 2048;

// The metadata of one file, read and released together.
struct TransferMeta {
    FSSpec datei{};
    // Everything starts null, so the destructor can tell what the read left unset. Whatever a
    // command puts here later is released with the rest.
    Handle iptc = nullptr, paket = nullptr, kommentar = nullptr;
    void* xmp = nullptr;
    OSType format = 0;
    ExifInfo* exif = nullptr;

    // EXIF data is read only on request, for the commands that copy it; otherwise exif stays null.
    // The commands that ask for it still test it, since a file may have none.
    explicit TransferMeta(const FSSpec& d, bool mitexif = false) : datei(d) {
        ReadFileMetadata(datei, iptc, paket, xmp, kommentar, format);
        if (mitexif) ExifReadFromFile(datei, exif);
    }
    ~TransferMeta() {
        Exitiptchdl(iptc);
        if (paket) DisposeHandle(paket);
        if (kommentar) DisposeHandle(kommentar);
        XMPDispose(xmp);
        if (exif) ExifDisposeInfo(exif);
    }
    // A copy would hold the same handles and release them a second time.
    TransferMeta(const TransferMeta&) = delete;
    TransferMeta& operator=(const TransferMeta&) = delete;

    bool JpegOderTiff() const { return format == FourCC("JPEG") || format == FourCC("TIFF"); }
    // Creates a record when the file had none, so that a command can fill fields in a file without
    // IPTC data. The result can still be null, and callers check it before they go on.
    Iptcrec* Record() {
        if (!iptc) Initiptchdl(iptc);
        return Iptcrecholen(iptc);
    }

    // The packet rebuilt from the record, then record and packet written:
    // inside a JPEG file and a TIFF file (not a DNG file), else into the
    // resource fork; with `nachart` in the place the IPTC editor picks by
    // the file's kind. A failure is reported with the file's name.
    void Zurueckschreiben(bool nachart = false) {
        // Has to run before the write: it rebuilds paket from the XMP object and the record, and
        // the update below takes paket. Changes made to the XMP object after this point would not
        // reach the file.
        IPTCToXMP(xmp, iptc, paket, Str255(), 0, 0, 0);
        Str255 endung;
        Endunguppercaseholen(Str255(datei.name), endung);
        OSErr status = noErr;
        // The ending decides because a DNG file can come with the format TIFF: "IMG_7.dng" takes
        // the resource branch, "IMG_7.tif" the update. With nachart set, neither format nor ending
        // matters to this choice.
        if (nachart || format == FourCC("JPEG") || (format == FourCC("TIFF") && endung.view() != "DNG"))
            status = Iptcmetadatenaktualisieren(datei, format, endung, iptc, paket, false, false);
        else
            status = Iptcaddanparesource(datei, iptc, false, true, 0);
        if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
    }
};

std::string TransferHandleText(Handle h) {
    if (!h || GetHandleSize(h) <= 0) return {};
    return std::string(*h, std::size_t(GetHandleSize(h)));
}

Handle TransferTextHandle(const std::string& text) {
    // An empty text gives a handle of size 0; null means that the allocation failed. The caller
    // disposes of the handle.
    Handle h = NewHandle(Size(text.size()));
    if (h && !text.empty()) std::memcpy(*h, text.data(), text.size());
    return h;
}

// The file's long name (UTF-8) without an extension of letters and digits.
std::string TransferStem(const FSSpec& datei) {
    std::string name;
    if (pv::files::SpecToPath(datei, name) == noErr)
        name = name.substr(name.rfind('/') + 1);
    else
        name = Str255(datei.name).str();
    // Only the last dot counts: "IMG.0012.jpg" gives "IMG.0012". A name without a dot, or ending
    // in one, stays whole, and so does "Trip 1.final cut", where the blank shows that the tail is
    // no extension.
    const std::size_t punkt = name.rfind('.');
    if (punkt == std::string::npos || punkt + 1 == name.size()) return name;
    const bool nurzeichen = std::all_of(name.begin() + std::ptrdiff_t(punkt) + 1, name.end(),
                                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
    return nurzeichen ? name.substr(0, punkt) : name;
}

// A JPEG file's comment and IPTC record (from its segments, else from its
// 'ANPA' resource); false when it is no JPEG or cannot be read.
bool TransferJpeg(TransferMeta& m) {
    if (m.format != FourCC("JPEG")) return false;
    // The record may still be null after this, and the result is true all the same: it only says
    // that the file is a JPEG.
    if (!m.iptc) Anparesourceauswerten(m.datei, m.iptc, 4, Str255(m.datei.name));
    return true;
}

void TransferJpegSchreiben(TransferMeta& m, const std::string& kommentar) {
    Handle k = TransferTextHandle(kommentar);
    Jpegmetadatenargumente a;
    a.datei = m.datei;
    a.kommentar = k;
    // The comment is replaced on each call, so a caller that changes only the record must pass the
    // old comment again. The record is replaced only if there is one. The argument block just
    // borrows both handles: k is disposed of here, the record by m.
    a.kommentareersetzen = true;
    a.iptc = m.iptc;
    a.iptcersetzen = m.iptc != nullptr;
    a.dateityp = FourCC("JPEG");
    const OSErr status = Metadateninjpegdateieinfuegen(a);
    if (k) DisposeHandle(k);
    if (status != noErr) Systemalrtausfuehren(status, Str255(m.datei.name), 0);
}

bool TransferFinderkommentar(const FSSpec& datei, std::string& kommentar) {
    std::vector<char> puffer(kFinderkommentarpuffer);
    SInt32 laenge = 0;
    if (DTCommentHolen(datei.vRefNum, datei.parID, Str255(datei.name), puffer.data(), laenge,
                       kFinderkommentarpuffer) != 0 ||
        laenge <= 0)
        return false;
    // The reported length is capped at the buffer size, so a longer comment is cut instead of
    // being read past the end.
    kommentar.assign(puffer.data(), std::size_t(std::min(laenge, kFinderkommentarpuffer)));
    return true;
}

}  // namespace

std::vector<std::string> Schlagwortetrennen(const std::string& text, char trenner) {
    std::vector<std::string> woerter;
    std::size_t anfang = 0;
    // With ';' the text "Rome; night;;sea " gives "Rome", "night" and "sea". The search position
    // may equal the text length, as after a closing separator; that yields one empty item, which
    // is dropped, and the next step ends the loop. The limit counts kept words, not separators.
    while (anfang <= text.size() && woerter.size() < kSchlagwortmax) {
        std::size_t ende = text.find(trenner, anfang);
        if (ende == std::string::npos) ende = text.size();
        std::string wort = text.substr(anfang, ende - anfang);
        const std::size_t erstes = wort.find_first_not_of(" \r\n\t");
        wort = erstes == std::string::npos ? std::string() : wort.substr(erstes);
        while (!wort.empty() && (wort.back() == ' ' || wort.back() == '\r' || wort.back() == '\n')) wort.pop_back();
        if (!wort.empty()) woerter.push_back(wort);
        anfang = ende + 1;
    }
    return woerter;
}

void Jpegkommentarzuiptc(const FSSpec& datei) {
    TransferMeta m(datei);
    if (!TransferJpeg(m) || !m.kommentar) return;
    const std::string kommentar = TransferHandleText(m.kommentar);
    Iptcrec* r = m.Record();
    if (!r) return;
    // Only the caption is cut to the limit; the comment goes back into the file in full.
    pv::iptc::Textsetzen(r->Caption, kommentar.substr(0, kCaptionausKommentar));
    TransferJpegSchreiben(m, kommentar);
}

void Iptczujpegkommentar(const FSSpec& datei) {
    TransferMeta m(datei);
    if (!TransferJpeg(m)) return;
    // Fetched without Record(), so that a file without IPTC data does not get an empty record just
    // for being looked at.
    Iptcrec* r = Iptcrecholen(m.iptc);
    const std::string caption = r ? pv::iptc::Text(r->Caption) : std::string();
    if (caption.empty()) return;
    TransferJpegSchreiben(m, caption);
}

void Dateinamezuiptc(const FSSpec& datei, SInt16 modus) {
    TransferMeta m(datei);
    if (!m.JpegOderTiff()) return;
    Iptcrec* r = m.Record();
    if (!r) return;
    const std::string name = TransferStem(datei);
    if (modus == 0) {
        pv::iptc::Textsetzen(r->Objectname, name);
    } else if (modus == 1) {
        pv::iptc::Textsetzen(r->Caption, name);
    } else {
        // The old caption "Harbour" and the name "IMG_12" give "Harbour", a carriage return and
        // "IMG_12"; an empty caption takes the name alone. Every mode other than 0 and 1 ends up
        // here.
        const std::string alt = pv::iptc::Text(r->Caption);
        pv::iptc::Textsetzen(r->Caption, alt.empty() ? name : alt + '\r' + name);
    }
    m.Zurueckschreiben();
}

void Exifdatumzuiptc(const FSSpec& datei) {
    TransferMeta m(datei, true);
    if (!m.JpegOderTiff() || !m.exif) return;
    Str255 text;
    if (!Getexifdatefromexifptr(m.exif, text)) return;
    std::string datum = text.str();
    // Turns the EXIF form into the IPTC one: "2004:05:17 12:30:00" loses its first colon, then the
    // second, which has moved from index 7 to 6, and is cut to "20040517".
    datum.erase(4, 1);
    datum.erase(6, 1);
    datum.resize(8);
    Iptcrec* r = m.Record();
    if (!r) return;
    pv::iptc::Textsetzen(r->Datecreated, datum);
    XMPFromEXIF(m.xmp, m.exif, Befehlseinstellungen().Timezoneoffset);
    m.Zurueckschreiben();
}

void Exifzuiptc(const FSSpec& datei) {
    TransferMeta m(datei, true);
    if (!m.JpegOderTiff() || !m.exif) return;
    // The record is handed over directly, without Record(): if it is still null afterwards, there
    // is nothing to write and the file stays untouched.
    EXIFtoANPAAuswerten(m.exif, m.iptc, 4, false, false, Str255(datei.name));
    if (!m.iptc) return;
    if (!m.xmp) m.xmp = XMPInitEmpty();
    m.Zurueckschreiben();
}

void Exifzuxmp(const FSSpec& datei) {
    TransferMeta m(datei, true);
    if (!m.exif || !m.JpegOderTiff()) return;
    // Called only to make sure that a record exists, since the write back works from it even
    // though just the XMP data changes here.
    if (!m.Record()) return;
    if (!m.xmp) m.xmp = XMPInitEmpty();
    XMPFromEXIF(m.xmp, m.exif, Befehlseinstellungen().Timezoneoffset);
    m.Zurueckschreiben();
}

void Iptczuxmp(const FSSpec& datei) {
    TransferMeta m(datei);
    // Either source is enough: a file with a packet but no record gets a new record below.
    if (!m.iptc && !m.paket) return;
    if (!m.Record()) return;
    if (!m.xmp) m.xmp = XMPInitEmpty();
    m.Zurueckschreiben();
}

void Finderkommentarzuiptc(const FSSpec& datei) {
    std::string kommentar;
    // Asked first, so that a file without a comment is left before its metadata is read. There is
    // no format check here, hence the write by kind at the end.
    if (!TransferFinderkommentar(datei, kommentar)) return;
    TransferMeta m(datei);
    Iptcrec* r = m.Record();
    if (!r) return;
    pv::iptc::Textsetzen(r->Caption, kommentar);
    m.Zurueckschreiben(true);
}

void Finderkommentarzukeywords(const FSSpec& datei) {
    std::string kommentar;
    if (!TransferFinderkommentar(datei, kommentar)) return;
    TransferMeta m(datei);
    Iptcrec* r = m.Record();
    if (!r) return;
    const UInt8 trenner = Befehlseinstellungen().Iptcseparator ? Befehlseinstellungen().Iptcseparator : UInt8(';');
    // The new words replace the old list instead of joining it. A comment made only of separators
    // and blanks therefore leaves the file without keywords.
    pv::iptc::Listeleeren(r->Keywords, r->Keywordanzahl);
    for (const std::string& wort : Schlagwortetrennen(kommentar, char(trenner)))
        pv::iptc::Listeanhaengen(r->Keywords, r->Keywordanzahl, wort);
    m.Zurueckschreiben(true);
}
