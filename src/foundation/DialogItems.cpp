#include "foundation/DialogItems.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"

namespace {

constexpr SInt16 kPathOpeningMark = 538;  // program strings around a path in a button title
constexpr SInt16 kPathClosingMark = 539;
constexpr unsigned char kEllipsis = 0xC9;  // "…" in Mac Roman

bool IsTextKind(DialogItemType kind) {
    const DialogItemType plain = kind & ~kItemDisableBit;
    return plain == kStaticTextDialogItem || plain == kEditTextDialogItem;
}

// The item's kind and handle; false for a nil dialog or an item number the
// dialog does not have.
bool ItemInfo(DialogRef dialog, SInt16 item, DialogItemType* kind, Handle* handle, Rect* box = nullptr) {
    if (!dialog || item < 1 || item > CountDITL(dialog)) return false;
    DialogItemType k = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(dialog, item, &k, &h, &r);
    if (kind) *kind = k;
    if (handle) *handle = h;
    if (box) *box = r;
    return true;
}

ControlRef ControlOf(DialogRef dialog, SInt16 item) {
    if (!dialog || item < 1 || item > CountDITL(dialog)) return nullptr;
    ControlRef control = nullptr;
    if (GetDialogItemAsControl(dialog, item, &control) != noErr) return nullptr;
    return control;
}

// The whole text of a text control (its 'text' data), any length.
std::string ControlText(ControlRef control) {
    Size size = 0;
    if (GetControlDataSize(control, kControlEntireControl, kControlEditTextTextTag, &size) != noErr || size <= 0)
        return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    Size actual = 0;
    if (GetControlData(control, kControlEntireControl, kControlEditTextTextTag, size, bytes.data(), &actual) != noErr)
        return {};
    bytes.resize(static_cast<std::size_t>(std::clamp<Size>(actual, 0, size)));
    return bytes;
}

// Changes a control's text while it is inactive, then activates it again when
// it was active.
void SetControlText(ControlRef control, std::string_view bytes) {
    const bool wasActive = IsControlActive(control);
    if (wasActive) DeactivateControl(control);
    SetControlData(control, kControlEntireControl, kControlEditTextTextTag, static_cast<Size>(bytes.size()),
                   bytes.data());
    if (wasActive) ActivateControl(control);
}

// The text of a static or edit text item: the control's text, or the
// classic item's text when it has no control; nothing for other kinds.
bool TextOf(DialogRef dialog, SInt16 item, std::string& text) {
    text.clear();
    DialogItemType kind = 0;
    Handle handle = nullptr;
    if (!ItemInfo(dialog, item, &kind, &handle) || !IsTextKind(kind)) return false;
    if (ControlRef control = ControlOf(dialog, item)) {
        text = ControlText(control);
    } else {
        Str255 s;
        GetDialogItemText(handle, s);
        text.assign(s.view());
    }
    return true;
}

void SetTextOf(DialogRef dialog, SInt16 item, std::string_view bytes) {
    DialogItemType kind = 0;
    Handle handle = nullptr;
    if (!ItemInfo(dialog, item, &kind, &handle) || !IsTextKind(kind)) return;
    if (ControlRef control = ControlOf(dialog, item)) {
        SetControlText(control, bytes);
    } else {
        SetDialogItemText(handle, Str255(bytes.substr(0, 255)));
    }
}

// The text control of an edit or static text item, nil otherwise.
ControlRef TextControlOf(DialogRef dialog, SInt16 item) {
    DialogItemType kind = 0;
    if (!ItemInfo(dialog, item, &kind, nullptr) || !IsTextKind(kind)) return nullptr;
    return ControlOf(dialog, item);
}

// A text control's text from UTF-8 bytes, given as a CFString so that the
// control keeps the characters its Mac Roman text shows as '?' (a static
// text draws them; an edit text gives them back, see ControlTextUtf8).
// Bytes that are no valid UTF-8 are taken as Mac Roman as they are.
void SetControlTextUtf8(ControlRef control, std::string_view bytes) {
    CFStringRef s = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                            static_cast<CFIndex>(bytes.size()), kCFStringEncodingUTF8, false);
    if (!s) {
        SetControlText(control, bytes);
        return;
    }
    const bool wasActive = IsControlActive(control);
    if (wasActive) DeactivateControl(control);
    SetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof s, &s);
    if (wasActive) ActivateControl(control);
    CFRelease(s);
}

// A text control's text as UTF-8: with the characters of a text given by
// SetControlTextUtf8 that the field could not show, where the user left them.
std::string ControlTextUtf8(ControlRef control) {
    CFStringRef s = nullptr;
    Size actual = 0;
    if (GetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof s, &s, &actual) != noErr ||
        !s)
        return pv::text::MacRomanToUtf8(ControlText(control));
    const CFIndex n = CFStringGetLength(s);
    std::u16string units(static_cast<std::size_t>(n), u'\0');
    if (n > 0) CFStringGetCharacters(s, CFRangeMake(0, n), reinterpret_cast<UniChar*>(units.data()));
    CFRelease(s);
    return pv::text::Utf16ToUtf8(units);
}

Str255 CodeText(OSType code) {
    const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    return Str255(std::string_view(bytes, 4));
}

OSType CodeOf(std::string_view four) {
    OSType code = 0;
    for (int i = 0; i < 4; ++i) code = (code << 8) | UInt8(four[i]);
    return code;
}

}  // namespace

// ---- Checkboxes, radio buttons and enabling

bool Controlstatusholen(DialogRef dialog, SInt16 item) {
    ControlRef control = ControlOf(dialog, item);
    return control && GetControlValue(control) == 1;
}

SInt16 Controlstatusintholen(DialogRef dialog, SInt16 item) { return Controlstatusholen(dialog, item) ? 1 : 0; }

void Controlstatussetzen(DialogRef dialog, SInt16 item, bool on) {
    ControlRef control = ControlOf(dialog, item);
    if (!control) return;
    const SInt16 value = GetControlValue(control);
    if (on && value == 0)
        SetControlValue(control, 1);
    else if (!on && value == 1)
        SetControlValue(control, 0);
}

void Controlstatusintsetzen(DialogRef dialog, SInt16 item, SInt16 flag) { Controlstatussetzen(dialog, item, flag != 0); }

void Checkbox(DialogRef dialog, SInt16 item) {
    ControlRef control = ControlOf(dialog, item);
    if (!control) return;
    Controlstatussetzen(dialog, item, GetControlValue(control) != 1);
}

void Radiobuttons(DialogRef dialog, SInt16 first, SInt16 last, SInt16 chosen) {
    if (!dialog || last < first) return;
    for (SInt32 item = first; item <= last; ++item) {
        if (item == chosen)
            Controlstatussetzen(dialog, SInt16(item), true);
        else if (Controlstatusholen(dialog, SInt16(item)))
            Controlstatussetzen(dialog, SInt16(item), false);
    }
}

void Controlflagsetzen(DialogRef dialog, SInt16 item, bool active) {
    ControlRef control = ControlOf(dialog, item);
    if (!control) return;
    const bool isActive = IsControlActive(control);
    if (active && !isActive)
        ActivateControl(control);
    else if (!active && isActive)
        DeactivateControl(control);
}

bool Controlflagholen(DialogRef dialog, SInt16 item) {
    ControlRef control = ControlOf(dialog, item);
    return control && GetControlHilite(control) == 0;
}

void Controltextsetzen(DialogRef dialog, SInt16 item, const Str255& title) {
    ControlRef control = ControlOf(dialog, item);
    if (!control) return;
    Str255 current;
    GetControlTitle(control, current);
    if (current == title) return;
    SetControlTitle(control, title);
}

void Controltextholen(DialogRef dialog, SInt16 item, Str255& title) {
    title.clear();
    if (ControlRef control = ControlOf(dialog, item)) GetControlTitle(control, title);
}

ControlRef DialogControlHandleHolen(DialogRef dialog, SInt16 item) { return ControlOf(dialog, item); }

void Controlselektieren(DialogRef dialog) {
    if (dialog) AdvanceKeyboardFocus(GetDialogWindow(dialog));
}

// ---- Texts and numbers

void ItemTextSetzen(DialogRef dialog, SInt16 item, const Str255& text) { SetTextOf(dialog, item, text.view()); }

void Itemtextholen(DialogRef dialog, SInt16 item, Str255& text) {
    std::string bytes;
    TextOf(dialog, item, bytes);
    text.assign(std::string_view(bytes).substr(0, 255));
}

void Integersetzen(DialogRef dialog, SInt16 item, SInt32 value) {
    Str255 s;
    NumToString(value, s);
    ItemTextSetzen(dialog, item, s);
}

SInt32 Integerholen(DialogRef dialog, SInt16 item) {
    Str255 text;
    Itemtextholen(dialog, item, text);
    int n = 0;
    while (n < text.length() && ((text[n + 1] >= '0' && text[n + 1] <= '9') || text[n + 1] == '-')) ++n;
    text.setLength(n);
    long value = 0;
    StringToNum(text, &value);
    return static_cast<SInt32>(value);
}

void Itemtextselektieren(DialogRef dialog, SInt16 item) {
    if (dialog) SelectDialogItemText(dialog, item, 0, 32767);
}

void Itemtextvonhdlsetzen(DialogRef dialog, SInt16 item, Handle text) {
    if (!text) return;
    ControlRef control = TextControlOf(dialog, item);
    if (!control) return;
    const SInt8 state = HGetState(text);
    HLock(text);
    std::string bytes;
    if (*text) bytes.assign(*text, static_cast<std::size_t>(std::max<Size>(GetHandleSize(text), 0)));
    HSetState(text, state);
    std::replace(bytes.begin(), bytes.end(), '\n', '\r');
    SetControlText(control, bytes);
}

void Itemtextinhdlholen(DialogRef dialog, SInt16 item, Handle& text) {
    if (text) DisposeHandle(text);
    text = nullptr;
    ControlRef control = TextControlOf(dialog, item);
    if (!control) return;
    const std::string bytes = ControlText(control);
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (!h) return;
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    text = h;
}

void Itemtextutf8setzen(DialogRef dialog, SInt16 item, Ptr utf8) {
    if (!utf8) return;
    const Size size = GetPtrSize(utf8);
    if (size <= 0) return;
    ControlRef control = TextControlOf(dialog, item);
    if (!control) return;
    SetControlTextUtf8(control, std::string_view(utf8, static_cast<std::size_t>(size)));
}

void Itemtextutf8setzenausstring(DialogRef dialog, SInt16 item, const Str255& utf8) {
    if (utf8.empty()) return;
    ControlRef control = TextControlOf(dialog, item);
    if (!control) return;
    SetControlTextUtf8(control, utf8.view());
}

void Itemtextutf8holen(DialogRef dialog, SInt16 item, Ptr& utf8) {
    if (utf8) DisposePtr(utf8);
    utf8 = nullptr;
    ControlRef control = TextControlOf(dialog, item);
    if (!control) return;
    const std::string bytes = ControlTextUtf8(control);
    if (bytes.size() > std::size_t(kItemtextutf8max)) return;
    Ptr p = NewPtr(static_cast<Size>(bytes.size()));
    if (!p) return;
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    utf8 = p;
}

void Itemtextutf8holeninstring(DialogRef dialog, SInt16 item, Str255& utf8) {
    ControlRef control = TextControlOf(dialog, item);
    if (!control) return;
    const std::string bytes = ControlTextUtf8(control);
    if (bytes.size() <= 255) utf8.assign(bytes);
}

void Edittextfontsetzen(DialogRef dialog, SInt16 item, SInt16 fontNumber) {
    ControlRef control = ControlOf(dialog, item);
    if (!control) return;
    ControlFontStyleRec style;
    Size actual = 0;
    if (GetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof style, &style, &actual) != noErr ||
        actual != Size(sizeof style))
        style = ControlFontStyleRec{};
    style.flags |= kControlUseFontMask;
    style.font = fontNumber;
    SetControlFontStyle(control, &style);
}

namespace pv::dialogitems::detail {

Str255 TruncateMiddle(const Str255& text, SInt16 width) {
    if (StringWidth(text) <= width) return text;
    const int length = text.length();
    for (int keep = length - 1; keep >= 0; --keep) {
        const int head = (keep + 1) / 2;
        const int tail = keep / 2;
        Str255 candidate(text.view().substr(0, std::size_t(head)));
        candidate.append(char(kEllipsis));
        candidate.append(text.view().substr(std::size_t(length - tail)));
        if (StringWidth(candidate) <= width) return candidate;
    }
    return Str255();
}

}  // namespace pv::dialogitems::detail

void Pfadbuttonsetzen(DialogRef dialog, const Str255& label, const Str255& path, SInt16 item) {
    ControlRef control = ControlOf(dialog, item);
    if (!control) return;
    Str255 opening, closing;
    Stringholen(kPathOpeningMark, opening);
    Stringholen(kPathClosingMark, closing);

    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    SetPortDialogPort(dialog);
    Rect bounds;
    GetControlBounds(control, &bounds);
    const SInt32 room = Rbreite(bounds) - 2 * StringWidth(closing) - StringWidth(Str255(" ")) - StringWidth(label);
    const Str255 shortened =
        pv::dialogitems::detail::TruncateMiddle(path, SInt16(std::clamp<SInt32>(room, -32768, 32767)));
    SetPort(savedPort);

    Str255 title(label);
    title.append(' ');
    title.append(opening);
    title.append(shortened);
    title.append(closing);
    Str255 current;
    GetControlTitle(control, current);
    if (current != title) SetControlTitle(control, title);
}

// ---- Four-character codes

void Restypesetzen(DialogRef dialog, SInt16 item, OSType code) {
    Handle handle = nullptr;
    if (!ItemInfo(dialog, item, nullptr, &handle)) return;
    SetDialogItemText(handle, CodeText(code));
}

void Itemrestypesetzen(DialogRef dialog, SInt16 item, OSType code) { ItemTextSetzen(dialog, item, CodeText(code)); }

void Dialogrestypesetzen(DialogRef dialog, SInt16 item, OSType code) {
    ItemTextSetzen(dialog, item, Restypetostring(code));
}

void Restypeholen(DialogRef dialog, SInt16 item, OSType& code) {
    Handle handle = nullptr;
    if (!ItemInfo(dialog, item, nullptr, &handle)) return;
    Str255 text;
    GetDialogItemText(handle, text);
    if (text.length() == 4) code = CodeOf(text.view());
}

void Itemrestypelesen(DialogRef dialog, SInt16 item, OSType& code) {
    Str255 text;
    Itemtextholen(dialog, item, text);
    std::string four(text.view().substr(0, 4));
    four.resize(4, '#');
    code = CodeOf(four);
}

void Dialogrestypeholen(DialogRef dialog, SInt16 item, OSType& code) {
    Str255 text;
    Itemtextholen(dialog, item, text);
    if (text.length() == 4) Stringtorestype(text, code);
}

bool Dialogrestypeok(DialogRef dialog, SInt16 item) {
    Str255 text;
    Itemtextholen(dialog, item, text);
    return text.length() == 4;
}

// ---- Item geometry

void Rechtecksetzen(DialogRef dialog, SInt16 item, const Rect& rect) {
    DialogItemType kind = 0;
    Handle handle = nullptr;
    if (!ItemInfo(dialog, item, &kind, &handle)) return;
    SetDialogItem(dialog, item, kind, handle, &rect);
}

void Invalitem(DialogRef dialog, SInt16 item) {
    Rect box;
    if (!ItemInfo(dialog, item, nullptr, nullptr, &box)) return;
    InvalWindowRect(GetDialogWindow(dialog), &box);
}

Rect Itemrechteck(DialogRef dialog, SInt16 item) {
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box{};
    GetDialogItem(dialog, item, &kind, &handle, &box);
    return box;
}
