// The decoders of encoded input: MacBinary, MIME mail, plain base64, yEnc and
// uuencode. Each looks at the data fork in memory, and when it recognises
// its encoding writes the decoded file into the temporary folder (a mail's
// parts into a new folder there), marks it as stationery and points the
// caller's FSSpec at it.
//
// Names found in the data are made safe (EncodedInputNames.h) and never
// replace a file that exists: a decoded file always gets a free name.
#include "fileio/EncodedInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <limits>
#include <span>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/EncodedInputNames.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/ProgressDialog.h"
#include "foundation/TempFiles.h"
#include "platform/bytes/ByteReader.h"
#include "platform/files/AppleDouble.h"
#include "platform/text/TextEncoding.h"

namespace pv::fileio::detail {

namespace {

// Length of the UTF-8 sequence starting at s[i], 0 when it is no valid one.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto b = UInt8(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((UInt8(s[i + k]) & 0xC0) != 0x80) return 0;
    if (n == 2 && b < 0xC2) return 0;  // overlong
    const auto c1 = n > 1 ? UInt8(s[i + 1]) : UInt8(0);
    if (n == 3 && ((b == 0xE0 && c1 < 0xA0) || (b == 0xED && c1 >= 0xA0))) return 0;  // overlong, a surrogate
    if (n == 4 && ((b == 0xF0 && c1 < 0x90) || b > 0xF4 || (b == 0xF4 && c1 >= 0x90))) return 0;  // overlong, past U+10FFFF
    return n;
}

// The longest prefix of `s` of at most `max` bytes that ends on a character
// boundary (s is valid UTF-8 here).
std::string_view CutOnBoundary(std::string_view s, std::size_t max) {
    if (s.size() <= max) return s;
    std::size_t n = max;
    while (n > 0 && (UInt8(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

std::string Clean(std::string_view raw) {
    const std::size_t slash = raw.find_last_of("/\\");
    if (slash != std::string_view::npos) raw.remove_prefix(slash + 1);
    std::string out;
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t n = Utf8Length(raw, i);
        const auto b = UInt8(raw[i]);
        if (n == 0) {
            out += '_';
            ++i;
        } else if (n == 1 && (b < 0x20 || b == 0x7F || b == ':')) {
            out += '_';
            ++i;
        } else {
            out.append(raw.substr(i, n));
            i += n;
        }
    }
    const std::size_t first = out.find_first_not_of(". ");
    out.erase(0, first == std::string::npos ? out.size() : first);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.size() > kDecodedNameMax) {
        const std::size_t punkt = out.rfind('.');
        const std::size_t endung = punkt == std::string::npos ? 0 : out.size() - punkt;
        if (endung > 0 && endung <= 16) {
            const std::string ext = out.substr(punkt);
            out = std::string(CutOnBoundary(out, kDecodedNameMax - endung)) + ext;
        } else {
            out = std::string(CutOnBoundary(out, kDecodedNameMax));
        }
    }
    return out;
}

}  // namespace

std::string SafeDecodedName(std::string_view raw, std::string_view fallback) {
    std::string name = Clean(raw);
    if (name.empty()) name = Clean(fallback);
    if (name.empty()) name = "decoded";
    return name;
}

std::string FreeNameIn(const std::string& folder, const std::string& name) {
    struct stat st;
    if (lstat((folder + "/" + name).c_str(), &st) != 0) return name;
    const std::size_t punkt = name.rfind('.');
    const std::string stamm = punkt == std::string::npos || punkt == 0 ? name : name.substr(0, punkt);
    const std::string ext = stamm.size() == name.size() ? std::string() : name.substr(punkt);
    for (int n = 2;; ++n) {
        const std::string kandidat = stamm + " " + std::to_string(n) + ext;
        if (lstat((folder + "/" + kandidat).c_str(), &st) != 0) return kandidat;
    }
}

}  // namespace pv::fileio::detail

namespace {

using pv::fileio::detail::FreeNameIn;
using pv::fileio::detail::SafeDecodedName;

constexpr SInt16 kMeldunguuencode = 111;      // uuencoded file incomplete or damaged
constexpr SInt16 kMeldungmimenichtbase64 = 112;
constexpr SInt16 kMeldungkeinbild = 113;      // the attachment is no image
constexpr SInt16 kMeldungyenc = 184;          // yEnc file incomplete or damaged
constexpr SInt16 kMeldungyencteile = 185;     // multi-part yEnc
constexpr SInt16 kStringmacbinary = 422;
constexpr SInt16 kStringdekodieren = 684;
constexpr SInt16 kStringyenc = 864;

constexpr std::size_t kMacbinarykopf = 128;
constexpr SInt32 kMacbinarymaxfork = 8388607;
constexpr std::size_t kZeilemax = 255;
constexpr std::size_t kKopfzeilemax = 4096;
// Base64 text and mail headers are read in whole lines: encoders write lines
// of any length (base64 -w 0 writes one), and a line cut after 255
// characters would end a group of four in its middle.
constexpr std::size_t kZeileganz = std::numeric_limits<std::size_t>::max();

constexpr OSType EncodedInputFourCC(const char (&c)[5]) {
    return (OSType(UInt8(c[0])) << 24) | (OSType(UInt8(c[1])) << 16) | (OSType(UInt8(c[2])) << 8) | UInt8(c[3]);
}
constexpr OSType kTypbina = EncodedInputFourCC("BINA");
constexpr OSType kCreator = EncodedInputFourCC("PXVN");

Str255 AlsText(std::string_view utf8) {
    return Str255(pv::text::Utf8ToMacRoman(utf8, '_'));
}

std::string Dateiname(const FSSpec& datei) {
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) == noErr) {
        const std::size_t slash = pfad.rfind('/');
        return slash == std::string::npos ? pfad : pfad.substr(slash + 1);
    }
    return pv::text::MacRomanToUtf8(datei.name.view());
}

// The data of a decoder: the data fork without the zero reserve behind it.
std::span<const UInt8> Daten(Ptr puffer, SInt32 laenge) {
    pv::bytes::ByteReader leser(puffer, puffer && laenge > 0 ? std::size_t(laenge) : 0);
    return leser.span();
}

// Whether `text` occurs in the data with its start at `von` .. `bis`
// (inclusive); the search gives up at the first byte below 9 or above 127.
// The position of the match, or npos.
// `ohnegross`: letters match in either case (header names and MIME types
// are case-insensitive: mail programs write "Content-type: image/jpeg" too).
// `achtbit`: bytes above 127 do not end the search (the text of a mail in
// UTF-8 or Latin-1).
std::size_t Suchen(std::span<const UInt8> d, std::string_view text, std::size_t von, std::size_t bis,
                   bool ohnegross = false, bool achtbit = false) {
    for (std::size_t p = von; p <= bis && p < d.size(); ++p) {
        if (d[p] < 9 || (d[p] > 127 && !achtbit)) return std::string_view::npos;
        if (text.size() <= d.size() - p &&
            std::equal(text.begin(), text.end(), d.begin() + std::ptrdiff_t(p), [&](char a, UInt8 b) {
                return ohnegross ? std::tolower(UInt8(a)) == std::tolower(b) : UInt8(a) == b;
            }))
            return p;
    }
    return std::string_view::npos;
}

// Reads the data line by line: a line ends at CR or LF, at the end of the
// data or after 255 characters; after it one CR or LF is skipped and then one
// more.
class Zeilenleser {
public:
    Zeilenleser(std::span<const UInt8> d, std::size_t pos) : d_(d), pos_(std::min(pos, d.size())) {}
    // Shows how far the reading got on the progress record (when the
    // percentage changed).
    void Fortschritt(Prozentdialogrec* prozent) {
        if (!prozent || d_.empty()) return;
        const SInt32 jetzt = SInt32(UInt64(pos_) * 100 / d_.size());
        if (jetzt != gezeigt_) ProzentZahlSetzen(prozent, gezeigt_ = jetzt);
    }
    bool Ende() const { return pos_ >= d_.size(); }
    std::size_t Position() const { return pos_; }
    // `max`: the longest line; a begin line that names a file is read
    // whole (kKopfzeilemax), so that a long name never spills into the data.
    std::string_view Naechste(std::size_t max = kZeilemax) {
        const std::size_t start = pos_;
        while (pos_ < d_.size() && pos_ - start < max && d_[pos_] != '\r' && d_[pos_] != '\n') ++pos_;
        const std::string_view zeile(reinterpret_cast<const char*>(d_.data()) + start, pos_ - start);
        for (int i = 0; i < 2 && pos_ < d_.size() && (d_[pos_] == '\r' || d_[pos_] == '\n'); ++i) ++pos_;
        return zeile;
    }

private:
    std::span<const UInt8> d_;
    std::size_t pos_;
    SInt32 gezeigt_ = -1;
};

// Every file and folder the decoders made, in order, so that a run that is
// done with them can remove them (see RemoveDecodedCopiesSince).
struct Gemacht {
    std::mutex mutex;
    std::vector<std::string> pfade;
};
Gemacht& Gemachte() {
    static Gemacht g;
    return g;
}
// The list of this thread's guard (nil: the remembered ones).
thread_local std::vector<std::string>* t_eigenekopien = nullptr;
void Merken(const std::string& pfad) {
    if (t_eigenekopien) {
        t_eigenekopien->push_back(pfad);
        return;
    }
    Gemacht& g = Gemachte();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.pfade.push_back(pfad);
}

// A decoded file being written: created exclusively under a free, safe name
// in a folder, written through a buffer, and marked afterwards.
class Ausgabe {
public:
    ~Ausgabe() {
        if (fd_ >= 0) close(fd_);
    }
    bool Anlegen(const std::string& ordner, std::string_view rohname, std::string_view ersatzname) {
        ordner_ = ordner;
        const std::string sicher = SafeDecodedName(rohname, ersatzname);
        for (int versuch = 0; versuch < 100 && fd_ < 0; ++versuch) {
            name_ = FreeNameIn(ordner, sicher);
            fd_ = open((ordner + "/" + name_).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd_ < 0 && errno != EEXIST) return false;
        }
        if (fd_ >= 0) Merken(Pfad());
        return fd_ >= 0;
    }
    void Schreiben(UInt8 b) {
        puffer_.push_back(b);
        if (puffer_.size() >= 65536) Leeren();
    }
    void Schreiben(std::span<const UInt8> bytes) {
        for (UInt8 b : bytes) Schreiben(b);
    }
    bool Fehler() const { return fehler_; }
    UInt64 Geschrieben() const { return geschrieben_ + puffer_.size(); }
    std::string Pfad() const { return ordner_ + "/" + name_; }
    const std::string& Name() const { return name_; }
    // Flushes and closes; true when every byte reached the file.
    bool Schliessen() {
        Leeren();
        if (fd_ >= 0 && close(fd_) != 0) fehler_ = true;
        fd_ = -1;
        return !fehler_;
    }
    void Loeschen() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        unlink(Pfad().c_str());
    }
    // Type, creator and the stationery flag, set on the file just written.
    bool Kennzeichnen(OSType typ, OSType creator, FSSpec& spec) {
        FSSpec neu;
        const OSErr e = pv::files::PathToSpec(Pfad(), neu);
        if (e != noErr) return false;
        FInfo info{};
        if (FSpGetFInfo(&neu, &info) != noErr) return false;
        info.fdType = typ;
        info.fdCreator = creator;
        if (FSpSetFInfo(&neu, &info) != noErr) return false;
        Istformularblocksetzen(neu);
        spec = neu;
        return true;
    }

private:
    void Leeren() {
        std::size_t fertig = 0;
        while (!fehler_ && fertig < puffer_.size()) {
            const ssize_t n = write(fd_, puffer_.data() + fertig, puffer_.size() - fertig);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fehler_ = true;
            else fertig += std::size_t(n);
        }
        geschrieben_ += fertig;
        puffer_.clear();
    }
    std::string ordner_, name_;
    int fd_ = -1;
    bool fehler_ = false;
    UInt64 geschrieben_ = 0;
    std::vector<UInt8> puffer_;
};

bool Temporaerordner(std::string& pfad) {
    SInt16 volume = 0;
    SInt32 ordner = 0;
    return Gettemporaryfolder(volume, ordner) == noErr && pv::files::DirIDToPath(ordner, pfad) == noErr;
}

int Base64wert(UInt8 c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes base64 lines from the reader into the output. An empty line ends
// the decoding, and so does "=" after its group, whose padding stands for
// no bytes; a line beginning with "--" (a mail's part boundary) or holding a
// colon (a header or a vCard property, never base64) ends it too.
// Characters outside the alphabet are skipped, and a group of four goes on
// over the end of a line, as base64 decoders read it: a vCard folds its
// lines at any character, and lines may end in blanks. What is left of a
// group when the decoding ends gives its whole bytes. True when an end
// marker was met; with `endeistmarke`, running out of data after a complete
// group counts as one.
bool Base64dekodieren(Zeilenleser& zeilen, Ausgabe& aus, bool endeistmarke, Prozentdialogrec* prozent) {
    UInt32 gruppe = 0;
    int werte = 0;
    // The whole bytes of the values of an unfinished group.
    auto rest = [&] {
        if (werte >= 2) {
            gruppe <<= 6 * (4 - werte);
            aus.Schreiben(UInt8(gruppe >> 16));
            if (werte == 3) aus.Schreiben(UInt8(gruppe >> 8));
        }
        gruppe = 0;
        werte = 0;
    };
    while (!zeilen.Ende() && !aus.Fehler()) {
        zeilen.Fortschritt(prozent);
        const std::string_view zeile = zeilen.Naechste(kZeileganz);
        if (zeile.empty() || zeile.starts_with("--") || zeile.find(':') != std::string_view::npos) {
            rest();
            return true;
        }
        for (char c : zeile) {
            if (c == '=') {
                rest();
                return true;
            }
            const int w = Base64wert(UInt8(c));
            if (w < 0) continue;
            gruppe = (gruppe << 6) | UInt32(w);
            if (++werte == 4) {
                aus.Schreiben(UInt8(gruppe >> 16));
                aus.Schreiben(UInt8(gruppe >> 8));
                aus.Schreiben(UInt8(gruppe));
                gruppe = 0;
                werte = 0;
            }
        }
    }
    const bool ganz = werte == 0;
    rest();
    return endeistmarke && ganz && zeilen.Ende() && !aus.Fehler();
}

bool Enthaelt(std::string_view zeile, std::string_view text) { return zeile.find(text) != std::string_view::npos; }

bool GleichOhneGross(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(UInt8(x)) == std::tolower(UInt8(y));
           });
}

// Whether a line says the part is base64: the Content-Transfer-Encoding
// field (its name in any case, blanks around its value) with the value
// base64.
bool Base64kodierung(std::string_view zeile) {
    constexpr std::string_view kFeld = "content-transfer-encoding:";
    if (zeile.size() < kFeld.size() || !GleichOhneGross(zeile.substr(0, kFeld.size()), kFeld)) return false;
    std::string_view wert = zeile.substr(kFeld.size());
    while (!wert.empty() && (wert.front() == ' ' || wert.front() == '\t')) wert.remove_prefix(1);
    while (!wert.empty() && (wert.back() == ' ' || wert.back() == '\t')) wert.remove_suffix(1);
    return GleichOhneGross(wert, "base64");
}

// A name given in the extended form of a parameter (RFC 2231), as mail
// programs write names beyond ASCII: filename*=utf-8''%E5%86%99.png. The
// characters are percent-encoded in UTF-8, ASCII or Latin-1. False when the
// line holds no such name.
bool Erweitertername(std::string_view zeile, std::string& name) {
    const std::size_t n = zeile.find("name*=");
    if (n == std::string_view::npos) return false;
    std::string_view wert = zeile.substr(n + 6);
    wert = wert.substr(0, wert.find_first_of("; \t"));
    const std::size_t zeichensatzende = wert.find('\'');
    if (zeichensatzende == std::string_view::npos) return false;
    const std::size_t spracheende = wert.find('\'', zeichensatzende + 1);
    if (spracheende == std::string_view::npos) return false;
    const std::string_view zeichensatz = wert.substr(0, zeichensatzende);
    const bool latin1 = GleichOhneGross(zeichensatz, "iso-8859-1") || GleichOhneGross(zeichensatz, "latin1");
    if (!latin1 && !GleichOhneGross(zeichensatz, "utf-8") && !GleichOhneGross(zeichensatz, "us-ascii")) return false;
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string bytes;
    const std::string_view kodiert = wert.substr(spracheende + 1);
    for (std::size_t i = 0; i < kodiert.size(); ++i) {
        if (kodiert[i] == '%' && i + 2 < kodiert.size() && hex(kodiert[i + 1]) >= 0 && hex(kodiert[i + 2]) >= 0) {
            bytes += char(hex(kodiert[i + 1]) * 16 + hex(kodiert[i + 2]));
            i += 2;
        } else {
            bytes += kodiert[i];
        }
    }
    if (latin1) {
        std::string utf8;
        for (const char c : bytes) {
            const auto b = UInt8(c);
            if (b < 0x80) {
                utf8 += c;
            } else {
                utf8 += char(0xC0 | (b >> 6));
                utf8 += char(0x80 | (b & 0x3F));
            }
        }
        bytes = utf8;
    }
    if (bytes.empty()) return false;
    name = bytes;
    return true;
}

// Whether a line is a header field: a name of visible characters other
// than the colon, then a colon. Base64 data holds no colon, so it is never
// taken for one.
bool Kopffeld(std::string_view zeile) {
    const std::size_t doppelpunkt = zeile.find(':');
    if (doppelpunkt == 0 || doppelpunkt == std::string_view::npos) return false;
    return std::all_of(zeile.begin(), zeile.begin() + std::ptrdiff_t(doppelpunkt),
                       [](char c) { return UInt8(c) > 32 && UInt8(c) < 127; });
}

// Whether the data begins as a mail (or a vCard) does: its first line is a
// header field (its value may hold 8-bit text), or a mailbox's "From " line.
bool Beginntwiepost(std::span<const UInt8> d) {
    std::size_t n = 0;
    while (n < d.size() && n < kKopfzeilemax && d[n] != '\r' && d[n] != '\n') {
        if ((d[n] < 32 && d[n] != '\t') || d[n] == 127) return false;
        ++n;
    }
    const std::string_view erste(reinterpret_cast<const char*>(d.data()), n);
    // A mailbox file's mails begin with a "From " line.
    return n < d.size() && (Kopffeld(erste) || erste.starts_with("From "));
}

// The first PHOTO property of a vCard whose data is base64 (the parameter
// ENCODING=b or ENCODING=BASE64, in any case and order), searched from the
// start up to `bis`: the position where its line begins, or npos.
std::size_t Vcardfoto(std::span<const UInt8> d, std::size_t bis, bool achtbit) {
    for (std::size_t p = 0;; ++p) {
        p = Suchen(d, "PHOTO", p, bis, true, achtbit);
        if (p == std::string_view::npos) return p;
        if (p > 0 && d[p - 1] != '\r' && d[p - 1] != '\n') continue;
        std::size_t ende = p;
        while (ende < d.size() && d[ende] != ':' && d[ende] != '\r' && d[ende] != '\n') ++ende;
        if (ende >= d.size() || d[ende] != ':') continue;
        std::string parameter(reinterpret_cast<const char*>(d.data()) + p, ende - p);
        for (char& c : parameter) c = char(std::toupper(UInt8(c)));
        parameter += ';';
        if (parameter.find(";ENCODING=B;") != std::string::npos ||
            parameter.find(";ENCODING=BASE64;") != std::string::npos)
            return p;
    }
}

// A folded header line goes on with a blank or a tab.
bool Fortsetzung(std::string_view zeile) { return !zeile.empty() && (zeile[0] == ' ' || zeile[0] == '\t'); }

// The name between the first double quote of a line and the next one (or
// the line's end).
std::string Inanfuehrungszeichen(std::string_view zeile) {
    const std::size_t auf = zeile.find('"');
    if (auf == std::string_view::npos) return {};
    zeile.remove_prefix(auf + 1);
    const std::size_t zu = zeile.find('"');
    return std::string(zu == std::string_view::npos ? zeile : zeile.substr(0, zu));
}

// Ends a decoded copy: one that holds data is kept and named for the reader
// (when its end mark was missing, message `meldung` says so with the copy's
// name); an empty or unwritable one is removed and `meldung` names the
// source.
bool Kopiebeenden(Ausgabe& aus, FSSpec& datei, bool marke, SInt16 meldung, const std::string& quelle,
                  SInt32 modus) {
    const bool geschlossen = aus.Schliessen();
    if (geschlossen && aus.Geschrieben() > 0 && aus.Kennzeichnen(kTypbina, kCreator, datei)) {
        if (!marke) ALRTOK(meldung, AlsText(aus.Name()), Str255(), modus);
        return true;
    }
    aus.Loeschen();
    ALRTOK(meldung, AlsText(quelle), Str255(), modus);
    return false;
}

}  // namespace

Boolean Macbinaryauspacken(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    (void)modus;
    pv::bytes::ByteReader leser(puffer, puffer && laenge > 0 ? std::size_t(laenge) : 0);
    if (!leser.fits(0, kMacbinarykopf)) return false;
    const UInt8 namenslaenge = leser.at(1).u8();
    const SInt32 datenlaenge = leser.at(83).s32be();
    const SInt32 resourcelaenge = leser.at(87).s32be();
    if (leser.at(0).u8() != 0 || leser.at(74).u8() != 0 || leser.at(82).u8() != 0) return false;
    if (namenslaenge < 1 || namenslaenge > 63) return false;
    if (datenlaenge < 0 || datenlaenge > kMacbinarymaxfork || resourcelaenge < 0 || resourcelaenge > kMacbinarymaxfork)
        return false;
    if (datenlaenge == 0 && resourcelaenge == 0) return false;
    // The resource fork follows the data fork padded to 128 bytes. The file
    // is exactly header and forks, with the forks padded or not: encoders
    // pad both forks to 128 bytes, so the unpadded sum alone would refuse
    // most real files. A resource fork that would reach past the data is
    // not this format's.
    auto gepolstert = [](SInt64 n) { return (n + 127) / 128 * 128; };
    const SInt64 kopf = SInt64(kMacbinarykopf);
    const SInt64 gesamt = SInt64(laenge);
    if (gesamt != kopf + datenlaenge + resourcelaenge && gesamt != kopf + gepolstert(datenlaenge) + resourcelaenge &&
        gesamt != kopf + gepolstert(datenlaenge) + gepolstert(resourcelaenge))
        return false;
    const UInt64 resourcestart = UInt64(kopf + gepolstert(datenlaenge));
    if (resourcelaenge > 0 && !leser.fits(resourcestart, UInt64(resourcelaenge))) return false;

    Infotitelausgebennr(prozent, kStringmacbinary);
    std::string ordner;
    if (!Temporaerordner(ordner)) return false;
    char name[63];
    leser.at(2).bytes(name, namenslaenge);
    const std::string rohname = pv::text::MacRomanToUtf8(std::string_view(name, namenslaenge));
    Ausgabe aus;
    if (!aus.Anlegen(ordner, rohname, Dateiname(datei))) return false;
    aus.Schreiben(leser.slice(kMacbinarykopf, std::size_t(datenlaenge)).span());
    if (!aus.Schliessen()) return false;
    if (resourcelaenge > 0) {
        const auto fork = leser.slice(resourcestart, std::size_t(resourcelaenge)).span();
        if (pv::files::WriteResourceFork(aus.Pfad(), std::vector<UInt8>(fork.begin(), fork.end())) != noErr)
            return false;
    }
    return aus.Kennzeichnen(leser.at(65).u32be(), leser.at(69).u32be(), datei);
}

Boolean Base64auspacken(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    (void)modus;
    const std::span<const UInt8> d = Daten(puffer, laenge);
    if (d.empty()) return false;
    std::size_t zeilenstart = 0;
    for (std::size_t i = 0; i <= d.size(); ++i) {
        const bool zeilenende = i == d.size() || d[i] == '\r' || d[i] == '\n';
        if (!zeilenende) {
            if (Base64wert(d[i]) < 0 && d[i] != '=') return false;
            continue;
        }
        if ((i - zeilenstart) % 4 != 0 && i + 10 < d.size()) return false;
        zeilenstart = i + 1;
    }

    Infotitelausgebennr(prozent, kStringdekodieren);
    std::string ordner;
    if (!Temporaerordner(ordner)) return false;
    Ausgabe aus;
    const std::string quelle = Dateiname(datei);
    if (!aus.Anlegen(ordner, quelle, quelle)) return false;
    Zeilenleser zeilen(d, 0);
    const bool marke = Base64dekodieren(zeilen, aus, true, prozent);
    const bool geschlossen = aus.Schliessen();
    if (!geschlossen || !marke || aus.Geschrieben() <= 16 || !aus.Kennzeichnen(kTypbina, kCreator, datei)) {
        aus.Loeschen();
        return false;
    }
    return true;
}

Boolean Yencauspacken(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    const std::span<const UInt8> d = Daten(puffer, laenge);
    const std::size_t beginn = Suchen(d, "=ybegin ", 0, 4096);
    if (beginn == std::string_view::npos) return false;
    Zeilenleser zeilen(d, beginn);
    const std::string_view kopf = zeilen.Naechste(kKopfzeilemax);
    const std::size_t namepos = kopf.find("name=");
    if (namepos == std::string_view::npos) return false;
    std::string rohname(kopf.substr(namepos + 5));
    while (!rohname.empty() && rohname.back() == ' ') rohname.pop_back();
    const std::string quelle = Dateiname(datei);
    {
        Zeilenleser probe = zeilen;
        if (probe.Naechste().starts_with("=ypart")) {
            // One part of several cannot be read alone. A file posted as
            // the only part of one ("part=1 total=1") is whole: its part line
            // is passed over.
            if (kopf.find(" total=1 ") == std::string_view::npos) {
                ALRTOK(kMeldungyencteile, AlsText(quelle), Str255(), modus);
                return false;
            }
            zeilen = probe;
        }
    }

    Infotitelausgebennr(prozent, kStringyenc);
    std::string ordner;
    if (!Temporaerordner(ordner)) return false;
    Ausgabe aus;
    if (!aus.Anlegen(ordner, rohname, quelle)) return false;
    bool marke = false;
    bool escape = false;
    while (!zeilen.Ende() && !aus.Fehler()) {
        zeilen.Fortschritt(prozent);
        const std::string_view zeile = zeilen.Naechste();
        if (zeile.empty() || zeile.starts_with("=yend")) {
            marke = true;
            break;
        }
        for (char c : zeile) {
            if (escape) {
                aus.Schreiben(UInt8(UInt8(c) - 106));
                escape = false;
            } else if (c == '=') {
                escape = true;
            } else {
                aus.Schreiben(UInt8(UInt8(c) - 42));
            }
        }
    }
    return Kopiebeenden(aus, datei, marke, kMeldungyenc, quelle, modus);
}

namespace {

// The base64 form of uuencode (uuencode -m): a "begin-base64 644 name" line,
// base64 lines, and "====" at the end. The same messages as uuencode.
// Nothing when the data does not begin so.
std::optional<bool> Uubase64auspacken(FSSpec& datei, std::span<const UInt8> d, SInt32 modus,
                                      Prozentdialogrec* prozent) {
    const std::size_t beginn = Suchen(d, "begin-base64 ", 0, 4096);
    if (beginn == std::string_view::npos) return std::nullopt;
    auto ziffer = [&](std::size_t i) { return beginn + i < d.size() && d[beginn + i] >= '0' && d[beginn + i] <= '9'; };
    if (!ziffer(13) || !ziffer(14) || !ziffer(15) || beginn + 16 >= d.size() || d[beginn + 16] != ' ')
        return std::nullopt;
    Zeilenleser zeilen(d, beginn);
    const std::string_view kopf = zeilen.Naechste(kKopfzeilemax);
    const std::string_view rohname = kopf.size() > 17 ? kopf.substr(17) : std::string_view();
    const std::string quelle = Dateiname(datei);

    Infotitelausgebennr(prozent, kStringdekodieren);
    std::string ordner;
    if (!Temporaerordner(ordner)) return false;
    Ausgabe aus;
    if (!aus.Anlegen(ordner, rohname, quelle)) return false;
    // The data ends at "====" (or the padding of its last group).
    const bool marke = Base64dekodieren(zeilen, aus, false, prozent);
    return Kopiebeenden(aus, datei, marke, kMeldunguuencode, quelle, modus);
}

}  // namespace

Boolean Uuencodeauspacken(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    const std::span<const UInt8> d = Daten(puffer, laenge);
    if (const std::optional<bool> base64 = Uubase64auspacken(datei, d, modus, prozent)) return *base64;
    std::size_t beginn = 0;
    for (std::size_t von = 0;; von = beginn + 1) {
        beginn = Suchen(d, "begin ", von, 4096);
        if (beginn == std::string_view::npos) return false;
        auto ziffer = [&](std::size_t i) { return beginn + i < d.size() && d[beginn + i] >= '0' && d[beginn + i] <= '9'; };
        if (ziffer(6) && ziffer(7) && ziffer(8) && beginn + 9 < d.size() && d[beginn + 9] == ' ') break;
    }
    Zeilenleser zeilen(d, beginn);
    const std::string_view kopf = zeilen.Naechste(kKopfzeilemax);
    std::string_view rohname = kopf.size() > 10 ? kopf.substr(10) : std::string_view();
    // A long name is cut to its first three characters.
    if (rohname.size() > 31) {
        std::size_t n = 0;
        for (int zeichen = 0; zeichen < 3 && n < rohname.size(); ++zeichen) {
            ++n;
            while (n < rohname.size() && (UInt8(rohname[n]) & 0xC0) == 0x80) ++n;
        }
        rohname = rohname.substr(0, n);
    }
    const std::string quelle = Dateiname(datei);

    Infotitelausgebennr(prozent, kStringdekodieren);
    std::string ordner;
    if (!Temporaerordner(ordner)) return false;
    Ausgabe aus;
    if (!aus.Anlegen(ordner, rohname, quelle)) return false;
    bool marke = false;
    while (!zeilen.Ende() && !aus.Fehler()) {
        zeilen.Fortschritt(prozent);
        const std::string_view zeile = zeilen.Naechste();
        if (zeile.empty() || zeile == "end") {
            marke = true;
            break;
        }
        // The length character says how many bytes the line holds; the
        // characters of the last group beyond them are padding.
        const std::size_t anzahl = std::size_t((UInt8(zeile[0]) - 32) & 63);
        std::size_t gegeben = 0;
        for (std::size_t i = 1; i < zeile.size() && gegeben < anzahl; i += 4) {
            UInt32 gruppe = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                const UInt8 c = i + k < zeile.size() ? UInt8(zeile[i + k]) : UInt8(' ');
                gruppe = (gruppe << 6) | UInt32((c - 32) & 63);
            }
            for (int k = 2; k >= 0 && gegeben < anzahl; --k, ++gegeben) aus.Schreiben(UInt8(gruppe >> (8 * k)));
        }
    }
    return Kopiebeenden(aus, datei, marke, kMeldunguuencode, quelle, modus);
}

Boolean Mimetesten(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                   bool octetstreamnehmen, FSSpec& ordner, SInt32& teile) {
    teile = 0;
    bool ergebnis = false;
    const std::span<const UInt8> d = Daten(puffer, laenge);
    if (d.empty()) return false;
    // A file that begins as a mail does (a header field) is searched whole,
    // its text in any encoding: mails carry many kilobytes of header fields
    // and of text and HTML before their attachments. Other data only in its
    // first 10,240 bytes, up to the first byte that is no text.
    const bool post = Beginntwiepost(d);
    std::size_t grenze = post ? d.size() : 10240;
    if (Suchen(d, "Content-Type: message/", 0, grenze, true, post) != std::string_view::npos) grenze = d.size();
    std::size_t teil = Suchen(d, "Content-Type: image/", 0, grenze, true, post);
    const std::string quelle = Dateiname(datei);
    if (teil == std::string_view::npos) {
        const std::size_t oktett = Suchen(d, "Content-Type: application/octet-stream", 0, grenze, true, post);
        if (oktett != std::string_view::npos && octetstreamnehmen) {
            teil = oktett;
        } else {
            if (oktett != std::string_view::npos) {
                ALRTOK(kMeldungkeinbild, AlsText(quelle), Str255(), modus);
                datei.name.clear();
                ergebnis = true;
            }
            teil = Suchen(d, "ENCODING=BASE64:", 0, grenze, false, post);
            // A vCard's photo in any version: "PHOTO;ENCODING=b;TYPE=JPEG:"
            // with its data on the same line, as address books write it.
            if (const std::size_t foto = Vcardfoto(d, grenze, post); foto < teil) teil = foto;
            if (teil == std::string_view::npos) return ergebnis;
        }
    }

    std::string tempordner;
    if (!Temporaerordner(tempordner)) return ergebnis;
    std::string teileordner;
    const std::string basis = "MIME (" + std::to_string(pv::temp::TickCount()) + ")";
    for (int versuch = 0; versuch < 100; ++versuch) {
        const std::string name = FreeNameIn(tempordner, basis);
        if (mkdir((tempordner + "/" + name).c_str(), 0700) == 0) {
            teileordner = tempordner + "/" + name;
            Merken(teileordner);
            break;
        }
        if (errno != EEXIST) return ergebnis;
    }
    if (teileordner.empty()) return ergebnis;
    // The part folder as the browser takes a folder: the temporary folder's
    // volume, the new folder's own id and its name.
    if (pv::files::PathToSpec(teileordner, ordner) == noErr) {
        SInt32 eigeneid = 0;
        if (pv::files::PathToDirID(teileordner, eigeneid) == noErr) ordner.parID = eigeneid;
    }

    std::string teilname = quelle;
    while (teil != std::string_view::npos) {
        Zeilenleser zeilen(d, teil);
        const std::string kennzeile(zeilen.Naechste(kZeileganz));
        if (kennzeile.find('"') != std::string::npos) teilname = Inanfuehrungszeichen(kennzeile);
        // A mail part's header may be folded; a vCard's photo lines are
        // folded too, but they are its data.
        const bool mimeteil = GleichOhneGross(std::string_view(kennzeile).substr(0, 13), "Content-Type:");
        bool inhaltsfeld = mimeteil;  // the field a folded line goes on with is a Content field
        bool base64 = false;
        bool kopfende = false;
        std::size_t datenstart = zeilen.Position();
        // A vCard's photo property: its data follows the colon, on the same
        // line or from the next one.
        if (const std::size_t doppelpunkt = kennzeile.find(':');
            GleichOhneGross(std::string_view(kennzeile).substr(0, 5), "PHOTO") && doppelpunkt != std::string::npos) {
            base64 = true;
            kopfende = true;
            if (kennzeile.find_first_not_of(" \t", doppelpunkt + 1) != std::string::npos)
                datenstart = teil + doppelpunkt + 1;
        }
        while (!kopfende && !zeilen.Ende()) {
            const std::size_t zeilenpos = zeilen.Position();
            const std::string_view zeile = zeilen.Naechste(kZeileganz);
            if (zeile.empty()) {
                kopfende = true;
                datenstart = zeilen.Position();
                break;
            }
            if (Base64kodierung(zeile)) {
                base64 = true;
            } else if (Enthaelt(zeile, "Content") || Kopffeld(zeile) || (mimeteil && Fortsetzung(zeile))) {
                // Any header field of the part (mail programs add their own:
                // MIME-Version, X-Attachment-Id …) and its folded lines; a
                // name or file name in quotes in a Content field
                // (Content-Type, Content-Disposition) names the part.
                if (!Fortsetzung(zeile)) inhaltsfeld = Enthaelt(zeile, "Content") || Enthaelt(zeile, "content");
                if (!inhaltsfeld) continue;
                if (const std::size_t n = zeile.find("name=\""); n != std::string_view::npos)
                    teilname = Inanfuehrungszeichen(zeile.substr(n));
                else if (std::string name; Erweitertername(zeile, name))
                    teilname = name;
            } else if (Enthaelt(zeile, "name")) {
                if (zeile.find('"') != std::string_view::npos) teilname = Inanfuehrungszeichen(zeile);
            } else {
                base64 = true;
                kopfende = true;
                datenstart = zeilenpos;
                break;
            }
        }
        std::size_t weiter = zeilen.Position();
        Infotitelausgebennr(prozent, kStringdekodieren);
        if (base64 && kopfende) {
            Ausgabe aus;
            ++teile;
            if (aus.Anlegen(teileordner, teilname, quelle)) {
                Zeilenleser daten(d, datenstart);
                const bool marke = Base64dekodieren(daten, aus, false, prozent);
                weiter = daten.Position();
                const bool geschlossen = aus.Schliessen();
                const bool gut = geschlossen && marke;
                if (gut && aus.Kennzeichnen(kTypbina, kCreator, datei)) teilname = Dateiname(datei);
                ergebnis = gut;
            }
        } else {
            ALRTOK(kMeldungmimenichtbase64, AlsText(quelle), Str255(), modus);
        }
        teil = weiter > grenze ? std::string_view::npos : Suchen(d, "Content-Type: image/", weiter, grenze, true, post);
    }
    return ergebnis;
}

namespace pv::encoded {

std::size_t DecodedCopiesMark() {
    Gemacht& g = Gemachte();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.pfade.size();
}

ScopedDecodedCopies::ScopedDecodedCopies(std::vector<std::string>& into) : outer_(t_eigenekopien) {
    t_eigenekopien = &into;
}
ScopedDecodedCopies::~ScopedDecodedCopies() { t_eigenekopien = outer_; }

void KeepDecodedCopies(const std::vector<std::string>& paths) {
    Gemacht& g = Gemachte();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.pfade.insert(g.pfade.end(), paths.begin(), paths.end());
}

void RemoveDecodedCopiesSince(std::size_t mark) {
    std::vector<std::string> weg;
    {
        Gemacht& g = Gemachte();
        std::lock_guard<std::mutex> lock(g.mutex);
        if (mark >= g.pfade.size()) return;
        weg.assign(g.pfade.begin() + std::ptrdiff_t(mark), g.pfade.end());
        g.pfade.resize(mark);
    }
    // Newest first: the parts go before the folder that holds them.
    for (auto it = weg.rbegin(); it != weg.rend(); ++it) {
        struct stat st {};
        if (lstat(it->c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            rmdir(it->c_str());
        } else {
            unlink(it->c_str());
            unlink(pv::files::SidecarPath(*it).c_str());
        }
    }
}

}  // namespace pv::encoded
