/*
 * Runs a modal colour dialog with a decimal RGB page and a hexadecimal Web page, and returns the
 * choice as 16-bit components. GetColor keeps one State on its stack for the life of the dialog
 * and lends it to the swatch's drawing procedure through a global pointer. Input from sliders,
 * fields and the web-only box is turned into a colour and handed to Choose, which stores it and
 * has Show refresh the items. A typed field is taken twice: provisionally at each hit, and finally
 * when another item is hit.
 */
#include "bridges/ColorPicker.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"

namespace {

using pv::bridges::WebColourPage;
using Field = WebColourPage::Field;

constexpr SInt16 kColourDialog = 31721;
// Sliders and fields lie in runs of three, in the order red, green, blue. Item numbers are
// computed from the first of a run, so the runs must stay unbroken.
enum : SInt16 {
    kOK = 1,
    kCancel = 2,
    kSwatch = 3,
    kPrompt = 4,
    kRgbPage = 5,
    kWebPage = 6,
    kRedSlider = 7,   // to 9
    kRedLabel = 10,   // to 12
    kRedField = 13,   // to 15
    kHexLabel = 16,
    kHexField = 17,
    kWebOnly = 18,
};

// `chosen` and the colour held by `page` belong together; Choose sets both, so changes should go
// through it.
struct State {
    WebColourPage::Colour chosen, original;
    WebColourPage page;
    bool web = false;
};
State* g_state = nullptr;  // for the swatch's drawing procedure

// The factor 257 spreads 0 to 255 over the whole 16-bit range: 255 gives 65535 and 128 gives
// 0x8080.
RGBColor Rgb(const WebColourPage::Colour& c) {
    return RGBColor{UInt16(c.red * 257), UInt16(c.green * 257), UInt16(c.blue * 257)};
}

void DrawSwatch(DialogRef dialog, DialogItemIndex item) {
    if (!g_state) return;
    Rect box = Itemrechteck(dialog, item);
    Rect left = box, right = box;
    left.right = SInt16((box.left + box.right) / 2);
    right.left = left.right;
    const RGBColor now = Rgb(g_state->chosen), before = Rgb(g_state->original);
    RGBForeColorFillRect(&left, &now);
    RGBForeColorFillRect(&right, &before);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    FrameRect(&box);
}

// Item 14 in the run starting at 13 gives Field 2, the green one.
Field Channel(SInt16 item, SInt16 first) { return Field(item - first + 1); }

void SetText(DialogRef d, SInt16 item, const std::string& text) { ItemTextSetzen(d, item, Str255(text.c_str())); }
std::string Text(DialogRef d, SInt16 item) {
    Str255 s;
    Itemtextholen(d, item, s);
    return s.str();
}

// The controls and fields from the state; `editing` (an item) keeps its text.
void Show(DialogRef d, State& s, SInt16 editing = 0) {
    for (int i = 0; i < 3; ++i) {
        if (ControlRef c = DialogControlHandleHolen(d, SInt16(kRedSlider + i)))
            SetControl32BitValue(c, SInt32(s.page.Slider(Field(i + 1))));
        const SInt16 field = SInt16(kRedField + i);
        // Writing to the field being typed in would replace the user's unfinished text.
        if (field == editing) continue;
        const int v = i == 0 ? s.chosen.red : i == 1 ? s.chosen.green : s.chosen.blue;
        SetText(d, field, s.web ? s.page.FieldText(Field(i + 1)) : std::to_string(v));
    }
    if (s.web && editing != kHexField) SetText(d, kHexField, s.page.FieldText(Field::combined));
    Controlstatussetzen(d, kWebOnly, s.page.WebOnly());
    Invalitem(d, kSwatch);
}

void Choose(DialogRef d, State& s, const WebColourPage::Colour& c, SInt16 editing = 0) {
    s.chosen = c;
    // The page must have the colour before Show runs, because Show reads the sliders and the Web
    // texts from it.
    s.page.SetColour(c.red, c.green, c.blue);
    Show(d, s, editing);
}

void ShowPage(DialogRef d, State& s, bool web) {
    // Set first, since Show, reached through Choose below, picks decimal or hexadecimal texts by
    // this flag.
    s.web = web;
    Radiobuttons(d, kRgbPage, kWebPage, web ? kWebPage : kRgbPage);
    for (SInt16 i : {kHexLabel, kHexField, kWebOnly}) web ? ShowDialogItem(d, i) : HideDialogItem(d, i);
    if (web) s.page.Shown();
    Choose(d, s, s.chosen);
}

// A decimal field of the RGB page: the colour it gives, if any.
bool DecimalValue(const std::string& text, int& value) {
    // The limit of three digits also keeps std::stoi within range; 300 passes here and becomes
    // 255.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::min(255, std::stoi(text));
    return true;
}

// The edit field's text taken; `final` when the user has left the field
// (fields that give no colour are then rewritten).
void TakeField(DialogRef d, State& s, SInt16 item, bool final) {
    const std::string text = Text(d, item);
    if (s.web) {
        const Field f = item == kHexField ? Field::combined : Channel(item, kRedField);
        // While typing, only a whole colour counts.
        if (!final && item == kHexField && text.size() != 3 && text.size() != 6) return;
        if (!final && item != kHexField && text.size() != 2) return;
        if (const auto c = s.page.HexTextChanged(f, text)) Choose(d, s, *c, final ? 0 : item);
        else if (final) Show(d, s);
        return;
    }
    int v = 0;
    if (DecimalValue(text, v)) {
        // Starts from the current colour so that the other two channels stay. On leaving the field
        // its text is rewritten too: "007" becomes "7".
        WebColourPage::Colour c = s.chosen;
        (item == kRedField ? c.red : item == kRedField + 1 ? c.green : c.blue) = v;
        Choose(d, s, c, final ? 0 : item);
    } else if (final) {
        Show(d, s);
    }
}

}  // namespace

// Returns false and leaves `outColor` untouched when the dialog cannot be made or is cancelled.
// The point is not used.
Boolean GetColor(Point, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor) {
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(kColourDialog, position);
    if (!d) return false;
    State s;
    // Brings 16-bit components down to 0 to 255, dropping the remainder: 0x80FF becomes 128 and
    // would come back as 0x8080.
    if (inColor) s.original = {inColor->red / 257, inColor->green / 257, inColor->blue / 257};
    s.chosen = s.original;
    if (prompt && prompt[0] > 0) ItemTextSetzen(d, kPrompt, Str255(prompt));
    // The Web page is offered while its preference is on.
    const bool webOffered = !G_origingParameterPtr || G_origingParameterPtr->Installzpwebcolorpicker != 0;
    if (!webOffered) HideDialogItem(d, kWebPage);
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, kSwatch, &type, &h, &box);
    SetDialogItem(d, kSwatch, userItem, reinterpret_cast<Handle>(NewUserItemUPP(DrawSwatch)), &box);
    // Must be set before the window is shown, as the swatch draws nothing without it.
    g_state = &s;
    ShowPage(d, s, false);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0, editing = 0;
    do {
        Modalwartenauftastenormal(d, item);
        // Hitting any other item, OK included, first settles the field left behind, so that its
        // last text counts in the result.
        if (editing && item != editing) {
            TakeField(d, s, editing, true);
            editing = 0;
        }
        if (item == kRgbPage || item == kWebPage) {
            ShowPage(d, s, item == kWebPage);
        } else if (item >= kRedSlider && item < kRedSlider + 3) {
            if (ControlRef c = DialogControlHandleHolen(d, item)) {
                const WebColourPage::Colour chosen =
                    s.page.SliderChanged(Channel(item, kRedSlider), GetControl32BitValue(c));
                Choose(d, s, chosen);
            }
        } else if (item == kWebOnly) {
            if (const auto c = s.page.SetWebOnly(!s.page.WebOnly())) Choose(d, s, *c);
            else Show(d, s);
        } else if ((item >= kRedField && item < kRedField + 3) || item == kHexField) {
            editing = item;
            TakeField(d, s, item, false);
        }
    } while (item != kOK && item != kCancel);
    // The state ends with this call, so the pointer is cleared before the dialog is removed; a
    // late draw then returns at once.
    g_state = nullptr;
    ModalLoeschen(d, position);
    if (item != kOK) return false;
    if (outColor) *outColor = Rgb(s.chosen);
    return true;
}

bool Colorpickerverfuegbar() { return true; }
