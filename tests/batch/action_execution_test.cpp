// Carrying out single actions: the geometry kinds against pixel positions
// worked out here, the kinds that change the batch step (condition, target
// name, target format, skipping), the outcome rules (changed flag, result,
// the per-file failure of an action that is missing or out of range) and
// hostile parameters from an action file.
#include <gtest/gtest.h>

#include "processing/GaussianBlur.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "batch/ActionExecution.h"
#include "records/Aktionen.h"
#include "records/BatchRecords.h"
#include "batch/BatchRun.h"
#include "fileio/FormatCodes.h"
#include "bridges/PrvGWorld.h"
#include "prefs/SaveCodes.h"
#include "effects/Curves.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/FileNames.h"
#include "foundation/Stamps.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"
#include "support/image_records.h"
#include "records/Bildrec.h"

namespace {

// ---- Records and images

// A zeroed record of the kind.
struct Aktion {
    // Owned by this object and freed in its destructor; the tests hand the bare pointer to Los and
    // write the parameters through it.
    Aktionrec* a = nullptr;
    // Value initialisation zeroes the whole record, so a test writes just the parameters it is
    // about. Several cases rely on this: kind 58 without any setting cuts to a square, and "scale
    // factor 0" sets nothing.
    explicit Aktion(SInt16 art) {
        a = new Aktionrec{};
        a->Version = SInt16(kAktionversion);
        a->Art = art;
    }
    // Because the destructor deletes the record, a copy would delete it a second time; copying is
    // therefore ruled out below.
    ~Aktion() { delete a; }
    Aktion(const Aktion&) = delete;
    Aktion& operator=(const Aktion&) = delete;
};

// Pixel (x, y) of the 32-bit test images: a value that names its place.
UInt32 Ort(SInt32 x, SInt32 y) { return (UInt32(x) << 16) | (UInt32(y) << 8) | 0x5A; }

// Releases a test image with everything that hangs on it. The worlds, colour tables and comment
// are reached through the record, so they go first and the record last; after Disposebildptr they
// could not be found any more. A null image is accepted.
void Freigeben(Bildrec*& b) {
    if (!b) return;
    PrvDisposeGWorld(&b->Bildgworld);
    PrvDisposeGWorld(&b->Alphagworld);
    PrvDisposeCTab(&b->Alphafarbtabelle);
    PrvDisposeCTab(&b->Bildfarbtabelle);
    if (b->Kommentarhdl) DisposeHandle(b->Kommentarhdl);
    Disposebildptr(b);
}

// Owner of one test image. At depth 32 each pixel holds Ort(x, y), so that a moved pixel tells
// where it came from: (2, 1) holds 0x0002015A. At lower depths the value is (x + y) modulo 2 to
// the depth, with 8 bits as the most: at depth 4 pixel (9, 9) holds 18 % 16 = 2.
struct Bild {
    Bildrec* b = nullptr;
    Bild(SInt32 w, SInt32 h, SInt16 tiefe = 32) {
        b = pvtest::Testbild(w, h, tiefe, [tiefe](SInt32 x, SInt32 y) {
            return tiefe == 32 ? Ort(x, y) : UInt32((x + y) % (1 << std::min<int>(tiefe, 8)));
        });
        // Differs from the fixture's "photo.jpg", so a test on names shows which one was used: the
        // skip text "oto" occurs in the step's file name but not in this one.
        b->Dateispec.name.assign("open.png");
    }
    // Runs at the end of each block or loop pass, also when an ASSERT leaves the test early.
    ~Bild() { Freigeben(b); }
    Bild(const Bild&) = delete;
    Bild& operator=(const Bild&) = delete;
    // The full raw value, top byte included. Tests mask it with 0xFFFFFF where only the colour
    // counts, and compare it whole where a pixel must be untouched.
    UInt32 at(SInt32 x, SInt32 y) const { return pvtest::Rohwert(b->Bildgworld, x, y); }
};

// Everything one call of Aktionausfuehren reads and changes.
class Aktionen : public ::testing::Test {
protected:
    // Brings the global state that the actions share into a known condition. The parameters are
    // copied first and changed afterwards; the other way round TearDown would put back the test's
    // values.
    void SetUp() override {
        gemerkt_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Miscverboseconsole = 0;
        p.Batchshowerrors = 0;
        p.Batchsilentmode = 0;
        p.Undomode = 0;
        p.Editscalingalgorithm = 1;
        G_scriptaktiv = false;
        G_messagenormal = true;
        G_evtflag = false;
        pv::alerts::AnswerAlertsWith(0);
        // Meldung reads these texts, so they are blanked here; otherwise a message from an earlier
        // test could pass for one of this test.
        pv::alerts::SetParamTexts(Str255(), Str255(), Str255(), Str255());
        // The mark for deleting a source file outlives a single action. It is dropped before and
        // after each test so that no test finds another one's mark.
        pv::batch::Quelleloeschenverwerfen();
        // Just a name, with no file behind it. Tests whose action needs the file itself replace
        // quelle_ with the spec of a sandbox file.
        quelle_.name.assign("photo.jpg");
        zielname_.assign("photo.jpg");
    }
    // gtest calls this after a failed ASSERT as well, so changed parameters, such as the creator
    // set in RecordFieldKinds, do not reach the next test.
    void TearDown() override {
        *G_origingParameterPtr = gemerkt_;
        pv::batch::Quelleloeschenverwerfen();
    }

    // Runs one action with the fixture's members as the state of the step, which the action reads
    // and changes in place. With mitrecord false no run record is passed, which is the case of an
    // open image instead of a batch step. The state carries over from call to call, so loops must
    // reset weitermachen_, bedingung_ and the error count themselves.
    bool Los(Bildrec* b, Aktionrec* a, bool mitrecord = true) {
        testing::internal::CaptureStderr();  // headless alerts log their text there
        const bool r = Aktionausfuehren(b, mitrecord ? &mf_ : nullptr, a, bedingung_, quelle_, zielname_,
                                        weitermachen_, letztes_, eigenesformat_, zielposition_);
        // Ends the capture and drops the text. gtest allows one stderr capture at a time, so each
        // start needs this counterpart before the next call of Los.
        testing::internal::GetCapturedStderr();
        return r;
    }

    // The first of the four alert parameter texts, where a failing action leaves its reason. It
    // stays until the texts are set again, so tests that loop over failures blank it before each
    // call.
    std::string Meldung() const {
        Str255 t0, t1, t2, t3;
        pv::alerts::GetParamTexts(t0, t1, t2, t3);
        return t0.str();
    }

    // The parameters as they were before the test, written back by TearDown.
    Parameterrec gemerkt_{};
    // The run record. Its Laufschrittfehler counts failed files; together with weitermachen_ it
    // separates a failure (0 and a count of 1) from a wanted skip (0 and no count).
    Mfrec mf_{};
    // The step's condition, true at the start. A condition action can turn it to 0, but one that
    // is already 0 is not turned back to 1.
    UInt8 bedingung_ = 1;
    FSSpec quelle_;
    Str255 zielname_;
    // Keep-going flag of the current file: cleared by a skip as well as by a failure, and not set
    // again by a later action.
    UInt8 weitermachen_ = 1;
    // Whether this is the file's last frame; deleting the source does nothing while it is 0.
    UInt8 letztes_ = 1;
    // Cleared to 0 when an action chooses the target format.
    UInt8 eigenesformat_ = 1;
    // Position of the target format in the popup; the format action overwrites it along with the
    // run's Formatwahl.
    SInt16 zielposition_ = 3;
};

// ---- Geometry: sizes and where the pixels went

struct Geometriefall {
    const char* name;
    SInt16 art;
    // Applied to a zeroed record; parameters that a case leaves out are 0.
    std::function<void(Aktionrec*)> setzen;
    SInt32 w, h;    // before
    SInt32 ew, eh;  // after
    // Where the original pixel (0, 0) and (w - 1, h - 1) are afterwards;
    // -1: cut away (not checked).
    SInt32 x0, y0, x1, y1;
};

// Checks size and content apart, since a turn the wrong way round gives the right size with
// misplaced pixels. Two opposite corners are followed: for a 3 x 2 image turned counter-clockwise
// (0, 0) must land on (0, 2) and (2, 1) on (1, 0), which the clockwise turn and both mirrorings do
// not give.
TEST_F(Aktionen, GeometryKindsGiveTheSizeAndPlaceThePixels) {
    // Margins are left, top, right, bottom in Zahl[0] to Zahl[3]: 2, 1, 3, 0 turn 4 x 3 into 9 x 4
    // and shift the image by (2, 1). Rectangles are left, right, top, bottom in Ganz[40] to
    // Ganz[43], the far edges exclusive: -1, 5, -2, 3 give 6 x 5 with the old corner at (1, 2). A
    // centred minimum canvas puts the smaller half of an odd rest above: 2 rows grown to 7 leave 2
    // above and 3 below.
    const Geometriefall faelle[] = {
        {"margins", 0, [](Aktionrec* a) { a->Zahl[0] = 2, a->Zahl[1] = 1, a->Zahl[2] = 3; },
         4, 3, 9, 4, 2, 1, 5, 3},
        {"margins cut", 0, [](Aktionrec* a) { a->Zahl[0] = -1, a->Zahl[3] = -1; },
         4, 3, 3, 2, -1, -1, -1, -1},
        {"rotate choice 2: a quarter turn counter-clockwise", 6, [](Aktionrec* a) { a->Wahl[10] = 2; },
         3, 2, 2, 3, 0, 2, 1, 0},
        {"rotate choice 0: a quarter turn clockwise", 6, [](Aktionrec* a) { a->Wahl[10] = 0; },
         3, 2, 2, 3, 1, 0, 0, 2},
        {"rotate choice 1: a half turn", 6, [](Aktionrec* a) { a->Wahl[10] = 1; },
         3, 2, 3, 2, 2, 1, 0, 0},
        {"mirror top to bottom", 7, [](Aktionrec* a) { a->Wahl[11] = 0; }, 3, 2, 3, 2, 0, 1, 2, 0},
        {"mirror left to right", 7, [](Aktionrec* a) { a->Wahl[11] = 1; }, 3, 2, 3, 2, 2, 0, 0, 1},
        {"minimum canvas centred, the wide side kept", 19,
         [](Aktionrec* a) { a->Ganz[40] = 3, a->Ganz[41] = 7, a->Ganz[42] = 1,
                           a->Ganz[43] = 1; },
         4, 2, 4, 7, 0, 2, 3, 3},
        {"minimum canvas all left and at the bottom", 19,
         [](Aktionrec* a) { a->Ganz[40] = 6, a->Ganz[41] = 3, a->Ganz[42] = 0,
                           a->Ganz[43] = 2; },
         4, 2, 6, 3, 2, 0, 5, 1},
        {"crop 101 x 50 to 100 x 100 removes the right column", 20,
         [](Aktionrec* a) { a->Ganz[12] = 100, a->Ganz[13] = 100; },
         101, 50, 100, 50, 0, 0, -1, -1},
        {"crop both ways, the larger half right and bottom", 20,
         [](Aktionrec* a) { a->Ganz[12] = 2, a->Ganz[13] = 2; },
         5, 5, 2, 2, -1, -1, -1, -1},
        {"rectangle inside", 31,
         [](Aktionrec* a) { a->Ganz[40] = 1, a->Ganz[41] = 3, a->Ganz[42] = 0,
                           a->Ganz[43] = 2; },
         4, 3, 2, 2, -1, 0, -1, -1},
        {"rectangle beyond the image grows the canvas", 31,
         [](Aktionrec* a) { a->Ganz[40] = -1, a->Ganz[41] = 5, a->Ganz[42] = -2,
                           a->Ganz[43] = 3; },
         4, 3, 6, 5, 1, 2, 4, 4},
        {"canvas centred", 46,
         [](Aktionrec* a) { a->Ganz[40] = 10, a->Ganz[41] = 12, a->Ganz[42] = 4; },
         4, 4, 10, 12, 3, 4, 6, 7},
        {"square by cutting the long sides", 58, [](Aktionrec* a) { a->Ganz[40] = 0; },
         5, 2, 2, 2, -1, -1, -1, -1},
        {"square by margins on the short sides", 58, [](Aktionrec* a) { a->Ganz[40] = 1; },
         5, 2, 5, 5, 0, 1, 4, 2},
        {"scale by factors", 1,
         [](Aktionrec* a) { a->Reell[0] = Realalsfix(2.0), a->Reell[1] = Realalsfix(0.5), a->Ganz[40] = 1; },
         4, 4, 8, 2, -1, -1, -1, -1},
        {"scale to pixels", 1,
         [](Aktionrec* a) { a->Zahl[5] = 1, a->Reell[0] = Realalsfix(10.0), a->Reell[1] = Realalsfix(5.0),
                           a->Ganz[40] = 1; },
         4, 4, 10, 5, -1, -1, -1, -1},
        {"scale to a width in pixels keeping proportions", 1,
         [](Aktionrec* a) { a->Zahl[5] = 1, a->Reell[0] = Realalsfix(8.0), a->Reell[1] = Realalsfix(99.0),
                           a->Ganz[16] = 1, a->Ganz[17] = 1, a->Ganz[40] = 1; },
         4, 2, 8, 4, -1, -1, -1, -1},
        {"scale to inches at 72 dpi", 1,
         [](Aktionrec* a) { a->Zahl[5] = 2, a->Reell[0] = Realalsfix(0.125), a->Reell[1] = Realalsfix(0.125),
                           a->Ganz[40] = 1; },
         4, 4, 9, 9, -1, -1, -1, -1},
        {"scale to a pixel count", 38, [](Aktionrec* a) { a->Ganz[40] = 64, a->Ganz[41] = 1; },
         4, 4, 8, 8, -1, -1, -1, -1},
    };
    // Image and record are new for each case, but the step's state belongs to the fixture and is
    // reset by hand, so that one failed case does not make the later ones fail too.
    for (const Geometriefall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bild bild(f.w, f.h);
        Aktion aktion(f.art);
        f.setzen(aktion.a);
        weitermachen_ = 1;
        mf_.Laufschrittfehler = 0;
        // The return value tells whether the run may go on, not whether the action worked: it is
        // also true for a file that failed. Success shows in the two checks that follow.
        EXPECT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(weitermachen_, 1);
        EXPECT_EQ(mf_.Laufschrittfehler, 0);
        EXPECT_TRUE(bild.b->Bildveraendert);
        // ASSERT instead of EXPECT, because the pixel checks below use coordinates of the expected
        // size and would read outside an image that came out smaller.
        ASSERT_EQ(bild.b->Bildbreite, f.ew);
        ASSERT_EQ(bild.b->Bildhoehe, f.eh);
        SInt32 gw = 0, gh = 0;
        // The size is held twice, in the record and in the pixel world; an action that replaces
        // the world has to bring both into line.
        PrvGetGWorldSize(bild.b->Bildgworld, &gw, &gh);
        EXPECT_EQ(gw, f.ew);
        EXPECT_EQ(gh, f.eh);
        // Cases with -1 are skipped. Besides cut corners these are the scaled cases, where a
        // result pixel can be mixed from several originals and names no single place.
        if (f.x0 >= 0) {
            EXPECT_EQ(bild.at(f.x0, f.y0) & 0x00FFFFFF, Ort(0, 0) & 0x00FFFFFF);
        }
        if (f.x1 >= 0) {
            EXPECT_EQ(bild.at(f.x1, f.y1) & 0x00FFFFFF, Ort(f.w - 1, f.h - 1) & 0x00FFFFFF);
        }
    }
}

// The size alone cannot show which side lost the extra row or column, so these cases look at the
// pixels that remain.
TEST_F(Aktionen, CropsAndSquaresSplitTheExcessWithTheLargerHalfRightAndBelow) {
    {
        // The excess is 1, its smaller half 0, so nothing goes on the left and column 99 keeps its
        // place. Had the left column been cut, this pixel would hold Ort(100, 10).
        Bild bild(101, 50);
        Aktion aktion(20);
        aktion.a->Ganz[12] = 100, aktion.a->Ganz[13] = 100;
        ASSERT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(bild.at(99, 10) & 0xFFFFFF, Ort(99, 10) & 0xFFFFFF);  // column 100 is gone
    }
    {
        Bild bild(5, 5);  // an excess of 3: one on the left and top, two on the right and bottom
        Aktion aktion(20);
        aktion.a->Ganz[12] = 2, aktion.a->Ganz[13] = 2;
        ASSERT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(bild.at(0, 0) & 0xFFFFFF, Ort(1, 1) & 0xFFFFFF);
        EXPECT_EQ(bild.at(1, 1) & 0xFFFFFF, Ort(2, 2) & 0xFFFFFF);
    }
    {
        // Ganz[40] stays 0, which means cutting. 5 x 2 becomes 2 x 2, an excess of 3: one column
        // goes on the left and two on the right, so old column 1 is now column 0.
        Bild bild(5, 2);
        Aktion aktion(58);
        ASSERT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(bild.at(0, 0) & 0xFFFFFF, Ort(1, 0) & 0xFFFFFF);
    }
}

// One column is added on the left and must have the action's colour. The 16-bit channels arrive as
// their high bytes: 0xFFFF, 0x0000, 0x8080 become 0xFF0080.
TEST_F(Aktionen, MarginsTakeTheActionsColour) {
    Bild bild(2, 2);
    Aktion aktion(0);
    aktion.a->Zahl[0] = 1;
    aktion.a->Farbe1setzen(RGBColor{0xFFFF, 0x0000, 0x8080});
    ASSERT_TRUE(Los(bild.b, aktion.a));
    EXPECT_EQ(bild.at(0, 1) & 0xFFFFFF, 0xFF0080u);
}

// Trimming with a tolerance crops to what differs from the action's colour.
TEST_F(Aktionen, TrimWithToleranceCropsToTheContent) {
    Bild bild(6, 5);
    // Paints a border in columns 0, 4 and 5 and in rows 0 and 1, which leaves the content at
    // columns 1 to 3 and rows 2 to 4, that is 3 x 3. The border alternates between pure white and
    // 0xFCFEFF.
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 6; ++x)
            if (x < 1 || x > 3 || y < 2) pvtest::Rohwertsetzen(bild.b->Bildgworld, x, y, (x + y) % 2 ? 0xFFFFFF : 0xFCFEFF);
    Aktion aktion(47);
    // Exactly as much as the border needs: 0xFC is 3 below 0xFF. With a smaller tolerance the
    // off-white border pixels would count as content.
    aktion.a->Ganz[40] = 3;
    aktion.a->Farbe1setzen(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    ASSERT_TRUE(Los(bild.b, aktion.a));
    EXPECT_EQ(bild.b->Bildbreite, 3);
    EXPECT_EQ(bild.b->Bildhoehe, 3);
    EXPECT_EQ(bild.at(0, 0) & 0xFFFFFF, Ort(1, 2) & 0xFFFFFF);
}

// The unsharp-mask action gives what the Unsharp Mask command gives with
// the same radius, amount and threshold (its defaults 6 pixels, 50 %, 0, and
// others); a threshold leaves a faint edge as it was and sharpens a strong one.
TEST_F(Aktionen, UnsharpMaskActionSharpensLikeTheCommand) {
    // A faint step at x = 15 (10 levels), a strong one at x = 30.
    auto kante = [](SInt32 x, SInt32) { return x < 15 ? 0x404040u : x < 30 ? 0x4A4A4Au : 0xC0C0C0u; };
    // Radius in pixels, amount in percent, threshold in levels.
    struct Fall {
        double radius, staerke, schwelle;
    };
    for (const Fall& f : {Fall{6, 50, 0}, Fall{2, 120, 0}, Fall{3, 80, 30}}) {
        SCOPED_TRACE(std::to_string(f.radius) + " px, " + std::to_string(f.staerke) + " %, threshold " +
                     std::to_string(f.schwelle));
        Bild bild(60, 8);
        Bild vergleich(60, 8);
        // Both images get the same edges over the place pattern, so any difference later on comes
        // from the two ways of calling the filter.
        for (Bild* b : {&bild, &vergleich})
            for (SInt32 y = 0; y < 8; ++y)
                for (SInt32 x = 0; x < 60; ++x) pvtest::Rohwertsetzen(b->b->Bildgworld, x, y, kante(x, y));
        Aktion aktion(37);
        // The record keeps these parameters as fixed-point numbers in its integer fields; plain
        // integers would be read as tiny fractions.
        aktion.a->Ganz[40] = Realalsfix(f.radius), aktion.a->Ganz[41] = Realalsfix(f.staerke),
        aktion.a->Ganz[42] = Realalsfix(f.schwelle);
        ASSERT_TRUE(Los(bild.b, aktion.a));
        // The direct call takes the radius in hundredths of a pixel, so 6 pixels are passed as
        // 600, while amount and threshold go in unscaled.
        ASSERT_EQ(Truecolorunsharpmask(vergleich.b->Bildgworld, f.radius * 100, f.staerke, f.schwelle), noErr);
        // Column 27 is three pixels left of the strong step and was a flat 0x4A; a changed value
        // shows that the sharpening reached it. Column 14, checked next, is the last one before
        // the faint step, whose 10 levels lie under the threshold of 30.
        EXPECT_NE(bild.at(27, 4) & 0xFF, 0x4Au);  // beside the strong step
        // The faint step: sharpened without a threshold, untouched with one.
        if (f.schwelle > 0)
            EXPECT_EQ(bild.at(14, 4) & 0xFF, 0x40u);
        else
            EXPECT_NE(bild.at(14, 4) & 0xFF, 0x40u);
        // Compares a whole row, so the flat parts and both steps must agree. The column is printed
        // with a failure.
        for (SInt32 x = 0; x < 60; ++x) EXPECT_EQ(bild.at(x, 4) & 0xFFFFFF, vergleich.at(x, 4) & 0xFFFFFF) << x;
    }
}

// The curves-file action: a curves file is read and applied; a file of
// another version leaves the image alone and does not apply the curves left
// from an earlier use.
TEST_F(Aktionen, CurvesFileActionAppliesOnlyACurvesFile) {
    pvtest::FileSandbox sandbox;
    Kurverec gemerkt[4];
    // The curves are global and this test overwrites them; they are copied here and put back at
    // the end.
    std::copy(G_curvesarr, G_curvesarr + 4, gemerkt);
    // Writes a curves file of the given version into the sandbox and returns its spec. The head
    // holds two 16-bit numbers, high byte first: the version and the count of 4 curves.
    auto datei = [&](const char* name, UInt8 version) {
        const std::string pfad = sandbox.Path(std::string("work/") + name);
        // Four curves: master, red inverted, green and blue straight.
        std::string b = {0, char(version), 0, 4};
        // A curve is a 16-bit point count and two 16-bit numbers per point: 2 + 2 x 4 = 10 bytes
        // for two points. The length is given explicitly, because the bytes contain zeros and a
        // string built from the bare literal would end at the first one.
        const std::string gerade = std::string("\0\2\0\0\0\0\0\xff\0\xff", 10);
        b += gerade;
        b += std::string("\0\2\0\xff\0\0\0\0\0\xff", 10);
        b += gerade + gerade;
        pvtest::FileSandbox::Write(pfad, b);
        FSSpec spec{};
        EXPECT_EQ(pv::files::PathToSpec(pfad, spec), noErr);
        return spec;
    };
    struct Fall {
        const char* name;
        UInt8 version;
        bool angewendet;
    };
    for (const Fall& f : {Fall{"curves.acv", 1, true}, Fall{"other.acv", 2, false}}) {
        SCOPED_TRACE(f.name);
        // The curves left from before: blue inverted.
        Kurvenzuruecksetzen();
        // Index 3 is blue, after master, red and green. If the action used these curves, blue
        // would come out inverted: in the first case that would mean the file was not loaded, in
        // the second that a refused file still changed the image.
        G_curvesarr[3].punkte[0] = Kurvenpunkt{255, 0};
        G_curvesarr[3].punkte[1] = Kurvenpunkt{0, 255};
        AliasHandle alias = nullptr;
        ASSERT_EQ(Newaliasfuerfile(datei(f.name, f.version), alias), noErr);
        Aktion aktion(63);
        const Size n = GetHandleSize(reinterpret_cast<Handle>(alias));
        // Guards the copy into the record's fixed byte area; a longer alias stops the test before
        // anything is written past its end.
        ASSERT_LE(n, Size(aktion.a->Bytebereich.size()));
        std::memcpy(aktion.a->Bytebereich.data(), *alias, std::size_t(n));
        // The alias length belongs at byte 120 of the record. The integer fields start at byte 48
        // with 4 bytes each, which gives index 72 / 4 = 18.
        aktion.a->Ganz[(120 - 48) / 4] = SInt32(n);
        // The record now holds its own copy of the alias bytes, so the handle can go before the
        // action runs.
        DisposeHandle(reinterpret_cast<Handle>(alias));
        Bild bild(4, 3);
        const UInt32 vorher = bild.at(2, 1);
        Los(bild.b, aktion.a);
        const UInt32 nachher = bild.at(2, 1);
        if (f.angewendet) {
            // The pixel starts as Ort(2, 1), red 0x02 and blue 0x5A; red must become 0xFD while
            // blue stays.
            EXPECT_EQ((nachher >> 16) & 0xFF, 255 - ((vorher >> 16) & 0xFF)) << "red inverted by the file";
            EXPECT_EQ(nachher & 0xFF, vorher & 0xFF) << "blue as the file wants it";
        } else {
            EXPECT_EQ(nachher & 0xFFFFFF, vorher & 0xFFFFFF) << "the image is left alone";
        }
    }
    std::copy(gemerkt, gemerkt + 4, G_curvesarr);
}

// When proportional, the smaller of the two side factors decides: 1000 x 500 into 640 x 400 has
// 0.64 and 0.8, giving 640 x 320. With ausrichten an upright image is measured against the turned
// box: 50 x 100 into 400 x 640 has 8 and 6.4, giving 320 x 640; unturned it has 12.8 and 4, giving
// 200 x 400.
TEST_F(Aktionen, ScaleIntoABox) {
    struct Fall {
        const char* name;
        SInt32 w, h, boxw, boxh;
        bool proportional, vergroessern, ausrichten;
        SInt32 ew, eh;
    };
    const Fall faelle[] = {
        {"fits, not enlarged", 100, 50, 640, 400, true, false, false, 100, 50},
        {"larger, proportional", 1000, 500, 640, 400, true, false, false, 640, 320},
        {"larger, each side at most the box", 1000, 100, 640, 400, false, false, false, 640, 100},
        {"enlarged proportionally stays inside the box", 100, 50, 640, 400, true, true, false, 640, 320},
        {"enlarged to the box", 100, 50, 640, 400, false, true, false, 640, 400},
        {"upright image turns the box", 50, 100, 640, 400, true, true, true, 320, 640},
        {"upright image without turning", 50, 100, 640, 400, true, true, false, 200, 400},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bild bild(f.w, f.h);
        Aktion aktion(10);
        // Box width and height, the proportional switch, the switch that permits enlarging, and
        // the one that turns the box for upright images sit in fields far apart from each other.
        aktion.a->Ganz[12] = f.boxw, aktion.a->Ganz[13] = f.boxh;
        aktion.a->Ganz[14] = f.proportional, aktion.a->Ganz[36] = f.vergroessern;
        aktion.a->Ganz[40] = f.ausrichten;
        EXPECT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(bild.b->Bildbreite, f.ew);
        EXPECT_EQ(bild.b->Bildhoehe, f.eh);
        EXPECT_EQ(weitermachen_, 1);
    }
}

TEST_F(Aktionen, ImagesLargeEnoughOrSquareStayUnchanged) {
    struct Fall {
        SInt16 art;
        std::function<void(Aktionrec*)> setzen;
    };
    const Fall faelle[] = {
        {19, [](Aktionrec* a) { a->Ganz[40] = 4, a->Ganz[41] = 3; }},
        {20, [](Aktionrec* a) { a->Ganz[12] = 4, a->Ganz[13] = 3; }},
        {58, [](Aktionrec*) {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.art);
        // Kind 58 leaves only a square alone, so it gets 3 x 3. The others get 4 x 3, exactly the
        // limit set in their record, which tests the boundary itself.
        Bild bild(f.art == 58 ? 3 : 4, 3);
        const GWorldPtr vorher = bild.b->Bildgworld;
        Aktion aktion(f.art);
        f.setzen(aktion.a);
        EXPECT_TRUE(Los(bild.b, aktion.a));
        // The same world pointer, not just the same size: an action with nothing to do must
        // neither swap the pixels for a new world nor mark the image as changed.
        EXPECT_EQ(bild.b->Bildgworld, vorher);
        EXPECT_FALSE(bild.b->Bildveraendert);
    }
}

TEST_F(Aktionen, DepthKindsConvert) {
    {
        Bild bild(4, 4);
        Aktion aktion(3);
        aktion.a->Wahl[6] = 2;  // 8-bit grey
        EXPECT_TRUE(Los(bild.b, aktion.a));
        // The depth is kept in the record and in the pixel world, and a conversion must change
        // both.
        EXPECT_EQ(bild.b->Bildtiefe, 8);
        EXPECT_EQ(PrvGetPixelDepth(bild.b->Bildgworld), 8);
    }
    {
        Bild bild(4, 4);
        Aktion aktion(4);
        aktion.a->Wahl[7] = 4;  // 16 bits
        RGBColor vorher[256];
        std::memcpy(vorher, G_palettearr, sizeof vorher);
        // Gives the action's own palette an entry that would show up in the global one if it were
        // left there after the conversion.
        aktion.a->Palettenfarbesetzen(0, RGBColor{1, 2, 3});
        EXPECT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(bild.b->Bildtiefe, 16);
        EXPECT_EQ(std::memcmp(vorher, G_palettearr, sizeof vorher), 0);  // the global palette is put back
    }
}

TEST_F(Aktionen, FillAndAlphaKindsWriteThePixels) {
    {
        Bild bild(4, 4);
        Aktion aktion(42);
        // Left, top, right, bottom with the far edges exclusive: columns 1 and 2 are filled from
        // row 1 on, and the bottom 9 is cut back to the image's 4 rows. Pixel (3, 3) stays, since
        // column 3 lies outside.
        aktion.a->Zahl[0] = 1, aktion.a->Zahl[1] = 1;
        aktion.a->Zahl[2] = 3, aktion.a->Zahl[3] = 9;  // clipped at the bottom
        aktion.a->Farbe1setzen(RGBColor{0x1111, 0x2222, 0x3333});
        ASSERT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(bild.at(1, 1) & 0xFFFFFF, 0x112233u);
        EXPECT_EQ(bild.at(2, 3) & 0xFFFFFF, 0x112233u);
        EXPECT_EQ(bild.at(0, 1), Ort(0, 1));
        EXPECT_EQ(bild.at(3, 3), Ort(3, 3));
    }
    {
        Bild bild(4, 4);  // relative: the right half
        Aktion aktion(42);
        // Switches to edges in percent of the image, in fixed point, in the order left, top,
        // right, bottom from Ganz[41] on. 50 % of 4 columns starts the fill at column 2. The
        // colour was left at zero, hence black.
        aktion.a->Ganz[40] = 1;
        aktion.a->Ganz[41] = Realalsfix(50.0), aktion.a->Ganz[43] = Realalsfix(100.0);
        aktion.a->Ganz[42] = Realalsfix(0.0), aktion.a->Ganz[44] = Realalsfix(100.0);
        ASSERT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(bild.at(2, 0) & 0xFFFFFF, 0u);
        EXPECT_EQ(bild.at(1, 3), Ort(1, 3));
    }
    {
        Bild bild(2, 1);
        Aktion aktion(61);
        aktion.a->Ganz[40] = 0x180;  // the low byte
        ASSERT_TRUE(Los(bild.b, aktion.a));
        ASSERT_NE(bild.b->Alphagworld, nullptr);
        // 0x180 is reduced to 0x80. The alpha world holds the inverse of the opacity, so 255 - 128
        // = 127 is expected; in the same way 0 stands for opaque and 255 for transparent in the
        // next block.
        EXPECT_EQ(pvtest::Rohwert(bild.b->Alphagworld, 1, 0), 255u - 0x80u);
    }
    {
        Bild bild(2, 1);
        pvtest::Rohwertsetzen(bild.b->Bildgworld, 0, 0, 0x00FFFFFF);
        Aktion aktion(62);  // white opaque, everything else transparent
        ASSERT_TRUE(Los(bild.b, aktion.a));
        ASSERT_NE(bild.b->Alphagworld, nullptr);
        EXPECT_EQ(pvtest::Rohwert(bild.b->Alphagworld, 0, 0), 0u);
        EXPECT_EQ(pvtest::Rohwert(bild.b->Alphagworld, 1, 0), 255u);
    }
}

// The replace-colour action takes its tolerance: the search colour and
// colours near it become the replacement, colours farther off stay.
TEST_F(Aktionen, ReplaceColourActionReplacesWithinItsTolerance) {
    // The second colour is 7 levels off in red and 5 in green, inside a tolerance of 10 but not of
    // 0. The third is 50 levels off in red and stays in both passes.
    const UInt32 werte[3] = {0xC80000, 0xCF0500, 0x960000};
    for (const SInt32 toleranz : {0, 10}) {
        SCOPED_TRACE(toleranz);
        Bild bild(3, 1);
        for (SInt32 x = 0; x < 3; ++x) pvtest::Rohwertsetzen(bild.b->Bildgworld, x, 0, werte[x]);
        Aktion aktion(45);
        aktion.a->Farbe1setzen(RGBColor{0xC8C8, 0, 0});
        aktion.a->Farbe2setzen(RGBColor{0, 0, 0xFFFF});
        aktion.a->Ganz[40] = toleranz;
        ASSERT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(bild.at(0, 0) & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(bild.at(1, 0) & 0xFFFFFF, toleranz > 0 ? 0x0000FFu : 0xCF0500u);
        EXPECT_EQ(bild.at(2, 0) & 0xFFFFFF, 0x960000u);
    }
}

// ---- The batch step

TEST_F(Aktionen, ConditionTestsOnlyWhatIsEnabled) {
    struct Fall {
        const char* name;
        std::function<void(Aktionrec*)> setzen;
        UInt8 erwartet;
    };
    // Each test has its own switch and an inclusive range: Zahl[4] for the depth, Wahl[2] for the
    // width, Ganz[15] for the height. Ganz[46] turns on the orientation test and Ganz[47] chooses
    // portrait. The image is 4 x 2 and 32 bits deep, so it counts as landscape.
    const Fall faelle[] = {
        {"no test enabled", [](Aktionrec*) {}, 1},
        {"depth inside", [](Aktionrec* a) { a->Zahl[4] = 1, a->Ganz[40] = 24, a->Ganz[41] = 32; }, 1},
        {"depth outside", [](Aktionrec* a) { a->Zahl[4] = 1, a->Ganz[40] = 1, a->Ganz[41] = 8; }, 0},
        {"width outside", [](Aktionrec* a) { a->Wahl[2] = 1, a->Ganz[42] = 5, a->Ganz[43] = 9; }, 0},
        {"height inside, bounds inclusive", [](Aktionrec* a) { a->Ganz[15] = 1, a->Ganz[44] = 2, a->Ganz[45] = 2; }, 1},
        {"landscape wanted", [](Aktionrec* a) { a->Ganz[46] = 1; }, 1},
        {"portrait wanted", [](Aktionrec* a) { a->Ganz[46] = 1, a->Ganz[47] = 1; }, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bild bild(4, 2);
        Aktion aktion(18);
        f.setzen(aktion.a);
        // Must be set for each case, because a condition that has become false would stay so for
        // the rest of the table.
        bedingung_ = 1;
        EXPECT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(bedingung_, f.erwartet);
        // A condition that is not met only clears bedingung_; the file itself is neither skipped
        // nor failed.
        EXPECT_EQ(weitermachen_, 1);
    }
    // A condition already false stays false.
    Bild bild(4, 2);
    Aktion aktion(18);
    // The record enables no test and would by itself leave a true condition true; the 0 has to
    // survive that.
    bedingung_ = 0;
    Los(bild.b, aktion.a);
    EXPECT_EQ(bedingung_, 0);
}

TEST_F(Aktionen, ConditionOnTheFileSizeReadsTheSource) {
    pvtest::FileSandbox sandbox;
    const std::string pfad = sandbox.Path("work/big.jpg");
    // 3172 bytes, a little over 3 K. The limits compare whole K with the rest dropped: 3 passes
    // both as "at least" and as "at most", while "at least 4" and "at most 2" fail.
    pvtest::FileSandbox::Write(pfad, std::string(3 * 1024 + 100, 'x'));
    quelle_ = pvtest::FileSandbox::Spec(pfad);
    for (const auto& [hoechstens, grenze, erwartet] : {std::tuple{0, 3, 1}, std::tuple{0, 4, 0}, std::tuple{1, 3, 1},
                                                       std::tuple{1, 2, 0}}) {
        Bild bild(2, 2);
        Aktion aktion(18);
        // Turns on the size test. Ganz[48] then chooses between at least (0) and at most (1), and
        // Ganz[49] is the limit.
        aktion.a->Merkbytesetzen(1);
        aktion.a->Ganz[48] = hoechstens, aktion.a->Ganz[49] = grenze;
        bedingung_ = 1;
        Los(bild.b, aktion.a);
        EXPECT_EQ(bedingung_, erwartet) << hoechstens << " " << grenze;
    }
}

TEST_F(Aktionen, TargetNameText) {
    struct Fall {
        const char* name;
        const char* text;
        SInt32 davor;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {"photo.jpg", "new_", 1, "new_photo.jpg"},
        {"photo.jpg", "_small", 0, "photo_small.jpg"},
        {"photo", "_small", 0, "photo_small"},
        {"photo", "new_", 1, "new_photo"},
        {"photo.jpg", "", 1, "photo.jpg"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.erwartet);
        Bild bild(2, 2);
        Aktion aktion(49);
        aktion.a->Textsetzen(Str255(f.text));
        // 1 puts the text before the name, 0 puts it after the stem and before the extension.
        aktion.a->Ganz[40] = f.davor;
        zielname_.assign(f.name);
        EXPECT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(zielname_.str(), f.erwartet);
        // The action alters only the name of the target, so the image must not count as changed.
        EXPECT_FALSE(bild.b->Bildveraendert);
    }
    // A name at the length limit keeps its extension.
    Str255 lang(std::string(250, 'a') + ".jpg");
    EXPECT_EQ(lang.length(), 254);
    // 254 characters and a 7-character suffix would make 261, over the 255 that the string can
    // hold. The suffix is shortened, not the extension: one character of it fits, and ".jpg"
    // begins at index 251.
    pv::batch::detail::Zielnametextergaenzen(lang, Str255("_suffix"), false);
    EXPECT_EQ(lang.length(), 255);
    EXPECT_EQ(lang.str().substr(251), ".jpg");
}

TEST_F(Aktionen, SkipByNameAndOddPagesClearKeepGoing) {
    struct Fall {
        const char* name;
        SInt16 art;
        const char* text;
        SInt32 seite, seiten;
        UInt8 erwartet;
    };
    const Fall faelle[] = {
        {"text in the name", 50, "oto", 0, 0, 0},
        {"text not in the name", 50, "xyz", 0, 0, 1},
        {"empty text tests nothing", 50, "", 0, 0, 1},
        {"odd page", 54, "", 1, 3, 0},
        {"even page", 54, "", 2, 3, 1},
        {"single page", 54, "", 1, 1, 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bild bild(2, 2);
        // Pages count from 1. An odd page is skipped only in a document of several pages, so page
        // 1 of 1 is kept.
        bild.b->Seitenindex = f.seite, bild.b->Seitenanzahl = f.seiten;
        Aktion aktion(f.art);
        aktion.a->Textsetzen(Str255(f.text));
        weitermachen_ = 1;
        // Reset so that the zero checked below belongs to this case.
        mf_.Laufschrittfehler = 0;
        EXPECT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(weitermachen_, f.erwartet);
        EXPECT_EQ(mf_.Laufschrittfehler, 0);  // skipping is not a failure
        EXPECT_TRUE(Meldung().empty());
    }
}

TEST_F(Aktionen, TargetFormatChangesTheRunsTargetAndTheName) {
    SInt16 transfer[kSaveformatCount + 1];
    // The popup table and the JPEG extension are global settings; both are saved here and restored
    // at the end of the test.
    std::memcpy(transfer, G_savefiltertransferarr, sizeof transfer);
    Handle jpg = G_sicherneigeneendungarr[kJpegcode];
    G_sicherneigeneendungarr[kJpegcode] = pv::prefs::NewStringHandle(Str255("jpg"));
    // With the table cleared, position 5 is the one place where JPEG can be found, so the expected
    // 5 cannot come from an earlier entry.
    std::fill(std::begin(G_savefiltertransferarr), std::end(G_savefiltertransferarr), SInt16(0));
    G_savefiltertransferarr[5] = kJpegcode;  // JPEG at popup position 5

    // Only what follows the last dot is replaced, so "my.photo.tiff" keeps its first dot, and a
    // name without an extension gets one.
    for (const auto& [name, erwartet] : {std::pair{"photo.tif", "photo.jpg"}, std::pair{"photo", "photo.jpg"},
                                         std::pair{"my.photo.tiff", "my.photo.jpg"}}) {
        Bild bild(2, 2);
        Aktion aktion(52);
        aktion.a->Ganz[40] = 11;
        zielname_.assign(name);
        // The starting values differ from the expected ones, so each field must really be written:
        // 2 becomes 5 for the format choice and for the popup position, and 1 becomes 0 for the
        // flag.
        mf_.Ziel.Formatwahl = 2;
        zielposition_ = 2;
        eigenesformat_ = 1;
        EXPECT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(zielname_.str(), erwartet);
        EXPECT_EQ(mf_.Ziel.Formatwahl, 5);
        EXPECT_EQ(zielposition_, 5);
        EXPECT_EQ(eigenesformat_, 0);
        EXPECT_EQ(bild.b->Formatcode, FourCC("JPEG"));
    }
    // Disposes of the test's own handle before the saved one takes its place in the table;
    // afterwards nothing would point to it any more.
    DisposeHandle(G_sicherneigeneendungarr[kJpegcode]);
    G_sicherneigeneendungarr[kJpegcode] = jpg;
    std::memcpy(G_savefiltertransferarr, transfer, sizeof transfer);
}

TEST_F(Aktionen, MarkersAndNothingLeaveImageAndStepAlone) {
    for (SInt16 art = 26; art <= 30; ++art) {
        SCOPED_TRACE(art);
        Bild bild(3, 2);
        const GWorldPtr vorher = bild.b->Bildgworld;
        Aktion aktion(art);
        // Both start as true, so an action of these kinds that cleared one of them would be
        // noticed.
        bedingung_ = 1, weitermachen_ = 1;
        EXPECT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(bild.b->Bildgworld, vorher);
        EXPECT_EQ(bild.at(2, 1), Ort(2, 1));
        EXPECT_FALSE(bild.b->Bildveraendert);
        EXPECT_EQ(bedingung_, 1);
        EXPECT_EQ(weitermachen_, 1);
        EXPECT_EQ(zielname_.str(), "photo.jpg");
    }
}

TEST_F(Aktionen, RecordFieldKinds) {
    // One image serves all the kinds here, as each of them touches other fields.
    Bild bild(2, 2);
    {
        Aktion aktion(16);
        // Ganz[37] switches transparency on and Ganz[38] is the colour index.
        aktion.a->Ganz[37] = 1, aktion.a->Ganz[38] = 7;
        Los(bild.b, aktion.a);
        EXPECT_TRUE(bild.b->Transparenzaktiv);
        EXPECT_EQ(bild.b->Transparenzindex, 7);
    }
    {
        Aktion aktion(17);
        aktion.a->Textsetzen(Str255("caf\x8E"));  // Mac Roman e acute
        Los(bild.b, aktion.a);
        ASSERT_NE(bild.b->Kommentarhdl, nullptr);
        // The comment is stored as UTF-8, so the one Mac Roman byte becomes two. The handle's size
        // is the length, 5 bytes here, and no zero byte ends the text.
        EXPECT_EQ(std::string(*bild.b->Kommentarhdl, std::size_t(GetHandleSize(bild.b->Kommentarhdl))),
                  "caf\xC3\xA9");
    }
    {
        Aktion aktion(41);
        aktion.a->Textsetzen(Str255(""));
        std::memcpy(aktion.a->Bytebereich.data(), "ABCD", 4);
        Los(bild.b, aktion.a);
        EXPECT_EQ(G_origingParameterPtr->Savecreatorkind, 2);
        EXPECT_EQ(G_origingParameterPtr->Savecreator, FourCC("ABCD"));
    }
    // One check at the end is enough: nothing in between sets the flag back to 1, so a failure of
    // any of the actions would still show.
    EXPECT_EQ(weitermachen_, 1);
}

// With a run record the action only notes the source for later deletion and leaves the file in
// place; without one it deletes the file at once. The order of the calls matters, because the last
// one removes the file that the earlier checks rely on.
TEST_F(Aktionen, DeletingTheSourceWaitsForTheSaveInABatchStep) {
    pvtest::FileSandbox sandbox;
    const std::string pfad = sandbox.Path("work/source.jpg");
    pvtest::FileSandbox::Write(pfad, "data");
    quelle_ = pvtest::FileSandbox::Spec(pfad);
    Bild bild(2, 2);
    Aktion aktion(32);

    letztes_ = 0;  // not the last frame: nothing
    Los(bild.b, aktion.a);
    FSSpec vorgemerkt;
    EXPECT_FALSE(pv::batch::Quelleloeschenvorgemerkt(vorgemerkt));

    letztes_ = 1;
    Los(bild.b, aktion.a);
    EXPECT_TRUE(pvtest::FileSandbox::Exists(pfad));
    ASSERT_TRUE(pv::batch::Quelleloeschenvorgemerkt(vorgemerkt));
    EXPECT_EQ(vorgemerkt.name.str(), "source.jpg");
    EXPECT_FALSE(pv::batch::Quelleloeschenvorgemerkt(vorgemerkt));  // taken once

    Los(bild.b, aktion.a, false);  // an open image: at once
    EXPECT_FALSE(pvtest::FileSandbox::Exists(pfad));
    EXPECT_EQ(weitermachen_, 1);
}

// A text stamp with its box (flag bit 0 of the style block at 252) in the
// box colour, offset by the box's inset.
TEST_F(Aktionen, TextStampDrawsItsBox) {
    Bild bild(60, 30);
    Aktion aktion(40);
    aktion.a->Textsetzen(Str255("Hi"));
    aktion.a->Ganz[41] = 12;
    aktion.a->Farbe1setzen({0, 0, 0});
    aktion.a->Farbe3setzen({0xFFFF, 0, 0});
    std::vector<SInt32> stil(63, 0);
    // kStilflags is a byte offset in the style block, while the list holds 4-byte fields starting
    // at byte 4; hence the subtraction and the division. The value 1 sets bit 0.
    stil[(kStilflags - 4) / 4] = 1;
    aktion.a->Infofeldersetzen(stil);
    EXPECT_TRUE(Los(bild.b, aktion.a));
    // The box begins 3 pixels in from the corner: (3, 3) already has the box colour, and (2, 2)
    // still holds its place value.
    EXPECT_EQ(bild.at(3, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(bild.at(2, 2), Ort(2, 2));
}

// The stamp "name without extension" of a file whose name has no short Mac
// Roman form shows the whole name's stem, not a piece of its stand-in: the
// stamped pixels equal a stamp of the expected text.
TEST_F(Aktionen, TextStampOfTheNameWithoutExtensionTakesTheWholeName) {
    pvtest::FileSandbox sandbox;
    std::string lang = "Sommerferien am Meer mit der ganzen Familie und den Nachbarn 2024";
    struct Fall {
        std::string datei, stamm;
    };
    const Fall faelle[] = {
        {lang + ".jpg", lang},                                                    // 68 bytes: too long
        {"\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x9C.png", "\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x9C"},  // no Mac Roman form
        {"Caf\xC3\xA9 " + lang + ".tif", "Caf\x8E " + lang},                      // stem in Mac Roman
        {"short.name.png", "short.name"},                                         // no stand-in
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.datei);
        const std::string pfad = sandbox.Path("work/" + f.datei);
        pvtest::FileSandbox::Write(pfad, "x");
        quelle_ = pvtest::FileSandbox::Spec(pfad);
        Aktion aktion(40);
        aktion.a->Ganz[41] = 10;
        // Selects the name without extension as the stamp's text.
        aktion.a->Ganz[42] = 3;
        aktion.a->Farbe1setzen({0, 0, 0});
        // Three equal images: one stamped by the action, one with the expected stem, and one with
        // the stem taken from the short name in the spec.
        Bild bild(400, 20), erwartet(400, 20), standin(400, 20);
        EXPECT_TRUE(Los(bild.b, aktion.a));
        // Place, size, style and colours are those of the action, so a differing pixel can only
        // come from a different text.
        ASSERT_EQ(Texteinsetzen(erwartet.b, Stempelplatz{aktion.a->Ganz[31], aktion.a->Ganz[32], aktion.a->Ganz[33]},
                                10, Str255(f.stamm), aktion.a->Infofeldliste(), {0, 0, 0}, aktion.a->Farbe3()),
                  noErr);
        // Splitting works in place and cuts the extension off its first argument, so it gets a
        // copy and quelle_ keeps its name.
        Str255 stueck(quelle_.name), endung;
        Nameextensionsplitten(stueck, endung);
        Texteinsetzen(standin.b, Stempelplatz{aktion.a->Ganz[31], aktion.a->Ganz[32], aktion.a->Ganz[33]}, 10,
                      stueck, aktion.a->Infofeldliste(), {0, 0, 0}, aktion.a->Farbe3());
        // Differences are counted and checked once, so that a wrong text gives a single failure
        // instead of one for each of up to 8000 pixels.
        int anders = 0, andersalsstueck = 0;
        for (SInt32 y = 0; y < 20; ++y)
            for (SInt32 x = 0; x < 400; ++x) {
                anders += bild.at(x, y) != erwartet.at(x, y);
                andersalsstueck += standin.at(x, y) != erwartet.at(x, y);
            }
        EXPECT_EQ(anders, 0);
        if (quelle_.name.view().find('#') != std::string_view::npos) EXPECT_GT(andersalsstueck, 0);
    }
}

// ---- Failures

// An operation that refuses the image (unskew without handles that span a
// quadrilateral) fails the file with its reason; the image stays as it was.
TEST_F(Aktionen, RefusedOperationFailsTheFileAndTheRunGoesOn) {
    // The failure must look the same for a batch step and for an open image, except that without a
    // run record there is no error count to raise.
    for (bool mitLauf : {true, false}) {
        SCOPED_TRACE(mitLauf);
        Bild bild(3, 2);
        Aktion aktion(64);
        weitermachen_ = 1;
        mf_.Laufschrittfehler = 0;
        // Without this the second pass would find the message of the first and succeed even if its
        // own were absent.
        pv::alerts::SetParamTexts(Str255(), Str255(), Str255(), Str255());
        EXPECT_TRUE(Los(bild.b, aktion.a, mitLauf));
        EXPECT_EQ(weitermachen_, 0);
        if (mitLauf) EXPECT_EQ(mf_.Laufschrittfehler, 1);
        EXPECT_FALSE(bild.b->Bildveraendert);
        EXPECT_NE(Meldung().find("unskew handles"), std::string::npos) << Meldung();
    }
}

// The white balance action: the action's colour becomes white, each
// channel scaled by its own reference; alpha stays.
TEST_F(Aktionen, WhiteBalanceActionScalesEachChannel) {
    Bild bild(3, 2);
    std::vector<UInt32> vorher;
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 3; ++x) vorher.push_back(bild.at(x, y));
    Aktion aktion(66);
    aktion.a->Ganz[40] = 128;
    aktion.a->Ganz[41] = 255;
    aktion.a->Ganz[42] = 64;
    EXPECT_TRUE(Los(bild.b, aktion.a));
    const UInt32 ref[3] = {128, 255, 64};
    // i walks through the pixels in the same row order in which vorher was filled.
    for (SInt32 y = 0, i = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 3; ++x, ++i) {
            UInt32 erwartet = vorher[std::size_t(i)] & 0xFF000000u;
            for (int k = 0; k < 3; ++k) {
                const UInt32 c = (vorher[std::size_t(i)] >> (16 - 8 * k)) & 0xFF;
                // A channel at or above its reference becomes 255, others are scaled with the
                // fraction dropped. Pixel (2, 1) holds 2, 1, 90: red 2 x 255 / 128 gives 3, green
                // 1 x 255 / 255 gives 1, and blue 90 is over 64 and gives 255.
                erwartet |= (c >= ref[k] ? 255u : c * 255u / ref[k]) << (16 - 8 * k);
            }
            EXPECT_EQ(bild.at(x, y), erwartet) << x << "," << y;
        }
}

// Sepia tones every pixel by its grey level (red at least green at least
// blue); sharpening a uniform area leaves it alone and a pixel brighter
// than its neighbours gets brighter.
TEST_F(Aktionen, SepiaAndSharpeningActionsWorkOnThePixels) {
    {
        Bild bild(3, 2);
        Aktion aktion(67);
        EXPECT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(mf_.Laufschrittfehler, 0);
        for (SInt32 y = 0; y < 2; ++y)
            for (SInt32 x = 0; x < 3; ++x) {
                const UInt32 v = bild.at(x, y);
                const UInt8 r = UInt8(v >> 16), g = UInt8(v >> 8), b = UInt8(v);
                EXPECT_GE(r, g);
                EXPECT_GE(g, b);
                // The originals have blue 0x5A and a red of at most 2, so red above blue can only
                // come from the toning.
                EXPECT_GT(r, b) << "toned, not grey";
            }
    }
    {
        Bild bild(5, 5);
        // A flat 0x40 area with one brighter pixel in the middle. The corner (0, 0) is two pixels
        // away from it and has only equal neighbours, so it must not change.
        for (SInt32 y = 0; y < 5; ++y)
            for (SInt32 x = 0; x < 5; ++x) pvtest::Rohwertsetzen(bild.b->Bildgworld, x, y, x == 2 && y == 2 ? 0x606060 : 0x404040);
        Aktion aktion(25);
        aktion.a->Ganz[40] = 50;
        aktion.a->Ganz[41] = 0;
        EXPECT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(mf_.Laufschrittfehler, 0);
        EXPECT_EQ(bild.at(0, 0) & 0xFFFFFF, 0x404040u);
        EXPECT_GT(UInt8(bild.at(2, 2) >> 16), 0x60);
    }
}

TEST_F(Aktionen, HostileParametersFailTheFileWithoutHarm) {
    struct Fall {
        const char* name;
        SInt16 art;
        std::function<void(Aktionrec*)> setzen;
    };
    // Some cases set nothing, because the zeroed record is itself the bad input. The huge
    // rectangle spans from INT32_MIN to INT32_MAX, a width that does not fit in 32 bits, so it has
    // to be refused without trusting a plain subtraction. A factor of 30000 would make the 4
    // columns 120000.
    const Fall faelle[] = {
        {"scale factor 0", 1, [](Aktionrec*) {}},
        {"scale factor negative", 1, [](Aktionrec* a) { a->Reell[0] = Realalsfix(-2.0), a->Reell[1] = Realalsfix(1.0); }},
        {"scale to a giant size", 1, [](Aktionrec* a) { a->Reell[0] = Realalsfix(30000.0), a->Reell[1] = Realalsfix(1.0); }},
        {"scale in an unknown unit", 1, [](Aktionrec* a) { a->Zahl[5] = 9, a->Reell[0] = Realalsfix(1.0), a->Reell[1] = Realalsfix(1.0); }},
        {"box of no size", 10, [](Aktionrec* a) { a->Ganz[12] = 0, a->Ganz[13] = 400; }},
        {"pixel count 0", 38, [](Aktionrec*) {}},
        {"rectangle inverted", 31, [](Aktionrec* a) { a->Ganz[40] = 5, a->Ganz[41] = 1, a->Ganz[43] = 2; }},
        {"rectangle huge", 31, [](Aktionrec* a) { a->Ganz[40] = INT32_MIN, a->Ganz[41] = INT32_MAX, a->Ganz[43] = 2; }},
        {"minimum canvas over the limit", 19, [](Aktionrec* a) { a->Ganz[40] = 100000, a->Ganz[41] = 2; }},
        {"canvas over the limit", 46, [](Aktionrec* a) { a->Ganz[40] = 64001, a->Ganz[41] = 100; }},
        {"canvas anchor unknown", 46, [](Aktionrec* a) { a->Ganz[40] = 10, a->Ganz[41] = 10, a->Ganz[42] = 9; }},
        {"crop limit 0", 20, [](Aktionrec*) {}},
        {"depth choice unknown", 3, [](Aktionrec* a) { a->Wahl[6] = 40; }},
        {"palette depth choice unknown", 4, [](Aktionrec* a) { a->Wahl[7] = -1; }},
        {"rotation choice unknown", 6, [](Aktionrec* a) { a->Wahl[10] = 7; }},
        {"resolution 0", 2, [](Aktionrec*) {}},
        {"save format unknown", 52, [](Aktionrec* a) { a->Ganz[40] = 999; }},
        {"kind unknown", 200, [](Aktionrec*) {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bild bild(4, 3);
        const GWorldPtr vorher = bild.b->Bildgworld;
        Aktion aktion(f.art);
        f.setzen(aktion.a);
        weitermachen_ = 1;
        mf_.Laufschrittfehler = 0;
        pv::alerts::SetParamTexts(Str255(), Str255(), Str255(), Str255());
        // True although the file fails: bad parameters cost this file, and the run may go on with
        // the next.
        EXPECT_TRUE(Los(bild.b, aktion.a));
        EXPECT_EQ(weitermachen_, 0);
        EXPECT_EQ(mf_.Laufschrittfehler, 1);
        // The identical world and the old size show that the refusal came before anything was
        // replaced.
        EXPECT_EQ(bild.b->Bildgworld, vorher);
        EXPECT_EQ(bild.b->Bildbreite, 4);
        EXPECT_EQ(bild.b->Bildhoehe, 3);
        EXPECT_NE(Meldung().find("could not be carried out"), std::string::npos) << Meldung();
    }
    // No record at all is refused as a whole.
    Bild bild(4, 3);
    weitermachen_ = 1;
    // The missing record ends the work on this file but not the run, just as a bad parameter does.
    EXPECT_TRUE(Los(bild.b, nullptr));
    EXPECT_EQ(weitermachen_, 0);
}

// The counterpart to the refusals above: here the return value is false, which stops the whole
// run, while the file is still marked as failed and counted.
TEST_F(Aktionen, FailedOperationOfACountingKindEndsTheRun) {
    Bild bild(4, 3);
    Aktion aktion(0);
    // Cuts 2 columns on the left and 2 on the right of an image 4 wide, so 4 - 2 - 2 = 0 remain.
    aktion.a->Zahl[0] = -2, aktion.a->Zahl[2] = -2;  // no width left
    weitermachen_ = 1;
    EXPECT_FALSE(Los(bild.b, aktion.a));
    EXPECT_EQ(weitermachen_, 0);
    EXPECT_EQ(mf_.Laufschrittfehler, 1);
    EXPECT_EQ(bild.b->Bildbreite, 4);
}

TEST_F(Aktionen, EveryActionStartsBlackOnWhite) {
    Bild bild(2, 2);
    bild.b->Vordergrundfarbe = RGBColor{1, 2, 3};
    bild.b->Hintergrundfarbe = RGBColor{4, 5, 6};
    // A kind that leaves the pixels alone, so a change of the colours comes from the common start
    // of an action and not from the kind itself.
    Aktion aktion(26);
    Los(bild.b, aktion.a);
    // Joined by OR the channels give 0 only if all three are 0; joined by AND, below, they give
    // 0xFFFF only if all three are full.
    EXPECT_EQ(bild.b->Vordergrundfarbe.red | bild.b->Vordergrundfarbe.green | bild.b->Vordergrundfarbe.blue, 0);
    EXPECT_EQ(bild.b->Hintergrundfarbe.red & bild.b->Hintergrundfarbe.green & bild.b->Hintergrundfarbe.blue, 0xFFFF);
}

}  // namespace
