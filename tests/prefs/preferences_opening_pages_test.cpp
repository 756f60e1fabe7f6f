// The opening, import, saving, editing, slide-show display and general pages
// of the preferences dialog: what each page does beyond its table rows (its
// own fills, read-backs, enabling and buttons). The rows themselves are
// walked for every page by preferences_dialog_test.cpp.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "foundation/Alerts.h"
#include "platform/files/Files.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/PageDefaults.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsButtonDialogs.h"
#include "prefs/PrefsLock.h"
#include "prefs/SettingsRecords.h"
#include "prefs/prefs_test_support.h"
#include "records/SlideshowSettings.h"

namespace prefsopeningpagestest {

Parameterrec& Rec() { return *G_origingParameterPtr; }

SInt32 ShowWord(SInt32 offset) { return Slideshowsettingswert(offset); }
void SetShowWord(SInt32 offset, SInt32 v) { Slideshowsettingswertsetzen(*G_slideshowsettingsptr, offset, v); }

// One page of the dialog's frame, appended and filled; items by page number.
class OpeningPagesTest : public pv::prefs::testing::PrefsStoreTest {
protected:
    void SetUp() override {
        PrefsStoreTest::SetUp();
        Start();  // the settings as a fresh start has them
        pv::ui::driver::Reset();
    }
    void TearDown() override {
        if (d_) Close();
        pv::ui::driver::Reset();
        PrefsStoreTest::TearDown();
    }

    void Open(SInt16 page) {
        page_ = page;
        d_ = ModalZeichnen(138, 0);
        ASSERT_NE(d_, nullptr);
        Voreinstellungensetzen(d_, page, 6, items_, true);
        ASSERT_GT(items_, 0);
    }
    // Reads the page back and fills it again, as leaving and coming back does.
    void Leave() { Voreinstellungenholen(d_, page_, 6, items_); }
    void Refill() {
        Leave();
        Voreinstellungensetzen(d_, page_, 6, items_, true);
    }
    void Close() {
        SInt32 pos = 0;
        ModalLoeschen(d_, pos);
        d_ = nullptr;
    }
    void Type(SInt16 k, const char* text) { ItemTextSetzen(d_, SInt16(6 + k), Str255(text)); }
    void Hit(SInt16 k) { Voreinstellungenklick(d_, page_, 6, SInt16(6 + k)); }
    bool IsOn(SInt16 k) { return Controlstatusholen(d_, SInt16(6 + k)); }
    void Set(SInt16 k, bool on) { Controlstatussetzen(d_, SInt16(6 + k), on); }
    bool Active(SInt16 k) { return Controlflagholen(d_, SInt16(6 + k)); }
    SInt16 Popup(SInt16 k) { return Popupcontrolwertholen(d_, SInt16(6 + k)); }
    void Choose(SInt16 k, SInt16 entry) {
        Popcontrolwertsetzen(d_, SInt16(6 + k), entry);
        Hit(k);
    }
    std::string Text(SInt16 k) {
        Str255 s;
        Itemtextholen(d_, SInt16(6 + k), s);
        return s.str();
    }

    DialogRef d_ = nullptr;
    SInt16 page_ = 0;
    SInt16 items_ = 0;
};

// Number fields cut at the first other character and kept in their limits or
// raised to their floor; fixed-point reals; a 16-bit field keeps its low bits.
TEST_F(OpeningPagesTest, NumberFieldsOfThePagesByTheirOwnRules) {
    struct Case {
        SInt16 page, item;
        const char* typed;
        SInt32 (*stored)();
        SInt32 expected;
    };
    const Case cases[] = {
        {3, 7, "3", [] { return Rec().Openrecentmaxan; }, 5},
        {3, 7, "100", [] { return Rec().Openrecentmaxan; }, 64},
        {5, 1, "100", [] { return Rec().Openmaximummetafileimportsize; }, 512},
        {9, 10, "0", [] { return Rec().Openfitspoints; }, 1},
        {9, 10, "-5", [] { return Rec().Openfitspoints; }, 1},
        {9, 10, "250000", [] { return Rec().Openfitspoints; }, 250000},
        {9, 4, "2,5", [] { return SInt32(Rec().Openfitsmin); }, 0x00028000},
        {14, 1, "-3", [] { return SInt32(Rec().Addmarginafterminimum); }, -3},
        {14, 1, "7x", [] { return SInt32(Rec().Addmarginafterminimum); }, 7},
        {14, 1, "70000", [] { return SInt32(Rec().Addmarginafterminimum); }, 4464},
        {12, 6, "16", [] { return Speicherwort(*G_saveprefsptr, 196); }, 32},
        {12, 26, "5", [] { return Rec().Savepreviewquality; }, 10},
        {22, 2, "5000", [] { return Rec().Epsresolution; }, 1200},
        {23, 4, "0", [] { return Rec().Batchidletime; }, 1},
        {16, 9, "2.5", [] { return ShowWord(140); }, 25},
        {16, 9, "0.04", [] { return ShowWord(140); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " " + c.typed);
        Open(c.page);
        Type(c.item, c.typed);
        Leave();
        EXPECT_EQ(c.stored(), c.expected);
        Close();
    }
}

// Radio groups whose stored values map to buttons their own way.
TEST_F(OpeningPagesTest, RadioGroupsThatDepartFromPositions) {
    // Page 11: any value other than 0 shows item 6 and reads back as 1.
    Rec().Openjpegfrommemory = 7;
    Open(11);
    EXPECT_TRUE(IsOn(6));
    EXPECT_FALSE(IsOn(5));
    // With the other reader chosen, items 5 and 6 go inactive but still count.
    Set(1, true);
    Hit(1);
    EXPECT_FALSE(IsOn(2));
    EXPECT_FALSE(Active(5));
    EXPECT_FALSE(Active(6));
    Leave();
    EXPECT_EQ(Rec().Openjpegfrommemory, 1);
    EXPECT_EQ(Rec().Jpegreaderchoice, 0);
    Close();

    // Page 14: "edit remove selection" 2 shows item 5 and reads back as 1.
    Rec().Editremoveselection = 2;
    Open(14);
    EXPECT_TRUE(IsOn(5));
    Leave();
    EXPECT_EQ(Rec().Editremoveselection, 1);
    Close();

    // Page 6: an orientation outside the group shows no button and stays.
    Rec().Openhpglorientation = 7;
    Open(6);
    for (SInt16 k = 52; k <= 55; ++k) EXPECT_FALSE(IsOn(k)) << k;
    Leave();
    EXPECT_EQ(Rec().Openhpglorientation, 7);
    Close();

    // Page 16: item 12 stands for automatic advance (1), item 13 for 0.
    SetShowWord(128, 1);
    Open(16);
    EXPECT_TRUE(IsOn(12));
    Hit(13);
    Set(13, true);
    Hit(13);
    Leave();
    EXPECT_EQ(ShowWord(128), 0);
    Close();

    // Page 21: two groups in one 16-bit setting; items 3 and 9 give 2 * 256 + 3.
    Open(21);
    Set(3, true);
    Hit(3);
    Set(9, true);
    Hit(9);
    Type(14, "");
    Leave();
    EXPECT_EQ(Rec().Batchtextconversion, 515);
    EXPECT_EQ(Rec().Iptcseparator, ';') << "an empty field keeps the separator";
    Close();
    Open(21);
    EXPECT_TRUE(IsOn(3));
    EXPECT_TRUE(IsOn(9));
    Type(14, "|,");
    Leave();
    EXPECT_EQ(Rec().Iptcseparator, '|');

    // Page 12: a stored preview kind of 3 is brought to 1 when filled.
    Close();
    Rec().Savepreviewkind = 3;
    Open(12);
    EXPECT_EQ(Rec().Savepreviewkind, 1);
    EXPECT_TRUE(IsOn(4));
}

// Page 12's enabling follows the add-icons-and-preview flag and the preview
// flag; page 15's follows its checkboxes.
// Settings that change nothing here say so in their help tags: the other
// JPEG reader's button (page 11 item 1) stays inactive through fills and
// hits while the library's button keeps items 5 and 6 offered; the
// preview-note switch (page 12 item 9) keeps the page's own enabling.
TEST_F(OpeningPagesTest, ChoicesWithoutEffectHereSaySo) {
    auto help = [](SInt16 page, SInt16 item) {
        Str255 t;
        PVGetIndString(t, SInt16(13000 + page), item);
        return t.str();
    };
    EXPECT_EQ(help(11, 1).rfind("No effect here: ", 0), 0u) << help(11, 1);
    EXPECT_EQ(help(11, 2).rfind("No effect here: ", 0), std::string::npos) << help(11, 2);
    EXPECT_EQ(help(12, 9).rfind("No effect here: ", 0), 0u) << help(12, 9);
    Open(11);
    EXPECT_FALSE(Active(1));
    EXPECT_TRUE(IsOn(2));
    EXPECT_TRUE(Active(5));
    Hit(2);
    EXPECT_FALSE(Active(1));
    EXPECT_TRUE(Active(6));
    Refill();
    EXPECT_FALSE(Active(1));
    EXPECT_TRUE(IsOn(2));
    Leave();
    EXPECT_EQ(Rec().Jpegreaderchoice, 1);
    Close();
}

TEST_F(OpeningPagesTest, EnablingFollowsTheControls) {
    Open(12);
    Set(23, true);
    Hit(23);  // toggles it off
    for (SInt16 k : {1, 2, 3, 4, 5, 9, 10, 11, 24, 27, 28}) EXPECT_FALSE(Active(k)) << k;
    Set(2, false);
    Hit(23);  // on again, with the preview off
    for (SInt16 k : {1, 2, 10, 11}) EXPECT_TRUE(Active(k)) << k;
    for (SInt16 k : {3, 4, 5, 9, 24, 27, 28}) EXPECT_FALSE(Active(k)) << k;
    Hit(2);  // the preview on
    for (SInt16 k : {3, 4, 5, 9, 24, 27, 28}) EXPECT_TRUE(Active(k)) << k;
    Leave();
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 176), 1);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 188), 1);
    Close();

    Open(15);
    Hit(1);  // the menu bar shown: no covering, no item 35
    EXPECT_FALSE(Active(2));
    EXPECT_FALSE(Active(35));
    Hit(1);
    EXPECT_TRUE(Active(2));
    EXPECT_EQ(Active(35), IsOn(2));
    Hit(22);
    EXPECT_EQ(Active(23), IsOn(22));
    Hit(17);
    EXPECT_EQ(Active(18), IsOn(17));
    Choose(32, 1);
    Leave();
    EXPECT_EQ(ShowWord(204), 1) << "the entry number itself";
}

// The EPS options: "add showpage if required" is offered only while "add
// showpage" is on, and follows a click on it; the interpreter switch
// stays offered.
TEST_F(OpeningPagesTest, EpsOptionsOfferIfRequiredOnlyWithShowpage) {
    for (const bool showpage : {false, true}) {
        SCOPED_TRACE(showpage);
        Rec().Openepsaddshowpage = showpage;
        Rec().Openepsgs = 1;
        std::vector<std::pair<bool, bool>> seen;  // items 4 and 5 offered
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            if (GetDialogID(d) == 4013) seen.emplace_back(Controlflagholen(d, 4), Controlflagholen(d, 5));
        });
        pv::ui::driver::AnswerNextModal(3);  // "add showpage" clicked
        pv::ui::driver::AnswerNextModal(2);
        Epsoptionendialog();
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], std::make_pair(showpage, true));
        EXPECT_EQ(seen[1], std::make_pair(!showpage, true));
        EXPECT_EQ(Rec().Openepsaddshowpage != 0, showpage) << "Cancel keeps the setting";
    }
}

// The browser colours dialog: a colour chosen for the text stays with OK
// and goes back with Cancel.
TEST_F(OpeningPagesTest, BrowserColoursStayWithOkAndGoBackWithCancel) {
    for (const SInt16 ende : {1, 2}) {
        SCOPED_TRACE(ende);
        Rec().Browsertextcolor = RGBColor{0, 0, 0xFFFF};
        int runden = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            if (GetDialogID(d) == 31721) ItemTextSetzen(d, 17, Str255("FF0000"));
            // A dialog that does not end at OK or Cancel is cancelled.
            if (GetDialogID(d) == 4015 && ++runden > 2) pv::ui::driver::AnswerNextModal(2);
        });
        // The text swatch; in the picker the web page, red typed, OK.
        for (SInt16 item : {4, 6, 17, 1}) pv::ui::driver::AnswerNextModal(item);
        pv::ui::driver::AnswerNextModal(ende);
        Browserfarbendialog();
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        EXPECT_EQ(runden, 2);
        const RGBColor c = Rec().Browsertextcolor;
        if (ende == 1)
            EXPECT_TRUE(c.red == 0xFFFF && c.green == 0 && c.blue == 0) << c.red << " " << c.green << " " << c.blue;
        else
            EXPECT_TRUE(c.red == 0 && c.green == 0 && c.blue == 0xFFFF) << c.red << " " << c.green << " " << c.blue;
    }
}

// Page 2 with two screens: the two screen popups never name the same
// screen; choosing the other's screen moves the other to the remaining one.
TEST_F(OpeningPagesTest, TheTwoScreenPopupsNeverNameTheSameScreen) {
    struct Zweiter {
        Zweiter() { pv::ui::AddScreenDevice(Rect{0, 1440, 768, 2464}, true); }
        ~Zweiter() { pv::ui::RemoveAddedScreenDevices(); }
    } zweiter;
    Open(2);
    for (const auto& [gewaehlt, anderes] : {std::pair{SInt16(2), SInt16(3)}, std::pair{SInt16(3), SInt16(2)}}) {
        SCOPED_TRACE(gewaehlt);
        Popcontrolwertsetzen(d_, SInt16(6 + gewaehlt), 1);
        Popcontrolwertsetzen(d_, SInt16(6 + anderes), 2);
        Choose(gewaehlt, 2);
        EXPECT_EQ(Popup(gewaehlt), 2);
        EXPECT_EQ(Popup(anderes), 1);
        Choose(gewaehlt, 1);
        EXPECT_EQ(Popup(anderes), 2);
    }
    Close();
}

// Page 20: changing the unit converts the margins at once; short menus switch
// off the palettes; with the lock set the menu choices are left alone.
TEST_F(OpeningPagesTest, GeneralPageUnitsMenusAndLock) {
    Rec().Metricnumbers = 1;
    Rec().Catalogmarginleft = 2.54;
    Rec().Listmargintop = 5.08;
    Open(20);
    Choose(1, 2);
    EXPECT_DOUBLE_EQ(Rec().Catalogmarginleft, 1.0);
    EXPECT_DOUBLE_EQ(Rec().Listmargintop, 2.0);
    EXPECT_EQ(Rec().Metricnumbers, 1) << "the unit changes when the page is read back";
    Choose(1, 2);
    EXPECT_DOUBLE_EQ(Rec().Catalogmarginleft, 1.0);
    Choose(1, 1);
    EXPECT_DOUBLE_EQ(Rec().Catalogmarginleft, 2.54);
    // Defaults and Revert refill the page in the stored unit, the margins with it.
    Choose(1, 2);
    Voreinstellungensetzen(d_, 20, 6, items_, false);
    EXPECT_EQ(Popup(1), 1);
    EXPECT_DOUBLE_EQ(Rec().Catalogmarginleft, 2.54);
    Choose(1, 2);
    Hit(6);
    Leave();
    EXPECT_EQ(Rec().Metricnumbers, 0);
    EXPECT_EQ(Rec().Showallmenuitems, 0);
    for (UInt8 palette : {Rec().Showtoolboxwindow, Rec().Showinformationwindow, Rec().Showpositionwindow})
        EXPECT_EQ(palette, 0);
    Close();

    ASSERT_TRUE(pv::prefs::WriteLock(Str255("Lock")));
    Rec().Showallmenuitems = 1;
    Rec().Showsavecommand = 1;
    Open(20);
    for (SInt16 k : {5, 6, 7}) EXPECT_FALSE(Active(k)) << k;
    Leave();
    EXPECT_EQ(Rec().Showallmenuitems, 1);
    EXPECT_EQ(Rec().Showsavecommand, 1);
    Standardwerte(20);
    EXPECT_EQ(Rec().Showallmenuitems, 0) << "locked: short menus by default";
    EXPECT_TRUE(pv::prefs::RemoveLock());
}

// The pages' own readings: page 6's record, page 13's code, page 17's
// margins with their unit, page 22's depth popup.
TEST_F(OpeningPagesTest, RecordsCodesMarginsAndDepths) {
    Open(6);
    Type(2, "0.3");
    Type(5, "1e999");  // no finite number: the width stays
    Type(25, "0.025");
    Type(27, "1016");
    Type(50, "7000");
    Set(42, false);
    Hit(42);
    Leave();
    const Hpglsettings& h = Rec().Openhpglrec;
    EXPECT_DOUBLE_EQ(h.pens[0].width, 0.3);
    EXPECT_DOUBLE_EQ(h.pens[1].width, 0.35);
    EXPECT_DOUBLE_EQ(h.scale, 0.025);
    EXPECT_DOUBLE_EQ(h.resolution, 1016);
    EXPECT_EQ(h.defaultParameters[3], 7000);
    EXPECT_EQ(h.defaultSwitch, 1);
    Close();

    Open(13);
    Type(12, "ABCDEF");
    Leave();
    EXPECT_EQ(Rec().Savecreator, FourCC("ABCD"));
    Close();

    Rec().Metricnumbers = 0;
    Open(17);
    EXPECT_NE(Text(5).find(' '), std::string::npos) << "shown with its unit: " << Text(5);
    Type(5, "1,25 inch");
    Leave();
    EXPECT_DOUBLE_EQ(Rec().Catalogmarginleft, 1.25);
    Close();

    Rec().Epsdepth = 24;
    Open(22);
    const SInt16 shown = Popup(4);
    Leave();
    constexpr SInt32 depths[] = {1, 8, 16, 32};
    ASSERT_GE(shown, 1);
    ASSERT_LE(shown, 4);
    EXPECT_EQ(Rec().Epsdepth, depths[shown - 1]) << "the depth of the entry the item list shows";
}

// Page 5: the font popup edits the conversion table's entry that item 7 names.
TEST_F(OpeningPagesTest, ConversionTableEntryFollowsTheIndexField) {
    std::memset(Rec().Charsetconversiontable, 0, sizeof Rec().Charsetconversiontable);
    Open(5);
    EXPECT_EQ(Text(7), "0");
    Type(7, "65");
    MenuRef fonts = Popupmenuhandleholen(d_, 6 + 4);
    ASSERT_NE(fonts, nullptr);
    ASSERT_GE(CountMenuItems(fonts), 2);
    Choose(4, 2);
    const UInt16 chosen = Rec().Charsetconversiontable[65];
    EXPECT_EQ(chosen, UInt16(Popupzeichensatzholen(d_, 6 + 4)));
    for (int n = 0; n < 256; ++n)
        if (n != 65) EXPECT_EQ(Rec().Charsetconversiontable[n], 0) << n;
    Type(7, "300");  // outside the table: nothing is stored
    Choose(4, 1);
    EXPECT_EQ(Rec().Charsetconversiontable[65], chosen);
}

// Colour swatches open the colour dialog; cancelled, the colour stays.
TEST_F(OpeningPagesTest, ColourSwatchesOpenTheColourDialog) {
    const RGBColor before = Rec().Openlotuscolorarray[2];
    for (const auto& [page, item] : {std::pair{8, 7}, std::pair{16, 1}, std::pair{6, 6}}) {
        SCOPED_TRACE(std::to_string(page) + "/" + std::to_string(item));
        int shown = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            if (GetDialogID(d) == 31721) ++shown;
        });
        Open(page);
        pv::ui::driver::AnswerNextModal(2);
        Hit(SInt16(item));
        Close();
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        EXPECT_EQ(shown, 1);
    }
    EXPECT_EQ(std::memcmp(&before, &Rec().Openlotuscolorarray[2], sizeof before), 0);

    // Page 6: the swatches of pens 1, 2 and 8 ask for the colour of their own pen.
    for (const auto& [item, pen] : {std::pair{3, '1'}, std::pair{6, '2'}, std::pair{24, '8'}}) {
        SCOPED_TRACE(item);
        std::string prompt;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            if (GetDialogID(d) != 31721) return;
            Str255 t;
            Itemtextholen(d, 4, t);
            prompt = t.str();
        });
        Open(6);
        pv::ui::driver::AnswerNextModal(2);
        Hit(SInt16(item));
        Close();
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        ASSERT_FALSE(prompt.empty());
        EXPECT_EQ(prompt.back(), pen) << prompt;
        EXPECT_FALSE(std::isdigit(UInt8(prompt[prompt.size() - 2]))) << prompt;
    }
}

// Page 15's save and load buttons: the settings go into a file of their
// own and come back from it, and the page shows what was loaded at once. A
// file that is not a settings file changes nothing and is reported.
TEST_F(OpeningPagesTest, SlideshowSettingsFilesFromPage15) {
    const std::string datei = root_ + "/show settings.slid";
    G_slideshowsettingsptr->Infozeile = 0;
    G_slideshowsettingsptr->Maxtiefe = 7;
    Open(15);
    pv::ui::driver::AnswerNextFileDialog(datei.c_str());
    Hit(30);
    ASSERT_EQ(std::filesystem::file_size(datei), 232u);

    Hit(4);
    Type(23, "3");
    Refill();
    EXPECT_EQ(G_slideshowsettingsptr->Infozeile, 1);
    EXPECT_EQ(G_slideshowsettingsptr->Maxtiefe, 3);
    pv::ui::driver::AnswerNextFileDialog(datei.c_str());
    Hit(31);
    EXPECT_EQ(G_slideshowsettingsptr->Infozeile, 0);
    EXPECT_EQ(G_slideshowsettingsptr->Maxtiefe, 7);
    EXPECT_FALSE(IsOn(4)) << "the page shows the loaded settings";
    EXPECT_EQ(Text(23), "7");

    // A file of the wrong length: the settings stay, the user is told.
    const std::string falsch = root_ + "/other.slid";
    std::ofstream(falsch, std::ios::binary) << std::string(231, '\0');
    FSSpec spec;
    ASSERT_EQ(pv::files::PathToSpec(falsch, spec), noErr);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    info.fdType = FourCC("slid");
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    std::FILE* echo = std::tmpfile();
    pv::alerts::SetEchoStream(echo);
    const UInt64 vorher = pv::alerts::EchoedLineCount();
    pv::ui::driver::AnswerNextFileDialog(falsch.c_str());
    Hit(31);
    const UInt64 gemeldet = pv::alerts::EchoedLineCount() - vorher;
    pv::alerts::SetEchoStream(nullptr);
    std::fclose(echo);
    EXPECT_EQ(G_slideshowsettingsptr->Maxtiefe, 7);
    EXPECT_EQ(gemeldet, 1u);

    // Saving takes what the page shows, edits not yet read back included.
    const std::string zweite = root_ + "/edited.slid";
    Hit(4);
    Type(23, "9");
    pv::ui::driver::AnswerNextFileDialog(zweite.c_str());
    Hit(30);
    std::ifstream in(zweite, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 232u);
    auto Wort = [&](std::size_t o) {
        return SInt32(UInt32(UInt8(bytes[o])) | UInt32(UInt8(bytes[o + 1])) << 8 | UInt32(UInt8(bytes[o + 2])) << 16 |
                      UInt32(UInt8(bytes[o + 3])) << 24);
    };
    EXPECT_EQ(Wort(0), 1);   // item 4
    EXPECT_EQ(Wort(52), 9);  // item 23
}

// A stored pixel size and resolution that do not match each other survive
// the running dialog: the resolution follows the size only once it is edited.
TEST_F(OpeningPagesTest, HpglResolutionFollowsOnlyAnEditedPixelSize) {
    Rec().Saveshowformats = 1;
    Rec().Openhpglrec.scale = 0.25;
    Rec().Openhpglrec.resolution = 300;
    pv::ui::driver::AnswerNextModal(1);
    Voreinstellungen(6, 0);
    EXPECT_DOUBLE_EQ(Rec().Openhpglrec.resolution, 300);
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
        if (GetDialogID(d) == 138) ItemTextSetzen(d, 6 + 25, Str255("0.025"));
    });
    pv::ui::driver::AnswerNextModal(6 + 26);  // a passive item: the filter sees the edit
    pv::ui::driver::AnswerNextModal(1);
    Voreinstellungen(6, 0);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_DOUBLE_EQ(Rec().Openhpglrec.resolution, 1016);
}

// Edits that pages write into the save settings, the slideshow record and
// the long strings as soon as they are read back are undone by Cancel.
TEST_F(OpeningPagesTest, CancelUndoesWhatThePagesWroteOutsideTheMainRecord) {
    const SInt32 size = Speicherwort(*G_saveprefsptr, 196);
    const SInt32 extras = Speicherwort(*G_saveprefsptr, 176);
    const std::string extensions = G_prefstrptr->str[60].str();
    Rec().Prefslastselection = 12;
    SInt32 seenSize = 0, seenExtras = 0;
    int round = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (GetDialogID(d) != 138) return;
        ++round;
        if (round == 1) {
            ItemTextSetzen(d, 6 + 6, Str255("64"));
            Controlstatussetzen(d, 6 + 23, false);
            pv::ui::driver::TypeKey(0x1F, 0, pv::ui::kVKDownArrow);  // page 12 is read back
        } else if (round == 2) {
            seenSize = Speicherwort(*G_saveprefsptr, 196);
            seenExtras = Speicherwort(*G_saveprefsptr, 176);
        }
    });
    pv::ui::driver::AnswerNextModal(5);  // the page list: nothing
    pv::ui::driver::AnswerNextModal(2);  // Cancel
    Voreinstellungen(-1, 0);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    ASSERT_GE(round, 2);
    EXPECT_EQ(seenSize, 64) << "page 12 wrote the preview size when it was left";
    EXPECT_EQ(seenExtras, 0);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 196), size);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 176), extras);
    EXPECT_EQ(G_prefstrptr->str[60].str(), extensions);
    EXPECT_EQ(Rec().Prefslastselection, 12);
}

}  // namespace prefsopeningpagestest
