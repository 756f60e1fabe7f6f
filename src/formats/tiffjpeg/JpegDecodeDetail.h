// The one decoding loop behind the pixel-buffer decoders of the JPEG glue.
// The public entries (PrvReadJpeg6Memory, PrvReadJpeg6File) trust the caller
// to have made the buffer for the decoded size; the JPEG reader also passes
// the number of rows its buffer holds and learns how many rows arrived, so
// that data the library refuses before the first row leaves no image.
#pragma once

#include <memory>

#include "platform/MacTypes.h"

struct Prozentdialogrec;

namespace pv::jpeg::detail {

struct Dekodierauftrag {
    const void* daten = nullptr;   // the memory source (when pfad is nil)
    SInt32 laenge = 0;
    const char* pfad = nullptr;    // a POSIX path: decode the file instead
    Ptr basis = nullptr;           // first pixel row
    SInt32 zeilenbytes = 0;
    SInt32 maxzeilen = -1;         // rows of the buffer; negative: not limited
    bool fortschritt = false;
    Prozentdialogrec* prozent = nullptr;
    SInt32 nenner = 1;             // scale 1/nenner
    SInt32 farbmodus = 0;          // 1 grey, 3 colour, 4 inverted four components, else by the file
    SInt32 strommodus = 0;         // the stream's own colour space when a container states it
                                   // (kJpegstromrgb, kJpegstromycbcr); 0: by its markers
    class Kopiefreigabe* freigabe = nullptr;  // told how far the memory source has read
    SInt64 freigabeversatz = 0;    // the offset of `daten` in the block it gives back
};

// Colour spaces a container may state for three-component streams.
inline constexpr SInt32 kJpegstromrgb = 1;
inline constexpr SInt32 kJpegstromycbcr = 2;

struct Dekodierergebnis {
    SInt32 status = 0;             // as the public decoders: 0 not opened / cancel at the end, 1, 2
    SInt32 samplingh = 0;
    SInt32 samplingv = 0;
    SInt32 zeilen = 0;             // rows written into the buffer
};

void Jpegdekodieren(const Dekodierauftrag& auftrag, Dekodierergebnis* ergebnis);

// The same decode a part at a time: Jpegdekodieren is Starten, then Weiter
// to the end. The rows arrive in the order of the file and each one is
// written as Jpegdekodieren writes it; the result is Jpegdekodieren's once
// the decode has ended (Beendet).
class Zeilendekoder {
public:
    explicit Zeilendekoder(const Dekodierauftrag& auftrag);
    ~Zeilendekoder();
    Zeilendekoder(const Zeilendekoder&) = delete;
    Zeilendekoder& operator=(const Zeilendekoder&) = delete;
    // Opens the source and reads the header; false when no row can come
    // (the decode has ended then).
    bool Starten();
    // Decodes the rows before row `bis`, or to the end of the data; the
    // decode ends with its last row or an error.
    void Weiter(SInt32 bis);
    bool Beendet() const;
    const Dekodierergebnis& Ergebnis() const;

private:
    struct Zustand;
    std::unique_ptr<Zustand> z_;
};

// The open routine's copy of a JPEG file while its rows are decoded. The
// copy's entropy-coded data (from the first scan on) is handed back to the
// system as the decoder has read it (from memory) or all at once (when the
// decoder reads the file itself), and read again from the file when the copy
// is needed after all: for a decode from memory after the file's, or for the
// next reader tried, which must find the block as it was (a reader that
// returned true leaves its block to be freed only). Acts only on the memory
// layer's page-backed blocks that hold the file's bytes (the same length, the
// same bytes before the scan and at the end); else it does nothing.
inline constexpr SInt64 kFreigabeschritt = SInt64(1) << 20;
class Kopiefreigabe {
public:
    Kopiefreigabe() = default;
    ~Kopiefreigabe();
    Kopiefreigabe(const Kopiefreigabe&) = delete;
    Kopiefreigabe& operator=(const Kopiefreigabe&) = delete;
    // Arms it for bytes `ab` .. `laenge` of the block (`vertauscht`: its
    // bytes 0 and 1 are swapped against the file's). True when armed.
    bool Anfangen(Ptr block, SInt32 laenge, SInt32 ab, const char* pfad, bool vertauscht);
    // The decoder has read the block up to `bis`: what it read from `ab` on
    // goes back to the system, a step of kFreigabeschritt at a time.
    void Verbraucht(SInt64 bis);
    // Everything from `ab` on goes back.
    void Allesfreigeben();
    // Puts the bytes given back in again from the file; true when none were
    // given back or all of them came back.
    bool Zurueckholen();

private:
    void Freigeben(SInt64 bis);
    Ptr block_ = nullptr;
    SInt64 laenge_ = 0;
    SInt64 ab_ = 0;
    SInt64 bis_ = 0;  // given back: ab_ .. bis_
    int fd_ = -1;
};

// The offset of the stream's first start-of-scan marker, -1 when the
// markers before it do not lead there.
SInt32 Ersterscan(const UInt8* daten, SInt32 laenge);

}  // namespace pv::jpeg::detail
