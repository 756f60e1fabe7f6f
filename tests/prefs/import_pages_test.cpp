// The raster opening and import-engine pages beyond their rows' common
// rules: page 30 brings the BioRad method into range when filled, the
// second-button radio groups of pages 32 and 44, the limits of pages 45 and
// 46, and page 49's decimal scales (either separator) and popup.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/PageDefaults.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/PrefsPages.h"
#include "prefs/prefs_test_support.h"

namespace importpagestest {

using namespace pv::prefs;

Parameterrec& Rec() { return *G_origingParameterPtr; }

// The window server starts and ends each test reset.
struct ServerReset {
    ServerReset() { pv::ui::driver::Reset(); }
    ~ServerReset() { pv::ui::driver::Reset(); }
};

class ImportPages : public pv::prefs::testing::PrefsStoreTest {
protected:
    void SetUp() override {
        PrefsStoreTest::SetUp();
        server_.emplace();
        Start();
    }
    void TearDown() override {
        server_.reset();
        PrefsStoreTest::TearDown();
    }
    DialogRef Open(SInt16 page) {
        page_ = page;
        DialogRef d = ModalZeichnen(138, 0);
        EXPECT_NE(d, nullptr);
        Voreinstellungensetzen(d, page, 6, items_, true);
        return d;
    }
    void Read(DialogRef d) { Voreinstellungenholen(d, page_, 6, items_); }
    static void Close(DialogRef d) {
        SInt32 pos = 0;
        ModalLoeschen(d, pos);
    }
    std::optional<ServerReset> server_;
    SInt16 page_ = 0;
    SInt16 items_ = 0;
};

constexpr SInt16 F = 6;  // the frame's items

TEST_F(ImportPages, RadioGroupsAreBroughtIntoRangeOrReadByTheirSecondButton) {
    // Page 30: a BioRad method of 5 shows the second button and becomes 1; an
    // FLH encoding outside its three buttons shows none and is kept.
    Rec().Openbioradmethod = 5;
    Rec().Openflhencoding = 7;
    DialogRef d = Open(30);
    EXPECT_EQ(Rec().Openbioradmethod, 1);
    EXPECT_FALSE(Controlstatusholen(d, F + 6));
    EXPECT_TRUE(Controlstatusholen(d, F + 7));
    for (SInt16 k = 2; k <= 4; ++k) EXPECT_FALSE(Controlstatusholen(d, SInt16(F + k)));
    Read(d);
    EXPECT_EQ(Rec().Openflhencoding, 7);
    EXPECT_EQ(Rec().Openbioradmethod, 1);
    Close(d);

    // Page 32: autoscale is the state of item 6; page 44 likewise of item 2.
    struct Case {
        SInt16 page, first, second;
        SInt32 Parameterrec::*field;
    };
    for (const Case& c : {Case{32, 5, 6, &Parameterrec::Opentiffautoscale},
                          Case{44, 1, 2, &Parameterrec::Opendicomuseminmax}}) {
        SCOPED_TRACE(c.page);
        for (SInt16 on : {c.first, c.second}) {
            d = Open(c.page);
            EXPECT_TRUE(HitPage(*FindPageTable(c.page), PageContext{d, F, false}, on));
            Read(d);
            EXPECT_EQ(Rec().*c.field, on == c.second ? 1 : 0);
            Close(d);
        }
    }
}

TEST_F(ImportPages, NumbersAreKeptInsideTheirLimits) {
    struct Case {
        SInt16 page, item;
        const char* typed;
        SInt32 Parameterrec::*field;
        SInt32 stored;
    };
    const Case cases[] = {
        {46, 6, "0", &Parameterrec::Openmultipagepage, 1},
        {46, 6, "600", &Parameterrec::Openmultipagepage, 512},
        {46, 6, "37", &Parameterrec::Openmultipagepage, 37},
        {45, 2, "50", &Parameterrec::Openpdfresolution, 72},
        {45, 2, "10000", &Parameterrec::Openpdfresolution, 4800},
        {40, 7, "1200", &Parameterrec::Openquicktimeimportresolution, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DialogRef d = Open(c.page);
        ItemTextSetzen(d, SInt16(F + c.item), Str255(c.typed));
        Read(d);
        EXPECT_EQ(Rec().*c.field, c.stored);
        Close(d);
    }
    // Page 45's defaults also set the dither setting, which has no control.
    Rec().Openpdfdither = 0;
    Standardwerte(45);
    EXPECT_EQ(Rec().Openpdfdither, 1);
}

TEST_F(ImportPages, CameraRawScalesAndInterpolation) {
    Rec().Openphotorawbrightness = Fixed(0x00014000);  // 1.25
    Rec().Openphotorawusefastinterpolation = 2;
    DialogRef d = Open(49);
    Str255 shown;
    Itemtextholen(d, F + 6, shown);
    EXPECT_EQ(shown.str(), std::string("1") + Nachkommatrennzeichen() + "25");
    EXPECT_EQ(Popupcontrolwertholen(d, F + 13), 3);
    Close(d);
    for (const char* typed : {"1,25", "1.25"}) {
        SCOPED_TRACE(typed);
        Rec().Openphotorawbrightness = 0;
        d = Open(49);
        ItemTextSetzen(d, F + 6, Str255(typed));
        Popcontrolwertsetzen(d, F + 13, 1);
        Read(d);
        EXPECT_EQ(Rec().Openphotorawbrightness, Fixed(0x00014000));
        EXPECT_EQ(Rec().Openphotorawusefastinterpolation, 0);
        Close(d);
    }
    // The defaults: every scale 1.0.
    Rec().Openphotorawredscale = 0;
    Standardwerte(49);
    EXPECT_EQ(Rec().Openphotorawredscale, Fixed(0x00010000));
}

}  // namespace importpagestest
