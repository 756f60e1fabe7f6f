// The JPEG, JPEG 2000 and lossless-copy options dialogs driven through the
// headless dialog driver: the compressed preview shows what the JPEG writer
// and an independent decoder make of the visible part, the size estimate
// agrees with the file then written, every control lands in the settings it
// belongs to, without an image nothing that needs pixels is offered, and
// Cancel leaves everything as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../processing/raw_pixels.h"
#include "../support/external_tools.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/JpegSaveOptions.h"
#include "formats/core/JpegSaveOptionsDetail.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "foundation/dialog_test_support.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "support/slider_dialogs.h"

namespace {

using pv::formats::detail::Jpegdialogereignis;
using pv::formats::detail::Jpegzustand;
using pv::formats::detail::ScopedJpegdialogbeobachter;

// A picture JPEG changes visibly at low quality: smooth gradients under
// sharp edges and a little noise.
UInt32 Musterpixel(SInt32 x, SInt32 y) {
    // Red climbs from 0 at x = 0 to 255 at x = 299. Wider images wrap: at x = 301, 76755 / 299 is
    // 256, and the mask turns that into 0, so a 320 or 400 pixel image has one more hard edge
    // there.
    const UInt32 r = UInt32((x * 255) / 299) & 0xFF;
    // Cells 7 pixels wide and 5 high alternate between 40 and 220: (0, 0) gives 40, (7, 0) gives
    // 220 and (7, 5) gives 40 again. Green is never 255, so no pattern pixel is pure white, which
    // lets the tests tell image from empty preview.
    const UInt32 g = UInt32(((x / 7 + y / 5) % 2) ? 220 : 40);
    // Blue rises by 3 per row and wraps at 256. The product modulo 17 adds 0 to 16 on top as the
    // noise.
    const UInt32 b = UInt32((y * 3 + (x * y) % 17) & 0xFF);
    // Alpha is the top byte, then red, green and blue. The round trip test takes its channels
    // apart by the same shifts of 16, 8 and 0.
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Fixture that lets each test change the global settings freely. It copies both settings records
// before touching them and puts them back at the end, and it keeps the images the tests make so
// that a test never has to release one itself.
class JpegSaveOptions : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        // Both copies must be taken before the defaults and zeros below are written, or TearDown
        // would put the test values back instead of the values found.
        prefs_ = *G_origingParameterPtr;
        speicher_ = *G_saveprefsptr;
        Setdefaultsaveprefs(*G_saveprefsptr);
        Parameterrec& p = *G_origingParameterPtr;
        // The optional parts of the dialogs start switched off. A test turns on just the estimate
        // or preview it looks at, so the events it counts come from that part.
        p.Savecalculatejpegsize = 0;
        p.Saveaddjpegpreview = 0;
        p.Savejpeguncheckaftersave = 0;
        p.Savejpegshowalloptions = 0;
        p.Savejpegaskbeforesave = 0;
        p.Savemergeprofileintoimage = 0;
        p.Miscverboseconsole = 0;
        pvtest::FileSandbox::Mkdir(box_.Path("work"));
    }
    void TearDown() override {
        // The images go before the settings are put back and before the base class takes down its
        // environment. The loop variable is a reference to the pointer held in the vector, not a
        // copy of it.
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
        *G_origingParameterPtr = prefs_;
        *G_saveprefsptr = speicher_;
        DialogEngineTest::TearDown();
    }

    // Makes a 32 bit image filled with Musterpixel, so a test can compute the expected pixel at
    // any position instead of storing a reference. The fixture keeps the pointer for TearDown;
    // callers only borrow it.
    Bildrec* Bild(SInt32 w, SInt32 h) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = 32;
        b->Farbmodus = 4;
        b->Aufloesungx = b->Aufloesungy = 72;
        // EXPECT and not ASSERT, because a fatal gtest assertion needs a function that returns
        // void. The same holds for the checks in Schreiben.
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, 32, nullptr), 0);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, y, Musterpixel(x, y));
        bilder_.push_back(b);
        return b;
    }

    std::string Pfad(const std::string& name) const { return box_.Path("work/" + name); }

    // Writes w x h pixels of the image from (x, y) as JPEG with the settings,
    // through the JPEG writer; the file's path.
    std::string Schreiben(Bildrec* b, SInt32 x, SInt32 y, SInt32 w, SInt32 h, const Speichereinstellungen& s,
                          const std::string& name) {
        // The part is first copied into an image of its own, so the writer sees only these w x h
        // pixels, as if they were a whole picture starting at (0, 0).
        GWorldPtr teil = nullptr;
        EXPECT_EQ(PrvNewGWorld(&teil, w, h, 32, nullptr), 0);
        // A Rect is top, left, bottom, right, so y comes before x. Source and target have the same
        // size, which makes the copy one to one without scaling; scaled pixels would spoil the
        // comparison with the preview.
        Rect von{SInt16(y), SInt16(x), SInt16(y + h), SInt16(x + w)}, nach{0, 0, SInt16(h), SInt16(w)};
        GWorldRetten();
        Prvcopybitsgworldtogworld(b->Bildgworld, teil, von, nach, srcCopy, nullptr);
        GWorldRestaurieren();
        const std::string pfad = Pfad(name);
        const FSSpec spec = pvtest::FileSandbox::Spec(pfad);
        EXPECT_TRUE(Jfifeinpacken(b, teil, w, h, spec, false, false, 1, nullptr, spec.name, s));
        // The part belongs to this function and is needed only until the writer has returned.
        PrvDisposeGWorld(&teil);
        return pfad;
    }

    static UInt32 Schirm(DialogRef d, Point lokal) { return pvtest::Dialogschirm(d, lokal); }

    static Str255 Text(DialogRef d, SInt16 item) {
        Str255 s;
        Itemtextholen(d, item, s);
        return s;
    }

    // Queues a drag of the slider's thumb by dx pixels.
    static void Reglerziehen(DialogRef d, SInt16 item, SInt16 dx) {
        ControlRef c = DialogControlHandleHolen(d, item);
        // A failed ASSERT leaves only this helper. The test itself runs on, with the slider not
        // dragged.
        ASSERT_NE(c, nullptr);
        pvtest::Daumenziehen(c, dx);
    }

    // References to the live global records, not to copies: what a test assigns here is what the
    // dialog opened next reads, and after OK the dialog's result is read back through the same two
    // functions.
    Parameterrec& P() { return *G_origingParameterPtr; }
    Speichereinstellungen& S() { return *G_saveprefsptr; }

    pvtest::FileSandbox box_;
    // The parameters as they were before SetUp changed them. Besides TearDown,
    // ControlsLandInTheSettings uses this copy as the starting point of each of its cases.
    Parameterrec prefs_{};
    Speichereinstellungen speicher_;
    std::vector<Bildrec*> bilder_;
};

// The compressed preview is the visible part (centred on a large image)
// after a real round trip: it agrees with ImageMagick's decode of the same
// part written at the same quality, and differs from the uncompressed part.
TEST_F(JpegSaveOptions, PreviewShowsTheRoundTripOfTheVisiblePart) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    Bildrec* b = Bild(300, 300);
    Speicherwortsetzen(S(), kSpJpegqualitaet, 10);  // 20 or less also turns the previews on
    std::vector<UInt32> schirm;
    Rect vorschau{};
    SInt32 sx = -1, sy = -1;
    // Starts with a text, so that the later check for an empty status line cannot pass just
    // because the observer never reached it.
    Str255 status("not drawn");
    // The observer runs while Jpegoptionen is still busy with the dialog, the only time the dialog
    // and its state can be looked at. Results go out through the captured locals, which therefore
    // must be declared before it.
    ScopedJpegdialogbeobachter beobachter([&](DialogRef d, SInt16, Jpegdialogereignis e) {
        if (e != Jpegdialogereignis::kVorschau) return;
        const Jpegdialogzustand* z = Jpegzustand(d);
        // Inside the lambda a failed ASSERT only ends this one call of the observer, not the test.
        ASSERT_NE(z, nullptr);
        vorschau = z->vorschaurect;
        sx = z->scrollx;
        sy = z->scrolly;
        status = Text(d, 25);
        // Brings the screen up to date before the pixels are read; the reads below look at the
        // screen and not at the dialog's own buffers.
        pv::ui::UpdateScreen();
        // The preview can be drawn more than once. Clearing first keeps only the latest drawing,
        // and keeps the vector at exactly one value per preview pixel.
        schirm.clear();
        for (SInt16 y = vorschau.top; y < vorschau.bottom; ++y)
            for (SInt16 x = vorschau.left; x < vorschau.right; ++x) schirm.push_back(Schirm(d, Point{y, x}));
    });
    // The answer has to be queued before the dialog opens, since the call below returns only when
    // the dialog has been closed. 2 is Cancel.
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_FALSE(Jpegoptionen(b, false, false));
    EXPECT_EQ(P().Saveaddjpegpreview, 1) << "quality 10 turns the previews on";
    ASSERT_FALSE(schirm.empty()) << "the compressed preview was drawn";
    EXPECT_TRUE(status.empty()) << status.str();
    const SInt32 w = vorschau.right - vorschau.left, h = vorschau.bottom - vorschau.top;
    ASSERT_EQ(w, 248);
    ASSERT_EQ(h, 248);
    // With a 300 pixel image and a 248 pixel preview this is 52 / 2 = 26 on both axes.
    EXPECT_EQ(sx, (300 - w) / 2) << "centred";
    EXPECT_EQ(sy, (300 - h) / 2);

    // The dialog was cancelled, so the settings still hold quality 10 and the file is written with
    // what the preview was made from. Position and size come from the dialog as well, so both
    // sides compress the same pixels on the same block grid.
    const std::string datei = Schreiben(b, sx, sy, w, h, S(), "teil.jpg");
    std::string rgb;
    ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, datei, "-depth", "8", "rgb:-"}, rgb));
    // Raw RGB has no header and three bytes per pixel: 248 x 248 x 3 = 184512 bytes. Any other
    // size would shift the comparison below.
    ASSERT_EQ(rgb.size(), std::size_t(w) * h * 3);
    double zurjpeg = 0, zumoriginal = 0;
    int groesste = 0;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            // The screen pixels were collected row by row, so (x, y) is at y * w + x. The decoded
            // bytes use the same index times 3, plus the channel.
            const UInt32 s = schirm[std::size_t(y) * w + x];
            const UInt32 o = Musterpixel(sx + x, sy + y);
            for (int k = 0; k < 3; ++k) {
                // k = 0, 1, 2 shifts by 16, 8, 0 and so gives red, green, blue, the order of the
                // bytes in the raw RGB data.
                const int sk = int((s >> (16 - 8 * k)) & 0xFF);
                // The string holds plain char, which may be signed. Without the cast to UInt8 a
                // byte of 200 could come out as -56 and ruin the difference.
                const int jk = UInt8(rgb[(std::size_t(y) * w + x) * 3 + k]);
                const int ok = int((o >> (16 - 8 * k)) & 0xFF);
                zurjpeg += std::abs(sk - jk);
                zumoriginal += std::abs(sk - ok);
                groesste = std::max(groesste, std::abs(sk - jk));
            }
        }
    const double n = double(w) * h * 3;
    // Two decoders of one file differ by rounding at most.
    EXPECT_LT(zurjpeg / n, 0.5) << "the preview is the JPEG's decode";
    EXPECT_LE(groesste, 4);
    // The floor of 0.1 covers an exact match: with a mean error of 0 the original would otherwise
    // only have to differ by more than 0. As it is, the mean distance must exceed 1 level, and
    // with an error of 0.4 it must exceed 4.
    EXPECT_GT(zumoriginal / n, 10 * std::max(zurjpeg / n, 0.1)) << "and not the uncompressed pixels";
}

// An image smaller than the preview is drawn centred with scroll 0 and is
// not dragged; a large one follows a drag in the uncompressed preview.
TEST_F(JpegSaveOptions, SmallImagesSitCentredAndLargeOnesScrollByDragging) {
    struct Fall {
        SInt32 w, h;
        SInt16 dx, dy;  // drag in the uncompressed preview
        SInt32 scrollx, scrolly;
    };
    // The 400 x 300 image opens at scroll (76, 26). Dragging the picture 40 left and 20 up shows
    // more of its right and lower side, giving (116, 46). Dragging by 500 each way would give 76 -
    // 500 and 26 - 500, so both stop at 0.
    const Fall faelle[] = {
        {100, 80, -30, -30, 0, 0},
        {400, 300, -40, -20, (400 - 248) / 2 + 40, (300 - 248) / 2 + 20},
        {400, 300, 500, 500, 0, 0},  // clamped at the top left
    };
    P().Saveaddjpegpreview = 1;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.w) + " x " + std::to_string(f.h));
        Bildrec* b = Bild(f.w, f.h);
        SInt32 sx = -1, sy = -1;
        UInt32 ecke = 0, mitte = 0;
        ScopedJpegdialogbeobachter beobachter([&](DialogRef d, SInt16, Jpegdialogereignis e) {
            const Jpegdialogzustand* z = Jpegzustand(d);
            // The drag can only be queued once the dialog waits, because its start is computed
            // from where item 22 lies in the open window. The drawing it causes arrives later as
            // another kVorschau.
            if (e == Jpegdialogereignis::kBereit) {
                const Point m = pvtest::ItemCenter(d, 22);
                // A Point is v before h, so the vertical distance dy comes first.
                pv::ui::driver::Drag(m, Point{SInt16(m.v + f.dy), SInt16(m.h + f.dx)}, 0, 4);
            } else if (e == Jpegdialogereignis::kVorschau) {
                // Each drawing overwrites these values, so after the dialog has closed they
                // describe the last one, after the drag.
                sx = z->scrollx;
                sy = z->scrolly;
                pv::ui::UpdateScreen();
                ecke = Schirm(d, Point{SInt16(z->vorschaurect.top + 1), SInt16(z->vorschaurect.left + 1)});
                mitte = Schirm(d, Point{SInt16((z->vorschaurect.top + z->vorschaurect.bottom) / 2),
                                        SInt16((z->vorschaurect.left + z->vorschaurect.right) / 2)});
            }
        });
        pv::ui::driver::AnswerNextModal(2);
        Jpegoptionen(b, false, false);
        EXPECT_EQ(sx, f.scrollx);
        EXPECT_EQ(sy, f.scrolly);
        // A 100 x 80 image leaves (248 - 100) / 2 = 74 empty columns on either side, so the pixel
        // just inside the corner is margin. In the larger images that corner is picture and its
        // colour says nothing.
        if (f.w < 248) {
            EXPECT_EQ(ecke, 0xFFFFFFu) << "the margin around a small image stays white";
            EXPECT_NE(mitte, 0xFFFFFFu);
        }
    }
}

// The estimate is the size of the file the same settings write: after OK
// the image carries the dialog's settings and its save writes that file.
TEST_F(JpegSaveOptions, EstimateAgreesWithTheFileWrittenAtTheSameSettings) {
    struct Fall {
        SInt32 qualitaet, kodierung, chroma;
        SInt16 ziehen;  // slider drag in pixels, 0 none
    };
    // Together the cases cover both codings, 0 and 1, and the chroma values 0 to 3, and move the
    // slider once in each direction.
    const Fall faelle[] = {{90, 0, 0, 0}, {40, 1, 1, 0}, {75, 0, 2, -120}, {20, 1, 3, 90}};
    P().Savecalculatejpegsize = 1;
    int nr = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE("quality " + std::to_string(f.qualitaet));
        Bildrec* b = Bild(320, 240);
        // A made-up size of the source file. It only has to be known, so that the text of item 8
        // can be compared with the same number formatted by Bytesinstring.
        b->Bilddateigroesse = 12345;
        Speicherwortsetzen(S(), kSpJpegqualitaet, f.qualitaet);
        Speicherwortsetzen(S(), kSpJpegkodierung, f.kodierung);
        Speicherwortsetzen(S(), kSpJpegchroma, f.chroma);
        SInt32 geschaetzt = 0, schaetzungen = 0;
        Str255 quelle, neu;
        ScopedJpegdialogbeobachter beobachter([&](DialogRef d, SInt16, Jpegdialogereignis e) {
            // The drag waits for kBereit, since the slider's control exists only in the open
            // dialog. Estimates made before and after it both pass through the lines below, and
            // the last one stays.
            if (e == Jpegdialogereignis::kBereit && f.ziehen) Reglerziehen(d, 3, f.ziehen);
            if (e != Jpegdialogereignis::kSchaetzung) return;
            ++schaetzungen;
            geschaetzt = Jpegzustand(d)->geschaetzt;
            quelle = Text(d, 8);
            neu = Text(d, 9);
        });
        pv::ui::driver::AnswerNextModal(1);
        ASSERT_TRUE(Jpegoptionen(b, false, false));
        ASSERT_TRUE(b->Eigenejpegeinstellungen);
        if (f.ziehen) {
            EXPECT_NE(b->Quellqualitaetprozent, f.qualitaet) << "the slider moved";
            // One estimate belongs to the opening of the dialog. A second can only come from the
            // drag, so a count of 1 would mean the number shown was stale.
            EXPECT_GT(schaetzungen, 1) << "the estimate follows the slider";
        } else {
            EXPECT_EQ(b->Quellqualitaetprozent, f.qualitaet);
        }
        // OK has to store the quality in the settings as well as in the image. The file below is
        // written from the settings, so after a drag it uses the quality the slider ended on and
        // not the one the case began with.
        EXPECT_EQ(Speicherwort(S(), kSpJpegqualitaet), b->Quellqualitaetprozent);
        Str255 erwartet;
        Bytesinstring(12345, erwartet, true);
        EXPECT_EQ(quelle.str(), erwartet.str());
        EXPECT_FALSE(neu.empty());

        const std::string datei = Schreiben(b, 0, 0, 320, 240, S(), "ganz" + std::to_string(nr++) + ".jpg");
        const double laenge = double(pvtool::Lesen(datei).size());
        ASSERT_GT(geschaetzt, 0);
        // The estimate may miss by a tenth of the real size: for a file of 20000 bytes, 18000 to
        // 22000 passes.
        EXPECT_LE(std::abs(geschaetzt - laenge), 0.1 * laenge) << geschaetzt << " for " << laenge;
    }
}

// With the selection flag the estimate and the previews take the
// selection's pixels and size.
TEST_F(JpegSaveOptions, TheSelectionIsWhatIsEstimated) {
    Bildrec* b = Bild(320, 240);
    // The numbers are left, top, right and bottom, so the selection measures 210 - 10 = 200 by 170
    // - 20 = 150, the size expected below.
    Quadratischemarkierung(b, 10, 20, 210, 170, false);
    ASSERT_NE(b->Markierungvorhanden, 0);
    P().Savecalculatejpegsize = 1;
    Speicherwortsetzen(S(), kSpJpegqualitaet, 60);
    SInt32 breite = 0, hoehe = 0, geschaetzt = 0;
    ScopedJpegdialogbeobachter beobachter([&](DialogRef d, SInt16, Jpegdialogereignis e) {
        if (e != Jpegdialogereignis::kBereit) return;
        const Jpegdialogzustand* z = Jpegzustand(d);
        breite = z->breite;
        hoehe = z->hoehe;
        geschaetzt = z->geschaetzt;
        // 200 x 150 fits into the 248 pixel preview, so there is nothing to scroll. The scroll
        // counts from the selection's corner and not from the image's, otherwise 10 and 20 would
        // show up here.
        EXPECT_EQ(z->scrollx, 0);
        EXPECT_EQ(z->scrolly, 0);
    });
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_FALSE(Jpegoptionen(b, false, true));
    EXPECT_EQ(breite, 200);
    EXPECT_EQ(hoehe, 150);
    // Cancel left quality 60 in the settings, so the same part is written under the same
    // conditions as the estimate.
    const double laenge = double(pvtool::Lesen(Schreiben(b, 10, 20, 200, 150, S(), "auswahl.jpg")).size());
    EXPECT_LE(std::abs(geschaetzt - laenge), 0.1 * laenge) << geschaetzt << " for " << laenge;
    const double ganz = double(pvtool::Lesen(Schreiben(b, 0, 0, 320, 240, S(), "ganz.jpg")).size());
    // The selection has 30000 of the 76800 pixels, about 39 percent. The bound of 80 percent
    // leaves room for the parts of a file that do not shrink with its area, and still fails for an
    // estimate of the whole image.
    EXPECT_LT(geschaetzt, 0.8 * ganz) << "not the whole image";
}

// ---- Every control lands where it belongs

struct Einstellungsfall {
    // One row of the table below. vorher and bereit may be empty and are tested before use;
    // pruefen is called without a test and klicks is read with back(), so a row must supply both.
    const char* name;
    std::function<void(Parameterrec&, Speichereinstellungen&)> vorher;  // stored before the dialog
    std::vector<SInt16> klicks;                                         // items hit, then OK (1) or Cancel (2)
    std::function<void(DialogRef)> bereit;                               // typing or popups, when it waits
    std::function<void(const Parameterrec&, const Speichereinstellungen&)> pruefen;
};

TEST_F(JpegSaveOptions, ControlsLandInTheSettings) {
    using S_ = Speichereinstellungen;
    // Makes a check for a single stored value. The inner lambda captures by copy because it is
    // called long after wort has returned.
    auto wort = [](SInt32 stelle, SInt32 wert) {
        return [=](const Parameterrec&, const S_& s) { EXPECT_EQ(Speicherwort(s, stelle), wert) << stelle; };
    };
    // Only the pointer to the text is captured, so pass a string literal or something else that
    // outlives the table.
    auto tippen = [](SInt16 item, const char* text) {
        return [=](DialogRef d) { ItemTextSetzen(d, item, Str255(text)); };
    };
    // Each row starts from the default settings, so a click on a check box flips its default: item
    // 31 turns IPTC from 1 to 0, item 37 turns the maker note from 0 to 1. A row that expects the
    // default value, such as the cancelled ones, proves that the click was not stored.
    const Einstellungsfall faelle[] = {
        {"progressive", nullptr, {5, 1}, nullptr, wort(kSpJpegkodierung, 1)},
        {"lossless", nullptr, {6, 1}, nullptr, wort(kSpJpegkodierung, 2)},
        {"cancel keeps the coding", nullptr, {5, 2}, nullptr, wort(kSpJpegkodierung, 0)},
        {"chroma 2 x 2", nullptr, {1},
         [](DialogRef d) {
             // Popup items count from 1 and the stored chroma value from 0, so the third item is
             // stored as 2.
             ASSERT_EQ(pv::ui::driver::ChoosePopupItem(DialogControlHandleHolen(d, 45), 3), noErr);
         },
         wort(kSpJpegchroma, 2)},
        {"typed quality", nullptr, {1}, tippen(21, "55"), wort(kSpJpegqualitaet, 55)},
        {"typed 150 is 100", nullptr, {1}, tippen(21, "150"), wort(kSpJpegqualitaet, 100)},
        {"shrink with its limit clamped", nullptr, {44, 27, 1}, tippen(28, "20000"),
         [](const Parameterrec&, const S_& s) {
             EXPECT_EQ(Speicherwort(s, kSpJpegverkleinern), 1);
             EXPECT_EQ(Speicherwort(s, kSpJpegqualitaetsenken), 0);
             // 20000 lies above the largest limit and is stored as 8192.
             EXPECT_EQ(Speicherwort(s, kSpJpegverkleinerngrenze), 8192);
         }},
        {"shrink clears lower-quality", nullptr, {44, 41, 27, 1}, tippen(42, "3"),
         [](const Parameterrec&, const S_& s) {
             // Item 41 is hit before item 27, so the later choice wins and the two flags are never
             // both set. The 3 typed as the quality limit is still raised to 10, although
             // lower-quality is not the choice in force.
             EXPECT_EQ(Speicherwort(s, kSpJpegverkleinern), 1);
             EXPECT_EQ(Speicherwort(s, kSpJpegqualitaetsenken), 0);
             EXPECT_EQ(Speicherwort(s, kSpJpegqualitaetsgrenze), 10);
         }},
        {"lower-quality clears shrink", nullptr, {44, 27, 41, 1}, nullptr,
         [](const Parameterrec&, const S_& s) {
             EXPECT_EQ(Speicherwort(s, kSpJpegverkleinern), 0);
             EXPECT_EQ(Speicherwort(s, kSpJpegqualitaetsenken), 1);
         }},
        {"limit off clears both flags",
         [](Parameterrec&, S_& s) { Speicherwortsetzen(s, kSpJpegverkleinern, 1); }, {44, 1}, nullptr,
         wort(kSpJpegverkleinern, 0)},
        {"cleared after saving",
         [](Parameterrec& p, S_& s) {
             // Both flags are on before the dialog opens and nothing but OK is hit, so it is this
             // preference alone that clears them. It stays on itself.
             p.Savejpeguncheckaftersave = 1;
             Speicherwortsetzen(s, kSpJpegverkleinern, 1);
             Speicherwortsetzen(s, kSpJpegqualitaetsenken, 1);
         },
         {1}, nullptr,
         [](const Parameterrec& p, const S_& s) {
             EXPECT_EQ(Speicherwort(s, kSpJpegverkleinern), 0);
             EXPECT_EQ(Speicherwort(s, kSpJpegqualitaetsenken), 0);
             EXPECT_EQ(p.Savejpeguncheckaftersave, 1);
         }},
        {"clear after saving on", nullptr, {60, 1}, nullptr,
         [](const Parameterrec& p, const S_&) { EXPECT_EQ(p.Savejpeguncheckaftersave, 1); }},
        {"IPTC off", nullptr, {31, 1}, nullptr, wort(kSpJpegiptc, 0)},
        {"comment off", nullptr, {32, 1}, nullptr, wort(kSpJpegkommentar, 0)},
        {"EXIF off", nullptr, {33, 1}, nullptr, wort(kSpJpegexif, 0)},
        {"profile off", nullptr, {34, 1}, nullptr, wort(kSpJpegprofil, 0)},
        {"sRGB profile kept", nullptr, {35, 1}, nullptr, wort(kSpJpegohnesrgb, 0)},
        {"EXIF thumbnail off", nullptr, {36, 1}, nullptr, wort(kSpJpegexifminiatur, 0)},
        {"maker note kept", nullptr, {37, 1}, nullptr, wort(kSpJpegherstellernotiz, 1)},
        {"user comment kept", nullptr, {38, 1}, nullptr, wort(kSpJpegbenutzerkommentar, 1)},
        {"XMP off", nullptr, {40, 1}, nullptr, wort(kSpJpegxmp, 0)},
        {"small thumbnail", nullptr, {47, 1}, nullptr, wort(kSpJpegkleineminiatur, 1)},
        {"JFIF", nullptr, {48, 1}, nullptr, wort(kSpJpegjfif, 1)},
        {"EXIF as read", nullptr, {49, 1}, nullptr, wort(kSpJpegexifwiegelesen, 1)},
        {"EXIF layout", nullptr, {50, 1}, nullptr, wort(kSpJpegexiflayout, 1)},
        {"pixel dimensions kept", nullptr, {53, 1}, nullptr, wort(kSpJpegpixelmassebehalten, 1)},
        {"cancel keeps the metadata choice", nullptr, {31, 33, 2}, nullptr, wort(kSpJpegiptc, 1)},
        {"every option shown", nullptr, {51, 1}, nullptr,
         [](const Parameterrec& p, const S_&) { EXPECT_EQ(p.Savejpegshowalloptions, 1); }},
    };
    for (const Einstellungsfall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The stored copy dates from before SetUp, so the zeros written there are gone after this
        // line. The two preferences that rows of the table depend on are cleared again below.
        P() = prefs_;
        P().Savejpeguncheckaftersave = 0;
        P().Savejpegshowalloptions = 0;
        Setdefaultsaveprefs(S());
        if (f.vorher) f.vorher(P(), S());
        ScopedJpegdialogbeobachter beobachter([&](DialogRef d, SInt16, Jpegdialogereignis e) {
            if (e == Jpegdialogereignis::kBereit && f.bereit) f.bereit(d);
        });
        // The hits are queued in order and taken one by one by the same dialog; the last one, 1 or
        // 2, closes it and decides the expected return value.
        for (SInt16 k : f.klicks) pv::ui::driver::AnswerNextModal(k);
        EXPECT_EQ(Jpegoptionen(nullptr, true, false), f.klicks.back() == 1);
        f.pruefen(P(), S());
    }
}

// Without an image (batch, browser, slice export) nothing that needs pixels
// is offered, the settings that the hidden items hold stay, and OK changes
// no image.
TEST_F(JpegSaveOptions, WithoutImageNothingNeedsPixels) {
    for (bool ohnebild : {true, false}) {
        SCOPED_TRACE(ohnebild ? "without image" : "with image");
        // The image is passed in both rounds. Only the second argument differs, so the checks show
        // that the flag alone makes the dialog ignore an image it was given.
        Bildrec* b = Bild(64, 48);
        // All three are on although their items are unavailable in the first round. They must
        // still be 1 after OK, so a hidden or disabled item may not be stored as off.
        P().Savecalculatejpegsize = 1;
        P().Savejpegaskbeforesave = 1;
        P().Saveaddjpegpreview = 1;
        // The checks in the observer do not run if it is never called. This flag makes the test
        // fail in that case instead of passing without having looked.
        bool bereit = false;
        ScopedJpegdialogbeobachter beobachter([&](DialogRef d, SInt16, Jpegdialogereignis e) {
            if (e != Jpegdialogereignis::kBereit) return;
            bereit = true;
            const Jpegdialogzustand* z = Jpegzustand(d);
            EXPECT_EQ(z->bild == nullptr, ohnebild);
            EXPECT_EQ(Controlflagholen(d, 7), !ohnebild) << "the estimate";
            EXPECT_EQ(Controlflagholen(d, 12), !ohnebild) << "the previews";
            DialogItemType art = 0;
            Handle h = nullptr;
            Rect r{};
            GetDialogItem(d, 10, &art, &h, &r);
            // A hidden item keeps its place in the dialog but its rectangle lies far to the right
            // of the window, which is what the 4000 tests for.
            EXPECT_EQ(r.left > 4000, ohnebild) << "ask before saving is hidden";
            EXPECT_EQ(Text(d, 9).empty(), ohnebild) << "no estimate";
            EXPECT_EQ(z->geschaetzt > 0, !ohnebild);
        });
        pv::ui::driver::AnswerNextModal(1);
        ASSERT_TRUE(Jpegoptionen(b, ohnebild, false));
        EXPECT_TRUE(bereit);
        EXPECT_EQ(b->Eigenejpegeinstellungen, !ohnebild) << "OK gives only a given image its settings";
        EXPECT_EQ(P().Savecalculatejpegsize, 1);
        EXPECT_EQ(P().Savejpegaskbeforesave, 1);
        EXPECT_EQ(P().Saveaddjpegpreview, 1);
    }
}

// An image with its own settings opens at its quality but with the coding
// of the save settings; OK gives it that coding, Cancel after moving the
// slider gives it back everything it had.
TEST_F(JpegSaveOptions, TheImagesOwnSettings) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Bildrec* b = Bild(40, 30);
        b->Eigenejpegeinstellungen = true;
        b->Quellqualitaetprozent = 70;
        // The same quality on the 0 to 1023 scale: 70 x 10.23 = 716.1, rounded to 716.
        b->Quellqualitaet = 716;
        b->Jpegkodierung = 0;
        // Quality and coding in the settings differ from the image's own on purpose. The dialog
        // must open at 70 and not 90, but with coding 1 and not 0, and that shows where each value
        // came from.
        Speicherwortsetzen(S(), kSpJpegqualitaet, 90);
        Speicherwortsetzen(S(), kSpJpegkodierung, 1);
        P().Saveaddjpegpreview = 1;
        SInt32 offen = -1;
        bool eigenewaehrend = true;
        ScopedJpegdialogbeobachter beobachter([&](DialogRef d, SInt16, Jpegdialogereignis e) {
            if (e == Jpegdialogereignis::kBereit) {
                offen = GetControl32BitValue(DialogControlHandleHolen(d, 3));
                // Read while the dialog is open. The flag is off for that time and must be on
                // again after OK and after Cancel alike.
                eigenewaehrend = b->Eigenejpegeinstellungen;
                EXPECT_TRUE(Controlstatusholen(d, 5)) << "the coding of the save settings";
                // The slider moves in both rounds, so Cancel has a real change to undo.
                Reglerziehen(d, 3, -100);
            }
        });
        pv::ui::driver::AnswerNextModal(ok ? 1 : 2);
        EXPECT_EQ(Jpegoptionen(b, false, false), ok);
        EXPECT_EQ(offen, 70);
        EXPECT_FALSE(eigenewaehrend) << "the dialog's settings make the previews";
        EXPECT_TRUE(b->Eigenejpegeinstellungen);
        if (ok) {
            EXPECT_LT(b->Quellqualitaetprozent, 70);
            // Percent and the finer value must be stored together. The drag's exact end is not
            // fixed, so the expected value is derived from the percent the image now has.
            EXPECT_EQ(b->Quellqualitaet, SInt32(std::lround(b->Quellqualitaetprozent * 10.23)));
            EXPECT_EQ(b->Jpegkodierung, 1);
            EXPECT_EQ(b->Quellcodectyp, FourCC("jpeg"));
            EXPECT_EQ(b->Quelltiefe, 32);
        } else {
            EXPECT_EQ(b->Quellqualitaetprozent, 70);
            EXPECT_EQ(b->Quellqualitaet, 716);
            EXPECT_EQ(b->Jpegkodierung, 0);
            EXPECT_EQ(Speicherwort(S(), kSpJpegqualitaet), 90) << "Cancel stores nothing";
        }
    }
}

// '+' and '-' step the quality; at 100 '+' changes and redraws nothing.
TEST_F(JpegSaveOptions, PlusAndMinusStepTheQuality) {
    struct Fall {
        SInt32 start;
        unsigned char taste;
        SInt32 danach;
        bool neu;
    };
    // At the ends of the range a step past 100 or below 0 leaves the value alone, and the preview
    // must not be drawn again. 100 with '-' and 41 with '+' are real steps of one.
    const Fall faelle[] = {{100, '+', 100, false}, {100, '-', 99, true}, {0, '-', 0, false}, {41, '+', 42, true}};
    P().Saveaddjpegpreview = 1;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.start) + char(f.taste));
        Bildrec* b = Bild(30, 30);
        Speicherwortsetzen(S(), kSpJpegqualitaet, f.start);
        bool wartet = false;
        int vorschauen = 0;
        ScopedJpegdialogbeobachter beobachter([&](DialogRef, SInt16, Jpegdialogereignis e) {
            if (e == Jpegdialogereignis::kBereit) {
                // Drawings before this point belong to the opening of the dialog and are not
                // counted.
                wartet = true;
                pv::ui::driver::TypeKey(f.taste);
            } else if (e == Jpegdialogereignis::kVorschau && wartet) {
                ++vorschauen;
            }
        });
        // The update of the opened window draws the preview once.
        pv::ui::driver::AnswerNextModal(1);
        ASSERT_TRUE(Jpegoptionen(b, false, false));
        EXPECT_EQ(Speicherwort(S(), kSpJpegqualitaet), f.danach);
        EXPECT_EQ(vorschauen > 1, f.neu) << vorschauen;
    }
}

// ---- JPEG 2000

TEST_F(JpegSaveOptions, Jpeg2000SettingsAndCancel) {
    struct Fall {
        const char* name;
        std::vector<SInt16> klicks;
        const char* qualitaet;  // typed, or nil
        const char* groesse;    // typed maximum size, or nil
        SInt32 art, q, max;     // expected after the dialog
    };
    // All rows start from kind 1, quality 50 and size 512. Quality is cut off at 100, and the size
    // is kept within 10 to 2048, so 5000 becomes 2048 and 3 becomes 10. The last row changes all
    // three and cancels.
    const Fall faelle[] = {
        {"kind by size", {5, 1}, nullptr, nullptr, 2, 50, 512},
        {"lossless", {3, 1}, nullptr, nullptr, 0, 50, 512},
        {"typed quality", {1}, "33", nullptr, 1, 33, 512},
        {"typed quality clamped", {1}, "250", nullptr, 1, 100, 512},
        {"typed size clamped", {1}, nullptr, "5000", 1, 50, 2048},
        {"small size clamped", {1}, nullptr, "3", 1, 50, 10},
        {"cancel gives back", {5, 2}, "20", "100", 1, 50, 512},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Set anew for each row, because OK in the row before has stored its own values.
        P().Savejpeg2000kind = 1;
        P().Savejpeg2000quality = 50;
        P().Savejpeg2000maxfilesize = 512;
        ScopedJpegdialogbeobachter beobachter([&](DialogRef d, SInt16 id, Jpegdialogereignis e) {
            if (e != Jpegdialogereignis::kBereit) return;
            EXPECT_EQ(id, kJpeg2000optionendialog);
            if (f.qualitaet) ItemTextSetzen(d, 6, Str255(f.qualitaet));
            if (f.groesse) ItemTextSetzen(d, 11, Str255(f.groesse));
        });
        for (SInt16 k : f.klicks) pv::ui::driver::AnswerNextModal(k);
        EXPECT_EQ(Jpeg2000optionen(nullptr, true, false), f.klicks.back() == 1);
        EXPECT_EQ(P().Savejpeg2000kind, f.art);
        EXPECT_EQ(P().Savejpeg2000quality, f.q);
        EXPECT_EQ(P().Savejpeg2000maxfilesize, f.max);
    }
}

// With kind 2 the slider redraws the previews and a typed quality does not;
// OK gives the image the quality. Whether or not the round trip can be made,
// the preview never shows stale pixels: either the decoded file or an empty
// preview that says why, with "?" as the estimate.
TEST_F(JpegSaveOptions, Jpeg2000PreviewsFollowTheSlider) {
    Str255 fehler;
    PVGetIndString(fehler, kJpegoptionentexte, 1);
    // An empty message could not be told from the empty status line that means success, so the
    // test stops here without one.
    ASSERT_FALSE(fehler.empty());
    for (bool ziehen : {false, true}) {
        SCOPED_TRACE(ziehen ? "slider" : "typed");
        Bildrec* b = Bild(60, 50);
        // 60 in the image against 10 in the parameters: the slider check below shows that the
        // image's quality wins when the dialog opens.
        b->Jpeg2000qualitaet = 60;
        P().Savejpeg2000kind = 2;
        P().Savejpeg2000quality = 10;
        P().Savejpeg2000maxfilesize = 512;
        P().Savejpeg2000showpreview = 1;
        P().Savejpeg2000size = 1;
        bool wartet = false;
        int vorschauen = 0;
        Str255 status, schaetzung;
        UInt32 mitte = 0;
        ScopedJpegdialogbeobachter beobachter([&](DialogRef d, SInt16, Jpegdialogereignis e) {
            if (e == Jpegdialogereignis::kBereit) {
                wartet = true;
                EXPECT_EQ(GetControl32BitValue(DialogControlHandleHolen(d, 7)), 60) << "the image's quality";
                if (ziehen) Reglerziehen(d, 7, 60);
                else pv::ui::driver::TypeText("80");
                return;
            }
            if (e == Jpegdialogereignis::kVorschau) {
                // Only drawings after kBereit count. One belongs to the update of the opened
                // window, so more than one means that the change of quality caused a redraw.
                vorschauen += wartet ? 1 : 0;
                status = Text(d, 25);
                const Rect& r = Jpegzustand(d)->vorschaurect;
                pv::ui::UpdateScreen();
                mitte = Schirm(d, Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)});
            }
            if (e == Jpegdialogereignis::kSchaetzung) schaetzung = Text(d, 17);
        });
        pv::ui::driver::AnswerNextModal(1);
        ASSERT_TRUE(Jpeg2000optionen(b, false, false));
        EXPECT_EQ(vorschauen > 1, ziehen) << vorschauen;
        // The typed 80 and the drag to the right both end above the 60 the image began with, so
        // one check serves both rounds.
        EXPECT_GT(b->Jpeg2000qualitaet, 60);
        EXPECT_EQ(b->Jpeg2000qualitaet, P().Savejpeg2000quality);
        EXPECT_TRUE(status.empty()) << "the round trip works: " << status.str();
        if (status.empty()) {
            EXPECT_NE(schaetzung.str(), "?");
            EXPECT_NE(mitte, 0xFFFFFFu) << "the decoded pixels";
        } else {
            // When the round trip fails, the three signs must agree: the message, the question
            // mark and a white preview. Old pixels beside an error text would be caught here.
            EXPECT_EQ(status.str(), fehler.str());
            EXPECT_EQ(schaetzung.str(), "?");
            EXPECT_EQ(mitte, 0xFFFFFFu) << "an empty preview";
        }
    }
}

// A JPEG the writer refuses (lossless coding, which this JPEG library
// lacks) leaves the preview empty with the reason and the estimate "?".
TEST_F(JpegSaveOptions, ARefusedRoundTripLeavesThePreviewEmpty) {
    Bildrec* b = Bild(60, 50);
    P().Saveaddjpegpreview = 1;
    P().Savecalculatejpegsize = 1;
    Str255 fehler, status, schaetzung;
    PVGetIndString(fehler, kJpegoptionentexte, 1);
    UInt32 mitte = 0;
    ScopedJpegdialogbeobachter beobachter([&](DialogRef d, SInt16, Jpegdialogereignis e) {
        if (e == Jpegdialogereignis::kVorschau) {
            // The preview is first drawn with the coding the dialog opens with, and again after
            // lossless is hit. Each drawing overwrites the values, so the checks at the end see
            // the refused one.
            status = Text(d, 25);
            const Rect& r = Jpegzustand(d)->vorschaurect;
            pv::ui::UpdateScreen();
            mitte = Schirm(d, Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)});
        }
        if (e == Jpegdialogereignis::kSchaetzung) schaetzung = Text(d, 9);
    });
    pv::ui::driver::AnswerNextModal(6);  // lossless
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_FALSE(Jpegoptionen(b, false, false));
    EXPECT_EQ(status.str(), fehler.str());
    EXPECT_EQ(schaetzung.str(), "?");
    EXPECT_EQ(mitte, 0xFFFFFFu);
}

// ---- The lossless copy of a selection

TEST_F(JpegSaveOptions, LosslessCopyChoosesTheMetadata) {
    struct Fall {
        const char* name;
        bool iptc;                     // the image has IPTC data
        std::vector<SInt16> klicks;
        SInt32 kopieren;               // "save jpeg lossless copy metadata" after
        SInt32 iptcwort, exifwort;     // the IPTC and EXIF switches after
        bool iptcfrei;                 // check box 3 could be changed when the dialog waited
    };
    // Item 14 is "choose" and item 3 the IPTC check box. In the second row the hit on 3 turns IPTC
    // from 1 to 0 and OK stores it; the third row makes the same hits and Cancel drops them.
    const Fall faelle[] = {
        {"as it is", true, {1}, 0, 1, 1, false},
        {"choose, IPTC off", true, {14, 3, 1}, 1, 0, 1, true},
        {"cancel", true, {14, 3, 2}, 0, 1, 1, false},
        {"no IPTC to choose", false, {14, 1}, 1, 1, 1, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        P().Savejpeglosslesscopymetadata = 0;
        Setdefaultsaveprefs(S());
        Bildrec* b = Bild(16, 16);
        // Eight zero bytes are enough: the dialog only has to find that the image has IPTC data
        // for check box 3 to become available.
        if (f.iptc) b->Iptcdaten = NewHandleClear(8);
        std::vector<bool> frei;
        ScopedJpegdialogbeobachter beobachter([&](DialogRef d, SInt16 id, Jpegdialogereignis e) {
            if (e != Jpegdialogereignis::kBereit) return;
            EXPECT_EQ(id, kJpegverlustlosdialog);
            EXPECT_FALSE(Controlflagholen(d, 5)) << "no EXIF data";
            frei.push_back(Controlflagholen(d, 3));
        });
        for (SInt16 k : f.klicks) pv::ui::driver::AnswerNextModal(k);
        // Check box 3 is looked at when the dialog begins to wait, before the queued hits. To see
        // it available, "choose" must already be set on opening; the cancelled row opens with 0
        // and so finds it locked.
        if (f.kopieren == 1 && f.iptc) P().Savejpeglosslesscopymetadata = 1;  // opens on "choose"
        EXPECT_EQ(Jpegverlustlosoptionen(b), f.klicks.back() == 1);
        EXPECT_EQ(P().Savejpeglosslesscopymetadata, f.kopieren);
        EXPECT_EQ(Speicherwort(S(), kSpJpegiptc), f.iptcwort);
        EXPECT_EQ(Speicherwort(S(), kSpJpegexif), f.exifwort);
        // One entry per kBereit, so this also proves that the observer ran, and it guards the
        // access to frei[0].
        ASSERT_EQ(frei.size(), 1u);
        EXPECT_EQ(frei[0], f.iptcfrei);
    }
}

}  // namespace
