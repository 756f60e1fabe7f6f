// The image commands and the window edit, save and close commands of
// scripts, run on real image windows opened from PNG files: the results
// judged by ImageMagick (the command, saved as PNG, against convert's own
// operation on the same file), the counts and comparisons, text drawn into
// its box only, undo and revert, the clipboard commands, the error texts of
// failures (alerts come back as text and are not shown), failed saves that
// leave no file behind, and the answer -1728 for windows that show no image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../processing/raw_pixels.h"
#include "effects/Undo.h"
#include "fileio/FileIO.h"
#include "foundation/Geometry.h"
#include "foundation/WindowLookup.h"
#include "platform/files/WriteFailure.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/CloseOptions.h"
#include "records/Globals.h"
#include "scripting/ScriptFrame.h"
#include "scripting/ScriptImageCommands.h"
#include "support/external_tools.h"
#include "support/image_windows.h"
#include "support/open_documents.h"
#include "support/process.h"
#include "support/settings_state.h"
#include "tools/WindowClick.h"

namespace {

using pvtest::FileSandbox;
using pvtest::Rohwert;

constexpr OSType kPng = FourCC("PNGf");
constexpr OSType kKeinFormat = FourCC("    ");

std::string Fixtur(const char* name) { return pvtest::Fixturbild(name); }

// ImageMagick's count of differing pixels of two image files (-1 when it
// could not compare them), with a fuzz in percent.
long Unterschied(const std::string& a, const std::string& b, double fuzz = 0) {
    pvtest::ProcessOptions o;
    o.out = pvtest::Stream::Null();
    o.err = pvtest::Stream::Capture();
    std::vector<std::string> args = {"/usr/bin/compare", "-metric", "AE"};
    if (fuzz > 0) args.insert(args.end(), {"-fuzz", std::to_string(fuzz) + "%"});
    args.insert(args.end(), {a, b, "null:"});
    const pvtest::ProcessResult r = pvtest::RunProcess(args, o);
    if (r.ExitCode() != 0 && r.ExitCode() != 1) return -1;
    try {
        return std::stol(r.err);
    } catch (...) {
        return -1;
    }
}

class ScriptImageCommands : public pvtest::Dokumenttest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test

protected:
    void SetUp() override {
        pvtest::Dokumenttest::SetUp();
        ASSERT_EQ(pv::res::OpenApplicationResources(), noErr);
        ordner = box.Path("work");
        G_scriptaktiv = false;
        G_scriptfehler = 0;
        G_ScriptResultStr.clear();
        Parameterrec& p = *G_origingParameterPtr;
        p.Savewebready = 0;
        p.Savesecure = 0;
        p.Savedosplit = 0;
        p.Savecreatelowsrc = 0;
        p.Savedeleteoriginal = 0;
        p.Savemakenamewebready = 0;
        p.Savesetformatfromextension = 0;
        p.Miscverboseconsole = 0;
        p.Batchsilentmode = 0;
        p.Editcropleft = p.Editcroptop = p.Editcropright = p.Editcropbottom = 1;
    }
    void TearDown() override {
        pv::files::ClearWriteFailureInjection();
        EXPECT_FALSE(G_scriptaktiv) << "a command left the script state on";
        EXPECT_EQ(ScriptNesting(), 0);
        pvtest::Dokumenttest::TearDown();
    }

    std::string Pfad(const std::string& name) const { return ordner + "/" + name; }

    // Copies the file into the work folder and opens it into a window.
    WindowRef Oeffnen(const std::string& quelle, const std::string& name = "in.png") {
        std::filesystem::copy_file(quelle, Pfad(name), std::filesystem::copy_options::overwrite_existing);
        return OeffnenAus(Pfad(name));
    }
    WindowRef OeffnenAus(const std::string& pfad) {
        Bildrec* b = nullptr;
        testing::internal::CaptureStderr();
        const bool ok = Bildladen(1, b, true, FileSandbox::Spec(pfad), false, kOeffnenmodusnormal, false, false, 0, 0,
                                  true, nullptr, nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ok) << pfad;
        EXPECT_TRUE(b && b->Bildfenster) << pfad;
        return b ? b->Bildfenster : nullptr;
    }
    // An RGB image made by ImageMagick from its arguments, opened into a window.
    WindowRef Erzeugen(const std::vector<std::string>& argumente, const std::string& name) {
        std::vector<std::string> args = {pvtool::kConvert};
        args.insert(args.end(), argumente.begin(), argumente.end());
        args.push_back("PNG24:" + Pfad(name));  // 8-bit RGB, never a palette
        EXPECT_TRUE(pvtool::Ausfuehren(args));
        return OeffnenAus(Pfad(name));
    }
    static Bildrec* Bild(WindowRef w) {
        Bildrec* b = nullptr;
        return Bildfenstersuchen(b, w) ? b : nullptr;
    }
    // Saves the window's image as PNG to the file with the script command.
    SInt16 Speichern(WindowRef w, const std::string& name, bool kopie = false) {
        const FSSpec ziel = FileSandbox::Spec(Pfad(name));
        return AFensterSpeichern(w, &ziel, kPng, kopie, false, nullptr);
    }
    // ImageMagick's result of the operation on the file, as a PNG.
    std::string Erwartet(const std::string& quelle, const std::vector<std::string>& operation,
                         const std::string& name = "expected.png") {
        std::vector<std::string> args = {pvtool::kConvert, quelle};
        args.insert(args.end(), operation.begin(), operation.end());
        args.push_back(Pfad(name));
        EXPECT_TRUE(pvtool::Ausfuehren(args));
        return Pfad(name);
    }
    // An untitled window of another kind: no image is shown in it.
    WindowRef Fremdesfenster() {
        const Rect r{40, 40, 140, 240};
        fremd_ = NewCWindow(nullptr, &r, Str255("other"), false, documentProc, WindowRef(-1), true, 0);
        return fremd_;
    }

    pvtest::FileSandbox box;
    std::string ordner;
    WindowRef fremd_ = nullptr;

public:
    ~ScriptImageCommands() override {
        if (fremd_) DisposeWindow(fremd_);
    }
};

bool ImageMagickDa() { return pvtool::Vorhanden(pvtool::kConvert) && pvtool::Vorhanden("/usr/bin/compare"); }

// Opened, turned a quarter, inverted, saved as PNG to a new file and closed
// without saving: the file is ImageMagick's turn and negation of the source,
// pixel for pixel. Angles count counter-clockwise, as in the rotation
// dialog, so 90 degrees is ImageMagick's -90 and 270 its 90.
TEST_F(ScriptImageCommands, RotateInvertSaveAndCloseGiveImageMagicksResult) {
    if (!ImageMagickDa()) GTEST_SKIP() << "ImageMagick is missing";
    struct Case {
        SInt32 zehntel;
        const char* grad;
    };
    for (const Case c : {Case{900, "-90"}, Case{2700, "90"}, Case{1800, "180"}}) {
        SCOPED_TRACE(c.zehntel);
        WindowRef w = Oeffnen(Fixtur("rgb8.png"));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(ARotate(w, c.zehntel, false, false), 0);
        EXPECT_EQ(AInvert(w), 0);
        EXPECT_EQ(Speichern(w, "out.png"), 0) << G_ScriptResultStr.str();
        EXPECT_EQ(AFensterSchliessen(w, kSaveNo), 0);
        EXPECT_EQ(Bild(w), nullptr) << "the window is still open";
        EXPECT_EQ(Unterschied(Pfad("out.png"), Erwartet(Fixtur("rgb8.png"), {"-rotate", c.grad, "-negate"})), 0);
        std::filesystem::remove(Pfad("out.png"));
    }
}

// The other commands that ImageMagick can judge, each on a fresh window of
// its file and saved as PNG. Gamma raises the components to the power
// 1 + change (ImageMagick's -gamma 1 / (1 + change)); levels work on the
// luminance, so a grey ramp shows them as ImageMagick's -level does; the
// grey depth change takes the Rec. 601 luma.
TEST_F(ScriptImageCommands, CommandsMatchImageMagick) {
    if (!ImageMagickDa()) GTEST_SKIP() << "ImageMagick is missing";
    const std::string farbig = Fixtur("rgb8.png");
    const std::string grau = Pfad("ramp.png");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x32", "gradient:black-white", "-type", "TrueColor",
                                    "PNG24:" + grau}));
    struct Case {
        const char* what;
        std::string quelle;
        std::function<SInt16(WindowRef)> befehl;
        std::vector<std::string> operation;
        double fuzz;
    };
    const Case cases[] = {
        {"mirror left to right", farbig, [](WindowRef w) { return AMirror(w, true); }, {"-flop"}, 0},
        {"mirror top to bottom", farbig, [](WindowRef w) { return AMirror(w, false); }, {"-flip"}, 0},
        {"negative margins cut", farbig, [](WindowRef w) { return AMargins(w, -2, -1, -3, -4); },
         {"-crop", "12x8+2+1", "+repage"}, 0},
        {"margins add white", farbig, [](WindowRef w) { return AMargins(w, 2, 1, 3, 4); },
         {"-background", "white", "-splice", "2x1", "-gravity", "southeast", "-splice", "3x4"}, 0},
        {"gamma", farbig, [](WindowRef w) { return AGamma(w, 1000); }, {"-gamma", "0.5"}, 1},
        {"levels", grau, [](WindowRef w) { return ALevels(w, 30, 1000, 200, 0, 255); },
         {"-level", "11.765%,78.431%"}, 1},
        {"levels of the output", grau, [](WindowRef w) { return ALevels(w, 0, 1000, 255, 40, 220); },
         {"+level", "15.686%,86.275%"}, 1},
        {"grey at 8 bits", farbig, [](WindowRef w) { return AColorChange(w, 8, false, true); },
         {"-grayscale", "Rec601Luma"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRef w = Oeffnen(c.quelle, "in.png");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(c.befehl(w), 0) << G_ScriptResultStr.str();
        EXPECT_EQ(Speichern(w, "out.png"), 0) << G_ScriptResultStr.str();
        EXPECT_EQ(AFensterSchliessen(w, kSaveNo), 0);
        EXPECT_EQ(Unterschied(Pfad("out.png"), Erwartet(c.quelle, c.operation), c.fuzz), 0);
    }
}

// Trim takes off the uniform border; threshold leaves black and white as
// ImageMagick's threshold of the grey values does.
TEST_F(ScriptImageCommands, TrimAndThreshold) {
    if (!ImageMagickDa()) GTEST_SKIP() << "ImageMagick is missing";
    WindowRef w = Erzeugen({Fixtur("rgb8.png"), "-bordercolor", "white", "-border", "3x2"}, "framed.png");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Rgbrgbvergleich(Bild(w)->Hintergrundfarbe, RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(ATrim(w, 0), 0);
    ASSERT_NE(Bild(w), nullptr);
    EXPECT_EQ(Bild(w)->Bildbreite, 17);
    EXPECT_EQ(Bild(w)->Bildhoehe, 13);
    EXPECT_EQ(Speichern(w, "trimmed.png"), 0);
    EXPECT_EQ(AFensterSchliessen(w, kSaveNo), 0);
    EXPECT_EQ(Unterschied(Pfad("trimmed.png"), Fixtur("rgb8.png")), 0);

    // Grey values 0, 60, 120, 180, 240 in steps: the level 128 splits them.
    w = Erzeugen({"-size", "5x3", "xc:gray", "-fx", "i*60/255", "-depth", "8", "-type", "TrueColor"}, "ramp.png");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(AThreshold(w, 128), 0);
    EXPECT_EQ(Speichern(w, "threshold.png"), 0);
    EXPECT_EQ(AFensterSchliessen(w, kSaveNo), 0);
    EXPECT_EQ(Unterschied(Pfad("threshold.png"), Erwartet(Pfad("ramp.png"), {"-threshold", "50%"})), 0);
}

// Count colour counts the pixels of exactly that colour; compare tells the
// same image from a different one and refuses images of another size with
// the alert's text (not shown).
TEST_F(ScriptImageCommands, CountColourAndCompare) {
    if (!ImageMagickDa()) GTEST_SKIP() << "ImageMagick is missing";
    WindowRef w = Erzeugen({"-size", "6x4", "xc:#ff0000", "-fill", "#0000ff", "-draw", "rectangle 0,0 1,2"},
                           "count.png");
    ASSERT_NE(w, nullptr);
    SInt32 anzahl = -1;
    EXPECT_EQ(ACountColor(w, RGBColor{0, 0, 0xFFFF}, anzahl), 0);
    EXPECT_EQ(anzahl, 6);
    EXPECT_EQ(ACountColor(w, RGBColor{0xFFFF, 0, 0}, anzahl), 0);
    EXPECT_EQ(anzahl, 18);
    EXPECT_EQ(ACountColor(w, RGBColor{0, 0xFFFF, 0}, anzahl), 0);
    EXPECT_EQ(anzahl, 0);
    EXPECT_EQ(AFensterSchliessen(w, kSaveNo), 0);

    WindowRef a = Oeffnen(Fixtur("rgb8.png"), "a.png");
    WindowRef b = Oeffnen(Fixtur("rgb8.png"), "b.png");
    ASSERT_TRUE(a && b);
    const Fixed faktor = G_origingParameterPtr->Editcomparefactor;
    bool fertig = false, gleich = false;
    EXPECT_EQ(ACompare(a, b, 1000, fertig, gleich), 0);
    EXPECT_TRUE(fertig);
    EXPECT_TRUE(gleich);
    EXPECT_EQ(AInvert(b), 0);
    EXPECT_EQ(ACompare(a, b, 1000, fertig, gleich), 0);
    EXPECT_TRUE(fertig);
    EXPECT_FALSE(gleich);
    EXPECT_EQ(G_origingParameterPtr->Editcomparefactor, faktor) << "the factor is the call's only";

    WindowRef klein = Oeffnen(Fixtur("quadrants.png"), "small.png");
    ASSERT_NE(klein, nullptr);
    int dialoge = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef) { ++dialoge; });
    EXPECT_EQ(ACompare(a, klein, 1000, fertig, gleich), -1);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(dialoge, 0) << "the alert was shown";
    EXPECT_FALSE(fertig);
    EXPECT_FALSE(gleich);
    EXPECT_FALSE(G_ScriptResultStr.empty()) << "the alert's text is the script's error";
}

// Text in a box colours pixels inside the box only, from UTF-8 (accents and
// other scripts included); text at a point starts where its alignment says;
// a text over the cap is refused and draws nothing. Undo takes the text away.
TEST_F(ScriptImageCommands, DrawTextStaysInItsBox) {
    if (!ImageMagickDa()) GTEST_SKIP() << "ImageMagick is missing";
    WindowRef w = Erzeugen({"-size", "120x80", "xc:white", "-type", "TrueColor"}, "white.png");
    ASSERT_NE(w, nullptr);
    Bildrec* b = Bild(w);
    ASSERT_NE(b, nullptr);
    auto weiss = [&](SInt32 x, SInt32 y) { return (Rohwert(b->Bildgworld, x, y) & 0xFFFFFF) == 0xFFFFFF; };
    struct Zaehlung {
        int innen = 0, aussen = 0;
    };
    auto zaehlen = [&](const Rect& box) {
        Zaehlung z;
        for (SInt32 y = 0; y < b->Bildhoehe; ++y)
            for (SInt32 x = 0; x < b->Bildbreite; ++x) {
                if (weiss(x, y)) continue;
                const bool drin = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                (drin ? z.innen : z.aussen)++;
            }
        return z;
    };
    const Rect box{10, 20, 50, 70};  // top, left, bottom, right
    const std::string text = "Grüße aus Zürich, 東京 und Αθήνα — a long line that wraps";
    const RGBColor rot{0xFFFF, 0, 0};
    for (SInt32 ausrichtung : {0, 1, 2}) {
        SCOPED_TRACE(ausrichtung);
        EXPECT_EQ(APasDrawText(w, text.data(), SInt32(text.size()), ausrichtung, rot, box, Str255("Helvetica"), 12, 1,
                               true),
                  0)
            << G_ScriptResultStr.str();
        const Zaehlung z = zaehlen(box);
        EXPECT_GT(z.innen, 20);
        EXPECT_EQ(z.aussen, 0);
        EXPECT_TRUE(b->Bildveraendert);
        EXPECT_EQ(ADoUndo(w), 0);
        EXPECT_EQ(zaehlen(box).innen, 0) << "undo took the text away";
    }

    // A short line in a wide box: its ink starts at the left edge, is
    // centred on the box's middle, or ends at the right edge.
    const Rect breit{30, 4, 60, 116};
    const std::string wort = "Mitte";
    for (SInt32 ausrichtung : {0, 1, 2}) {
        SCOPED_TRACE(ausrichtung);
        ASSERT_EQ(APasDrawText(w, wort.data(), SInt32(wort.size()), ausrichtung, rot, breit, Str255("Helvetica"), 12, 0,
                               true),
                  0);
        SInt32 links = b->Bildbreite, rechts = -1;
        for (SInt32 y = 0; y < b->Bildhoehe; ++y)
            for (SInt32 x = 0; x < b->Bildbreite; ++x)
                if (!weiss(x, y)) links = std::min(links, x), rechts = std::max(rechts, x + 1);
        ASSERT_GT(rechts - links, 15) << "the word is drawn";
        ASSERT_LT(rechts - links, 80);
        if (ausrichtung == 0) EXPECT_LE(links - breit.left, 3);
        if (ausrichtung == 1) EXPECT_LE(std::abs((links + rechts) - (breit.left + breit.right)), 4);
        if (ausrichtung == 2) EXPECT_LE(breit.right - rechts, 3);
        EXPECT_EQ(ADoUndo(w), 0);
    }

    // A line at a point: alignment 0 starts at it, 1 ends at it.
    const Point punkt{40, 60};  // v, h
    const std::string zeile = "Zürich";
    EXPECT_EQ(APasDrawTextLine(w, zeile.data(), SInt32(zeile.size()), 0, rot, punkt, Str255(""), 12, 0, false), 0);
    Zaehlung z = zaehlen(Rect{0, 60, 80, 120});
    EXPECT_GT(z.innen, 10);
    EXPECT_EQ(z.aussen, 0);
    EXPECT_EQ(ADoUndo(w), 0);
    EXPECT_EQ(APasDrawTextLine(w, zeile.data(), SInt32(zeile.size()), 1, rot, punkt, Str255(""), 12, 0, false), 0);
    z = zaehlen(Rect{0, 0, 80, 61});
    EXPECT_GT(z.innen, 10);
    EXPECT_EQ(z.aussen, 0);
    EXPECT_EQ(ADoUndo(w), 0);

    const std::string lang(kScriptTextMax + 1, 'x');
    EXPECT_EQ(APasDrawText(w, lang.data(), SInt32(lang.size()), 0, rot, box, Str255(""), 12, 0, true), -1);
    EXPECT_FALSE(G_ScriptResultStr.empty());
    EXPECT_EQ(zaehlen(Rect{0, 0, 80, 120}).innen, 0);
    EXPECT_EQ(APasDrawText(w, "x", 1, 0, rot, box, Str255(""), kScriptTextSizeMax + 1, 0, true), -1);
    EXPECT_EQ(APasDrawTextLine(w, "x", 1, 0, rot, punkt, Str255(""), 0, 0, true), -1);
    EXPECT_EQ(zaehlen(Rect{0, 0, 80, 120}).innen, 0);
    const std::string voll(kScriptTextMax, 'x');
    EXPECT_EQ(APasDrawText(w, voll.data(), SInt32(voll.size()), 0, rot, box, Str255(""), 12, 0, true), 0);
    EXPECT_EQ(zaehlen(box).aussen, 0);
}

// A text comes as UTF-8 or, when its bytes are no UTF-8, as UTF-16: the
// same words sent either way draw the same pixels, with characters of two,
// three and four bytes (a four-byte one outside the first plane) in the
// UTF-8 form.
TEST_F(ScriptImageCommands, DrawTextReadsUtf8AndUtf16Alike) {
    if (!ImageMagickDa()) GTEST_SKIP() << "ImageMagick is missing";
    WindowRef w = Erzeugen({"-size", "160x60", "xc:white", "-type", "TrueColor"}, "white.png");
    ASSERT_NE(w, nullptr);
    Bildrec* b = Bild(w);
    ASSERT_NE(b, nullptr);
    auto pixel = [&] {
        std::vector<UInt32> v;
        for (SInt32 y = 0; y < b->Bildhoehe; ++y)
            for (SInt32 x = 0; x < b->Bildbreite; ++x) v.push_back(Rohwert(b->Bildgworld, x, y) & 0xFFFFFF);
        return v;
    };
    const RGBColor schwarz{0, 0, 0};
    const Rect box{5, 5, 55, 155};
    const std::vector<std::string> texte = {"Zürich 東京", "Straße 𝄞 Köln", "Ναύπλιο"};
    for (const std::string& utf8 : texte) {
        SCOPED_TRACE(utf8);
        const std::u16string utf16 = pv::text::Utf8ToUtf16(utf8);
        ASSERT_FALSE(utf16.empty());
        const std::string roh(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2);
        ASSERT_EQ(APasDrawText(w, utf8.data(), SInt32(utf8.size()), 0, schwarz, box, Str255("Helvetica"), 14, 0, true),
                  0);
        const std::vector<UInt32> ausutf8 = pixel();
        EXPECT_EQ(ADoUndo(w), 0);
        ASSERT_EQ(APasDrawText(w, roh.data(), SInt32(roh.size()), 0, schwarz, box, Str255("Helvetica"), 14, 0, true),
                  0);
        const std::vector<UInt32> ausutf16 = pixel();
        EXPECT_EQ(ADoUndo(w), 0);
        EXPECT_GT(std::count_if(ausutf8.begin(), ausutf8.end(), [](UInt32 p) { return p != 0xFFFFFF; }), 30);
        EXPECT_TRUE(ausutf8 == ausutf16) << "the UTF-8 and the UTF-16 form draw alike";
    }
}

// The commands ImageMagick does not judge, each on a fresh window: what the
// command must have done to the image, and nothing asked on the way.
TEST_F(ScriptImageCommands, EveryCommandWorksOnItsImage) {
    using Pixel = std::vector<UInt8>;
    auto helligkeit = [](const Pixel& v) {
        double s = 0;
        for (UInt8 b : v) s += b;
        return v.empty() ? 0 : s / double(v.size());
    };
    struct Case {
        const char* what;
        std::function<SInt16(WindowRef)> befehl;
        std::function<void(Bildrec*, const Pixel&)> pruefen;
    };
    const Case cases[] = {
        {"scale", [](WindowRef w) { return AScale(w, 2000, 3000, 1); },
         [](Bildrec* b, const Pixel&) {
             EXPECT_EQ(b->Bildbreite, 34);
             EXPECT_EQ(b->Bildhoehe, 39);
         }},
        {"sharpen", [](WindowRef w) { return ASharpen(w, 150, true); },
         [](Bildrec* b, const Pixel& vorher) { EXPECT_NE(pvtest::Rgbbytes(b), vorher); }},
        {"unsharp mask", [](WindowRef w) { return AUnsharpMask(w, 2500, 150, 0); },
         [](Bildrec* b, const Pixel& vorher) {
             EXPECT_NE(pvtest::Rgbbytes(b), vorher);
             EXPECT_EQ(b->Bildtiefe, 32);
         }},
        {"brightness", [](WindowRef w) { return ABrightness(w, 30); },
         [&](Bildrec* b, const Pixel& vorher) { EXPECT_GT(helligkeit(pvtest::Rgbbytes(b)), helligkeit(vorher) + 5); }},
        {"darkness", [](WindowRef w) { return ABrightness(w, -30); },
         [&](Bildrec* b, const Pixel& vorher) { EXPECT_LT(helligkeit(pvtest::Rgbbytes(b)), helligkeit(vorher) - 5); }},
        {"contrast", [](WindowRef w) { return AContrast(w, 50); },
         [](Bildrec* b, const Pixel& vorher) { EXPECT_NE(pvtest::Rgbbytes(b), vorher); }},
        {"hue", [](WindowRef w) { return AHue(w, 60); },
         [](Bildrec* b, const Pixel& vorher) { EXPECT_NE(pvtest::Rgbbytes(b), vorher); }},
        {"saturation", [](WindowRef w) { return ASaturation(w, -100); },
         [](Bildrec* b, const Pixel&) {
             const Pixel p = pvtest::Rgbbytes(b);
             for (std::size_t i = 0; i + 2 < p.size(); i += 3) {
                 EXPECT_NEAR(p[i], p[i + 1], 2);
                 EXPECT_NEAR(p[i + 1], p[i + 2], 2);
             }
         }},
        {"even field", [](WindowRef w) { return AEvenField(w); },
         [](Bildrec* b, const Pixel& vorher) {
             const Pixel p = pvtest::Rgbbytes(b);
             const std::size_t zeile = std::size_t(b->Bildbreite) * 3;
             EXPECT_TRUE(std::equal(p.begin() + zeile, p.begin() + 2 * zeile, vorher.begin()));
         }},
        {"swap fields", [](WindowRef w) { return ASwapFields(w); },
         [](Bildrec* b, const Pixel& vorher) {
             const Pixel p = pvtest::Rgbbytes(b);
             const std::size_t zeile = std::size_t(b->Bildbreite) * 3;
             EXPECT_TRUE(std::equal(p.begin(), p.begin() + zeile, vorher.begin() + zeile));
         }},
        {"auto levels", [](WindowRef w) { return AAutoLevels(w); },
         [](Bildrec* b, const Pixel& vorher) {
             const Pixel p = pvtest::Rgbbytes(b);
             EXPECT_GE(*std::max_element(p.begin(), p.end()), *std::max_element(vorher.begin(), vorher.end()));
         }},
        {"minimal palette", [](WindowRef w) { return AMinimize(w); },
         [](Bildrec* b, const Pixel& vorher) {
             EXPECT_LE(b->Bildtiefe, 8);
             EXPECT_EQ(pvtest::Rgbbytes(b), vorher);
         }},
        {"swap two colours", [](WindowRef w) {
             Bildrec* b = Bild(w);
             const UInt32 a = Rohwert(b->Bildgworld, 0, 0), c = Rohwert(b->Bildgworld, 1, 0);
             auto farbe = [](UInt32 v) {
                 return RGBColor{UInt16((v >> 16 & 255) * 257), UInt16((v >> 8 & 255) * 257), UInt16((v & 255) * 257)};
             };
             return ASwapColors(w, farbe(a), farbe(c), false);
         },
         [](Bildrec* b, const Pixel& vorher) {
             const Pixel p = pvtest::Rgbbytes(b);
             EXPECT_TRUE(std::equal(p.begin(), p.begin() + 3, vorher.begin() + 3));
             EXPECT_TRUE(std::equal(p.begin() + 3, p.begin() + 6, vorher.begin()));
             EXPECT_TRUE(std::equal(p.begin() + 6, p.end(), vorher.begin() + 6));
         }},
        {"crop without selection", [](WindowRef w) { return ACropSelection(w); },
         [](Bildrec* b, const Pixel& vorher) { EXPECT_EQ(pvtest::Rgbbytes(b), vorher); }},
        {"view at the largest size", [](WindowRef w) { return ViewAtMaxSize(w); },
         [](Bildrec* b, const Pixel&) { EXPECT_GT(b->Zoomfaktorx, 1.0); }},
        {"unskew", [](WindowRef w) { return PasUnskew(w, 2, 1, 15, 2, 14, 11, 1, 12) ? 0 : -1; },
         [](Bildrec* b, const Pixel& vorher) {
             EXPECT_NE(pvtest::Rgbbytes(b), vorher);
             EXPECT_EQ(G_origingParameterPtr->Editunskewkind, 0);
         }},
    };
    G_origingParameterPtr->Editscalingalgorithm = 4;
    G_origingParameterPtr->Editunskewkind = 1;
    G_origingParameterPtr->Editunskewwidth = 20;
    G_origingParameterPtr->Editunskewheight = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRef w = Oeffnen(Fixtur("rgb8.png"));
        ASSERT_NE(w, nullptr);
        const Pixel vorher = pvtest::Rgbbytes(Bild(w));
        int dialoge = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef) { ++dialoge; });
        EXPECT_EQ(c.befehl(w), 0) << G_ScriptResultStr.str();
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        EXPECT_EQ(dialoge, 0);
        ASSERT_NE(Bild(w), nullptr);
        c.pruefen(Bild(w), vorher);
        EXPECT_EQ(G_origingParameterPtr->Editscalingalgorithm, 4);
        EXPECT_EQ(AFensterSchliessen(w, kSaveNo), 0);
    }

    // Unskew refuses corners that span nothing, with the reason.
    WindowRef w = Oeffnen(Fixtur("rgb8.png"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(PasUnskew(w, 3, 3, 3, 3, 3, 3, 3, 3));
    EXPECT_FALSE(G_ScriptResultStr.empty());
    // A 1-bit image stays as it is under threshold.
    EXPECT_EQ(AColorChange(w, 1, false, false), 0);
    const Pixel einbit = pvtest::Rgbbytes(Bild(w));
    EXPECT_EQ(AThreshold(w, 10), 0);
    EXPECT_EQ(pvtest::Rgbbytes(Bild(w)), einbit);
}

// The palettes hide and show with the Tab key's command, each only when
// they are not already so.
TEST_F(ScriptImageCommands, ShowAndHideTheTools) {
    G_origingParameterPtr->Showtoolboxwindow = 1;
    WindowRef w = Oeffnen(Fixtur("rgb8.png"));
    ASSERT_NE(w, nullptr);
    Bildrec* b = Bild(w);
    ASSERT_NE(b->Werkzeugfenster, nullptr) << "the image opened without its tool box";
    EXPECT_EQ(ShowHideTools(w, 1), 0);
    EXPECT_EQ(b->Tabversteckt, 0) << "showing shown palettes changed them";
    EXPECT_EQ(ShowHideTools(w, 0), 0);
    EXPECT_NE(b->Tabversteckt, 0);
    const UInt16 versteckt = b->Tabversteckt;
    EXPECT_EQ(ShowHideTools(w, 0), 0);
    EXPECT_EQ(b->Tabversteckt, versteckt);
    EXPECT_EQ(ShowHideTools(w, 1), 0);
    EXPECT_EQ(b->Tabversteckt, 0);
    EXPECT_NE(b->Werkzeugfenster, nullptr);
}

// Commands bring their window to the front; count colour and compare leave
// the order alone.
TEST_F(ScriptImageCommands, CommandsBringTheirWindowToTheFront) {
    WindowRef erstes = Oeffnen(Fixtur("rgb8.png"), "one.png");
    WindowRef zweites = Oeffnen(Fixtur("rgb8.png"), "two.png");
    ASSERT_TRUE(erstes && zweites);
    ASSERT_EQ(FrontNonFloatingWindow(), zweites);
    SInt32 anzahl = 0;
    EXPECT_EQ(ACountColor(erstes, RGBColor{}, anzahl), 0);
    EXPECT_EQ(FrontNonFloatingWindow(), zweites);
    EXPECT_EQ(AInvert(erstes), 0);
    EXPECT_EQ(FrontNonFloatingWindow(), erstes);
}

// Undo gives back the pixels of an inversion; revert gives back the file's
// pixels in the same window; an untitled image cannot be reverted.
TEST_F(ScriptImageCommands, UndoAndRevert) {
    WindowRef w = Oeffnen(Fixtur("rgb8.png"));
    ASSERT_NE(w, nullptr);
    const std::vector<UInt8> vorher = pvtest::Rgbbytes(Bild(w));
    EXPECT_EQ(AInvert(w), 0);
    EXPECT_NE(pvtest::Rgbbytes(Bild(w)), vorher);
    EXPECT_EQ(ADoUndo(w), 0);
    EXPECT_EQ(pvtest::Rgbbytes(Bild(w)), vorher);

    EXPECT_EQ(AMirror(w, true), 0);
    EXPECT_EQ(ARotate(w, 900, false, false), 0);
    EXPECT_EQ(ADoRevert(w), 0) << G_ScriptResultStr.str();
    ASSERT_NE(Bild(w), nullptr) << "revert keeps the window";
    EXPECT_EQ(pvtest::Rgbbytes(Bild(w)), vorher);
    EXPECT_EQ(Bild(w)->Bildbreite, 17);

    // The file gone: the window keeps its image.
    EXPECT_EQ(AInvert(w), 0);
    const std::vector<UInt8> invertiert = pvtest::Rgbbytes(Bild(w));
    std::filesystem::remove(Pfad("in.png"));
    EXPECT_EQ(ADoRevert(w), -1);
    EXPECT_FALSE(G_ScriptResultStr.empty());
    ASSERT_NE(Bild(w), nullptr);
    EXPECT_EQ(pvtest::Rgbbytes(Bild(w)), invertiert);

    Bildrec* neu = pvtest::Dokumentdatensatz(32, 8, 8, "untitled");
    ASSERT_TRUE(Neuesbild(neu, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
    EXPECT_EQ(ADoRevert(neu->Bildfenster), -1);
    EXPECT_EQ(G_ScriptResultStr.str(), "revert not possible");
    EXPECT_NE(Bild(neu->Bildfenster), nullptr);
}

// Each command of a script is a level of its own: after an inversion, a
// quarter turn and a mirror, each undo steps back over one of them, and
// redo comes forward again.
TEST_F(ScriptImageCommands, EachCommandUndoesOnItsOwn) {
    WindowRef w = Oeffnen(Fixtur("rgb8.png"));
    ASSERT_NE(w, nullptr);
    auto zustand = [&] { return std::make_pair(Bild(w)->Bildbreite, pvtest::Rgbbytes(Bild(w))); };
    std::vector<decltype(zustand())> stufen{zustand()};
    EXPECT_EQ(AInvert(w), 0);
    stufen.push_back(zustand());
    EXPECT_EQ(ARotate(w, 900, false, false), 0);
    stufen.push_back(zustand());
    EXPECT_EQ(AMirror(w, true), 0);
    stufen.push_back(zustand());
    for (int i = 2; i >= 0; --i) {
        EXPECT_EQ(ADoUndo(w), 0);
        EXPECT_EQ(zustand(), stufen[std::size_t(i)]) << "undo to step " << i;
    }
    for (int i = 1; i <= 3; ++i) {
        Aktbildredo(Bild(w));
        EXPECT_EQ(zustand(), stufen[std::size_t(i)]) << "redo to step " << i;
    }
}

// Copy and cut need a selection; copy as JPEG keeps its quality in range.
TEST_F(ScriptImageCommands, CopyCutAndPaste) {
    WindowRef w = Oeffnen(Fixtur("rgb8.png"));
    ASSERT_NE(w, nullptr);
    Bildrec* b = Bild(w);
    EXPECT_EQ(ADoCopy(w, false, 80), -1);
    EXPECT_EQ(G_ScriptResultStr.str(), "the window does not have any slection to copy");
    EXPECT_EQ(ADoCut(w), -1);
    EXPECT_EQ(G_ScriptResultStr.str(), "the window does not have any slection to cut");

    bool geaendert = false;
    Maxmarkierung(b, false, 0, 1, 1, 1, 1, geaendert, false);
    ASSERT_NE(b->Markierungvorhanden, 0);
    struct Case {
        SInt32 qualitaet, codec;
    };
    for (const Case c : {Case{0, 10}, Case{250, 1023}, Case{50, 512}}) {
        EXPECT_EQ(ADoCopy(w, true, c.qualitaet), 0);
        EXPECT_EQ(b->Kompressionqualitaet, c.codec) << c.qualitaet;
    }
    EXPECT_EQ(ADoCopy(w, false, 80), 0);
    EXPECT_EQ(AUnselect(w), 0);
    EXPECT_EQ(b->Markierungvorhanden, 0);
    int dialoge = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef) { ++dialoge; });
    G_origingParameterPtr->Clipboardusedefault = 0;
    EXPECT_EQ(ADoPaste(w, true, 2, 3), 0) << G_ScriptResultStr.str();
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(dialoge, 0) << "a paste from a script asked which kind to take";
    EXPECT_EQ(G_origingParameterPtr->Clipboardusedefault, 0);
    EXPECT_NE(b->Markierungvorhanden, 0) << "the pasted picture floats as the selection";
    EXPECT_TRUE(b->Bildveraendert);
    EXPECT_EQ(ADoCut(w), 0);
}

// Every command answers -1728 for a window that shows no image and for no
// window, runs nothing, and leaves the settings it sets for the call as
// they were.
TEST_F(ScriptImageCommands, AWindowWithoutImageIsNoSuchObject) {
    WindowRef bildfenster = Oeffnen(Fixtur("rgb8.png"));
    ASSERT_NE(bildfenster, nullptr);
    const std::vector<UInt8> vorher = pvtest::Rgbbytes(Bild(bildfenster));
    const FSSpec ziel = FileSandbox::Spec(Pfad("never.png"));
    const UInt8 name[512] = {};
    const RGBColor c{};
    const Rect box{0, 0, 10, 10};
    bool fertig = true, gleich = true;
    SInt32 anzahl = 5;
    const std::vector<std::pair<const char*, std::function<SInt16(WindowRef)>>> befehle = {
        {"AScale", [](WindowRef w) { return AScale(w, 2000, 2000, 3); }},
        {"AInvert", [](WindowRef w) { return AInvert(w); }},
        {"AMirror", [](WindowRef w) { return AMirror(w, true); }},
        {"AColorChange", [](WindowRef w) { return AColorChange(w, 8, true, false); }},
        {"ARotate", [](WindowRef w) { return ARotate(w, 450, true, true); }},
        {"AMargins", [](WindowRef w) { return AMargins(w, 1, 1, 1, 1); }},
        {"AGamma", [](WindowRef w) { return AGamma(w, 1500); }},
        {"ASharpen", [](WindowRef w) { return ASharpen(w, 50, false); }},
        {"ACompare", [&](WindowRef w) { return ACompare(w, bildfenster, 1000, fertig, gleich); }},
        {"ACompare second", [&](WindowRef w) { return ACompare(bildfenster, w, 1000, fertig, gleich); }},
        {"AEvenField", [](WindowRef w) { return AEvenField(w); }},
        {"AOddField", [](WindowRef w) { return AOddField(w); }},
        {"ASwapFields", [](WindowRef w) { return ASwapFields(w); }},
        {"ATrim", [](WindowRef w) { return ATrim(w, 0); }},
        {"ASwapColors", [&](WindowRef w) { return ASwapColors(w, c, c, true); }},
        {"ALevels", [](WindowRef w) { return ALevels(w, 0, 1000, 255, 0, 255); }},
        {"AAutoLevels", [](WindowRef w) { return AAutoLevels(w); }},
        {"ABrightness", [](WindowRef w) { return ABrightness(w, 10); }},
        {"AContrast", [](WindowRef w) { return AContrast(w, 10); }},
        {"AHue", [](WindowRef w) { return AHue(w, 10); }},
        {"ASaturation", [](WindowRef w) { return ASaturation(w, 10); }},
        {"AMinimize", [](WindowRef w) { return AMinimize(w); }},
        {"ShowHideTools", [](WindowRef w) { return ShowHideTools(w, 0); }},
        {"ViewAtMaxSize", [](WindowRef w) { return ViewAtMaxSize(w); }},
        {"AUnsharpMask", [](WindowRef w) { return AUnsharpMask(w, 2000, 100, 0); }},
        {"APasDrawText", [&](WindowRef w) { return APasDrawText(w, "x", 1, 0, c, box, Str255(""), 12, 0, true); }},
        {"APasDrawTextLine",
         [&](WindowRef w) { return APasDrawTextLine(w, "x", 1, 0, c, Point{5, 5}, Str255(""), 12, 0, true); }},
        {"AUnselect", [](WindowRef w) { return AUnselect(w); }},
        {"AThreshold", [](WindowRef w) { return AThreshold(w, 100); }},
        {"ACropSelection", [](WindowRef w) { return ACropSelection(w); }},
        {"ACountColor", [&](WindowRef w) { return ACountColor(w, c, anzahl); }},
        {"PasUnskew", [](WindowRef w) { return PasUnskew(w, 0, 0, 5, 0, 5, 5, 0, 5) ? 0 : -1728; }},
        {"ADoUndo", [](WindowRef w) { return ADoUndo(w); }},
        {"ADoRevert", [](WindowRef w) { return ADoRevert(w); }},
        {"ADoCopy", [](WindowRef w) { return ADoCopy(w, false, 50); }},
        {"ADoCut", [](WindowRef w) { return ADoCut(w); }},
        {"ADoPaste", [](WindowRef w) { return ADoPaste(w, true, 0, 0); }},
        {"ASaveAs", [](WindowRef w) { return ASaveAs(w); }},
        {"AFensterSpeichern", [&](WindowRef w) { return AFensterSpeichern(w, &ziel, kPng, false, false, name); }},
        {"AFensterSchliessen", [](WindowRef w) { return AFensterSchliessen(w, kSaveNo); }},
    };
    Parameterrec& p = *G_origingParameterPtr;
    p.Editscalingalgorithm = 2;
    p.Editcomparefactor = 0x30000;
    p.Batchsilentmode = 0;
    WindowRef fremd = Fremdesfenster();
    for (WindowRef w : {fremd, WindowRef(nullptr)}) {
        for (const auto& [was, befehl] : befehle) {
            SCOPED_TRACE(std::string(was) + (w ? " on another window" : " on no window"));
            EXPECT_EQ(befehl(w), -1728);
            EXPECT_FALSE(G_scriptaktiv);
        }
        EXPECT_EQ(p.Editscalingalgorithm, 2);
        EXPECT_EQ(p.Editcomparefactor, 0x30000);
        EXPECT_EQ(p.Batchsilentmode, 0);
    }
    EXPECT_EQ(anzahl, 0);
    EXPECT_FALSE(fertig);
    EXPECT_FALSE(std::filesystem::exists(Pfad("never.png")));
    ASSERT_NE(Bild(bildfenster), nullptr);
    EXPECT_EQ(pvtest::Rgbbytes(Bild(bildfenster)), vorher);
}

// An alert raised inside a command is not shown: its text is the command's
// error, with -1.
TEST_F(ScriptImageCommands, AnAlertBecomesTheErrorText) {
    WindowRef w = Oeffnen(Fixtur("rgb8.png"));
    ASSERT_NE(w, nullptr);
    int dialoge = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef) { ++dialoge; });
    // Scaling beyond the largest size: the size check's alert.
    EXPECT_EQ(AScale(w, 5000000, 5000000, 1), -1);
    EXPECT_FALSE(G_ScriptResultStr.empty());
    EXPECT_EQ(Bild(w)->Bildbreite, 17);
    EXPECT_EQ(AScale(w, 0, 1000, 1), -1);
    EXPECT_FALSE(G_ScriptResultStr.empty());
    // A margin that leaves one pixel is refused with the command's own text.
    EXPECT_EQ(AMargins(w, -8, 0, -8, 0), -1728);
    EXPECT_EQ(G_ScriptResultStr.str(), "the width or hight of the image would be 1 or less after the operation");
    EXPECT_EQ(AMargins(w, -8, 0, -7, 0), 0);
    EXPECT_EQ(Bild(w)->Bildbreite, 2);
    // Swapping colours the palette lacks.
    EXPECT_EQ(AColorChange(w, 8, false, false), 0) << G_ScriptResultStr.str();
    EXPECT_EQ(ASwapColors(w, RGBColor{1, 2, 3}, RGBColor{4, 5, 6}, true), -1);
    EXPECT_EQ(G_ScriptResultStr.str(), "color 1 and color 2 not found");
    // The depth change's refusal of an unknown depth.
    EXPECT_EQ(AColorChange(w, 3, false, false), -1);
    EXPECT_FALSE(G_ScriptResultStr.empty());
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(dialoge, 0);
}

// A save that fails leaves no file where there was none and the old file as
// it was; the silent mode is given back either way; a save without a file
// name is refused with its text.
TEST_F(ScriptImageCommands, AFailedSaveLeavesNoFileBehind) {
    WindowRef w = Oeffnen(Fixtur("rgb8.png"));
    ASSERT_NE(w, nullptr);
    FileSandbox::Write(Pfad("old.png"), std::string(5000, 'o'));
    for (SInt32 leise : {0, 1}) {
        G_origingParameterPtr->Batchsilentmode = leise;
        for (const char* name : {"new.png", "old.png"}) {
            SCOPED_TRACE(name);
            pv::files::InjectWriteFailureAfter(200);
            const SInt16 status = Speichern(w, name, true);
            pv::files::ClearWriteFailureInjection();
            EXPECT_NE(status, 0);
            EXPECT_FALSE(G_ScriptResultStr.empty());
            EXPECT_EQ(G_origingParameterPtr->Batchsilentmode, leise);
        }
        EXPECT_FALSE(std::filesystem::exists(Pfad("new.png")));
        EXPECT_EQ(FileSandbox::Read(Pfad("old.png")), std::string(5000, 'o'));
    }
    // The save as a copy under a Unicode name keeps the image's own name.
    Bildrec* b = Bild(w);
    const HFSUniStr255 eigener = b->Unicodename;
    const std::u16string lang = u"Ünïcödé name.png";
    HFSUniStr255 uni{};
    uni.length = UInt16(lang.size());
    std::copy(lang.begin(), lang.end(), uni.unicode);
    const FSSpec ziel = FileSandbox::Spec(Pfad("copy.png"));
    EXPECT_EQ(AFensterSpeichern(w, &ziel, kKeinFormat, true, false, reinterpret_cast<const UInt8*>(&uni)), 0)
        << G_ScriptResultStr.str();
    EXPECT_EQ(b->Unicodename.length, eigener.length);
    EXPECT_TRUE(std::equal(eigener.unicode, eigener.unicode + eigener.length, b->Unicodename.unicode));

    Bildrec* neu = pvtest::Dokumentdatensatz(32, 8, 8, "untitled");
    ASSERT_TRUE(Neuesbild(neu, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
    EXPECT_EQ(AFensterSpeichern(neu->Bildfenster, nullptr, kKeinFormat, false, false, nullptr), -1);
    EXPECT_EQ(G_ScriptResultStr.str(), "image has no valid filename");
}

// Closing with "yes" a changed image whose save does not happen keeps the
// window open and answers the failure; closing with "no" closes it.
TEST_F(ScriptImageCommands, CloseAnswersFailuresAsFailures) {
    WindowRef w = Oeffnen(Fixtur("rgb8.png"));
    ASSERT_NE(w, nullptr);
    G_origingParameterPtr->Showsavecommand = 1;
    EXPECT_EQ(AInvert(w), 0);
    ASSERT_TRUE(Bild(w)->Bildveraendert);
    // The disk fills up while the image is written.
    const std::string alt = FileSandbox::Read(Pfad("in.png"));
    pv::files::InjectWriteFailureAfter(200);
    const SInt16 status = AFensterSchliessen(w, kSaveYes);
    pv::files::ClearWriteFailureInjection();
    EXPECT_EQ(FileSandbox::Read(Pfad("in.png")), alt);
    EXPECT_NE(status, 0);
    EXPECT_FALSE(G_ScriptResultStr.empty());
    ASSERT_NE(Bild(w), nullptr) << "the window closed without its save";
    EXPECT_EQ(AFensterSchliessen(w, kSaveNo), 0);
    EXPECT_EQ(Bild(w), nullptr);
}

// Save as runs the save dialog: cancelled it answers 1, answered it saves.
// Closing with "ask" asks; a cancel keeps the window and is a failure.
TEST_F(ScriptImageCommands, SaveAsAndCloseAsking) {
    G_origingParameterPtr->Showsavecommand = 1;
    WindowRef w = Oeffnen(Fixtur("rgb8.png"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(AInvert(w), 0);
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    EXPECT_EQ(ASaveAs(w), 1);
    EXPECT_TRUE(Bild(w)->Bildveraendert);
    pv::ui::driver::AnswerNextFileDialog(Pfad("saved as.png").c_str());
    EXPECT_EQ(ASaveAs(w), 0) << G_ScriptResultStr.str();
    EXPECT_TRUE(std::filesystem::exists(Pfad("saved as.png")));
    EXPECT_FALSE(Bild(w)->Bildveraendert);

    EXPECT_EQ(AMirror(w, false), 0);
    pv::ui::driver::AnswerNextSaveChanges(kNavUserActionCancel);
    EXPECT_EQ(AFensterSchliessen(w, kSaveAsk), -1);
    EXPECT_FALSE(G_ScriptResultStr.empty());
    ASSERT_NE(Bild(w), nullptr);
    pv::ui::driver::AnswerNextSaveChanges(kNavUserActionDontSaveChanges);
    EXPECT_EQ(AFensterSchliessen(w, kSaveAsk), 0);
    EXPECT_EQ(Bild(w), nullptr);

    // An untitled image closed with "yes" whose save dialog is cancelled.
    Bildrec* neu = pvtest::Dokumentdatensatz(32, 8, 8, "untitled");
    ASSERT_TRUE(Neuesbild(neu, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
    neu->Bildveraendert = true;
    WindowRef u = neu->Bildfenster;
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    EXPECT_EQ(AFensterSchliessen(u, kSaveYes), -1);
    EXPECT_NE(Bild(u), nullptr);
}

}  // namespace
