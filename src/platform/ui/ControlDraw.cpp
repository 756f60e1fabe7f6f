// Control Manager: the look of every kind of control and the geometry of
// their parts. A plain, clear look: grey frames, light faces, black text in
// the system font, a thick outline around the default button, grey text
// when a control is inactive or disabled.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/ControlsInternal.h"
#include "platform/ui/IconRefs.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"

using namespace pv::ui::detail;

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kFrame{0x8080, 0x8080, 0x8080};
constexpr RGBColor kFrameDim{0xC0C0, 0xC0C0, 0xC0C0};
constexpr RGBColor kFace{0xF0F0, 0xF0F0, 0xF0F0};
constexpr RGBColor kPressed{0xA8A8, 0xA8A8, 0xA8A8};
constexpr RGBColor kTrack{0xE0E0, 0xE0E0, 0xE0E0};
constexpr RGBColor kDimText{0x9999, 0x9999, 0x9999};
constexpr RGBColor kOutline{0x2222, 0x2222, 0x2222};
constexpr RGBColor kFill{0x3333, 0x6666, 0xCCCC};
constexpr RGBColor kFillLight{0xAAAA, 0xC4C4, 0xEEEE};
constexpr RGBColor kFocusRing{0x3333, 0x6666, 0xCCCC};

constexpr short kArrowSize = 16;
constexpr short kSliderThumb = 11;
constexpr short kCheckBox = 12;

bool Dimmed(ControlRef c) { return !EffectivelyActive(c) || !EffectivelyEnabled(c); }

void Fore(const RGBColor& c) { RGBForeColor(&c); }

void Fill(const Rect& r, const RGBColor& color) {
    Fore(color);
    PaintRect(&r);
}

void Frame(const Rect& r, const RGBColor& color) {
    Fore(color);
    FrameRect(&r);
}

short Width(const Rect& r) { return short(r.right - r.left); }
short Height(const Rect& r) { return short(r.bottom - r.top); }

// Text on one line inside r, centred vertically; just as TextEdit numbers it.
void DrawLine(const std::string& text, const Rect& r, short just, const RGBColor& color) {
    if (text.empty()) return;
    FontInfo fi;
    GetFontInfo(&fi);
    const short n = short(std::min<size_t>(text.size(), 255));
    const short w = TextWidth(text.data(), 0, n);
    short h = r.left;
    if (just == teCenter) h = short(r.left + (Width(r) - w) / 2);
    else if (just == teFlushRight) h = short(r.right - w);
    const short v = short(r.top + (Height(r) - (fi.ascent + fi.descent)) / 2 + fi.ascent);
    Fore(color);
    MoveTo(h, v);
    DrawText(text.data(), 0, n);
}

// A filled triangle pointing up (0), down (1), left (2) or right (3), centred in r.
void Triangle(const Rect& r, int dir, const RGBColor& color) {
    Fore(color);
    const short cx = short((r.left + r.right) / 2), cy = short((r.top + r.bottom) / 2);
    const short size = short(std::max(2, std::min<int>(Width(r), Height(r)) / 4));
    for (short i = 0; i < size; ++i) {
        switch (dir) {
        case 0: MoveTo(short(cx - i), short(cy - size / 2 + i)); LineTo(short(cx + i), short(cy - size / 2 + i)); break;
        case 1: MoveTo(short(cx - i), short(cy + size / 2 - i)); LineTo(short(cx + i), short(cy + size / 2 - i)); break;
        case 2: MoveTo(short(cx - size / 2 + i), short(cy - i)); LineTo(short(cx - size / 2 + i), short(cy + i)); break;
        default: MoveTo(short(cx + size / 2 - i), short(cy - i)); LineTo(short(cx + size / 2 - i), short(cy + i)); break;
        }
    }
}

Rect Inset(Rect r, short dh, short dv) {
    InsetRect(&r, dh, dv);
    return r;
}

// The area a control paints: its bounds, and the outline of a default button.
Rect PaintedRect(ControlRef c) {
    Rect r = c->bounds;
    if (c->type == ControlType::PushButton && c->isDefault) InsetRect(&r, -4, -4);
    return r;
}

// ---- Kinds

void DrawPushButton(ControlRef c) {
    const Rect r = c->bounds;
    const bool dim = Dimmed(c);
    if (c->isDefault) {
        Rect ring = Inset(r, -4, -4);
        PenSize(3, 3);
        Fore(dim ? kFrameDim : kOutline);
        FrameRoundRect(&ring, 16, 16);
        PenNormal();
    }
    Fore(c->hilitePart == kControlButtonPart && !dim ? kPressed : kFace);
    PaintRoundRect(&r, 8, 8);
    Fore(dim ? kFrameDim : kFrame);
    FrameRoundRect(&r, 8, 8);
    if (c->content.contentType == kControlContentCIconRes) {
        if (!c->ownedIcon) c->ownedIcon = GetCIcon(c->content.u.resID);
        if (c->ownedIcon) {
            // The icon at its own size in the middle of the button; a dimmed
            // button shows it through a light veil.
            const Rect b = (**c->ownedIcon).iconPMap.bounds;
            const short w = short(b.right - b.left), h = short(b.bottom - b.top);
            Rect icon{short(r.top + (Height(r) - h) / 2), short(r.left + (Width(r) - w) / 2), 0, 0};
            icon.bottom = short(icon.top + h);
            icon.right = short(icon.left + w);
            PlotCIcon(&icon, c->ownedIcon);
            if (dim) {
                Pattern grau;
                GetQDGlobalsGray(&grau);
                Fore(kFace);
                PenPat(&grau);
                PenMode(patOr);
                PaintRect(&icon);
                PenNormal();
            }
        }
    }
    if (c->content.contentType == kControlContentIconRef && c->content.u.iconRef) {
        // The icon at its own size (at most the button's inside) in the
        // middle of the button, lightened on a dimmed button.
        const IconRef ref = static_cast<IconRef>(c->content.u.iconRef);
        const short side = short(std::min({pv::ui::IconRefNaturalSide(ref), Width(r) - 4, Height(r) - 4}));
        if (side > 0) {
            Rect icon{short(r.top + (Height(r) - side) / 2), short(r.left + (Width(r) - side) / 2), 0, 0};
            icon.bottom = short(icon.top + side);
            icon.right = short(icon.left + side);
            PlotIconRef(&icon, kAlignNone, dim ? kTransformDisabled : kTransformNone, kIconServicesNormalUsageFlag, ref);
        }
    }
    DrawLine(c->title, r, teCenter, dim ? kDimText : kBlack);
}

void DrawToggle(ControlRef c) {
    const Rect r = c->bounds;
    const bool dim = Dimmed(c);
    const bool pressed = c->hilitePart == kControlCheckBoxPart && !dim;
    const short top = short(r.top + (Height(r) - kCheckBox) / 2);
    const Rect box{top, short(r.left + 1), short(top + kCheckBox), short(r.left + 1 + kCheckBox)};
    Fore(pressed ? kPressed : kWhite);
    const RGBColor mark = dim ? kDimText : kBlack;
    if (c->type == ControlType::CheckBox) {
        PaintRect(&box);
        Frame(box, dim ? kFrameDim : kFrame);
        Fore(mark);
        if (c->value == kControlCheckBoxCheckedValue) {
            PenSize(2, 2);
            MoveTo(short(box.left + 2), short(box.top + 5));
            LineTo(short(box.left + 4), short(box.bottom - 4));
            LineTo(short(box.right - 4), short(box.top + 2));
            PenNormal();
        } else if (c->value == kControlCheckBoxMixedValue) {
            const Rect dash{short(box.top + 5), short(box.left + 3), short(box.top + 7), short(box.right - 3)};
            PaintRect(&dash);
        }
    } else {
        PaintOval(&box);
        Fore(dim ? kFrameDim : kFrame);
        FrameOval(&box);
        Fore(mark);
        if (c->value == kControlRadioButtonCheckedValue) {
            const Rect dot = Inset(box, 3, 3);
            PaintOval(&dot);
        } else if (c->value == kControlRadioButtonMixedValue) {
            const Rect dash{short(box.top + 5), short(box.left + 3), short(box.top + 7), short(box.right - 3)};
            PaintRect(&dash);
        }
    }
    const Rect text{r.top, short(box.right + 5), r.bottom, r.right};
    DrawLine(c->title, text, teFlushLeft, dim ? kDimText : kBlack);
}

void DrawScrollBar(ControlRef c) {
    const Rect r = c->bounds;
    const bool dim = Dimmed(c);
    const bool vertical = IsVertical(c);
    Fill(r, kTrack);
    Frame(r, dim ? kFrameDim : kFrame);
    const ControlPartCode arrows[2] = {kControlUpButtonPart, kControlDownButtonPart};
    for (int i = 0; i < 2; ++i) {
        const Rect a = PartRect(c, arrows[i]);
        if (EmptyRect(&a)) continue;
        Fill(Inset(a, 1, 1), c->hilitePart == arrows[i] && !dim ? kPressed : kFace);
        Frame(a, dim ? kFrameDim : kFrame);
        Triangle(a, vertical ? i : 2 + i, dim ? kDimText : kBlack);
    }
    const Rect thumb = PartRect(c, kControlIndicatorPart);
    if (!dim && !EmptyRect(&thumb)) {
        Fill(Inset(thumb, 1, 1), c->hilitePart == kControlIndicatorPart ? kPressed : kFace);
        Frame(thumb, kFrame);
    }
}

void DrawSlider(ControlRef c) {
    const Rect r = c->bounds;
    const bool dim = Dimmed(c);
    const bool vertical = IsVertical(c);
    const short tickRoom = c->tickMarks ? 6 : 0;
    // The groove along the middle of the track.
    Rect groove;
    if (vertical) {
        const short mid = short((r.left + r.right - tickRoom) / 2);
        groove = Rect{short(r.top + kSliderThumb / 2), short(mid - 2), short(r.bottom - kSliderThumb / 2), short(mid + 2)};
    } else {
        const short mid = short((r.top + r.bottom - tickRoom) / 2);
        groove = Rect{short(mid - 2), short(r.left + kSliderThumb / 2), short(mid + 2), short(r.right - kSliderThumb / 2)};
    }
    Fill(groove, dim ? kTrack : kFillLight);
    Frame(groove, dim ? kFrameDim : kFrame);
    if (c->tickMarks >= 2) {
        int start = 0, length = 0, thumb = 0;
        ThumbTravel(c, &start, &length, &thumb);
        Fore(dim ? kFrameDim : kFrame);
        for (int i = 0; i < c->tickMarks; ++i) {
            const short at = short(start + thumb / 2 + int64_t(length) * i / (c->tickMarks - 1));
            if (vertical) {
                MoveTo(short(r.right - tickRoom + 1), at);
                LineTo(short(r.right - 1), at);
            } else {
                MoveTo(at, short(r.bottom - tickRoom + 1));
                LineTo(at, short(r.bottom - 1));
            }
        }
    }
    const Rect thumb = PartRect(c, kControlIndicatorPart);
    if (!EmptyRect(&thumb)) {
        Fore(c->hilitePart == kControlIndicatorPart && !dim ? kPressed : kFace);
        PaintRoundRect(&thumb, 4, 4);
        Fore(dim ? kFrameDim : kFrame);
        FrameRoundRect(&thumb, 4, 4);
    }
}

void DrawProgressBar(ControlRef c) {
    const Rect r = c->bounds;
    const bool dim = Dimmed(c);
    Frame(r, dim ? kFrameDim : kFrame);
    const Rect inner = Inset(r, 1, 1);
    if (EmptyRect(&inner)) return;
    Fill(inner, kWhite);
    if (c->indeterminate) {
        // Diagonal stripes that move one phase step at a time.
        const RGBColor a = dim ? kTrack : kFill, b = dim ? kWhite : kFillLight;
        for (short v = inner.top; v < inner.bottom; ++v)
            for (short h = inner.left; h < inner.right; ++h) {
                const int k = ((h - inner.left) + (v - inner.top) + 16 * 1024 - c->phase) / 8;
                SetCPixel(h, v, (k & 1) ? &b : &a);
            }
        return;
    }
    const int64_t range = int64_t(c->maximum) - c->minimum;
    if (range <= 0) return;
    const short w = short(int64_t(Width(inner)) * (int64_t(c->value) - c->minimum) / range);
    if (w <= 0) return;
    Fill(Rect{inner.top, inner.left, inner.bottom, short(inner.left + w)}, dim ? kFrameDim : kFill);
}

void DrawLittleArrows(ControlRef c) {
    const bool dim = Dimmed(c);
    const ControlPartCode parts[2] = {kControlUpButtonPart, kControlDownButtonPart};
    for (int i = 0; i < 2; ++i) {
        const Rect a = PartRect(c, parts[i]);
        Fill(a, c->hilitePart == parts[i] && !dim ? kPressed : kFace);
        Frame(a, dim ? kFrameDim : kFrame);
        Triangle(a, i, dim ? kDimText : kBlack);
    }
}

// The menu box of a popup: right of the title, as wide as the control (or,
// with variable width, as its widest item needs).
Rect PopupBox(ControlRef c) {
    Rect box = c->bounds;
    box.left = short(std::min<int>(box.right, box.left + std::max<SInt16>(0, c->titleWidth)));
    if (c->variableWidth && c->menu) {
        short widest = 0;
        Str255 item;
        for (UInt16 i = 1; i <= CountMenuItems(c->menu); ++i) {
            GetMenuItemText(c->menu, i, item);
            widest = std::max(widest, StringWidth(item));
        }
        box.right = short(std::min<int>(box.right, box.left + widest + 12 + kArrowSize + 4));
    }
    return box;
}

void DrawPopup(ControlRef c) {
    const bool dim = Dimmed(c);
    const RGBColor text = dim ? kDimText : kBlack;
    const Rect box = PopupBox(c);
    if (box.left > c->bounds.left) {
        const Rect title{c->bounds.top, c->bounds.left, c->bounds.bottom, short(box.left - 4)};
        TextFace(c->titleStyle);
        DrawLine(c->title, title, c->titleJust == teFlushDefault ? short(teFlushLeft) : c->titleJust, text);
        TextFace(normal);
    }
    Fore(c->hilitePart == kControlMenuPart && !dim ? kPressed : kFace);
    PaintRoundRect(&box, 6, 6);
    Fore(dim ? kFrameDim : kFrame);
    FrameRoundRect(&box, 6, 6);
    const Rect arrow{box.top, short(box.right - kArrowSize - 2), box.bottom, short(box.right - 2)};
    Triangle(arrow, 1, text);
    if (c->menu && c->value >= 1 && c->value <= CountMenuItems(c->menu)) {
        Str255 item;
        GetMenuItemText(c->menu, MenuItemIndex(c->value), item);
        const Rect label{box.top, short(box.left + 8), box.bottom, short(arrow.left - 2)};
        // A text wider than the box is cut with an ellipsis, never drawn
        // over the arrow or the items beside the popup.
        if (StringWidth(item) > Width(label)) TruncString(short(std::max(0, int(Width(label)))), item, truncEnd);
        DrawLine(item.str(), label, teFlushLeft, text);
    }
}

void DrawEditText(ControlRef c) {
    const Rect r = c->bounds;
    const bool focused = c->owner->controls && c->owner->controls->focus == c;
    Fill(Inset(r, 1, 1), kWhite);
    if (focused && !Dimmed(c)) {
        PenSize(2, 2);
        Frame(r, kFocusRing);
        PenNormal();
    } else {
        Frame(r, Dimmed(c) ? kFrameDim : kFrame);
    }
    if (c->te) {
        Fore(Dimmed(c) ? kDimText : kBlack);
        const Rect inner = EditTextRect(r);
        TEUpdate(&inner, c->te);
    }
}

// UTF-8 text in the box as TextBox sets Mac Roman text: wrapped lines from
// the top, each placed by the justification, clipped to the box.
void ControlDrawUtf8Box(const std::string& utf8, const Rect& box, short just) {
    FontInfo fi;
    GetFontInfo(&fi);
    const short lineHeight = short(std::max(1, fi.ascent + fi.descent + fi.leading));
    RgnHandle saved = NewRgn();
    if (saved) GetClip(saved);
    ClipRect(&box);
    short top = box.top;
    for (const std::string& line : pv::ui::WrapUtf8Lines(utf8, Width(box))) {
        if (top >= box.bottom) break;
        const short w = pv::qd::Utf8TextWidth(line);
        short h = box.left;
        if (just == teCenter) h = short(box.left + (Width(box) - w) / 2);
        else if (just == teFlushRight) h = short(box.right - w);
        MoveTo(h, short(top + fi.ascent));
        pv::qd::DrawUtf8Text(line);
        top = short(top + lineHeight);
    }
    if (saved) {
        SetClip(saved);
        DisposeRgn(saved);
    }
}

void DrawStaticText(ControlRef c) {
    Fore(Dimmed(c) ? kDimText : (c->font.flags & kControlUseForeColorMask) ? c->font.foreColor : kBlack);
    const short just = (c->font.flags & kControlUseJustMask) ? c->font.just : short(teFlushDefault);
    // Text Mac Roman cannot hold (given as UTF-8, or a file's stand-in name
    // in it) draws as UTF-8; other text through TextBox as always.
    const std::string utf8 = pv::ui::StaticTextUtf8(c);
    if (utf8 != pv::text::MacRomanToUtf8(c->title)) {
        ControlDrawUtf8Box(utf8, c->bounds, just);
        return;
    }
    TextBox(c->title.data(), long(c->title.size()), &c->bounds, just);
}

void DrawGroupBox(ControlRef c) {
    const Rect r = c->bounds;
    FontInfo fi;
    GetFontInfo(&fi);
    const Rect label = PartRect(c, kControlLabelPart);
    Rect frame = r;
    if (!c->title.empty()) frame.top = short(r.top + (fi.ascent + fi.descent) / 2);
    Frame(frame, Dimmed(c) || !c->primary ? kFrameDim : kFrame);
    if (!c->title.empty()) {
        EraseRect(&label);
        DrawLine(c->title, Inset(label, 2, 0), teFlushLeft, Dimmed(c) ? kDimText : kBlack);
    }
}

void DrawSeparator(ControlRef c) {
    const Rect r = c->bounds;
    Fore(kFrame);
    if (Width(r) >= Height(r)) {
        const short v = short((r.top + r.bottom) / 2);
        MoveTo(r.left, v);
        LineTo(short(r.right - 1), v);
    } else {
        const short h = short((r.left + r.right) / 2);
        MoveTo(h, r.top);
        LineTo(h, short(r.bottom - 1));
    }
}

void DrawPlacard(ControlRef c) {
    Fill(c->bounds, kFace);
    Frame(c->bounds, Dimmed(c) ? kFrameDim : kFrame);
}

void DrawIcon(ControlRef c) {
    const Rect r = c->bounds;
    SInt16 transform = c->transform;
    if (Dimmed(c)) transform = SInt16(transform | kTransformDisabled);
    if (c->hilitePart == kControlIconPart && !Dimmed(c)) transform = SInt16(transform | kTransformSelected);
    switch (c->content.contentType) {
    case kControlContentCIconRes:
        if (!c->ownedIcon) c->ownedIcon = GetCIcon(c->content.u.resID);
        if (c->ownedIcon) PlotCIcon(&r, c->ownedIcon);
        else PlotIconID(&r, kAlignNone, transform, c->content.u.resID);
        break;
    case kControlContentCIconHandle:
        if (c->content.u.cIconHandle) PlotCIcon(&r, c->content.u.cIconHandle);
        break;
    case kControlContentIconSuiteRes: case kControlContentICONRes:
        PlotIconID(&r, kAlignNone, transform, c->content.u.resID);
        break;
    case kControlContentIconRef:
        if (c->content.u.iconRef)
            PlotIconRef(&r, kAlignNone, transform, kIconServicesNormalUsageFlag, static_cast<IconRef>(c->content.u.iconRef));
        break;
    default:
        break;
    }
    if (c->hilitePart == kControlIconPart && !Dimmed(c) && c->content.contentType != kControlContentIconSuiteRes &&
        c->content.contentType != kControlContentICONRes && c->content.contentType != kControlContentIconRef) {
        Rect inv = r;
        InvertRect(&inv);
    }
}

void DrawListBox(ControlRef c) {
    Frame(c->bounds, Dimmed(c) ? kFrameDim : kFrame);
    if (!c->list) return;
    Fore(kBlack);
    Rect view;
    GetListViewBounds(c->list, &view);
    EraseRect(&view);
    RgnHandle rgn = NewRgn();
    if (!rgn) return;
    RectRgn(rgn, &view);
    LUpdate(rgn, c->list);
    DisposeRgn(rgn);
}

void DrawOne(ControlRef c) {
    switch (c->type) {
    case ControlType::Root: break;
    case ControlType::PushButton: DrawPushButton(c); break;
    case ControlType::CheckBox: case ControlType::RadioButton: DrawToggle(c); break;
    case ControlType::ScrollBar: DrawScrollBar(c); break;
    case ControlType::PopupButton: DrawPopup(c); break;
    case ControlType::Slider: DrawSlider(c); break;
    case ControlType::ProgressBar: DrawProgressBar(c); break;
    case ControlType::LittleArrows: DrawLittleArrows(c); break;
    case ControlType::EditText: DrawEditText(c); break;
    case ControlType::StaticText: DrawStaticText(c); break;
    case ControlType::UserPane:
        if (c->drawProc) c->drawProc(c, kControlNoPart);
        break;
    case ControlType::ListBox: DrawListBox(c); break;
    case ControlType::GroupBox: DrawGroupBox(c); break;
    case ControlType::Separator: DrawSeparator(c); break;
    case ControlType::Placard: DrawPlacard(c); break;
    case ControlType::Icon: DrawIcon(c); break;
    }
}

void DrawTree(ControlRef c, const RGBColor& back) {
    if (!EffectivelyVisible(c)) return;
    if (c->type != ControlType::Root) {
        // Every kind starts from the window's background, except user panes,
        // which draw themselves, and edit texts, which paint their own field.
        if (c->type != ControlType::UserPane) {
            RGBBackColor(&back);
            const Rect r = PaintedRect(c);
            EraseRect(&r);
        }
        PenNormal();
        Fore(kBlack);
        RGBBackColor(&back);
        ApplyFont(c);
        DrawOne(c);
    }
    // A list box's scroll bars draw with it.
    for (ControlRef child : std::vector<ControlRef>(c->children))
        if (ValidControl(child)) DrawTree(child, back);
}

void Flush(ControlRef c, const Rect& r) {
    RgnHandle rgn = NewRgn();
    if (!rgn) return;
    RectRgn(rgn, &r);
    QDFlushPortBuffer(GetWindowPort(c->owner), rgn);
    DisposeRgn(rgn);
}

}  // namespace

namespace pv::ui::detail {

ControlPort::ControlPort(ControlRef c) {
    GetPort(&saved_);
    if (!ValidControl(c) || !c->owner->port) return;
    port_ = c->owner->port;
    SetPort(port_);
    GetPenState(&pen_);
    GetForeColor(&fore_);
    GetBackColor(&back_);
    font_ = GetPortTextFont(port_);
    size_ = GetPortTextSize(port_);
    face_ = GetPortTextFace(port_);
    mode_ = GetPortTextMode(port_);
    clip_ = NewRgn();
    if (clip_) GetClip(clip_);
}

ControlPort::~ControlPort() {
    if (port_) {
        SetPort(port_);
        SetPenState(&pen_);
        RGBForeColor(&fore_);
        RGBBackColor(&back_);
        TextFont(font_);
        TextSize(size_);
        TextFace(face_);
        TextMode(mode_);
        if (clip_) {
            SetClip(clip_);
            DisposeRgn(clip_);
        }
    }
    SetPort(saved_);
}

void ApplyFont(ControlRef c) {
    short font = systemFont, size = 0;
    Style face = normal;
    short mode = srcOr;
    const ControlFontStyleRec& f = c->font;
    if (f.flags & kControlUseFontMask) {
        switch (f.font) {
        case kControlFontBigSystemFont: font = systemFont; break;
        case kControlFontSmallSystemFont: font = systemFont; size = 10; break;
        case kControlFontSmallBoldSystemFont: font = systemFont; size = 10; face = bold; break;
        case kControlFontViewSystemFont: font = applFont; size = 12; break;
        default: font = f.font; break;
        }
    }
    if (f.flags & kControlUseSizeMask) size = f.size;
    if (f.flags & kControlAddFontSizeMask) size = short((size ? size : GetDefFontSize()) + f.size);
    if (f.flags & kControlUseFaceMask) face = Style(f.style);
    if (f.flags & kControlUseModeMask) mode = f.mode;
    TextFont(font);
    TextSize(size);
    TextFace(face);
    TextMode(mode);
    if (f.flags & kControlUseBackColorMask) RGBBackColor(&f.backColor);
}

void DrawControlTree(ControlRef c) {
    if (!ValidControl(c) || !EffectivelyVisible(c)) return;
    RGBColor back = kWhite;
    {
        ControlPort port(c);
        if (!port.ok()) return;
        GetBackColor(&back);
        DrawTree(c, back);
    }
    Rect painted = c->type == ControlType::Root ? c->owner->port->portRect : PaintedRect(c);
    Flush(c, painted);
}

void Redraw(ControlRef c) {
    if (ValidControl(c) && EffectivelyVisible(c)) DrawControlTree(c);
}

void EraseAndInvalidate(ControlRef c) {
    if (!ValidControl(c)) return;
    const Rect r = PaintedRect(c);
    {
        ControlPort port(c);
        if (!port.ok()) return;
        EraseRect(&r);
    }
    InvalWindowRect(c->owner, &r);
    Flush(c, r);
}

bool IsVertical(ControlRef c) { return Height(c->bounds) > Width(c->bounds); }

Rect EditTextRect(const Rect& bounds) { return Inset(bounds, 3, 3); }

Rect ListViewRect(ControlRef c, bool vScroll, bool hScroll) {
    Rect r = Inset(c->bounds, 1, 1);
    if (vScroll) r.right = short(r.right - 15);
    if (hScroll) r.bottom = short(r.bottom - 15);
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

void ThumbTravel(ControlRef c, int* start, int* length, int* thumbLength) {
    const bool vertical = IsVertical(c);
    const int from = vertical ? c->bounds.top : c->bounds.left;
    const int along = vertical ? Height(c->bounds) : Width(c->bounds);
    const int across = vertical ? Width(c->bounds) : Height(c->bounds);
    *start = from;
    *length = 0;
    *thumbLength = 0;
    if (c->type == ControlType::Slider) {
        *thumbLength = std::min<int>(kSliderThumb, along);
        *length = along - *thumbLength;
        return;
    }
    // Scroll bars: arrows at both ends, a thumb proportional to the view size.
    const int arrow = std::min<int>(std::max(across, 1), along / 2);
    const int track = along - 2 * arrow;
    *start = from + arrow;
    const int64_t range = int64_t(c->maximum) - c->minimum;
    if (track <= 0 || range <= 0) return;
    int thumb = std::min<int>(std::max(across, 8), track);
    if (c->viewSize > 0) {
        const int64_t proportional = int64_t(track) * c->viewSize / (range + c->viewSize);
        thumb = int(std::clamp<int64_t>(proportional, std::min(16, track), track));
    }
    *thumbLength = thumb;
    *length = track - thumb;
}

SInt32 ValueForThumbOffset(ControlRef c, int offset) {
    int start, length, thumb;
    ThumbTravel(c, &start, &length, &thumb);
    const int64_t range = int64_t(c->maximum) - c->minimum;
    if (length <= 0 || range <= 0) return c->minimum;
    offset = std::clamp(offset, 0, length);
    // Vertical sliders have their minimum at the bottom.
    if (c->type == ControlType::Slider && IsVertical(c)) offset = length - offset;
    return SInt32(c->minimum + (int64_t(offset) * range + length / 2) / length);
}

Rect PartRect(ControlRef c, ControlPartCode part) {
    const Rect r = c->bounds;
    switch (c->type) {
    case ControlType::ScrollBar: case ControlType::Slider: {
        const bool vertical = IsVertical(c);
        int start, length, thumb;
        ThumbTravel(c, &start, &length, &thumb);
        const int64_t range = int64_t(c->maximum) - c->minimum;
        int offset = range > 0 && length > 0 ? int(int64_t(length) * (int64_t(c->value) - c->minimum) / range) : 0;
        if (c->type == ControlType::Slider && vertical) offset = length - offset;
        const int thumbStart = start + offset, thumbEnd = thumbStart + thumb;
        const int from = vertical ? r.top : r.left, to = vertical ? r.bottom : r.right;
        const int arrow = start - from;
        auto span = [&](int a, int b) {
            if (b <= a) return Rect{};
            return vertical ? Rect{short(a), r.left, short(b), r.right} : Rect{r.top, short(a), r.bottom, short(b)};
        };
        const bool hasThumb = thumb > 0;
        switch (part) {
        case kControlUpButtonPart: return c->type == ControlType::ScrollBar ? span(from, from + arrow) : Rect{};
        case kControlDownButtonPart: return c->type == ControlType::ScrollBar ? span(to - arrow, to) : Rect{};
        case kControlPageUpPart: return hasThumb ? span(start, thumbStart) : Rect{};
        case kControlPageDownPart: return hasThumb ? span(thumbEnd, c->type == ControlType::ScrollBar ? to - arrow : to) : Rect{};
        case kControlIndicatorPart: {
            if (!hasThumb) return Rect{};
            Rect t = span(thumbStart, thumbEnd);
            if (c->type == ControlType::Slider && c->tickMarks) {
                if (vertical) t.right = short(t.right - 6);
                else t.bottom = short(t.bottom - 6);
            }
            return t;
        }
        default: return Rect{};
        }
    }
    case ControlType::LittleArrows: {
        const short mid = short((r.top + r.bottom) / 2);
        if (part == kControlUpButtonPart) return Rect{r.top, r.left, mid, r.right};
        if (part == kControlDownButtonPart) return Rect{mid, r.left, r.bottom, r.right};
        return Rect{};
    }
    case ControlType::GroupBox: {
        if (part != kControlLabelPart || c->title.empty()) return Rect{};
        ControlPort port(c);
        ApplyFont(c);
        FontInfo fi;
        GetFontInfo(&fi);
        const short w = short(TextWidth(c->title.data(), 0, short(std::min<size_t>(c->title.size(), 255))) + 4);
        return Rect{r.top, short(r.left + 8), short(r.top + fi.ascent + fi.descent),
                    short(std::min<int>(r.right, r.left + 8 + w))};
    }
    case ControlType::PushButton: return part == kControlButtonPart ? r : Rect{};
    case ControlType::CheckBox: case ControlType::RadioButton: return part == kControlCheckBoxPart ? r : Rect{};
    case ControlType::PopupButton: return part == kControlMenuPart ? r : Rect{};
    case ControlType::EditText: return part == kControlEditTextPart ? r : Rect{};
    case ControlType::ListBox: return part == kControlListBoxPart ? ListViewRect(c, false, false) : Rect{};
    case ControlType::Icon: return part == kControlIconPart ? r : Rect{};
    case ControlType::UserPane: return part != kControlNoPart ? r : Rect{};
    default: return Rect{};
    }
}

ControlPartCode HitPart(ControlRef c, Point pt) {
    if (!PtInRect(pt, &c->bounds)) return kControlNoPart;
    switch (c->type) {
    case ControlType::PushButton: return kControlButtonPart;
    case ControlType::CheckBox: case ControlType::RadioButton: return kControlCheckBoxPart;
    case ControlType::PopupButton: return kControlMenuPart;
    case ControlType::EditText: return kControlEditTextPart;
    case ControlType::ListBox: return kControlListBoxPart;
    case ControlType::Icon: return kControlIconPart;
    case ControlType::UserPane: return c->hitTestProc ? c->hitTestProc(c, pt) : ControlPartCode(kControlNoPart);
    case ControlType::ScrollBar: case ControlType::Slider: case ControlType::LittleArrows: {
        static constexpr ControlPartCode parts[] = {kControlIndicatorPart, kControlUpButtonPart, kControlDownButtonPart,
                                                    kControlPageUpPart, kControlPageDownPart};
        for (ControlPartCode p : parts) {
            const Rect pr = PartRect(c, p);
            if (PtInRect(pt, &pr)) return p;
        }
        return kControlNoPart;
    }
    default: return kControlNoPart;
    }
}

}  // namespace pv::ui::detail

// ---- Drawing calls

void Draw1Control(ControlRef c) {
    if (ValidControl(c)) DrawControlTree(c);
}

void DrawControlInCurrentPort(ControlRef c) { Draw1Control(c); }

void DrawControls(WindowRef w) {
    WindowControls* wc = ControlsOf(w, false);
    if (wc && wc->root) DrawControlTree(wc->root);
}

void UpdateControls(WindowRef w, RgnHandle region) {
    WindowControls* wc = ControlsOf(w, false);
    if (!wc || !wc->root) return;
    if (!region) {
        DrawControlTree(wc->root);
        return;
    }
    for (ControlRef c : std::vector<ControlRef>(wc->root->children)) {
        if (!ValidControl(c)) continue;
        const Rect r = PaintedRect(c);
        if (RectInRgn(&r, region)) DrawControlTree(c);
    }
}

OSStatus GetBestControlRect(ControlRef c, Rect* out, SInt16* baseline) {
    if (baseline) *baseline = 0;
    if (!ValidControl(c) || !out) return paramErr;
    *out = c->bounds;
    ControlPort port(c);
    ApplyFont(c);
    FontInfo fi;
    GetFontInfo(&fi);
    const short textWidth = TextWidth(c->title.data(), 0, short(std::min<size_t>(c->title.size(), 255)));
    const short lineHeight = short(fi.ascent + fi.descent);
    switch (c->type) {
    case ControlType::PushButton:
        out->right = short(out->left + std::max<int>(70, textWidth + 24));
        out->bottom = short(out->top + 20);
        break;
    case ControlType::CheckBox: case ControlType::RadioButton:
        out->right = short(out->left + kCheckBox + 6 + textWidth + 2);
        out->bottom = short(out->top + std::max<int>(18, lineHeight + 2));
        break;
    case ControlType::StaticText:
        out->right = short(out->left + textWidth);
        out->bottom = short(out->top + lineHeight);
        break;
    default:
        return noErr;
    }
    if (baseline) *baseline = SInt16(-((Height(*out) - lineHeight) / 2 + fi.descent));
    return noErr;
}

OSStatus GetControlRegion(ControlRef c, ControlPartCode part, RgnHandle out) {
    if (!ValidControl(c) || !out) return paramErr;
    if (part == kControlEntireControl || part == kControlStructureMetaPart) {
        const Rect r = PaintedRect(c);
        RectRgn(out, &r);
        return noErr;
    }
    if (part == kControlContentMetaPart) {
        RectRgn(out, &c->bounds);
        return noErr;
    }
    const Rect r = PartRect(c, part);
    if (EmptyRect(&r)) {
        SetEmptyRgn(out);
        return errInvalidPartCode;
    }
    RectRgn(out, &r);
    return noErr;
}

namespace pv::ui {

void SetStaticTextUtf8(ControlRef control, std::string_view utf8) {
    if (!ValidControl(control) || control->type != ControlType::StaticText) return;
    bool lossless = true;
    control->title = pv::text::Utf8ToMacRoman(utf8, '?', &lossless);
    control->titleUtf8 = lossless ? std::string() : std::string(utf8);
    if (IsControlVisible(control)) Draw1Control(control);
}

std::string StaticTextUtf8(ControlRef control) {
    if (!ValidControl(control)) return {};
    if (!control->titleUtf8.empty()) return control->titleUtf8;
    if (control->title.find('#') == std::string::npos) return pv::text::MacRomanToUtf8(control->title);
    return pv::files::RealNamesInText(control->title);
}

std::vector<std::string> WrapUtf8Lines(std::string_view utf8, short width) {
    std::vector<std::string> lines;
    // Character boundaries: a lead byte starts a character, continuation bytes do not.
    auto nextChar = [](std::string_view text, std::size_t i) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        return i;
    };
    std::size_t start = 0;
    while (start <= utf8.size()) {
        std::size_t end = utf8.find_first_of("\r\n", start);
        const bool last = end == std::string_view::npos;
        if (last) end = utf8.size();
        const std::string_view para = utf8.substr(start, end - start);
        std::size_t from = 0;
        do {
            // The longest run from `from` that fits, broken after a blank
            // when one fits, else between characters (at least one).
            std::size_t fit = from, blank = std::string_view::npos;
            for (std::size_t i = from; i < para.size();) {
                const std::size_t next = nextChar(para, i);
                if (para[i] != ' ' && pv::qd::Utf8TextWidth(para.substr(from, next - from)) > width) break;
                if (para[i] == ' ') blank = next;
                fit = i = next;
            }
            if (fit >= para.size()) {
                lines.emplace_back(para.substr(from));
                break;
            }
            std::size_t cut = blank != std::string_view::npos && blank > from ? blank : fit;
            if (cut == from) cut = nextChar(para, from);
            std::string_view line = para.substr(from, cut - from);
            while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
            lines.emplace_back(line);
            from = cut;
        } while (from < para.size());
        if (last) break;
        start = end + 1;
        if (utf8[end] == '\r' && start < utf8.size() && utf8[start] == '\n') ++start;
    }
    return lines;
}

}  // namespace pv::ui
