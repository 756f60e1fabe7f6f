// The save dialog: its name and format logic as pure functions (a chosen
// format puts its extension into the name, a typed extension chooses the
// format, the short form of a chosen name), the Options and tile rules, and
// whole runs of the dialog through the headless file dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fileio/FormatCodes.h"
#include "prefs/SaveCodes.h"
#include "fileio/SaveDialog.h"
#include "formats/core/JpegSaveOptionsDetail.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "prefs/Parameterrec.h"
#include "prefs/SaveFormatPopup.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "support/settings_state.h"

namespace {

std::u16string U(const std::string& utf8) { return pv::text::Utf8ToUtf16(utf8); }
std::string Utf8(const std::u16string& s) { return pv::text::Utf16ToUtf8(s); }

// The name is a counted one with no terminator: length alone says how many of the 16-bit units are
// valid. Names longer than 255 units are cut there, which keeps the copy inside the array, and the
// units after the name stay zero from the initialiser.
HFSUniStr255 Hfs(const std::string& utf8) {
    const std::u16string u = U(utf8);
    HFSUniStr255 n{};
    n.length = UInt16(std::min<size_t>(u.size(), 255));
    std::copy_n(u.begin(), n.length, reinterpret_cast<char16_t*>(n.unicode));
    return n;
}

// Reads exactly length units and does not look for a terminator, so a default HFSUniStr255 with
// length 0 gives "".
std::string Utf8(const HFSUniStr255& n) {
    return Utf8(std::u16string(reinterpret_cast<const char16_t*>(n.unicode), n.length));
}

// Fixture for the dialog, which works on process-wide state: the settings record, the filter
// flags, the extension handles, the navigation state and the queue of the headless driver. SetUp
// keeps the old values and puts known ones in place, and TearDown puts the old ones back. A test
// queues clicks, typing and an answer in the driver first and then calls Dialog(), which runs the
// dialog to its end and returns what it left behind.
class SaveDialog : public ::testing::Test {
    // As the first member it is constructed before box_ and destroyed after it, so its restoring
    // comes after TearDown and after the sandbox is gone.
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        // Clicks, keys or answers still queued from an earlier test would otherwise go to this
        // test's first dialog.
        pv::ui::driver::Reset();
        pv::ui::detail::ResetNavigation();
        pv::ui::SetSleepDisabled(true);
        // Has to come before the code below that reads string list 501 and builds the popup menu.
        ASSERT_EQ(pv::res::OpenApplicationResources(), noErr);
        // A copy of the whole record by value, taken before any field is changed below, so a test
        // may alter fields of P() freely.
        saved_ = *G_origingParameterPtr;
        std::copy(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), std::begin(aktiv_));
        std::fill(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), 1);
        // The own extensions as the defaults give them.
        for (SInt16 n = 1; n <= kSaveformatCount; ++n) {
            // The original handle is parked and not disposed of, and a new handle with the default
            // text takes its place. A test that changes an extension, as the "jpeg" case does,
            // therefore changes just its own copy, and TearDown can put the original back.
            eigene_[n] = G_sicherneigeneendungarr[n];
            Str255 e;
            PVGetIndString(e, 501, n);
            G_sicherneigeneendungarr[n] = pv::prefs::NewStringHandle(e);
        }
        Parameterrec& p = *G_origingParameterPtr;
        // Every test starts from JPEG with typed extensions choosing the format; web-ready names,
        // tiles and the lowsrc file are off. Tests that need something else set it themselves
        // before the run.
        p.Saveformatselection = kJpegcode;
        p.Savesetformatfromextension = 1;
        p.Savemakenamewebready = 0;
        p.Savedosplit = 0;
        p.Savecreatelowsrc = 0;
        // The tables as the popup leaves them.
        MenuRef m = nullptr;
        // The menu itself is not wanted, just the tables filled while it is built, on which Pos()
        // depends. It is disposed of at once because Dialog() expects no menu 2001 to exist after
        // a run.
        Formatmenueerzeugen(2001, m, false, true);
        DisposeMenu(m);
        folder_ = box_.Path("work/out");
        pvtest::FileSandbox::Mkdir(folder_);
    }
    void TearDown() override {
        for (SInt16 n = 1; n <= kSaveformatCount; ++n) {
            // The test's own handle must be freed before the slot is overwritten, since the slot
            // holds the last reference to it. The loop mirrors the one in SetUp and leaves slot 0
            // alone there as here.
            DisposeHandle(G_sicherneigeneendungarr[n]);
            G_sicherneigeneendungarr[n] = eigene_[n];
        }
        std::copy(std::begin(aktiv_), std::end(aktiv_), std::begin(G_savefilteraktivarr));
        *G_origingParameterPtr = saved_;
        pv::ui::detail::ResetNavigation();
        pv::ui::driver::Reset();
    }

    // Turns a save code into the position of that format in the sorted popup. The two numberings
    // must not be mixed: the settings record and the extension array go by code, while the name
    // functions, the popup and the Options rules take a position.
    static SInt16 Pos(SInt16 code) { return Speicherindexsortiertermitteln(code); }
    static Parameterrec& P() { return *G_origingParameterPtr; }

    struct Run {
        bool ok = false;
        FSSpec spec;
        std::string unicode;  // UTF-8
        SInt32 flag = 0;
        bool nurauswahl = false;
        Rect area{};
    };
    // One dialog run with a proposed name (Mac Roman in the FSSpec,
    // or a Unicode name).
    Run Dialog(const std::string& name, bool unicode = false, Bildrec* bild = nullptr, SInt16 art = 0,
               const FSSpec* start = nullptr, bool split = true) {
        // All driver input must be queued before this call, because the dialog runs to its end
        // inside it. With unicode set, the FSSpec carries the dummy name "ignored", so a dialog
        // that took its proposal from there would give a visibly wrong result.
        Run r;
        r.spec.name = Str63(unicode ? std::string("ignored") : name);
        HFSUniStr255 uni = unicode ? Hfs(name) : HFSUniStr255{};
        // The flag goes both ways: on entry 1 says that uni holds the proposed name, and
        // afterwards it says whether uni holds the chosen one. It is 1 after a save even when the
        // run began with 0, and 0 after a cancelled run that began with 0.
        r.flag = unicode ? 1 : 0;
        r.ok = Dateinameeingeben(bild, r.spec, uni, r.flag, art, r.nurauswahl, start, split);
        r.unicode = Utf8(uni);
        r.area = pv::ui::driver::LastFileDialogCustomArea();
        // These two checks are made here so that each run, cancelled or not, shows that the dialog
        // has cleaned up after itself.
        EXPECT_EQ(G_dialoganz, 0) << "the modal entry is gone";
        EXPECT_EQ(GetMenuHandle(2001), nullptr) << "the popup menu is gone";
        return r;
    }
    SInt32 FolderID(const std::string& path) const {
        SInt32 id = 0;
        EXPECT_EQ(pv::files::PathToDirID(path, id), noErr);
        return id;
    }

    pvtest::FileSandbox box_;
    std::string folder_;
    Parameterrec saved_;
    // One slot more than there are formats, because codes count from 1.
    SInt32 aktiv_[kSaveformatCount + 1] = {};
    Handle eigene_[kSaveformatCount + 1] = {};
};

TEST_F(SaveDialog, AChosenFormatPutsItsExtensionIntoTheName) {
    struct Case {
        std::string name;
        SInt16 code;
        std::string want;
    };
    // The text from the last dot on is what gets replaced: "archive.tar.gz" with code 3 loses
    // ".gz" and becomes "archive.tar.tif". A name without an extension gets one added. Codes 8 and
    // 83 replace the whole name by a fixed one.
    const Case cases[] = {
        {"a.tif", 11, "a.jpg"},
        {"a.tif copy", 11, "a.tif copy.jpg"},  // an extension with a blank is none
        {"a", 26, "a.png"},
        {"archive.tar.gz", 3, "archive.tar.tif"},
        {"photo.", 11, "photo.jpg"},
        {"a.tif", 8, "StartupScreen"},
        {"a.tif", 83, "apple-touch-icon.png"},
        {"a.tif", 54, "a"},  // no own extension: the old one goes
        {"\xE4\xB8\xAD.tif", 26, "\xE4\xB8\xAD.png"},        // a character above 255 stays
        {"a.t\xE4\xB8\xAD", 26, "a.t\xE4\xB8\xAD.png"},      // ... and counts as a blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + std::to_string(c.code));
        EXPECT_EQ(Utf8(pv::savedialog::NameMitEndung(U(c.name), Pos(c.code))), c.want);
        // Plain ASCII names read the same in UTF-8 and Mac Roman and go through the Str255
        // overload too. The two names with a Chinese character fail this comparison and are tested
        // as UTF-16 only.
        if (pv::text::Utf8ToMacRoman(c.name) == c.name) {
            EXPECT_EQ(pv::savedialog::NameMitEndung(Str255(c.name), Pos(c.code)).str(), c.want);
        }
    }
    // The user's own extension is the one written.
    pv::prefs::SetStringHandle(G_sicherneigeneendungarr[11], Str255("jpeg"));
    // The array entry is chosen by code 11 but the function is given a position, so this also
    // shows that the position is turned back into a code before the extension is looked up.
    EXPECT_EQ(pv::savedialog::NameMitEndung(Str255("a.tif"), Pos(11)).str(), "a.jpeg");
}

TEST_F(SaveDialog, ATypedExtensionChoosesTheFormat) {
    struct Case {
        const char* name;
        SInt16 current;  // code
        SInt16 want;     // code, 0: none (-1)
    };
    // Case does not matter, and the current format wins when it lists the extension itself:
    // "x.ico" gives 78 from TIFF but stays at 37 from 37. A name that is nothing but an extension,
    // such as ".png", chooses no format.
    const Case cases[] = {
        {"x.jpeg", 3, 11},  {"x.JPEG", 3, 11},  {"x.jpg", 26, 11},
        {"x.ico", 3, 78},   // the first in popup order that lists it
        {"x.ico", 37, 37},  // unless the current format lists it too
        {"x.pic", 3, 1},    {"x.pic", 29, 29},
        {"apple-touch-icon.png", 3, 0},
        {"x", 3, 0},        {".png", 3, 0},     {"x.unknown", 3, 0}, {"x.tif copy", 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(c.current));
        const SInt16 got = pv::savedialog::Formatausendungsuchen(Str255(c.name), Pos(c.current));
        EXPECT_EQ(got, c.want ? Pos(c.want) : SInt16(-1));
    }
    // A format's own extension never makes another format the choice, or
    // choosing the format would flip it at the next look at the name.
    for (SInt16 p = 1; p <= kSaveformatCount; ++p) {
        // The name made for each position is fed back into the search. An answer of -1 is as good
        // as p, because some formats yield a name that chooses nothing: code 54 turns "x.tif" into
        // "x", and code 83 gives apple-touch-icon.png.
        const Str255 name = pv::savedialog::NameMitEndung(Str255("x.tif"), p);
        const SInt16 found = pv::savedialog::Formatausendungsuchen(name, p);
        EXPECT_TRUE(found == -1 || found == p) << name.str() << " chooses code " << Speicherindexnumeriertermitteln(found)
                                               << " over " << Speicherindexnumeriertermitteln(p);
    }
}

TEST_F(SaveDialog, AChosenNameHasAShortForm) {
    const std::string a40(40, 'a');
    struct Case {
        std::string name;
        std::string want;  // Mac Roman
    };
    // The short form holds at most 31 characters and keeps a short extension: 40 letters and
    // ".jpg" become 27 + 4 = 31. With ".verylong" the extension is given up and the first 31
    // characters remain. The literals are split before "ber" because b and e are hex digits and
    // would be read as part of the escape.
    const Case cases[] = {
        {"photo.jpg", "photo.jpg"},
        {a40 + ".jpg", std::string(27, 'a') + ".jpg"},
        {a40 + ".verylong", a40.substr(0, 31)},
        {"\xC3\x9C" "ber.jpg", "\x86" "ber.jpg"},          // Ü has a Mac Roman form
        {"\xE5\x86\x99\xE7\x9C\x9F.jpg", "tmp unicode"},   // no Mac Roman form
        {"", "tmp unicode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pv::savedialog::Kurzname(Hfs(c.name)).str(), c.want);
    }
}

TEST_F(SaveDialog, OptionsAndTilesFollowTheFormat) {
    Handle items = GetResource(FourCC("DITL"), 3100);
    ASSERT_NE(items, nullptr);
    // The order is top, left, bottom, right, so the window is 480 wide and 240 high. It is created
    // invisible, as the test needs nothing but its controls.
    const Rect bounds{40, 40, 280, 520};
    DialogRef d = NewDialog(nullptr, &bounds, Str255(""), false, 0, kFirstWindowOfClass, false, 0, items);
    ASSERT_NE(d, nullptr);
    constexpr SInt16 kSplit = 2, kOptions = 3, kSettings = 4;
    struct Case {
        SInt16 code;
        bool splitAllowed;
        bool options, splitActive, splitKept;
    };
    // Options and tiles are independent of each other: Palm has both, Slice has options but no
    // tiles, MacPaint tiles but no options. The last row repeats Slice with splitting not allowed,
    // where the tile controls and the setting must stay untouched although the first row turns
    // them off.
    const Case cases[] = {
        {kSlicecode, true, true, false, false}, {kPalmcode, true, true, true, true},
        {kPictcode, true, true, false, false},  {kMacpaintcode, true, false, true, true},
        {kSlicecode, false, true, true, true},  // not allowed: left as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.splitAllowed ? " allowed" : " not allowed"));
        // Both tile controls are enabled, the box is ticked and the setting is on before each
        // call, so anything found off afterwards was turned off by the call and not by the row
        // before.
        Controlflagsetzen(d, kSplit, true);
        Controlflagsetzen(d, kSettings, true);
        Controlstatussetzen(d, kSplit, true);
        P().Savedosplit = 1;
        Dospeicheroptionenaktualisieren(d, kOptions, Pos(c.code), kSplit, kSettings, c.splitAllowed);
        EXPECT_EQ(Saveoptionenavailable(Pos(c.code)), c.options);
        EXPECT_EQ(Controlflagholen(d, kOptions), c.options);
        EXPECT_EQ(Controlflagholen(d, kSplit), c.splitActive);
        EXPECT_EQ(Controlflagholen(d, kSettings), c.splitActive);
        EXPECT_EQ(P().Savedosplit, c.splitKept ? 1 : 0);
        EXPECT_EQ(Controlstatusholen(d, kSplit), c.splitKept);
    }
    DisposeDialog(d);

    Str255 e;
    Endungfuerformatholen(Pos(26), e);
    EXPECT_EQ(e.str(), "png");
    Endungfuerformatholen(Pos(58), e);
    EXPECT_TRUE(e.empty()) << "a format without an own extension";
    // Positions start at 1, so 0 stands for no format and yields an empty extension.
    Endungfuerformatholen(0, e);
    EXPECT_TRUE(e.empty());
}

TEST_F(SaveDialog, TheFormatChangesTheProposedName) {
    struct Case {
        std::string proposed, want;
    };
    for (const auto& [proposed, want] : {Case{"a.tif", "a.jpg"}, Case{"a.tif copy", "a.tif copy.jpg"}}) {
        SCOPED_TRACE(proposed);
        // This answer accepts whatever name the dialog shows, so the result proves what the dialog
        // proposed. An answer with a path would bring its own name along.
        pv::ui::driver::AnswerNextSaveDialogAsShown(folder_.c_str());
        const Run r = Dialog(proposed);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.unicode, want);
        EXPECT_EQ(r.spec.name.str(), want);
        EXPECT_EQ(r.spec.parID, FolderID(folder_));
        EXPECT_EQ(r.flag, 1);
        EXPECT_EQ(P().Saveformatselection, kJpegcode) << "a save code again, not a position";
        // The area is 480 by 220 without a selection in the image; the rows for the selection
        // buttons add 20 to the height in AnImageWithASelectionOffersTheSelection.
        EXPECT_EQ(r.area.right - r.area.left, 480);
        EXPECT_EQ(r.area.bottom - r.area.top, 220);
        EXPECT_FALSE(r.nurauswahl);
    }
}

TEST_F(SaveDialog, ThePopupAndTheTypedNameChooseTheFormat) {
    // The popup: PNG.
    pv::ui::driver::ChooseCustomPopupInNextFileDialog(1, Pos(26));
    // Item 1 of the custom area is the format popup, and its value is a menu position, hence
    // Pos(26) and not the code.
    pv::ui::driver::AnswerNextSaveDialogAsShown(folder_.c_str());
    Run r = Dialog("a.tif");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.unicode, "a.png");
    EXPECT_EQ(P().Saveformatselection, kPngcode);

    // A typed extension, from TIFF: the format follows and its own extension
    // replaces the typed one.
    P().Saveformatselection = kTiffcode;
    // Two steps follow each other here: ".jpeg" switches TIFF to JPEG, then JPEG puts its own
    // extension "jpg" into the name, which gives "x.jpg".
    pv::ui::driver::TypeNameInNextFileDialog("x.jpeg");
    pv::ui::driver::AnswerNextSaveDialogAsShown(folder_.c_str());
    r = Dialog("a.tif");
    EXPECT_EQ(r.unicode, "x.jpg");
    EXPECT_EQ(P().Saveformatselection, kJpegcode);

    // ... not when the user does not want it.
    P().Saveformatselection = kTiffcode;
    // With the setting off neither step happens, so both the typed "jpeg" and the TIFF format
    // survive.
    P().Savesetformatfromextension = 0;
    pv::ui::driver::TypeNameInNextFileDialog("x.jpeg");
    pv::ui::driver::AnswerNextSaveDialogAsShown(folder_.c_str());
    r = Dialog("a.tif");
    EXPECT_EQ(r.unicode, "x.jpeg");
    EXPECT_EQ(P().Saveformatselection, kTiffcode);

    // A name given with the answer is typed as well: apple-touch-icon.png
    // never changes the format.
    P().Savesetformatfromextension = 1;
    // The start value is TIFF, so a format chosen from ".png" would show up as PNG below.
    const std::string icon = folder_ + "/apple-touch-icon.png";
    pv::ui::driver::AnswerNextFileDialog(icon.c_str());
    r = Dialog("a.tif");
    EXPECT_EQ(r.unicode, "apple-touch-icon.png");
    EXPECT_EQ(P().Saveformatselection, kTiffcode);
}

// Command-A (Control-A on this system's keyboards) in the name field selects
// the whole name, so a name typed after it is the name saved: the proposed
// name's extension does not follow it.
TEST_F(SaveDialog, SelectAllInTheNameFieldAndTypeANameWithItsOwnExtension) {
    struct Case {
        SInt32 formatFromExtension;
        const char* typed;
        const char* want;
        SInt16 format;
    };
    const Case cases[] = {
        {0, "out.png", "out.png", kJpegcode},  // the typed name is kept; the format stays
        {1, "out.png", "out.png", kPngcode},   // the typed extension chooses the format
        {0, "out", "out", kJpegcode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        P().Saveformatselection = kJpegcode;
        P().Savesetformatfromextension = c.formatFromExtension;
        // The proposed name is photo.jpg, "photo" selected.
        pv::ui::driver::TypeKey('a', cmdKey);
        // The keys are handled in the order they were queued. Without the Command-A before it,
        // this text would replace just the selected "photo" and the result would be "out.png.jpg".
        pv::ui::driver::TypeText(c.typed);
        // Return confirms the dialog, so this test queues no separate answer.
        pv::ui::driver::TypeKey('\r');
        const Run r = Dialog("photo.tif");
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.unicode, c.want);
        EXPECT_EQ(P().Saveformatselection, c.format);
    }
}

TEST_F(SaveDialog, TilesAreOffForFormatsThatCannotBeSplit) {
    struct Case {
        SInt16 code;
        bool split;
        SInt32 want;
    };
    for (const Case& c : {Case{kSlicecode, true, 0}, Case{kPalmcode, true, 1}, Case{kPalmcode, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.code) + (c.split ? "" : " not allowed"));
        // Has to be set again for each case, because a run for a format without tiles leaves it at
        // 0.
        P().Savedosplit = 1;
        P().Saveformatselection = kJpegcode;
        pv::ui::driver::ChooseCustomPopupInNextFileDialog(1, Pos(c.code));
        pv::ui::driver::AnswerNextSaveDialogAsShown(folder_.c_str());
        ASSERT_TRUE(Dialog("a.tif", false, nullptr, 0, nullptr, c.split).ok);
        // With splitting not allowed a whole dialog run ends with 0 even for Palm, whereas
        // Dospeicheroptionenaktualisieren called on its own leaves the setting as it was.
        EXPECT_EQ(P().Savedosplit, c.want);
    }
}

TEST_F(SaveDialog, AnImageWithASelectionOffersTheSelection) {
    auto bild = std::make_unique<Bildrec>();
    struct Case {
        bool selection;
        SInt16 code;
        SInt16 click;  // a radio button clicked, 0 none
        bool nurauswahl;
        short height;
    };
    // With a selection, saving just the selection is the default, and clicking item 11 switches to
    // the whole image. For code 15 the default is the whole image, and a click on the disabled
    // item 10 changes nothing.
    const Case cases[] = {
        {false, 11, 0, false, 220}, {true, 11, 0, true, 240}, {true, 11, 11, false, 240},
        {true, 15, 0, false, 240},  {true, 15, 10, false, 240},  // a movie is saved whole: 10 is off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.selection ? " selection" : "") + " click " + std::to_string(c.click));
        bild->Markierungvorhanden = c.selection ? 1 : 0;
        // The rectangle is filled in for every case, also the one without a selection, so it is
        // the flag above that decides whether the buttons appear.
        bild->Markierungsrect = PrvLongRect{10, 20, 110, 70};
        P().Saveformatselection = c.code;
        if (c.click) pv::ui::driver::ClickCustomItemInNextFileDialog(c.click);
        pv::ui::driver::AnswerNextSaveDialogAsShown(folder_.c_str());
        const Run r = Dialog("a.tif", false, bild.get());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.nurauswahl, c.nurauswahl);
        EXPECT_EQ(r.area.right - r.area.left, 480);
        EXPECT_EQ(r.area.bottom - r.area.top, c.height);
    }
}

TEST_F(SaveDialog, LongAndForeignNamesKeepTheirUnicodeForm) {
    const std::string a40(40, 'a');
    struct Case {
        std::string proposed;
        std::string unicode;
        std::string shortForm;
    };
    // Both names go in as Unicode. The first comes back in full, 44 characters long, while its
    // FSSpec name is cut to 27 + 4 = 31; the second has no Mac Roman form and gets the fixed short
    // name.
    const Case cases[] = {
        {a40 + ".tif", a40 + ".jpg", std::string(27, 'a') + ".jpg"},
        {"\xE5\x86\x99\xE7\x9C\x9F.tif", "\xE5\x86\x99\xE7\x9C\x9F.jpg", "tmp unicode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        pv::ui::driver::AnswerNextSaveDialogAsShown(folder_.c_str());
        const Run r = Dialog(c.proposed, true);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.unicode, c.unicode);
        EXPECT_EQ(r.spec.name.str(), c.shortForm);
        EXPECT_EQ(r.flag, 1);
    }
}

// A file whose name has no 63-byte Mac form (200 bytes of UTF-8) is proposed
// under its real name, not the stand-in name its FSSpec carries.
TEST_F(SaveDialog, AStandInNameIsProposedAsTheRealName) {
    std::string stamm = "Aufnahme-";
    // Each round adds 2 + 3 = 5 bytes, so 37 rounds make 185. With 9 for "Aufnahme-", 2 for "xx"
    // and 4 for ".tif" the name has exactly 200 bytes.
    for (int i = 0; i < 37; ++i) stamm += "\xC3\xBC\xE6\x97\xA5";  // "ü日"
    stamm += "xx";
    const std::string name = stamm + ".tif";
    ASSERT_EQ(name.size(), 200u);
    pvtest::FileSandbox::Write(folder_ + "/" + name, "x");
    FSSpec datei;
    ASSERT_EQ(pv::files::PathToSpec(folder_ + "/" + name, datei), noErr);
    ASSERT_NE(datei.name.str().find('#'), std::string::npos) << "no stand-in name";
    pv::ui::driver::AnswerNextSaveDialogAsShown(folder_.c_str());
    const Run r = Dialog(datei.name.str());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.unicode, stamm + ".jpg");
    EXPECT_EQ(r.flag, 1);
}

TEST_F(SaveDialog, CheckBoxesAndButtonsActAtOnceEvenWhenCancelled) {
    bool jpegoptionen = false;
    pv::formats::detail::ScopedJpegdialogbeobachter beobachter(
        [&](DialogRef, SInt16 id, pv::formats::detail::Jpegdialogereignis) {
            // Once true it stays true, since the observer is called for other dialogs and events
            // as well.
            jpegoptionen = jpegoptionen || id == kJpegoptionendialog;
        });
    P().Savecreatelowsrc = 0;
    pv::ui::driver::ClickCustomItemInNextFileDialog(5);  // lowsrc
    pv::ui::driver::ClickCustomItemInNextFileDialog(8);  // preferences
    pv::ui::driver::ClickCustomItemInNextFileDialog(3);  // options of JPEG
    pv::ui::driver::ChooseCustomPopupInNextFileDialog(1, Pos(26));
    // A null path cancels the dialog, after the clicks and the popup choice queued above have
    // taken effect.
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    const Run r = Dialog("a.tif");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.flag, 0);
    EXPECT_EQ(P().Savecreatelowsrc, 1);
    EXPECT_EQ(P().Saveformatselection, kPngcode) << "the chosen format stays, as a code";
    EXPECT_EQ(P().Prefslastselection, 12) << "the preferences opened on the saving page";
    // PNG is chosen in the same run, so this also shows that the options click was handled while
    // JPEG was still the format.
    EXPECT_TRUE(jpegoptionen) << "the options of JPEG (code 11)";
}

TEST_F(SaveDialog, TheWebReadyNameAndTheStartFolder) {
    P().Savemakenamewebready = 1;
    const std::string start = box_.Path("work/start");
    pvtest::FileSandbox::Mkdir(start);
    pvtest::FileSandbox::Write(start + "/old.tif", "x");
    const FSSpec old = pvtest::FileSandbox::Spec(start + "/old.tif");
    // With no folder given, the file lands where the dialog opened, so the folder ID checked below
    // proves that the start file's folder was used.
    pv::ui::driver::AnswerNextSaveDialogAsShown(nullptr);  // where the dialog opened
    const Run r = Dialog("\x86" "ber Foto.tif", false, nullptr, 0, &old);
    ASSERT_TRUE(r.ok);
    // The web-ready form writes the umlaut as "ue", turns the blank into an underscore and makes
    // everything lower case; the extension is then that of JPEG.
    EXPECT_EQ(r.unicode, "ueber_foto.jpg");
    EXPECT_EQ(r.spec.parID, FolderID(start));
}

TEST_F(SaveDialog, OtherKindsGetThePlainDialog) {
    pv::ui::driver::AnswerNextSaveDialogAsShown(folder_.c_str());
    // Any kind but 0 would do for the point made here only if it is treated like 5: the name keeps
    // ".txt" although JPEG is the selected format, and that selection is left alone.
    const Run r = Dialog("list.txt", false, nullptr, 5);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.unicode, "list.txt");
    EXPECT_EQ(r.area.right - r.area.left, 0) << "no area of our own";
    EXPECT_EQ(P().Saveformatselection, kJpegcode);
    EXPECT_FALSE(r.nurauswahl);
}

}  // namespace
