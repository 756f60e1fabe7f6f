// The window properties scripts get and set, on real headless windows: an
// RGB image, an indexed and a grey image, a bitmap, a three-page TIFF and a
// browser over a folder. One table holds every property with the value a
// script sets, the answer of the set and of the get that follows; the
// cases the table cannot hold (window order, commands run by setters,
// pages, results judged by ImageMagick) follow it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../foundation/window_kinds_support.h"
#include "../processing/raw_pixels.h"
#include "browser/BrowserEntries.h"
#include "codecs/Iptc.h"
#include "fileio/FileIO.h"
#include "formats/core/CoreWriters.h"
#include "foundation/Alerts.h"
#include "foundation/NotAvailable.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "platform/appleevents/AEObjects.h"
#include "platform/appleevents/Processes.h"
#include "records/Globals.h"
#include "scripting/ScriptCommands.h"
#include "scripting/ScriptFrame.h"
#include "scripting/ScriptImageCommands.h"
#include "scripting/ScriptObjects.h"
#include "scripting/ScriptProperties.h"
#include "support/external_tools.h"
#include "support/image_windows.h"
#include "tools/Selection.h"

namespace {

using pvtest::FileSandbox;

// The kinds serve as keys of the fixture's window cache, and the table prints their number in
// failure messages: "reso on window kind 1" means Index, and kind 5 is the browser. Reordering the
// enumerators changes those numbers.
enum class Fenster { Rgb, Index, Grau, Bitmap, Seiten, Browser };

// ---- Values as a script sends them
AEDesc Desc(DescType type, const void* p, Size n) {
    AEDesc d;
    AECreateDesc(type, p, n, &d);
    return d;
}
AEDesc L(SInt32 v) { return Desc(typeSInt32, &v, sizeof v); }
// A typeBoolean descriptor holds a single byte, so the value is first turned into a UInt8 of 0 or
// 1 instead of relying on the size of bool.
AEDesc B(bool v) {
    const UInt8 b = v;
    return Desc(typeBoolean, &b, 1);
}
AEDesc D(double v) { return Desc(typeIEEE64BitFloatingPoint, &v, sizeof v); }
AEDesc T(const std::string& s) { return Desc(typeChar, s.data(), Size(s.size())); }
// Differs from T in the type tag alone; the bytes are passed on unchecked. Names outside ASCII are
// sent this way, and so is the deliberately malformed "caf\xE9".
AEDesc U(const std::string& s) { return Desc(typeUTF8Text, s.data(), Size(s.size())); }
AEDesc Farbe(UInt16 r, UInt16 g, UInt16 b) {
    const RGBColor c{r, g, b};
    return Desc(FourCC("cRGB"), &c, sizeof c);
}
// Takes the vertical coordinate first, as QuickDraw's Point stores it: Punkt(110, 130) is 110 down
// and 130 to the right.
AEDesc Punkt(short v, short h) {
    const Point p{v, h};
    return Desc(typeQDPoint, &p, sizeof p);
}
// The order is top, left, bottom, right, with the bottom and right edges exclusive: Rechteck(2, 3,
// 10, 12) covers 8 rows and 9 columns.
AEDesc Rechteck(short t, short l, short b, short r) {
    const Rect x{t, l, b, r};
    return Desc(typeQDRectangle, &x, sizeof x);
}
// Packs a code known only at run time, first character in the highest byte: "reso" becomes
// 0x7265736F. The UInt8 casts keep a character above 127 from spreading its sign over the other
// bytes. The string must hold at least four characters.
OSType Code(const char* s) {
    return OSType(UInt8(s[0])) << 24 | OSType(UInt8(s[1])) << 16 | OSType(UInt8(s[2])) << 8 | OSType(UInt8(s[3]));
}
AEDesc Raum(const char* code) {
    const OSType c = Code(code);
    return Desc(FourCC("ptyp"), &c, 4);
}
// Consumes its items: they are copied into the list and disposed here, so a caller must neither
// dispose nor reuse a descriptor it has passed in. That lets the cases nest calls such as
// Liste({L(20), L(15)}) without leaking.
AEDesc Liste(std::vector<AEDesc> items) {
    AEDesc list;
    AECreateList(nullptr, 0, false, &list);
    for (AEDesc& i : items) {
        // Index 0 appends to the list, which keeps the order of the items. The setters depend on
        // it, since width comes before height and horizontal before vertical resolution.
        AEPutDesc(&list, 0, &i);
        AEDisposeDesc(&i);
    }
    return list;
}

std::vector<UInt8> Bytes(const AEDesc& d) {
    std::vector<UInt8> v(std::size_t(AEGetDescDataSize(&d)));
    if (!v.empty()) AEGetDescData(&d, v.data(), Size(v.size()));
    return v;
}

// The answer coerced to the type of what was set, byte for byte the same.
::testing::AssertionResult GleichWie(const AEDesc& got, const AEDesc& want) {
    AEDesc c;
    AEInitializeDesc(&c);
    if (AECoerceDesc(&got, want.descriptorType, &c) != noErr)
        return ::testing::AssertionFailure() << "the answer does not coerce to the type set";
    const bool same = Bytes(c) == Bytes(want);
    AEDisposeDesc(&c);
    if (same) return ::testing::AssertionSuccess();
    std::string h;
    // The message lists the bytes as answered, before coercion, so the two sides may differ in
    // length merely because their types differ.
    for (UInt8 x : Bytes(got)) h += std::to_string(int(x)) + " ";
    h += "| ";
    for (UInt8 x : Bytes(want)) h += std::to_string(int(x)) + " ";
    return ::testing::AssertionFailure() << "the answer differs from the value set: " << h;
}

// A failed coercion gives a marker instead of an empty string; otherwise an answer that is no text
// would pass a case that expects "", as the tcod one does.
std::string Textvon(const AEDesc& d) {
    AEDesc c;
    AEInitializeDesc(&c);
    if (AECoerceDesc(&d, typeUTF8Text, &c) != noErr) return "<no text>";
    const std::vector<UInt8> b = Bytes(c);
    AEDisposeDesc(&c);
    return std::string(b.begin(), b.end());
}

// Gives -1 for anything that is not a list, so a text answer cannot be mistaken for an empty list,
// and a loop from 1 to the count does not run.
long Anzahl(const AEDesc& list) {
    long n = -1;
    if (list.descriptorType == typeAEList) AECountItems(&list, &n);
    return n;
}

// A property of a window read (core/getd) or set (core/setd with `wert`)
// through the dictionary, as a script does: the event, addressed to this
// process, names the property of the window by its index and goes through
// the Apple Event Manager's dispatch to the installed handlers. The answer
// is the reply's error number (0 without one); `got` receives its result.
OSErr Verteilt(AEEventID id, DescType code, WindowRef w, const AEDesc* wert, AEDesc* got) {
    AEDesc app, index, fenster, schluessel, eigenschaft;
    AEInitializeDesc(&app);
    // The index is looked up for each event, because a script addresses windows by their place in
    // the order and that place may shift as windows are made or raised.
    CreateOffsetDescriptor(PasGetWindowIndexNum(w), &index);
    // The `true` here and in the next specifier makes CreateObjSpecifier dispose its inputs. Hence
    // `app`, `index`, `fenster` and `schluessel` are not disposed again below, and `eigenschaft`
    // is the one specifier left to free.
    CreateObjSpecifier(cWindow, &app, formAbsolutePosition, &index, true, &fenster);
    AECreateDesc(typeType, &code, sizeof code, &schluessel);
    CreateObjSpecifier(cProperty, &fenster, formPropertyID, &schluessel, true, &eigenschaft);
    const ProcessSerialNumber self{0, kCurrentProcess};
    AEAddressDesc ziel;
    AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &ziel);
    AppleEvent event, reply;
    AECreateAppleEvent(kAECoreSuite, id, &ziel, kAutoGenerateReturnID, kAnyTransactionID, &event);
    AEDisposeDesc(&ziel);
    AEPutParamDesc(&event, keyDirectObject, &eigenschaft);
    AEDisposeDesc(&eigenschaft);
    if (wert) AEPutParamDesc(&event, keyAEData, wert);
    // Starts at 0 because a successful event may come back without an error parameter, and the
    // result of the read below is not looked at.
    SInt32 errn = 0;
    const OSErr gesendet = AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &errn, sizeof errn, nullptr);
    // The wildcard keeps the type the handler chose, which the checks for typeFSS, typeNull and
    // region answers need to see.
    if (got) AEGetParamDesc(&reply, keyDirectObject, typeWildCard, got);
    AEDisposeDesc(&event);
    AEDisposeDesc(&reply);
    // An error the handler reports in the reply comes before the result of sending. Script errors
    // such as errAENotModifiable (-10003) fit the 16 bits of OSErr.
    return errn != 0 ? OSErr(errn) : gesendet;
}

// GoogleTest makes a new fixture for each test, so the windows, the sandbox folder and the browser
// record are not shared between tests. Within one test they are: W() returns the same window again
// with whatever earlier steps did to it.
class ScriptProperties : public pvtest::ImageWindowsTest {
protected:
    void SetUp() override {
        ImageWindowsTest::SetUp();
        ASSERT_TRUE(pvtool::Vorhanden(pvtool::kConvert));
        pv::alerts::AnswerAlertsWith(0);
        // Copies the whole record before anything below or any setter writes to the settings;
        // TearDown puts it back. Without this, a quality of 77 set by the JPG1 case would reach
        // later tests.
        speicher_ = *G_saveprefsptr;
        // These settings are pinned so that opening an image and laying out its window do not
        // depend on what the parameters held on entry.
        G_origingParameterPtr->Openremoveunusedalphachannel = 0;
        G_origingParameterPtr->Displayshowfooter = 0;
        G_origingParameterPtr->Editshowrulers = 0;
        G_origingParameterPtr->Editshowpicturetools = 0;
        G_origingParameterPtr->Miscverboseconsole = 0;
        FileSandbox::Mkdir(box_.Path("work/pics"));
        // The resets come before the installation; the other way round they would clear the
        // handlers the events of Verteilt are meant to reach.
        pv::ae::ResetHandlers();
        pv::ae::ResetObjectAccessors();
        InstallAppleEventHandlers();
    }
    void TearDown() override {
        // The browser exists only when the test asked W() for it. Its entries are released through
        // the record before its window is disposed, and both happen before the base class tears
        // down.
        if (browser_) {
            Browserlisteloeschen(browser_->Dateieintraege, browser_->Eintraganzahl);
            DisposeWindow(browser_->Browserfenster);
        }
        *G_saveprefsptr = speicher_;
        pv::ae::ResetHandlers();
        pv::ae::ResetObjectAccessors();
        pv::alerts::AnswerAlertsWith(0);
        ImageWindowsTest::TearDown();
    }

    std::string Pfad(const std::string& name) const { return box_.Path("work/" + name); }

    // Makes the file with ImageMagick and opens it into a window (the open
    // of a user, without questions).
    Bildrec* Oeffnen(const std::string& name, const std::vector<std::string>& erzeugen) {
        std::vector<std::string> argv{pvtool::kConvert};
        argv.insert(argv.end(), erzeugen.begin(), erzeugen.end());
        // The output path goes last, where convert expects it, and its extension selects the file
        // format: the same call makes a PNG, GIF, PBM or TIFF.
        argv.push_back(Pfad(name));
        EXPECT_TRUE(pvtool::Ausfuehren(argv)) << name;
        Bildrec* b = nullptr;
        // Whatever the loader prints is swallowed. GoogleTest allows one capture at a time, so it
        // is closed again before the result is checked.
        testing::internal::CaptureStdout();
        const bool ok =
            Bildladen(1, b, true, FileSandbox::Spec(Pfad(name)), false, 0, false, false, 0, 0, true, nullptr, nullptr);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok) << name;
        EXPECT_TRUE(b && b->Bildfenster) << name;
        return b;
    }

    // The windows of the table, made on first use.
    WindowRef W(Fenster f) {
        if (auto it = fenster_.find(f); it != fenster_.end()) return it->second;
        WindowRef w = nullptr;
        Bildrec* b = nullptr;
        switch (f) {
        case Fenster::Rgb:
            // The explicit colour type keeps the PNG as true colour, so the tests can rely on a
            // depth of 32 and on a window without a palette.
            b = Oeffnen("rgb.png", {"-size", "40x30", "gradient:red-blue", "-depth", "8", "-type", "TrueColor",
                                    "-define", "png:color-type=2"});
            break;
        case Fenster::Index:
            // Four stripes, each 4 columns wide: lime, blue, yellow, and the red ground in columns
            // 12 to 15. The image gets a palette of plain colours, so a value like (1, 2, 3) is
            // not among them.
            b = Oeffnen("index.gif", {"-size", "16x8", "xc:red", "-fill", "lime", "-draw", "rectangle 0,0 3,7",
                                      "-fill", "blue", "-draw", "rectangle 4,0 7,7", "-fill", "yellow", "-draw",
                                      "rectangle 8,0 11,7"});
            break;
        case Fenster::Grau:
            b = Oeffnen("grau.png", {"-size", "16x16", "gradient:black-white", "-colorspace", "Gray", "-depth", "8"});
            break;
        case Fenster::Bitmap:
            b = Oeffnen("bitmap.pbm", {"-size", "16x16", "pattern:checkerboard", "-monochrome"});
            break;
        case Fenster::Seiten:
            // Three images given to one TIFF file become its three pages, which the page-count and
            // current-page cases count on.
            b = Oeffnen("seiten.tif", {"-size", "8x8", "xc:red", "xc:lime", "xc:blue"});
            break;
        case Fenster::Browser: {
            // The folder holds exactly these three files; the item case expects a list of 3. "New
            // York.png" has a space in its name so that selecting by name is tried with one.
            for (const char* n : {"a.png", "b.png", "New York.png"})
                EXPECT_TRUE(
                    pvtool::Ausfuehren({pvtool::kConvert, "-size", "4x4", "xc:gray", Pfad(std::string("pics/") + n)}));
            w = pvtest::WindowKinds::Window(kDocumentWindowClass, Rect{60, 600, 460, 1100});
            browser_ = kinds_.Browser(w);
            // Volume and folder ID have to be in place before Browsercatalog, which is passed both
            // to fill the entries of the browser.
            browser_->Ordnervol = FileSandbox::Spec(Pfad("pics/a.png")).vRefNum;
            browser_->Ordnerid = FileSandbox::DirID(Pfad("pics"));
            Browsercatalog(browser_->Ordnervol, browser_->Ordnerid, browser_, false);
            SetWTitle(w, Str255("pics"));
            break;
        }
        }
        // For the browser `b` stays null and the window made above is kept; for an image the
        // window comes from its record.
        if (b) w = b->Bildfenster;
        fenster_[f] = w;
        return w;
    }
    // Looks the record up from the window on each call instead of keeping a pointer, and gives
    // null when the window has no image record. It creates the window if it does not exist yet.
    Bildrec* Bild(Fenster f) {
        Bildrec* b = nullptr;
        return Bildfenstersuchen(b, W(f)) ? b : nullptr;
    }

    pvtest::WindowKinds kinds_;
    FileSandbox box_;
    Browserrec* browser_ = nullptr;
    std::map<Fenster, WindowRef> fenster_;
    Speichereinstellungen speicher_{};
};

// One case: the property, the window, the value set (none: only get), the
// answer of the set, the answer of the get that follows and, when given, a
// check of the got value (else it must equal the value set).
struct Fall {
    const char* code;
    Fenster fenster;
    // A function instead of a descriptor: the value is made just before it is sent and disposed by
    // the loop afterwards. An empty function means no set, and `setzen` is then not looked at.
    std::function<AEDesc()> wert;
    OSErr setzen;
    OSErr holen;
    // Runs only when the get returned noErr. Without it, a row whose set was refused has its error
    // codes checked but not the value that the get returns.
    std::function<void(const AEDesc&, const std::string&)> pruefen;
};

// A value kept for later checks, disposed with the last copy of the check.
std::shared_ptr<AEDesc> Behalten(AEDesc d) {
    return std::shared_ptr<AEDesc>(new AEDesc(d), [](AEDesc* p) {
        AEDisposeDesc(p);
        delete p;
    });
}
// GleichWie with a value made for the comparison only.
::testing::AssertionResult GleichWieNeu(const AEDesc& got, AEDesc want) {
    const auto w = Behalten(want);
    return GleichWie(got, *w);
}
// Takes ownership of `want`, which is made when the table is built and lives until the check goes
// away. A refused set uses this to state the earlier value that must still be there.
auto Ist(AEDesc want) {
    return [w = Behalten(want)](const AEDesc& got, const std::string& wo) { EXPECT_TRUE(GleichWie(got, *w)) << wo; };
}
// Compares the answer as UTF-8 whatever its type, so the type code answered for pcls can be
// checked as the text "cwin".
auto IstText(const std::string& text) {
    return [text](const AEDesc& got, const std::string& wo) { EXPECT_EQ(Textvon(got), text) << wo; };
}

// The items of a list answer as texts.
auto Texte(std::vector<std::string> texte) {
    return [texte](const AEDesc& got, const std::string& wo) {
        std::vector<std::string> ist;
        // Apple Event lists count from 1, so the last index is the count itself.
        for (long i = 1; i <= Anzahl(got); ++i) {
            AEDesc item;
            AEGetNthDesc(&got, i, typeWildCard, nullptr, &item);
            ist.push_back(Textvon(item));
            AEDisposeDesc(&item);
        }
        EXPECT_EQ(ist, texte) << wo;
    };
}

// A colour mode set by a script is one step of the image's history: Undo
// gives the RGB pixels back.
TEST_F(ScriptProperties, AColourModeSetByAScriptIsUndone) {
    Bildrec* b = Bild(Fenster::Rgb);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Bildtiefe, 32);
    // One pixel stands for the image; it is read before the change because the conversion to grey
    // replaces the colour.
    const UInt32 vorher = pvtest::Rohwert(b->Bildgworld, 3, 3);
    ASSERT_EQ(PasSetColorMode(W(Fenster::Rgb), 2), noErr);  // grey
    EXPECT_LE(b->Bildtiefe, 8);
    ASSERT_EQ(ADoUndo(W(Fenster::Rgb)), 0);
    EXPECT_EQ(b->Bildtiefe, 32);
    // The top byte of a 32-bit pixel carries no colour and may differ after the undo, so only the
    // lower 24 bits are compared: 0xFF102030 and 0x00102030 would count as equal.
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 3, 3) & 0xFFFFFF, vorher & 0xFFFFFF);
}

TEST_F(ScriptProperties, EveryPropertyOfTheTable) {
    using F = Fenster;
    const OSErr kNurlesen = errAENotModifiable, kFalsch = errAENoSuchObject, kTyp = errAECoercionFail;
    auto nichts = std::function<AEDesc()>();
    // The images' own colours the palette cases use.
    for (Fenster f : {F::Rgb, F::Index, F::Grau, F::Bitmap, F::Seiten, F::Browser}) ASSERT_NE(W(f), nullptr);
    ASSERT_NE(Bild(F::Index), nullptr);
    // Taken from the palette instead of written as a constant, so the fcol case sends a colour
    // that is certainly present. The check after the loop expects it to be found at entry 1.
    const RGBColor gruen = Bild(F::Index)->Bildpalette[1];
    const std::string caption(5000, 'c');
    // Fixes the starting point of the gamm case: 100 stands for 1.0, and setting 0.25 has to
    // answer 1.25, so the value a script sends is added to the present gamma.
    Bild(F::Rgb)->Gamma = 100;
    AEDesc raum;
    AEInitializeDesc(&raum);
    ASSERT_EQ(GetWindowProperty(FourCC("cspa"), W(F::Grau), &raum), noErr);
    // The name of the grey image's colour space is read once here, so that the later cspa rows can
    // require "the same" or "not the same" without spelling the text out.
    const std::string grauname = Textvon(raum);
    AEDisposeDesc(&raum);
    EXPECT_FALSE(grauname.empty());
    const SInt32 grautiefe = Bild(F::Grau)->Bildtiefe;
    ASSERT_LE(grautiefe, 8);

    // The rows depend on their order, because windows and settings keep what earlier rows set. The
    // refused 256-character name expects "renamed.png" from two rows before, tcol on the RGB image
    // can be read because tran was switched on just above it, and the TIFs refusal on the browser
    // expects the value set through the RGB window. Insert a row only after checking which later
    // ones read the same property.
    const std::vector<Fall> faelle = {
        // Any window.
        {"pcls", F::Rgb, [] { return L(1); }, kNurlesen, noErr, IstText("cwin")},
        {"pcls", F::Browser, nichts, noErr, noErr, IstText("cwin")},
        {"pnam", F::Rgb, [] { return T("renamed.png"); }, noErr, noErr, {}},
        {"pnam", F::Browser, [] { return T("Pictures"); }, noErr, noErr, {}},
        {"pnam", F::Rgb, [] { return T(std::string(256, 'n')); }, kTyp, noErr, IstText("renamed.png")},
        {"pnam", F::Index, [] { return U("北京 " + std::string(70, 'x') + ".gif"); }, noErr, noErr, {}},
        {"pnam", F::Browser, [] { return U("Bilder – 北京"); }, noErr, noErr, {}},
        // Bytes that are no UTF-8 (Latin-1 "é") still name the window.
        {"pnam", F::Seiten, [] { return U("caf\xE9 Seiten.tif"); }, noErr, noErr,
         [this](const AEDesc& got, const std::string& wo) {
             // The single invalid byte 0xE9 turns into one replacement character, and the text on
             // both sides of it is kept.
             EXPECT_EQ(Textvon(got), "caf\uFFFD Seiten.tif") << wo;
             Str255 titel;
             GetWTitle(W(F::Seiten), titel.data);
             // The title shows "?" where the script's answer has U+FFFD, so the answer to pnam
             // cannot have been read back from the title alone.
             EXPECT_EQ(std::string(titel.view()), "caf? Seiten.tif") << wo;
         }},
        {"posi", F::Rgb, [] { return Punkt(110, 130); }, noErr, noErr, {}},
        {"posi", F::Rgb, [] { return T("here"); }, kTyp, noErr, Ist(Punkt(110, 130))},
        {"ppos", F::Rgb, [] { return Punkt(120, 140); }, noErr, noErr, {}},
        {"pbnd", F::Rgb, [] { return Rechteck(100, 120, 400, 520); }, noErr, noErr, {}},
        {"pbnd", F::Browser, [] { return Rechteck(70, 610, 470, 1110); }, noErr, noErr, {}},
        {"pvis", F::Rgb, [] { return B(false); }, kNurlesen, noErr, Ist(B(true))},
        {"pzum", F::Rgb, [] { return B(true); }, noErr, noErr, {}},
        {"pzum", F::Rgb, [] { return B(false); }, noErr, noErr, {}},
        {"pzum", F::Rgb, [] { return T("perhaps"); }, kTyp, noErr, Ist(B(false))},
        {"hclb", F::Browser, [] { return B(false); }, kNurlesen, noErr, Ist(B(true))},
        {"iszm", F::Rgb, [] { return B(false); }, kNurlesen, noErr, Ist(B(true))},
        {"prsz", F::Rgb, [] { return B(false); }, kNurlesen, noErr, Ist(B(true))},
        {"ptit", F::Rgb, [] { return B(false); }, kNurlesen, noErr, Ist(B(true))},
        {"isfl", F::Rgb, [] { return B(true); }, kNurlesen, noErr, Ist(B(false))},
        {"pmod", F::Browser, [] { return B(true); }, kNurlesen, noErr, Ist(B(false))},
        // Image size, resolution and display.
        {"wihe", F::Rgb, [] { return Liste({L(40), L(30)}); }, noErr, noErr, {}},
        {"wihe", F::Rgb, [] { return Liste({L(20), L(15)}); }, noErr, noErr, {}},
        {"wihe", F::Rgb, [] { return L(20); }, kTyp, noErr, Ist(Liste({L(20), L(15)}))},
        {"wihe", F::Browser, [] { return Liste({L(20), L(15)}); }, kFalsch, kFalsch, {}},
        {"reso", F::Index, [] { return Liste({L(144), L(96)}); }, noErr, noErr, {}},
        {"reso", F::Index, [] { return Liste({L(0), L(96)}); }, -1, noErr, Ist(Liste({L(144), L(96)}))},
        {"reso", F::Rgb, [] { return T("fine"); }, kTyp, noErr, {}},
        {"reso", F::Browser, [] { return Liste({L(72), L(72)}); }, kFalsch, kFalsch, {}},
        {"fakt", F::Grau, [] { return Liste({D(0.5), D(0.25)}); }, noErr, noErr, {}},
        {"fakt", F::Grau, [] { return Liste({D(0), D(1)}); }, errAEEventFailed, noErr, Ist(Liste({D(0.5), D(0.25)}))},
        {"offs", F::Grau, [] { return Liste({L(0), L(0)}); }, noErr, noErr, {}},
        {"offs", F::Browser, [] { return Liste({L(0), L(0)}); }, kFalsch, kFalsch, {}},
        {"gamm", F::Rgb, [] { return D(0.25); }, noErr, noErr, Ist(D(1.25))},
        {"gamm", F::Browser, [] { return D(0.25); }, kFalsch, kFalsch, {}},
        {"dept", F::Rgb, [] { return L(32); }, noErr, noErr, {}},
        {"dept", F::Rgb, [] { return T("deep"); }, kTyp, noErr, Ist(L(32))},
        {"dept", F::Browser, [] { return L(8); }, kFalsch, kFalsch, {}},
        // Colours.
        {"mode", F::Rgb, [] { return L(3); }, noErr, noErr, {}},
        {"mode", F::Browser, [] { return L(3); }, kFalsch, kFalsch, {}},
        {"fcol", F::Rgb, [] { return Farbe(0x1200, 0x3400, 0x5600); }, noErr, noErr, {}},
        {"bcol", F::Rgb, [] { return Farbe(0xFFFF, 0, 0x8000); }, noErr, noErr, {}},
        {"fcol", F::Index, [gruen] { return Farbe(gruen.red, gruen.green, gruen.blue); }, noErr, noErr, {}},
        {"bcol", F::Index, [] { return Farbe(1, 2, 3); }, -1, noErr, {}},
        {"fcol", F::Index, [] { return T("green"); }, kTyp, noErr, {}},
        {"bcol", F::Browser, [] { return Farbe(0, 0, 0); }, kFalsch, kFalsch, {}},
        {"ctab", F::Index,
         [] {
             // One colour is sent to an image with a longer palette. The repeated bytes (0x0101 is
             // 0x01 twice) come back unchanged even where a channel is held in 8 bits.
             std::vector<AEDesc> items{Farbe(0x0101, 0x0202, 0x0303)};
             return Liste(items);
         },
         noErr, noErr,
         [](const AEDesc& got, const std::string& wo) {
             // At least two items must come back although one was sent, so a short list replaces
             // entries from the start and does not cut the palette down. ASSERT leaves this check
             // alone; the loop goes on with the next row.
             ASSERT_GE(Anzahl(got), 2) << wo;
             AEDesc erstes;
             AEGetNthDesc(&got, 1, typeWildCard, nullptr, &erstes);
             EXPECT_TRUE(GleichWieNeu(erstes, Farbe(0x0101, 0x0202, 0x0303))) << wo;
             AEDisposeDesc(&erstes);
         }},
        {"ctab", F::Rgb, [] { return Liste({Farbe(0, 0, 0)}); }, 1, 1, {}},
        {"ctab", F::Bitmap, nichts, noErr, noErr,
         [](const AEDesc& got, const std::string& wo) { EXPECT_EQ(Anzahl(got), 2) << wo; }},
        {"ctab", F::Browser, nichts, noErr, kFalsch, {}},
        {"cspa", F::Grau, [] { return Raum("pic2"); }, noErr, noErr,
         [this, grauname, grautiefe](const AEDesc& got, const std::string& wo) {
             EXPECT_EQ(Textvon(got), grauname) << wo << ": a grey image is indexed colour already";
             // The set is accepted, yet the depth has to stay what it was before the table: no
             // conversion may run.
             EXPECT_EQ(Bild(Fenster::Grau)->Bildtiefe, grautiefe) << wo;
         }},
        {"cspa", F::Bitmap, [] { return Raum("pic1"); }, noErr, noErr,
         [grauname](const AEDesc& got, const std::string& wo) { EXPECT_NE(Textvon(got), grauname) << wo; }},
        {"cspa", F::Grau, [] { return Raum("xxxx"); }, errAEWrongDataType, noErr, {}},
        {"cspa", F::Browser, [] { return Raum("pic3"); }, kFalsch, kFalsch, {}},
        {"tran", F::Rgb, [] { return B(true); }, noErr, noErr, {}},
        {"tcol", F::Rgb, [] { return Farbe(0x4000, 0x4000, 0x4000); }, noErr, noErr, {}},
        {"tran", F::Rgb, [] { return T("no"); }, kTyp, noErr, Ist(B(true))},
        {"tcol", F::Grau, nichts, noErr, kFalsch, {}},  // transparency off
        {"tran", F::Browser, [] { return B(true); }, kFalsch, kFalsch, {}},
        {"alph", F::Rgb, [] { return B(true); }, noErr, noErr, {}},
        {"alph", F::Rgb, [] { return B(false); }, noErr, noErr, {}},
        {"alph", F::Browser, [] { return B(true); }, kFalsch, noErr, Ist(B(false))},
        {"imod", F::Grau, [] { return B(true); }, noErr, noErr, {}},
        {"imod", F::Grau, [] { return B(false); }, noErr, noErr, {}},
        {"imod", F::Browser, [] { return B(true); }, kFalsch, noErr, Ist(B(false))},
        // File and pages.
        {"file", F::Grau, [] { return T("/tmp/x"); }, kNurlesen, noErr,
         [](const AEDesc& got, const std::string& wo) {
             FSSpec s;
             // The type is checked before the bytes are read as an FSSpec, since the data of
             // another type would make no sense in that structure.
             ASSERT_EQ(got.descriptorType, typeFSS) << wo;
             ASSERT_EQ(AEGetDescData(&got, &s, sizeof s), noErr);
             EXPECT_EQ(s.name.str(), "grau.png") << wo;
         }},
        {"file", F::Browser, nichts, noErr, kFalsch, {}},
        {"vali", F::Grau, [] { return B(false); }, kNurlesen, noErr, Ist(B(true))},
        {"vali", F::Browser, nichts, noErr, noErr, Ist(B(false))},
        {"totp", F::Seiten, [] { return L(1); }, kNurlesen, noErr, Ist(L(3))},
        {"totp", F::Grau, nichts, noErr, noErr, Ist(L(1))},
        {"curp", F::Seiten, [] { return L(3); }, noErr, noErr, {}},
        {"curp", F::Seiten, [] { return L(0); }, errAEIndexTooLarge, noErr, Ist(L(3))},
        {"curp", F::Seiten, [] { return L(4); }, errAEIndexTooLarge, noErr, Ist(L(3))},
        {"curp", F::Seiten, [] { return T("two"); }, kTyp, noErr, Ist(L(3))},
        {"curp", F::Browser, [] { return L(1); }, kFalsch, kFalsch, {}},
        {"tcod", F::Rgb, [] { return T("10:00:00:01"); }, kNurlesen, noErr, IstText("")},
        {"ubit", F::Browser, nichts, noErr, kFalsch, {}},
        // Save settings.
        {"JPG1", F::Rgb, [] { return L(77); }, noErr, noErr, {}},
        {"JPG1", F::Rgb, [] { return L(101); }, errAEEventFailed, noErr, Ist(L(77))},
        {"JPG1", F::Browser, [] { return L(50); }, kFalsch, kFalsch, {}},
        {"JPG2", F::Rgb, [] { return B(true); }, noErr, noErr, {}},
        {"JPG3", F::Rgb, [] { return B(true); }, noErr, noErr, {}},
        {"JPG3", F::Rgb, [] { return B(false); }, noErr, noErr, {}},
        {"JPG3", F::Rgb, [] { return T("fast"); }, kTyp, noErr, Ist(B(false))},
        {"TIFc", F::Browser, [] { return L(4); }, noErr, noErr, {}},
        {"TIFf", F::Browser, [] { return L(1); }, noErr, noErr, {}},
        {"TIFf", F::Rgb, [] { return L(0); }, noErr, noErr, {}},
        {"TIFi", F::Rgb, [] { return L(2); }, noErr, noErr, {}},
        {"TIFo", F::Browser, [] { return L(1); }, noErr, noErr, {}},
        {"TIFs", F::Rgb, [] { return B(true); }, noErr, noErr, {}},
        {"TIFs", F::Browser, [] { return T("x"); }, kTyp, noErr, Ist(B(true))},
        // Comment and IPTC.
        {"comm", F::Rgb, [] { return U("Grüße aus Zürich"); }, noErr, noErr, {}},
        {"comm", F::Rgb, [] { return Farbe(1, 2, 3); }, kTyp, noErr, Ist(U("Grüße aus Zürich"))},
        {"comm", F::Browser, [] { return T("x"); }, kFalsch, kFalsch, {}},
        {"comm", F::Rgb, [] { return T(std::string(kScriptCommentCap + 1, 'c')); }, kTyp, noErr,
         Ist(U("Grüße aus Zürich"))},  // over the cap: refused, the comment kept
        {"ipt1", F::Rgb, [caption] { return T(caption); }, noErr, noErr, {}},
        {"ipt1", F::Rgb, [] { return T(std::string(kScriptIptcTextCap + 1, 'c')); }, kTyp, noErr,
         [caption](const AEDesc& got, const std::string& wo) { EXPECT_EQ(Textvon(got), caption) << wo; }},
        {"ipt2", F::Rgb, [] { return U("Zoë"); }, noErr, noErr, {}},
        {"ipt3", F::Rgb, [] { return T("Headline"); }, noErr, noErr, {}},
        {"ipt4", F::Rgb, [] { return T("Hold"); }, noErr, noErr, {}},
        {"ipt5", F::Rgb, [] { return T("By"); }, noErr, noErr, {}},
        {"ipt6", F::Rgb, [] { return T("Title"); }, noErr, noErr, {}},
        {"ipt7", F::Rgb, [] { return T("Credit"); }, noErr, noErr, {}},
        {"ipt8", F::Rgb, [] { return T("Source"); }, noErr, noErr, {}},
        {"ipt9", F::Rgb, [] { return T("Object"); }, noErr, noErr, {}},
        {"iptA", F::Rgb, [] { return T("2024-03-05"); }, noErr, noErr, IstText("20240305")},
        {"iptA", F::Rgb, [] { return T("someday"); }, kTyp, noErr, IstText("20240305")},
        {"iptB", F::Rgb, [] { return T("New York"); }, noErr, noErr, {}},
        {"iptC", F::Rgb, [] { return T("NY"); }, noErr, noErr, {}},
        {"iptD", F::Rgb, [] { return T("USA"); }, noErr, noErr, {}},
        {"iptE", F::Rgb, [] { return T("Ref"); }, noErr, noErr, {}},
        {"iptF", F::Rgb, [] { return T("NEW"); }, noErr, noErr, {}},
        {"iptG", F::Rgb, [] { return T("Low"); }, noErr, noErr, IstText("8")},
        {"iptG", F::Rgb, [] { return T("urgent"); }, kTyp, noErr, IstText("8")},
        {"iptH", F::Rgb, [] { return T("(c) Someone"); }, noErr, noErr, {}},
        {"iptI", F::Grau, nichts, noErr, noErr, [](const AEDesc& got, const std::string& wo) {
             // `got` starts as a null descriptor, and a reply without a result leaves it so. The
             // grey window is used because no row gives it keywords.
             EXPECT_EQ(got.descriptorType, typeNull) << wo << ": no list answers an empty result";
         }},
        {"iptI", F::Rgb, [] { return Liste({T("Sport"), T("Winter")}); }, noErr, noErr, Texte({"Sport", "Winter"})},
        {"iptJ", F::Rgb, [] { return Liste({T("New York"), U("Zürich")}); }, noErr, noErr,
         Texte({"New York", "Zürich"})},
        {"iptJ", F::Rgb, [] { return T("one, two"); }, kTyp, noErr, Texte({"New York", "Zürich"})},
        {"iptJ", F::Rgb, [] { return Liste(std::vector<AEDesc>(kScriptIptcListCap + 1, AEDesc{})); }, kTyp, noErr,
         Texte({"New York", "Zürich"})},
        {"ipt1", F::Browser, [] { return T("x"); }, kFalsch, kFalsch, {}},
        // Selections and browser lists.
        {"sele", F::Grau, nichts, noErr, kFalsch, {}},  // no selection
        {"sele", F::Grau, [] { return Rechteck(2, 3, 10, 12); }, noErr, noErr, {}},
        {"pusl", F::Grau, [] { return Rechteck(-5, -5, 4, 6); }, noErr, noErr, Ist(Rechteck(0, 0, 4, 6))},
        {"sele", F::Grau, [] { return T("a.png"); }, kTyp, noErr, Ist(Rechteck(0, 0, 4, 6))},
        {"sele", F::Browser, nichts, noErr, noErr, IstText("no selection available")},
        {"sele", F::Browser, [] { return T("New York.png"); }, noErr, noErr,
         [](const AEDesc& got, const std::string& wo) { EXPECT_EQ(Anzahl(got), 1) << wo; }},
        {"sele", F::Browser, [] { return T("missing.png"); }, kFalsch, noErr, IstText("no selection available")},
        {"sele", F::Browser, [] { return Rechteck(0, 0, 4, 4); }, kFalsch, noErr, {}},
        {"item", F::Browser, [] { return T("a.png"); }, kNurlesen, noErr,
         [](const AEDesc& got, const std::string& wo) { EXPECT_EQ(Anzahl(got), 3) << wo; }},
        {"item", F::Rgb, nichts, noErr, kFalsch, {}},
        {"drop", F::Browser, [] { return T("a.png"); }, kNurlesen, noErr, IstText("droplist is empty")},
        {"drop", F::Rgb, nichts, noErr, kFalsch, {}},
        // Codes that are not properties of windows.
        {"zzzz", F::Rgb, [] { return L(1); }, kNurlesen, errAEEventNotHandled, {}},
        {"capp", F::Browser, [] { return L(1); }, kNurlesen, errAEEventNotHandled, {}},
    };

    // A get follows every set, also a refused one: that is how a row shows that an error left the
    // old value in place.
    for (const Fall& f : faelle) {
        const DescType code = Code(f.code);
        WindowRef w = W(f.fenster);
        ASSERT_NE(w, nullptr);
        const std::string wo = std::string(f.code) + " on window kind " + std::to_string(int(f.fenster));
        // Initialised to null so that the dispose at the end of the round is valid for rows that
        // set nothing.
        AEDesc wert;
        AEInitializeDesc(&wert);
        if (f.wert) {
            wert = f.wert();
            EXPECT_EQ(Verteilt(kAESetData, code, w, &wert, nullptr), f.setzen) << "set " << wo;
            // Checked after each set, including the refused ones, so a setter that leaves the
            // command state open is reported by its own row and not by a later one.
            EXPECT_EQ(ScriptNesting(), 0) << wo;
            EXPECT_FALSE(G_scriptaktiv) << wo;
        }
        AEDesc got;
        AEInitializeDesc(&got);
        EXPECT_EQ(Verteilt(kAEGetData, code, w, nullptr, &got), f.holen) << "get " << wo;
        if (f.holen == noErr) {
            if (f.pruefen)
                f.pruefen(got, wo);
            else if (f.wert && f.setzen == noErr)
                EXPECT_TRUE(GleichWie(got, wert)) << wo;
        }
        AEDisposeDesc(&got);
        AEDisposeDesc(&wert);
    }

    // The values behind the answers.
    EXPECT_EQ(Bild(F::Rgb)->Bildbreite, 20);
    EXPECT_EQ(Bild(F::Index)->Aufloesungx, 144);
    EXPECT_EQ(Bild(F::Index)->Vordergrundindex, 1);
    // Scripts count pages from 1 and the record counts from 0, so page 3 is stored as index 2.
    EXPECT_EQ(Bild(F::Seiten)->Seitenindex, 2);
    const Iptcrec* iptc = Iptcrecholen(Bild(F::Rgb)->Iptcdaten);
    ASSERT_NE(iptc, nullptr);
    // The block has exactly the 5000 bytes of the text: nothing is cut off and no terminator is
    // stored with it.
    EXPECT_EQ(GetPtrSize(iptc->Caption), Size(caption.size())) << "a long caption is stored whole";
    // The case sent the word "Low", which is stored as the number 8 and answered as "8"; the
    // refused "urgent" did not change it.
    EXPECT_EQ(iptc->Urgency, 8);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, kSpJpegqualitaet), 77);
    // The TIFF rows send no 5: the setting uses its own numbering, which the getter turns back
    // into the script's. The answers alone would not reveal a wrong number stored here.
    EXPECT_EQ(G_origingParameterPtr->Savetiffmethod, 5);
    EXPECT_EQ(G_origingParameterPtr->Savetiffendianess, 1);
    EXPECT_EQ(G_origingParameterPtr->Savetiffusestriping, 1);
}

// The image's pixels as a PNG file (the writer the save uses).
void AlsPng(Bildrec* b, const std::string& pfad) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Pngeinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, FileSandbox::Spec(pfad), 1, nullptr));
    testing::internal::GetCapturedStdout();
}

// Scaling to a size, and a new resolution with and without resampling, as
// ImageMagick and exiftool read the written image: the pixels are the
// original's at the new size (ImageMagick's own scaling as the reference),
// the printed size stays when resampled, and only the values change when not.
TEST_F(ScriptProperties, SizeAndResolutionAsTheWrittenFileShows) {
    ASSERT_TRUE(pvtool::Vorhanden("/usr/bin/exiftool"));
    WindowRef w = W(Fenster::Rgb);
    Bildrec* b = Bild(Fenster::Rgb);
    const std::string original = Pfad("rgb.png");

    // From 40 by 30 to 20 by 16 changes the proportions on purpose: a scale that kept them would
    // give 20 by 15 and fail.
    AEDesc groesse = Liste({L(20), L(16)});
    ASSERT_EQ(SetWindowProperty(FourCC("wihe"), w, &groesse, true), noErr);
    AEDisposeDesc(&groesse);
    AlsPng(b, Pfad("scaled.png"));
    EXPECT_EQ(pvtool::Zeilen({pvtool::kConvert, Pfad("scaled.png"), "-format", "%w %h", "info:"}), "20 16");
    // The "!" makes convert ignore the proportions; without it the reference would be fitted to 20
    // by 15 and could not be compared pixel by pixel.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, original, "-resize", "20x16!", Pfad("reference.png")}));
    // The mean difference of the two, in 8-bit steps.
    const std::string mittel = pvtool::Zeilen({pvtool::kConvert, Pfad("scaled.png"), Pfad("reference.png"),
                                               "-compose", "difference", "-composite", "-colorspace", "gray",
                                               "-format", "%[fx:mean*255]", "info:"});
    // Guards the conversion below, since std::stod throws on an empty string, as when convert
    // fails.
    ASSERT_FALSE(mittel.empty());
    // The two scalers may use different filters, so a mean of up to 6 steps out of 255, a little
    // over 2 percent, is accepted. A shifted or flipped gradient would be much further off.
    EXPECT_LT(std::stod(mittel), 6.0) << "the scaled pixels are far from ImageMagick's scaling";

    // Resampled: the printed size stays, so 72 -> 144 dpi doubles the pixels.
    AEDesc reso = Liste({L(144), L(144)});
    ASSERT_EQ(SetWindowProperty(FourCC("reso"), w, &reso, true), noErr);
    AEDisposeDesc(&reso);
    AlsPng(b, Pfad("resampled.png"));
    EXPECT_EQ(pvtool::Zeilen({pvtool::kConvert, Pfad("resampled.png"), "-format", "%w %h", "info:"}), "40 32");
    // 144 dpi is 5669 pixels per metre.
    EXPECT_EQ(pvtool::Zeilen({"/usr/bin/exiftool", "-s3", "-PixelsPerUnitX", "-PixelsPerUnitY", Pfad("resampled.png")}),
              "5669\n5669");

    // Through make (no resampling): only the values change, horizontal first.
    reso = Liste({L(300), L(150)});
    // With `false` the setter stores the two numbers without scaling the pixels, so the size read
    // from the next file is still 40 by 32.
    ASSERT_EQ(SetWindowProperty(FourCC("reso"), w, &reso, false), noErr);
    AEDisposeDesc(&reso);
    // Although no pixel changed, the image counts as changed, because the new resolution would
    // otherwise not be known to need saving.
    EXPECT_TRUE(b->Bildveraendert);
    AlsPng(b, Pfad("stored.png"));
    EXPECT_EQ(pvtool::Zeilen({pvtool::kConvert, Pfad("stored.png"), "-format", "%w %h", "info:"}), "40 32");
    // 300 / 0.0254 is 11811.02 and 150 / 0.0254 is 5905.51, so the second value also shows that
    // the writer rounds and does not truncate. Unequal numbers would reveal swapped axes.
    EXPECT_EQ(pvtool::Zeilen({"/usr/bin/exiftool", "-s3", "-PixelsPerUnitX", "-PixelsPerUnitY", Pfad("stored.png")}),
              "11811\n5906");
    EXPECT_EQ(ScriptNesting(), 0);
    EXPECT_FALSE(G_scriptaktiv);
}

// A setter that runs a command follows the entry protocol, nested: inside a
// running command it keeps the state on and the error recorded; on its own
// it ends with the state off. The depth change it runs is the colour-depth
// command.
TEST_F(ScriptProperties, SettersThatRunACommandNestInTheRunningOne) {
    WindowRef w = W(Fenster::Rgb);
    Bildrec* b = Bild(Fenster::Rgb);
    // Values out of range: the command fails with its reason, the image
    // stays as it was.
    const SInt32 breite = b->Bildbreite, hoehe = b->Bildhoehe;
    // `a` and `c` are the two items of the list sent, in order, and `grund` is the exact text the
    // failed command must leave as its result.
    struct Falsch {
        const char* code;
        SInt32 a, c;
        const char* grund;
    };
    for (const Falsch& f : {Falsch{"reso", 0, 0, "resolution must be above 0"},
                            Falsch{"wihe", 0, 16, "width and height must be at least 1"},
                            Falsch{"wihe", 20, 0, "width and height must be at least 1"}}) {
        SCOPED_TRACE(std::string(f.code) + " " + std::to_string(f.a) + " " + std::to_string(f.c));
        // Plays the outer command of a script, so the command run by the setter is the inner one
        // and has to return to a state that is still active.
        PasScriptInit();
        AEDesc wert = Liste({L(f.a), L(f.c)});
        EXPECT_EQ(SetWindowProperty(Code(f.code), w, &wert, true), -1);
        AEDisposeDesc(&wert);
        EXPECT_TRUE(G_scriptaktiv) << "the inner command must not end the outer one";
        EXPECT_EQ(G_ScriptResultStr, f.grund);
        // The outer command ends with 0, no error of its own, and still gets -1: the failure
        // recorded by the inner command is kept until the outermost exit reports it.
        EXPECT_EQ(PasScriptExit(0), -1);
        EXPECT_FALSE(G_scriptaktiv);
        EXPECT_EQ(b->Bildbreite, breite);
        EXPECT_EQ(b->Bildhoehe, hoehe);
    }

    AEDesc tiefe = L(8);
    // Here no PasScriptInit comes first, so the depth command is the outermost one and has to
    // switch the script state off by itself.
    const OSErr err = SetWindowProperty(FourCC("dept"), w, &tiefe, true);
    AEDisposeDesc(&tiefe);
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(b->Bildtiefe, 8);
    EXPECT_EQ(ScriptNesting(), 0);
    EXPECT_FALSE(G_scriptaktiv);
    // The scale that a size runs refuses a size of nothing.
    AEDesc null = Liste({L(0), L(10)});
    EXPECT_EQ(SetWindowProperty(FourCC("wihe"), w, &null, true), -1);
    AEDisposeDesc(&null);
    // The image was made 40 wide and keeps that through the refused sizes; the accepted depth
    // change does not alter it either.
    EXPECT_EQ(b->Bildbreite, 40);
}

// The window order and the services of the object model: what the table
// answers is what those answer for the window.
TEST_F(ScriptProperties, IndexSpecifierAndKindComeFromTheObjectModel) {
    for (Fenster f : {Fenster::Rgb, Fenster::Browser}) {
        WindowRef w = W(f);
        AEDesc got, direkt;
        AEInitializeDesc(&got);
        AEInitializeDesc(&direkt);
        ASSERT_EQ(GetWindowProperty(FourCC("pidx"), w, &got), noErr);
        EXPECT_TRUE(GleichWieNeu(got, L(PasGetWindowIndexNum(w))));
        AEDisposeDesc(&got);
        // The two return codes are compared with each other instead of with noErr, so the check
        // holds for whatever PasGetWindowTyp answers for this kind of window. The bytes must match
        // as well.
        EXPECT_EQ(GetWindowProperty(FourCC("mtyp"), w, &got), PasGetWindowTyp(w, &direkt));
        EXPECT_EQ(Bytes(got), Bytes(direkt));
        AEDisposeDesc(&got);
        AEDisposeDesc(&direkt);
        EXPECT_EQ(GetWindowProperty(FourCC("deft"), w, &got), MakeWindowSpecifier(w, 2, &direkt));
        EXPECT_EQ(Bytes(got), Bytes(direkt));
        AEDisposeDesc(&got);
        AEDisposeDesc(&direkt);
        // One past the number of open windows is the smallest index that is out of range: with two
        // windows open, 3 is refused.
        AEDesc zuweit = L(PasNumWindowsOpen() + 1);
        EXPECT_EQ(SetWindowProperty(FourCC("pidx"), w, &zuweit, true), errAEIndexTooLarge);
        AEDisposeDesc(&zuweit);
        AEDesc wert = T("x");
        // The same text is sent to three properties. The writable pidx complains about the type,
        // while deft and mtyp answer that they cannot be modified, so being read-only is reported
        // ahead of an unsuitable value.
        EXPECT_EQ(SetWindowProperty(FourCC("pidx"), w, &wert, true), errAECoercionFail);
        EXPECT_EQ(SetWindowProperty(FourCC("deft"), w, &wert, true), errAENotModifiable);
        EXPECT_EQ(SetWindowProperty(FourCC("mtyp"), w, &wert, true), errAENotModifiable);
        AEDisposeDesc(&wert);
    }
}

// Colours of an indexed image must be in its palette; a transparent colour
// the palette holds twice marks the lower entry; a selection that is no
// rectangle answers its region in the stored form.
TEST_F(ScriptProperties, PaletteColoursAndRegionSelections) {
    WindowRef w = W(Fenster::Index);
    Bildrec* b = Bild(Fenster::Index);
    const SInt16 vorher = b->Hintergrundindex;
    AEDesc fremd = Farbe(0x1234, 0x5678, 0x9abc);
    EXPECT_EQ(SetWindowProperty(FourCC("bcol"), w, &fremd, true), -1);
    // The text is compared letter for letter, because it is the reason a script gets to see;
    // changing its wording breaks this test.
    EXPECT_EQ(G_ScriptResultStr, "no such rgb record exits in the color table of the image");
    EXPECT_EQ(b->Hintergrundindex, vorher);
    AEDisposeDesc(&fremd);

    // Entries 2 and 5 get the same colour, so a search from the top would find 5 and one from the
    // bottom 2. The check below requires 2.
    b->Bildpalette[5] = b->Bildpalette[2] = RGBColor{0x2200, 0x4400, 0x6600};
    AEDesc doppelt = Farbe(0x2200, 0x4400, 0x6600);
    EXPECT_EQ(SetWindowProperty(FourCC("tcol"), w, &doppelt, true), noErr);
    AEDisposeDesc(&doppelt);
    EXPECT_EQ(b->Transparenzindex, 2);
    EXPECT_FALSE(b->Transparenzaktiv) << "the colour does not switch transparency on";

    // An L of two rectangles: (0,0)-(4,2) and (0,2)-(2,4).
    RgnHandle l = NewRgn(), unten = NewRgn();
    // SetRectRgn takes left, top, right, bottom, unlike Rechteck and Rect, which start with the
    // top. This is the upper bar, 4 wide and 2 high.
    SetRectRgn(l, 0, 0, 4, 2);
    SetRectRgn(unten, 0, 2, 2, 4);
    UnionRgn(l, unten, l);
    OffsetRgn(l, 3, 1);  // at (3, 1) of the image
    // The selection now covers columns 3 to 6 in rows 1 and 2, and columns 3 and 4 in rows 3 and
    // 4. The regions are disposed before the selection is read, so the test relies on the image
    // keeping its own copy.
    Regionauswaehlen(b, l);
    DisposeRgn(l);
    DisposeRgn(unten);
    AEDesc got;
    AEInitializeDesc(&got);
    ASSERT_EQ(GetWindowProperty(FourCC("sele"), w, &got), noErr);
    EXPECT_EQ(got.descriptorType, FourCC("Qrgn"));
    // Appends each number as a 16-bit word with the high byte first, whatever the machine's own
    // byte order: 0x7FFF becomes 7F FF.
    auto be = [](std::vector<UInt8>& v, std::initializer_list<int> words) {
        for (int x : words) v.insert(v.end(), {UInt8((x >> 8) & 0xFF), UInt8(x & 0xFF)});
    };
    std::vector<UInt8> erwartet;
    // The size counts itself: 5 + 4 + 4 + 5 words are 18, or 36 bytes. Each row lists the columns
    // where the outline flips between inside and outside, and 0x7FFF closes it; a second 0x7FFF
    // closes the region. Changing the shape above means recomputing the size too.
    be(erwartet, {36, 1, 3, 5, 7});                  // size, bounds top, left, bottom, right
    be(erwartet, {1, 3, 7, 0x7FFF});                 // row 1: columns 3 to 7 begin
    be(erwartet, {3, 5, 7, 0x7FFF});                 // row 3: columns 5 to 7 end
    be(erwartet, {5, 3, 5, 0x7FFF, 0x7FFF});         // row 5: columns 3 to 5 end; the end
    EXPECT_EQ(Bytes(got), erwartet);
    AEDisposeDesc(&got);
}

}  // namespace
