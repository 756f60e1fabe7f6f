// The scientific sample readers and writers: the shared raw sample reader
// (layouts written by numpy and decoded against numpy's own scaling), FITS
// files from astropy (and ours checked by astropy), Analyze pairs from
// nibabel, Deltavision, Bio-Rad, Gatan, FPF, Photoshop raw, WBIN and TCL, the
// raw writer, and the scale and import dialogs' Cancel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bridges/RawScaleDialog.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RawSamples.h"
#include "formats/raster1/ScientificFormats.h"
#include "foundation/dialog_test_support.h"
#include "platform/files/Files.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "records/LoadOptions.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/temp_dir.h"
#include "support/writer_fixture.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

const char* const kPython = "/usr/bin/python3";

// Starts a fresh interpreter that only imports the module and goes by whether that run succeeds,
// so a broken installation counts as absent too. Vorhanden comes first and spares the run when
// there is no Python.
bool Pythonmodul(const char* modul) {
    return pvtool::Vorhanden(kPython) && pvtool::Ausfuehren({kPython, "-c", std::string("import ") + modul});
}

// The settings the sample readers read, kept and given back per test; the
// statistic and the FITS dialog off unless a test turns them on.
class ScientificSamples : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        gespeichert_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Openfitsusesstatistic = 0;
        p.Openfitsshowdialog = 0;
        p.Openfitspoints = 1;
        p.Openrawframes = 0;
        p.Opendeltavisionminmax = 0;
        p.Openbioradmethod = 0;
    }
    // The images are released first, while the engine and the test's settings still stand; then
    // the settings go back, and the engine is taken down last, the reverse of SetUp.
    void TearDown() override {
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
        *G_origingParameterPtr = gespeichert_;
        DialogEngineTest::TearDown();
    }
    // The fixture keeps the pointer and frees the image in TearDown, so a test neither frees it
    // nor has to care whether the reader succeeded.
    Bildrec* Neu() {
        Bildrec* b = nullptr;
        Initbildptr(b);
        bilder_.push_back(b);
        return b;
    }
    pvtest::TempDir ordner_;

private:
    Parameterrec gespeichert_;
    std::vector<Bildrec*> bilder_;
};

// A picture's pixels row by row, breite to a row. at throws beyond the last pixel, but an x equal
// to breite goes unnoticed in the upper rows: it reads the first pixel of the next row.
struct Punkte {
    std::vector<pvtest::Bildpunkt> p;
    SInt32 breite = 0;
    const pvtest::Bildpunkt& at(int x, int y) const { return p.at(std::size_t(y) * breite + x); }
};
Punkte Lesepunkte(const Bildrec* b) {
    Punkte r;
    r.breite = b->Bildbreite;
    r.p.resize(std::size_t(b->Bildbreite) * b->Bildhoehe);
    pvtest::Bildpunktedurchgehen(b, [&](SInt32 x, SInt32 y, const pvtest::Bildpunkt& p) {
        r.p[std::size_t(y) * b->Bildbreite + x] = p;
    });
    return r;
}

// A raw sample request over bytes held by the test.
Rawleseauftrag Auftrag(Bildrec* b, const Bytes& d, SInt32 w, SInt32 h, SInt32 modus, SInt32 art) {
    // The request points into d and does not own it, so d must outlive its use. In these tests
    // colour mode 0 is grey and 1 is colour; kinds 4 and 5 are 16-bit, 6 and 7 32-bit integers,
    // each pair unsigned then signed, 8 is float and 9 double.
    Rawleseauftrag a;
    a.bild = b;
    a.titel = 457;
    a.formatname = 458;
    a.formatcode = FourCC("RAW ");
    a.daten = d.data();
    a.laenge = SInt32(d.size());
    a.breite = w;
    a.hoehe = h;
    a.farbmodus = modus;
    a.sampleart = art;
    a.modus = 1;
    a.ohneskalierungsdialog = true;
    a.frames = 0;
    return a;
}

// ---- The shared raw sample reader

TEST_F(ScientificSamples, RawSampleKindsAndEdges) {
    {  // 1-bit grey of width 10: 16 pixels wide, 2 bytes a row.
        Bildrec* b = Neu();
        Bytes d = {0xFF, 0xC0, 0x00, 0x3F};
        Rawleseauftrag a = Auftrag(b, d, 10, 2, 0, 0);
        ASSERT_TRUE(Rawdatenlesen(a));
        EXPECT_EQ(b->Bildbreite, 16);
        EXPECT_EQ(b->Bildtiefe, 1);
    }
    {  // 16-bit unsigned 100 and 1100 become 0 and 255.
        Bildrec* b = Neu();
        // Without a number format set, the samples are big-endian: 04 4C is 4 * 256 + 76 = 1100.
        // The stretch is (v - 100) * 255 / 1000.
        Bytes d = {0x00, 100, 0x04, 0x4C};
        Rawleseauftrag a = Auftrag(b, d, 2, 1, 0, 4);
        ASSERT_TRUE(Rawdatenlesen(a));
        const Punkte p = Lesepunkte(b);
        EXPECT_EQ(p.at(0, 0).index, 0);
        EXPECT_EQ(p.at(1, 0).index, 255);
    }
    {  // 16-bit signed: -32,768 takes no part in the range 0..1,000.
        Bildrec* b = Neu();
        // If -32,768 counted as the lowest value, the sample 0 would become 32768 * 255 / 33768,
        // about 247. With it left out, 0 is the lowest and gets 0, and the left-out sample itself
        // ends at 0 too.
        Bytes d = {0x80, 0x00, 0x00, 0x00, 0x03, 0xE8};
        Rawleseauftrag a = Auftrag(b, d, 3, 1, 0, 5);
        ASSERT_TRUE(Rawdatenlesen(a));
        const Punkte p = Lesepunkte(b);
        EXPECT_EQ(p.at(0, 0).index, 0);
        EXPECT_EQ(p.at(1, 0).index, 0);
        EXPECT_EQ(p.at(2, 0).index, 255);
    }
    // 32-bit kinds: 6 reads unsigned and 7 signed, in the range pass and the
    // decoding alike (0xFFFFFFFF is the largest of kind 6, -1 the smallest of 7).
    for (SInt32 art : {6, 7}) {
        Bildrec* b = Neu();
        Bytes d = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01};
        Rawleseauftrag a = Auftrag(b, d, 2, 1, 0, art);
        ASSERT_TRUE(Rawdatenlesen(a));
        const Punkte p = Lesepunkte(b);
        EXPECT_EQ(p.at(0, 0).index, art == 6 ? 255 : 0) << art;
        EXPECT_EQ(p.at(1, 0).index, art == 6 ? 0 : 255) << art;
    }
    // Constant data of every scaled kind: no division by zero, the samples'
    // own values (clamped) and no crash, also for floats that are all zero.
    for (SInt32 art : {4, 5, 6, 7, 8, 9}) {
        Bildrec* b = Neu();
        const SInt32 bytes = art <= 5 ? 2 : art <= 8 ? 4 : 8;
        Bytes d(std::size_t(bytes) * 6, 0);
        Rawleseauftrag a = Auftrag(b, d, 3, 2, 0, art);
        ASSERT_TRUE(Rawdatenlesen(a)) << art;
        EXPECT_EQ(Lesepunkte(b).at(2, 1).index, 0) << art;
    }
    {  // Interleaved BGR; data ending mid-row leaves the rest black.
        Bildrec* b = Neu();
        Bytes d = {0x10, 0x20, 0x30, 0x01};
        Rawleseauftrag a = Auftrag(b, d, 2, 2, 1, 1);
        // The submode gives the channel order: 0 RGB, 1 BGR, 2 ARGB, 3 BGRA. With verschraenkt at
        // 1 the channels come pixel by pixel, at 0 plane by plane.
        a.untermodus = 1;
        a.verschraenkt = 1;
        ASSERT_TRUE(Rawdatenlesen(a));
        const Punkte p = Lesepunkte(b);
        EXPECT_EQ(p.at(0, 0).rot, 0x30);
        EXPECT_EQ(p.at(0, 0).gruen, 0x20);
        EXPECT_EQ(p.at(0, 0).blau, 0x10);
        EXPECT_EQ(p.at(1, 0).rot, 0);
        EXPECT_EQ(p.at(1, 1).blau, 0);
        EXPECT_FALSE(b->Alphagworld);
    }
    {  // Planar RGB of 2 x 1: R0 R1 G0 G1 B0 B1.
        Bildrec* b = Neu();
        Bytes d = {1, 2, 3, 4, 5, 6};
        Rawleseauftrag a = Auftrag(b, d, 2, 1, 1, 1);
        ASSERT_TRUE(Rawdatenlesen(a));
        const Punkte p = Lesepunkte(b);
        EXPECT_EQ(p.at(1, 0).rot, 2);
        EXPECT_EQ(p.at(1, 0).gruen, 4);
        EXPECT_EQ(p.at(1, 0).blau, 6);
    }
    // ARGB and BGRA give an alpha channel, also when every alpha byte is 255.
    for (SInt32 unter : {2, 3}) {
        Bildrec* b = Neu();
        Bytes d = {255, 255, 255, 255};
        Rawleseauftrag a = Auftrag(b, d, 1, 1, 1, 1);
        a.untermodus = unter;
        a.verschraenkt = 1;
        ASSERT_TRUE(Rawdatenlesen(a));
        EXPECT_TRUE(b->Alphagworld) << unter;
    }
    {  // Width 0 is read as width 1.
        Bildrec* b = Neu();
        Bytes d = {7};
        Rawleseauftrag a = Auftrag(b, d, 0, 1, 0, 3);
        ASSERT_TRUE(Rawdatenlesen(a));
        EXPECT_EQ(b->Bildbreite, 1);
    }
    // Frames: three whole frames give three, two and a half give two.
    for (std::size_t n : {std::size_t(12), std::size_t(10)}) {
        Bildrec* b = Neu();
        // A frame of 2 by 2 takes 4 bytes: 12 bytes make three frames, and of 10 the last 2 are
        // left unused.
        Bytes d(n, 9);
        Rawleseauftrag a = Auftrag(b, d, 2, 2, 0, 3);
        a.frames = 1;
        ASSERT_TRUE(Rawdatenlesen(a));
        EXPECT_EQ(b->Filmframeanzahl, n == 12 ? 3 : 2);
    }
}

// Layouts written by numpy, each with the 8-bit picture numpy computes from
// the same samples (round((v - low) * 255 / (high - low)) over the samples
// that count), read through the raw file reader with the settings of its row.
TEST_F(ScientificSamples, RawLayoutsFromNumpy) {
    if (!Pythonmodul("numpy")) GTEST_SKIP() << "numpy is not installed";
    // Each printed line is one case: name, width, height, colour mode, kind, channel order,
    // little-endian flag, offset, interleave flag. The loop below reads the fields in this same
    // order, so the two must be changed together. The 0x55 bytes put before some data would spoil
    // the picture if the offset were ignored; offset 3 also puts 32-bit samples at places that are
    // no multiple of four.
    const std::string skript = R"PY(
import sys, numpy as np
out = sys.argv[1]
rng = np.random.default_rng(7)
cases = []
def grey(name, dtype, kind, le, offset, w=37, h=5, count=True):
    v = rng.integers(-30000, 30000, size=(h, w)) if dtype.kind == 'i' else rng.integers(0, 60000, size=(h, w))
    if dtype.kind == 'f':
        v = rng.normal(3.5, 2.0, size=(h, w))
    a = v.astype(dtype)
    data = a.astype(dtype.newbyteorder('<' if le else '>')).tobytes()
    f = a.astype(np.float64)
    lo, hi = f.min(), f.max()
    px = np.clip(np.floor((f - lo) * 255.0 / (hi - lo) + 0.5), 0, 255).astype(np.uint8)
    open(f"{out}/{name}.raw", "wb").write(b"\x55" * offset + data)
    open(f"{out}/{name}.pnm", "wb").write(f"P5\n{w} {h}\n255\n".encode() + px.tobytes())
    cases.append(f"{name} {w} {h} 0 {kind} 0 {int(le)} {offset} 0")
def colour(name, sub, inter, w=23, h=4):
    rgba = rng.integers(0, 256, size=(h, w, 4)).astype(np.uint8)
    order = {0: [0, 1, 2], 1: [2, 1, 0], 2: [3, 0, 1, 2], 3: [2, 1, 0, 3]}[sub]
    chans = rgba[:, :, order]
    data = chans.tobytes() if inter else np.moveaxis(chans, 2, 0).tobytes()
    open(f"{out}/{name}.raw", "wb").write(data)
    open(f"{out}/{name}.pnm", "wb").write(f"P6\n{w} {h}\n255\n".encode() + rgba[:, :, :3].tobytes())
    cases.append(f"{name} {w} {h} 1 1 {sub} 0 0 {int(inter)}")
grey("u16le", np.dtype(np.uint16), 4, True, 16)
grey("s16be", np.dtype(np.int16), 5, False, 0)
grey("u32be", np.dtype(np.uint32), 6, False, 3)
grey("s32le", np.dtype(np.int32), 7, True, 0)
grey("f32le", np.dtype(np.float32), 8, True, 8)
grey("f64be", np.dtype(np.float64), 9, False, 0)
colour("rgb", 0, True)
colour("bgr", 1, True)
colour("argbplanar", 2, False)
colour("bgra", 3, True)
colour("rgbplanar", 0, False)
print("\n".join(cases))
)PY";
    std::string liste;
    ASSERT_TRUE(pvtool::Ausfuehren({kPython, "-c", skript, ordner_.String()}, &liste));
    std::istringstream zeilen(liste);
    std::string name;
    int gelesen = 0;
    Parameterrec& p = *G_origingParameterPtr;
    p.Openrawblackiszero = 1;
    while (zeilen >> name) {
        SCOPED_TRACE(name);
        // The fields are read straight into the live settings, which is how the layout reaches
        // Rawauspacken: the call itself carries no width, height or kind.
        zeilen >> p.Openrawwidth >> p.Openrawheight >> p.Openrawcolormode;
        SInt32 art = 0;
        zeilen >> art >> p.Openrawdirectsubmode >> p.Openrawnumberformat >> p.Openrawoffset >>
            p.Openrawdirectinterlaced;
        // The grey and the colour mode keep the kind in different fields. Both get it, so the loop
        // needs no case for a row's colour mode.
        p.Openrawgrayscalemode = art;
        p.Openrawdirectmode = art;
        const Bytes roh = pvtool::Lesen(ordner_.Path() / (name + ".raw"));
        pvtest::Dateiblock block(roh);
        Bildrec* b = Neu();
        bool abgebrochen = false;
        ASSERT_TRUE(Rawauspacken(b, block.block, block.laenge, 1, false, Str255(name + ".raw"), nullptr, true,
                                 abgebrochen, nullptr));
        const pvtest::Rgbabild erwartet =
            pvtest::ImageMagickRgba(ordner_.Path() / (name + ".pnm"), ordner_.String());
        ASSERT_EQ(b->Bildbreite, erwartet.breite);
        ASSERT_EQ(b->Bildhoehe, erwartet.hoehe);
        const Punkte punkte = Lesepunkte(b);
        int abweichend = 0;
        for (int y = 0; y < erwartet.hoehe; ++y)
            for (int x = 0; x < erwartet.breite; ++x) {
                // The reference has four bytes a pixel with alpha last, hence the factor 4; alpha
                // is not compared. A grey layout has to match in all three channels as well.
                const UInt8* e = &erwartet.rgba[4 * (std::size_t(y) * erwartet.breite + x)];
                const pvtest::Bildpunkt& q = punkte.at(x, y);
                if (q.rot != e[0] || q.gruen != e[1] || q.blau != e[2]) ++abweichend;
            }
        EXPECT_EQ(abweichend, 0);
        ++gelesen;
    }
    // Six grey and five colour layouts. A field that cannot be read ends the loop without an
    // error, and this count is what reveals it.
    EXPECT_EQ(gelesen, 11);
}

// ---- FITS

TEST_F(ScientificSamples, FitsFromAstropy) {
    if (!Pythonmodul("astropy")) GTEST_SKIP() << "astropy is not installed";
    // The reference is the first plane, turned upside down since FITS stores the bottom row first.
    // For float data, zeros and values that are not finite stay out of the range, and the latter
    // are drawn as 0. The table in the last file has a heap of 2000 numbers of 4 bytes behind its
    // rows; a reader that skipped the rows alone would look for the image inside the heap.
    const std::string skript = R"PY(
import sys, numpy as np
from astropy.io import fits
out = sys.argv[1]
rng = np.random.default_rng(3)
def save(name, a, form=""):
    if form == "":
        fits.PrimaryHDU(a).writeto(f"{out}/{name}.fits", overwrite=True)
    else:
        # the picture in an image extension behind an empty primary header
        # (and a table with a heap, as instruments write them)
        hdus = [fits.PrimaryHDU()]
        if form == "table":
            hdus.append(fits.BinTableHDU.from_columns([
                fits.Column(name="n", format="J", array=np.arange(7)),
                fits.Column(name="v", format="PJ()", array=np.array([np.arange(900), np.arange(1100)], dtype=object))]))
        hdus.append(fits.ImageHDU(a))
        fits.HDUList(hdus).writeto(f"{out}/{name}.fits", overwrite=True)
    f = a[0] if a.ndim == 3 else a
    f = f.astype(np.float64)
    ok = np.isfinite(f) & ((f != 0) if a.dtype.kind == 'f' else True)
    lo, hi = f[ok].min(), f[ok].max()
    px = np.clip(np.floor((np.nan_to_num(f) - lo) * 255.0 / (hi - lo) + 0.5), 0, 255).astype(np.uint8)
    px[~np.isfinite(f)] = 0
    px = np.flipud(px)
    h, w = px.shape
    open(f"{out}/{name}.pnm", "wb").write(f"P5\n{w} {h}\n255\n".encode() + px.tobytes())
save("int16", rng.integers(-2000, 30000, size=(21, 33)).astype(np.int16))
f = rng.normal(0.0, 1.0, size=(17, 29)).astype(np.float32)
f[0, :5] = 0.0
f[1, 1] = np.nan
save("float32", f)
save("cube", rng.integers(0, 255, size=(5, 9, 11)).astype(np.uint8))
save("extension", rng.integers(-500, 900, size=(13, 19)).astype(np.int16), "image")
save("extension-table", rng.normal(0.0, 1.0, size=(11, 23)).astype(np.float32), "table")
)PY";
    ASSERT_TRUE(pvtool::Ausfuehren({kPython, "-c", skript, ordner_.String()}));
    for (const char* name : {"int16", "float32", "cube", "extension", "extension-table"}) {
        SCOPED_TRACE(name);
        const Bytes datei = pvtool::Lesen(ordner_.Path() / (std::string(name) + ".fits"));
        pvtest::Dateiblock block(datei);
        Bildrec* b = Neu();
        bool abgebrochen = false;
        Str255 dateiname(std::string(name) + ".fits");
        ASSERT_TRUE(Fitsauspacken(b, block.block, block.laenge, 1, dateiname, true, nullptr, abgebrochen, nullptr));
        // The caller's bytes stay as they were: the samples are read, never swapped.
        EXPECT_EQ(std::memcmp(block.block, datei.data(), datei.size()), 0);
        const pvtest::Rgbabild erwartet =
            pvtest::ImageMagickRgba(ordner_.Path() / (std::string(name) + ".pnm"), ordner_.String());
        ASSERT_EQ(b->Bildbreite, erwartet.breite);
        ASSERT_EQ(b->Bildhoehe, erwartet.hoehe);
        const Punkte punkte = Lesepunkte(b);
        // Unlike in the raw layouts, a pixel may be off by one grey level either way; only larger
        // differences count.
        int abweichend = 0;
        for (int y = 0; y < erwartet.hoehe; ++y)
            for (int x = 0; x < erwartet.breite; ++x)
                if (std::abs(int(punkte.at(x, y).rot) - int(erwartet.rgba[4 * (std::size_t(y) * erwartet.breite + x)])) >
                    1)
                    ++abweichend;
        EXPECT_EQ(abweichend, 0);
        // Five planes give five frames; a picture with a single plane is no film, and its count
        // stays 0.
        EXPECT_EQ(b->Filmframeanzahl, std::string(name) == "cube" ? 5 : 0);
        EXPECT_EQ(b->Formatcode, FourCC("FITS"));
    }
}

TEST_F(ScientificSamples, FitsHeaderRules) {
    auto karte = [](std::string s) {
        s.resize(80, ' ');
        return s;
    };
    // NAXIS12 stands before NAXIS1, so a search that matches only the start of a name would take 9
    // as the width. NAXIS1=640 has no blanks around the equals sign, unlike the other cards, and a
    // remark after the slash.
    std::string kopf = karte("SIMPLE  =                    T") + karte("BITPIX  =                    8") +
                       karte("NAXIS   =                    2") + karte("NAXIS12 =                    9") +
                       karte("NAXIS1=640 / width") + karte("NAXIS2  =                    1 / rows") + karte("END");
    kopf.resize(2880, ' ');
    Bytes d(kopf.begin(), kopf.end());
    Fitskopfrec k;
    SInt64 pos = 0;
    EXPECT_FALSE(Fitskopfauswerten(d.data(), pos, k, SInt64(d.size())));  // header only: refused
    d.resize(2880 + 640, 0);
    d[2880] = 0, d[2881] = 255;
    // pos is both input and output. It goes back to 0 before the second call, and on success it
    // stands on the first byte of the samples, 2880.
    pos = 0;
    k = Fitskopfrec{};
    ASSERT_TRUE(Fitskopfauswerten(d.data(), pos, k, SInt64(d.size())));
    EXPECT_EQ(k.naxis1, 640);
    EXPECT_EQ(pos, 2880);
    // Samples 0 and 255 map to 0 and 255; a truncated file shows its
    // missing samples as 0 and the caller's bytes stay untouched.
    d.resize(2880 + 320);
    // The header still promises 640 samples, but only 320 bytes are left. The file is read all the
    // same: sample 1 keeps its 255, and pixel 600 lies beyond the data.
    pvtest::Dateiblock block(d);
    Bildrec* b = Neu();
    bool abgebrochen = false;
    Str255 n("x.fit");
    ASSERT_TRUE(Fitsauspacken(b, block.block, block.laenge, 1, n, false, nullptr, abgebrochen, nullptr));
    const Punkte p = Lesepunkte(b);
    EXPECT_EQ(p.at(1, 0).rot, 255);
    EXPECT_EQ(p.at(600, 0).rot, 0);
    // Constant data: no division by zero.
    std::fill(d.begin() + 2880, d.end(), 7);
    // The samples present are all 7, so there is no range to stretch and the sample's own value is
    // shown, 7 and not 0.
    pvtest::Dateiblock konstant(d);
    Bildrec* c = Neu();
    ASSERT_TRUE(Fitsauspacken(c, konstant.block, konstant.laenge, 1, n, false, nullptr, abgebrochen, nullptr));
    EXPECT_EQ(Lesepunkte(c).at(3, 0).rot, 7);
}

TEST_F(ScientificSamples, FitsWrittenPassesAstropyVerify) {
    // Multiplying by 0x10101 copies the grey into red, green and blue, so 9 becomes 0x090909. x *
    // 2 + y reaches 198 + 9 = 207 at most, so the mask with 255 does not wrap any value here.
    Bildrec* quelle =
        pvtest::Testbild(100, 10, 32, [](SInt32 x, SInt32 y) { return UInt32((x * 2 + y) & 255) * 0x10101u; });
    ASSERT_TRUE(quelle);
    // The name has a blank and a letter outside ASCII, and the file already exists with other
    // content, so the writer has to replace it.
    const fs::path pfad = ordner_.Path() / "geschrieben 100x10 ü.fits";
    { std::ofstream(pfad.string()) << "old"; }
    FSSpec ziel{};
    ASSERT_EQ(pv::files::PathToSpec(pfad.string(), ziel), noErr);
    ASSERT_TRUE(Fitseinpacken(quelle, quelle->Bildgworld, 100, 10, ziel, 1, nullptr));
    const Bytes datei = pvtool::Lesen(pfad);
    // 2880 bytes of header, 100 * 10 samples of 2 bytes, and 880 bytes that fill the second block:
    // 2000 + 880 = 2880.
    ASSERT_EQ(datei.size(), 2880u + 2000u + 880u);
    // Bottom row first: the file's first sample is the picture's bottom-left.
    EXPECT_EQ(datei[2881], UInt8(9));
    // Without astropy the size and byte checks above still count; just this part is left out
    // instead of skipping the whole test.
    if (Pythonmodul("astropy")) {
        const std::string skript = R"PY(
import sys, numpy as np
from astropy.io import fits
with fits.open(sys.argv[1]) as h:
    h.verify('exception')
    d = h[0].data
    y, x = np.mgrid[0:10, 0:100]
    want = np.flipud((x * 2 + y) & 255)
    print("ok" if d.shape == (10, 100) and (d == want).all() else "differ")
)PY";
        std::string antwort;
        ASSERT_TRUE(pvtool::Ausfuehren({kPython, "-c", skript, pfad.string()}, &antwort));
        EXPECT_EQ(antwort, "ok\n");
    }
    // The picture did not come from Neu, so TearDown does not know it and it is freed here.
    Fensterinhaltloeschen(quelle);
}

// Cancel in the FITS scale dialog and in the raw import dialog sets the
// cancelled flag; the scale entry point answers -128 and leaves the range.
TEST_F(ScientificSamples, CancelSetsTheCancelledFlag) {
    std::string kopf;
    for (const char* k : {"SIMPLE  =                    T", "BITPIX  =                   16",
                          "NAXIS   =                    2", "NAXIS1  =                    4",
                          "NAXIS2  =                    2", "END"}) {
        std::string c = k;
        c.resize(80, ' ');
        kopf += c;
    }
    kopf.resize(2880, ' ');
    Bytes d(kopf.begin(), kopf.end());
    for (int i = 0; i < 8; ++i) d.insert(d.end(), {UInt8(0), UInt8(i * 30)});
    G_origingParameterPtr->Openfitsshowdialog = 1;
    pvtest::Dateiblock block(d);
    Str255 n("a.fits");
    // 2 is Cancel and 1 is OK. Both rounds read the same block; Cancel has to set the flag and OK
    // has to leave it false.
    for (DialogItemIndex antwort : {DialogItemIndex(2), DialogItemIndex(1)}) {
        Bildrec* b = Neu();
        bool abgebrochen = false;
        pv::ui::driver::AnswerNextModal(antwort);
        const bool ok = Fitsauspacken(b, block.block, block.laenge, 0, n, false, nullptr, abgebrochen, nullptr);
        EXPECT_EQ(ok, antwort == 1);
        EXPECT_EQ(abgebrochen, antwort == 2);
    }
    double tief = 1, hoch = 5;
    SInt16 proben[4] = {1, 2, 3, 5};
    pv::ui::driver::AnswerNextModal(2);
    // -128 is the Mac OS code for a cancel by the user. tief must still be 1 afterwards, the value
    // passed in.
    EXPECT_EQ(PasPVDoGetScaleValuesForRaw(proben, 2, 2, 0, tief, hoch, 1, 5, 0, false, 8, nullptr), -128);
    EXPECT_EQ(tief, 1);
    // Here the tenth argument is true and no answer is queued: the call has to return 0 without
    // waiting for a dialog.
    EXPECT_EQ(PasPVDoGetScaleValuesForRaw(proben, 2, 2, 0, tief, hoch, 1, 5, 0, true, 8, nullptr), 0);
    // A remembered scale with its apply flag answers at once.
    Ladeoptionen o{};
    // The range -3 to 9 reaches beyond the samples' 1 to 5, so it can only come from the
    // remembered scale. The tenth argument is false again, and still no answer is queued.
    o.Skalierunganwenden = 1;
    o.Skalierungunten = -3;
    o.Skalierungoben = 9;
    EXPECT_EQ(PasPVDoGetScaleValuesForRaw(proben, 2, 2, 0, tief, hoch, 1, 5, 0, false, 8, &o), 0);
    EXPECT_EQ(tief, -3);
    EXPECT_EQ(hoch, 9);

    Bytes roh(64, 3);
    pvtest::Dateiblock rblock(roh);
    Ladeoptionen optionen{};
    Bildrec* r = Neu();
    bool abgebrochen = false;
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_FALSE(
        Rawauspacken(r, rblock.block, rblock.laenge, 0, false, Str255("a.raw"), nullptr, true, abgebrochen, &optionen));
    EXPECT_TRUE(abgebrochen);
    // The options note that the dialog has been answered, although the answer was Cancel.
    EXPECT_EQ(optionen.Rohdatenbeantwortet, 1);
}

// ---- Analyze, Deltavision, Bio-Rad, Gatan, FPF, Photoshop raw

TEST_F(ScientificSamples, AnalyzeFromNibabel) {
    if (!Pythonmodul("nibabel")) GTEST_SKIP() << "nibabel is not installed";
    // The first axis of the array is x, so the section is transposed to get rows. The grey range
    // comes from the first section alone, and the rows are not turned over, unlike in the FITS
    // reference. nib.save writes the samples to scan.img beside the header.
    const std::string skript = R"PY(
import sys, numpy as np, nibabel as nib
out = sys.argv[1]
rng = np.random.default_rng(5)
a = rng.integers(-500, 4000, size=(19, 13, 3)).astype(np.int16)
nib.save(nib.AnalyzeImage(a, np.eye(4)), f"{out}/scan.hdr")
f = a[:, :, 0].T.astype(np.float64)
lo, hi = f.min(), f.max()
px = np.clip(np.floor((f - lo) * 255.0 / (hi - lo) + 0.5), 0, 255).astype(np.uint8)
open(f"{out}/scan.pnm", "wb").write(b"P5\n19 13\n255\n" + px.tobytes())
)PY";
    ASSERT_TRUE(pvtool::Ausfuehren({kPython, "-c", skript, ordner_.String()}));
    const fs::path hdr = ordner_.Path() / "scan.hdr";
    const Bytes kopf = pvtool::Lesen(hdr);
    pvtest::Dateiblock block(kopf);
    FSSpec datei{};
    ASSERT_EQ(pv::files::PathToSpec(hdr.string(), datei), noErr);
    Bildrec* b = Neu();
    // The block holds only the header. The reader finds the samples through the file's name, which
    // is why it gets the FSSpec and why removing scan.img below is enough for a refusal.
    ASSERT_TRUE(Analyzeauspacken(b, block.block, block.laenge, 0, datei, 1, nullptr, true));
    const pvtest::Rgbabild erwartet = pvtest::ImageMagickRgba(ordner_.Path() / "scan.pnm", ordner_.String());
    ASSERT_EQ(b->Bildbreite, 19);
    ASSERT_EQ(b->Bildhoehe, 13);
    const Punkte p = Lesepunkte(b);
    int abweichend = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 19; ++x)
            if (p.at(x, y).rot != erwartet.rgba[4 * (std::size_t(y) * 19 + x)]) ++abweichend;
    EXPECT_EQ(abweichend, 0);
    EXPECT_EQ(b->Filmframeanzahl, 3);
    // Without its image file the header is not read.
    fs::remove(ordner_.Path() / "scan.img");
    Bildrec* c = Neu();
    EXPECT_FALSE(Analyzeauspacken(c, block.block, block.laenge, 0, datei, 1, nullptr, true));
}

// A Deltavision stack: header, then planes of 16-bit big-endian samples.
Bytes Deltavision(SInt32 w, SInt32 h, SInt32 schnitte, const std::vector<SInt16>& wellen, SInt16 folge,
                  const std::function<SInt16(SInt32, SInt32)>& wert) {
    // Numbers are written big-endian. schnitte counts the planes of all wavelengths together: 10
    // planes with two wavelengths are 5 sections. wert gets the plane and the sample's index in
    // it.
    Bytes d(1024, 0);
    auto put32 = [&](std::size_t at, UInt32 v) {
        for (int i = 0; i < 4; ++i) d[at + i] = UInt8(v >> (24 - 8 * i));
    };
    auto put16 = [&](std::size_t at, UInt16 v) { d[at] = UInt8(v >> 8), d[at + 1] = UInt8(v); };
    put32(0, UInt32(w));
    put32(4, UInt32(h));
    put32(8, UInt32(schnitte));
    put32(12, 1);
    put16(182, UInt16(folge));
    put16(196, UInt16(wellen.size()));
    for (std::size_t i = 0; i < wellen.size(); ++i) put16(198 + 2 * i, UInt16(wellen[i]));
    for (SInt32 e = 0; e < schnitte; ++e)
        for (SInt32 i = 0; i < w * h; ++i) {
            const UInt16 v = UInt16(wert(e, i));
            d.push_back(UInt8(v >> 8));
            d.push_back(UInt8(v));
        }
    return d;
}

TEST_F(ScientificSamples, DeltavisionStacks) {
    {  // One wavelength 100..355: 100 black, 355 white, 228 grey 128.
        const Bytes d = Deltavision(3, 1, 1, {520}, 0, [](SInt32, SInt32 i) { return SInt16(i == 0 ? 100 : i == 1 ? 355 : 228); });
        pvtest::Dateiblock block(d);
        Bildrec* b = Neu();
        bool abgebrochen = false;
        ASSERT_TRUE(Deltavisionauspacken(b, block.block, block.laenge, Str255("a.r3d"), 1, nullptr, nullptr,
                                         abgebrochen, nullptr));
        const Punkte p = Lesepunkte(b);
        EXPECT_EQ(p.at(0, 0).rot, 0);
        EXPECT_EQ(p.at(1, 0).rot, 255);
        EXPECT_EQ(p.at(2, 0).rot, 128);
    }
    {  // Constant samples: no division by zero.
        const Bytes d = Deltavision(2, 2, 1, {520}, 0, [](SInt32, SInt32) { return SInt16(40); });
        pvtest::Dateiblock block(d);
        Bildrec* b = Neu();
        bool abgebrochen = false;
        ASSERT_TRUE(Deltavisionauspacken(b, block.block, block.laenge, Str255("a.r3d"), 1, nullptr, nullptr,
                                         abgebrochen, nullptr));
    }
    // Two wavelengths 450 and 680 in 10 sections, the third section asked
    // for: 450 blue, 680 red; sequence 0 shows planes 2 and 7, sequence 1
    // planes 4 and 5; the page count is 5 and the index 2.
    for (SInt16 folge : {SInt16(0), SInt16(1)}) {
        // Sequence 0 stores one wavelength after the other, so section 2 is planes 2 and 2 + 5 =
        // 7; sequence 1 alternates them, so it is 2 * 2 = 4 and 5. Sample 1 is the largest of its
        // plane, 100 to 109, and is stretched to 255 whichever plane is taken.
        const Bytes d = Deltavision(2, 1, 10, {450, 680}, folge,
                                    [](SInt32 e, SInt32 i) { return SInt16(i == 0 ? 0 : 100 + e); });
        pvtest::Dateiblock block(d);
        Bildrec* b = Neu();
        bool abgebrochen = false;
        Seitenanforderung seite{};
        // The settings pick the page, counted from 1, and Seitenindex gives it back counted from
        // 0: 3 becomes 2.
        G_origingParameterPtr->Opentiffmultipagekind = 4;
        G_origingParameterPtr->Openmultipagepage = 3;
        ASSERT_TRUE(Deltavisionauspacken(b, block.block, block.laenge, Str255("a.r3d"), 1, nullptr, &seite,
                                         abgebrochen, nullptr));
        EXPECT_EQ(b->Seitenindex, 2);
        const Punkte p = Lesepunkte(b);
        EXPECT_EQ(p.at(1, 0).blau, 255) << folge;
        EXPECT_EQ(p.at(1, 0).rot, 255) << folge;
        EXPECT_EQ(p.at(1, 0).gruen, 0) << folge;
    }
}

Bytes Biorad(SInt32 w, SInt32 h, SInt32 n, const char* name, const std::vector<std::string>& notizen) {
    // Numbers are little-endian here. The 76 header bytes are followed by n sections and then by
    // notes of 96 bytes, whose byte 2 says whether another note follows. A note's text may have at
    // most 80 characters, since it starts at byte 16 and the copy has no limit.
    Bytes d(76, 0);
    auto put16 = [&](std::size_t at, UInt16 v) { d[at] = UInt8(v), d[at + 1] = UInt8(v >> 8); };
    put16(0, UInt16(w));
    put16(2, UInt16(h));
    put16(4, UInt16(n));
    put16(54, 12345);
    std::memcpy(d.data() + 18, name, std::strlen(name));
    // Sections differ by 50, more than the 0 to 6 within one, so a value tells which section it
    // came from.
    for (SInt32 k = 0; k < n; ++k)
        for (SInt32 i = 0; i < w * h; ++i) d.push_back(UInt8(k * 50 + i % 7));
    for (std::size_t i = 0; i < notizen.size(); ++i) {
        Bytes note(96, 0);
        note[2] = i + 1 < notizen.size() ? 1 : 0;
        std::memcpy(note.data() + 16, notizen[i].data(), notizen[i].size());
        d.insert(d.end(), note.begin(), note.end());
    }
    return d;
}

TEST_F(ScientificSamples, BioradSectionsAndNotes) {
    struct Fall {
        SInt32 w, n, methode;
        bool ok;
        SInt32 tiefe, frames;
    };
    // A width of 128 is taken and 127 is not. Two sections are merged into one 32-bit picture with
    // method 0 and kept as two 8-bit frames with method 1; four sections become frames with method
    // 0 as well.
    const Fall faelle[] = {{128, 1, 0, true, 8, 0}, {127, 1, 0, false, 0, 0}, {128, 2, 0, true, 32, 0},
                           {128, 2, 1, true, 8, 2}, {128, 4, 0, true, 8, 4}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.w) + "/" + std::to_string(f.n) + "/" + std::to_string(f.methode));
        G_origingParameterPtr->Openbioradmethod = f.methode;
        const Bytes d = Biorad(f.w, 128, f.n, "cells", {"first note", "", "third"});
        pvtest::Dateiblock block(d);
        Bildrec* b = Neu();
        ASSERT_EQ(bool(Bioradauspacken(b, block.block, block.laenge, Str255("x.pic"), true, 1, nullptr, true)), f.ok);
        if (!f.ok) continue;
        EXPECT_EQ(b->Bildtiefe, f.tiefe);
        EXPECT_EQ(b->Filmframeanzahl, f.frames);
        if (f.n == 2 && f.methode == 0) {
            // At x 1 section 0 holds 1 and section 1 holds 50 + 1 = 51: the first section is red,
            // the second green, both unscaled.
            const Punkte p = Lesepunkte(b);
            EXPECT_EQ(p.at(1, 0).rot, 1);
            EXPECT_EQ(p.at(1, 0).gruen, 51);
        }
        ASSERT_TRUE(b->Kommentarhdl);
        const std::string kommentar(*b->Kommentarhdl, std::size_t(GetHandleSize(b->Kommentarhdl)));
        // The name comes first, then the notes, divided by carriage returns; the empty second note
        // leaves no blank line.
        EXPECT_EQ(kommentar, "cells\rfirst note\rthird");
    }
    // One byte short of the sections is refused.
    Bytes kurz = Biorad(128, 128, 1, "", {});
    // The raw and FITS readers fill short data with 0, whereas this one insists on whole sections.
    kurz.pop_back();
    pvtest::Dateiblock block(kurz);
    EXPECT_FALSE(Bioradauspacken(Neu(), block.block, block.laenge, Str255("x.pic"), false, 1, nullptr, true));
}

TEST_F(ScientificSamples, GatanFpfWbinTcl) {
    {  // Gatan behind "\0=" at offset 10; 8-bit samples.
        Bytes d(10, 0);
        d[1] = '=';
        d.insert(d.end(), {255, 255, 0, 0, 0, 14, 0, 3, 0, 2, 0, 1, 0, 6});
        d.insert(d.end(), {0, 10, 20, 30, 40, 50});
        pvtest::Dateiblock block(d);
        Bildrec* b = Neu();
        bool abgebrochen = false;
        ASSERT_TRUE(Gatanauspacken(b, block.block, block.laenge, 1, nullptr, abgebrochen, true, nullptr));
        // The last of the six samples keeps its 50; a stretch over 0 to 50 would have made it 255.
        EXPECT_EQ(Lesepunkte(b).at(2, 1).rot, 50);
    }
    {  // FPF: the comment lines, temperatures with two decimals; format 4 refused after them.
        Bytes d(416 + 8, 0);
        // The word at 36 is the offset of the samples, 416, low byte first: 160 and 1. Behind it
        // lie 8 bytes, 2 by 2 samples of 2 bytes.
        d[36] = 416 & 0xFF;
        d[36 + 1] = 416 >> 8;
        d[44] = 2, d[46] = 2;
        std::memcpy(d.data() + 120, "IRcam", 5);
        const float t1 = 20.5f, t2 = 100.0f;
        std::memcpy(d.data() + 216, &t1, 4);
        std::memcpy(d.data() + 220, &t2, 4);
        // The comment must be in the record for both formats, so a caller can meet a refused image
        // that already carries one.
        for (UInt16 f : {UInt16(0), UInt16(4)}) {
            d[42] = UInt8(f);
            pvtest::Dateiblock block(d);
            Bildrec* b = Neu();
            EXPECT_EQ(bool(Fpfauspacken(b, block.block, block.laenge, Str255("t.fpf"), 1, nullptr, true, nullptr)),
                      f == 0);
            ASSERT_TRUE(b->Kommentarhdl);
            const std::string k(*b->Kommentarhdl, std::size_t(GetHandleSize(b->Kommentarhdl)));
            EXPECT_NE(k.find("Camera name: IRcam"), std::string::npos);
            EXPECT_NE(k.find("Camera tmin: 20.50\rCamera tmax: 100.00"), std::string::npos);
        }
    }
    {  // WBIN needs its exact length and type.
        // Width 2 and height 1 as big-endian 32-bit numbers, followed by the floats, big-endian
        // too, 16 bytes in all. The one byte added at the end of the block is enough for a
        // refusal.
        Bytes d = {0, 0, 0, 2, 0, 0, 0, 1};
        for (float v : {-12.8f, 12.7f}) {
            UInt32 u;
            std::memcpy(&u, &v, 4);
            for (int i = 0; i < 4; ++i) d.push_back(UInt8(u >> (24 - 8 * i)));
        }
        pvtest::Dateiblock block(d);
        Bildrec* b = Neu();
        ASSERT_TRUE(Wbinauspacken(b, block.block, block.laenge, FourCC("WBIN"), 1, nullptr, true, nullptr));
        const Punkte p = Lesepunkte(b);
        EXPECT_EQ(p.at(0, 0).rot, 255);  // the inverted ramp: the lowest value white
        EXPECT_EQ(p.at(1, 0).rot, 0);
        d.push_back(0);
        pvtest::Dateiblock lang(d);
        EXPECT_FALSE(Wbinauspacken(Neu(), lang.block, lang.laenge, FourCC("WBIN"), 1, nullptr, true, nullptr));
    }
}

// Photoshop raw: the size record comes from the resource fork in the file's
// AppleDouble sidecar; without one the file is refused, and 16 bits per
// channel are refused.
TEST_F(ScientificSamples, PhotoshopRawSizeFromTheSidecar) {
    const fs::path pfad = ordner_.Path() / "photo.raw";
    // 2 by 2 pixels of three bytes, row by row: (1, 0) starts at 40, and (0, 1) is 70, 80, 90.
    const Bytes pixel = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3};
    pvtool::Schreiben(pfad, pixel);
    FSSpec datei{};
    ASSERT_EQ(pv::files::PathToSpec(pfad.string(), datei), noErr);
    pvtest::Dateiblock block(pixel);
    // Has to come first, while the file has no resource fork yet.
    EXPECT_FALSE(Ps_raw_auspacken(Neu(), block.block, block.laenge, 1, nullptr, datei));
    // 16 bits come first, so the accepted read with 8 shows that the old size record was really
    // replaced.
    for (UInt16 bits : {UInt16(16), UInt16(8)}) {
        // Opening a resource file makes it the current one, so the former one is noted here and
        // set again after the close.
        const ResFileRefNum vorher = CurResFile();
        FSpCreateResFile(&datei, FourCC("8BIM"), FourCC("RAW "), 0);
        const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdWrPerm);
        ASSERT_NE(ref, -1);
        UseResFile(ref);
        if (Handle alt = Get1Resource(FourCC("8BIM"), 1029)) {
            // RemoveResource takes the resource out of the file but leaves the block to the
            // caller, so it has to be freed by hand. Without the removal two resources would have
            // the same type and id.
            RemoveResource(alt);
            DisposeHandle(alt);
        }
        Handle h = NewHandleClear(22);
        auto* r = reinterpret_cast<UInt8*>(*h);
        r[5] = 2;  // width 2
        r[9] = 2;  // height 2
        r[19] = UInt8(bits);
        // From here the block belongs to the resource file, which writes and frees it on closing,
        // so neither h nor r may be used after CloseResFile.
        AddResource(h, FourCC("8BIM"), 1029, Str255());
        CloseResFile(ref);
        UseResFile(vorher);
        Bildrec* b = Neu();
        ASSERT_EQ(bool(Ps_raw_auspacken(b, block.block, block.laenge, 1, nullptr, datei)), bits == 8);
        if (bits != 8) continue;
        const Punkte p = Lesepunkte(b);
        EXPECT_EQ(p.at(1, 0).rot, 40);
        EXPECT_EQ(p.at(0, 1).blau, 90);
    }
}

class ScientificWriters : public pvtest::WriterTest {};

TEST_F(ScientificWriters, WbinAndTclWriteWhatTheirReadersRead) {
    // White, black, pure red and a grey in a 32-bit picture 3 wide, 2 high.
    const UInt32 farben[] = {0xFFFFFF, 0x000000, 0xFF0000, 0x808080, 0x808080, 0x808080};
    Bildrec* q = Behalten(pvtest::Testbild(3, 2, 32, [&](SInt32 x, SInt32 y) { return farben[y * 3 + x]; }));
    ASSERT_TRUE(Wbineinpacken(q->Bildgworld, 3, 2, Spec("a.wbin"), 1, nullptr));
    const Bytes w = pvtool::Lesen(Pfad("a.wbin"));
    ASSERT_EQ(w.size(), 8u + 4 * 6);
    auto be32 = [&](std::size_t at) {
        return UInt32(w[at]) << 24 | UInt32(w[at + 1]) << 16 | UInt32(w[at + 2]) << 8 | w[at + 3];
    };
    // The scale runs from -12.8 to 12.7, which is 255 steps of 0.1, with white at the low end.
    EXPECT_EQ(be32(8), 0xC14CCCCDu);   // white: -12.8
    EXPECT_EQ(be32(12), 0x414B3333u);  // black: 12.7

    ASSERT_TRUE(Tcleinpacken(q, q->Bildgworld, 3, 2, Spec("a.tcl"), 1, nullptr));
    const Bytes t = pvtool::Lesen(Pfad("a.tcl"));
    // 512 bytes of header; the 6 samples are filled up to 128 bytes. The wide picture below shows
    // the same rounding: 30000 becomes 30080, which is 235 * 128.
    ASSERT_EQ(t.size(), 512u + 128u);
    EXPECT_EQ(std::string(t.begin() + 256, t.begin() + 275), "TCL-image user file");
    EXPECT_EQ(t[512], 0);
    EXPECT_EQ(t[513], 255);
    // Greys are stored inverted, and pure red has the grey 0.299 * 255, about 76.
    EXPECT_EQ(t[514], 255 - 76);
    pvtest::Dateiblock block(t);
    Bildrec* r = nullptr;
    Initbildptr(r);
    Behalten(r);
    bool abgebrochen = false;
    ASSERT_TRUE(Tclauspacken(r, block.block, block.laenge, 1, nullptr, true, abgebrochen));
    EXPECT_EQ(r->Bildbreite, 3);

    // An 8-bit picture: each index stands for its palette colour's grey
    // (pure red 76, white 255), stored inverted.
    Bildrec* index = Behalten(pvtest::Testbild(2, 1, 8, [](SInt32 x, SInt32) { return UInt32(x + 1); }));
    // The indexes are 1 and 2, so a writer that inverted them without the palette would store 254
    // and 253 instead of 179 and 0.
    index->Bildpalette[1] = RGBColor{0xFFFF, 0, 0};
    index->Bildpalette[2] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    ASSERT_TRUE(Tcleinpacken(index, index->Bildgworld, 2, 1, Spec("i.tcl"), 1, nullptr));
    const Bytes ti = pvtool::Lesen(Pfad("i.tcl"));
    ASSERT_GE(ti.size(), 514u);
    EXPECT_EQ(ti[512], 255 - 76);
    EXPECT_EQ(ti[513], 0);

    // A wide picture: rows wider than the old fixed buffers are written whole.
    Bildrec* breit = Behalten(pvtest::Testbild(30000, 1, 8, [](SInt32 x, SInt32) { return UInt32(x & 255); }));
    // This writer gets the buffer alone and not the record, so the colours have to come from the
    // buffer's own table and not from Bildpalette.
    ASSERT_TRUE(Wbineinpacken(breit->Bildgworld, 30000, 1, Spec("b.wbin"), 1, nullptr));
    const Bytes wb = pvtool::Lesen(Pfad("b.wbin"));
    EXPECT_EQ(wb.size(), 8u + 4 * 30000);
    // Its indices take the colours of the buffer's table: 0 white, 255 black.
    auto wbe32 = [&](std::size_t at) {
        return UInt32(wb[at]) << 24 | UInt32(wb[at + 1]) << 16 | UInt32(wb[at + 2]) << 8 | wb[at + 3];
    };
    EXPECT_EQ(wbe32(8), 0xC14CCCCDu);
    EXPECT_EQ(wbe32(8 + 4 * 255), 0x414B3333u);
    ASSERT_TRUE(Tcleinpacken(breit, breit->Bildgworld, 30000, 1, Spec("b.tcl"), 1, nullptr));
    EXPECT_EQ(pvtool::Lesen(Pfad("b.tcl")).size(), 512u + 30080u);
}

TEST_F(ScientificWriters, RawHeadersOrdersAndPlanes) {
    Parameterrec& p = *G_origingParameterPtr;
    // With these switches the file starts with width, height and depth. Together with the byte
    // order set below they take 4 bytes each, low byte first: 2, 1 and 24.
    p.Saverawwidth = p.Saverawheight = p.Saverawdepth = 1;
    p.Saverawwidthword = p.Saverawheightword = p.Saverawdepthword = 1;
    p.Saverawedianess = 1;
    p.Saverawrgbformat = 3;
    p.Saverawcolortable = 0;
    Speicherwortsetzen(*G_saveprefsptr, kSpRawoption, 1);
    Bildrec* q = Behalten(pvtest::Testbild(2, 1, 32, [](SInt32 x, SInt32) { return x ? 0x40506070u : 0x10203u; }));
    ASSERT_TRUE(Raweinpacken(q, q->Bildgworld, 2, 1, Spec("a.raw"), 1, nullptr));
    // Format 3 puts blue first: 0x010203 becomes 3, 2, 1. The 0x40 on top of the second pixel is
    // dropped, in keeping with the depth of 24.
    EXPECT_EQ(pvtool::Lesen(Pfad("a.raw")),
              (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 24, 0, 0, 0, 3, 2, 1, 0x70, 0x60, 0x50}));
    // Format 1 with interleave off: planes alpha, red, green, blue.
    p.Saverawwidth = p.Saverawheight = p.Saverawdepth = 0;
    p.Saverawrgbformat = 1;
    Speicherwortsetzen(*G_saveprefsptr, kSpRawoption, 0);
    ASSERT_TRUE(Raweinpacken(q, q->Bildgworld, 2, 1, Spec("b.raw"), 1, nullptr));
    // Each plane holds both pixels: alpha 00 40, red 01 50, green 02 60, blue 03 70. No header
    // precedes them, as its three switches are now 0.
    EXPECT_EQ(pvtool::Lesen(Pfad("b.raw")), (Bytes{0, 0x40, 1, 0x50, 2, 0x60, 3, 0x70}));
    // An 8-bit picture with its colour table: 768 bytes of table.
    p.Saverawcolortable = 1;
    Bildrec* g = Behalten(pvtest::Testbild(4, 2, 8, [](SInt32 x, SInt32) { return UInt32(x); }));
    ASSERT_TRUE(Raweinpacken(g, g->Bildgworld, 4, 2, Spec("c.raw"), 1, nullptr));
    EXPECT_EQ(pvtool::Lesen(Pfad("c.raw")).size(), 768u + 8u);
}

// A write that fails part way leaves the old file as it was and no file of
// the writer's own behind, for each of the four writers.
TEST_F(ScientificWriters, FailedWritesKeepTheOldFile) {
    Bildrec* q = Behalten(pvtest::Testbild(40, 30, 32, [](SInt32 x, SInt32 y) { return UInt32(x * 5 + y) * 0x10101u; }));
    using Schreiber = std::function<bool(FSSpec)>;
    const std::pair<const char*, Schreiber> faelle[] = {
        {"a.fits", [&](FSSpec z) { return Fitseinpacken(q, q->Bildgworld, 40, 30, z, 1, nullptr); }},
        {"a.raw", [&](FSSpec z) { return Raweinpacken(q, q->Bildgworld, 40, 30, z, 1, nullptr); }},
        {"a.wbin", [&](FSSpec z) { return Wbineinpacken(q->Bildgworld, 40, 30, z, 1, nullptr); }},
        {"a.tcl", [&](FSSpec z) { return Tcleinpacken(q, q->Bildgworld, 40, 30, z, 1, nullptr); }},
    };
    for (const auto& [name, schreiben] : faelle) {
        SCOPED_TRACE(name);
        pvtool::Schreiben(Pfad(name), Bytes{'o', 'l', 'd'});
        // Armed right before the writer's call and cleared right after it, so no other file access
        // of the test meets the failure.
        pv::files::InjectWriteFailureAfter(100);
        // This check must not be fatal: returning here would leave the failure armed for whatever
        // runs next.
        EXPECT_FALSE(schreiben(Spec(name)));
        pv::files::ClearWriteFailureInjection();
        EXPECT_EQ(pvtool::Lesen(Pfad(name)), (Bytes{'o', 'l', 'd'}));
        int reste = 0;  // temporary files of the save left behind
        // The search covers the target's own directory. rfind with position 0 can match only at
        // the start of a name, which makes it a test for the prefix, and each hit adds 1.
        for (const auto& e : fs::directory_iterator(fs::path(Pfad(name)).parent_path()))
            reste += e.path().filename().string().rfind(".pv-save", 0) == 0;
        EXPECT_EQ(reste, 0);
    }
}

}  // namespace
