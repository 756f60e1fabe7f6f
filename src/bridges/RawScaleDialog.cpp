// The scale dialog for raw samples (dialog 449) and the sample conversion
// its preview shares with the FITS reader.
#include "bridges/RawScaleDialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "bridges/PrvGWorld.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Geometry.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "records/LoadOptions.h"

namespace {

constexpr SInt16 kSkalierungsdialogid = 449;
constexpr DialogItemIndex kSkok = 1;
constexpr DialogItemIndex kSkabbrechen = 2;
constexpr DialogItemIndex kSkvorschau = 3;
constexpr DialogItemIndex kSkunten = 4;
constexpr DialogItemIndex kSkoben = 5;
constexpr DialogItemIndex kSkhistogramm = 6;
constexpr DialogItemIndex kSkbereich = 11;
constexpr DialogItemIndex kSkvoll = 12;
constexpr DialogItemIndex kSkmerken = 13;
constexpr SInt16 kDitherkopie = 64;  // the dithered copy mode

SInt32 g_skalierungsdialogposition = 0;  // the dialog's remembered place (main thread only)

bool Endlich(double v) { return std::isfinite(v); }

// The number of decimals a value shows with: 2, more for small fractions.
SInt16 Nachkommastellen(double v) {
    // 0.5 shows with 3 decimals and 0.05 with 4: each step divides g by 10 until it no longer
    // exceeds the value. The loop ends at 20 decimals at the latest. Zero and values from 1 up
    // keep 2.
    SInt16 d = 2;
    const double a = std::fabs(v);
    if (a > 0 && a < 1) {
        double g = 1;
        while (d <= 19 && g > a) {
            g /= 10;
            ++d;
        }
    }
    return d;
}

// The dialog filter reads the number back from this text, so the decimals shown also decide the
// value that is used.
void Zahlsetzen(DialogRef dialog, SInt16 item, double v) {
    Setzeitemtextausextended(dialog, item, v, Nachkommastellen(v), false);
}

// The record hangs on the window's reference value, put there by Skalierungsdialog and cleared
// before the dialog goes. Callers check for nil.
Fitskopfrec* Kopfvondialog(DialogRef dialog) {
    return reinterpret_cast<Fitskopfrec*>(GetWRefCon(GetDialogWindow(dialog)));
}

Rect Itemrahmen(DialogRef dialog, DialogItemIndex item) {
    DialogItemType art = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dialog, item, &art, &h, &r);
    return r;
}

// Draw routine of the histogram item, also called directly by Neuzeichnen. It draws the bars first
// and the two limits over them.
void Skalierungshistogrammzeichnen(DialogRef dialog, DialogItemIndex item) {
    const Fitskopfrec* kopf = Kopfvondialog(dialog);
    Rect r = Itemrahmen(dialog, item);
    EraseRect(&r);
    ForeColor(blackColor);
    FrameRect(&r);
    InsetRect(&r, 1, 1);
    if (!kopf) return;
    // The fullest bin sets the scale, so its bar fills the whole height.
    SInt32 groesste = 0;
    for (SInt32 n : kopf->histogramm) groesste = std::max(groesste, n);
    const SInt32 hoehe = r.bottom - r.top;
    if (groesste > 0) {
        // One pixel column per bin, cut off at the item's right edge.
        for (SInt32 b = 0; b < kSkalierungsbins && r.left + b < r.right; ++b) {
            // With 50 samples in a bin, 200 in the fullest and a height of 80 the bar is 20 pixels
            // high. The product is formed in double because it could overflow 32 bits.
            const SInt32 l = SInt32(std::lround(double(kopf->histogramm[b]) * hoehe / groesste));
            if (l <= 0) continue;
            MoveTo(short(r.left + b), short(r.bottom - 1));
            LineTo(short(r.left + b), short(r.bottom - l));
        }
    }
    // Red lines mark the chosen lower and upper limit within the range the histogram covers. A
    // range of width 0 puts both at the left edge.
    const double spanne = kopf->histooben - kopf->histounten;
    const RGBColor rot{0xDD00, 0x0800, 0x0600};
    RGBForeColor(&rot);
    for (double v : {kopf->gewaehltunten, kopf->gewaehltoben}) {
        double x = spanne != 0 ? (v - kopf->histounten) * kSkalierungsbins / spanne : 0;
        if (!Endlich(x)) x = 0;
        // A limit outside the histogram's range is shown at the nearest edge instead of being
        // drawn outside the frame.
        const SInt32 xi = SInt32(std::clamp(std::round(x), 0.0, double(kSkalierungsbins - 1)));
        MoveTo(short(r.left + xi), short(r.top));
        LineTo(short(r.left + xi), short(r.bottom - 1));
    }
    // Black again, so that later drawing in this port does not come out red.
    ForeColor(blackColor);
}

// Draw routine of the preview item: it maps a thinned copy of the samples to 8-bit gray with the
// limits chosen at the moment, then scales that copy into the item.
void Skalierungsvorschauzeichnen(DialogRef dialog, DialogItemIndex item) {
    Fitskopfrec* kopf = Kopfvondialog(dialog);
    Rect r = Itemrahmen(dialog, item);
    EraseRect(&r);
    FrameRect(&r);
    InsetRect(&r, 1, 1);
    if (!kopf || kopf->naxis1 <= 0 || kopf->naxis2 <= 0) return;
    double offset = 0, skala = 0;
    // The result goes into locals; the mapping in the record is set only when the dialog is
    // confirmed.
    Skalierungsabbildung(kopf->gewaehltunten, kopf->gewaehltoben, kopf->nullwert, kopf->skala, offset, skala);
    // The preview works on at most 1,024 rows and columns: every n-th sample.
    const SInt32 schritt = std::max<SInt32>(1, std::max(kopf->naxis1, kopf->naxis2) / 1024 + 1);
    // Rounded up so that a last partial step still gets a pixel. For 3000 columns schritt is 3000
    // / 1024 + 1 = 3 and b is 1000.
    const SInt32 b = (kopf->naxis1 + schritt - 1) / schritt, h = (kopf->naxis2 + schritt - 1) / schritt;
    Bildpalette grau;
    Graustufenpalettesetzen(grau, 8, false);
    GWorldPtr gw = nullptr;
    CTabHandle tabelle = nullptr;
    if (Prvnewgworldandctab(&gw, b, h, 8, grau, &tabelle) == noErr && gw) {
        {
            // The pixels stay locked only inside this block; the lock ends before the copy to the
            // window.
            pv::bridges::GWorldLock sperre(gw);
            auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
            // Rows are addressed by the buffer's own row length, which need not equal b.
            const SInt32 zb = PrvGetRowBytes(gw);
            const SInt32 bytes = Fitssamplebytes(kopf->bitpix);
            for (SInt32 y = 0; y < h; ++y) {
                UInt8* z = basis + SInt64(y) * zb;
                for (SInt32 x = 0; x < b; ++x) {
                    // Index in the full image, in 64 bits because the product can exceed 32. A
                    // sample that ends beyond datenlaenge counts as 0 and is not read.
                    const SInt64 i = SInt64(y) * schritt * kopf->naxis1 + SInt64(x) * schritt;
                    const double v = bytes > 0 && (i + 1) * bytes <= kopf->datenlaenge
                                         ? Fitssample(kopf->daten, kopf->bitpix, i)
                                         : 0.0;
                    const double w = v * skala + offset;
                    // Not-a-number and infinity become black; the rest is rounded and held within
                    // 0 to 255, as the conversion to a byte requires.
                    z[x] = UInt8(Endlich(w) ? std::clamp(std::round(w), 0.0, 255.0) : 0.0);
                }
            }
        }
        Rect quelle{0, 0, short(h), short(b)};
        Rect ziel = quelle;
        AinBZentrierenMitScale(ziel, r);
        Prvcopybitsgworldtowindowptr(gw, GetDialogWindow(dialog), quelle, ziel, kDitherkopie, nullptr);
    }
    // Outside the condition, so that whatever a failed creation left behind is released as well.
    PrvDisposeGWorld(&gw);
    PrvDisposeCTab(&tabelle);
}

// Draws at once instead of waiting for an update event, so the port must be set to the dialog
// first.
void Neuzeichnen(DialogRef dialog) {
    SetPortDialogPort(dialog);
    Skalierungsvorschauzeichnen(dialog, kSkvorschau);
    Skalierungshistogrammzeichnen(dialog, kSkhistogramm);
}

// Sees each event of the dialog before it is handled. A click in the histogram sets a limit, and a
// change in either number field redraws preview and histogram.
Boolean Skalierungsdialogfilter(DialogRef dialog, EventRecord* ereignis, DialogItemIndex* item) {
    Fitskopfrec* kopf = Kopfvondialog(dialog);
    if (!kopf || !ereignis) return Rahmenfilter(dialog, ereignis, item);
    if (ereignis->what == mouseDown) {
        SetPortDialogPort(dialog);
        Point p = ereignis->where;
        GlobalToLocal(&p);
        Rect r = Itemrahmen(dialog, kSkhistogramm);
        // The same inset as in the drawing, so pixel columns and bins agree.
        InsetRect(&r, 1, 1);
        if (PtInRect(p, &r)) {
            // Turns the column back into a value: the leftmost column gives histounten, and one
            // halfway through the bins the middle of the range.
            const double v = kopf->histounten +
                             double(p.h - r.left) / kSkalierungsbins * (kopf->histooben - kopf->histounten);
            // A plain click sets the lower limit, a click with the control key the upper one.
            const SInt16 feld = (ereignis->modifiers & controlKey) ? kSkoben : kSkunten;
            Zahlsetzen(dialog, feld, v);
            Itemtextselektieren(dialog, feld);
        }
    }
    // The event still goes to the common filter, also after a click in the histogram. The fields
    // are read afterwards, so a number set by the click takes effect in the same pass.
    const Boolean ergebnis = Rahmenfilter(dialog, ereignis, item);
    const double u = Holeitemtextalsextended(dialog, kSkunten);
    const double o = Holeitemtextalsextended(dialog, kSkoben);
    // Redraws only on a change; otherwise each event would compute the preview again.
    if (u != kopf->gewaehltunten || o != kopf->gewaehltoben) {
        kopf->gewaehltunten = u;
        kopf->gewaehltoben = o;
        Neuzeichnen(dialog);
    }
    return ergebnis;
}

}  // namespace

// Bytes per sample for a sample code; 0 marks an unknown one, which callers treat as having no
// readable samples.
SInt32 Fitssamplebytes(SInt32 bitpix) {
    switch (bitpix) {
        case 8: return 1;
        case 16:
        case -16: return 2;
        case 32:
        case -32: return 4;
        case -64: return 8;
        default: return 0;
    }
}

namespace {
// Copies the bytes instead of casting the pointer, since the data need not be aligned for T. The
// value is read in the machine's byte order.
template <typename T>
double Skalierungsprobe(const UInt8* p, SInt64 i) {
    T v;
    std::memcpy(&v, p + SInt64(sizeof(T)) * i, sizeof(T));
    return double(v);
}
}  // namespace

// i counts samples, not bytes, and is not checked here: callers compare (i + 1) * bytes with the
// data's length first. Code -16 means unsigned 16-bit values.
double Fitssample(const void* daten, SInt32 bitpix, SInt64 i) {
    const auto* p = static_cast<const UInt8*>(daten);
    switch (bitpix) {
        case 8: return p[i];
        case 16: return Skalierungsprobe<SInt16>(p, i);
        case -16: return Skalierungsprobe<UInt16>(p, i);
        case 32: return Skalierungsprobe<SInt32>(p, i);
        case -32: return Skalierungsprobe<float>(p, i);
        case -64: return Skalierungsprobe<double>(p, i);
        default: return 0.0;
    }
}

// Decides what enters the histogram. Among floating-point samples zero, subnormal numbers,
// infinity and not-a-number are left out; integer samples all count, zero included. For code -32
// the test is made as float, because 1e-40 is a normal double but a subnormal float.
bool Fitssamplezaehlt(SInt32 bitpix, double v) {
    if (bitpix == -32) return std::fpclassify(float(v)) == FP_NORMAL;
    if (bitpix == -64) return std::fpclassify(v) == FP_NORMAL;
    return true;
}

void Skalierungsabbildung(double unten, double oben, double nullwert, double skala, double& offset,
                          double& abbildungskala) {
    // The pixel is raw * abbildungskala + offset, with unten going to 0 and oben to 255. For 100
    // to 1120, nullwert 0 and skala 1, k is 0.25 and offset -25, so a sample of 612 becomes 128.
    const double k = 255.0 / (oben - unten);
    // Written as a negation so that not-a-number fails too. An empty, inverted or unusable range
    // falls back to the record's own zero value and scale.
    if (!(oben > unten) || !Endlich(k) || !Endlich(unten)) {
        offset = nullwert;
        abbildungskala = skala;
        return;
    }
    offset = (nullwert - unten) * k;
    abbildungskala = k * skala;
}

// Counts samples between the two limits into the bins and notes the limits in the record, where
// drawing and clicks use them.
void Skalierungshistogrammberechnen(Fitskopfrec& kopf, double unten, double oben, SInt64 laenge) {
    kopf.histounten = unten;
    kopf.histooben = oben;
    // Emptied before the checks, so an early return leaves an empty histogram rather than the
    // former one.
    std::fill(std::begin(kopf.histogramm), std::end(kopf.histogramm), 0);
    const SInt32 bytes = Fitssamplebytes(kopf.bitpix);
    if (bytes == 0 || !kopf.daten || kopf.naxis1 <= 0 || kopf.naxis2 <= 0) return;
    const double spanne = oben - unten;
    if (!(spanne > 0) || !Endlich(spanne)) return;
    // The smaller of the image's sample count and what the data holds, so short data is not read
    // past its end.
    const SInt64 anzahl = std::min<SInt64>(SInt64(kopf.naxis1) * kopf.naxis2, laenge / bytes);
    for (SInt64 i = 0; i < anzahl; ++i) {
        const double v = Fitssample(kopf.daten, kopf.bitpix, i);
        if (!Fitssamplezaehlt(kopf.bitpix, v)) continue;
        // unten falls into bin 0 and oben into the last. Values outside drop out, apart from those
        // that round into an edge bin. The test is made in double, because converting a value out
        // of range to an integer is undefined.
        const double b = std::round((v - unten) * (kSkalierungsbins - 1) / spanne);
        if (b >= 0 && b <= kSkalierungsbins - 1) ++kopf.histogramm[SInt32(b)];
    }
}

bool Skalierungsdialog(Fitskopfrec& kopf, double anfangunten, double anfangoben, SInt64 laenge,
                       Ladeoptionen* vorgabe) {
    bool ok = false;
    // A remembered range is taken as it is, and no dialog appears.
    if (vorgabe && vorgabe->Skalierunganwenden) {
        kopf.gewaehltunten = vorgabe->Skalierungunten;
        kopf.gewaehltoben = vorgabe->Skalierungoben;
        ok = true;
    } else {
        kopf.gewaehltunten = anfangunten;
        kopf.gewaehltoben = anfangoben;
        DialogRef dialog = Modalzeichnennoshow(kSkalierungsdialogid, g_skalierungsdialogposition);
        if (!dialog) {
            // Without the dialog the initial range holds.
            ok = true;
        } else {
            // Must come before the draw routines are installed and the window is shown, since they
            // find the record through it.
            SetWRefCon(GetDialogWindow(dialog), reinterpret_cast<SRefCon>(&kopf));
            for (DialogItemIndex i : {kSkvorschau, kSkhistogramm}) {
                DialogItemType art = 0;
                Handle h = nullptr;
                Rect r{};
                // Type and rectangle are read first because SetDialogItem writes them along with
                // the routine.
                GetDialogItem(dialog, i, &art, &h, &r);
                const UserItemUPP upp = i == kSkvorschau ? Skalierungsvorschauzeichnen : Skalierungshistogrammzeichnen;
                SetDialogItem(dialog, i, art, reinterpret_cast<Handle>(NewUserItemUPP(upp)), &r);
            }
            Zahlsetzen(dialog, kSkunten, anfangunten);
            Zahlsetzen(dialog, kSkoben, anfangoben);
            Itemtextselektieren(dialog, kSkunten);
            // Without a record there is nowhere to remember the range, so the checkbox is hidden.
            if (!vorgabe) HideDialogItem(dialog, kSkmerken);
            ShowWindow(GetDialogWindow(dialog));
            DialogItemIndex item = 0;
            do {
                Modalwartenauftaste(dialog, item, Skalierungsdialogfilter, true, true);
                if (item == kSkbereich) {
                    // Spreads the histogram over the chosen range. An empty or inverted one is
                    // ignored and the old histogram stays.
                    if (kopf.gewaehltoben > kopf.gewaehltunten)
                        Skalierungshistogrammberechnen(kopf, kopf.gewaehltunten, kopf.gewaehltoben, laenge);
                    Neuzeichnen(dialog);
                } else if (item == kSkvoll) {
                    // Back to the full range; the two number fields keep their values.
                    Skalierungshistogrammberechnen(kopf, kopf.vollunten, kopf.volloben, laenge);
                    Neuzeichnen(dialog);
                } else if (item == kSkmerken) {
                    Checkbox(dialog, kSkmerken);
                }
            } while (item != kSkok && item != kSkabbrechen);
            // The typed numbers count as they stand when the dialog closes.
            kopf.gewaehltunten = Holeitemtextalsextended(dialog, kSkunten);
            kopf.gewaehltoben = Holeitemtextalsextended(dialog, kSkoben);
            if (vorgabe) {
                // When this is set, the next call with the same record skips the dialog.
                vorgabe->Skalierunganwenden = Controlstatusholen(dialog, kSkmerken) ? 1 : 0;
                vorgabe->Skalierungunten = kopf.gewaehltunten;
                vorgabe->Skalierungoben = kopf.gewaehltoben;
            }
            // Taken off before the dialog is removed, so that a late drawing or filter call finds
            // no record.
            SetWRefCon(GetDialogWindow(dialog), 0);
            ModalLoeschen(dialog, g_skalierungsdialogposition);
            ok = item == kSkok;
        }
    }
    // Only a confirmed range becomes the record's mapping; after a cancel the former one stays.
    if (ok)
        Skalierungsabbildung(kopf.gewaehltunten, kopf.gewaehltoben, kopf.nullwert, kopf.skala, kopf.abbildungoffset,
                             kopf.abbildungskala);
    return ok;
}

// Converts all samples to 8-bit pixels in ziel with an already computed offset and scale, rounding
// like the preview.
void Fitsinbildumrechnen(SInt32 breite, SInt32 hoehe, SInt32 bitpix, SInt32 prozentbasis, SInt32 prozentspanne,
                         double offset, double skala, const void* samples, SInt64 samplebytes, GWorldPtr ziel,
                         bool& abgebrochen, SInt32 modus, Prozentdialogrec* prozent) {
    (void)modus;
    const SInt32 bytes = Fitssamplebytes(bitpix);
    if (!ziel || breite <= 0 || hoehe <= 0) return;
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(ziel));
    const SInt32 zb = PrvGetRowBytes(ziel);
    if (!basis) return;
    // A lookup table for bytes; every other kind is computed per sample.
    UInt8 tabelle[256];
    for (SInt32 v = 0; v < 256; ++v) {
        const double w = v * skala + offset;
        tabelle[v] = UInt8(Endlich(w) ? std::clamp(std::round(w), 0.0, 255.0) : 0.0);
    }
    // The pixel of a sample of 0, used wherever the data has no sample.
    const UInt8 nullpixel = tabelle[0];
    for (SInt32 y = 0; y < hoehe; ++y) {
        // Checked once per row; rows finished before the cancel stay in the picture.
        if (abgebrochen) return;
        UInt8* z = basis + SInt64(y) * zb;
        const SInt64 anfang = SInt64(y) * breite;
        for (SInt32 x = 0; x < breite; ++x) {
            const SInt64 i = anfang + x;
            // An unknown sample code or absent data fills the whole picture with nullpixel; short
            // data fills only the rest.
            if (bytes == 0 || !samples || (i + 1) * bytes > samplebytes) {
                z[x] = nullpixel;
            } else if (bitpix == 8) {
                z[x] = tabelle[static_cast<const UInt8*>(samples)[i]];
            } else {
                const double w = Fitssample(samples, bitpix, i) * skala + offset;
                z[x] = UInt8(Endlich(w) ? std::clamp(std::round(w), 0.0, 255.0) : 0.0);
            }
        }
        // With base 20, span 50 and 200 rows, row 99 reports 20 + 50 * 100 / 200 = 45. A span of 0
        // shows no progress, and then this loop has no way to learn of a cancel.
        if (prozentspanne > 0)
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(prozentbasis + SInt64(prozentspanne) * (y + 1) / hoehe),
                                          true, abgebrochen);
    }
}

// Lets the user choose the range of raw samples. On entry tief and hoch are the full range, on
// success the chosen one. Without a dialog they come back unchanged with 0.
SInt32 PasPVDoGetScaleValuesForRaw(void* daten, SInt32 breite, SInt32 hoehe, SInt32 art, double& tief, double& hoch,
                                   double anfangtief, double anfanghoch, SInt32, bool ohnedialog, SInt32 laenge,
                                   void* skalierung) {
    if (ohnedialog) return 0;
    Fitskopfrec kopf;
    // Translates the caller's sample kind into the codes of Fitssample. An unknown kind gives 0,
    // which leaves the histogram empty and the preview without samples.
    switch (art) {
        case 0: kopf.bitpix = 16; break;
        case 1: kopf.bitpix = 32; break;
        case 2: kopf.bitpix = -64; break;
        case 3: kopf.bitpix = -32; break;
        case 4: kopf.bitpix = -16; break;
        default: kopf.bitpix = 0; break;
    }
    kopf.naxis = 2;
    kopf.naxis1 = breite;
    kopf.naxis2 = hoehe;
    kopf.vollunten = tief;
    kopf.volloben = hoch;
    kopf.daten = daten;
    // A negative length counts as no data.
    kopf.datenlaenge = std::max<SInt32>(laenge, 0);
    // Filled before the dialog opens, so its first drawing already shows the full range.
    Skalierungshistogrammberechnen(kopf, tief, hoch, kopf.datenlaenge);
    // skalierung must be nil or point to a Ladeoptionen record, as the cast cannot check it. A
    // cancel gives -128 and leaves tief and hoch as they were.
    if (!Skalierungsdialog(kopf, anfangtief, anfanghoch, kopf.datenlaenge, static_cast<Ladeoptionen*>(skalierung)))
        return -128;
    tief = kopf.gewaehltunten;
    hoch = kopf.gewaehltoben;
    return 0;
}
