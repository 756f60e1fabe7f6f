// The contact sheet options dialog and the small value dialogs: values
// typed out of range are stored at their limits, Cancel keeps everything but
// what the margin button stored at once, the printer's border as margins in
// inches and centimetres, the slideshow switch written as a whole word; the
// percentage and length dialogs, and the screen questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/DialogItems.h"
#include "foundation/RealNumbers.h"
#include "foundation/dialog_test_support.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SmallDialogs.h"
#include "printing/CatalogueSheets.h"
#include "records/SlideshowSettings.h"

namespace pvtest {
namespace {

// Saves the preference, string and slideshow records, sets known starting values and puts the
// records back afterwards, because the dialog under test writes straight into these globals.
class CatalogueOptions : public DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        // The copies must be taken before the first assignment below, since TearDown writes them
        // back as the state before the test.
        saved_ = *G_origingParameterPtr;
        strings_ = *G_prefstrptr;
        show_ = *G_slideshowsettingsptr;
        Parameterrec& p = *G_origingParameterPtr;
        // With 0 the lengths in these tests are inches; the margin test switches to 1 to get
        // centimetres.
        p.Metricnumbers = 0;
        p.Printcatalogtitlesize = 12;
        p.Printcatalogtextsize = 9;
        p.Catalogppi = 300;
        p.Catalogprintxcount = 4;
        p.Catalogprintycount = 5;
        p.Catalogimagewidth = 2;
        p.Catalogimageheight = 3;
        p.Catalogmarginleft = p.Catalogmargintop = p.Catalogmarginright = p.Catalogmarginbottom = 1;
        p.Catalogprintkind = 1;
        p.Catalogshrink = 0;
    }
    void TearDown() override {
        // The observer goes first because it may refer to locals of a test body that has already
        // ended.
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        *G_origingParameterPtr = saved_;
        *G_prefstrptr = strings_;
        *G_slideshowsettingsptr = show_;
        DialogEngineTest::TearDown();
    }
    // Runs the dialog: `eingabe` fills its fields as a person would, then the
    // items are hit in order.
    bool Dialog(std::function<void(DialogRef)> eingabe, std::initializer_list<SInt16> items,
                const Katalogseitenformat* format = nullptr) {
        // The observer can run again between hits, so this flag limits the typing to the first
        // call; later calls would otherwise overwrite what a hit has changed.
        bool einmal = false;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            if (!einmal && eingabe) eingabe(d);
            einmal = true;
        });
        // The answers are queued beforehand because the dialog call below returns only once the
        // dialog has closed. The last item decides the result: 1 gives true, 2 gives false.
        for (SInt16 i : items) pv::ui::driver::AnswerNextModal(i);
        return Katalogoptionendialog(format);
    }

    Parameterrec saved_{};
    Prefstrrec strings_{};
    Slideshowsettingsrec show_{};
};

// One row of the limits table: the text typed into an item and the value the record must hold
// after OK. The reader returns double so that whole-number and fractional fields fit the same
// table.
struct Grenzfall {
    SInt16 item;
    const char* text;
    std::function<double(const Parameterrec&)> wert;
    double erwartet;
};

TEST_F(CatalogueOptions, ValuesOutOfRangeAreStoredAtTheirLimits) {
    const Grenzfall faelle[] = {
        {6, "1", [](const Parameterrec& p) { return p.Printcatalogtitlesize; }, 2},
        {9, "0", [](const Parameterrec& p) { return p.Printcatalogtextsize; }, 2},
        {36, "0", [](const Parameterrec& p) { return p.Catalogprintxcount; }, 1},
        {36, "120", [](const Parameterrec& p) { return p.Catalogprintxcount; }, 80},
        {38, "120", [](const Parameterrec& p) { return p.Catalogprintycount; }, 80},
        {32, "10000", [](const Parameterrec& p) { return p.Catalogppi; }, 4800},
        {32, "30", [](const Parameterrec& p) { return p.Catalogppi; }, 72},
        {40, "0.2", [](const Parameterrec& p) { return p.Catalogimagewidth; }, 0.5},
        {42, "45", [](const Parameterrec& p) { return p.Catalogimageheight; }, 30},
    };
    // Each row opens a dialog of its own and types its own field, so values stored by earlier rows
    // do not affect the check. For example, 10000 typed into item 32 is stored as 4800, and 30 as
    // 72.
    for (const Grenzfall& f : faelle) {
        EXPECT_TRUE(Dialog([&](DialogRef d) { ItemTextSetzen(d, f.item, Str255(f.text)); }, {1})) << f.text;
        EXPECT_DOUBLE_EQ(f.wert(*G_origingParameterPtr), f.erwartet) << "item " << f.item << " " << f.text;
    }
}

TEST_F(CatalogueOptions, OkStoresTemplatesLayoutAndSwitchesCancelKeepsThem) {
    Parameterrec& p = *G_origingParameterPtr;
    auto eingabe = [](DialogRef d) {
        ItemTextSetzen(d, 12, Str255("Page &page of &pages"));
        ItemTextSetzen(d, 19, Str255("&folder"));
        ItemTextSetzen(d, 69, Str255("17"));
    };
    // The same typing and hits are used twice, ending in 2 here and in 1 further down, so only the
    // closing item can account for the different outcome.
    EXPECT_FALSE(Dialog(eingabe, {28, 53, 66, 2}));
    EXPECT_EQ(p.Catalogprintkind, 1);
    EXPECT_EQ(p.Catalogshrink, 0);
    EXPECT_EQ(G_prefstrptr->str[74].length(), strings_.str[74].length());
    // The form with one argument reads the global record, the other reads the copy from SetUp; 40
    // is the byte offset of the field.
    EXPECT_EQ(Slideshowsettingswert(40), Slideshowsettingswert(show_, 40));

    // The switch of the slideshow record is one 32-bit word: all of it is written.
    G_slideshowsettingsptr->Ordnergruppieren = -1;  // every bit of the word set
    EXPECT_TRUE(Dialog(eingabe, {28, 53, 66, 1}));
    EXPECT_EQ(p.Catalogprintkind, 0);
    EXPECT_EQ(p.Catalogshrink, 1);
    EXPECT_EQ(std::string(G_prefstrptr->str[74].view()), "Page &page of &pages");
    EXPECT_EQ(std::string(G_prefstrptr->str[80].view()), "&folder");
    EXPECT_EQ(p.Printcatalogcounter, 17);
    // The word began as -1, so the hit turns the switch off. Writing only its lowest byte would
    // leave 0xFFFFFF00, which is not 0 and would fail here.
    EXPECT_EQ(Slideshowsettingswert(40), 0);
}

// A template longer than 255 bytes is stored cut before the first character
// that does not fit whole, not dropped for the old one.
TEST_F(CatalogueOptions, ALongTemplateIsStoredCutOnAWholeCharacter) {
    G_prefstrptr->str[74].assign("old");
    // After 254 single bytes one byte is left of the 255, and the next character needs two, so the
    // cut must fall at 254. The whole text is 294 bytes.
    std::string lang(254, 'x');
    for (int i = 0; i < 20; ++i) lang += "\xC3\xB6";  // o with diaeresis, two bytes each
    EXPECT_TRUE(Dialog(
        [&](DialogRef d) {
            // The text goes in through a memory block because a Str255 could not carry 294 bytes.
            // The test owns the block and disposes of it after the call.
            Ptr text = NewPtr(Size(lang.size()));
            std::copy(lang.begin(), lang.end(), text);
            Itemtextutf8setzen(d, 12, text);
            DisposePtr(text);
        },
        {1}));
    EXPECT_EQ(std::string(G_prefstrptr->str[74].view()), std::string(254, 'x'));
}

// The five templates show in their own fields, and OK stores each back
// under its own number.
TEST_F(CatalogueOptions, EachTemplateShowsInItsOwnField) {
    // Distinct texts make a swapped field visible: items 12 to 16 must show strings 74 to 78 in
    // that order.
    for (int i = 0; i < 5; ++i) G_prefstrptr->str[74 + i].assign("&name " + std::to_string(74 + i));
    std::vector<std::string> gezeigt;
    EXPECT_TRUE(Dialog(
        [&](DialogRef d) {
            for (SInt16 item = 12; item <= 16; ++item) {
                Str255 t;
                Itemtextholen(d, item, t);
                // The list ends up with exactly five entries because Dialog runs this function
                // only once; a second run would append five more.
                gezeigt.push_back(t.str());
            }
        },
        {1}));
    EXPECT_EQ(gezeigt, (std::vector<std::string>{"&name 74", "&name 75", "&name 76", "&name 77", "&name 78"}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(G_prefstrptr->str[74 + i].str(), "&name " + std::to_string(74 + i));
}

TEST_F(CatalogueOptions, MarginButtonStoresThePrintersBorderAtOnce) {
    // A 0.25-inch border at 300 dots per inch.
    Katalogseitenformat f;
    // The rectangle is given as top, left, bottom, right. The paper reaches 75 dots beyond the
    // page on every side, for instance 3375 - 3300 at the bottom, and 75 / 300 is 0.25 inch.
    f.papier = Rect{-75, -75, 3375, 2625};
    f.seite = Rect{0, 0, 3300, 2550};
    f.aufloesungh = f.aufloesungv = 300;
    std::string gezeigt;
    // Set directly instead of through Dialog, so the field is read at every call and the last
    // reading, after the button was hit, is the one kept.
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        Str255 s;
        Itemtextholen(d, 45, s);
        gezeigt = std::string(s.view());
    });
    pv::ui::driver::AnswerNextModal(52);
    pv::ui::driver::AnswerNextModal(2);
    // The dialog ends with Cancel, yet the margins checked below have changed from 1, because the
    // button does not wait for OK.
    EXPECT_FALSE(Katalogoptionendialog(&f));
    const Parameterrec& p = *G_origingParameterPtr;
    EXPECT_DOUBLE_EQ(p.Catalogmarginleft, 0.25);
    EXPECT_DOUBLE_EQ(p.Catalogmarginbottom, 0.25);
    EXPECT_NE(gezeigt.find("0.250"), std::string::npos) << gezeigt;

    G_origingParameterPtr->Metricnumbers = 1;
    EXPECT_FALSE(Dialog(nullptr, {52, 2}, &f));
    // The same border in centimetres: 0.25 * 2.54 = 0.635. The reference p still points at the
    // global record, so it shows the second run's values.
    EXPECT_NEAR(p.Catalogmargintop, 0.635, 1e-9);
    EXPECT_NEAR(p.Catalogmarginright, 0.635, 1e-9);
}

TEST_F(CatalogueOptions, ValueDialogsStoreOnlyOnOk) {
    SInt32 prozent = 40;
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) { ItemTextSetzen(d, 4, Str255("75")); });
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_FALSE(Getpercent(prozent));
    EXPECT_EQ(prozent, 40);
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_TRUE(Getpercent(prozent));
    EXPECT_EQ(prozent, 75);
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) { ItemTextSetzen(d, 4, Str255("")); });
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_TRUE(Getpercent(prozent));
    // An empty field confirmed with OK counts as 0 and does not keep the previous 75.
    EXPECT_EQ(prozent, 0);

    double laenge = 2.5;
    std::string gezeigt;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        Str255 s;
        Itemtextholen(d, 4, s);
        // The text is read before 7.25 is typed, so it shows how the dialog presented the starting
        // value.
        gezeigt = std::string(s.view());
        ItemTextSetzen(d, 4, Str255("7.25"));
    });
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_FALSE(Getunit(laenge));
    EXPECT_DOUBLE_EQ(laenge, 2.5);
    // Only the first four characters are compared, which leaves open what follows the number in
    // the field.
    EXPECT_EQ(gezeigt.substr(0, 4), "2.50");
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_TRUE(Getunit(laenge));
    EXPECT_DOUBLE_EQ(laenge, 7.25);
}

TEST_F(CatalogueOptions, SecondScreenIsFoundAmongActiveScreensOnly) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Displaytextmonitor = 1;
    Rect r{1, 1, 1, 1};
    EXPECT_FALSE(Zweimonitore());
    Getsecondscreenrect(r);
    EXPECT_TRUE(EmptyRect(&r));
    // This screen is added as inactive, so it must not count as a second one.
    pv::ui::AddScreenDevice(Rect{0, 1440, 768, 2464}, false);
    EXPECT_FALSE(Zweimonitore());
    // An active screen to the left of the main one has negative horizontal coordinates: left
    // -1280, right 0.
    pv::ui::AddScreenDevice(Rect{0, -1280, 1024, 0}, true);
    EXPECT_TRUE(Zweimonitore());
    Getsecondscreenrect(r);
    EXPECT_EQ(r.left, -1280);
    EXPECT_EQ(r.bottom, 1024);
    p.Displaytextmonitor = 2;
    Getsecondscreenrect(r);
    // Number 2 finds no screen here, and the rectangle filled by the previous call must be
    // emptied, not left standing.
    EXPECT_TRUE(EmptyRect(&r));
    pv::ui::RemoveAddedScreenDevices();
}

}  // namespace
}  // namespace pvtest
