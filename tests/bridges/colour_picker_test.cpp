// The colour dialog's Web page: its logic as one table of steps, and the
// dialog itself driven headless.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridges/ColorPicker.h"
#include "foundation/DialogItems.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"

namespace {

using pv::bridges::WebColourPage;
using Field = WebColourPage::Field;
using Colour = WebColourPage::Colour;

// One step: a colour from outside, a typed field or the switch; then the
// colour the page gives (none: it gives none) and what the fields show.
struct Step {
    enum Kind { colour, type, webOnly, show, slider } kind;
    Field field = Field::combined;
    std::string text;
    double r = 0, g = 0, b = 0;
    std::optional<Colour> gives;
    std::string combined;  // the whole-colour field afterwards
    bool switchOn = false;
};

TEST(WebColourPage, StepsAsOneTable) {
    const Step steps[] = {
        // Three digits double each: F80 is FF8800.
        {Step::type, Field::combined, "F80", 0, 0, 0, Colour{255, 136, 0}, "F80"},
        {Step::colour, Field::combined, "", 255, 136, 0, std::nullopt, "FF8800"},
        // Two characters give no colour: the fields come back from the sliders.
        {Step::type, Field::combined, "12", 0, 0, 0, std::nullopt, "FF8800"},
        // The green field's own text replaces green: FF0700.
        {Step::type, Field::green, "7", 0, 0, 0, Colour{255, 7, 0}, "FF8800"},
        {Step::colour, Field::combined, "", 255, 7, 0, std::nullopt, "FF0700"},
        {Step::type, Field::combined, "ff8800", 0, 0, 0, Colour{255, 136, 0}, "ff8800"},
        {Step::type, Field::combined, "GG0000", 0, 0, 0, std::nullopt, "FF0700"},
        {Step::type, Field::combined, "", 0, 0, 0, std::nullopt, "FF0700"},
        // A colour from outside: sliders take it, fields in upper case.
        {Step::colour, Field::combined, "", 10.9, 171.2, 254.99, std::nullopt, "0AABFE"},
        // The switch on: sliders move to the nearest Web levels.
        {Step::webOnly, Field::combined, "on", 0, 0, 0, Colour{0, 153, 255}, "0099FF", true},
        {Step::slider, Field::red, "", 140, 0, 0, Colour{153, 153, 255}, "9999FF", true},
        // Shown again with a colour that is not a Web colour: the switch goes
        // off and the colour stays as it came.
        {Step::show},
        {Step::colour, Field::combined, "", 1, 2, 3, std::nullopt, "010203", false},
        {Step::slider, Field::blue, "", 140, 0, 0, Colour{1, 2, 140}, "01028C", false},
        // Shown with a Web colour: the switch stays on.
        {Step::webOnly, Field::combined, "on", 0, 0, 0, Colour{0, 0, 153}, "000099", true},
        {Step::show},
        {Step::colour, Field::combined, "", 51, 204, 0, std::nullopt, "33CC00", true},
    };
    WebColourPage page;
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        std::optional<Colour> got;
        switch (s.kind) {
            case Step::colour: page.SetColour(s.r, s.g, s.b); break;
            case Step::type: got = page.HexTextChanged(s.field, s.text); break;
            case Step::webOnly: got = page.SetWebOnly(s.text == "on"); break;
            case Step::slider: got = page.SliderChanged(s.field, s.r); break;
            case Step::show: page.Shown(); continue;
        }
        EXPECT_EQ(got.has_value(), s.gives.has_value());
        if (got && s.gives) {
            EXPECT_EQ(got->red, s.gives->red);
            EXPECT_EQ(got->green, s.gives->green);
            EXPECT_EQ(got->blue, s.gives->blue);
        }
        EXPECT_EQ(page.FieldText(Field::combined), s.combined);
        EXPECT_EQ(page.WebOnly(), s.switchOn);
    }
    EXPECT_TRUE(WebColourPage::IsWeb(51.9, 0, 255));
    EXPECT_FALSE(WebColourPage::IsWeb(50.9, 0, 255));
}

class ColourDialog : public ::testing::Test {
protected:
    void SetUp() override { pv::ui::driver::Reset(); }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        pv::ui::driver::Reset();
    }
};

TEST_F(ColourDialog, CancelKeepsAndOkGivesTheTypedColour) {
    const RGBColor in{0x1111, 0x2222, 0x3333};
    RGBColor out{1, 2, 3};
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_FALSE(GetColor(Point{0, 0}, Str255("Pick"), &in, &out));
    EXPECT_EQ(out.red, 1);

    // RGB page: a decimal value; then the Web page's whole-colour field.
    struct Typing {
        SInt16 page, field;
        const char* text;
        RGBColor want;
    } const cases[] = {
        {5, 13, "200", {200 * 257, 0x2222, 0x3333}},
        {5, 14, "999", {0x1111, 255 * 257, 0x3333}},
        {6, 17, "F80", {0xFFFF, 0x8888, 0}},
        {6, 15, "A", {0x1111, 0x2222, 0x0A0A}},
        {6, 17, "12", {0x1111, 0x2222, 0x3333}},
    };
    for (const Typing& t : cases) {
        SCOPED_TRACE(t.text);
        pv::ui::driver::Reset();
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            if (GetDialogID(d) == 31721) ItemTextSetzen(d, t.field, Str255(t.text));
        });
        pv::ui::driver::AnswerNextModal(t.page);
        pv::ui::driver::AnswerNextModal(t.field);
        pv::ui::driver::AnswerNextModal(1);
        ASSERT_TRUE(GetColor(Point{0, 0}, Str255(), &in, &out));
        EXPECT_EQ(out.red, t.want.red);
        EXPECT_EQ(out.green, t.want.green);
        EXPECT_EQ(out.blue, t.want.blue);
    }
}

// The Web page is there while its preference is on; its switch shows its
// state, and with it on OK gives the nearest Web colour.
TEST_F(ColourDialog, WebPageFollowsItsPreferenceAndItsSwitchShows) {
    const Parameterrec saved = *G_origingParameterPtr;
    const RGBColor in{0x1111, 0x2222, 0x3333};
    RGBColor out{};
    for (const UInt8 offered : {UInt8(1), UInt8(0)}) {
        SCOPED_TRACE(offered ? "offered" : "not offered");
        G_origingParameterPtr->Installzpwebcolorpicker = offered;
        pv::ui::driver::Reset();
        bool shown = !offered;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            if (GetDialogID(d) != 31721) return;
            DialogItemType type = 0;
            Handle h = nullptr;
            Rect box{};
            GetDialogItem(d, 6, &type, &h, &box);
            shown = box.left < 16384;  // a hidden item lies far to the right
        });
        pv::ui::driver::AnswerNextModal(2);
        EXPECT_FALSE(GetColor(Point{0, 0}, Str255(), &in, &out));
        EXPECT_EQ(shown, offered != 0);
    }
    G_origingParameterPtr->Installzpwebcolorpicker = 1;
    pv::ui::driver::Reset();
    std::vector<bool> ticked;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (GetDialogID(d) == 31721) ticked.push_back(Controlstatusholen(d, 18));
    });
    pv::ui::driver::AnswerNextModal(6);   // the Web page
    pv::ui::driver::AnswerNextModal(18);  // "Web colors only"
    pv::ui::driver::AnswerNextModal(1);
    ASSERT_TRUE(GetColor(Point{0, 0}, Str255(), &in, &out));
    EXPECT_EQ(ticked, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(out.red, 0);
    EXPECT_EQ(out.green, 51 * 257);
    EXPECT_EQ(out.blue, 51 * 257);
    *G_origingParameterPtr = saved;
}

}  // namespace
