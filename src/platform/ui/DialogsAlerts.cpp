// Alerts: 'ALRT' resources with their item lists and stages, the standard
// alerts built from texts, and the alert icons.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DialogsInternal.h"

namespace pv::ui::detail {
namespace {

// Builds modal alerts of two kinds, runs them and reports the item that ended them. Resource
// alerts go through RunAlert, which parses a template and an item list, advances one shared stage
// counter and may decide to show nothing. Standard alerts gather their texts in StandardTexts, and
// BuildStandardAlert measures them and lays out six fixed items. Both kinds end in RunAlertDialog,
// which disposes the dialog, so a DialogRef must not be used afterwards. StandardAlert builds and
// runs in one call, while CreateStandardAlert hands the dialog to the caller, who later passes it
// to RunStandardAlert. The icons are painted from plain shapes by DrawAlertIcon.
constexpr ResType kAlertType = FourCC("ALRT");
constexpr ResType kDialogsAlertsItemListType = FourCC("DITL");
// Top, left, bottom, right: a 32 by 32 box, the size that the fixed offsets in DrawAlertIcon
// assume.
constexpr Rect kAlertIconBox{10, 20, 42, 52};

// Remembers which resource alert came last and how far it has got. lastAlert means something only
// while any is true; stage stays within 0 to 3.
struct StageState {
    bool any = false;
    SInt16 lastAlert = 0;
    SInt16 stage = 0;
};
StageState& Stages() {
    static StageState s;
    return s;
}

// 'ALRT': bounds (8), item list id (2), stages (2), position (2, optional).
struct AlertTemplate {
    Rect bounds;
    SInt16 itemsID = 0;
    // Four bits per stage, the first stage in the lowest four. The value 0x5555 gives 5 at each
    // stage: bit 4 draws the alert and the clear bit 8 makes item 1 the default.
    UInt16 stages = 0x5555;
    UInt16 position = 0;
};

// The first ten bytes are required and a shorter resource is refused. The two fields after them
// are read only when enough bytes remain, so a ten-byte template keeps the defaults of
// AlertTemplate and still succeeds.
bool ParseAlertTemplate(Handle h, AlertTemplate& t) {
    if (!h || !*h) return false;
    pv::bytes::ByteReader r(*h, static_cast<std::size_t>(std::max<Size>(0, GetHandleSize(h))));
    t.bounds.top = r.s16be();
    t.bounds.left = r.s16be();
    t.bounds.bottom = r.s16be();
    t.bounds.right = r.s16be();
    t.itemsID = r.s16be();
    if (!r.ok()) return false;
    if (r.remaining() >= 2) t.stages = r.u16be();
    if (r.remaining() >= 2) t.position = r.u16be();
    return r.ok();
}

// The span borrows the handle's block and owns nothing, so it must be used up before the block can
// move or be freed. A null, purged or empty handle gives an empty span.
std::span<const UInt8> Bytes(Handle h) {
    if (!h || !*h) return {};
    const Size size = GetHandleSize(h);
    return size > 0 ? std::span<const UInt8>(reinterpret_cast<const UInt8*>(*h), static_cast<std::size_t>(size))
                    : std::span<const UInt8>();
}

// Shows a made alert, draws it, takes a pending capture, runs it to a
// button and disposes it.
DialogItemIndex RunAlertDialog(DialogRef d, ModalFilterUPP filter) {
    ShowWindow(d);
    SelectWindow(d);
    DrawDialogContents(d);
    // Comes after the drawing, so that the capture finds the contents in place, and before
    // RunModal, which does not return until the alert is over.
    TakeAlertCapture();
    const DialogItemIndex item = RunModal(d, filter);
    // The item number is already copied, since nothing may be read from the dialog after this.
    DisposeDialog(d);
    return item;
}

// Returns -1 when a resource is missing or malformed, when the item list is empty, when the
// current stage is not drawn, or when no dialog could be made. The resource checks come before the
// stage counter is touched, so a broken alert does not advance it.
DialogItemIndex RunAlert(SInt16 alertID, ModalFilterUPP filter, AlertIcon icon) {
    AlertTemplate t;
    if (!ParseAlertTemplate(GetResource(kAlertType, alertID), t)) return -1;
    std::vector<ItemTemplate> items;
    if (!ParseItemList(Bytes(GetResource(kDialogsAlertsItemListType, t.itemsID)), items) || items.empty()) return -1;
    // Successive showings of the same alert go through its four stages.
    StageState& s = Stages();
    // A repeat of the same alert moves up one stage and stops at 3; a different alert starts again
    // at 0. Showing 128, 128, 129, 128 gives stages 0, 1, 0, 0.
    if (s.any && s.lastAlert == alertID)
        s.stage = SInt16(std::min(s.stage + 1, 3));
    else
        s.stage = 0;
    // Recorded before the draw test below, so a stage that shows nothing still counts and the next
    // call can reach a visible one.
    s.any = true;
    s.lastAlert = alertID;
    // With stages 0x00F0, stage 0 yields 0 and the alert stays hidden; the next call is stage 1
    // and yields 0xF, which draws it with item 2 as the default.
    const unsigned nibble = (t.stages >> (4 * s.stage)) & 0xF;
    if (!(nibble & 4)) return -1;  // not drawn at this stage
    const DialogItemIndex defaultItem = (nibble & 8) ? 2 : 1;

    DialogRef d = MakeDialog(t.bounds, nullptr, false, dBoxProc, kFirstWindowOfClass, false, 0, items, alertID,
                             t.position, kAlertWindowClass);
    if (!d) return -1;
    DialogData* data = DataOf(d);
    data->alert = true;
    data->icon = icon;
    data->iconBox = kAlertIconBox;
    SetDialogDefaultItem(d, defaultItem);
    // The log line collects the ParamText strings that are set, skipping empty ones, and not the
    // words of the item list.
    std::string line = "[PV] Alert " + std::to_string(alertID) + ":";
    for (int i = 0; i < 4; ++i)
        if (!ParamTextAt(i).empty()) line += " " + ParamTextUtf8At(i);
    data->logLine = line;
    return RunAlertDialog(d, filter);
}

// The plain type has no case of its own and falls to none, as does any unknown value.
AlertIcon IconOf(AlertType type) {
    switch (type) {
        case kAlertStopAlert: return AlertIcon::stop;
        case kAlertNoteAlert: return AlertIcon::note;
        case kAlertCautionAlert: return AlertIcon::caution;
        default: return AlertIcon::none;
    }
}

// ---- Standard alerts

constexpr short kStdWidth = 420;
constexpr short kStdMargin = 20;
// Texts start right of the icon, which spans 20 to 52. They start here for a plain alert too,
// although it has no icon.
constexpr short kStdTextLeft = 70;
constexpr short kStdTop = 16;
constexpr short kStdButtonHeight = 20;
constexpr short kStdButtonGap = 12;
constexpr short kStdMinButtonWidth = 68;
constexpr short kMessageSize = 13;
constexpr short kExplanationSize = 11;
constexpr short kButtonTextSize = 12;
constexpr Rect kStdIconBox{kStdTop, kStdMargin, short(kStdTop + 32), short(kStdMargin + 32)};

// What both standard alert calls fill in and BuildStandardAlert reads. Index 0, 1, 2 in the button
// arrays is item 1, 2, 3 of the dialog, so defaultButton and cancelButton are one higher than
// their index. Without a parameter record the defaults leave a single OK button.
struct StandardTexts {
    std::string error;
    std::string explanation;
    // The same as UTF-8 when Mac Roman cannot hold them (else empty).
    std::string errorUtf8;
    std::string explanationUtf8;
    bool hasButton[3] = {true, false, false};
    std::string button[3];  // OK, cancel, other
    bool help = false;
    bool movable = false;
    SInt16 defaultButton = kAlertStdAlertOKButton;
    SInt16 cancelButton = 0;
    UInt16 position = 0;
};

// Lines the text takes when wrapped at word breaks into width, in the
// current port's font.
int WrappedLines(const std::string& text, short width) {
    if (text.empty()) return 0;
    int lines = 0;
    std::size_t start = 0;
    // The outer loop takes one paragraph at a time, the inner one the wrapped lines within it. The
    // test allows start to equal the size, so a text that ends in a line break counts one more
    // empty line: "a" followed by a return gives 2.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::size_t pos = start;
        if (pos == end) ++lines;
        while (pos < end) {
            // The longest run from pos that fits, ended at a blank when one is there.
            std::size_t fit = pos;
            std::size_t lastBreak = std::string::npos;
            // Measures the whole run from pos again for each added character rather than summing
            // single widths. On exit, fit is the first character that no longer fits.
            while (fit < end && TextWidth(text.data(), short(pos), short(fit + 1 - pos)) <= width) {
                if (text[fit] == ' ') lastBreak = fit;
                ++fit;
            }
            // If five characters fit, "aaa bbb" stops at fit 5 with the blank at 3, so the next
            // line starts at 4 and the text takes 2 lines. A word longer than the line is cut at
            // fit. The pos + 1 guarantees progress when not even one character fits, without which
            // the loop would never end.
            std::size_t next;
            if (fit >= end)
                next = end;
            else if (lastBreak != std::string::npos && lastBreak > pos)
                next = lastBreak + 1;
            else
                next = std::max(fit, pos + 1);
            ++lines;
            pos = next;
            while (pos < end && text[pos] == ' ') ++pos;
        }
        if (end >= text.size()) break;
        start = end + 1;
    }
    return lines;
}

// Depends on the font, size and face set in the current port, so these must be chosen before the
// call.
short LineHeight() {
    FontInfo info;
    GetFontInfo(&info);
    return short(info.ascent + info.descent + info.leading);
}

// Measures and lays out the standard alert; its items: 1 OK (default text),
// 2 cancel, 3 other, 4 help, 5 the message, 6 the explanation.
DialogRef BuildStandardAlert(AlertType type, const StandardTexts& texts) {
    // 420 - 70 - 20 leaves 330 for both texts. The same width is used for measuring and for the
    // item boxes, which keeps the computed heights valid.
    const short textWidth = short(kStdWidth - kStdTextLeft - kStdMargin);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // Measuring changes the font settings of the current port, so it is done in a temporary port
    // and the caller's port is left as it was.
    GrafPtr measure = CreateNewPort();
    if (!measure) return nullptr;
    SetPort(measure);
    TextFont(systemFont);
    TextSize(kMessageSize);
    TextFace(bold);
    // Counts lines in the form that will be shown: the UTF-8 text when there is one, otherwise the
    // Mac Roman text.
    auto lines = [&](const std::string& roman, const std::string& utf8) {
        return utf8.empty() ? WrappedLines(roman, textWidth) : int(pv::ui::WrapUtf8Lines(utf8, textWidth).size());
    };
    // Text size and face must match the style given to the message control further down, or the
    // box would not fit its text. The same holds for the explanation.
    const short messageHeight = short(lines(texts.error, texts.errorUtf8) * LineHeight());
    TextSize(kExplanationSize);
    TextFace(normal);
    const short explanationHeight = short(lines(texts.explanation, texts.explanationUtf8) * LineHeight());
    TextSize(kButtonTextSize);
    short buttonWidth[3];
    for (int i = 0; i < 3; ++i)
        buttonWidth[i] = std::max<short>(kStdMinButtonWidth, short(StringWidth(Str255(texts.button[i])) + 24));
    // The caller's port is made current again before the temporary one is disposed, so that the
    // current port never refers to a disposed one.
    SetPort(saved);
    DisposePort(measure);

    const Rect message{kStdTop, kStdTextLeft, short(kStdTop + messageHeight), short(kStdTextLeft + textWidth)};
    const short explanationTop = short(message.bottom + (explanationHeight > 0 ? 8 : 0));
    const Rect explanation{explanationTop, kStdTextLeft, short(explanationTop + explanationHeight),
                           short(kStdTextLeft + textWidth)};
    // The buttons start below the texts or the icon, whichever reaches lower. For a stop alert
    // with a message 16 high and no explanation, the text ends at 32 and the icon at 48, so the
    // buttons run from 68 to 88 and the dialog is 104 high. A plain alert ignores the icon and
    // puts them at 52.
    const short contentBottom = std::max<short>(explanation.bottom, type == kAlertPlainAlert ? 0 : kStdIconBox.bottom);
    const short buttonTop = short(contentBottom + 20);
    const short buttonBottom = short(buttonTop + kStdButtonHeight);

    // The default button sits at the right, the other of OK and cancel to its
    // left, the third button at the left under the texts.
    Rect buttons[4] = {};
    short right = short(kStdWidth - kStdMargin);
    const int defaultIndex = texts.defaultButton == kAlertStdAlertCancelButton && texts.hasButton[1] ? 1 : 0;
    // Placed from the right edge inward. With OK as default and both buttons 68 wide, OK takes 332
    // to 400 and Cancel 252 to 320. With Cancel as default they change places, but their item
    // numbers stay the same.
    for (int i : {defaultIndex, 1 - defaultIndex}) {
        if (!texts.hasButton[i]) continue;
        buttons[i] = Rect{buttonTop, short(right - buttonWidth[i]), buttonBottom, right};
        right = short(right - buttonWidth[i] - kStdButtonGap);
    }
    if (texts.hasButton[2])
        buttons[2] = Rect{buttonTop, kStdTextLeft, buttonBottom, short(kStdTextLeft + buttonWidth[2])};
    buttons[3] = Rect{buttonTop, kStdMargin, buttonBottom, short(kStdMargin + kStdButtonHeight)};

    // All six items are created even when a button is absent, because item numbers are fixed and
    // callers compare against them. Absent buttons have an empty box and are hidden below.
    std::vector<ItemTemplate> items(6);
    for (int i = 0; i < 4; ++i) {
        items[i].type = kButtonDialogItem;
        items[i].box = buttons[i];
        items[i].text = i < 3 ? texts.button[i] : std::string("?");
    }
    items[4].type = kStaticTextDialogItem | kItemDisableBit;
    items[4].box = message;
    items[5].type = kStaticTextDialogItem | kItemDisableBit;
    items[5].box = explanation;

    // The rectangle starts at 0, 0 and carries only the size; where the alert goes is left to
    // position.
    const Rect bounds{0, 0, short(buttonBottom + 16), kStdWidth};
    const UInt16 position = texts.position == kWindowDefaultPosition ? UInt16(kWindowAlertPositionMainScreen)
                                                                      : texts.position;
    DialogRef d = MakeDialog(bounds, nullptr, false, dBoxProc, kFirstWindowOfClass, false, 0, items, 0, position,
                             texts.movable ? kMovableAlertWindowClass : kAlertWindowClass);
    if (!d) return nullptr;
    DialogData* data = DataOf(d);
    data->alert = true;
    // RunStandardAlert accepts only dialogs that carry this mark.
    data->standardAlert = true;
    data->icon = IconOf(type);
    data->iconBox = kStdIconBox;
    data->logLine = "[PV] Alert: " + (texts.errorUtf8.empty() ? Utf8(texts.error) : texts.errorUtf8);
    if (!texts.explanation.empty())
        data->logLine += " " + (texts.explanationUtf8.empty() ? Utf8(texts.explanation) : texts.explanationUtf8);

    // The texts are set after creation so that no ^n in them is replaced.
    ControlFontStyleRec style;
    style.flags = kControlUseFontMask | kControlUseSizeMask | kControlUseFaceMask;
    style.font = systemFont;
    style.size = kMessageSize;
    style.style = bold;
    data->items[4].text = texts.error;
    SetControlFontStyle(data->items[4].control, &style);
    // The text goes both into the item record and into the control, so the two agree.
    SetControlData(data->items[4].control, 0, kControlStaticTextTextTag, Size(texts.error.size()), texts.error.data());
    style.size = kExplanationSize;
    style.style = normal;
    data->items[5].text = texts.explanation;
    SetControlFontStyle(data->items[5].control, &style);
    SetControlData(data->items[5].control, 0, kControlStaticTextTextTag, Size(texts.explanation.size()),
                   texts.explanation.data());
    if (!texts.errorUtf8.empty()) pv::ui::SetStaticTextUtf8(data->items[4].control, texts.errorUtf8);
    if (!texts.explanationUtf8.empty()) pv::ui::SetStaticTextUtf8(data->items[5].control, texts.explanationUtf8);
    for (int i = 0; i < 3; ++i)
        if (!texts.hasButton[i]) HideDialogItem(d, DialogItemIndex(i + 1));
    if (!texts.help) HideDialogItem(d, kAlertStdAlertHelpButton);
    // Needs defaultButton within 1 to 3, which both callers ensure before they get here. A default
    // that names an absent button falls back to OK: 2 without a Cancel button becomes 1.
    const SInt16 defaultItem = texts.hasButton[texts.defaultButton - 1] ? texts.defaultButton : 1;
    SetDialogDefaultItem(d, defaultItem);
    // The range is tested first, so the array is never indexed outside its three entries. Zero,
    // any other value out of range, or an absent button leaves the alert without a cancel item.
    if (texts.cancelButton >= 1 && texts.cancelButton <= 3 && texts.hasButton[texts.cancelButton - 1])
        SetDialogCancelItem(d, texts.cancelButton);
    else
        SetDialogCancelItem(d, 0);
    DrawDialogContents(d);
    return d;
}

// A CFString's text as UTF-8 when Mac Roman cannot hold it, else empty.
std::string Utf8BeyondRoman(CFStringRef s) {
    if (!s) return {};
    const CFIndex n = CFStringGetLength(s);
    std::u16string units(size_t(n), u'\0');
    if (n > 0) CFStringGetCharacters(s, CFRangeMake(0, n), reinterpret_cast<UniChar*>(units.data()));
    std::string utf8 = pv::text::Utf16ToUtf8(units);
    bool lossless = true;
    // The converted text is thrown away; only the flag matters, which tells whether every
    // character survived.
    pv::text::Utf8ToMacRoman(utf8, '?', &lossless);
    return lossless ? std::string() : utf8;
}

// The result is at most 255 bytes, the limit of a Pascal string. A null string or a failed
// conversion gives an empty one.
std::string FromCF(CFStringRef s) {
    if (!s) return {};
    Str255 p;
    if (!CFStringGetPascalString(s, p, 256, kCFStringEncodingMacRoman)) return {};
    return p.str();
}

void Line(short h1, short v1, short h2, short v2) {
    MoveTo(h1, v1);
    LineTo(h2, v2);
}

}  // namespace

// Draws into the current port and puts back the foreground colour, but not the pen position. The
// discs follow the size of the box, while bars, dots and the triangle use fixed offsets from its
// top left corner and so need a box of 32 by 32.
void DrawAlertIcon(AlertIcon icon, const Rect& box) {
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor savedFore;
    GetForeColor(&savedFore);
    const short l = box.left, t = box.top;
    switch (icon) {
        case AlertIcon::stop: {
            // A red disc with a white bar.
            const RGBColor red{0xD000, 0x1000, 0x1000};
            RGBForeColor(&red);
            PaintOval(&box);
            RGBForeColor(&white);
            const Rect bar{short(t + 13), short(l + 7), short(t + 19), short(l + 25)};
            PaintRect(&bar);
            break;
        }
        case AlertIcon::note: {
            // A blue disc with a white "i".
            const RGBColor blue{0x1800, 0x5000, 0xC800};
            RGBForeColor(&blue);
            PaintOval(&box);
            RGBForeColor(&white);
            const Rect dot{short(t + 6), short(l + 14), short(t + 10), short(l + 18)};
            PaintOval(&dot);
            const Rect stem{short(t + 12), short(l + 14), short(t + 26), short(l + 18)};
            PaintRect(&stem);
            break;
        }
        case AlertIcon::caution: {
            // A yellow triangle with a black outline and "!".
            const RGBColor yellow{0xFFFF, 0xD000, 0x0000};
            RGBForeColor(&yellow);
            // Fills the triangle row by row, widening by one on each side every second row. Row 2
            // spans l + 15 to l + 17 and row 30 spans l + 1 to l + 31, which meets the base of the
            // outline. The outline is drawn afterwards so that the fill cannot cover it.
            for (short y = 2; y <= 30; ++y) {
                const short half = short(y / 2);
                Line(short(l + 16 - half), short(t + y), short(l + 16 + half), short(t + y));
            }
            RGBForeColor(&black);
            Line(short(l + 16), short(t + 1), short(l + 1), short(t + 30));
            Line(short(l + 1), short(t + 30), short(l + 31), short(t + 30));
            Line(short(l + 31), short(t + 30), short(l + 16), short(t + 1));
            const Rect stem{short(t + 10), short(l + 15), short(t + 22), short(l + 18)};
            PaintRect(&stem);
            const Rect dot{short(t + 24), short(l + 15), short(t + 27), short(l + 18)};
            PaintRect(&dot);
            break;
        }
        case AlertIcon::none: break;
    }
    RGBForeColor(&savedFore);
}

}  // namespace pv::ui::detail

using namespace pv::ui::detail;

DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP modalFilter) {
    return RunAlert(alertID, modalFilter, AlertIcon::none);
}

// Reads the words of an alert without showing it, so the stage counter does not move. The texts
// are joined by single blanks in item order; a missing or malformed resource gives an empty
// string.
std::string AlertStaticTexts(SInt16 alertID) {
    AlertTemplate t;
    if (!ParseAlertTemplate(GetResource(kAlertType, alertID), t)) return {};
    std::vector<ItemTemplate> items;
    if (!ParseItemList(Bytes(GetResource(kDialogsAlertsItemListType, t.itemsID)), items)) return {};
    std::string words;
    for (const ItemTemplate& item : items) {
        // The disable bit is masked off so that enabled and disabled static texts both match.
        if ((item.type & ~kItemDisableBit) != kStaticTextDialogItem || item.text.empty()) continue;
        if (!words.empty()) words += ' ';
        words += item.text;
    }
    return words;
}
DialogItemIndex StopAlert(SInt16 alertID, ModalFilterUPP modalFilter) {
    return RunAlert(alertID, modalFilter, AlertIcon::stop);
}
DialogItemIndex NoteAlert(SInt16 alertID, ModalFilterUPP modalFilter) {
    return RunAlert(alertID, modalFilter, AlertIcon::note);
}
DialogItemIndex CautionAlert(SInt16 alertID, ModalFilterUPP modalFilter) {
    return RunAlert(alertID, modalFilter, AlertIcon::caution);
}

// The stage used by the latest resource alert, not the one that comes next: 0 after its first
// showing. Standard alerts do not change it.
SInt16 GetAlertStage() { return Stages().stage; }

// Clearing any is enough to make the next alert start at stage 0, even with the same ID. lastAlert
// may keep its old value because it is ignored until any is set again.
void ResetAlertStage() {
    Stages().any = false;
    Stages().stage = 0;
}

OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec* inAlertParam, SInt16* outItemHit) {
    // Cleared first, so a failure leaves the caller with 0, which is no item number.
    if (outItemHit) *outItemHit = 0;
    StandardTexts texts;
    texts.error = std::string(PStringView(inError));
    texts.explanation = std::string(PStringView(inExplanation));
    texts.button[0] = "OK";
    ModalFilterUPP filter = nullptr;
    if (inAlertParam) {
        const ConstStringPtr given[3] = {inAlertParam->defaultText, inAlertParam->cancelText,
                                         inAlertParam->otherText};
        const char* standard[3] = {"OK", "Cancel", "Don't Save"};
        for (int i = 0; i < 3; ++i) {
            // This value is a marker and not a string, so it must be tested before the branch that
            // reads the pointer as a Pascal string. It asks for the standard title of that button.
            if (given[i] == kAlertDefaultOKText) {
                texts.hasButton[i] = true;
                texts.button[i] = standard[i];
            } else if (given[i]) {
                texts.hasButton[i] = true;
                texts.button[i] = std::string(PStringView(given[i]));
            } else {
                texts.hasButton[i] = i == 0;  // the OK button is always there
                texts.button[i] = i == 0 ? "OK" : "";
            }
        }
        texts.help = inAlertParam->helpButton;
        texts.movable = inAlertParam->movable;
        texts.defaultButton = inAlertParam->defaultButton;
        texts.cancelButton = inAlertParam->cancelButton;
        texts.position = inAlertParam->position;
        filter = inAlertParam->filterProc;
    }
    if (texts.defaultButton < 1 || texts.defaultButton > 3) texts.defaultButton = kAlertStdAlertOKButton;
    DialogRef d = BuildStandardAlert(inAlertType, texts);
    if (!d) return memFullErr;
    const DialogItemIndex item = RunAlertDialog(d, filter);
    if (outItemHit) *outItemHit = item;
    return noErr;
}

OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert) {
    // On success the caller holds the dialog until RunStandardAlert runs and disposes it. The
    // filter is not taken here but at that later call.
    if (!outAlert) return paramErr;
    *outAlert = nullptr;
    StandardTexts texts;
    texts.error = FromCF(error);
    texts.explanation = FromCF(explanation);
    texts.errorUtf8 = Utf8BeyondRoman(error);
    texts.explanationUtf8 = Utf8BeyondRoman(explanation);
    // Mac Roman forms of texts it cannot hold, as far as it does.
    for (auto [roman, utf8] : {std::pair{&texts.error, &texts.errorUtf8}, {&texts.explanation, &texts.explanationUtf8}})
        if (!utf8->empty()) *roman = pv::text::Utf8ToMacRoman(*utf8).substr(0, 255);
    texts.button[0] = "OK";
    if (param) {
        const CFStringRef given[3] = {param->defaultText, param->cancelText, param->otherText};
        for (int i = 0; i < 3; ++i) {
            // OK exists even when no title is given; the other two buttons exist only when their
            // title is not null.
            texts.hasButton[i] = i == 0 || given[i] != nullptr;
            texts.button[i] = given[i] ? FromCF(given[i]) : (i == 0 ? "OK" : "");
        }
        texts.help = param->helpButton;
        texts.movable = param->movable;
        texts.defaultButton = param->defaultButton;
        texts.cancelButton = param->cancelButton;
        texts.position = param->position;
    }
    if (texts.defaultButton < 1 || texts.defaultButton > 3) texts.defaultButton = kAlertStdAlertOKButton;
    DialogRef d = BuildStandardAlert(alertType, texts);
    if (!d) return memFullErr;
    *outAlert = d;
    return noErr;
}

OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP filterProc, DialogItemIndex* outItemHit) {
    if (outItemHit) *outItemHit = 0;
    const DialogData* data = DataOf(inAlert);
    // Checked before running, because running disposes the dialog: a refused dialog stays
    // untouched and still belongs to the caller.
    if (!data || !data->standardAlert) return paramErr;
    const DialogItemIndex item = RunAlertDialog(inAlert, filterProc);
    if (outItemHit) *outItemHit = item;
    return noErr;
}

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version) {
    if (!param || version != kStdCFStringAlertVersionOne) return paramErr;
    *param = AlertStdCFStringAlertParamRec{};
    // A null title still yields a button, since CreateStandardAlert fills in "OK" for the first
    // one.
    param->defaultText = nullptr;
    param->defaultButton = kAlertStdAlertOKButton;
    return noErr;
}
