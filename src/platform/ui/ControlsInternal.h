// Internal state of the Control Manager, shared by its source files
// (Controls.cpp: records, hierarchy, state and data; ControlDraw.cpp: the
// look of every kind and the geometry of their parts; ControlTracking.cpp:
// hit testing, mouse tracking, keys, focus and idle time).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Lists.h"
#include "platform/ui/TextEdit.h"
#include "platform/ui/detail/WindowServer.h"

namespace pv::ui::detail {

// What a control is; the definition id selects it.
enum class ControlType {
    Root,
    PushButton,
    CheckBox,
    RadioButton,
    ScrollBar,
    PopupButton,
    Slider,
    ProgressBar,
    LittleArrows,
    EditText,
    StaticText,
    UserPane,
    ListBox,
    GroupBox,
    Separator,
    Placard,
    Icon,
};

constexpr UInt32 kControlMagic = 0x434E544C;  // 'CNTL'

}  // namespace pv::ui::detail

struct OpaqueControlRef {
    UInt32 magic = pv::ui::detail::kControlMagic;
    pv::ui::detail::ControlType type = pv::ui::detail::ControlType::UserPane;
    OSType kind = 0;
    SInt16 procID = 0;
    WindowRef owner = nullptr;
    ControlRef parent = nullptr;
    std::vector<ControlRef> children;  // back to front
    Rect bounds;
    std::string title;  // Mac Roman
    std::string titleUtf8;  // static text: when not empty, the text drawn (UTF-8); `title` is its Mac Roman form
    SInt32 value = 0;
    SInt32 minimum = 0;
    SInt32 maximum = 0;
    SInt32 viewSize = 0;
    bool visible = true;
    bool active = true;
    bool enabled = true;
    ControlPartCode hilitePart = 0;  // 0 to 253 while active and enabled
    SRefCon refCon = nullptr;
    ControlActionUPP action = nullptr;
    ControlID id;
    UInt32 command = 0;
    ControlFontStyleRec font;
    ControlKeyFilterUPP keyFilter = nullptr;

    // Buttons, checkboxes and radio buttons.
    bool autoToggle = false;
    bool isDefault = false;
    bool isCancel = false;
    // Scroll bars and sliders.
    bool liveTracking = false;
    ControlSliderOrientation orientation = kControlSliderPointsDownOrRight;
    UInt16 tickMarks = 0;
    // Popup buttons.
    MenuRef menu = nullptr;
    SInt16 menuID = 0;
    bool ownsMenu = false;
    bool checkCurrent = true;
    SInt16 titleWidth = 0;
    Style titleStyle = normal;
    SInt16 titleJust = 0;
    bool variableWidth = false;
    // Progress bars.
    bool indeterminate = false;
    bool animating = true;
    int phase = 0;
    // Edit texts.
    TEHandle te = nullptr;
    bool password = false;
    bool locked = false;
    std::string clearText;  // the typed text of a password field
    // The text given through the CFString tag when Mac Roman cannot hold all
    // of it (UTF-8; TextEdit holds its Mac Roman form, '?' for the rest);
    // reading the CFString tag gives it back with the user's edits.
    std::string givenUtf8;
    // User panes.
    UInt32 features = 0;
    ControlUserPaneDrawUPP drawProc = nullptr;
    ControlUserPaneHitTestUPP hitTestProc = nullptr;
    ControlUserPaneTrackingUPP trackingProc = nullptr;
    ControlUserPaneIdleUPP idleProc = nullptr;
    ControlUserPaneKeyDownUPP keyDownProc = nullptr;
    ControlUserPaneActivateUPP activateProc = nullptr;
    ControlUserPaneFocusUPP focusProc = nullptr;
    // List boxes.
    ListHandle list = nullptr;
    bool doubleClicked = false;
    // Icons.
    ControlButtonContentInfo content;
    CIconHandle ownedIcon = nullptr;
    bool dontTrack = false;
    SInt16 transform = 0;
    // Group boxes.
    bool primary = true;
};

namespace pv::ui::detail {

struct WindowControls {
    ControlRef root = nullptr;
    ControlRef focus = nullptr;
};

// ---- Records (Controls.cpp)
bool ValidControl(ControlRef c);
// The window's control data, made (with the dispose hook registered) on demand.
WindowControls* ControlsOf(WindowRef w, bool create);
// The root, made on demand; nil when the window is not valid.
ControlRef EnsureRoot(WindowRef w);
// Every control of the window's hierarchy below the root, in drawing order
// (a container before its contents).
void CollectControls(ControlRef from, std::vector<ControlRef>* out);
// The control's own flag and every container's.
bool EffectivelyVisible(ControlRef c);
bool EffectivelyActive(ControlRef c);
bool EffectivelyEnabled(ControlRef c);
// The 16-bit view of a 32-bit value.
SInt16 Clamp16(SInt32 v);
// Sets the value (clamped) and redraws; true when it changed.
bool SetValueInternal(ControlRef c, SInt32 v, bool redraw);

// ---- Drawing and geometry (ControlDraw.cpp)
// Draws the control (and its embedded controls) when it is visible.
void DrawControlTree(ControlRef c);
// Redraws one control when visible, telling the compositor.
void Redraw(ControlRef c);
// Erases the control's area and asks the window to redraw what lies under it.
void EraseAndInvalidate(ControlRef c);
// The part of the control at the point (local), ignoring the control's state.
ControlPartCode HitPart(ControlRef c, Point pt);
// The rectangle of a part (local); empty when the control has no such part.
Rect PartRect(ControlRef c, ControlPartCode part);
// Scroll bars and sliders: whether the bar runs vertically; the thumb's
// travel (start and usable length in pixels along the bar) and the value at
// a thumb position.
bool IsVertical(ControlRef c);
void ThumbTravel(ControlRef c, int* start, int* length, int* thumbLength);
SInt32 ValueForThumbOffset(ControlRef c, int offsetAlongTravel);
// Edit texts: the text rectangle inside the frame.
Rect EditTextRect(const Rect& bounds);
// List boxes: the cells' rectangle inside the frame and scroll bars.
Rect ListViewRect(ControlRef c, bool vScroll, bool hScroll);
// The control's text style applied to the current port.
void ApplyFont(ControlRef c);

// Sets the owner window's port and restores the drawing state on exit.
class ControlPort {
public:
    explicit ControlPort(ControlRef c);
    ~ControlPort();
    ControlPort(const ControlPort&) = delete;
    ControlPort& operator=(const ControlPort&) = delete;
    bool ok() const { return port_ != nullptr; }

private:
    GrafPtr saved_ = nullptr;
    GrafPtr port_ = nullptr;
    PenState pen_;
    RGBColor fore_, back_;
    short font_ = 0, size_ = 0, mode_ = 0;
    Style face_ = 0;
    RgnHandle clip_ = nullptr;
};

// ---- Tracking and focus (ControlTracking.cpp)
bool Focusable(ControlRef c);
// Changes the focus of the window; selectAll selects an edit text's text.
OSErr MoveFocus(WindowRef w, ControlRef to, ControlFocusPart part, bool selectAll);

}  // namespace pv::ui::detail
