// What the readers and writers of the further raster formats share: the
// temporary copies that writers of a fixed size or depth write from, the
// pixel buffer a reader fills (its size checked against the pixel ceiling
// before anything is allocated) and the unit initialisers.
//
// Readers take the whole file in memory and read it only through
// pv::bytes::ByteReader (or through their own bounds checks); sizes are
// multiplied in 64 bits. A reader returns false without a message when the
// data is not its format.
#pragma once

#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// A W x H pixel buffer of depth D (the system colour table of that depth)
// holding the source, scaled to fit and centred on white: a smaller source
// is never enlarged, one of the same aspect ratio (to the hundredth) fills
// the target, any other keeps its aspect ratio. Colour or grey sources
// brought to 1 bit are error-diffused. When the source already has the size
// and depth nothing is made and `unveraendert` is true. `temp` is nil when
// nothing was made (out of memory when `unveraendert` is false); otherwise
// it is handed back locked and belongs to the caller.
void Tempbilderzeugen(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, SInt32 tiefe, GWorldPtr& temp,
                      bool& unveraendert);
// Frees a temporary copy; nil is accepted. The caller's variable keeps its
// value and must not be used afterwards.
void Tempbildfreigeben(GWorldPtr temp);

// Unit initialisers: each runs once and first runs those of the units its
// unit uses.
void Macpaint_init();
void Unix_init();
void Locr_init();
void Pcx_init();
void Cals_init();

namespace pv::raster {

// Whether a width x height image may be made: both sides at least 1, no side
// above what a pixel buffer can place, and the pixel count within the
// ceiling (all in 64 bits).
bool Groesseerlaubt(SInt64 breite, SInt64 hoehe);

// Makes the image's pixel buffer and colour table (from bild->Bildpalette)
// of the record's Bildbreite, Bildhoehe and Bildtiefe, its pixels zero
// bytes, locked. A size beyond the ceiling or a buffer that cannot be
// made is reported (system status alert with `name`, in `modus`) and gives
// false with nothing left allocated.
bool Bildpufferanlegen(Bildrec* bild, const Str255& name, SInt32 modus);
// Unlocks and frees the image's pixel buffer and colour table (a reader
// that was stopped or failed after Bildpufferanlegen).
void Bildpufferverwerfen(Bildrec* bild);

// Ends a reader's row loop: stops the timing; after Stop (`stopp`) frees
// the pixel buffer, sets `abgebrochen` and gives false; otherwise unlocks
// the buffer and gives true.
bool Lesenbeenden(Bildrec* bild, bool stopp, bool& abgebrochen);

// Ends a reader that filled its locked buffer: unlocks it, sets the format
// name and code and stops the timing; gives true.
bool Lesenfertig(Bildrec* bild, const Str255& name, OSType code);

// Reports the file being read as damaged: message 122 of list 400 ("the
// picture shows only what could be read"), naming the file the open routine
// is reading. A reader whose data ends early, whose counts or checksum are
// wrong, calls it once after it filled what it could and still gives its
// picture.
void Beschaedigtmelden(SInt32 modus);
// Ends a reader that checked whether its data held every pixel: with
// `beschaedigt` the file is reported as Beschaedigtmelden does, otherwise
// the picture is noted whole (foundation/WholePicture.h).
void Vollstaendigkeitmelden(bool beschaedigt, SInt32 modus);

// Whether `vorhanden` bytes of data can fill enough of a picture of `reihen`
// rows whose data takes `reihenbytes` bytes a row (as stored, or the least
// the coding can pack a row into) for its buffer to be worth making. A file cut short
// still shows what it holds; a picture its data could fill less than half
// of, by more than 64 MiB, is refused as damaged (message 1922, naming the
// file and why) and false is given, before its buffer is made.
bool Datenreichen(SInt64 reihenbytes, SInt64 reihen, SInt64 vorhanden, SInt32 modus);
// The refusal Datenreichen gives, for a reader that bounds a picture by its
// data in its own way.
void Uebergrossmelden(SInt32 modus);

// A line of a text header from `pos` up to its CR or LF (the line end is
// passed over, not returned); at the end of the data an empty line.
std::string_view Textzeile(const UInt8* daten, SInt32 laenge, SInt32& pos);
// A decimal number with an optional sign from `i` (left after its digits);
// what follows is not looked at; numbers beyond 32 bits read as the largest.
SInt64 Dezimalzahl(std::string_view text, std::size_t& i);

// Progress after row `zeile` (0-based) of `hoehe`, shown only when the
// percentage changes; true when the user clicked Stop.
bool Zeilefertig(Prozentdialogrec* prozent, SInt32 zeile, SInt32 hoehe);

// Buffered writing of a file made by Dateianlegenundoeffnen: bytes are
// collected and written in blocks; after the first failed write nothing more
// is written and ok() is false.
class Schreibpuffer {
public:
    Schreibpuffer(SInt16 datei, SInt32 modus) : datei_(datei), modus_(modus) { puffer_.reserve(kBlock); }
    void Byte(UInt8 b) {
        puffer_.push_back(b);
        if (puffer_.size() >= kBlock) Leeren();
    }
    void Bytes(const void* daten, std::size_t n);
    void Text(std::string_view text) { Bytes(text.data(), text.size()); }
    void Wort16le(UInt32 v) { Byte(UInt8(v)), Byte(UInt8(v >> 8)); }
    void Wort32be(UInt32 v) { Byte(UInt8(v >> 24)), Byte(UInt8(v >> 16)), Byte(UInt8(v >> 8)), Byte(UInt8(v)); }
    // Writes what is collected; false after any failed write.
    bool Leeren();
    bool ok() const { return ok_; }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    SInt16 datei_;
    SInt32 modus_;
    bool ok_ = true;
    std::vector<UInt8> puffer_;
};

// Gives the input's bytes back to the system in steps of some MiB while a
// reader decodes rows in order, so that a large file and its image are not
// both resident in full. A reader arms it only where nothing can fail any
// more but the user's Stop (after which no other reader is tried); bytes
// given back read as zero. Nothing happens for blocks the memory layer did
// not make page by page.
class Eingaberueckgabe {
public:
    Eingaberueckgabe(Ptr block, SInt64 ab) : block_(block), bis_(ab) {}
    void Verbraucht(SInt64 ende);

private:
    Ptr block_;
    SInt64 bis_;
};

// Ends a write: with `ok` the file is closed and replaces its target (a
// failure to close is reported with the file's name); otherwise it is
// abandoned and the target stays as it was. True when the file was written.
bool Dateiabschliessen(SInt16 datei, bool ok, const FSSpec& ziel, SInt32 modus);

}  // namespace pv::raster
