// The decoding half of the JPEG glue: memory and file decoders into a
// caller's pixel buffer, header information, the library's version texts and
// read-only file mapping.
//
// The library reports errors through its error manager; ours prints the
// library's message and jumps back to the entry, which destroys its library
// object and closes its file. The functions that hold a return point keep no
// objects with destructors alive across it.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <jpeglib.h>
#include <jerror.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "formats/tiffjpeg/JpegDecodeDetail.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "foundation/ProgressDialog.h"

namespace pv::jpeg::detail {
namespace {

// The library's error manager with the return point right behind it, so the
// error exit finds it from the error-manager pointer alone.
struct Fehlerverwaltung {
    jpeg_error_mgr pub;
    std::jmp_buf ruecksprung;
    FILE* datei;  // closed by the entry on every path
};

[[noreturn]] void Fehlerausgang(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    auto* fehler = reinterpret_cast<Fehlerverwaltung*>(cinfo->err);
    std::longjmp(fehler->ruecksprung, 1);
}

// ---- Memory source: the data in pieces of 64 KiB; past the end an EOI
// marker after the library's premature-end warning; no data at all is an
// error. (The library's Huffman decoder takes its fast path only while a
// few KiB of data are at hand: with pieces of 4 KiB half the pieces ran the
// slow one.)

constexpr std::size_t kQuellstueck = 65536;

struct Speicherquelle {
    jpeg_source_mgr pub;
    const JOCTET* daten;
    std::size_t laenge;
    std::size_t position;
    JOCTET eoi[2];
    Kopiefreigabe* freigabe;  // told what has been read (the bytes before `position`)
    SInt64 versatz;           // of `daten` in the block it gives back
};

void QuelleStart(j_decompress_ptr) {}

boolean QuelleFuellen(j_decompress_ptr cinfo) {
    auto* q = reinterpret_cast<Speicherquelle*>(cinfo->src);
    if (q->position >= q->laenge) {
        if (q->laenge == 0) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        q->eoi[0] = 0xFF;
        q->eoi[1] = JPEG_EOI;
        q->pub.next_input_byte = q->eoi;
        q->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    // Every byte before this piece has been read by the library.
    if (q->freigabe) q->freigabe->Verbraucht(q->versatz + SInt64(q->position));
    const std::size_t n = std::min(kQuellstueck, q->laenge - q->position);
    q->pub.next_input_byte = q->daten + q->position;
    q->pub.bytes_in_buffer = n;
    q->position += n;
    return TRUE;
}

void QuelleUeberspringen(j_decompress_ptr cinfo, long anzahl) {
    if (anzahl <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    while (anzahl > long(src->bytes_in_buffer)) {
        anzahl -= long(src->bytes_in_buffer);
        (void)(*src->fill_input_buffer)(cinfo);
    }
    src->next_input_byte += std::size_t(anzahl);
    src->bytes_in_buffer -= std::size_t(anzahl);
}

void QuelleEnde(j_decompress_ptr) {}

void Speicherquellesetzen(j_decompress_ptr cinfo, const void* daten, SInt32 laenge, Kopiefreigabe* freigabe = nullptr,
                         SInt64 versatz = 0) {
    auto* q = static_cast<Speicherquelle*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(Speicherquelle)));
    q->pub.init_source = QuelleStart;
    q->pub.fill_input_buffer = QuelleFuellen;
    q->pub.skip_input_data = QuelleUeberspringen;
    q->pub.resync_to_restart = jpeg_resync_to_restart;
    q->pub.term_source = QuelleEnde;
    q->pub.next_input_byte = nullptr;
    q->pub.bytes_in_buffer = 0;
    q->daten = static_cast<const JOCTET*>(daten);
    q->laenge = daten && laenge > 0 ? std::size_t(laenge) : 0;
    q->position = 0;
    q->freigabe = freigabe;
    q->versatz = versatz;
    cinfo->src = &q->pub;
}

// ---- File source: the stdio source of the library (the same premature-end
// warning and EOI marker, the same error for an empty file) reading pieces
// of kQuellstueck bytes instead of 4,096.

struct Dateiquelle {
    jpeg_source_mgr pub;
    FILE* datei;
    JOCTET* puffer;
    bool anfang;  // nothing read yet
};

void DateiStart(j_decompress_ptr cinfo) { reinterpret_cast<Dateiquelle*>(cinfo->src)->anfang = true; }

boolean DateiFuellen(j_decompress_ptr cinfo) {
    auto* q = reinterpret_cast<Dateiquelle*>(cinfo->src);
    std::size_t n = std::fread(q->puffer, 1, kQuellstueck, q->datei);
    if (n == 0) {
        if (q->anfang) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        q->puffer[0] = 0xFF;
        q->puffer[1] = JPEG_EOI;
        n = 2;
    }
    q->pub.next_input_byte = q->puffer;
    q->pub.bytes_in_buffer = n;
    q->anfang = false;
    return TRUE;
}

void Dateiquellesetzen(j_decompress_ptr cinfo, FILE* datei) {
    auto* q = static_cast<Dateiquelle*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(Dateiquelle)));
    q->puffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kQuellstueck));
    q->pub.init_source = DateiStart;
    q->pub.fill_input_buffer = DateiFuellen;
    q->pub.skip_input_data = QuelleUeberspringen;
    q->pub.resync_to_restart = jpeg_resync_to_restart;
    q->pub.term_source = QuelleEnde;
    q->pub.next_input_byte = nullptr;
    q->pub.bytes_in_buffer = 0;
    q->datei = datei;
    q->anfang = true;
    cinfo->src = &q->pub;
}

// The row conversion a colour mode stands for; other modes follow the
// number of output components.
SInt32 Wirksamermodus(SInt32 farbmodus, SInt32 komponenten) {
    if (farbmodus == kJpegFarbmodusgrau || farbmodus == kJpegFarbmodusrgb || farbmodus == kJpegFarbmoduscmyk)
        return farbmodus;
    if (komponenten == 1) return kJpegFarbmodusgrau;
    if (komponenten == 4) return kJpegFarbmoduscmyk;
    return kJpegFarbmodusrgb;
}

// One decoded row (samples of `komponenten` components each, fetched by
// `probe`) into a pixel row of at most maxPixel pixels. A component the row
// does not have repeats the last one it has.
template <typename Probe>
void Zeilewandeln(Probe probe, UInt8* aus, SInt32 pixel, SInt32 maxPixel, SInt32 komponenten, SInt32 farbmodus) {
    if (!aus || komponenten < 1) return;
    const SInt32 n = std::min(pixel, maxPixel);
    const SInt32 modus = Wirksamermodus(farbmodus, komponenten);
    auto k = [komponenten](SInt32 c) { return std::min(c, komponenten - 1); };
    for (SInt32 i = 0; i < n; ++i) {
        const SInt32 s = i * komponenten;
        if (modus == kJpegFarbmodusgrau) {
            aus[i] = probe(s);
        } else if (modus == kJpegFarbmoduscmyk) {
            for (SInt32 c = 0; c < 4; ++c) aus[4 * i + c] = UInt8(255 - probe(s + k(c)));
        } else {
            aus[4 * i] = 0;
            for (SInt32 c = 0; c < 3; ++c) aus[4 * i + 1 + c] = probe(s + k(c));
        }
    }
}

// The buffer row's width in pixels for the conversion of a colour mode.
SInt32 Pixelprozeile(SInt32 zeilenbytes, SInt32 farbmodus, SInt32 komponenten) {
    if (zeilenbytes <= 0) return 0;
    return Wirksamermodus(farbmodus, komponenten) == kJpegFarbmodusgrau ? zeilenbytes : zeilenbytes / 4;
}

// Clears byte 0 (the X the library wrote) of n 32-bit pixels, a pixel at a
// time as one word (a loop the compiler turns into vector instructions).
void Xbytesloeschen(UInt8* zeile, SInt32 n) {
    static constexpr UInt8 kMaskenbytes[4] = {0, 0xFF, 0xFF, 0xFF};
    UInt32 maske;
    std::memcpy(&maske, kMaskenbytes, 4);
    for (SInt32 i = 0; i < n; ++i) {
        UInt32 pixel;
        std::memcpy(&pixel, zeile + std::size_t(i) * 4, 4);
        pixel &= maske;
        std::memcpy(zeile + std::size_t(i) * 4, &pixel, 4);
    }
}

// The decoder's frame: the library object with our error manager and, for a
// path, the open file; `innen` runs the decoder (holding its own return
// point) and the file is closed afterwards. False when the file cannot be
// opened; `innen` does not run then.
template <typename Innen>
bool Mitdekoder(const char* pfad, Innen innen) {
    jpeg_decompress_struct cinfo;
    Fehlerverwaltung fehler;
    cinfo.err = jpeg_std_error(&fehler.pub);
    fehler.pub.error_exit = Fehlerausgang;
    fehler.datei = nullptr;
    if (pfad) {
        fehler.datei = std::fopen(pfad, "rb");
        if (!fehler.datei) return false;
    }
    innen(cinfo, fehler);
    if (fehler.datei) std::fclose(fehler.datei);
    return true;
}

// Creates the decompressor on its source (the open file, else the memory)
// and reads the header; a library error jumps to the caller's return point.
void Kopfoeffnen(jpeg_decompress_struct& cinfo, Fehlerverwaltung& fehler, const void* daten, SInt32 laenge,
                 Kopiefreigabe* freigabe = nullptr, SInt64 versatz = 0) {
    jpeg_create_decompress(&cinfo);
    if (fehler.datei)
        Dateiquellesetzen(&cinfo, fehler.datei);
    else
        Speicherquellesetzen(&cinfo, daten, laenge, freigabe, versatz);
    (void)jpeg_read_header(&cinfo, TRUE);
}

}  // namespace

// The decode proper, a row at a time: the library object with our error
// manager, the file (when any) open in fehler.datei. Every value needed after
// a library error lives in this record.
struct Zeilendekoder::Zustand {
    jpeg_decompress_struct cinfo;
    Fehlerverwaltung fehler;
    Dekodierauftrag a;
    Dekodierergebnis e;
    bool erzeugt = false;    // the library object was made
    bool gestartet = false;  // its rows can be read
    bool beendet = false;    // no further rows: the library object is gone
    bool direkt = false;
    JSAMPARRAY zeile = nullptr;
    SInt32 komponenten = 0, breite = 0, hoehe = 0, maxpixel = 0;
    SInt16 abgebrochen = 0;

    void Dateischliessen() {
        if (fehler.datei) std::fclose(fehler.datei);
        fehler.datei = nullptr;
    }
    // After a library error: the object goes, the rows so far count.
    void Fehlerende() {
        jpeg_destroy_decompress(&cinfo);
        e.status = 2;
        beendet = true;
        Dateischliessen();
    }
};

Zeilendekoder::Zeilendekoder(const Dekodierauftrag& auftrag) : z_(new Zustand) { z_->a = auftrag; }

Zeilendekoder::~Zeilendekoder() {
    // Stopped before its end: the library object is given up.
    if (!z_->beendet && z_->erzeugt) jpeg_destroy_decompress(&z_->cinfo);
    z_->Dateischliessen();
}

bool Zeilendekoder::Starten() {
    Zustand& z = *z_;
    const Dekodierauftrag& a = z.a;
    z.cinfo.err = jpeg_std_error(&z.fehler.pub);
    z.fehler.pub.error_exit = Fehlerausgang;
    z.fehler.datei = nullptr;
    if (a.pfad) {
        z.fehler.datei = std::fopen(a.pfad, "rb");
        if (!z.fehler.datei) {
            // Not opened: no result at all.
            z.beendet = true;
            return false;
        }
    }
    jpeg_decompress_struct& cinfo = z.cinfo;
    if (setjmp(z.fehler.ruecksprung)) {
        z.Fehlerende();
        return false;
    }
    z.erzeugt = true;
    Kopfoeffnen(cinfo, z.fehler, a.daten, a.laenge, a.freigabe, a.freigabeversatz);
    if (a.strommodus != 0 && cinfo.num_components == 3) {
        // The container's word overrides the markers' (or the component
        // identifiers') guess: RGB samples are taken as they are.
        cinfo.jpeg_color_space = a.strommodus == kJpegstromrgb ? JCS_RGB : JCS_YCbCr;
        cinfo.out_color_space = JCS_RGB;
    }

    cinfo.dct_method = JDCT_FLOAT;
    if (a.nenner > 1) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = unsigned(a.nenner);
        cinfo.do_fancy_upsampling = FALSE;
        cinfo.do_block_smoothing = FALSE;
        cinfo.dct_method = JDCT_IFAST;
        jpeg_calc_output_dimensions(&cinfo);
    }
    z.e.samplingh = cinfo.max_h_samp_factor;
    z.e.samplingv = cinfo.max_v_samp_factor;
    // The output size is known only after this (jpeg_start_decompress would
    // compute it too late for the choice below).
    jpeg_calc_output_dimensions(&cinfo);

    // Colour rows go straight into the buffer when it holds whole rows of
    // 32-bit pixels: the library writes them as X, R, G, B (the same colour
    // conversion as for three components) and the X bytes are cleared after.
    z.direkt = a.basis && cinfo.out_color_space == JCS_RGB && cinfo.num_components == 3 &&
               Wirksamermodus(a.farbmodus, 3) == kJpegFarbmodusrgb &&
               Pixelprozeile(a.zeilenbytes, a.farbmodus, 3) >= SInt32(cinfo.output_width);
    if (z.direkt) cinfo.out_color_space = JCS_EXT_XRGB;

    // This library delivers 8-bit samples only: data of another precision
    // and lossless data are refused by jpeg_read_header above.
    (void)jpeg_start_decompress(&cinfo);
    z.breite = SInt32(cinfo.output_width);
    z.hoehe = SInt32(cinfo.output_height);
    if (!z.direkt) {
        z.komponenten = cinfo.output_components;
        z.zeile = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                             JDIMENSION(z.breite) * JDIMENSION(z.komponenten), 1);
        z.maxpixel = Pixelprozeile(a.zeilenbytes, a.farbmodus, z.komponenten);
    }
    z.gestartet = true;
    return true;
}

void Zeilendekoder::Weiter(SInt32 bis) {
    Zustand& z = *z_;
    if (z.beendet || !z.gestartet) return;
    const Dekodierauftrag& a = z.a;
    jpeg_decompress_struct& cinfo = z.cinfo;
    if (setjmp(z.fehler.ruecksprung)) {
        z.Fehlerende();
        return;
    }
    while (cinfo.output_scanline < cinfo.output_height && !z.abgebrochen) {
        const SInt32 zeilennummer = SInt32(cinfo.output_scanline);
        if (a.maxzeilen >= 0 && zeilennummer >= a.maxzeilen) break;
        if (zeilennummer >= bis) return;  // the rest later
        if (a.fortschritt) ProzentZahlSetzenInt(a.prozent, zeilennummer * 100 / z.hoehe, 1, &z.abgebrochen);
        if (z.direkt) {
            UInt8* aus = reinterpret_cast<UInt8*>(a.basis) + std::ptrdiff_t(a.zeilenbytes) * zeilennummer;
            JSAMPROW zeile[1] = {aus};
            (void)jpeg_read_scanlines(&cinfo, zeile, 1);
            Xbytesloeschen(aus, z.breite);
        } else {
            (void)jpeg_read_scanlines(&cinfo, z.zeile, 1);
            const JSAMPLE* in = z.zeile[0];
            UInt8* aus = a.basis ? reinterpret_cast<UInt8*>(a.basis) + std::ptrdiff_t(a.zeilenbytes) * zeilennummer
                                 : nullptr;
            Zeilewandeln([in](SInt32 i) { return UInt8(in[i]); }, aus, z.breite, z.maxpixel, z.komponenten,
                         a.farbmodus);
        }
        z.e.zeilen = zeilennummer + 1;
    }
    (void)jpeg_finish_decompress(&cinfo);
    const long warnungen = cinfo.err->num_warnings;
    jpeg_destroy_decompress(&cinfo);
    z.e.status = warnungen > 0 ? 2 : (z.abgebrochen ? 0 : 1);
    z.beendet = true;
    z.Dateischliessen();
}

bool Zeilendekoder::Beendet() const { return z_->beendet; }

const Dekodierergebnis& Zeilendekoder::Ergebnis() const { return z_->e; }

void Jpegdekodieren(const Dekodierauftrag& a, Dekodierergebnis* e) {
    Zeilendekoder dekoder(a);
    if (dekoder.Starten()) dekoder.Weiter(SInt32(0x7fffffff));
    *e = dekoder.Ergebnis();
}

namespace {

// Header only: width, height and components into werte; 1, or 0 on a
// library error.
SInt32 Kopfinnen(const void* daten, SInt32 laenge, SInt32* werte, jpeg_decompress_struct& cinfo,
                 Fehlerverwaltung& fehler) {
    if (setjmp(fehler.ruecksprung)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    Kopfoeffnen(cinfo, fehler, daten, laenge);
    werte[0] = SInt32(cinfo.image_width);
    werte[1] = SInt32(cinfo.image_height);
    werte[2] = cinfo.num_components;
    jpeg_destroy_decompress(&cinfo);
    return 1;
}

// The same from a file (pfad) or memory; 0 also when the file cannot be
// opened. All values 0 on failure.
SInt32 Kopflesen(const char* pfad, const void* daten, SInt32 laenge, SInt32* werte) {
    SInt32 ok = 0;
    Mitdekoder(pfad, [&](jpeg_decompress_struct& cinfo, Fehlerverwaltung& fehler) {
        ok = Kopfinnen(daten, laenge, werte, cinfo, fehler);
    });
    if (!ok) werte[0] = werte[1] = werte[2] = 0;
    return ok;
}

// The public header entries: the values, 0 for each on failure, and the
// reserved value 0.
SInt32 Kopfausgeben(const char* pfad, const void* daten, SInt32 laenge, SInt32& width, SInt32& height,
                    SInt32& components, SInt32& reserved) {
    SInt32 werte[3] = {0, 0, 0};
    const SInt32 ok = Kopflesen(pfad, daten, laenge, werte);
    width = werte[0];
    height = werte[1];
    components = werte[2];
    reserved = 0;
    return ok;
}

// Runs the order for a public entry: its status, with the sampling factors.
SInt32 Ausfuehren(const Dekodierauftrag& a, SInt32& hSampling, SInt32& vSampling) {
    Dekodierergebnis e;
    Jpegdekodieren(a, &e);
    hSampling = e.samplingh;
    vSampling = e.samplingv;
    return e.status;
}

}  // namespace
}  // namespace pv::jpeg::detail

SInt32 PrvReadJpeg6Memory(const void* data, SInt32 length, Ptr base, SInt32 rowBytes, bool progress,
                          Prozentdialogrec* prozent, SInt32 scaleDenom, SInt32 colourMode, SInt32 /*alertKind*/,
                          SInt32& hSampling, SInt32& vSampling) {
    return pv::jpeg::detail::Ausfuehren({.daten = data,
                                         .laenge = length,
                                         .basis = base,
                                         .zeilenbytes = rowBytes,
                                         .fortschritt = progress,
                                         .prozent = prozent,
                                         .nenner = scaleDenom,
                                         .farbmodus = colourMode},
                                        hSampling, vSampling);
}

SInt32 Prv_read_jpeg6_memory(const void* data, SInt32 length, Ptr base, SInt32 rowBytes, bool progress,
                             Prozentdialogrec* prozent, SInt32 scaleDenom, SInt32 colourMode, SInt32& hSampling,
                             SInt32& vSampling) {
    return PrvReadJpeg6Memory(data, length, base, rowBytes, progress, prozent, scaleDenom, colourMode, 0, hSampling,
                              vSampling);
}

SInt32 PrvReadJpeg6File(const char* path, Ptr base, SInt32 rowBytes, bool progress, Prozentdialogrec* prozent,
                        SInt32 scaleDenom, SInt32& hSampling, SInt32& vSampling) {
    hSampling = vSampling = 0;
    if (!path) return 0;
    return pv::jpeg::detail::Ausfuehren({.pfad = path,
                                         .basis = base,
                                         .zeilenbytes = rowBytes,
                                         .fortschritt = progress,
                                         .prozent = prozent,
                                         .nenner = scaleDenom},
                                        hSampling, vSampling);
}

SInt32 Prv_read_jpeg6_file(const char* path, Ptr base, SInt32 rowBytes, bool progress, Prozentdialogrec* prozent,
                           SInt32 scaleDenom, SInt32& hSampling, SInt32& vSampling) {
    return PrvReadJpeg6File(path, base, rowBytes, progress, prozent, scaleDenom, hSampling, vSampling);
}

void PrvConvertJpegRow16(const UInt16* in, UInt8* out, SInt32 pixels, SInt32 maxPixels, SInt32 components,
                         SInt32 colourMode) {
    if (!in) return;
    pv::jpeg::detail::Zeilewandeln([in](SInt32 i) { return UInt8(in[i] & 0xFF); }, out, pixels, maxPixels,
                                   components, colourMode);
}

void PrvConvertJpegRow16Shifted(const UInt16* in, UInt8* out, SInt32 pixels, SInt32 maxPixels, SInt32 components,
                                SInt32 colourMode, SInt32 shift) {
    if (!in) return;
    const SInt32 s = std::clamp<SInt32>(shift, 0, 15);
    pv::jpeg::detail::Zeilewandeln([in, s](SInt32 i) { return UInt8((in[i] >> s) & 0xFF); }, out, pixels,
                                   maxPixels, components, colourMode);
}

void PrvConvertJpegRow8(const UInt8* in, UInt8* out, SInt32 pixels, SInt32 maxPixels, SInt32 components,
                        SInt32 colourMode) {
    if (!in) return;
    pv::jpeg::detail::Zeilewandeln([in](SInt32 i) { return in[i]; }, out, pixels, maxPixels, components,
                                   colourMode);
}

SInt32 PrvGetJpegInfo(const void* data, SInt32 length, SInt32& width, SInt32& height, SInt32& components,
                      SInt32& reserved) {
    return pv::jpeg::detail::Kopfausgeben(nullptr, data, length, width, height, components, reserved);
}

SInt32 PrvGetJpegFileInfo(const char* path, SInt32& width, SInt32& height, SInt32& components, SInt32& reserved) {
    if (!path) {
        width = height = components = reserved = 0;
        return 0;
    }
    return pv::jpeg::detail::Kopfausgeben(path, nullptr, 0, width, height, components, reserved);
}

void PrvJpegLibraryVersion(Str255& version, Str255& copyright) {
    // The library's own texts stand in its message table.
    jpeg_error_mgr fehler;
    jpeg_std_error(&fehler);
    auto text = [&fehler](int code) -> const char* {
        if (!fehler.jpeg_message_table || code < 0 || code > fehler.last_jpeg_message) return "";
        const char* t = fehler.jpeg_message_table[code];
        return t ? t : "";
    };
    version.assign(text(JMSG_VERSION));
    copyright.assign(text(JMSG_COPYRIGHT));
}

SInt32 PrvMmapFile(const char* path, void*& address, SInt32& length) {
    address = nullptr;
    length = 0;
    if (!path) return EINVAL;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int fehler = errno;
        ::close(fd);
        return fehler;
    }
    if (st.st_size <= 0 || st.st_size > INT32_MAX) {
        ::close(fd);
        return st.st_size <= 0 ? EINVAL : EFBIG;
    }
    void* p = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    const int fehler = p == MAP_FAILED ? errno : 0;
    ::close(fd);
    if (fehler) return fehler;
    address = p;
    length = SInt32(st.st_size);
    return 0;
}

SInt32 PrvMunmapFile(void*& address, SInt32 length) {
    if (!address) return 0;
    const int r = ::munmap(address, std::size_t(length > 0 ? length : 0));
    address = nullptr;
    return r;
}
