// Control Manager: control records, creation and disposal, the embedding
// hierarchy, states, values, titles and control data.
#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_set>

#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/ControlsInternal.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Menus.h"

using namespace pv::ui::detail;

namespace pv::ui::detail {

namespace {

// Holds each record from NewRecord until ReleaseControl or ResetControls deletes it, so a pointer
// can be looked up here without reading the memory it points to. Being a static inside the
// function, the set is built on first use, whatever order the program's other statics are built
// in.
std::unordered_set<ControlRef>& LiveControls() {
    static std::unordered_set<ControlRef> live;
    return live;
}

// Declared ahead because ControlsOf hands out its address, while its body needs ReleaseControl,
// which is defined further down.
void OnWindowDispose(WindowRef w);

}  // namespace

// The order of the tests matters: the set lookup compares only the pointer, so magic and owner are
// read just for records known to exist. Null gives false. A record whose window is no longer valid
// is refused here although it is still in the set; ResetControls collects those.
bool ValidControl(ControlRef c) {
    return c && LiveControls().count(c) && c->magic == kControlMagic && Valid(c->owner);
}

// With create false, null can also mean a valid window that has no control block yet; with create
// true, null means the window itself is invalid. The block belongs to the window and is freed in
// OnWindowDispose, which is why the hook is added before the block is made.
WindowControls* ControlsOf(WindowRef w, bool create) {
    if (!Valid(w)) return nullptr;
    if (!w->controls && create) {
        AddWindowDisposeHook(&OnWindowDispose);
        w->controls = new WindowControls;
    }
    return w->controls;
}

namespace {

// The record enters the live set here, so ValidControl accepts it from now on. It is not yet in
// the tree: EnsureRoot stores it as the root, or MakeControl gives it a parent.
ControlRef NewRecord(WindowRef w, ControlType type, OSType kind, SInt16 procID) {
    auto* c = new OpaqueControlRef;
    c->type = type;
    c->kind = kind;
    c->procID = procID;
    c->owner = w;
    LiveControls().insert(c);
    return c;
}

}  // namespace

// Makes the root when it is first needed, so a window gets one together with its first control
// even if CreateRootControl was not called. Null means an invalid window.
ControlRef EnsureRoot(WindowRef w) {
    WindowControls* wc = ControlsOf(w, true);
    if (!wc) return nullptr;
    if (!wc->root) {
        ControlRef root = NewRecord(w, ControlType::Root, FourCC("root"), 0);
        // Spans nearly the whole 16-bit coordinate range. The width, 65534, does not fit a signed
        // 16-bit integer, so it must not be computed as one.
        root->bounds = Rect{-32767, -32767, 32767, 32767};
        wc->root = root;
    }
    return wc->root;
}

// Appends in tree order: a parent comes before its children, and siblings come in the order of the
// child list. The start control itself is left out, and out is not cleared first, so a caller that
// wants the start too puts it in beforehand, as ChangeActive does. AutoEmbedControl depends on
// parents coming first.
void CollectControls(ControlRef from, std::vector<ControlRef>* out) {
    if (!from) return;
    for (ControlRef child : from->children) {
        out->push_back(child);
        CollectControls(child, out);
    }
}

// Climbs from the control to the root, and one hidden ancestor is enough for false. Hiding a group
// box therefore hides its contents without touching their own flags, and they come back as they
// were when the box is shown. Null gives true, because the loop does not run.
bool EffectivelyVisible(ControlRef c) {
    for (; c; c = c->parent)
        if (!c->visible) return false;
    return true;
}

// The same climb over the active flags: a control whose own flag is set is still inactive inside
// an inactive container.
bool EffectivelyActive(ControlRef c) {
    for (; c; c = c->parent)
        if (!c->active) return false;
    return true;
}

// Enabled is kept apart from active, so a control can be switched off by either flag, and
// switching one back on leaves the other as it was. GetControlHilite joins the two.
bool EffectivelyEnabled(ControlRef c) {
    for (; c; c = c->parent)
        if (!c->enabled) return false;
    return true;
}

// Serves the 16-bit getters, since the record holds 32-bit numbers: 40000 reads as 32767 instead
// of wrapping round to -25536.
SInt16 Clamp16(SInt32 v) { return SInt16(std::clamp<SInt32>(v, SHRT_MIN, SHRT_MAX)); }

// Tells whether the value really changed, and redraws only in that case. There is no validity test
// here, so the caller must have made it.
bool SetValueInternal(ControlRef c, SInt32 v, bool redraw) {
    // std::clamp needs a lower bound not above the upper one, hence the inner max: with a minimum
    // of 5 and a maximum of 3 the result is 5.
    v = std::clamp(v, c->minimum, std::max(c->minimum, c->maximum));
    if (v == c->value) return false;
    c->value = v;
    if (redraw) Redraw(c);
    return true;
}

}  // namespace pv::ui::detail

namespace {

// ---- Text helpers

std::string FromPascal(ConstStr255Param s) {
    // The first byte is the length, so at most 255 bytes are copied and zero bytes inside the text
    // are kept. Null counts as an empty string.
    if (!s) return {};
    return std::string(reinterpret_cast<const char*>(s) + 1, s[0]);
}

// Fetches the UTF-16 units and converts them to Mac Roman, the form in which titles and field
// texts are kept. Characters outside Mac Roman cannot survive this, so edit and static texts also
// keep the result of Utf8BeyondMacRoman.
std::string FromCFString(CFStringRef s) {
    if (!s) return {};
    const CFIndex n = CFStringGetLength(s);
    std::u16string units(size_t(n), u'\0');
    if (n > 0) CFStringGetCharacters(s, CFRangeMake(0, n), reinterpret_cast<UniChar*>(units.data()));
    return pv::text::Utf16ToMacRoman(units);
}

// A CFString's text as UTF-8 when Mac Roman cannot hold all of it, else empty.
std::string Utf8BeyondMacRoman(CFStringRef s) {
    // An empty result does not mean that there is no text: it says that the Mac Roman copy is
    // enough, which holds for an empty or null string as well.
    if (!s) return {};
    const CFIndex n = CFStringGetLength(s);
    std::u16string units(size_t(n), u'\0');
    if (n > 0) CFStringGetCharacters(s, CFRangeMake(0, n), reinterpret_cast<UniChar*>(units.data()));
    const std::string utf8 = pv::text::Utf16ToUtf8(units);
    // The conversion is run only for its lossless flag; the converted text is thrown away.
    bool lossless = true;
    pv::text::Utf8ToMacRoman(utf8, '?', &lossless);
    return lossless ? std::string() : utf8;
}

// The caller owns the returned reference and has to release it or pass it on. Null means the
// string could not be made, which the callers report as memFullErr.
CFStringRef ToCFString(const std::string& macRoman) {
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(macRoman.data()),
                                   CFIndex(macRoman.size()), kCFStringEncodingMacRoman, false);
}

// The ownership rule is that of ToCFString. Bytes that are not well-formed UTF-8 also give null.
CFStringRef Utf8ToCFString(const std::string& utf8) {
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(utf8.data()),
                                   CFIndex(utf8.size()), kCFStringEncodingUTF8, false);
}

// ---- Creation

struct Definition {
    ControlType type;
    OSType kind;
};

// The kind of a definition id; false for one we do not have.
bool DefinitionOf(SInt16 procID, Definition* out) {
    // An id is a multiple of sixteen for the family plus a variant in the low four bits. For
    // example 370 splits into 368 and 2, which the switch below turns into a radio button.
    const SInt16 base = SInt16(procID & ~15);
    const SInt16 variant = SInt16(procID & 15);
    // Ids 0 to 15 are picked by their low three bits alone, so 9 is a check box just like 1. The
    // rest, such as 3 or 12, are refused here and do not reach the switch on the family.
    if (procID >= 0 && procID < 16) {
        switch (procID & 7) {
        case 0: *out = {ControlType::PushButton, kControlKindPushButton}; return true;
        case 1: *out = {ControlType::CheckBox, kControlKindCheckBox}; return true;
        case 2: *out = {ControlType::RadioButton, kControlKindRadioButton}; return true;
        default: return false;
        }
    }
    switch (base) {
    case scrollBarProc: *out = {ControlType::ScrollBar, kControlKindScrollBar}; return true;
    case kControlSliderProc: *out = {ControlType::Slider, kControlKindSlider}; return true;
    case kControlProgressBarProc:
        // Variant 0 is a progress bar and variant 1 a relevance bar. Higher ones are refused, and
        // NewControl then returns null.
        if (variant > 1) return false;
        *out = {ControlType::ProgressBar, variant ? kControlKindRelevanceBar : kControlKindProgressBar};
        return true;
    case kControlLittleArrowsProc: *out = {ControlType::LittleArrows, kControlKindLittleArrows}; return true;
    case kControlSeparatorLineProc: *out = {ControlType::Separator, kControlKindSeparator}; return true;
    // Only the low two bits of the variant choose the kind: 1 is the check box form, 2 the popup
    // form, 0 and 3 the plain box. Variant 5 is thus a check group box, as 5 & 3 is 1. The type
    // stays GroupBox in all cases, so the difference shows in the kind.
    case kControlGroupBoxTextTitleProc:
        *out = {ControlType::GroupBox, (variant & 3) == 1   ? kControlKindCheckGroupBox
                                       : (variant & 3) == 2 ? kControlKindPopupGroupBox
                                                            : kControlKindGroupBox};
        return true;
    case kControlPlacardProc: *out = {ControlType::Placard, kControlKindPlacard}; return true;
    case kControlUserPaneProc: *out = {ControlType::UserPane, kControlKindUserPane}; return true;
    case kControlEditTextProc: *out = {ControlType::EditText, kControlKindEditText}; return true;
    case kControlStaticTextProc: *out = {ControlType::StaticText, kControlKindStaticText}; return true;
    case kControlIconProc: *out = {ControlType::Icon, kControlKindIcon}; return true;
    case kControlListBoxProc: *out = {ControlType::ListBox, kControlKindListBox}; return true;
    case 368:  // push buttons, checkboxes and radio buttons of the appearance
        // Check boxes and radio buttons own two variants each, with the same type and kind.
        // NewControl tells them apart by the full id when it sets autoToggle.
        switch (variant) {
        case 0: case 6: case 7: *out = {ControlType::PushButton, kControlKindPushButton}; return true;
        case 1: case 3: *out = {ControlType::CheckBox, kControlKindCheckBox}; return true;
        case 2: case 4: *out = {ControlType::RadioButton, kControlKindRadioButton}; return true;
        default: return false;
        }
    case kControlScrollBarProc: *out = {ControlType::ScrollBar, kControlKindScrollBar}; return true;
    case kControlPopupButtonProc: case popupMenuProc:
        *out = {ControlType::PopupButton, kControlKindPopupButton};
        return true;
    default:
        return false;
    }
}

// Called when a new record is completely filled in. Nothing is drawn while the control or one of
// its ancestors is hidden.
void DrawNew(ControlRef c) {
    if (EffectivelyVisible(c)) DrawControlTree(c);
}

// Links a new record under the root.
ControlRef MakeControl(WindowRef w, const Rect* bounds, SInt16 procID, ControlType type, OSType kind) {
    // An invalid window has no root, so no record is made for it.
    ControlRef root = EnsureRoot(w);
    if (!root) return nullptr;
    ControlRef c = NewRecord(w, type, kind, procID);
    // A null rectangle leaves empty bounds. The record goes to the end of the root's children and
    // nothing is drawn yet: the creating function first fills in its fields and then draws once
    // with the final values.
    c->bounds = bounds ? *bounds : Rect{};
    c->parent = root;
    root->children.push_back(c);
    return c;
}

// Makes the text record of an edit text with the control's font.
void MakeEditText(ControlRef c, const std::string& text) {
    // The order counts: ApplyFont sets up the port's font, and both TENew and the reads below take
    // their text settings from the current port.
    ControlPort port(c);
    ApplyFont(c);
    const Rect r = EditTextRect(c->bounds);
    c->te = TENew(&r, &r);
    // The failure shows only as a null c->te. CreateEdit tests for it and gives the record up.
    if (!c->te) return;
    TEPtr te = *c->te;
    GrafPtr p;
    GetPort(&p);
    te->txFont = GetPortTextFont(p);
    te->txSize = GetPortTextSize(p);
    te->txFace = GetPortTextFace(p);
    // Justification is taken from the style only when its flag says the field is filled in;
    // otherwise the value TENew gave stays.
    if (c->font.flags & kControlUseJustMask) te->just = c->font.just;
    // The field keeps the insertion point in view: a name longer than the
    // box wraps onto lines below it, and typing or the arrow keys there
    // scroll them in.
    te->autoScroll = true;
    // A new field does not have the keyboard focus, so it must not show an active insertion point
    // or selection.
    TEDeactivate(c->te);
    // For a password the text record gets one bullet, 0xA5 in Mac Roman, for each byte, and the
    // real text stays in clearText. "abc" is thus drawn as three bullets, and an offset in the one
    // string is the same offset in the other.
    if (c->password) {
        c->clearText = text;
        const std::string bullets(text.size(), char(0xA5));
        TESetText(bullets.data(), long(bullets.size()), c->te);
    } else {
        TESetText(text.data(), long(text.size()), c->te);
    }
    // A new field starts with the insertion point before the first character, whereas
    // ReplaceEditText leaves it after the last.
    TESetSelect(0, 0, c->te);
}

void MakeListBox(ControlRef c, SInt16 rows, SInt16 columns, Boolean horiz, Boolean vert, SInt16 cellHeight,
                 SInt16 cellWidth, Boolean grow, const ListDefSpec* def) {
    ControlPort port(c);
    ApplyFont(c);
    // ListViewRect takes the vertical flag first, while the list calls below take the horizontal
    // one first. Mixing them up would reserve room for the wrong scroll bar.
    const Rect view = ListViewRect(c, vert, horiz);
    // The bounds count cells, with rows as the bottom and columns as the right edge: 3 rows and 2
    // columns give {0, 0, 3, 2}. Negative counts become an empty list.
    const ListBounds data{0, 0, std::max<SInt16>(0, rows), std::max<SInt16>(0, columns)};
    GrafPtr p;
    GetPort(&p);
    FontInfo fi;
    GetFontInfo(&fi);
    // Without a given height a cell is one line of the control's font: ascent 12, descent 3 and
    // leading 1 make 16. This is why ApplyFont has to run first.
    if (cellHeight <= 0) cellHeight = SInt16(fi.ascent + fi.descent + fi.leading);
    (void)cellWidth;  // 0: the view's width divided among the columns (the List Manager's own rule)
    Point cell{cellHeight, cellWidth};
    // A definition record without a procedure counts as none, and the standard list is made.
    // Either way the outcome is read from c->list below.
    if (def && def->u.userProc) {
        CreateCustomList(&view, &data, cell, def, c->owner, true, grow, horiz, vert, &c->list);
    } else {
        c->list = LNew(&view, &data, cell, 0, c->owner, true, grow, horiz, vert);
    }
    if (!c->list) return;
    // The list's scroll bars belong to the list box: they move, hide and go with it.
    for (ControlRef bar : {(**c->list).vScroll, (**c->list).hScroll})
        if (ValidControl(bar)) EmbedControl(bar, c);
    // The list follows the effective state, so a list box made under an inactive root starts out
    // inactive.
    LActivate(EffectivelyActive(c), c->list);
}

// The popup's menu by id: the one in the menu list, else the resource
// (inserted among the hierarchical menus, where it stays for other popups).
void AttachMenuByID(ControlRef c, SInt16 menuID) {
    // The id is remembered even when no menu is found for it. The menu is null in that case, and
    // SetPopupRange then gives an empty range.
    c->menuID = menuID;
    MenuRef m = GetMenuHandle(menuID);
    if (!m) {
        m = GetMenu(menuID);
        if (m) InsertMenu(m, hierMenu);
    }
    c->menu = m;
    // The menu sits in the menu list, where other popups may use it too, so ReleaseControl must
    // not dispose it.
    c->ownsMenu = false;
}

// Has to run after each change of the menu or its items. Five items give the range 1 to 5, no
// items give 0 to 0 with the value 0. If a menu of five with the last item chosen is replaced by
// one of three, the value moves from 5 to 3.
void SetPopupRange(ControlRef c) {
    const SInt32 count = c->menu ? CountMenuItems(c->menu) : 0;
    c->minimum = count > 0 ? 1 : 0;
    c->maximum = count;
    c->value = std::clamp(c->value, c->minimum, c->maximum);
}

// Null covers both an id that DefinitionOf refuses and an invalid window. The record comes back
// linked but still undrawn.
ControlRef CreateOfType(WindowRef w, const Rect* bounds, SInt16 procID) {
    Definition def;
    if (!DefinitionOf(procID, &def)) return nullptr;
    return MakeControl(w, bounds, procID, def.type, def.kind);
}

// The common end of the Create functions. A record that was not made is reported as paramErr with
// null stored in out. Drawing comes last, so that the control appears once, with all its fields
// set.
OSStatus Finish(ControlRef c, ControlRef* out) {
    if (out) *out = c;
    if (!c) return paramErr;
    DrawNew(c);
    return noErr;
}

// The result is cleared before any test, so a refused call leaves null instead of an old pointer.
// A missing out is refused too, because the caller would have no reference to the new control.
bool CheckArgs(WindowRef w, const Rect* bounds, ControlRef* out) {
    if (out) *out = nullptr;
    return Valid(w) && bounds && out;
}

// ---- Disposal

void ReleaseControl(ControlRef c) {
    // The list first: it disposes its own scroll bars.
    if (c->list) {
        // The field is emptied before LDispose, so code that runs during the disposal does not
        // find a list that is half gone.
        ListHandle list = c->list;
        c->list = nullptr;
        LDispose(list);
    }
    // A copy is needed because each released child takes itself out of c->children. It is made
    // after the list is disposed, so scroll bars that went with the list are not in it.
    std::vector<ControlRef> children = c->children;
    for (ControlRef child : children)
        if (ValidControl(child)) ReleaseControl(child);
    // The window's block may still point at this record. The focus must not outlive its control,
    // and with the root cleared EnsureRoot makes a new one when it is next needed.
    if (WindowControls* wc = c->owner ? c->owner->controls : nullptr) {
        if (wc->focus == c) wc->focus = nullptr;
        if (wc->root == c) wc->root = nullptr;
    }
    if (c->parent) {
        auto& sib = c->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), c), sib.end());
    }
    if (c->te) TEDispose(c->te);
    // Only a menu handed over with the owned-menu tag is disposed; one that came from the menu
    // list or from the caller stays.
    if (c->ownsMenu && c->menu) DisposeMenu(c->menu);
    if (c->ownedIcon) DisposeCIcon(c->ownedIcon);
    // Leaving the live set is what makes ValidControl refuse the old pointer, so it has to happen
    // before the record is deleted.
    LiveControls().erase(c);
    c->magic = 0;
    delete c;
}

}  // namespace

namespace pv::ui::detail {
namespace {
// Releasing the root takes the whole tree with it, and only then is the block freed, because
// ReleaseControl still writes the focus and root fields of that block. A window that never had
// controls has nothing to free.
void OnWindowDispose(WindowRef w) {
    if (!w->controls) return;
    if (w->controls->root) ReleaseControl(w->controls->root);
    delete w->controls;
    w->controls = nullptr;
}
}  // namespace

void ResetControls() {
    // The windows' controls go with their windows; what is left belongs to
    // no valid window any more.
    std::vector<ControlRef> stale;
    for (ControlRef c : LiveControls())
        if (!Valid(c->owner)) stale.push_back(c);
    // Collected first and deleted afterwards, since erasing from the set while looping over it
    // would invalidate the loop's iterator. ReleaseControl is not used because it reads through
    // c->owner, which no longer names a valid window.
    for (ControlRef c : stale) {
        LiveControls().erase(c);
        c->magic = 0;
        delete c;
    }
}
}  // namespace pv::ui::detail

// ---- Creation

ControlRef NewControl(WindowRef w, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 value,
                      SInt16 minimum, SInt16 maximum, SInt16 procID, SRefCon refCon) {
    if (!Valid(w) || !boundsRect) return nullptr;
    // The id alone decides the type. An unknown id ends here with null, before any record exists.
    ControlRef c = CreateOfType(w, boundsRect, procID);
    if (!c) return nullptr;
    c->visible = visible;
    c->refCon = refCon;
    c->title = FromPascal(title);
    // The numbers are first stored as plain value and range, and the switch below replaces them
    // for the types that read these parameters differently. A maximum under the minimum is lifted
    // to it: 10 and 0 become 10 to 10.
    c->value = value;
    c->minimum = minimum;
    c->maximum = std::max(minimum, maximum);
    const SInt16 variant = SInt16(procID & 15);
    switch (c->type) {
    case ControlType::CheckBox: case ControlType::RadioButton:
        c->autoToggle = procID == kControlCheckBoxAutoToggleProc || procID == kControlRadioButtonAutoToggleProc;
        // The range starts at 0 and reaches at least the mixed value whatever the caller passed,
        // so a box made with the usual 0 to 1 can still be set to mixed.
        c->minimum = 0;
        c->maximum = std::max<SInt32>(c->maximum, kControlCheckBoxMixedValue);
        break;
    case ControlType::ScrollBar:
        c->liveTracking = procID == kControlScrollBarLiveProc;
        break;
    case ControlType::Slider:
        // The slider's variant is a set of bits that can be combined. When both direction bits are
        // set, the non-directional one wins.
        c->liveTracking = variant & kControlSliderLiveFeedback;
        c->orientation = (variant & kControlSliderNonDirectional) ? kControlSliderDoesNotPoint
                         : (variant & kControlSliderReverseDirection) ? kControlSliderPointsUpOrLeft
                                                                     : kControlSliderPointsDownOrRight;
        // One mark for each value, but at least 2 and at most 11: a range of 0 to 4 gives 5 marks,
        // 0 to 100 gives 11, and a range of a single value gives 2.
        if (variant & kControlSliderHasTickMarks)
            c->tickMarks = UInt16(std::clamp<SInt32>(c->maximum - c->minimum + 1, 2, 11));
        break;
    case ControlType::PopupButton: {
        // value: title style and justification; minimum: menu id; maximum: title width.
        c->titleStyle = Style((UInt16(value) >> 8) & 0x7F);
        // The low byte of value is the justification, where 0xFF is flush right, 1 is centred and
        // anything else is 0; the byte above it is the style. A value of 0x0101 is thus a bold,
        // centred title.
        c->titleJust = SInt16(value & 0xFF) == 0xFF ? teFlushRight : SInt16(value & 0xFF) == 1 ? teCenter : 0;
        c->titleWidth = std::max<SInt16>(0, maximum);
        c->variableWidth = variant & kControlPopupVariableWidthVariant;
        AttachMenuByID(c, minimum);
        // With this variant refCon carries a resource type, and the names of those resources are
        // added to the menu. It is kept as the control's reference as well.
        if ((variant & kControlPopupUseAddResMenuVariant) && c->menu)
            AppendResMenu(c->menu, ResType(reinterpret_cast<uintptr_t>(refCon)));
        // Value, minimum and maximum still hold the packed parameters from above and have to be
        // replaced. SetPopupRange counts the menu's items, so it must come after AppendResMenu.
        c->value = 1;
        SetPopupRange(c);
        break;
    }
    case ControlType::ProgressBar:
        break;
    case ControlType::EditText:
        c->password = procID == kControlEditTextPasswordProc;
        MakeEditText(c, c->title);
        // The text now lives in the text record, or in clearText for a password. TitleBytes and
        // SetTitleBytes go there for an edit text, so the title field stays empty.
        c->title.clear();
        break;
    case ControlType::UserPane:
        // For a user pane, value carries the feature bits. AutoEmbedControl looks among them for
        // kControlSupportsEmbedding.
        c->features = UInt16(value);
        break;
    case ControlType::ListBox:
        // Starts with no rows, one column and a vertical scroll bar. The zero sizes let the font
        // decide the cell height and the view the cell width.
        MakeListBox(c, 0, 1, false, true, 0, 0, false, nullptr);
        break;
    case ControlType::Icon:
        // The id says whether clicks are tracked, and the bit of value 2 in the variant picks an
        // icon suite over a colour icon. Here value is the resource id of the icon.
        c->dontTrack = procID == kControlIconNoTrackProc || procID == kControlIconSuiteNoTrackProc;
        c->content.contentType = (variant & 2) ? kControlContentIconSuiteRes : kControlContentCIconRes;
        c->content.u.resID = value;
        break;
    default:
        break;
    }
    DrawNew(c);
    return c;
}

ControlRef GetNewControl(SInt16 resourceID, WindowRef w) {
    // Null comes back for an invalid window, a resource that is absent or not loaded, one shorter
    // than its fixed part, and an id that NewControl does not know.
    if (!Valid(w)) return nullptr;
    Handle h = GetResource(FourCC("CNTL"), resourceID);
    if (!h || !*h) return nullptr;
    const Size size = GetHandleSize(h);
    // Fixed part: bounds 8, value 2, visible 2, maximum 2, minimum 2, procID 2, reference 4, title length 1.
    if (size < 23) return nullptr;
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    // Resource data is big-endian, so the words are put together byte by byte and read the same on
    // any processor: the bytes 0x01 0x70 give 368.
    auto word = [p](int at) { return SInt16(UInt16((p[at] << 8) | p[at + 1])); };
    const Rect bounds{word(0), word(2), word(4), word(6)};
    const SInt16 value = word(8);
    const bool visible = p[10] != 0;
    // The resource stores the maximum before the minimum, the reverse of the order in which
    // NewControl takes them.
    const SInt16 maximum = word(12), minimum = word(14), procID = word(16);
    // Shifted as unsigned numbers and made signed only at the end, so that a high top byte does
    // not shift into a sign bit.
    const SInt32 refCon = SInt32((UInt32(p[18]) << 24) | (UInt32(p[19]) << 16) | (UInt32(p[20]) << 8) | p[21]);
    // The length byte is trusted only as far as the resource reaches: with 30 bytes in all and a
    // length of 20, 7 bytes are read.
    const size_t len = size_t(std::min<Size>(p[22], size - 23));
    const Str255 title(std::string_view(reinterpret_cast<const char*>(p + 23), len));
    return NewControl(w, &bounds, title, visible, value, minimum, maximum, procID,
                      reinterpret_cast<SRefCon>(intptr_t(refCon)));
}

OSStatus CreatePushButtonControl(WindowRef w, const Rect* bounds, CFStringRef title, ControlRef* out) {
    if (!CheckArgs(w, bounds, out)) return paramErr;
    // The type and kind are known here, so DefinitionOf is not asked. The id is still stored,
    // because GetControlVariant reads its low bits. The same holds for the Create functions below.
    ControlRef c = MakeControl(w, bounds, kControlPushButtonProc, ControlType::PushButton, kControlKindPushButton);
    if (c) c->title = FromCFString(title);
    return Finish(c, out);
}

// The common body of the check box and radio button calls. Auto-toggling is recorded twice, in the
// id and in the flag, and the two have to agree. The value is brought into 0 to the mixed value,
// so a negative one becomes 0.
static OSStatus CreateToggle(WindowRef w, const Rect* bounds, CFStringRef title, SInt32 value, Boolean autoToggle,
                             bool radio, ControlRef* out) {
    if (!CheckArgs(w, bounds, out)) return paramErr;
    ControlRef c = radio ? MakeControl(w, bounds, autoToggle ? kControlRadioButtonAutoToggleProc : kControlRadioButtonProc,
                                       ControlType::RadioButton, kControlKindRadioButton)
                         : MakeControl(w, bounds, autoToggle ? kControlCheckBoxAutoToggleProc : kControlCheckBoxProc,
                                       ControlType::CheckBox, kControlKindCheckBox);
    if (c) {
        c->title = FromCFString(title);
        c->maximum = kControlCheckBoxMixedValue;
        c->value = std::clamp<SInt32>(value, 0, kControlCheckBoxMixedValue);
        c->autoToggle = autoToggle;
    }
    return Finish(c, out);
}

OSStatus CreateCheckBoxControl(WindowRef w, const Rect* bounds, CFStringRef title, SInt32 value, Boolean autoToggle,
                               ControlRef* out) {
    return CreateToggle(w, bounds, title, value, autoToggle, false, out);
}

OSStatus CreateRadioButtonControl(WindowRef w, const Rect* bounds, CFStringRef title, SInt32 value,
                                  Boolean autoToggle, ControlRef* out) {
    return CreateToggle(w, bounds, title, value, autoToggle, true, out);
}

OSStatus CreateScrollBarControl(WindowRef w, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                                SInt32 viewSize, Boolean live, ControlActionUPP liveProc, ControlRef* out) {
    if (!CheckArgs(w, bounds, out)) return paramErr;
    ControlRef c = MakeControl(w, bounds, live ? kControlScrollBarLiveProc : kControlScrollBarProc,
                               ControlType::ScrollBar, kControlKindScrollBar);
    if (c) {
        // The maximum is settled before the value is clamped, since std::clamp must not get an
        // upper bound below the lower. A negative view size counts as 0.
        c->minimum = minimum;
        c->maximum = std::max(minimum, maximum);
        c->value = std::clamp(value, c->minimum, c->maximum);
        c->viewSize = std::max<SInt32>(0, viewSize);
        c->liveTracking = live;
        c->action = liveProc;
    }
    return Finish(c, out);
}

OSStatus CreatePopupButtonControl(WindowRef w, const Rect* bounds, CFStringRef title, SInt16 menuID,
                                  Boolean variableWidth, SInt16 titleWidth, SInt16 titleJustification,
                                  Style titleStyle, ControlRef* out) {
    if (!CheckArgs(w, bounds, out)) return paramErr;
    ControlRef c = MakeControl(w, bounds, kControlPopupButtonProc, ControlType::PopupButton, kControlKindPopupButton);
    if (c) {
        c->title = FromCFString(title);
        c->variableWidth = variableWidth;
        // -1: as wide as the title needs.
        if (titleWidth < 0) {
            // Measured with the control's own font, hence the port and ApplyFont, and 6 more
            // pixels are added: a title 50 wide gets 56. An empty title takes no room at all. The
            // width is in place before the control is drawn.
            ControlPort port(c);
            ApplyFont(c);
            titleWidth = SInt16(c->title.empty() ? 0 : TextWidth(c->title.data(), 0, short(c->title.size())) + 6);
        }
        c->titleWidth = titleWidth;
        c->titleJust = titleJustification;
        c->titleStyle = titleStyle;
        // The id -12345 makes a popup without a menu (one is given later by its data).
        if (menuID != -12345) AttachMenuByID(c, menuID);
        // Starts on the first item. Without a menu, or with an empty one, SetPopupRange turns this
        // into 0.
        c->value = 1;
        SetPopupRange(c);
    }
    return Finish(c, out);
}

OSStatus CreateSliderControl(WindowRef w, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                             ControlSliderOrientation orientation, UInt16 numTickMarks, Boolean live,
                             ControlActionUPP liveProc, ControlRef* out) {
    if (!CheckArgs(w, bounds, out)) return paramErr;
    ControlRef c = MakeControl(w, bounds, kControlSliderProc, ControlType::Slider, kControlKindSlider);
    if (c) {
        c->minimum = minimum;
        c->maximum = std::max(minimum, maximum);
        c->value = std::clamp(value, c->minimum, c->maximum);
        c->orientation = orientation;
        // The number of tick marks is taken as given, while NewControl has no such parameter and
        // derives it from the range.
        c->tickMarks = numTickMarks;
        c->liveTracking = live;
        c->action = liveProc;
    }
    return Finish(c, out);
}

OSStatus CreateProgressBarControl(WindowRef w, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                                  Boolean indeterminate, ControlRef* out) {
    if (!CheckArgs(w, bounds, out)) return paramErr;
    ControlRef c = MakeControl(w, bounds, kControlProgressBarProc, ControlType::ProgressBar, kControlKindProgressBar);
    if (c) {
        c->minimum = minimum;
        c->maximum = std::max(minimum, maximum);
        c->value = std::clamp(value, c->minimum, c->maximum);
        // The value and range are kept even for an indeterminate bar, so they are there when
        // SetControlData switches that state off.
        c->indeterminate = indeterminate;
    }
    return Finish(c, out);
}

// The common body of the two edit text calls, which differ only in the kind that GetControlKind
// reports.
static OSStatus CreateEdit(WindowRef w, const Rect* bounds, CFStringRef text, Boolean isPassword,
                           const ControlFontStyleRec* style, bool unicode, ControlRef* out) {
    if (!CheckArgs(w, bounds, out)) return paramErr;
    ControlRef c = MakeControl(w, bounds, isPassword ? kControlEditTextPasswordProc : kControlEditTextProc,
                               ControlType::EditText, unicode ? kControlKindEditUnicodeText : kControlKindEditText);
    if (c) {
        // The style has to be in place before MakeEditText, which reads the font and justification
        // from it.
        if (style) c->font = *style;
        c->password = isPassword;
        MakeEditText(c, FromCFString(text));
        // The record is already linked under the root, so it must be released and not just
        // dropped. It has not been drawn, so there is nothing to erase, and out still holds the
        // null from CheckArgs.
        if (!c->te) {
            ReleaseControl(c);
            return memFullErr;
        }
        // Text beyond Mac Roman is kept beside the converted bytes, so that it can be drawn and
        // handed back as a CFString. A password is left out, since its field shows only bullets.
        if (!isPassword) {
            c->givenUtf8 = Utf8BeyondMacRoman(text);
            pv::ui::detail::TESetGivenUtf8(c->te, c->givenUtf8);
        }
    }
    return Finish(c, out);
}

OSStatus CreateEditTextControl(WindowRef w, const Rect* bounds, CFStringRef text, Boolean isPassword,
                               Boolean useInlineInputMethod, const ControlFontStyleRec* style, ControlRef* out) {
    (void)useInlineInputMethod;  // no input methods here
    return CreateEdit(w, bounds, text, isPassword, style, false, out);
}

OSStatus CreateEditUnicodeTextControl(WindowRef w, const Rect* bounds, CFStringRef text, Boolean isPassword,
                                      const ControlFontStyleRec* style, ControlRef* out) {
    return CreateEdit(w, bounds, text, isPassword, style, true, out);
}

OSStatus CreateStaticTextControl(WindowRef w, const Rect* bounds, CFStringRef text, const ControlFontStyleRec* style,
                                 ControlRef* out) {
    if (!CheckArgs(w, bounds, out)) return paramErr;
    ControlRef c = MakeControl(w, bounds, kControlStaticTextProc, ControlType::StaticText, kControlKindStaticText);
    if (c) {
        if (style) c->font = *style;
        // Two forms are kept: the Mac Roman bytes answer the text tag, and the UTF-8, filled only
        // when those bytes would lose something, answers the CFString tag.
        c->title = FromCFString(text);
        c->titleUtf8 = Utf8BeyondMacRoman(text);
    }
    return Finish(c, out);
}

OSStatus CreateUserPaneControl(WindowRef w, const Rect* bounds, UInt32 features, ControlRef* out) {
    if (!CheckArgs(w, bounds, out)) return paramErr;
    ControlRef c = MakeControl(w, bounds, kControlUserPaneProc, ControlType::UserPane, kControlKindUserPane);
    if (c) c->features = features;
    return Finish(c, out);
}

OSStatus CreateListBoxControl(WindowRef w, const Rect* bounds, Boolean autoSize, SInt16 numRows, SInt16 numColumns,
                              Boolean horizScroll, Boolean vertScroll, SInt16 cellHeight, SInt16 cellWidth,
                              Boolean hasGrowSpace, const ListDefSpec* listDef, ControlRef* out) {
    if (!CheckArgs(w, bounds, out)) return paramErr;
    ControlRef c = MakeControl(w, bounds, autoSize ? kControlListBoxAutoSizeProc : kControlListBoxProc,
                               ControlType::ListBox, kControlKindListBox);
    if (c) {
        // Rows, columns and sizes go through MakeListBox, so zero or negative ones follow its
        // rules. If no list results, the linked but undrawn record is released again and out stays
        // null.
        MakeListBox(c, numRows, numColumns, horizScroll, vertScroll, cellHeight, cellWidth, hasGrowSpace, listDef);
        if (!c->list) {
            ReleaseControl(c);
            return memFullErr;
        }
    }
    return Finish(c, out);
}

OSStatus CreateGroupBoxControl(WindowRef w, const Rect* bounds, CFStringRef title, Boolean primary, ControlRef* out) {
    if (!CheckArgs(w, bounds, out)) return paramErr;
    ControlRef c = MakeControl(w, bounds, primary ? kControlGroupBoxTextTitleProc : kControlGroupBoxSecondaryTextTitleProc,
                               ControlType::GroupBox, kControlKindGroupBox);
    if (c) {
        c->title = FromCFString(title);
        c->primary = primary;
    }
    return Finish(c, out);
}

OSStatus CreateSeparatorControl(WindowRef w, const Rect* bounds, ControlRef* out) {
    if (!CheckArgs(w, bounds, out)) return paramErr;
    return Finish(MakeControl(w, bounds, kControlSeparatorLineProc, ControlType::Separator, kControlKindSeparator), out);
}

OSStatus CreateIconControl(WindowRef w, const Rect* bounds, const ControlButtonContentInfo* icon, Boolean dontTrack,
                           ControlRef* out) {
    // CheckArgs comes first so that out is cleared even when it is the icon that is missing.
    if (!CheckArgs(w, bounds, out) || !icon) return paramErr;
    ControlRef c = MakeControl(w, bounds, dontTrack ? kControlIconNoTrackProc : kControlIconProc, ControlType::Icon,
                               kControlKindIcon);
    if (c) {
        c->content = *icon;
        c->dontTrack = dontTrack;
    }
    return Finish(c, out);
}

// ---- Disposal

void DisposeControl(ControlRef c) {
    if (!ValidControl(c)) return;
    // Erasing needs the bounds and the place in the tree, so it comes before the release. The root
    // is skipped, as its bounds span nearly the whole coordinate plane. Embedded controls go with
    // the control, so a caller must drop its references to them too.
    if (c->type != ControlType::Root && EffectivelyVisible(c)) EraseAndInvalidate(c);
    ReleaseControl(c);
}

void KillControls(WindowRef w) {
    WindowControls* wc = ControlsOf(w, false);
    if (!wc || !wc->root) return;
    // Going over the top-level controls is enough for erasing, because embedded ones are released
    // along with them. The loop runs over a copy of the child list.
    for (ControlRef c : std::vector<ControlRef>(wc->root->children))
        if (ValidControl(c) && c->visible) EraseAndInvalidate(c);
    // The root goes as well, so a root reference fetched earlier is no longer valid. The next
    // control made in the window brings a new root.
    ReleaseControl(wc->root);
}

Boolean IsValidControlHandle(ControlRef c) { return ValidControl(c); }

// ---- Embedding

OSErr CreateRootControl(WindowRef w, ControlRef* out) {
    if (out) *out = nullptr;
    if (!Valid(w)) return errInvalidWindowRef;
    WindowControls* wc = ControlsOf(w, true);
    // The existing root is handed out together with the error, so a caller may carry on with it.
    // This happens whenever a control was made before this call, because MakeControl has then
    // already made the root.
    if (wc->root) {
        if (out) *out = wc->root;
        return errRootAlreadyExists;
    }
    ControlRef root = EnsureRoot(w);
    if (out) *out = root;
    return root ? noErr : OSErr(memFullErr);
}

OSErr GetRootControl(WindowRef w, ControlRef* out) {
    if (out) *out = nullptr;
    if (!Valid(w)) return errInvalidWindowRef;
    // Looks without creating: a window that has had no controls answers errNoRootControl and stays
    // as it was.
    WindowControls* wc = ControlsOf(w, false);
    if (!wc || !wc->root) return errNoRootControl;
    if (out) *out = wc->root;
    return noErr;
}

OSErr EmbedControl(ControlRef c, ControlRef container) {
    if (!ValidControl(c) || !ValidControl(container)) return controlHandleInvalidErr;
    if (c->type == ControlType::Root) return errCantEmbedRoot;
    if (c->owner != container->owner) return paramErr;
    // Climbs from the container to the root looking for c. A control embedded in its own
    // descendant would close a ring, and the climbs along parent would no longer end. If A holds
    // B, embedding A into B is caught at the second step; c == container is caught at the first.
    for (ControlRef p = container; p; p = p->parent)
        if (p == c) return errCantEmbedIntoSelf;
    // Nothing to do, and the control also keeps its place among its siblings.
    if (c->parent == container) return noErr;
    // A control must be in exactly one child list, so it leaves the old one before it joins the
    // new one at the end. Its bounds are not changed, as they do not depend on the parent.
    if (c->parent) {
        auto& sib = c->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), c), sib.end());
    }
    c->parent = container;
    container->children.push_back(c);
    return noErr;
}

OSErr AutoEmbedControl(ControlRef c, WindowRef w) {
    if (!ValidControl(c) || c->owner != w) return paramErr;
    ControlRef root = EnsureRoot(w);
    // The innermost container (group box, user pane that embeds, placard) holding the bounds.
    ControlRef best = root;
    std::vector<ControlRef> all;
    CollectControls(root, &all);
    // A later match replaces an earlier one. Parents come before their children in the list, so a
    // pane inside a group box wins over the box when both hold the bounds; between siblings the
    // later one wins.
    for (ControlRef k : all) {
        if (k == c) continue;
        bool inside = false;
        // Skips everything inside c, since EmbedControl would refuse a container that is a
        // descendant of c.
        for (ControlRef p = k; p; p = p->parent)
            if (p == c) inside = true;
        if (inside) continue;
        const bool embedder = k->type == ControlType::GroupBox || k->type == ControlType::Placard ||
                              (k->type == ControlType::UserPane && (k->features & kControlSupportsEmbedding));
        // The bounds lie wholly inside k exactly when their intersection with k is the bounds
        // themselves. A control that sticks out on one side does not match.
        Rect both;
        SectRect(&k->bounds, &c->bounds, &both);
        if (embedder && EqualRect(&both, &c->bounds)) best = k;
    }
    return EmbedControl(c, best);
}

OSErr GetSuperControl(ControlRef c, ControlRef* parent) {
    if (parent) *parent = nullptr;
    if (!ValidControl(c) || !parent) return paramErr;
    // Only the root has no parent.
    if (!c->parent) return errNoRootControl;
    *parent = c->parent;
    return noErr;
}

OSErr CountSubControls(ControlRef c, UInt16* n) {
    if (n) *n = 0;
    if (!ValidControl(c) || !n) return paramErr;
    *n = UInt16(c->children.size());
    return noErr;
}

OSErr GetIndexedSubControl(ControlRef c, UInt16 index, ControlRef* out) {
    if (out) *out = nullptr;
    if (!ValidControl(c) || !out) return paramErr;
    // The index counts from 1. Both 0 and a number past the last child give errInvalidPartCode.
    if (index < 1 || index > c->children.size()) return errInvalidPartCode;
    *out = c->children[index - 1];
    return noErr;
}

OSStatus SetControlID(ControlRef c, const ControlID* id) {
    if (!ValidControl(c) || !id) return paramErr;
    c->id = *id;
    return noErr;
}

OSStatus GetControlID(ControlRef c, ControlID* id) {
    if (!ValidControl(c) || !id) return paramErr;
    *id = c->id;
    return noErr;
}

OSStatus GetControlByID(WindowRef w, const ControlID* id, ControlRef* out) {
    if (out) *out = nullptr;
    if (!id || !out) return paramErr;
    WindowControls* wc = ControlsOf(w, false);
    if (!wc || !wc->root) return errItemNotControl;
    std::vector<ControlRef> all;
    // Signature and number must both match. If several controls share an id, the first in tree
    // order is found, so a container is met before its contents. The root is not among those
    // searched. An invalid window gives the same error as an unknown id.
    CollectControls(wc->root, &all);
    for (ControlRef c : all)
        if (c->id.signature == id->signature && c->id.id == id->id) {
            *out = c;
            return noErr;
        }
    return errItemNotControl;
}

OSStatus SetControlCommandID(ControlRef c, UInt32 commandID) {
    if (!ValidControl(c)) return paramErr;
    c->command = commandID;
    return noErr;
}

OSStatus GetControlCommandID(ControlRef c, UInt32* commandID) {
    if (!ValidControl(c) || !commandID) return paramErr;
    *commandID = c->command;
    return noErr;
}

// ---- State

void HiliteControl(ControlRef c, ControlPartCode state) {
    if (!ValidControl(c)) return;
    // The reported state is compared before and after, so a control inside an inactive container
    // changes its own flags without being drawn again.
    const UInt16 before = GetControlHilite(c);
    // Only the low byte counts, so -1 and 255 are the same state.
    const UInt8 s = UInt8(state);
    if (s == kControlInactivePart) {
        c->active = false;
    } else if (s == kControlDisabledPart) {
        c->enabled = false;
    } else {
        // Any other state, 0 included, switches the control back on in both respects, so
        // HiliteControl(c, 0) undoes an inactive as well as a disabled state.
        c->active = true;
        c->enabled = true;
        c->hilitePart = s;
    }
    if (GetControlHilite(c) != before) {
        // The text record is active only while the field is active and also holds the window's
        // focus. Otherwise a second insertion point would show.
        if (c->te) (EffectivelyActive(c) && c->owner->controls && c->owner->controls->focus == c) ? TEActivate(c->te)
                                                                                                  : TEDeactivate(c->te);
        if (c->list) LActivate(EffectivelyActive(c) && EffectivelyEnabled(c), c->list);
        Redraw(c);
    }
}

UInt16 GetControlHilite(ControlRef c) {
    if (!ValidControl(c)) return 0;
    // Inactive and disabled read the same here, whether the cause is the control itself or a
    // container.
    if (!EffectivelyActive(c) || !EffectivelyEnabled(c)) return kControlInactivePart;
    return UInt16(c->hilitePart);
}

static void ChangeActive(ControlRef c, bool active) {
    // Effective states are compared, so inside an inactive container only the flag is stored, and
    // it takes effect when the container is activated.
    const bool before = EffectivelyActive(c);
    c->active = active;
    if (active) c->hilitePart = 0;
    if (EffectivelyActive(c) == before) return;
    // The controls inside may have changed state along with this one, so each is worked out again.
    // One whose own flag is off stays inactive when its container comes back.
    std::vector<ControlRef> affected{c};
    CollectControls(c, &affected);
    for (ControlRef k : affected) {
        const bool now = EffectivelyActive(k);
        // The activate procedure is called for the control and everything inside it, with the
        // state that now holds for each. It runs before the redraw.
        if (k->activateProc) k->activateProc(k, now);
        if (k->te) {
            const bool focused = k->owner->controls && k->owner->controls->focus == k;
            (now && focused) ? TEActivate(k->te) : TEDeactivate(k->te);
        }
        if (k->list) LActivate(now, k->list);
    }
    Redraw(c);
}

OSErr ActivateControl(ControlRef c) {
    if (!ValidControl(c)) return paramErr;
    ChangeActive(c, true);
    return noErr;
}

OSErr DeactivateControl(ControlRef c) {
    if (!ValidControl(c)) return paramErr;
    ChangeActive(c, false);
    return noErr;
}

Boolean IsControlActive(ControlRef c) { return ValidControl(c) && EffectivelyActive(c); }

// Takes the keyboard focus away when it lies on c or inside it.
static void LoseFocusWithin(ControlRef c) {
    // Climbs from the focused control, so the focus is found on c itself or at any depth inside
    // it. Hiding and disabling both use this, because keys must not go to a control that cannot
    // take them.
    WindowControls* wc = c->owner->controls;
    if (wc && wc->focus)
        for (ControlRef p = wc->focus; p; p = p->parent)
            if (p == c) {
                MoveFocus(c->owner, nullptr, kControlFocusNoPart, false);
                break;
            }
}

static void ChangeEnabled(ControlRef c, bool enabled) {
    // Works like ChangeActive: nothing further happens if the effective state stays the same
    // because a container is disabled. No activate procedure is called here.
    const bool before = EffectivelyEnabled(c);
    c->enabled = enabled;
    if (enabled) c->hilitePart = 0;
    if (EffectivelyEnabled(c) == before) return;
    if (!enabled) LoseFocusWithin(c);  // a disabled control gives up the keyboard focus
    // Lists inside are brought in line too, and are active only when both climbs say yes.
    std::vector<ControlRef> affected{c};
    CollectControls(c, &affected);
    for (ControlRef k : affected)
        if (k->list) LActivate(EffectivelyEnabled(k) && EffectivelyActive(k), k->list);
    Redraw(c);
}

OSStatus EnableControl(ControlRef c) {
    if (!ValidControl(c)) return paramErr;
    ChangeEnabled(c, true);
    return noErr;
}

OSStatus DisableControl(ControlRef c) {
    if (!ValidControl(c)) return paramErr;
    ChangeEnabled(c, false);
    return noErr;
}

Boolean IsControlEnabled(ControlRef c) { return ValidControl(c) && EffectivelyEnabled(c); }

OSErr SetControlVisibility(ControlRef c, Boolean isVisible, Boolean doDraw) {
    if (!ValidControl(c)) return paramErr;
    if (c->visible == isVisible) return noErr;
    // Asked before the flag changes: a control under a hidden ancestor is not on the screen, so
    // there is nothing to erase.
    const bool wasShown = EffectivelyVisible(c);
    if (!isVisible && wasShown && doDraw) EraseAndInvalidate(c);
    c->visible = isVisible;
    // The focus is given up even when doDraw is false, since a hidden control must not go on
    // receiving keys.
    if (!isVisible) LoseFocusWithin(c);
    // Showing sets only the control's own flag. Under a hidden ancestor nothing is drawn until
    // that ancestor is shown.
    if (isVisible && EffectivelyVisible(c) && doDraw) DrawControlTree(c);
    return noErr;
}

void ShowControl(ControlRef c) { SetControlVisibility(c, true, true); }
void HideControl(ControlRef c) { SetControlVisibility(c, false, true); }
Boolean IsControlVisible(ControlRef c) { return ValidControl(c) && EffectivelyVisible(c); }

// ---- Position

namespace {

// Bounds are not relative to the container, so moving one means shifting everything inside it by
// the same amount, along with the rectangles that the text record and the list keep for
// themselves.
void OffsetTree(ControlRef c, short dh, short dv) {
    OffsetRect(&c->bounds, dh, dv);
    if (c->te) {
        OffsetRect(&(**c->te).destRect, dh, dv);
        OffsetRect(&(**c->te).viewRect, dh, dv);
        // The rectangles were changed directly, so TextEdit has to work out its lines again.
        TECalText(c->te);
    }
    if (c->list) {
        Rect view;
        GetListViewBounds(c->list, &view);
        OffsetRect(&view, dh, dv);
        SetListViewBounds(c->list, &view);
    }
    for (ControlRef child : c->children) OffsetTree(child, dh, dv);
}

void ChangeBounds(ControlRef c, const Rect& r) {
    // Leaves at once when nothing changes, which spares an erase and a redraw.
    if (EqualRect(&r, &c->bounds)) return;
    const bool shown = EffectivelyVisible(c);
    // The old place must be erased while c->bounds still describes it.
    if (shown) EraseAndInvalidate(c);
    // Only the shift of the top left corner is passed on to the contents: a change from 10, 10 to
    // 30, 15 moves them 20 across and 5 down. A change of size alone leaves them where they are.
    const short dh = short(r.left - c->bounds.left), dv = short(r.top - c->bounds.top);
    if (dh || dv) OffsetTree(c, dh, dv);
    // OffsetTree has already moved the bounds; this brings in the new right and bottom edges as
    // well.
    c->bounds = r;
    if (c->te) {
        const Rect t = EditTextRect(r);
        (**c->te).destRect = t;
        (**c->te).viewRect = t;
        TECalText(c->te);
    }
    if (c->list) {
        // The bars the list really has decide how much of the box is left for the cells.
        // OffsetTree has already moved the list, so only its size is set here.
        const bool v = ValidControl((**c->list).vScroll), h = ValidControl((**c->list).hScroll);
        const Rect view = ListViewRect(c, v, h);
        LSize(short(view.right - view.left), short(view.bottom - view.top), c->list);
    }
    if (shown) DrawControlTree(c);
}

}  // namespace

// Shifts the rectangle as a whole, so width and height stay the same.
void MoveControl(ControlRef c, SInt16 h, SInt16 v) {
    if (!ValidControl(c)) return;
    Rect r = c->bounds;
    OffsetRect(&r, short(h - r.left), short(v - r.top));
    ChangeBounds(c, r);
}

void SizeControl(ControlRef c, SInt16 w, SInt16 h) {
    if (!ValidControl(c)) return;
    Rect r = c->bounds;
    // A negative width or height counts as 0. The top left corner stays, so controls inside do not
    // move.
    r.right = short(r.left + std::max<SInt16>(0, w));
    r.bottom = short(r.top + std::max<SInt16>(0, h));
    ChangeBounds(c, r);
}

// An invalid control gives an empty rectangle, so the caller's record is filled whenever there is
// one.
Rect* GetControlBounds(ControlRef c, Rect* bounds) {
    if (!bounds) return nullptr;
    *bounds = ValidControl(c) ? c->bounds : Rect{};
    return bounds;
}

void SetControlBounds(ControlRef c, const Rect* bounds) {
    if (!ValidControl(c) || !bounds) return;
    ChangeBounds(c, *bounds);
}

// ---- Values

SInt16 GetControlValue(ControlRef c) { return ValidControl(c) ? Clamp16(c->value) : 0; }
// The 16-bit setters go through the 32-bit ones and so follow the same limits; the getters clamp
// what does not fit.
void SetControlValue(ControlRef c, SInt16 v) { SetControl32BitValue(c, v); }
SInt16 GetControlMinimum(ControlRef c) { return ValidControl(c) ? Clamp16(c->minimum) : 0; }
void SetControlMinimum(ControlRef c, SInt16 v) { SetControl32BitMinimum(c, v); }
SInt16 GetControlMaximum(ControlRef c) { return ValidControl(c) ? Clamp16(c->maximum) : 0; }
void SetControlMaximum(ControlRef c, SInt16 v) { SetControl32BitMaximum(c, v); }

SInt32 GetControl32BitValue(ControlRef c) { return ValidControl(c) ? c->value : 0; }

void SetControl32BitValue(ControlRef c, SInt32 v) {
    if (!ValidControl(c)) return;
    SetValueInternal(c, v, true);
}

SInt32 GetControl32BitMinimum(ControlRef c) { return ValidControl(c) ? c->minimum : 0; }

// The order matters when both ends rise. Going from 0..10 to 20..30 with the minimum first, 20 is
// cut to 10, and the range ends as 10..30. The maximum has to be set first.
void SetControl32BitMinimum(ControlRef c, SInt32 v) {
    if (!ValidControl(c)) return;
    // A minimum above the maximum is taken as the maximum.
    c->minimum = std::min(v, c->maximum);
    // The value moves with the new end, so it stays inside the range.
    if (c->value < c->minimum) c->value = c->minimum;
    Redraw(c);
}

SInt32 GetControl32BitMaximum(ControlRef c) { return ValidControl(c) ? c->maximum : 0; }

// When both ends fall the minimum has to be set first. Going from 20..30 to 0..10 with the maximum
// first, 10 is lifted to 20, and the range ends as 0..20.
void SetControl32BitMaximum(ControlRef c, SInt32 v) {
    if (!ValidControl(c)) return;
    // A maximum below the minimum is taken as the minimum.
    c->maximum = std::max(v, c->minimum);
    if (c->value > c->maximum) c->value = c->maximum;
    Redraw(c);
}

SInt32 GetControlViewSize(ControlRef c) { return ValidControl(c) ? c->viewSize : 0; }

void SetControlViewSize(ControlRef c, SInt32 viewSize) {
    if (!ValidControl(c)) return;
    c->viewSize = std::max<SInt32>(0, viewSize);
    Redraw(c);
}

// ---- Title

namespace {

// An edit text has no title, so its text is replaced instead. The way through SetControlData keeps
// bullets, clear text and insertion point in step.
void SetTitleBytes(ControlRef c, std::string text) {
    if (c->type == ControlType::EditText) {
        SetControlData(c, kControlEntireControl, kControlEditTextTextTag, Size(text.size()), text.data());
        return;
    }
    c->title = std::move(text);
    Redraw(c);
}

// For an edit text the size is asked first and the bytes after that. The text tag is used, so a
// password comes back as bullets and not in clear.
std::string TitleBytes(ControlRef c) {
    if (c->type == ControlType::EditText) {
        Size n = 0;
        GetControlDataSize(c, kControlEntireControl, kControlEditTextTextTag, &n);
        std::string s(size_t(n), '\0');
        GetControlData(c, kControlEntireControl, kControlEditTextTextTag, n, s.data(), &n);
        s.resize(size_t(std::max<Size>(0, n)));
        return s;
    }
    return c->title;
}

}  // namespace

void GetControlTitle(ControlRef c, StringPtr title) {
    if (!title) return;
    title[0] = 0;
    if (!ValidControl(c)) return;
    const std::string s = TitleBytes(c);
    // A Pascal string holds at most 255 characters, so a longer text is cut without an error.
    const size_t n = std::min<size_t>(255, s.size());
    title[0] = UInt8(n);
    std::memcpy(title + 1, s.data(), n);
}

void SetControlTitle(ControlRef c, ConstStr255Param title) {
    if (!ValidControl(c)) return;
    SetTitleBytes(c, FromPascal(title));
}

OSStatus SetControlTitleWithCFString(ControlRef c, CFStringRef title) {
    if (!ValidControl(c)) return paramErr;
    SetTitleBytes(c, FromCFString(title));
    return noErr;
}

OSStatus CopyControlTitleAsCFString(ControlRef c, CFStringRef* out) {
    if (out) *out = nullptr;
    // On success the caller owns the new string and must release it.
    if (!ValidControl(c) || !out) return paramErr;
    *out = ToCFString(TitleBytes(c));
    return *out ? noErr : OSStatus(memFullErr);
}

// ---- Control data

namespace {

// Copies a fixed-size value out; errDataSizeMismatch when the buffer is too small.
template <typename T>
OSErr GetFixed(const T& value, Size bufferSize, void* buffer, Size* actual) {
    // The size is reported even without a buffer, and that is how GetControlDataSize gets its
    // answer. A buffer larger than needed is accepted.
    if (actual) *actual = Size(sizeof(T));
    if (!buffer) return noErr;
    if (bufferSize < Size(sizeof(T))) return errDataSizeMismatch;
    std::memcpy(buffer, &value, sizeof(T));
    return noErr;
}

// The size has to match exactly, unlike in GetFixed. On a mismatch the target keeps its old
// content, so callers act only after noErr.
template <typename T>
OSErr SetFixed(T* value, Size size, const void* data) {
    if (!data || size != Size(sizeof(T))) return errDataSizeMismatch;
    std::memcpy(value, data, sizeof(T));
    return noErr;
}

// A short buffer is filled as far as it goes and is no error, while actual gives the full length:
// 10 bytes of text and a buffer of 4 copy 4 and report 10.
OSErr GetBytes(const std::string& s, Size bufferSize, void* buffer, Size* actual) {
    if (actual) *actual = Size(s.size());
    if (buffer && bufferSize > 0) std::memcpy(buffer, s.data(), size_t(std::min<Size>(bufferSize, Size(s.size()))));
    return noErr;
}

std::string EditTextBytes(ControlRef c) {
    // Bullets are made from the length of the clear text, so the clear text does not leave by this
    // way.
    if (c->password) return std::string(c->clearText.size(), char(0xA5));
    if (!c->te) return {};
    TEPtr te = *c->te;
    // The text handle has no closing zero, so its length must come from teLength.
    if (!te->hText || !*te->hText || te->teLength <= 0) return {};
    return std::string(*te->hText, size_t(te->teLength));
}

// The text as typed, also for a password. The password tag and the CFString tag answer with it.
std::string EditTextClear(ControlRef c) { return c->password ? c->clearText : EditTextBytes(c); }

// The edit text was given as `utf8` (empty: as Mac Roman): it is kept, and
// the field draws it, character for byte.
void SetGivenUtf8(ControlRef c, std::string utf8) {
    c->givenUtf8 = std::move(utf8);
    if (c->te) pv::ui::detail::TESetGivenUtf8(c->te, c->givenUtf8);
}

void ReplaceEditText(ControlRef c, const std::string& text) {
    if (!c->te) return;
    // The kept UTF-8 belongs to the old text and is dropped first. The CFString setter stores the
    // new one after this call.
    SetGivenUtf8(c, {});
    ControlPort port(c);
    const std::string shown = c->password ? std::string(text.size(), char(0xA5)) : text;
    if (c->password) c->clearText = text;
    // TextEdit holds at most 32767 bytes.
    const long n = long(std::min<size_t>(shown.size(), 32767));
    // The clear text is cut to the same length as the bullets. Otherwise an offset in the field
    // would no longer name the same character in clearText.
    if (c->password && c->clearText.size() > size_t(n)) c->clearText.resize(size_t(n));
    TESetText(shown.data(), n, c->te);
    TESetSelect(n, n, c->te);
    Redraw(c);
}

void SetDefaultFlag(ControlRef c, bool on) {
    if (c->isDefault == on) return;
    if (!on && EffectivelyVisible(c)) {
        // The outline lies around the button: erase it with the button.
        ControlPort port(c);
        // The outline reaches 4 pixels beyond the bounds on each side, so a button at {10, 10, 30,
        // 80} has {6, 6, 34, 84} erased.
        Rect ring = c->bounds;
        InsetRect(&ring, -4, -4);
        EraseRect(&ring);
        InvalWindowRect(c->owner, &ring);
    }
    c->isDefault = on;
    Redraw(c);
}

void SetIconContent(ControlRef c, const ControlButtonContentInfo& info) {
    // An icon owned by the control belongs to the former content, so it is disposed before the new
    // content is stored.
    if (c->ownedIcon) {
        DisposeCIcon(c->ownedIcon);
        c->ownedIcon = nullptr;
    }
    c->content = info;
    Redraw(c);
}

}  // namespace

OSErr GetControlData(ControlRef c, ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actual) {
    (void)part;
    if (actual) *actual = 0;
    if (!ValidControl(c)) return controlHandleInvalidErr;
    // The font style is answered for every type, so it is tested before the switch. A tag that the
    // type does not know falls through to errDataNotSupported, with actual left at 0.
    if (tag == kControlFontStyleTag) return GetFixed(c->font, bufferSize, buffer, actual);
    switch (c->type) {
    case ControlType::PushButton:
        if (tag == kControlPushButtonDefaultTag) return GetFixed(Boolean(c->isDefault), bufferSize, buffer, actual);
        if (tag == kControlPushButtonCancelTag) return GetFixed(Boolean(c->isCancel), bufferSize, buffer, actual);
        break;
    case ControlType::EditText:
        if (tag == kControlEditTextTextTag) return GetBytes(EditTextBytes(c), bufferSize, buffer, actual);
        if (tag == kControlEditTextPasswordTag) return GetBytes(EditTextClear(c), bufferSize, buffer, actual);
        // Gives out the handle itself. The control stays its owner, so the caller must not dispose
        // it.
        if (tag == kControlEditTextTEHandleTag) return GetFixed(c->te, bufferSize, buffer, actual);
        if (tag == kControlEditTextLockedTag) return GetFixed(Boolean(c->locked), bufferSize, buffer, actual);
        if (tag == kControlEditTextKeyFilterTag) return GetFixed(c->keyFilter, bufferSize, buffer, actual);
        if (tag == kControlEditTextSelectionTag) {
            ControlEditTextSelectionRec sel;
            if (c->te) {
                sel.selStart = (**c->te).selStart;
                sel.selEnd = (**c->te).selEnd;
            }
            return GetFixed(sel, bufferSize, buffer, actual);
        }
        if (tag == kControlEditTextCFStringTag) {
            // A password is returned in clear and from Mac Roman. Other text goes through the kept
            // UTF-8 when there is some, together with the field's present bytes, because the user
            // may have edited it since.
            const std::string text = EditTextClear(c);
            CFStringRef s = c->givenUtf8.empty() || c->password
                                ? ToCFString(text)
                                : Utf8ToCFString(pv::text::Utf8KeepingUnshown(c->givenUtf8, text));
            if (!s) return memFullErr;
            const OSErr err = GetFixed(s, bufferSize, buffer, actual);
            // The new reference passes to the caller only if it was really copied into a buffer.
            // When only the size is asked, or the buffer is too small, it is released here.
            if (err != noErr || !buffer) CFRelease(s);
            return err;
        }
        break;
    case ControlType::StaticText:
        if (tag == kControlStaticTextTextTag) return GetBytes(c->title, bufferSize, buffer, actual);
        if (tag == kControlStaticTextCFStringTag) {
            CFStringRef s = c->titleUtf8.empty()
                                ? ToCFString(c->title)
                                : CFStringCreateWithBytes(kCFAllocatorDefault,
                                                          reinterpret_cast<const UInt8*>(c->titleUtf8.data()),
                                                          CFIndex(c->titleUtf8.size()), kCFStringEncodingUTF8, false);
            if (!s) return memFullErr;
            const OSErr err = GetFixed(s, bufferSize, buffer, actual);
            // The same ownership rule as for the edit text: without a successful copy nobody else
            // could release the string.
            if (err != noErr || !buffer) CFRelease(s);
            return err;
        }
        if (tag == kControlStaticTextTextHeightTag) {
            ControlPort port(c);
            ApplyFont(c);
            FontInfo fi;
            GetFontInfo(&fi);
            const int lineHeight = fi.ascent + fi.descent + fi.leading;
            // Lines as the box wraps them: measured word by word.
            const int width = std::max(1, c->bounds.right - c->bounds.left);
            // An empty title has no lines and so the height 0; any other starts with one. x is the
            // width already used on the current line.
            int lines = c->title.empty() ? 0 : 1, x = 0;
            size_t i = 0;
            while (i < c->title.size()) {
                if (c->title[i] == '\r') {
                    ++lines;
                    x = 0;
                    ++i;
                    continue;
                }
                // A word runs up to the next space or return and takes one space along, so the
                // space counts in its width.
                size_t j = i;
                while (j < c->title.size() && c->title[j] != ' ' && c->title[j] != '\r') ++j;
                if (j < c->title.size() && c->title[j] == ' ') ++j;
                const int wordWidth = TextWidth(c->title.data(), short(i), short(j - i));
                // Breaks only when the line already holds something, so a word wider than the box
                // gets a line to itself. In a box 100 wide, words of 60, 50 and 30 give two lines:
                // 60 + 50 is too much, 50 + 30 fits. At 16 a line the answer is 32.
                if (x > 0 && x + wordWidth > width) {
                    ++lines;
                    x = 0;
                }
                x += wordWidth;
                i = j;
            }
            return GetFixed(SInt16(lines * lineHeight), bufferSize, buffer, actual);
        }
        break;
    case ControlType::PopupButton:
        // Both tags return the same menu, and asking does not change who owns it.
        if (tag == kControlPopupButtonMenuHandleTag || tag == kControlPopupButtonOwnedMenuRefTag)
            return GetFixed(c->menu, bufferSize, buffer, actual);
        if (tag == kControlPopupButtonMenuIDTag) return GetFixed(c->menuID, bufferSize, buffer, actual);
        if (tag == kControlPopupButtonCheckCurrentTag)
            return GetFixed(Boolean(c->checkCurrent), bufferSize, buffer, actual);
        break;
    case ControlType::ProgressBar:
        if (tag == kControlProgressBarIndeterminateTag)
            return GetFixed(Boolean(c->indeterminate), bufferSize, buffer, actual);
        if (tag == kControlProgressBarAnimatingTag) return GetFixed(Boolean(c->animating), bufferSize, buffer, actual);
        break;
    case ControlType::UserPane:
        if (tag == kControlUserPaneDrawProcTag) return GetFixed(c->drawProc, bufferSize, buffer, actual);
        if (tag == kControlUserPaneHitTestProcTag) return GetFixed(c->hitTestProc, bufferSize, buffer, actual);
        if (tag == kControlUserPaneTrackingProcTag) return GetFixed(c->trackingProc, bufferSize, buffer, actual);
        if (tag == kControlUserPaneIdleProcTag) return GetFixed(c->idleProc, bufferSize, buffer, actual);
        if (tag == kControlUserPaneKeyDownProcTag) return GetFixed(c->keyDownProc, bufferSize, buffer, actual);
        if (tag == kControlUserPaneActivateProcTag) return GetFixed(c->activateProc, bufferSize, buffer, actual);
        if (tag == kControlUserPaneFocusProcTag) return GetFixed(c->focusProc, bufferSize, buffer, actual);
        break;
    case ControlType::ListBox:
        if (tag == kControlListBoxListHandleTag) return GetFixed(c->list, bufferSize, buffer, actual);
        if (tag == kControlListBoxKeyFilterTag) return GetFixed(c->keyFilter, bufferSize, buffer, actual);
        if (tag == kControlListBoxDoubleClickTag)
            return GetFixed(Boolean(c->doubleClicked), bufferSize, buffer, actual);
        break;
    case ControlType::Icon:
        if (tag == kControlIconContentTag) return GetFixed(c->content, bufferSize, buffer, actual);
        if (tag == kControlIconTransformTag) return GetFixed(c->transform, bufferSize, buffer, actual);
        break;
    case ControlType::GroupBox:
        if (tag == kControlGroupBoxTitleRectTag) {
            // The rectangle is worked out at each request and not stored, so it follows the
            // present title and bounds.
            Rect r = PartRect(c, kControlLabelPart);
            return GetFixed(r, bufferSize, buffer, actual);
        }
        break;
    case ControlType::Slider:
        if (tag == kControlSliderNumTicksTag) return GetFixed(c->tickMarks, bufferSize, buffer, actual);
        break;
    default:
        break;
    }
    return errDataNotSupported;
}

OSErr GetControlDataSize(ControlRef c, ControlPartCode part, ResType tag, Size* maxSize) {
    if (maxSize) *maxSize = 0;
    Size n = 0;
    // A control that answers with a new reference (CFString tags) is asked
    // without a buffer, so nothing is made.
    const OSErr err = GetControlData(c, part, tag, 0, nullptr, &n);
    if (err == noErr && maxSize) *maxSize = n;
    return err;
}

OSErr SetControlData(ControlRef c, ControlPartCode part, ResType tag, Size size, const void* data) {
    (void)part;
    if (!ValidControl(c)) return controlHandleInvalidErr;
    if (size < 0) return paramErr;
    if (tag == kControlFontStyleTag) {
        ControlFontStyleRec style;
        const OSErr err = SetFixed(&style, size, data);
        return err != noErr ? err : SetControlFontStyle(c, &style);
    }
    // Null data stands for an empty text. The text tags refuse null together with a size other
    // than 0 before they use this.
    const auto bytes = [&]() { return std::string(static_cast<const char*>(data), data ? size_t(size) : 0); };
    // Stays in place for a tag that the type does not handle. A known tag overwrites it with noErr
    // or with the size error from SetFixed.
    OSErr err = errDataNotSupported;
    switch (c->type) {
    case ControlType::PushButton:
        if (tag == kControlPushButtonDefaultTag) {
            Boolean on = false;
            if ((err = SetFixed(&on, size, data)) == noErr) SetDefaultFlag(c, on);
        } else if (tag == kControlPushButtonCancelTag) {
            Boolean on = false;
            if ((err = SetFixed(&on, size, data)) == noErr) c->isCancel = on;
        } else if (tag == kControlIconContentTag) {
            // An icon drawn in the middle of the button, as bevel buttons have.
            ControlButtonContentInfo info;
            if ((err = SetFixed(&info, size, data)) == noErr) SetIconContent(c, info);
        }
        break;
    case ControlType::EditText:
        if (tag == kControlEditTextTextTag || tag == kControlEditTextPasswordTag) {
            if (!data && size) return paramErr;
            ReplaceEditText(c, bytes());
            err = noErr;
        } else if (tag == kControlEditTextSelectionTag) {
            ControlEditTextSelectionRec sel;
            if ((err = SetFixed(&sel, size, data)) == noErr && c->te) {
                ControlPort port(c);
                const short len = (**c->te).teLength;
                // The ends are brought into the text and put in order: for 5 characters, a
                // selection from 9 to 2 becomes 2 to 5.
                const short a = std::clamp<short>(sel.selStart, 0, len), b = std::clamp<short>(sel.selEnd, 0, len);
                TESetSelect(std::min(a, b), std::max(a, b), c->te);
                Redraw(c);
            }
        } else if (tag == kControlEditTextLockedTag) {
            Boolean on = false;
            if ((err = SetFixed(&on, size, data)) == noErr) c->locked = on;
        } else if (tag == kControlEditTextKeyFilterTag) {
            err = SetFixed(&c->keyFilter, size, data);
        } else if (tag == kControlEditTextCFStringTag) {
            CFStringRef s = nullptr;
            if ((err = SetFixed(&s, size, data)) == noErr) {
                ReplaceEditText(c, FromCFString(s));
                // Has to come after ReplaceEditText, which clears the kept UTF-8. That call has
                // already drawn the field without it, hence the second redraw.
                SetGivenUtf8(c, Utf8BeyondMacRoman(s));
                ControlPort port(c);
                Redraw(c);
            }
        }
        break;
    case ControlType::StaticText:
        if (tag == kControlStaticTextTextTag) {
            if (!data && size) return paramErr;
            c->title = bytes();
            // The CFString tag prefers the UTF-8 form, so leaving it would hand back the previous
            // text.
            c->titleUtf8.clear();
            Redraw(c);
            err = noErr;
        } else if (tag == kControlStaticTextCFStringTag) {
            CFStringRef s = nullptr;
            if ((err = SetFixed(&s, size, data)) == noErr) {
                c->title = FromCFString(s);
                c->titleUtf8 = Utf8BeyondMacRoman(s);
                Redraw(c);
            }
        }
        break;
    case ControlType::PopupButton:
        if (tag == kControlPopupButtonMenuHandleTag || tag == kControlPopupButtonOwnedMenuRefTag) {
            MenuRef m = nullptr;
            if ((err = SetFixed(&m, size, data)) == noErr) {
                // An owned menu is disposed when another takes its place, but not when the same
                // one is set again, for example to change only who owns it.
                if (c->ownsMenu && c->menu && c->menu != m) DisposeMenu(c->menu);
                c->menu = m;
                // The tag decides the ownership: with the owned-menu tag the control disposes the
                // menu later, with the handle tag that stays with the caller.
                c->ownsMenu = tag == kControlPopupButtonOwnedMenuRefTag;
                c->menuID = m ? GetMenuID(m) : 0;
                // The new menu may have fewer items, so the range and value are fitted to it
                // before the redraw.
                SetPopupRange(c);
                Redraw(c);
            }
        } else if (tag == kControlPopupButtonMenuIDTag) {
            SInt16 id = 0;
            if ((err = SetFixed(&id, size, data)) == noErr) {
                // Must come before AttachMenuByID, which replaces the menu and clears ownsMenu;
                // after that the old menu could no longer be reached.
                if (c->ownsMenu && c->menu) DisposeMenu(c->menu);
                AttachMenuByID(c, id);
                SetPopupRange(c);
                Redraw(c);
            }
        } else if (tag == kControlPopupButtonCheckCurrentTag) {
            Boolean on = true;
            if ((err = SetFixed(&on, size, data)) == noErr) c->checkCurrent = on;
        }
        break;
    case ControlType::ProgressBar:
        if (tag == kControlProgressBarIndeterminateTag) {
            Boolean on = false;
            if ((err = SetFixed(&on, size, data)) == noErr) {
                c->indeterminate = on;
                Redraw(c);
            }
        } else if (tag == kControlProgressBarAnimatingTag) {
            Boolean on = false;
            if ((err = SetFixed(&on, size, data)) == noErr) c->animating = on;
        }
        break;
    case ControlType::UserPane:
        // The procedures are stored as they are and nothing is redrawn, so a new draw procedure
        // shows its effect the next time the pane is drawn.
        if (tag == kControlUserPaneDrawProcTag) err = SetFixed(&c->drawProc, size, data);
        else if (tag == kControlUserPaneHitTestProcTag) err = SetFixed(&c->hitTestProc, size, data);
        else if (tag == kControlUserPaneTrackingProcTag) err = SetFixed(&c->trackingProc, size, data);
        else if (tag == kControlUserPaneIdleProcTag) err = SetFixed(&c->idleProc, size, data);
        else if (tag == kControlUserPaneKeyDownProcTag) err = SetFixed(&c->keyDownProc, size, data);
        else if (tag == kControlUserPaneActivateProcTag) err = SetFixed(&c->activateProc, size, data);
        else if (tag == kControlUserPaneFocusProcTag) err = SetFixed(&c->focusProc, size, data);
        break;
    case ControlType::ListBox:
        if (tag == kControlListBoxKeyFilterTag) err = SetFixed(&c->keyFilter, size, data);
        break;
    case ControlType::Icon:
        if (tag == kControlIconContentTag) {
            ControlButtonContentInfo info;
            if ((err = SetFixed(&info, size, data)) == noErr) SetIconContent(c, info);
        } else if (tag == kControlIconTransformTag) {
            if ((err = SetFixed(&c->transform, size, data)) == noErr) Redraw(c);
        }
        break;
    case ControlType::Slider:
        if (tag == kControlSliderNumTicksTag) {
            if ((err = SetFixed(&c->tickMarks, size, data)) == noErr) Redraw(c);
        }
        break;
    default:
        break;
    }
    return err;
}

void SetControlReference(ControlRef c, SRefCon data) {
    if (ValidControl(c)) c->refCon = data;
}

SRefCon GetControlReference(ControlRef c) { return ValidControl(c) ? c->refCon : nullptr; }

void SetControlAction(ControlRef c, ControlActionUPP actionProc) {
    if (ValidControl(c)) c->action = actionProc;
}

ControlActionUPP GetControlAction(ControlRef c) { return ValidControl(c) ? c->action : nullptr; }

OSStatus GetControlKind(ControlRef c, ControlKind* out) {
    if (!ValidControl(c) || !out) return paramErr;
    out->signature = kControlKindSignatureApple;
    // The kind is finer than the type: a progress bar and a relevance bar share a type but differ
    // here.
    out->kind = c->kind;
    return noErr;
}

WindowRef GetControlOwner(ControlRef c) { return ValidControl(c) ? c->owner : nullptr; }

// The variant is the low four bits of the id given at creation: 2 for an id of 370.
SInt16 GetControlVariant(ControlRef c) { return ValidControl(c) ? SInt16(c->procID & 15) : 0; }

OSErr SetControlFontStyle(ControlRef c, const ControlFontStyleRec* style) {
    if (!ValidControl(c)) return controlHandleInvalidErr;
    // Null puts the default style back.
    c->font = style ? *style : ControlFontStyleRec{};
    if (c->te) {
        ControlPort port(c);
        // The text record has its own copy of the font settings, so the new ones are read from the
        // port once ApplyFont has set it up, and written into the record.
        ApplyFont(c);
        GrafPtr p;
        GetPort(&p);
        (**c->te).txFont = GetPortTextFont(p);
        (**c->te).txSize = GetPortTextSize(p);
        (**c->te).txFace = GetPortTextFace(p);
        if (c->font.flags & kControlUseJustMask) (**c->te).just = c->font.just;
        // Another font changes the widths of the characters, so the line breaks must be worked out
        // again.
        TECalText(c->te);
    }
    Redraw(c);
    return noErr;
}

// ---- Popup menus

MenuRef GetControlPopupMenuHandle(ControlRef c) {
    // Null stands for an invalid control, for one of another type, and for a popup that has no
    // menu.
    return ValidControl(c) && c->type == ControlType::PopupButton ? c->menu : nullptr;
}
MenuRef GetControlPopupMenuRef(ControlRef c) { return GetControlPopupMenuHandle(c); }

void SetControlPopupMenuHandle(ControlRef c, MenuRef menu) {
    if (!ValidControl(c) || c->type != ControlType::PopupButton) return;
    // Going through SetControlData disposes a menu the popup owned, fits the range and redraws.
    // The handle tag leaves the new menu with the caller.
    SetControlData(c, kControlEntireControl, kControlPopupButtonMenuHandleTag, sizeof menu, &menu);
}
void SetControlPopupMenuRef(ControlRef c, MenuRef menu) { SetControlPopupMenuHandle(c, menu); }

SInt16 GetControlPopupMenuID(ControlRef c) {
    return ValidControl(c) && c->type == ControlType::PopupButton ? c->menuID : 0;
}

void SetControlPopupMenuID(ControlRef c, SInt16 menuID) {
    if (!ValidControl(c) || c->type != ControlType::PopupButton) return;
    // The id is looked up as at creation, in the menu list first and then among the resources. If
    // neither has it, the popup is left without a menu and with the range 0 to 0.
    SetControlData(c, kControlEntireControl, kControlPopupButtonMenuIDTag, sizeof menuID, &menuID);
}
