// The scale dialog for raw samples: before samples whose useful range
// differs from file to file (16- or 32-bit integers, 32- or 64-bit floats)
// become 8-bit grey, the user chooses the sample that becomes black and the
// one that becomes white (dialog 449), helped by a histogram and a live
// preview. The FITS, HGT and raw sample readers use it, the camera-raw and
// image-import code through PasPVDoGetScaleValuesForRaw.
//
// It lives here, below the format readers, because the service layer calls
// it too; the sample conversion the preview shares with the FITS reader is
// here for the same reason.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Ladeoptionen;
struct Prozentdialogrec;

inline constexpr SInt32 kSkalierungsbins = 450;

// The header of a FITS file and the state of the scale dialog (callers other
// than the FITS reader fill what they need). Samples are in host order.
struct Fitskopfrec {
    SInt32 simple{};
    // 8 unsigned byte, 16 signed 16-bit, -16 unsigned 16-bit, 32 signed
    // 32-bit, -32 32-bit float, -64 64-bit float.
    SInt32 bitpix{};
    SInt32 naxis{};
    SInt32 naxis1{};
    SInt32 naxis2{};
    SInt32 naxis3{};
    double vollunten{0.0};  // full range (button 12 returns to it)
    double volloben{1.0};
    double nullwert{0.0};   // BZERO and BSCALE of the samples
    double skala{1.0};
    const void* daten{};
    SInt64 datenlaenge{};
    double abbildungoffset{};  // pixel = round(v * abbildungskala + abbildungoffset), 0..255
    double abbildungskala{};
    double gewaehltunten{};
    double gewaehltoben{};
    double histounten{};
    double histooben{};
    SInt32 histogramm[kSkalierungsbins]{};
};

// Bytes per sample of a sample kind (0 for an unknown kind).
SInt32 Fitssamplebytes(SInt32 bitpix);
// Sample i of `daten` (host order) of the kind, as a double.
double Fitssample(const void* daten, SInt32 bitpix, SInt64 i);
// Whether the sample kind is a float kind and the value a normal float (not
// zero, subnormal, infinite or not-a-number); integer kinds count always.
bool Fitssamplezaehlt(SInt32 bitpix, double v);

// The mapping of low..high onto 0..255: k = 255 / (high - low), offset =
// (zero - low) * k, scale = k * recordScale. Constant data (high not above
// low, or a range that is not finite) keeps the samples' own values, clamped
// to 0..255 (offset = zero, scale = recordScale).
void Skalierungsabbildung(double unten, double oben, double nullwert, double skala, double& offset,
                          double& abbildungskala);

// Histogram of the first width x height samples within `laenge` bytes over
// low..high (450 bins; floats count only normal values).
void Skalierungshistogrammberechnen(Fitskopfrec& kopf, double unten, double oben, SInt64 laenge);

// Dialog 449 with the initial low and high; true for OK (the record's chosen
// range and mapping are then set). A remembered scale with its apply flag
// answers at once with its values.
bool Skalierungsdialog(Fitskopfrec& kopf, double anfangunten, double anfangoben, SInt64 laenge,
                       Ladeoptionen* vorgabe);

// Writes height rows of width 8-bit values (round(v * scale + offset),
// clamped to 0..255; samples beyond `samplebytes` count as 0) into the
// locked 8-bit buffer. With span above 0 the percentage base + span *
// (row + 1) / height is shown after each row; stops before a row once the
// cancelled flag is set.
void Fitsinbildumrechnen(SInt32 breite, SInt32 hoehe, SInt32 bitpix, SInt32 prozentbasis, SInt32 prozentspanne,
                         double offset, double skala, const void* samples, SInt64 samplebytes, GWorldPtr ziel,
                         bool& abgebrochen, SInt32 modus, Prozentdialogrec* prozent);

// `daten` holds `breite` x `hoehe` samples of kind `art` (0 16-bit signed, 1
// 32-bit signed, 2 64-bit float, 3 32-bit float, 4 16-bit unsigned) in host
// byte order; `tief`
// and `hoch` are the range in and the chosen range out, `anfangtief` and
// `anfanghoch` the values the dialog starts with. With `ohnedialog` nothing
// is asked and nothing changes. `skalierung` is the caller's remembered scale
// (a Ladeoptionen record, nil for none). 0 for OK, -128 when the user
// cancelled.
SInt32 PasPVDoGetScaleValuesForRaw(void* daten, SInt32 breite, SInt32 hoehe, SInt32 art, double& tief, double& hoch,
                                   double anfangtief, double anfanghoch, SInt32 reserviert, bool ohnedialog,
                                   SInt32 laenge, void* skalierung);
