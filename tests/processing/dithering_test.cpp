// Black and white from grey levels: the grey rows, ordered dithering, the
// two error diffusions, the threshold, pattern dithering and the comparison
// of two images, each against the rules written out here and, where it has
// the same operation, ImageMagick.
#include "processing/Dithering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvPackage.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/dialog_test_support.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/corefoundation/CFString.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/WindowTitling.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/DepthChange.h"
#include "raw_pixels.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/WindowTitles.h"

namespace fs = std::filesystem;

namespace {

using pvtest::Rohwert;

// The weights add up to 100, so a neutral grey keeps its level exactly: (99, 99, 99) gives 9900 /
// 100 = 99. The division truncates, so pure red gives 7650 / 100 = 76. The expected values in the
// tests below rest on this rounding.
int Grau(int r, int g, int b) { return (30 * r + 59 * g + 11 * b) / 100; }

// A record of w x h pixels of the depth; `wert` gives each raw value (32-bit
// pixels as 0x00RRGGBB). Indexed images get a grey ramp (entry i is grey i
// at 8 bits, i * 255 / (2^depth - 1) below) unless `palette` is given.
template <typename Wert>
Bildrec* Neu(int w, int h, int tiefe, Wert wert, const std::vector<RGBColor>& palette = {}) {
    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    b->Bildbreite = w;
    b->Bildhoehe = h;
    b->Bildtiefe = tiefe;
    // The two resolutions differ on purpose of the check: a result that swapped them or fell back
    // to one value for both would fail the tests that compare them.
    b->Aufloesungx = 150;
    b->Aufloesungy = 75;
    b->Dateispec.name = Str63("grey.png");
    if (tiefe <= 8) {
        const int n = 1 << tiefe;
        for (int i = 0; i < n; ++i) {
            // Multiplying by 257 repeats the 8-bit level in both bytes of the 16-bit component, so
            // shifting right by 8 gives the level back. At 2 bits entry 1 is 1 * 255 / 3 = 85,
            // stored as 0x5555.
            const UInt16 v = UInt16(i * 255 / (n - 1) * 257);
            // A palette shorter than the depth allows is filled up with the grey ramp, so every
            // entry of the depth is defined before the colour table is made from it.
            b->Bildpalette[i] = i < int(palette.size()) ? palette[std::size_t(i)] : RGBColor{v, v, v};
        }
    }
    // The palette has to be complete at this point because the call receives it together with the
    // colour table to be made. EXPECT is used and not ASSERT, since an ASSERT cannot leave a
    // function that returns a value.
    EXPECT_EQ(Prvnewgworldandctab(&b->Bildgworld, w, h, SInt16(tiefe), b->Bildpalette, &b->Bildfarbtabelle), 0);
    // The row addresses used below are taken while this lock is held; it lasts to the end of the
    // function, past the last pixel written.
    pv::bridges::GWorldLock sperre(b->Bildgworld);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pvtest::Zeilenwertsetzen(pvtest::Zeile(b->Bildgworld, y), tiefe, x, wert(x, y));
    return b;
}

// Counterpart of Neu for records a test made itself; results in new windows go through Schliessen
// instead. A null pointer is accepted. Undo data, both pixel worlds and their colour tables go
// first, because the record that holds the pointers to them goes last.
void Weg(Bildrec*& b) {
    if (!b) return;
    Undofreecomplete(b);
    PrvDisposeGWorld(&b->Bildgworld);
    PrvDisposeCTab(&b->Bildfarbtabelle);
    PrvDisposeGWorld(&b->Alphagworld);
    PrvDisposeCTab(&b->Alphafarbtabelle);
    Disposebildptr(b);
}

// The grey value of each pixel as the record shows it.
std::vector<int> Grauwerte(const Bildrec* b) {
    std::vector<int> g;
    // The depth comes from the pixel world and not from Bildtiefe, so the raw values are read in
    // the format they are stored in even where the two differ.
    const int tiefe = PrvGetPixelDepth(b->Bildgworld);
    for (int y = 0; y < b->Bildhoehe; ++y)
        for (int x = 0; x < b->Bildbreite; ++x) {
            const UInt32 v = Rohwert(b->Bildgworld, x, y);
            if (tiefe == 32) {
                g.push_back(Grau(int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)));
            } else if (tiefe == 16) {
                // Widens five bits to eight by repeating the top bits at the bottom: 31 gives 248
                // + 7 = 255 and 16 gives 128 + 4 = 132. A plain multiplication by 8 would leave
                // white at 248.
                auto acht = [](UInt32 c) { return int(c * 8 + c / 4); };
                g.push_back(Grau(acht(v >> 10 & 31), acht(v >> 5 & 31), acht(v & 31)));
            } else {
                // The raw value is an index here, so the grey depends on the record's palette; two
                // images with equal indices can have different greys. Only the high byte of each
                // component counts.
                const RGBColor& c = b->Bildpalette[v];
                g.push_back(Grau(c.red >> 8, c.green >> 8, c.blue >> 8));
            }
        }
    return g;
}

// 1-bit pixels as 0 (white, bit clear) and 255 (black, bit set) turned into
// grey levels: 255 white, 0 black.
std::vector<int> Schwarzweiss(const Bildrec* b) {
    // A wrong depth is recorded as a failure but does not stop the loop, so every caller also
    // checks the depth of its result by calling this.
    EXPECT_EQ(PrvGetPixelDepth(b->Bildgworld), 1);
    std::vector<int> g;
    for (int y = 0; y < b->Bildhoehe; ++y)
        for (int x = 0; x < b->Bildbreite; ++x) g.push_back(Rohwert(b->Bildgworld, x, y) ? 0 : 255);
    return g;
}

// ---- ImageMagick on grey images (binary PGM)

void Pgmschreiben(const fs::path& p, int w, int h, const std::vector<int>& g) {
    std::ofstream out(p, std::ios::binary);
    out << "P5\n" << w << ' ' << h << "\n255\n";
    // Levels must lie in 0 to 255; each becomes exactly one byte, in rows from top to bottom
    // without padding.
    for (int v : g) out.put(char(UInt8(v)));
}

// Reads the header as whitespace-separated fields, which suits files without comment lines. If the
// file cannot be opened, width and height stay 0 and the result is empty, so a comparison with a
// real image fails instead of passing unnoticed.
std::vector<int> Pgmlesen(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string art;
    int w = 0, h = 0, max = 0;
    in >> art >> w >> h >> max;
    // Exactly one whitespace byte separates the header from the samples. Skipping more would lose
    // pixels, since levels such as 10 and 32 are whitespace characters too; for the same reason
    // the samples are read with get and not with the extraction operator.
    in.get();
    std::vector<int> g;
    for (int i = 0; i < w * h && in; ++i) g.push_back(UInt8(in.get()));
    return g;
}

// Mean grey of each block of k x k pixels.
std::vector<double> Blockmittel(const std::vector<int>& g, int w, int h, int k) {
    std::vector<double> m;
    // Blocks that would reach past the right or bottom edge are left out, so each mean covers k *
    // k pixels. An image of 128 x 64 with k = 8 gives 16 * 8 = 128 means, row by row.
    for (int by = 0; by + k <= h; by += k)
        for (int bx = 0; bx + k <= w; bx += k) {
            double s = 0;
            for (int y = by; y < by + k; ++y)
                for (int x = bx; x < bx + k; ++x) s += g[std::size_t(y * w + x)];
            m.push_back(s / (k * k));
        }
    return m;
}

// Gives each test an empty document list and fixed settings. Functions under test put their
// results either into the given record or into a new document, and the tests find the latter
// through the list, so a document left open would be taken for a result.
class Dithering : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        pv::ui::RemoveAddedScreenDevices();
        // The whole settings record is copied before any field is changed, which lets TearDown
        // restore it in one assignment, including fields that a single test alters, such as the
        // comparison factor.
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Undomode = 1;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Openaskforuntitled = 0;
        p.Editshowpicturetools = 0;
        p.Displayfixedtoolwindows = 0;
        p.Displayusecolormatching = 0;
        p.Displayusezoomeffect = 0;
        // The factor is a 16.16 fixed-point number, so 0x10000 is 1.0: differences are shown at
        // 100 percent unless a test sets another value.
        p.Editcomparefactor = 0x10000;
        p.Openscalenonsquearepixels = 0;
        p.Scalepixelsasked = 1;
        p.Openalways72ppi = 0;
        pv::alerts::AnswerAlertsWith(0);
        Schliessen();
    }
    void TearDown() override {
        // Documents are closed while the test settings still apply; only then do the saved ones
        // come back. The package folder exists only if the test called Resourcesordner, hence the
        // check for an empty path.
        Schliessen();
        *G_origingParameterPtr = saved_;
        pv::bridges::SetApplicationExecutablePathForTesting("");
        if (!paket_.empty()) fs::remove_all(paket_);
        pv::alerts::AnswerAlertsWith(0);
        DialogEngineTest::TearDown();
    }
    static void Schliessen() {
        // The record G_anfbildptr points to is the head of the list and not a document, so it
        // stays; closing repeats on the one after it until none is left.
        while (G_anfbildptr && G_anfbildptr->Naechstes) {
            bool abgelehnt = false;
            // The changed flag is cleared so that the close does not concern unsaved work. A
            // refusal would leave the same document in front and the loop would not end, which is
            // why the assertion leaves the function.
            G_anfbildptr->Naechstes->Bildveraendert = false;
            Fenster_loeschen(G_anfbildptr->Naechstes, abgelehnt);
            ASSERT_FALSE(abgelehnt);
        }
    }
    // The documents that are open, in list order.
    static std::vector<Bildrec*> Dokumente() {
        std::vector<Bildrec*> d;
        // Starts behind the head record, so an empty list is a head without a successor; a missing
        // head gives an empty result as well.
        for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) d.push_back(b);
        return d;
    }
    // The single new document, which the test then owns no more than the list does.
    static Bildrec* Einziges() {
        const auto d = Dokumente();
        // Any other number is recorded as a failure. With none open the result is null, so callers
        // that go on to use the fields check it first; with several it is the first in the list.
        EXPECT_EQ(d.size(), 1u);
        return d.empty() ? nullptr : d.front();
    }
    // A package whose Resources folder the program reads its data files from.
    std::string Resourcesordner() {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a string literal.
        char vorlage[] = "/tmp/pv-dither-XXXXXX";
        EXPECT_NE(mkdtemp(vorlage), nullptr);
        paket_ = vorlage;
        fs::create_directories(paket_ + "/Contents/MacOS");
        fs::create_directories(paket_ + "/Contents/Resources");
        // An empty file takes the place of the executable. The temporary stream is closed at the
        // end of the statement, so the file exists before its path is handed on.
        std::ofstream(paket_ + "/Contents/MacOS/pixvane") << "";
        pv::bridges::SetApplicationExecutablePathForTesting(paket_ + "/Contents/MacOS/pixvane");
        // The path ends in a slash because callers append the file name directly. TearDown undoes
        // the path setting and removes the folder.
        return paket_ + "/Contents/Resources/";
    }
    fs::path Tmp(const std::string& name) const { return fs::path(sandbox_.Path("tmp")) / name; }

    pvtest::FileSandbox sandbox_;
    Parameterrec saved_{};
    std::string paket_;
};

// ---- Grey rows

TEST_F(Dithering, GreyRowsAtEveryDepth) {
    // The generator has a fixed seed, and the standard fixes the sequence of mt19937, so a failing
    // pixel turns up again at the same place in the next run.
    std::mt19937 rng(102);
    std::vector<RGBColor> palette(256);
    for (auto& c : palette) c = RGBColor{UInt16(rng()), UInt16(rng()), UInt16(rng())};
    for (int tiefe : {2, 4, 8, 16, 32}) {
        SCOPED_TRACE(tiefe);
        const int w = 13;
        std::vector<UInt32> werte;
        // At 32 bits the top byte is random too, which shows that it has no influence on the grey.
        // Smaller depths are masked to their own range, and at 16 bits the top bit is cleared as
        // it belongs to no colour component.
        for (int x = 0; x < w; ++x)
            werte.push_back(tiefe == 32 ? UInt32(rng()) : UInt32(rng()) & ((1u << std::min(tiefe, 16)) - 1) & 0x7FFF);
        Bildrec* b = Neu(w, 1, tiefe, [&](int x, int) { return werte[std::size_t(x)]; }, palette);
        Ptr tabelle = nullptr;
        // The call allocates the lookup table and hands it back through its last argument; the
        // test owns it from then on and releases it with DisposePtr. A table is expected at each
        // depth, including those without a palette.
        Rgbnachhelligkeit(b, SInt16(tiefe), tabelle);
        ASSERT_NE(tabelle, nullptr);
        // One byte more than the row needs, set to a marker value: if the conversion wrote one
        // pixel too many, the marker would be gone.
        std::vector<UInt8> grau(w + 1, 0xEE);
        {
            pv::bridges::GWorldLock sperre(b->Bildgworld);
            // The second argument is the index of the last column and not the width: 12 for this
            // row of 13 pixels, and 0 for the single pixel further down.
            Zeileingraustufenzerlegen(pvtest::Zeile(b->Bildgworld, 0), SInt16(w - 1), SInt16(tiefe), grau.data(),
                                      reinterpret_cast<UInt8*>(tabelle));
        }
        const std::vector<int> erwartet = Grauwerte(b);
        for (int x = 0; x < w; ++x) EXPECT_EQ(grau[std::size_t(x)], erwartet[std::size_t(x)]) << x;
        EXPECT_EQ(grau[std::size_t(w)], 0xEE) << "nothing written past the row";
        DisposePtr(tabelle);
        Weg(b);
    }
    // A 16-bit white (each component 31) is 255.
    Bildrec* b = Neu(1, 1, 16, [](int, int) { return 0x7FFFu; });
    EXPECT_EQ(Grauwerte(b)[0], 255);
    UInt8 g = 0;
    {
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        // At 16 bits the grey comes from the pixel itself, so the call has to work without a
        // table.
        Zeileingraustufenzerlegen(pvtest::Zeile(b->Bildgworld, 0), 0, 16, &g, nullptr);
    }
    EXPECT_EQ(g, 255);
    Weg(b);
}

// ---- Ordered dither

TEST_F(Dithering, OrderedDitherFollowsItsMatrixAndMatchesImageMagick) {
    // Grey levels away from the exact thresholds (multiples of 51, 15 and
    // 255/37), where a floating-point decision may fall either way.
    std::mt19937 rng(3703);
    const int w = 36, h = 24;
    std::vector<int> g;
    for (int i = 0; i < w * h; ++i) {
        // A level too near a threshold moves up, wrapping from 255 to 0, until it is clear. 51
        // becomes 52, because 52 * 37 = 1924 leaves 139 when divided by 255; 255 passes over 0 and
        // ends at 1.
        int v = int(rng() % 256);
        while (v % 51 == 0 || v % 15 == 0 || (v * 37) % 255 < 5) v = (v + 1) % 256;
        g.push_back(v);
    }
    const bool imagemagick = pvtool::Vorhanden(pvtool::kConvert);
    const fs::path ein = Tmp("grey.pgm");
    Pgmschreiben(ein, w, h, g);
    for (int n : {2, 4, 6}) {
        SCOPED_TRACE(n);
        // The matrix comes from the program, so the pixel loop below checks how it is applied and
        // not its entries. For 2 and 4 the comparison with ImageMagick covers the entries, for 6
        // the block means further down.
        const auto matrix = pv::processing::detail::Dithermatrix(n);
        ASSERT_TRUE(matrix);
        // 8-bit grey ramp palette: each index is its grey value.
        Bildrec* b = Neu(w, h, 8, [&](int x, int y) { return UInt32(g[std::size_t(y * w + x)]); });
        // The last argument chooses the target: false leaves the source alone and opens a new
        // document, true converts the given record in place.
        ASSERT_EQ(Ordereddithern(b, n, false), noErr);
        Bildrec* r = Einziges();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Bildbreite, w);
        EXPECT_EQ(r->Bildhoehe, h);
        EXPECT_EQ(r->Aufloesungx, 150);
        EXPECT_EQ(r->Aufloesungy, 75);
        EXPECT_EQ(r->Dateispec.name.str(), "grey.png (Ordered Dither)");
        const std::vector<int> ergebnis = Schwarzweiss(r);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The table has six words per row whatever the size, so the row factor is 6 and
                // not n. With n = 4 the pixel at x = 5, y = 6 uses row 2, column 1, which is index
                // 13.
                const SInt16 t = (*matrix)[std::size_t(6 * (y % n) + x % n)];
                // The comparison is strict, so a grey equal to its threshold is white. A threshold
                // of 0 cannot make black either, as no grey lies below it.
                const bool schwarz = t >= 0 && g[std::size_t(y * w + x)] < t;
                ASSERT_EQ(ergebnis[std::size_t(y * w + x)], schwarz ? 0 : 255) << x << "," << y;
            }
        // ImageMagick's dispersed 2 x 2 and 4 x 4 maps are the same dithers:
        // every pixel agrees.
        if (imagemagick && n != 6) {
            const fs::path aus = Tmp("ordered.pgm");
            ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, ein.string(), "-ordered-dither",
                                            n == 2 ? "o2x2" : "o4x4", aus.string()}));
            EXPECT_EQ(Pgmlesen(aus), ergebnis);
        }
        // The result is closed before the next size, since Einziges expects exactly one document
        // each time.
        Schliessen();
        Weg(b);
    }
    // The 6 x 6 matrix keeps the mean grey of even areas to within one of
    // its 37 steps.
    for (int v : {20, 90, 128, 200, 240}) {
        // Multiplying by 0x010101 puts the level into all three components: 20 becomes 0x141414,
        // whose grey is 20 again.
        Bildrec* b = Neu(36, 36, 32, [&](int, int) { return UInt32(v * 0x010101); });
        ASSERT_EQ(Ordereddithern(b, 6, true), noErr);
        EXPECT_EQ(b->Bildtiefe, 1);
        // A block of 36 black or white pixels can only have means that are multiples of 255 / 36,
        // about 7.08. For 128, 18 white pixels give 127.5 and pass, while 17 give 120.4 and fail.
        for (double m : Blockmittel(Schwarzweiss(b), 36, 36, 6)) EXPECT_NEAR(m, v, 255.0 / 37) << v;
        Weg(b);
    }
    // The skip comes last so that the checks against the written rules run on every machine; it
    // only marks that the outside comparison was left out.
    if (!imagemagick) GTEST_SKIP() << "ImageMagick is not installed";
}

TEST_F(Dithering, OrderedDitherMatrixFilesAndRefusals) {
    const std::string res = Resourcesordner();
    // A file of the resources folder replaces the built-in matrix: big-endian
    // words in rows of six; 0 and negative thresholds never make black.
    std::vector<UInt8> datei(72, 0);
    const SInt16 werte[2][2] = {{0, -5}, {256, 100}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            // A row of six words takes 12 bytes, so the threshold in row 1, column 1 lies at bytes
            // 14 and 15. The high byte comes first: 100 is stored as 00 64 and -5 as FF FB.
            datei[std::size_t(12 * r + 2 * c)] = UInt8(UInt16(werte[r][c]) >> 8);
            datei[std::size_t(12 * r + 2 * c + 1)] = UInt8(werte[r][c]);
        }
    pvtool::Schreiben(res + "ordered_2x2.dith", datei);
    Bildrec* b = Neu(4, 2, 32, [](int x, int) { return x < 2 ? 0u : 0x636363u; });  // black, then grey 99
    ASSERT_EQ(PrvNewGWorld(&b->Alphagworld, 4, 2, 8, nullptr), 0);
    ASSERT_EQ(Ordereddithern(b, 2, true), noErr);
    EXPECT_EQ(b->Bildtiefe, 1);
    EXPECT_EQ(b->Alphagworld, nullptr) << "a 1-bit image keeps no 8-bit alpha channel";
    EXPECT_EQ(b->Formatname.str(), "Ordered Dither");
    // The first row has thresholds 0 and -5, so even the black pixels turn white. In the second
    // row, 0 and 99 are both below 256, and both are below 100, so the whole row is black.
    const std::vector<int> erwartet = {255, 255, 255, 255, 0, 0, 0, 0};
    EXPECT_EQ(Schwarzweiss(b), erwartet);
    Weg(b);

    // Sizes without a matrix and 1-bit images are refused; nothing changes.
    Bildrec* c = Neu(3, 3, 8, [](int x, int) { return UInt32(x * 100); });
    // The refusal has to come before any change: the depth is still 8 afterwards and no document
    // has been opened.
    for (int n : {0, 1, 3, 5, 8}) EXPECT_EQ(Ordereddithern(c, n, true), paramErr) << n;
    EXPECT_EQ(c->Bildtiefe, 8);
    Bildrec* e = Neu(3, 3, 1, [](int x, int) { return UInt32(x & 1); });
    EXPECT_EQ(Ordereddithern(e, 2, true), paramErr);
    EXPECT_TRUE(Dokumente().empty());
    Weg(c);
    Weg(e);

    // The 2 x 2 matrix ends at byte 16 (the second row's second word): a file
    // of 16 bytes is read, one of 15 is left for the built-in matrix.
    fs::remove(res + "ordered_2x2.dith");
    // Taken while no file is present, so this is the built-in matrix. The calls that follow expect
    // different results from the same size, which means the file has to be looked up on each call
    // and not remembered.
    const auto eingebaut = pv::processing::detail::Dithermatrix(2);
    ASSERT_TRUE(eingebaut);
    datei.resize(16);
    pvtool::Schreiben(res + "ordered_2x2.dith", datei);
    const auto gelesen = pv::processing::detail::Dithermatrix(2);
    ASSERT_TRUE(gelesen);
    // Index 7 is row 1, column 1, the last word the 2 x 2 matrix uses. Its low byte is byte 15,
    // the very one that the shorter file lacks.
    EXPECT_EQ((*gelesen)[7], 100);
    datei.resize(15);
    pvtool::Schreiben(res + "ordered_2x2.dith", datei);
    EXPECT_EQ(pv::processing::detail::Dithermatrix(2), eingebaut);
}

// ---- Error diffusion

// The diffusion written out: one walk over a buffer of width x (height + 2)
// grey bytes, neighbours by offset.
std::vector<int> Diffusion(const std::vector<int>& g, int w, int h, int variante) {
    // The two extra rows take the error that leaves the image at the bottom, so no offset needs a
    // test: from the last pixel, w * h - 1, the farthest one, 2 * w, reaches exactly the last
    // element.
    std::vector<int> puffer(std::size_t(w * (h + 2)), 0);
    std::copy(g.begin(), g.end(), puffer.begin());
    std::vector<int> aus;
    auto neben = [&](int i, int d) {
        int& v = puffer[std::size_t(i)];
        // Each addition is clamped by itself, and whatever exceeds 0 to 255 is lost. The order of
        // additions therefore affects the result and has to follow the walk over the pixels.
        v = std::clamp(v + d, 0, 255);
    };
    for (int i = 0; i < w * h; ++i) {
        const int e = puffer[std::size_t(i)];
        const bool schwarz = e < 128;
        aus.push_back(schwarz ? 0 : 255);
        if (variante == 0) {
            // Six neighbours get an eighth each, so a quarter of the error is dropped. The
            // division truncates before the sign is applied: a black 100 passes on 12 and a white
            // 200 passes on -6, from 55 / 8. Rows are not separated, so the right neighbour of the
            // last column is the first pixel of the next row.
            const int d = schwarz ? e / 8 : -((255 - e) / 8);
            for (int n : {i + 1, i + 2, i + w - 1, i + w, i + w + 1, i + 2 * w}) neben(n, d);
        } else if (schwarz) {
            // The product is formed before the division: a black 100 gives 300 / 8 = 37 to each of
            // the three neighbours.
            for (int n : {i + 1, i + w, i + w + 1}) neben(n, 3 * e / 8);
        } else {
            // A white pixel takes away from its neighbours, and the one below right gets a smaller
            // share: 200 is 55 short of white, which gives -20 to the right, -20 below and -13
            // below right.
            neben(i + 1, -(3 * (255 - e) / 8));
            neben(i + w, -(3 * (255 - e) / 8));
            neben(i + w + 1, -((255 - e) / 4));
        }
    }
    return aus;
}

TEST_F(Dithering, ErrorDiffusionFollowsItsRulesAndMatchesImageMagickOnAverage) {
    std::mt19937 rng(9);
    const int w = 23, h = 17;
    std::vector<UInt32> pixel;
    for (int i = 0; i < w * h; ++i) pixel.push_back(UInt32(rng()) & 0xFFFFFF);
    for (int variante : {0, 1}) {
        SCOPED_TRACE(variante);
        Bildrec* b = Neu(w, h, 32, [&](int x, int y) { return pixel[std::size_t(y * w + x)]; });
        // The variant is 0 for Atkinson and 1 for Floyd-Steinberg, as the names of the results
        // show. The function returns nothing and leaves its result in a new document.
        Floydsteinberg(b, variante);
        Bildrec* r = Einziges();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Dateispec.name.str(), variante ? "grey.png (Floyd-Steinberg)" : "grey.png (Atkinson)");
        // The expected pixels are computed from the source after the call, which works because the
        // source is not altered; the depth check after it covers this in part.
        EXPECT_EQ(Schwarzweiss(r), Diffusion(Grauwerte(b), w, h, variante));
        EXPECT_EQ(b->Bildtiefe, 32) << "the source stays";
        Schliessen();
        Weg(b);
    }
    // Grey 128 is white and spreads 47 right and below and 31 below right
    // (Floyd-Steinberg), 15 to six neighbours (Atkinson).
    for (int variante : {0, 1}) {
        Bildrec* b = Neu(3, 3, 8, [](int x, int y) { return x == 0 && y == 0 ? 128u : 200u; });
        Floydsteinberg(b, variante);
        const std::vector<int> r = Schwarzweiss(Einziges());
        EXPECT_EQ(r, Diffusion(Grauwerte(b), 3, 3, variante));
        // The first pixel has received no error from any other, so it shows the bare decision: 128
        // is not below 128 and stays white.
        EXPECT_EQ(r[0], 255);
        Schliessen();
        Weg(b);
    }

    // ImageMagick's Floyd-Steinberg onto black and white keeps the same mean
    // grey in 8 x 8 blocks of a ramp to within 24 levels (its weights are
    // 7, 3, 5 and 1 sixteenths and it runs serpentine; these are 3/8, 3/8
    // and 1/4 on one straight walk).
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    const int rw = 128, rh = 64;
    std::vector<int> rampe;
    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x) rampe.push_back(x * 255 / (rw - 1));
    const fs::path ein = Tmp("ramp.pgm"), palette = Tmp("bw.pgm"), aus = Tmp("fs.pgm");
    Pgmschreiben(ein, rw, rh, rampe);
    // This two-pixel image serves as the palette for the remapping, which limits ImageMagick's
    // result to black and white.
    Pgmschreiben(palette, 2, 1, {0, 255});
    ASSERT_TRUE(pvtool::Ausfuehren(
        {pvtool::kConvert, ein.string(), "-dither", "FloydSteinberg", "-remap", palette.string(), aus.string()}));
    Bildrec* b = Neu(rw, rh, 8, [&](int x, int y) { return UInt32(rampe[std::size_t(y * rw + x)]); });
    Floydsteinberg(b, 1);
    const auto unsere = Blockmittel(Schwarzweiss(Einziges()), rw, rh, 8);
    const auto ihre = Blockmittel(Pgmlesen(aus), rw, rh, 8);
    ASSERT_EQ(unsere.size(), ihre.size());
    // The two methods place their pixels differently, so only the means can be compared. Both
    // lists come from images of the same size and are in the same block order.
    for (std::size_t i = 0; i < unsere.size(); ++i) EXPECT_NEAR(unsere[i], ihre[i], 24.0) << i;
    Weg(b);
}

// ---- Threshold

TEST_F(Dithering, ThresholdAtEveryDepth) {
    std::mt19937 rng(854);
    for (int tiefe : {2, 4, 8, 16, 32}) {
        // The ends of the range matter here: 0 and -3 make nothing black, 255 spares only pure
        // white, and 256 makes everything black because each grey lies below it.
        for (int schwelle : {0, 1, 77, 128, 255, 256, -3}) {
            SCOPED_TRACE(std::to_string(tiefe) + " " + std::to_string(schwelle));
            const int w = 9, h = 4;
            std::vector<UInt32> werte;
            for (int i = 0; i < w * h; ++i)
                werte.push_back(tiefe == 32 ? UInt32(rng()) & 0xFFFFFF
                                            : UInt32(rng()) & (tiefe == 16 ? 0x7FFFu : (1u << tiefe) - 1));
            Bildrec* b = Neu(w, h, tiefe, [&](int x, int y) { return werte[std::size_t(y * w + x)]; });
            // The greys have to be read first, as the next call overwrites the pixels in place.
            const std::vector<int> grau = Grauwerte(b);
            // The sixth argument decides on the depth of the result: false keeps the present one
            // and writes the palette's or format's black and white, true makes the image 1 bit
            // deep.
            ASSERT_EQ(Doschwellwert(schwelle, false, false, b, b->Bildgworld, false, 1), noErr);
            EXPECT_EQ(b->Bildtiefe, tiefe);
            // Black is entry 0 of the ramp, white its last entry.
            const UInt32 dunkel = 0;
            const UInt32 hell = tiefe == 32 ? 0xFFFFFF : tiefe == 16 ? 0x7FFF : (1u << tiefe) - 1;
            for (int i = 0; i < w * h; ++i) {
                const bool schwarz = schwelle >= 0 && grau[std::size_t(i)] < schwelle;
                const UInt32 ist = Rohwert(b->Bildgworld, i % w, i / w);
                ASSERT_EQ(ist, schwarz ? dunkel : hell) << i;  // 32 bits: alpha byte 0
            }
            Weg(b);
        }
    }
    // The batch form makes the image 1 bit deep; an 8-bit palette with black
    // and white at other entries gets those entries.
    std::vector<RGBColor> palette(256, RGBColor{0x8080, 0x8080, 0x8080});
    palette[3] = RGBColor{0, 0, 0};
    palette[200] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    palette[7] = RGBColor{0x2020, 0x2020, 0x2020};
    // Entry 7 has grey 32, below 100, and must become entry 3, the palette's black. Entry 200 is
    // white and stays. A method that wrote 0 and 255 would hit entries of middle grey.
    Bildrec* b = Neu(3, 1, 8, [](int x, int) { return x == 0 ? 7u : 200u; }, palette);
    ASSERT_EQ(Doschwellwert(100, false, false, b, b->Bildgworld, false, 1), noErr);
    EXPECT_EQ(Rohwert(b->Bildgworld, 0, 0), 3u);
    EXPECT_EQ(Rohwert(b->Bildgworld, 1, 0), 200u);
    // This runs on the pixels already reduced to entries 3 and 200, whose greys 0 and 255 fall on
    // the same sides of 100 again, so the picture is the same at 1 bit.
    ASSERT_EQ(Doschwellwert(100, b, b->Bildgworld, true), noErr);
    EXPECT_EQ(b->Bildtiefe, 1);
    EXPECT_EQ(Schwarzweiss(b), (std::vector<int>{0, 255, 255}));
    Weg(b);
}

TEST_F(Dithering, ThresholdMatchesImageMagick) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    const int w = 32, h = 8;
    std::vector<int> g;
    // 32 * 8 is 256, so each grey level occurs exactly once and an error of one step at any
    // threshold shows as a single wrong pixel.
    for (int i = 0; i < w * h; ++i) g.push_back(i);
    const fs::path ein = Tmp("t.pgm"), aus = Tmp("t-out.pgm");
    Pgmschreiben(ein, w, h, g);
    // The outside threshold is on a 16-bit scale, where a level counts 257 times. For 64 it is 63
    // * 257 = 16191: level 63 reaches exactly that and stays black, while level 64 gives 16448 and
    // is white. The smallest value here is 1, so the subtraction cannot go below 0.
    for (int schwelle : {1, 64, 128, 200, 255}) {
        Bildrec* b = Neu(w, h, 8, [&](int x, int y) { return UInt32(g[std::size_t(y * w + x)]); });
        ASSERT_EQ(Doschwellwert(schwelle, false, false, b, b->Bildgworld, true, 1), noErr);
        // ImageMagick makes white what is above its threshold: levels at or
        // above ours are white.
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, ein.string(), "-threshold",
                                        std::to_string((schwelle - 1) * 257), aus.string()}));
        EXPECT_EQ(Schwarzweiss(b), Pgmlesen(aus)) << schwelle;
        Weg(b);
    }
}

// ---- Pattern dither

// Pattern i of an n x n cell as rows of 0/1 (1 black), written out from the
// fill orders.
std::vector<std::vector<int>> Muster(int n, int art, int i) {
    std::vector<std::vector<int>> m(std::size_t(n), std::vector<int>(std::size_t(n), 0));
    // Cells of 4 and 8 have n * n patterns and not one more, so their top level would still hold
    // one black pixel by the general rule. This exception makes it wholly white, so that white
    // areas stay white.
    const bool weiss = (n == 4 || n == 8) && i == n * n - 1;
    if (art == 1) {
        // White grows in reading order: the first i pixels of the cell are white and the rest are
        // black, so level 0 is wholly black.
        for (int r = 0; r < n; ++r)
            for (int k = 0; k < n; ++k) m[std::size_t(r)][std::size_t(k)] = !weiss && r * n + k >= i;
    } else {
        // From the bottom-right corner along anti-diagonals, each from its
        // upper-right end: the first n^2 - i of them are black.
        int zaehler = 0;
        // s is the sum of row and column, from the bottom-right corner down to 0. At 3 x 3 and
        // level 4 five pixels are black: the corner, the two on the next diagonal, and the first
        // two of the middle one, leaving its lower-left end white.
        for (int s = 2 * n - 2; s >= 0; --s)
            for (int r = 0; r < n; ++r) {
                const int k = s - r;
                // Places outside the cell belong to the diagonal only on paper; they must not be
                // counted, or too few pixels would turn black.
                if (k < 0 || k >= n) continue;
                m[std::size_t(r)][std::size_t(k)] = !weiss && zaehler < n * n - i;
                ++zaehler;
            }
    }
    return m;
}

TEST_F(Dithering, PatternDitherCells) {
    using pv::processing::detail::Musteranzahl;
    using pv::processing::detail::Musterstufe;
    // Levels of grey values (the cases named in the design).
    EXPECT_EQ(Musterstufe(2, 255), 4);
    EXPECT_EQ(Musterstufe(2, 0), 0);
    EXPECT_EQ(Musterstufe(8, 255), 63);
    EXPECT_EQ(Musterstufe(8, 128), 32);
    EXPECT_EQ(Musterstufe(7, 255), 49);
    // A guard against plain truncation of grey * 49 / 255: 52 * 49 / 255 is 9.99, which would give
    // 9 and not 10.
    EXPECT_EQ(Musterstufe(7, 52), 10);
    // White has to reach the last pattern at each size, otherwise no white area would come out
    // clean.
    for (int n = 2; n <= 8; ++n) EXPECT_EQ(Musterstufe(n, 255), Musteranzahl(n) - 1) << n;
    // Kind 1 at 3 x 3, level 4: the first row and the first pixel of the
    // second row white.
    EXPECT_EQ(Muster(3, 1, 4), (std::vector<std::vector<int>>{{0, 0, 0}, {0, 1, 1}, {1, 1, 1}}));

    std::mt19937 rng(3796);
    for (int art : {1, 2, 3}) {
        for (int n = 2; n <= 8; ++n) {
            SCOPED_TRACE(std::to_string(art) + " " + std::to_string(n));
            const int w = 3, h = 2;
            std::vector<UInt32> werte;
            for (int i = 0; i < w * h; ++i) werte.push_back(UInt32(rng()) & 0xFFFFFF);
            // The first two pixels are fixed as white and black so that both ends of the scale
            // occur at each size; the black pixel counts for kind 3 depend on these positions.
            werte[0] = 0xFFFFFF;
            werte[1] = 0;
            Bildrec* b = Neu(w, h, 32, [&](int x, int y) { return werte[std::size_t(y * w + x)]; });
            // Saved before the call, because the conversion in place replaces the pixels and
            // enlarges the record to n times its width and height.
            const std::vector<int> grau = Grauwerte(b);
            ASSERT_EQ(Pdithern(b, n, true, art), noErr);
            ASSERT_EQ(b->Bildbreite, w * n);
            ASSERT_EQ(b->Bildhoehe, h * n);
            const std::vector<int> r = Schwarzweiss(b);
            int schwarz0 = 0, schwarz1 = 0;
            for (int y = 0; y < h * n; ++y)
                for (int x = 0; x < w * n; ++x) {
                    // Each source pixel becomes a cell of n x n, so dividing by n leads back to
                    // it. With n = 4 the result pixel at x = 9, y = 5 belongs to row 1, column 2,
                    // which is source pixel 1 * 3 + 2 = 5.
                    const int quelle = (y / n) * w + x / n;
                    const bool ist = r[std::size_t(y * w * n + x)] == 0;
                    const int stufe = Musterstufe(n, UInt8(grau[std::size_t(quelle)]));
                    if (art != 3) {
                        ASSERT_EQ(ist, Muster(n, art, stufe)[std::size_t(y % n)][std::size_t(x % n)] == 1)
                            << x << "," << y;
                    } else {
                        // Built-in file patterns: pattern i has n^2 - i black pixels.
                        if (quelle == 0) schwarz0 += ist;
                        // ist counts as 1 when true, so the sum is the number of black pixels in
                        // the second cell. Only wholly white and wholly black cells are checked
                        // for this kind.
                        if (quelle == 1) schwarz1 += ist;
                    }
                }
            if (art == 3) {
                EXPECT_EQ(schwarz0, 0) << "white is all white";
                EXPECT_EQ(schwarz1, n * n) << "black is all black";
            }
            Weg(b);
        }
    }

    // Interactive: a new document named after the cell size.
    Bildrec* b = Neu(3, 1, 8, [](int x, int) { return UInt32(x * 100); });
    ASSERT_EQ(Pdithern(b, 2, false, 1), noErr);
    Bildrec* r = Einziges();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Bildbreite, 6);
    EXPECT_EQ(r->Formatname.str(), "2x2 Pattern Dither");
    EXPECT_EQ(r->Dateispec.name.str(), "grey.png (2x2 Pattern Dither)");
    Schliessen();
    Weg(b);
}

TEST_F(Dithering, PatternFilesAreReadOrRefused) {
    const std::string res = Resourcesordner();
    // 4 x 4 patterns are bytes; every level gets the pattern 0b1010 in each row.
    pvtool::Schreiben(res + "dither_4x4.dith", std::vector<UInt8>(64, 0x0A));
    Bildrec* b = Neu(1, 1, 8, [](int, int) { return 77u; });
    ASSERT_EQ(Pdithern(b, 4, true, 3), noErr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Rohwert(b->Bildgworld, x, y), UInt32(x % 2 == 0)) << x << "," << y;
    Weg(b);
    // Other sizes are big-endian words; a file shorter than its table is refused.
    pvtool::Schreiben(res + "dither_2x2.dith", std::vector<UInt8>(19, 0xFF));
    Bildrec* c = Neu(2, 2, 8, [](int x, int) { return UInt32(x); });
    EXPECT_EQ(Pdithern(c, 2, true, 3), paramErr);
    EXPECT_EQ(c->Bildtiefe, 8);
    // Cells run from 2 to 8 and kinds from 1 to 3; these are the values just outside.
    for (int n : {1, 9}) EXPECT_EQ(Pdithern(c, n, true, 1), paramErr);
    EXPECT_EQ(Pdithern(c, 2, true, 4), paramErr);
    Weg(c);
}

// ---- Comparison

TEST_F(Dithering, ComparisonScalesTheDifferences) {
    std::mt19937 rng(3940);
    const int w = 7, h = 5;
    std::vector<UInt32> a, c;
    for (int i = 0; i < w * h; ++i) {
        a.push_back(UInt32(rng()) & 0xFFFFFF);
        c.push_back(UInt32(rng()) & 0xFFFFFF);
    }
    struct Fall {
        Fixed faktor;
        int tiefe;
    };
    for (const Fall f : {Fall{0x10000, 32}, Fall{0x8000, 32}, Fall{0xA0000, 32}, Fall{0x10000, 16}, Fall{0xA0000, 16},
                         Fall{0x8000, 8}, Fall{0x10000, 4}}) {
        SCOPED_TRACE(std::to_string(f.faktor) + " " + std::to_string(f.tiefe));
        G_origingParameterPtr->Editcomparefactor = f.faktor;
        // Turns the fixed-point factor into whole percent, as the differences are scaled in
        // integers: 0x8000 gives 50 and 0xA0000 gives 1000.
        const int prozent = int(std::lround(f.faktor / 65536.0 * 100));
        auto roh = [&](const std::vector<UInt32>& v) {
            // The returned function keeps a reference to the pixel list, which outlives it, and a
            // copy of the depth. The pixels are cut to the depth's own range, so the same lists
            // serve each case.
            return [&v, t = f.tiefe](int x, int y) {
                const UInt32 p = v[std::size_t(y * 7 + x)];
                return t == 32 ? p : t == 16 ? p & 0x7FFF : p & ((1u << t) - 1);
            };
        };
        std::vector<RGBColor> palette(256);
        for (auto& p : palette) p = RGBColor{UInt16(rng()), UInt16(rng()), UInt16(rng())};
        // The first image has random colours and the second the grey ramp, so with indexed pixels
        // a comparison of indices would give wrong values; the colours behind them have to be
        // compared.
        Bildrec* b1 = Neu(w, h, f.tiefe, roh(a), palette);
        Bildrec* b2 = Neu(w, h, f.tiefe, roh(c));
        // Starts at a value no sum of absolute differences can have, so a call that left it
        // untouched would be noticed.
        SInt32 summe = -1;
        ASSERT_EQ(Dovergleichen(b1, b2, summe), 0);
        Bildrec* r = Einziges();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Dateispec.name.str(), "grey.png (Difference)");
        // A 16-bit document is shown with 32-bit pixels (5-bit values widened).
        EXPECT_EQ(r->Bildtiefe, f.tiefe <= 8 ? 8 : 32);
        SInt64 erwartet = 0;
        const auto g1 = Grauwerte(b1), g2 = Grauwerte(b2);
        for (int i = 0; i < w * h; ++i) {
            const UInt32 p1 = Rohwert(b1->Bildgworld, i % w, i / w), p2 = Rohwert(b2->Bildgworld, i % w, i / w);
            const UInt32 ist = Rohwert(r->Bildgworld, i % w, i / w);
            if (f.tiefe == 32) {
                for (int sh : {16, 8, 0}) {
                    const int d = std::abs(int(p1 >> sh & 255) - int(p2 >> sh & 255)) * prozent / 100;
                    // The sum takes the scaled difference before it is limited, the pixel takes it
                    // after: a difference of 40 at 1000 percent adds 400 but is shown as 255.
                    // Fractions are dropped for each component: 5 at 50 percent counts as 2.
                    erwartet += d;
                    ASSERT_EQ(int(ist >> sh & 255), std::min(d, 255)) << i;
                }
            } else if (f.tiefe == 16) {
                for (int sh : {10, 5, 0}) {
                    const int d = std::abs(int(p1 >> sh & 31) - int(p2 >> sh & 31)) * prozent / 100;
                    // The sum is counted in steps of the 5-bit components, before they are widened
                    // for display.
                    erwartet += d;
                    const int c = std::min(d, 31);
                    // Shifts of 10, 5 and 0 in the source become 16, 8 and 0 in the 32-bit result.
                    // A difference of 16 is widened to 128 | 4 = 132.
                    ASSERT_EQ(int(ist >> (sh * 8 / 5) & 255), (c << 3) | (c >> 2)) << i;
                }
            } else {
                const int d = std::abs(g1[std::size_t(i)] - g2[std::size_t(i)]) * prozent / 100;
                erwartet += d;
                // Indexed images are compared by grey, and the result is inverted: equal pixels
                // give index 255, which the palette shows as black, and differences of 255 or more
                // give index 0, which is white.
                ASSERT_EQ(int(ist), d < 255 ? 255 - d : 0) << i;
                EXPECT_EQ(r->Bildpalette[ist].red >> 8, 255 - int(ist)) << "entry 0 white, 255 black";
            }
        }
        EXPECT_EQ(summe, erwartet);
        Schliessen();
        Weg(b1);
        Weg(b2);
    }
    // The same image twice: no difference, all black, sum 0. Size or depth
    // differing: refused with message 78.
    G_origingParameterPtr->Editcomparefactor = 0x10000;
    Bildrec* b = Neu(4, 3, 8, [](int x, int) { return UInt32(x * 60); });
    SInt32 summe = -1;
    ASSERT_EQ(Dovergleichen(b, b, summe), 0);
    EXPECT_EQ(summe, 0);
    // Equal pixels have difference 0, which is index 255 in an 8-bit result.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Rohwert(Einziges()->Bildgworld, i % 4, i / 4), 255u);
    Schliessen();
    // Each of the two differs from the first image in one property only, height here and depth in
    // the next, so each refusal has a single cause.
    Bildrec* anders = Neu(4, 2, 8, [](int, int) { return 0u; });
    Bildrec* tiefer = Neu(4, 3, 32, [](int, int) { return 0u; });
    testing::internal::CaptureStderr();
    EXPECT_EQ(Dovergleichen(b, anders, summe), -1);
    EXPECT_EQ(Dovergleichen(b, tiefer, summe), -1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("differ in width, height or colour depth"), std::string::npos) << log;
    EXPECT_TRUE(Dokumente().empty());
    Weg(b);
    Weg(anders);
    Weg(tiefer);
}

TEST_F(Dithering, ComparisonMatchesImageMagicksDifference) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    std::mt19937 rng(626);
    const int w = 16, h = 9;
    std::vector<UInt32> a, c;
    for (int i = 0; i < w * h; ++i) {
        a.push_back(UInt32(rng()) & 0xFFFFFF);
        c.push_back(UInt32(rng()) & 0xFFFFFF);
    }
    auto ppm = [&](const fs::path& p, const std::vector<UInt32>& v) {
        std::ofstream out(p, std::ios::binary);
        out << "P6\n" << w << ' ' << h << "\n255\n";
        // Writing a char puts out one raw byte, in the order red, green, blue that the format asks
        // for.
        for (UInt32 x : v) out << char(x >> 16) << char(x >> 8) << char(x);
    };
    ppm(Tmp("a.ppm"), a);
    ppm(Tmp("b.ppm"), c);
    const fs::path aus = Tmp("diff.rgb");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Tmp("a.ppm").string(), Tmp("b.ppm").string(), "-compose",
                                    "difference", "-composite", "-depth", "8", "rgb:" + aus.string()}));
    // The raw format has no header, so the file is just three bytes per pixel, 16 * 9 * 3 = 432,
    // and can be compared directly with the bytes collected below.
    const std::vector<UInt8> ihre = pvtool::Lesen(aus);
    Bildrec* b1 = Neu(w, h, 32, [&](int x, int y) { return a[std::size_t(y * w + x)]; });
    Bildrec* b2 = Neu(w, h, 32, [&](int x, int y) { return c[std::size_t(y * w + x)]; });
    SInt32 summe = 0;
    // SetUp has left the factor at 1.0, so the result is the plain absolute difference per
    // component, the same operation as ImageMagick's.
    ASSERT_EQ(Dovergleichen(b1, b2, summe), 0);
    Bildrec* r = Einziges();
    std::vector<UInt8> unsere;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const UInt32 v = Rohwert(r->Bildgworld, x, y);
            unsere.insert(unsere.end(), {UInt8(v >> 16), UInt8(v >> 8), UInt8(v)});
        }
    EXPECT_EQ(unsere, ihre);
    Weg(b1);
    Weg(b2);
}

}  // namespace

// The title of an image's window, as UTF-8.
std::string Fenstertitel(const Bildrec* b) {
    CFStringRef t = nullptr;
    // A record without a window, a failed call or a missing title gives an empty string, which the
    // comparisons below report as a wrong title.
    if (!b->Bildfenster || CopyWindowTitleAsCFString(b->Bildfenster, &t) != noErr || !t) return {};
    char puffer[1024] = {};
    CFStringGetCString(t, puffer, sizeof puffer, kCFStringEncodingUTF8);
    // The title was handed over as a copy that belongs to the caller, so it is released here once
    // its text is in the buffer.
    CFRelease(t);
    return puffer;
}

// A result in a new window is named after the source's whole name: a source
// known by a long name in another script gives its new window that name and
// the method after it, not the stand-in its FSSpec name holds.
TEST_F(Dithering, NewWindowsKeepTheSourcesWholeName) {
    const std::string ganz = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 " + std::string(40, 'n') + ".png";
    const std::u16string u = pv::text::Utf8ToUtf16(ganz);
    auto benennen = [&](Bildrec* b) {
        b->Dateispec.name = Str63("____nnnnnnnnnnnnnnnnnn#1A.png");
        b->Unicodename = HFSUniStr255{};
        // The length counts UTF-16 units and not bytes: the six leading letters take two bytes
        // each but one unit, so 57 bytes become 51 units. The flag has to be set along with it to
        // mark the name as present.
        b->Unicodename.length = UInt16(u.size());
        std::copy(u.begin(), u.end(), b->Unicodename.unicode);
        b->Unicodenamevorhanden = 1;
    };
    struct Fall {
        const char* art;
        std::function<void(Bildrec*)> lauf;
        std::string zusatz;
    };
    Str255 geordnet;
    Stringholen(kOrderednamenszusatz, geordnet);
    // The assertions inside these functions leave only the function itself, so the loop goes on
    // after a failure; the check for a null result then stops the test. For the pattern only the
    // opening bracket is expected, as the text after it depends on the cell size.
    const std::vector<Fall> faelle = {
        {"ordered", [](Bildrec* b) { ASSERT_EQ(Ordereddithern(b, 4, false), noErr); },
         pv::text::MacRomanToUtf8(geordnet.view())},
        {"diffusion", [](Bildrec* b) { Floydsteinberg(b, 1); }, " (Floyd-Steinberg)"},
        {"pattern", [](Bildrec* b) { ASSERT_EQ(Pdithern(b, 2, false, 1), noErr); }, " ("},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.art);
        Bildrec* b = Neu(9, 7, 32, [](int x, int y) { return UInt32(x * 25 + y * 30) * 0x010101u; });
        benennen(b);
        f.lauf(b);
        Bildrec* r = Einziges();
        ASSERT_NE(r, nullptr);
        // Only the beginning is compared, up to the end of the expected suffix, so further text in
        // the displayed name or the window title does not matter.
        EXPECT_EQ(Bildanzeigename(r).substr(0, ganz.size() + f.zusatz.size()), ganz + f.zusatz);
        EXPECT_EQ(Fenstertitel(r).substr(0, ganz.size() + f.zusatz.size()), ganz + f.zusatz);
        Schliessen();
        Weg(b);
    }
    // The comparison of two images is named after the first.
    Bildrec* b1 = Neu(5, 5, 32, [](int x, int) { return UInt32(x * 40) * 0x010101u; });
    Bildrec* b2 = Neu(5, 5, 32, [](int, int y) { return UInt32(y * 40) * 0x010101u; });
    // Only the first image gets the long name; the second keeps its short one, so a name taken
    // from the wrong image would fail.
    benennen(b1);
    SInt32 summe = 0;
    ASSERT_EQ(Dovergleichen(b1, b2, summe), 0);
    Bildrec* r = Einziges();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Bildanzeigename(r).substr(0, ganz.size()), ganz);
    Schliessen();
    Weg(b1);
    Weg(b2);
}
