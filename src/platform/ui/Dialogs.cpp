// Dialog Manager: dialogs made from 'DLOG' and 'DITL' resources or from item
// lists in memory, their items (each a control of the window's control
// hierarchy), drawing and the parameter texts. Events and the modal loop are
// in DialogsEvents.cpp, alerts in DialogsAlerts.cpp.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/DialogsInternal.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Screen.h"

namespace pv::ui::detail {
namespace {

// Turns item list bytes into ItemTemplate records, and those into DialogItem entries with a
// control each, kept in a DialogData that hangs on the window; a DialogRef is thus a WindowRef
// whose dialog field is set. The public calls reach this data through DataOf and ItemOf, which
// give null for a bad dialog or item number. Item numbers start at 1, the vector at 0. A static
// item keeps its raw text with ^0 to ^3, while its control shows the replaced text, so drawing
// first refreshes the controls. Parameter texts and the font for new dialogs are shared by all
// dialogs through S().
constexpr ResType kDialogType = FourCC("DLOG");
constexpr ResType kItemListType = FourCC("DITL");
// Added to the left and right edges of a hidden item's rectangle. Adding it twice to a left edge
// of 0 would give 32768, one more than a short holds, so the hidden flag must guard each shift.
constexpr short kHiddenOffset = 16384;
// An edit text's item rectangle is where its text goes; its frame (and the
// focus ring) lie 3 pixels outside, as in the classic Dialog Manager. Its
// control, whose text sits 3 pixels inside the frame, is the item's
// rectangle made that much larger on every side.
constexpr short kEditTextFrameOutset = 3;

// State shared by all dialogs. For each index paramText holds the Mac Roman form, and paramUtf8 is
// filled only when that form loses characters.
struct DialogsState {
    std::string paramText[4];
    std::string paramUtf8[4];  // when not empty, parameter i as UTF-8 (Mac Roman cannot hold it)
    SInt16 dialogFont = 0;
    bool hookInstalled = false;
};
DialogsState& S() {
    static DialogsState s;
    return s;
}

// Runs as a window dispose hook, so the data goes away with its window whichever call disposes of
// it. Windows that are no dialogs pass through here too and are left alone.
void FreeDialogData(WindowRef w) {
    if (!w || !w->dialog) return;
    delete w->dialog;
    w->dialog = nullptr;
}

void EnsureDisposeHook() {
    // The flag keeps the hook from being added once per dialog. ResetDialogs leaves it set,
    // because the hook stays registered.
    if (S().hookInstalled) return;
    AddWindowDisposeHook(FreeDialogData);
    S().hookInstalled = true;
}

// The lower bound is tested before the cast to an unsigned type, where a negative number would
// turn into a huge one.
bool ValidItem(const DialogData* data, DialogItemIndex itemNo) {
    return data && itemNo >= 1 && static_cast<std::size_t>(itemNo) <= data->items.size();
}

// The pointer leads into the items vector, so it holds only until items are added or removed.
DialogItem* ItemOf(DialogRef d, DialogItemIndex itemNo) {
    DialogData* data = DataOf(d);
    return ValidItem(data, itemNo) ? &data->items[itemNo - 1] : nullptr;
}

// The item (and its dialog) whose control or user procedure is this handle.
DialogItem* FindItemByHandle(Handle h, DialogRef* owner = nullptr) {
    if (!h) return nullptr;
    // A bare handle does not tell which dialog it belongs to, so the items of every window in the
    // window order are searched. The owner is written only on a match.
    for (WindowRef w : WindowOrder()) {
        DialogData* data = DataOf(w);
        if (!data) continue;
        for (DialogItem& it : data->items) {
            if (reinterpret_cast<Handle>(it.control) == h) {
                if (owner) *owner = w;
                return &it;
            }
        }
    }
    return nullptr;
}

// The disable bit is masked off first, so a disabled edit text gets the same frame as an enabled
// one.
short FrameOutset(DialogItemType type) {
    return (type & ~kItemDisableBit) == kEditTextDialogItem ? kEditTextFrameOutset : 0;
}

// The bounds of the control that stands for an item of this kind and rectangle.
Rect ControlBoundsFor(DialogItemType type, const Rect& box) {
    const short o = FrameOutset(type);
    // Order is top, left, bottom, right. An edit text at 20, 30, 36, 130 gets a control at 17, 27,
    // 39, 133; other kinds keep their rectangle.
    return Rect{short(box.top - o), short(box.left - o), short(box.bottom + o), short(box.right + o)};
}

OSType KindOf(ControlRef c) {
    ControlKind kind;
    // Kind 0 stands for a null control or one whose kind cannot be read; the callers then treat it
    // as a control with a title.
    if (!c || GetControlKind(c, &kind) != noErr) return 0;
    return kind.kind;
}

bool IsEditTextControl(ControlRef c) {
    const OSType k = KindOf(c);
    return k == kControlKindEditText || k == kControlKindEditUnicodeText;
}

// The text of a text control (static or edit) or the title of another.
std::string ControlText(ControlRef c) {
    const OSType k = KindOf(c);
    if (k == kControlKindEditText || k == kControlKindEditUnicodeText || k == kControlKindStaticText) {
        const ResType tag = k == kControlKindStaticText ? kControlStaticTextTextTag : kControlEditTextTextTag;
        // The size is asked for first to fit the buffer, and the length reported by the second
        // call is held within that buffer. An empty or unreadable text gives an empty string.
        Size size = 0;
        if (GetControlDataSize(c, 0, tag, &size) != noErr || size <= 0) return {};
        std::vector<char> buffer(static_cast<std::size_t>(size));
        Size actual = 0;
        if (GetControlData(c, 0, tag, size, buffer.data(), &actual) != noErr) return {};
        return std::string(buffer.data(), static_cast<std::size_t>(std::clamp<Size>(actual, 0, size)));
    }
    Str255 title;
    GetControlTitle(c, title);
    return title.str();
}

// Mirrors ControlText: text data for static and edit texts, the title for the rest. It does not
// redraw; callers that need that do it themselves.
void SetControlText(ControlRef c, const std::string& text) {
    const OSType k = KindOf(c);
    if (k == kControlKindEditText || k == kControlKindEditUnicodeText || k == kControlKindStaticText) {
        const ResType tag = k == kControlKindStaticText ? kControlStaticTextTextTag : kControlEditTextTextTag;
        SetControlData(c, 0, tag, static_cast<Size>(text.size()), text.data());
    } else {
        SetControlTitle(c, Str255(text));
    }
}

// Draws the icon of resource id `id` ('cicn', else the 'ICN#' family) into box.
void DrawIconItem(const Rect& box, SInt16 id) {
    if (CIconHandle icon = GetCIcon(id)) {
        PlotCIcon(&box, icon);
        // The colour icon was loaded for this one drawing, so it is disposed of here, while the
        // icon family is plotted by its id.
        DisposeCIcon(icon);
        return;
    }
    PlotIconID(&box, kAlignNone, kTransformNone, id);
}

// User panes stand for user items, icons and pictures: they draw through the
// item's procedure or the icon; pictures have no player yet and stay empty.
void ItemPaneDraw(ControlRef control, SInt16) {
    WindowRef w = GetControlOwner(control);
    DialogData* data = DataOf(w);
    if (!data) return;
    // The pane is handed just its control, so the item is found by comparing controls. Controls
    // that belong to no item draw nothing here.
    for (std::size_t i = 0; i < data->items.size(); ++i) {
        const DialogItem& it = data->items[i];
        if (it.control != control) continue;
        switch (it.type & ~kItemDisableBit) {
            case kUserDialogItem:
                if (it.userProc) {
                    // The item's procedure draws into the dialog's port, and the port that was
                    // current before is put back afterwards.
                    GrafPtr saved = nullptr;
                    GetPort(&saved);
                    SetPortWindowPort(w);
                    // The procedure gets the item number counted from 1, so index 0 is passed as
                    // 1.
                    it.userProc(w, static_cast<DialogItemIndex>(i + 1));
                    SetPort(saved);
                }
                break;
            case kIconDialogItem: DrawIconItem(it.box, it.resID); break;
            default: break;
        }
        return;
    }
}

CFStringRef MakeCFString(const std::string& macRoman) {
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(macRoman.data()),
                                   static_cast<CFIndex>(macRoman.size()), kCFStringEncodingMacRoman, false);
}

ControlRef MakeItemControl(DialogRef d, const DialogData& data, const DialogItem& it) {
    ControlRef c = nullptr;
    const Rect r = ControlBoundsFor(it.type, it.box);
    ControlFontStyleRec style;
    const ControlFontStyleRec* stylePtr = nullptr;
    // Font 0 means no font was chosen, and the null style pointer then leaves the controls their
    // default. The style reaches only static and edit texts.
    if (data.fontNum != 0) {
        style.flags = kControlUseFontMask;
        style.font = data.fontNum;
        stylePtr = &style;
    }
    switch (it.type & ~kItemDisableBit) {
        case kButtonDialogItem:
            c = NewControl(d, &r, Str255(it.text), true, 0, 0, 1, pushButProc, nullptr);
            break;
        case kCheckBoxDialogItem:
            c = NewControl(d, &r, Str255(it.text), true, 0, 0, 1, checkBoxProc, nullptr);
            break;
        case kRadioButtonDialogItem:
            c = NewControl(d, &r, Str255(it.text), true, 0, 0, 1, radioButProc, nullptr);
            break;
        case kResourceControlDialogItem:
            c = GetNewControl(it.resID, d);
            // The control template brings its own rectangle; the one in the item list replaces it.
            if (c) SetControlBounds(c, &r);
            break;
        case kStaticTextDialogItem: {
            // The control gets the text with its parameters replaced, while the item keeps the raw
            // text for later refreshes.
            CFStringRef s = MakeCFString(SubstituteParams(it.text));
            CreateStaticTextControl(d, &r, s, stylePtr, &c);
            // The string came from a create call, so the reference held here is given back once
            // the control has been made.
            CFRelease(s);
            // Set on top of the Mac Roman text, and only when a parameter in use has characters
            // that Mac Roman cannot hold.
            if (const std::string utf8 = SubstituteParamsUtf8(it.text); c && !utf8.empty())
                pv::ui::SetStaticTextUtf8(c, utf8);
            break;
        }
        case kEditTextDialogItem: {
            CFStringRef s = MakeCFString(it.text);
            CreateEditTextControl(d, &r, s, false, false, stylePtr, &c);
            CFRelease(s);
            break;
        }
        default: break;
    }
    // A control that could not be made also ends up here, so its item still has something to hide,
    // move or find by handle.
    if (!c) {
        // User items, icons, pictures, help items and controls whose
        // resource is missing: a user pane that draws what it can.
        CreateUserPaneControl(d, &r, 0, &c);
        if (c) {
            // The tag takes the procedure pointer as its data, so the address of a variable
            // holding it is passed.
            ControlUserPaneDrawUPP draw = ItemPaneDraw;
            SetControlData(c, 0, kControlUserPaneDrawProcTag, sizeof draw, &draw);
        }
    }
    return c;
}

// Puts a static item's text, parameters replaced, into its control.
void ShowStaticItemText(const DialogItem& it) {
    if (!it.control) return;
    const std::string utf8 = SubstituteParamsUtf8(it.text);
    // A UTF-8 result means the Mac Roman form would lose characters, so it takes precedence.
    if (!utf8.empty()) {
        if (pv::ui::StaticTextUtf8(it.control) != utf8) pv::ui::SetStaticTextUtf8(it.control, utf8);
        return;
    }
    const std::string shown = SubstituteParams(it.text);
    // Both forms are compared, because the control may still hold an earlier UTF-8 text whose Mac
    // Roman form equals the new one. An unchanged text is not set again.
    if (ControlText(it.control) != shown || pv::ui::StaticTextUtf8(it.control) != pv::text::MacRomanToUtf8(shown))
        SetControlText(it.control, shown);
}

// Brings each static text's control up to date with the parameter texts.
void RefreshStaticTexts(DialogData& data) {
    if (data.standardAlert) return;  // its texts are shown as given
    for (DialogItem& it : data.items) {
        if ((it.type & ~kItemDisableBit) != kStaticTextDialogItem || !it.control) continue;
        // Texts without a caret cannot hold a parameter, so nothing in them can have changed
        // through ParamText.
        if (it.text.find('^') == std::string::npos) continue;
        ShowStaticItemText(it);
    }
}

void SetButtonFlag(ControlRef c, ResType tag, bool on) {
    // Other kinds of control, and items without one, are passed over, so callers may hand in the
    // control of any item.
    if (!c || KindOf(c) != kControlKindPushButton) return;
    const Boolean value = on;
    SetControlData(c, 0, tag, sizeof value, &value);
}

// 'DLOG': bounds, procID, visible, pad, close box, pad, refCon, item list id,
// title, pad to even, position (optional).
struct DialogTemplate {
    Rect bounds;
    SInt16 procID = 0;
    bool visible = false;
    bool goAway = false;
    SInt32 refCon = 0;
    SInt16 itemsID = 0;
    Str255 title;
    UInt16 position = 0;
};

bool ParseDialogTemplate(std::span<const UInt8> bytes, DialogTemplate& t) {
    // The fields are read in stored order without a test after each; one check after the title
    // covers them all.
    pv::bytes::ByteReader r(bytes);
    t.bounds.top = r.s16be();
    t.bounds.left = r.s16be();
    t.bounds.bottom = r.s16be();
    t.bounds.right = r.s16be();
    t.procID = r.s16be();
    t.visible = r.u8() != 0;
    r.u8();
    t.goAway = r.u8() != 0;
    r.u8();
    t.refCon = r.s32be();
    t.itemsID = r.s16be();
    const UInt8 n = r.u8();
    const auto title = r.view(n);
    if (!r.ok()) return false;
    t.title.assign(std::string_view(reinterpret_cast<const char*>(title.data()), title.size()));
    // Fixed fields and length byte take 21 bytes. A title of 4 characters ends at 25, which is
    // odd, so one pad byte follows; a title of 5 ends at 26 and needs none.
    if (r.position() & 1) r.skip(1);
    // Templates without the last field are accepted and get position 0, which leaves the window at
    // its bounds.
    t.position = r.remaining() >= 2 ? r.u16be() : 0;
    return r.ok();
}

std::span<const UInt8> HandleBytes(Handle h) {
    // A missing resource gives an empty span, so the parsers refuse it by the same path as a short
    // one. The span points into the handle's block and holds only while that block stays put.
    if (!h || !*h) return {};
    const Size size = GetHandleSize(h);
    if (size <= 0) return {};
    return {reinterpret_cast<const UInt8*>(*h), static_cast<std::size_t>(size)};
}

}  // namespace

// Gives null for a null reference, a window that is not valid and a window without dialog data, so
// this single test is enough for the callers.
DialogData* DataOf(DialogRef d) { return d && Valid(d) ? d->dialog : nullptr; }

bool ParseItemList(std::span<const UInt8> bytes, std::vector<ItemTemplate>& out) {
    out.clear();
    pv::bytes::ByteReader r(bytes);
    // The list stores its count less one: -1 is an empty list and 4 means five items.
    const SInt16 countMinusOne = r.s16be();
    if (!r.ok() || countMinusOne < -1) return false;
    const long count = long(countMinusOne) + 1;
    // Each item takes at least 14 bytes: a count beyond that is damage.
    if (static_cast<std::size_t>(count) * 14 > r.remaining()) return false;
    for (long i = 0; i < count; ++i) {
        ItemTemplate t;
        r.skip(4);
        t.box.top = r.s16be();
        t.box.left = r.s16be();
        t.box.bottom = r.s16be();
        t.box.right = r.s16be();
        t.type = r.u8();
        const UInt8 length = r.u8();
        const auto data = r.view(length);
        if (!r.ok()) return false;
        // Item data is padded to an even length: 5 bytes of text are followed by one pad byte, 6
        // by none.
        if (length & 1) r.skip(1);  // a missing pad byte at the very end is tolerated
        switch (t.type & ~kItemDisableBit) {
            case kResourceControlDialogItem:
            case kIconDialogItem:
            case kPictureDialogItem:
                if (length < 2) return false;
                // The id is stored big-endian and signed: bytes 0x00 0x80 give 128, and 0xFF 0x80
                // give -128.
                t.resID = SInt16((data[0] << 8) | data[1]);
                break;
            case kButtonDialogItem:
            case kCheckBoxDialogItem:
            case kRadioButtonDialogItem:
            case kStaticTextDialogItem:
            case kEditTextDialogItem:
                t.text.assign(reinterpret_cast<const char*>(data.data()), data.size());
                break;
            default: break;  // user and help items
        }
        out.push_back(std::move(t));
        // The failed read of a missing pad byte is forgiven after the last item; before that, the
        // next item would be read from the wrong place.
        if (!r.ok() && i + 1 < count) return false;
    }
    return true;
}

// An index outside 0 to 3 is brought to the nearest end.
const std::string& ParamTextAt(int i) { return S().paramText[std::clamp(i, 0, 3)]; }

std::string ParamTextUtf8At(int i) {
    const int n = std::clamp(i, 0, 3);
    return S().paramUtf8[n].empty() ? pv::text::MacRomanToUtf8(S().paramText[n]) : S().paramUtf8[n];
}

std::string SubstituteParams(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A caret followed by anything but 0 to 3, or standing last, is copied as it is. With
        // parameter 0 set to Notes, "Save ^0?" becomes "Save Notes?".
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            // The inserted text is not scanned again, so a caret inside a parameter stays a caret.
            out += S().paramText[text[i + 1] - '0'];
            ++i;
        } else {
            out += text[i];
        }
    }
    // The result may go into a Pascal string, whose length byte reaches no further than 255.
    if (out.size() > 255) out.resize(255);
    return out;
}

// The text with ^0 … ^3 replaced as UTF-8 when a parameter it uses has a
// UTF-8 form Mac Roman cannot hold; empty otherwise.
std::string SubstituteParamsUtf8(const std::string& text) {
    std::string out;
    bool beyond = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            const int n = text[i + 1] - '0';
            // The literal text since the last parameter is converted in one piece, while a
            // parameter's own UTF-8 form is appended unconverted.
            out += pv::text::MacRomanToUtf8(std::string_view(text).substr(start, i - start));
            if (S().paramUtf8[n].empty()) {
                out += pv::text::MacRomanToUtf8(S().paramText[n]);
            } else {
                out += S().paramUtf8[n];
                beyond = true;
            }
            // Steps over the digit and starts the next literal piece behind it: for "a^0b" i goes
            // from 1 to 2 and start becomes 3.
            start = ++i + 1;
        }
    }
    // When no parameter in use needed UTF-8, the empty result tells callers to take the Mac Roman
    // path.
    if (!beyond) return {};
    return out + pv::text::MacRomanToUtf8(std::string_view(text).substr(start));
}

void AddItems(DialogRef d, const std::vector<ItemTemplate>& items) {
    DialogData* data = DataOf(d);
    if (!data) return;
    for (const ItemTemplate& t : items) {
        DialogItem it;
        it.type = t.type;
        it.box = t.box;
        it.text = t.text;
        it.resID = t.resID;
        // The control is made while the item is still local, since growing the vector may move the
        // items already in it.
        it.control = MakeItemControl(d, *data, it);
        data->items.push_back(std::move(it));
    }
}

void PlaceWindow(DialogRef d, UInt16 position) {
    if (!Valid(d) || position == 0) return;
    const Rect structure = StructureRect(d);
    // The rules below place the window's outer frame, but MoveWindow takes the content's corner,
    // so the distance between the two is added at the end.
    const short dx = short(d->content.left - structure.left);
    const short dy = short(d->content.top - structure.top);
    const short width = short(structure.right - structure.left);
    const short height = short(structure.bottom - structure.top);
    Rect area = ScreenBounds();
    // The menu bar's strip is taken off, so windows are placed below it.
    area.top = short(area.top + GetMBarHeight());
    // The parent rules use the front document window when there is one.
    const UInt16 rule = position & 0x3800;  // 0x2800 centre, 0x3000 alert position, 0x3800 stagger
    if (position & 0x8000) {
        // Takes the first visible window in layer 0 other than the dialog itself. If there is
        // none, the screen area stays in use.
        for (WindowRef w : WindowOrder()) {
            if (w == d || !w->visible || LayerOf(w) != 0) continue;
            area = StructureRect(w);
            break;
        }
    }
    const short areaW = short(area.right - area.left);
    const short areaH = short(area.bottom - area.top);
    // A window wider than the area starts at its left edge instead of at a negative offset. In an
    // area 1024 wide, a 400 wide window starts 312 from the left.
    short left = short(area.left + std::max(0, (areaW - width) / 2));
    short top = area.top;
    switch (rule) {
        // With an area 748 high and a window 148 high, 600 are left over: centring puts 300 above
        // the window, the alert position 200.
        case 0x2800: top = short(area.top + std::max(0, (areaH - height) / 2)); break;
        case 0x3000: top = short(area.top + std::max(0, (areaH - height) / 3)); break;
        case 0x3800:
            left = short(area.left + 20);
            top = short(area.top + 20);
            break;
        // Any other rule leaves the window where its bounds put it.
        default: return;
    }
    MoveWindow(d, short(left + dx), short(top + dy), false);
}

DialogRef MakeDialog(const Rect& bounds, ConstStr255Param title, bool visible, SInt16 procID, WindowRef behind,
                     bool goAway, SInt32 refCon, const std::vector<ItemTemplate>& items, SInt16 resourceID,
                     UInt16 position, WindowClass alertClass) {
    WindowRef w = nullptr;
    if (alertClass != 0) {
        if (CreateNewWindow(alertClass, kWindowNoAttributes, &bounds, &w) != noErr) return nullptr;
        if (title) SetWTitle(w, title);
    } else {
        // Created invisible whatever the caller asked for, so it is not seen before its items
        // exist and it has been placed.
        w = NewCWindow(nullptr, &bounds, title, false, procID, behind, goAway, refCon);
    }
    if (!w) return nullptr;
    // The hook must be in place before data hangs on the window, or disposing of the window would
    // leave the data behind.
    EnsureDisposeHook();
    SetWindowKind(w, kDialogWindowKind);
    auto* data = new DialogData;
    data->resourceID = resourceID;
    // The font is copied at creation, so a later SetDialogFont does not touch this dialog.
    data->fontNum = S().dialogFont;
    // AddItems and SelectDialogItemText look the data up through the window, so it is attached
    // before either runs.
    w->dialog = data;
    ControlRef root = nullptr;
    // The root control comes before the items, whose controls join the window's hierarchy.
    CreateRootControl(w, &root);
    AddItems(w, items);
    // The first edit text gets the keyboard focus with its text selected.
    for (std::size_t i = 0; i < data->items.size(); ++i) {
        if ((data->items[i].type & ~kItemDisableBit) == kEditTextDialogItem) {
            // The end 32767 is cut to the length of the text there, so this selects all of it.
            SelectDialogItemText(w, DialogItemIndex(i + 1), 0, 32767);
            break;
        }
    }
    // Moving comes before showing, so the window does not appear in one place and jump to another.
    PlaceWindow(w, position);
    if (visible) ShowWindow(w);
    DrawDialogContents(w);
    return w;
}

void DrawDialogContents(DialogRef d) {
    DialogData* data = DataOf(d);
    if (!data) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(d);
    // Must come before the controls are drawn, so that changes made through ParamText show in this
    // drawing.
    RefreshStaticTexts(*data);
    Rect r;
    GetWindowPortBounds(d, &r);
    EraseRect(&r);
    DrawControls(d);
    // The alert icon is no item and has no control, so it is drawn separately, after the erase and
    // the controls.
    if (data->icon != AlertIcon::none) DrawAlertIcon(data->icon, data->iconBox);
    QDFlushPortBuffer(GetWindowPort(d), nullptr);
    SetPort(saved);
}

std::string Utf8(std::string_view macRoman) { return pv::text::MacRomanToUtf8(macRoman); }

void WriteErrorLine(const std::string& line) {
    // The line is dropped silently when the callback says that reports are not wanted.
    if (!pv::ui::ModalReportsWanted()) return;
    const std::string full = line + "\n";
    std::fwrite(full.data(), 1, full.size(), stderr);
    std::fflush(stderr);
}

void ResetDialogs() {
    for (std::string& s : S().paramText) s.clear();
    for (std::string& s : S().paramUtf8) s.clear();
    S().dialogFont = 0;
    ResetAlertStage();
    ResetModalState();
}

}  // namespace pv::ui::detail

using namespace pv::ui::detail;

// ---- Making and disposing

DialogRef GetNewDialog(SInt16 dialogID, void*, WindowRef behind) {
    DialogTemplate t;
    // Both resources are parsed before a window is made, so a missing or damaged one returns null
    // with nothing to undo.
    if (!ParseDialogTemplate(HandleBytes(GetResource(kDialogType, dialogID)), t)) return nullptr;
    std::vector<ItemTemplate> items;
    if (!ParseItemList(HandleBytes(GetResource(kItemListType, t.itemsID)), items)) return nullptr;
    return MakeDialog(t.bounds, t.title, t.visible, t.procID, behind, t.goAway, t.refCon, items, dialogID,
                      t.position);
}

DialogRef NewDialog(void*, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
                    WindowRef behind, Boolean goAwayFlag, SInt32 refCon, Handle items) {
    std::vector<ItemTemplate> list;
    if (!boundsRect || !ParseItemList(HandleBytes(items), list)) return nullptr;
    // Dialogs from memory carry resource id 0 and position 0, so GetDialogID gives 0 and the
    // window stays at the bounds passed in.
    return MakeDialog(*boundsRect, title, visible, procID, behind, goAwayFlag, refCon, list, 0, 0);
}

DialogRef NewColorDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                         SInt16 procID, WindowRef behind, Boolean goAwayFlag, SInt32 refCon, Handle items) {
    return NewDialog(dStorage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon, items);
}

DialogRef NewFeaturesDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                            SInt16 procID, WindowRef behind, Boolean goAwayFlag, SInt32 refCon, Handle itmLstHndl,
                            UInt32) {
    return NewDialog(dStorage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon, itmLstHndl);
}

void DisposeDialog(DialogRef theDialog) {
    // The dialog data is freed by the window's dispose hook, not here. Windows that are no dialogs
    // are left alone.
    if (DataOf(theDialog)) DisposeWindow(theDialog);
}

void CloseDialog(DialogRef theDialog) { DisposeDialog(theDialog); }

// ---- Accessors

WindowRef GetDialogWindow(DialogRef dialog) { return dialog; }
// Window and dialog share one pointer; what this adds is the test that the window carries dialog
// data.
DialogRef GetDialogFromWindow(WindowRef window) { return DataOf(window) ? window : nullptr; }
CGrafPtr GetDialogPort(DialogRef dialog) { return DataOf(dialog) ? GetWindowPort(dialog) : nullptr; }

void SetPortDialogPort(DialogRef dialog) {
    if (DataOf(dialog)) SetPortWindowPort(dialog);
}

TEHandle GetDialogTextEditHandle(DialogRef dialog) {
    if (!DataOf(dialog)) return nullptr;
    ControlRef focus = nullptr;
    // The handle comes from the control that has the focus, so a dialog whose focus is elsewhere,
    // or nowhere, gives null.
    if (GetKeyboardFocus(dialog, &focus) != noErr || !focus || !IsEditTextControl(focus)) return nullptr;
    TEHandle te = nullptr;
    Size actual = 0;
    if (GetControlData(focus, 0, kControlEditTextTEHandleTag, sizeof te, &te, &actual) != noErr) return nullptr;
    return te;
}

SInt16 GetDialogID(DialogRef dialog) {
    const DialogData* data = DataOf(dialog);
    return data ? data->resourceID : 0;
}

// ---- Drawing

void DrawDialog(DialogRef theDialog) { DrawDialogContents(theDialog); }

void UpdateDialog(DialogRef theDialog, RgnHandle updateRgn) {
    DialogData* data = DataOf(theDialog);
    if (!data) return;
    if (!updateRgn) {
        DrawDialogContents(theDialog);
        return;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(theDialog);
    RefreshStaticTexts(*data);
    // Only the region is erased and redrawn here, while a null region takes the whole-window path
    // above.
    EraseRgn(updateRgn);
    UpdateControls(theDialog, updateRgn);
    Rect bounds;
    GetRegionBounds(updateRgn, &bounds);
    Rect meet;
    // The icon is redrawn when its box meets the bounds of the region, which is enough because
    // those bounds enclose the region.
    if (data->icon != AlertIcon::none && SectRect(&bounds, &data->iconBox, &meet))
        DrawAlertIcon(data->icon, data->iconBox);
    QDFlushPortBuffer(GetWindowPort(theDialog), updateRgn);
    SetPort(saved);
}

// ---- Items

DialogItemIndex CountDITL(DialogRef theDialog) {
    const DialogData* data = DataOf(theDialog);
    return data ? static_cast<DialogItemIndex>(data->items.size()) : 0;
}

void GetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType* itemType, Handle* item, Rect* box) {
    const DialogItem* it = ItemOf(theDialog, itemNo);
    // The outputs are optional. For a bad item number they are still written, as type 0, a null
    // handle and an empty rectangle.
    if (itemType) *itemType = it ? it->type : 0;
    if (item) {
        *item = nullptr;
        if (it) {
            // For a user item the handle slot carries the drawing procedure, as it does in
            // SetDialogItem; for other kinds it carries the control.
            if ((it->type & ~kItemDisableBit) == kUserDialogItem)
                *item = reinterpret_cast<Handle>(reinterpret_cast<void*>(it->userProc));
            else
                *item = reinterpret_cast<Handle>(it->control);
        }
    }
    if (box) *box = it ? it->box : Rect{};
}

void SetDialogItem(DialogRef theDialog, DialogItemIndex itemNo, DialogItemType itemType, Handle item,
                   const Rect* box) {
    DialogItem* it = ItemOf(theDialog, itemNo);
    if (!it) return;
    // Only the disable bit of the kind changes, except that any item may be
    // made a user item with a drawing procedure.
    const DialogItemType kind = itemType & ~kItemDisableBit;
    if (kind == kUserDialogItem && (it->type & ~kItemDisableBit) != kUserDialogItem) {
        // Replaces the item's control by a user pane.
        if (it->control) DisposeControl(it->control);
        it->type = itemType;
        it->control = MakeItemControl(theDialog, *DataOf(theDialog), *it);
    } else {
        // An edit text set with a button type, for example, stays an edit text and takes over the
        // disable bit alone.
        it->type = DialogItemType((it->type & ~kItemDisableBit) | (itemType & kItemDisableBit));
    }
    if ((it->type & ~kItemDisableBit) == kUserDialogItem)
        it->userProc = reinterpret_cast<UserItemUPP>(reinterpret_cast<void*>(item));
    if (box && !EqualRect(box, &it->box)) {
        // Found before the box is overwritten, because the area the item leaves must be redrawn
        // too. For a hidden item the offset is taken off first.
        Rect old = ControlBoundsFor(it->type, it->box);
        if (it->hidden) OffsetRect(&old, -kHiddenOffset, 0);
        it->box = *box;
        // A rectangle moved far right hides the item, as HideDialogItem does.
        const bool hidden = box->left >= kHiddenOffset / 2;
        Rect bounds = ControlBoundsFor(it->type, *box);
        // The control keeps its real place while hidden: a box with left edge 16434 is hidden, and
        // its control goes to 50.
        if (hidden) OffsetRect(&bounds, -kHiddenOffset, 0);
        if (it->control) {
            SetControlBounds(it->control, &bounds);
            // The control is hidden or shown only when the state changes, not at each move.
            if (hidden != it->hidden) {
                if (hidden)
                    HideControl(it->control);
                else
                    ShowControl(it->control);
            }
        }
        it->hidden = hidden;
        InvalWindowRect(theDialog, &old);
        InvalWindowRect(theDialog, &bounds);
    }
    // A new procedure changes what the pane shows even when its rectangle stays the same, so it is
    // marked for redrawing.
    if (it->control && (it->type & ~kItemDisableBit) == kUserDialogItem && !it->hidden) {
        Rect bounds = it->box;
        InvalWindowRect(theDialog, &bounds);
    }
}

OSErr GetDialogItemAsControl(DialogRef inDialog, SInt16 inItemNo, ControlRef* outControl) {
    if (outControl) *outControl = nullptr;
    const DialogItem* it = ItemOf(inDialog, inItemNo);
    // A bad item number or a null output is paramErr, while an existing item without a control has
    // an error of its own.
    if (!it || !outControl) return paramErr;
    if (!it->control) return errItemNotControl;
    *outControl = it->control;
    return noErr;
}

void GetDialogItemText(Handle item, StringPtr text) {
    if (!text) return;
    // Starts with an empty string, so an unknown handle leaves a valid result. The buffer needs
    // room for the length byte and up to 255 characters.
    text[0] = 0;
    ControlRef control = nullptr;
    if (const DialogItem* it = FindItemByHandle(item)) {
        if ((it->type & ~kItemDisableBit) == kStaticTextDialogItem) {
            // A static item returns its raw text, with ^0 still in it, instead of the replaced
            // text its control shows.
            Str255 s(it->text);
            std::copy(s.data, s.data + 1 + s.data[0], text);
            return;
        }
        // Handles that belong to no dialog item are still accepted when they are valid controls.
        control = it->control;
    } else if (IsValidControlHandle(reinterpret_cast<ControlRef>(item))) {
        control = reinterpret_cast<ControlRef>(item);
    }
    if (!control) return;
    const Str255 s(ControlText(control));
    std::copy(s.data, s.data + 1 + s.data[0], text);
}

void SetDialogItemText(Handle item, ConstStr255Param text) {
    const std::string value(PStringView(text));
    DialogRef owner = nullptr;
    ControlRef control = nullptr;
    if (DialogItem* it = FindItemByHandle(item, &owner)) {
        control = it->control;
        if ((it->type & ~kItemDisableBit) == kStaticTextDialogItem) {
            // The raw text is stored first, because the shown text is worked out from it and later
            // refreshes start from it again.
            it->text = value;
            ShowStaticItemText(*it);
            if (IsControlVisible(control)) Draw1Control(control);
            return;
        }
    } else if (IsValidControlHandle(reinterpret_cast<ControlRef>(item))) {
        control = reinterpret_cast<ControlRef>(item);
    }
    if (!control) return;
    SetControlText(control, value);
    if (IsControlVisible(control)) Draw1Control(control);
}

void SetDialogItemTextUtf8(DialogRef theDialog, DialogItemIndex itemNo, std::string_view utf8) {
    DialogItem* it = ItemOf(theDialog, itemNo);
    if (!it || !it->control) return;
    std::string roman = pv::text::Utf8ToMacRoman(utf8);
    if (roman.size() > 255) roman.resize(255);
    if ((it->type & ~kItemDisableBit) == kStaticTextDialogItem) {
        // The item keeps the Mac Roman form, cut to 255 bytes, for GetDialogItemText, while the
        // control receives the full UTF-8 text.
        it->text = roman;
        pv::ui::SetStaticTextUtf8(it->control, utf8);
        return;
    }
    SetControlText(it->control, roman);
    if (IsControlVisible(it->control)) Draw1Control(it->control);
}

void SelectDialogItemText(DialogRef theDialog, DialogItemIndex itemNo, SInt16 strtSel, SInt16 endSel) {
    const DialogItem* it = ItemOf(theDialog, itemNo);
    if (!it || !it->control || !IsEditTextControl(it->control)) return;
    SetKeyboardFocus(theDialog, it->control, kControlEditTextPart);
    // Capped at the largest value the selection fields take, so the cast cannot turn a long text's
    // length negative.
    const SInt16 length = static_cast<SInt16>(std::min<std::size_t>(ControlText(it->control).size(), 32767));
    ControlEditTextSelectionRec sel;
    sel.selStart = std::clamp<SInt16>(strtSel, 0, length);
    // The end is held between the start and the text length, so a reversed range becomes an
    // insertion point: 5 to 2 gives 5 to 5.
    sel.selEnd = std::clamp<SInt16>(endSel, sel.selStart, length);
    SetControlData(it->control, 0, kControlEditTextSelectionTag, sizeof sel, &sel);
}

void HideDialogItem(DialogRef theDialog, DialogItemIndex itemNo) {
    DialogItem* it = ItemOf(theDialog, itemNo);
    if (!it || it->hidden) return;
    // As the toolbox does: the rectangle moves far right, out of sight.
    it->hidden = true;
    it->box.left = short(it->box.left + kHiddenOffset);
    it->box.right = short(it->box.right + kHiddenOffset);
    if (it->control) {
        ControlRef focus = nullptr;
        // The focus is taken away before the control is hidden, so that typing does not go to an
        // item nobody can see.
        if (GetKeyboardFocus(theDialog, &focus) == noErr && focus == it->control) ClearKeyboardFocus(theDialog);
        HideControl(it->control);
    }
}

void ShowDialogItem(DialogRef theDialog, DialogItemIndex itemNo) {
    DialogItem* it = ItemOf(theDialog, itemNo);
    // Items that are not hidden are left alone, since taking the offset off an ordinary rectangle
    // would throw it far left. The control was not moved by hiding, so showing it is enough.
    if (!it || !it->hidden) return;
    it->hidden = false;
    it->box.left = short(it->box.left - kHiddenOffset);
    it->box.right = short(it->box.right - kHiddenOffset);
    if (it->control) ShowControl(it->control);
}

void MoveDialogItem(DialogRef theDialog, DialogItemIndex itemNo, SInt16 horizontal, SInt16 vertical) {
    DialogItem* it = ItemOf(theDialog, itemNo);
    if (!it) return;
    const short width = short(it->box.right - it->box.left);
    const short height = short(it->box.bottom - it->box.top);
    // A hidden item stays hidden: its box gets the offset, while its control moves to the plain
    // position and is right when shown again.
    const short h = it->hidden ? short(horizontal + kHiddenOffset) : horizontal;
    it->box = Rect{vertical, h, short(vertical + height), short(h + width)};
    if (it->control) {
        const short o = FrameOutset(it->type);
        // An edit text moved to 50, 20 has its control at 47, 17, because the frame starts 3
        // pixels further out.
        MoveControl(it->control, short(horizontal - o), short(vertical - o));
    }
}

void SizeDialogItem(DialogRef theDialog, DialogItemIndex itemNo, SInt16 width, SInt16 height) {
    DialogItem* it = ItemOf(theDialog, itemNo);
    if (!it) return;
    it->box.right = short(it->box.left + width);
    it->box.bottom = short(it->box.top + height);
    if (it->control) {
        const short o = FrameOutset(it->type);
        // The outset counts on both sides: an edit text of 200 by 16 gets a control of 206 by 22.
        SizeControl(it->control, short(width + 2 * o), short(height + 2 * o));
    }
}

DialogItemIndexZeroBased FindDialogItem(DialogRef theDialog, Point thePt) {
    const DialogData* data = DataOf(theDialog);
    if (!data) return -1;
    // Where items overlap, the one with the lowest number wins. The result counts from 0, unlike
    // the item numbers elsewhere, and -1 means no item.
    for (std::size_t i = 0; i < data->items.size(); ++i)
        if (!data->items[i].hidden && PtInRect(thePt, &data->items[i].box)) return DialogItemIndexZeroBased(i);
    return -1;
}

void AppendDITL(DialogRef theDialog, Handle theHandle, DITLMethod method) {
    DialogData* data = DataOf(theDialog);
    std::vector<ItemTemplate> items;
    // An empty list also returns here, so nothing is resized or redrawn for it.
    if (!data || !ParseItemList(HandleBytes(theHandle), items) || items.empty()) return;
    Rect port;
    GetWindowPortBounds(theDialog, &port);
    short dh = 0, dv = 0;
    if (method == appendDITLRight) {
        dh = port.right;
    } else if (method == appendDITLBottom) {
        dv = port.bottom;
    } else if (method < 0) {
        // Relative to item -method: the new items' coordinates count from its top left.
        if (const DialogItem* base = ItemOf(theDialog, DialogItemIndex(-method))) {
            dh = base->box.left;
            dv = base->box.top;
        }
    }
    short right = port.right, bottom = port.bottom;
    for (ItemTemplate& t : items) {
        // With a port 300 wide, appending on the right moves an item at 10 to 90 to 310 to 390,
        // and the window then grows to 400.
        OffsetRect(&t.box, dh, dv);
        right = std::max<short>(right, t.box.right);
        bottom = std::max<short>(bottom, t.box.bottom);
    }
    AddItems(theDialog, items);
    if (right > port.right || bottom > port.bottom) {
        // The window grows to hold the new items, with a margin like the
        // left and top ones of the first item.
        const short margin = 10;
        // Each direction grows by itself: an edge that already holds the new items keeps its place
        // and gets no margin.
        const short newRight = right > port.right ? short(right + margin) : port.right;
        const short newBottom = bottom > port.bottom ? short(bottom + margin) : port.bottom;
        SizeWindow(theDialog, short(newRight - port.left), short(newBottom - port.top), true);
    }
    DrawDialogContents(theDialog);
}

OSStatus AppendDialogItemList(DialogRef dialog, SInt16 ditlID, DITLMethod method) {
    if (!DataOf(dialog)) return paramErr;
    Handle h = GetResource(kItemListType, ditlID);
    if (!h) return resNotFound;
    // AppendDITL reports nothing, so success is read from the item count; an empty or damaged list
    // therefore gives paramErr.
    const DialogItemIndex before = CountDITL(dialog);
    AppendDITL(dialog, h, method);
    return CountDITL(dialog) > before ? OSStatus(noErr) : OSStatus(paramErr);
}

void ShortenDITL(DialogRef theDialog, DialogItemIndex numberItems) {
    const DialogItemIndex count = CountDITL(theDialog);
    if (numberItems <= 0 || count == 0) return;
    // Asking for more items than there are removes them all. With 8 items and 3 to remove, removal
    // starts at item 6.
    const DialogItemIndex n = std::min(numberItems, count);
    RemoveDialogItems(theDialog, DialogItemIndex(count - n + 1), n, true);
}

OSStatus RemoveDialogItems(DialogRef theDialog, DialogItemIndex itemNo, DialogItemIndex amountToRemove, Boolean) {
    DialogData* data = DataOf(theDialog);
    if (!ValidItem(data, itemNo) || amountToRemove <= 0) return paramErr;
    const std::size_t first = static_cast<std::size_t>(itemNo - 1);
    // The range is cut at the end of the list, so too large an amount removes everything from
    // itemNo on.
    const std::size_t last = std::min(data->items.size(), first + static_cast<std::size_t>(amountToRemove));
    for (std::size_t i = first; i < last; ++i) {
        // Controls are disposed of before the entries are erased, since the entries hold the
        // handles needed for it.
        if (data->items[i].control) DisposeControl(data->items[i].control);
    }
    data->items.erase(data->items.begin() + static_cast<std::ptrdiff_t>(first),
                      data->items.begin() + static_cast<std::ptrdiff_t>(last));
    // A default or cancel number past the end of the shortened list is set to 0, which is no item.
    if (data->defaultItem > CountDITL(theDialog)) data->defaultItem = 0;
    if (data->cancelItem > CountDITL(theDialog)) data->cancelItem = 0;
    DrawDialogContents(theDialog);
    return noErr;
}

DialogItemIndex GetDialogKeyboardFocusItem(DialogRef dialog) {
    const DialogData* data = DataOf(dialog);
    if (!data) return -1;
    ControlRef focus = nullptr;
    if (GetKeyboardFocus(dialog, &focus) != noErr || !focus) return -1;
    for (std::size_t i = 0; i < data->items.size(); ++i)
        if (data->items[i].control == focus && (data->items[i].type & ~kItemDisableBit) == kEditTextDialogItem)
            return DialogItemIndex(i + 1);
    return -1;
}

OSErr SetDialogDefaultItem(DialogRef theDialog, DialogItemIndex newItem) {
    DialogData* data = DataOf(theDialog);
    if (!data) return paramErr;
    // The old button loses its ring flag first, so no two buttons carry it. The old number may be
    // 0, for which ItemOf gives null.
    if (const DialogItem* old = ItemOf(theDialog, data->defaultItem))
        SetButtonFlag(old->control, kControlPushButtonDefaultTag, false);
    // The number is stored even if no such item exists; in that case no button is marked.
    data->defaultItem = newItem;
    if (const DialogItem* it = ItemOf(theDialog, newItem)) {
        SetButtonFlag(it->control, kControlPushButtonDefaultTag, true);
        if (it->control && !it->hidden) Draw1Control(it->control);
    }
    return noErr;
}

OSErr SetDialogCancelItem(DialogRef theDialog, DialogItemIndex newItem) {
    DialogData* data = DataOf(theDialog);
    if (!data) return paramErr;
    if (const DialogItem* old = ItemOf(theDialog, data->cancelItem))
        SetButtonFlag(old->control, kControlPushButtonCancelTag, false);
    data->cancelItem = newItem;
    if (const DialogItem* it = ItemOf(theDialog, newItem)) SetButtonFlag(it->control, kControlPushButtonCancelTag, true);
    return noErr;
}

DialogItemIndex GetDialogDefaultItem(DialogRef dialog) {
    const DialogData* data = DataOf(dialog);
    return data ? data->defaultItem : 0;
}

DialogItemIndex GetDialogCancelItem(DialogRef dialog) {
    const DialogData* data = DataOf(dialog);
    return data ? data->cancelItem : 0;
}

OSErr SetDialogTracksCursor(DialogRef theDialog, Boolean tracks) {
    DialogData* data = DataOf(theDialog);
    if (!data) return paramErr;
    // Only recorded in the dialog data; nothing is adjusted at this point.
    data->tracksCursor = tracks;
    return noErr;
}

void SetDialogFont(SInt16 fontNum) { S().dialogFont = fontNum; }

void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2, ConstStr255Param param3) {
    const ConstStr255Param params[4] = {param0, param1, param2, param3};
    for (int i = 0; i < 4; ++i)
        if (params[i]) {
            S().paramText[i] = std::string(PStringView(params[i]));
            S().paramUtf8[i].clear();
        }
}

void ParamTextUtf8(SInt16 index, std::string_view utf8) {
    if (index < 0 || index > 3) return;
    bool lossless = true;
    // Characters Mac Roman lacks become question marks here, and the lossless flag then decides
    // whether the UTF-8 original is kept too.
    std::string roman = pv::text::Utf8ToMacRoman(utf8, '?', &lossless);
    if (roman.size() > 255) roman.resize(255);
    S().paramText[index] = std::move(roman);
    S().paramUtf8[index] = lossless ? std::string() : std::string(utf8);
}

namespace pv::ui {
namespace {
bool (*g_reportsWanted)() = nullptr;
}  // namespace
void SetModalReportsWanted(bool (*wanted)()) { g_reportsWanted = wanted; }
// Reports are wanted when no callback has been installed; an installed one is asked at each call.
bool ModalReportsWanted() { return !g_reportsWanted || g_reportsWanted(); }
}  // namespace pv::ui
