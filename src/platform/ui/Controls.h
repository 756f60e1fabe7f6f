// Control Manager stand-in: push buttons, checkboxes, radio buttons, scroll
// bars, popup buttons, sliders, progress bars, edit and static text, user
// panes, list boxes, group boxes, separators and icons, in a window's
// embedding hierarchy (every window with controls has a root control, and
// NewControl embeds under it too).
//
// Controls draw with our QuickDraw into their owner window's port and tell
// the compositor what changed. Points given to the hit-testing and tracking
// calls are local to the owner window's port. The tracking calls follow the
// queued mouse input up to the mouse-up (headless: they end when the queue is
// empty). Values follow the toolbox: the 16-bit calls clamp the 32-bit values;
// checkbox and radio values 0 off, 1 on, 2 mixed; the hilite state is 0
// active, 1 to 253 a part highlighted, 255 (kControlInactivePart) inactive.
//
// Inside Macintosh: Macintosh Toolbox Essentials, chapter 5, and the
// Appearance and Carbon Control Manager references.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/TextEdit.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
using ControlHandle = ControlRef;

// Types of the neighbouring managers the controls use (declared in full by
// Menus.h and Icons.h).
struct OpaqueMenuRef;
using MenuRef = OpaqueMenuRef*;
using MenuHandle = MenuRef;
struct CIcon;
using CIconPtr = CIcon*;
using CIconHandle = CIconPtr*;

using ControlPartCode = SInt16;
using ControlFocusPart = SInt16;
using ControlVariant = SInt16;
using ControlContentType = SInt16;
using ControlSliderOrientation = UInt16;
using ControlKeyFilterResult = SInt16;

// ---- Definition ids (procID of NewControl and the 'CNTL' resource); the
// low four bits are the variant.
enum : SInt16 {
    pushButProc = 0,
    checkBoxProc = 1,
    radioButProc = 2,
    useWFont = 8,
    scrollBarProc = 16,
    popupMenuProc = 1008,

    kControlPushButtonProc = 368,
    kControlCheckBoxProc = 369,
    kControlRadioButtonProc = 370,
    kControlCheckBoxAutoToggleProc = 371,
    kControlRadioButtonAutoToggleProc = 372,
    kControlPushButLeftIconProc = 374,
    kControlPushButRightIconProc = 375,
    kControlScrollBarProc = 384,
    kControlScrollBarLiveProc = 386,
    kControlSliderProc = 48,
    kControlProgressBarProc = 80,
    kControlRelevanceBarProc = 81,
    kControlLittleArrowsProc = 96,
    kControlChasingArrowsProc = 112,
    kControlSeparatorLineProc = 144,
    kControlGroupBoxTextTitleProc = 160,
    kControlGroupBoxCheckBoxProc = 161,
    kControlGroupBoxPopupButtonProc = 162,
    kControlGroupBoxSecondaryTextTitleProc = 164,
    kControlGroupBoxSecondaryCheckBoxProc = 165,
    kControlGroupBoxSecondaryPopupButtonProc = 166,
    kControlPlacardProc = 224,
    kControlUserPaneProc = 256,
    kControlEditTextProc = 272,
    kControlEditTextPasswordProc = 274,
    kControlEditTextInlineInputProc = 276,
    kControlStaticTextProc = 288,
    kControlIconProc = 320,
    kControlIconNoTrackProc = 321,
    kControlIconSuiteProc = 322,
    kControlIconSuiteNoTrackProc = 323,
    kControlListBoxProc = 352,
    kControlListBoxAutoSizeProc = 353,
    kControlPopupButtonProc = 400,
};

// Slider variants (added to kControlSliderProc).
enum : SInt16 {
    kControlSliderLiveFeedback = 1 << 0,
    kControlSliderHasTickMarks = 1 << 1,
    kControlSliderReverseDirection = 1 << 2,
    kControlSliderNonDirectional = 1 << 3,
};
// Slider orientations of CreateSliderControl.
enum : ControlSliderOrientation {
    kControlSliderPointsDownOrRight = 0,
    kControlSliderPointsUpOrLeft = 1,
    kControlSliderDoesNotPoint = 2,
};

// Popup button variants (added to the procID) and title styles (the value
// given to NewControl).
enum : SInt16 {
    kControlPopupFixedWidthVariant = 1 << 0,
    kControlPopupVariableWidthVariant = 1 << 1,
    kControlPopupUseAddResMenuVariant = 1 << 2,
    kControlPopupUseWFontVariant = useWFont,
    popupFixedWidth = 1 << 0,
    popupVariableWidth = 1 << 1,
    popupUseAddResMenu = 1 << 2,
    popupUseWFont = 1 << 3,
    popupTitleBold = 1 << 8,
    popupTitleItalic = 1 << 9,
    popupTitleUnderline = 1 << 10,
    popupTitleOutline = 1 << 11,
    popupTitleShadow = 1 << 12,
    popupTitleCondense = 1 << 13,
    popupTitleExtend = 1 << 14,
    popupTitleNoStyle = SInt16(1 << 15),
    popupTitleLeftJust = 0x0000,
    popupTitleCenterJust = 0x0001,
    popupTitleRightJust = 0x00FF,
};

// ---- Part codes
enum : ControlPartCode {
    kControlNoPart = 0,
    kControlLabelPart = 1,
    kControlMenuPart = 2,
    kControlTrianglePart = 4,
    kControlEditTextPart = 5,
    kControlPicturePart = 6,
    kControlIconPart = 7,
    kControlClockPart = 8,
    kControlListBoxPart = 24,
    kControlListBoxDoubleClickPart = 25,
    kControlImageWellPart = 26,
    kControlRadioGroupPart = 27,
    kControlButtonPart = 10,
    kControlCheckBoxPart = 11,
    kControlRadioButtonPart = 11,
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
    kControlIndicatorPart = 129,
    kControlDisabledPart = 254,
    kControlInactivePart = 255,
    kControlEntireControl = 0,
    kControlStructureMetaPart = -1,
    kControlContentMetaPart = -2,

    inLabel = 1,
    inMenu = 2,
    inTriangle = 4,
    inButton = 10,
    inCheckBox = 11,
    inUpButton = 20,
    inDownButton = 21,
    inPageUp = 22,
    inPageDown = 23,
    inThumb = 129,
};

// Values of checkboxes and radio buttons.
enum : SInt32 {
    kControlCheckBoxUncheckedValue = 0,
    kControlCheckBoxCheckedValue = 1,
    kControlCheckBoxMixedValue = 2,
    kControlRadioButtonUncheckedValue = 0,
    kControlRadioButtonCheckedValue = 1,
    kControlRadioButtonMixedValue = 2,
};

// Focus parts of SetKeyboardFocus.
enum : ControlFocusPart {
    kControlFocusNoPart = 0,
    kControlFocusNextPart = -1,
    kControlFocusPrevPart = -2,
};

// Results of a key filter procedure.
enum : ControlKeyFilterResult {
    kControlKeyFilterBlockKey = 0,
    kControlKeyFilterPassKey = 1,
};

// Features of user panes (CreateUserPaneControl).
enum : UInt32 {
    kControlSupportsEmbedding = 1u << 1,
    kControlSupportsFocus = 1u << 2,
    kControlWantsIdle = 1u << 3,
    kControlWantsActivate = 1u << 4,
    kControlHandlesTracking = 1u << 5,
    kControlSupportsDataAccess = 1u << 6,
    kControlGetsFocusOnClick = 1u << 8,
};

// ---- Kinds (GetControlKind)
struct ControlKind {
    OSType signature = 0;
    OSType kind = 0;
};
enum : OSType {
    kControlKindSignatureApple = FourCC("appl"),
    kControlKindPushButton = FourCC("push"),
    kControlKindPushIconButton = FourCC("picn"),
    kControlKindCheckBox = FourCC("cbox"),
    kControlKindRadioButton = FourCC("rdio"),
    kControlKindScrollBar = FourCC("sbar"),
    kControlKindPopupButton = FourCC("popb"),
    kControlKindSlider = FourCC("sldr"),
    kControlKindProgressBar = FourCC("prgb"),
    kControlKindRelevanceBar = FourCC("relb"),
    kControlKindLittleArrows = FourCC("larr"),
    kControlKindChasingArrows = FourCC("carr"),
    kControlKindEditText = FourCC("etxt"),
    kControlKindEditUnicodeText = FourCC("eutx"),
    kControlKindStaticText = FourCC("stxt"),
    kControlKindUserPane = FourCC("upan"),
    kControlKindListBox = FourCC("lbox"),
    kControlKindGroupBox = FourCC("grpb"),
    kControlKindCheckGroupBox = FourCC("cgrp"),
    kControlKindPopupGroupBox = FourCC("pgrp"),
    kControlKindSeparator = FourCC("sepa"),
    kControlKindPlacard = FourCC("plac"),
    kControlKindIcon = FourCC("icon"),
};

// An id by which a control is found again (GetControlByID).
struct ControlID {
    OSType signature = 0;
    SInt32 id = 0;
};

// ---- Data tags (Get/SetControlData)
enum : ResType {
    kControlFontStyleTag = FourCC("font"),
    kControlKeyFilterTag = FourCC("fltr"),
    kControlPushButtonDefaultTag = FourCC("dflt"),   // Boolean
    kControlPushButtonCancelTag = FourCC("cncl"),    // Boolean
    kControlEditTextTextTag = FourCC("text"),        // the bytes (Mac Roman)
    kControlEditTextTEHandleTag = FourCC("than"),    // the TEHandle
    kControlEditTextSelectionTag = FourCC("sele"),   // ControlEditTextSelectionRec
    kControlEditTextPasswordTag = FourCC("pass"),    // the clear text of a password field
    kControlEditTextKeyFilterTag = FourCC("fltr"),
    kControlEditTextLockedTag = FourCC("lock"),      // Boolean
    kControlEditTextCFStringTag = FourCC("cfst"),    // CFStringRef (Get: a new reference)
    kControlStaticTextTextTag = FourCC("text"),
    kControlStaticTextTextHeightTag = FourCC("thei"),  // SInt16
    kControlStaticTextCFStringTag = FourCC("cfst"),
    kControlPopupButtonMenuHandleTag = FourCC("mhan"),
    kControlPopupButtonMenuRefTag = FourCC("mhan"),
    kControlPopupButtonMenuIDTag = FourCC("mnid"),   // SInt16
    kControlPopupButtonOwnedMenuRefTag = FourCC("omrf"),
    kControlPopupButtonCheckCurrentTag = FourCC("chck"),  // Boolean
    kControlProgressBarIndeterminateTag = FourCC("inde"),  // Boolean
    kControlProgressBarAnimatingTag = FourCC("anim"),      // Boolean
    kControlUserItemDrawProcTag = FourCC("uidp"),  // not kept: errDataNotSupported (use the pane procedures)
    kControlUserPaneDrawProcTag = FourCC("draw"),
    kControlUserPaneHitTestProcTag = FourCC("hitt"),
    kControlUserPaneTrackingProcTag = FourCC("trak"),
    kControlUserPaneIdleProcTag = FourCC("idle"),
    kControlUserPaneKeyDownProcTag = FourCC("keyd"),
    kControlUserPaneActivateProcTag = FourCC("acti"),
    kControlUserPaneFocusProcTag = FourCC("foci"),
    kControlListBoxListHandleTag = FourCC("lhan"),
    kControlListBoxKeyFilterTag = FourCC("fltr"),
    kControlListBoxDoubleClickTag = FourCC("dblc"),  // Boolean: the last click was a double click
    kControlIconContentTag = FourCC("cont"),         // ControlButtonContentInfo
    kControlIconTransformTag = FourCC("trfm"),       // SInt16
    kControlGroupBoxTitleRectTag = FourCC("trec"),   // Rect
    kControlSliderNumTicksTag = FourCC("ntck"),      // UInt16 (our own)
};

// Control Manager status codes.
enum : OSErr {
    errMessageNotSupported = -30580,
    errDataNotSupported = -30581,
    errControlDoesntSupportFocus = -30582,
    errUnknownControl = -30584,
    errCouldntSetFocus = -30585,
    errNoRootControl = -30586,
    errRootAlreadyExists = -30587,
    errInvalidPartCode = -30588,
    errControlsAlreadyExist = -30589,
    errControlIsNotEmbedder = -30590,
    errDataSizeMismatch = -30591,
    errControlHiddenOrDisabled = -30592,
    errCantEmbedIntoSelf = -30594,
    errCantEmbedRoot = -30595,
    errItemNotControl = -30596,
    controlInvalidDataVersionErr = -30597,
    controlPropertyInvalid = -5603,
    controlPropertyNotFoundErr = -5604,
    controlHandleInvalidErr = -30599,
};

// Text style of a control (SetControlFontStyle, kControlFontStyleTag).
struct ControlFontStyleRec {
    SInt16 flags = 0;
    SInt16 font = 0;
    SInt16 size = 0;
    SInt16 style = 0;
    SInt16 mode = 0;
    SInt16 just = 0;
    RGBColor foreColor;
    RGBColor backColor;
};
// Meta fonts of ControlFontStyleRec.font (with kControlUseFontMask).
enum : SInt16 {
    kControlFontBigSystemFont = -1,
    kControlFontSmallSystemFont = -2,
    kControlFontSmallBoldSystemFont = -3,
    kControlFontViewSystemFont = -4,
};
enum : SInt16 {
    kControlUseFontMask = 0x0001,
    kControlUseFaceMask = 0x0002,
    kControlUseSizeMask = 0x0004,
    kControlUseForeColorMask = 0x0008,
    kControlUseBackColorMask = 0x0010,
    kControlUseModeMask = 0x0020,
    kControlUseJustMask = 0x0040,
    kControlUseAllMask = 0x00FF,
    kControlAddFontSizeMask = 0x0100,
    kControlAddToMetaFontMask = 0x0200,
};
// Selection of an edit text control (kControlEditTextSelectionTag).
struct ControlEditTextSelectionRec {
    SInt16 selStart = 0;
    SInt16 selEnd = 0;
};

// Content of icon controls and icon buttons.
enum : ControlContentType {
    kControlContentTextOnly = 0,
    kControlNoContent = 0,
    kControlContentIconSuiteRes = 1,
    kControlContentCIconRes = 2,
    kControlContentPictRes = 3,
    kControlContentICONRes = 4,
    kControlContentIconSuiteHandle = 129,
    kControlContentCIconHandle = 130,
    kControlContentPictHandle = 131,
    kControlContentIconRef = 132,
    kControlContentICON = 133,
};
struct ControlButtonContentInfo {
    ControlContentType contentType = kControlContentTextOnly;
    union {
        SInt16 resID;
        CIconHandle cIconHandle;
        Handle iconSuite;
        Handle picture;
        Handle ICONHandle;
        void* iconRef;
    } u{};
};
using ControlImageContentInfo = ControlButtonContentInfo;

// ---- Procedures (UPPs are plain function pointers here)
using ControlActionProcPtr = void (*)(ControlRef control, ControlPartCode partCode);
using ControlActionUPP = ControlActionProcPtr;
// Passed as the action procedure of TrackControl: use the control's own (SetControlAction).
inline const ControlActionUPP kControlUseOwnActionProc = reinterpret_cast<ControlActionUPP>(-1);
inline ControlActionUPP NewControlActionUPP(ControlActionProcPtr p) { return p; }
inline void DisposeControlActionUPP(ControlActionUPP) {}
inline void InvokeControlActionUPP(ControlRef c, ControlPartCode part, ControlActionUPP p) {
    if (p) p(c, part);
}

using ControlUserPaneDrawProcPtr = void (*)(ControlRef control, SInt16 part);
using ControlUserPaneHitTestProcPtr = ControlPartCode (*)(ControlRef control, Point where);
using ControlUserPaneTrackingProcPtr = ControlPartCode (*)(ControlRef control, Point startPt,
                                                           ControlActionUPP actionProc);
using ControlUserPaneIdleProcPtr = void (*)(ControlRef control);
using ControlUserPaneKeyDownProcPtr = ControlPartCode (*)(ControlRef control, SInt16 keyCode, SInt16 charCode,
                                                          SInt16 modifiers);
using ControlUserPaneActivateProcPtr = void (*)(ControlRef control, Boolean activating);
using ControlUserPaneFocusProcPtr = ControlPartCode (*)(ControlRef control, ControlFocusPart action);
using ControlUserPaneDrawUPP = ControlUserPaneDrawProcPtr;
using ControlUserPaneHitTestUPP = ControlUserPaneHitTestProcPtr;
using ControlUserPaneTrackingUPP = ControlUserPaneTrackingProcPtr;
using ControlUserPaneIdleUPP = ControlUserPaneIdleProcPtr;
using ControlUserPaneKeyDownUPP = ControlUserPaneKeyDownProcPtr;
using ControlUserPaneActivateUPP = ControlUserPaneActivateProcPtr;
using ControlUserPaneFocusUPP = ControlUserPaneFocusProcPtr;
inline ControlUserPaneDrawUPP NewControlUserPaneDrawUPP(ControlUserPaneDrawProcPtr p) { return p; }
inline ControlUserPaneHitTestUPP NewControlUserPaneHitTestUPP(ControlUserPaneHitTestProcPtr p) { return p; }
inline ControlUserPaneTrackingUPP NewControlUserPaneTrackingUPP(ControlUserPaneTrackingProcPtr p) { return p; }
inline ControlUserPaneIdleUPP NewControlUserPaneIdleUPP(ControlUserPaneIdleProcPtr p) { return p; }
inline ControlUserPaneKeyDownUPP NewControlUserPaneKeyDownUPP(ControlUserPaneKeyDownProcPtr p) { return p; }
inline ControlUserPaneActivateUPP NewControlUserPaneActivateUPP(ControlUserPaneActivateProcPtr p) { return p; }
inline ControlUserPaneFocusUPP NewControlUserPaneFocusUPP(ControlUserPaneFocusProcPtr p) { return p; }
inline void DisposeControlUserPaneDrawUPP(ControlUserPaneDrawUPP) {}
inline void DisposeControlUserPaneHitTestUPP(ControlUserPaneHitTestUPP) {}
inline void DisposeControlUserPaneTrackingUPP(ControlUserPaneTrackingUPP) {}
inline void DisposeControlUserPaneIdleUPP(ControlUserPaneIdleUPP) {}
inline void DisposeControlUserPaneKeyDownUPP(ControlUserPaneKeyDownUPP) {}
inline void DisposeControlUserPaneActivateUPP(ControlUserPaneActivateUPP) {}
inline void DisposeControlUserPaneFocusUPP(ControlUserPaneFocusUPP) {}

// A key filter of edit text and list box controls: may change the key or
// block it (kControlKeyFilterBlockKey).
using ControlKeyFilterProcPtr = ControlKeyFilterResult (*)(ControlRef control, SInt16* keyCode, SInt16* charCode,
                                                           EventModifiers* modifiers);
using ControlKeyFilterUPP = ControlKeyFilterProcPtr;
inline ControlKeyFilterUPP NewControlKeyFilterUPP(ControlKeyFilterProcPtr p) { return p; }
inline void DisposeControlKeyFilterUPP(ControlKeyFilterUPP) {}

// ---- Creation and disposal (Controls.cpp)
// The classic call: bounds local to the window; value, minimum and maximum
// as the definition reads them (popup buttons: value = title style, minimum =
// menu id, maximum = title width; after creation minimum 1, maximum the item
// count, value 1). The control is embedded in the window's root control.
ControlRef NewControl(WindowRef owningWindow, const Rect* boundsRect, ConstStr255Param controlTitle,
                      Boolean initiallyVisible, SInt16 initialValue, SInt16 minimumValue, SInt16 maximumValue,
                      SInt16 procID, SRefCon controlReference);
// From the 'CNTL' resource: bounds (8), value, visible (word), maximum,
// minimum, procID (words), reference (long), title (Pascal string).
ControlRef GetNewControl(SInt16 resourceID, WindowRef owningWindow);
void DisposeControl(ControlRef control);  // with its embedded controls
void KillControls(WindowRef window);      // every control of the window, the root too
Boolean IsValidControlHandle(ControlRef control);

OSStatus CreatePushButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, ControlRef* outControl);
OSStatus CreateCheckBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef* outControl);
OSStatus CreateRadioButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                                  Boolean autoToggle, ControlRef* outControl);
OSStatus CreateScrollBarControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum,
                                SInt32 maximum, SInt32 viewSize, Boolean liveTracking, ControlActionUPP liveTrackingProc,
                                ControlRef* outControl);
OSStatus CreatePopupButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt16 menuID,
                                  Boolean variableWidth, SInt16 titleWidth, SInt16 titleJustification,
                                  Style titleStyle, ControlRef* outControl);
OSStatus CreateSliderControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum, SInt32 maximum,
                             ControlSliderOrientation orientation, UInt16 numTickMarks, Boolean liveTracking,
                             ControlActionUPP liveTrackingProc, ControlRef* outControl);
OSStatus CreateProgressBarControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum,
                                  SInt32 maximum, Boolean indeterminate, ControlRef* outControl);
OSStatus CreateEditTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text, Boolean isPassword,
                               Boolean useInlineInputMethod, const ControlFontStyleRec* style, ControlRef* outControl);
OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text, Boolean isPassword,
                                      const ControlFontStyleRec* style, ControlRef* outControl);
OSStatus CreateStaticTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text,
                                 const ControlFontStyleRec* style, ControlRef* outControl);
OSStatus CreateUserPaneControl(WindowRef window, const Rect* boundsRect, UInt32 features, ControlRef* outControl);
// A list box owning a list (Lists.h) of the given rows and columns; listDef
// nil for the standard text list.
OSStatus CreateListBoxControl(WindowRef window, const Rect* boundsRect, Boolean autoSize, SInt16 numRows,
                              SInt16 numColumns, Boolean horizScroll, Boolean vertScroll, SInt16 cellHeight,
                              SInt16 cellWidth, Boolean hasGrowSpace, const ListDefSpec* listDef,
                              ControlRef* outControl);
OSStatus CreateGroupBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, Boolean primary,
                               ControlRef* outControl);
OSStatus CreateSeparatorControl(WindowRef window, const Rect* boundsRect, ControlRef* outControl);
OSStatus CreateIconControl(WindowRef window, const Rect* boundsRect, const ControlButtonContentInfo* icon,
                           Boolean dontTrack, ControlRef* outControl);

// ---- Embedding
OSErr CreateRootControl(WindowRef window, ControlRef* outControl);  // errRootAlreadyExists when there is one
OSErr GetRootControl(WindowRef window, ControlRef* outControl);     // errNoRootControl when there is none
OSErr EmbedControl(ControlRef control, ControlRef container);
OSErr AutoEmbedControl(ControlRef control, WindowRef window);  // into the innermost container holding its bounds
OSErr GetSuperControl(ControlRef control, ControlRef* parent);
OSErr CountSubControls(ControlRef control, UInt16* numChildren);
OSErr GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* outSubControl);  // 1-based
OSStatus SetControlID(ControlRef control, const ControlID* id);
OSStatus GetControlID(ControlRef control, ControlID* id);
OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
OSStatus SetControlCommandID(ControlRef control, UInt32 commandID);
OSStatus GetControlCommandID(ControlRef control, UInt32* commandID);

// ---- Keyboard focus (edit text, list boxes and user panes that support focus)
OSErr SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part);
OSErr GetKeyboardFocus(WindowRef window, ControlRef* outControl);  // nil when none
OSErr ClearKeyboardFocus(WindowRef window);
OSErr AdvanceKeyboardFocus(WindowRef window);
OSErr ReverseKeyboardFocus(WindowRef window);

// ---- Hit testing, tracking, keys, idle (points local to the owner's port)
ControlPartCode FindControl(Point testPoint, WindowRef window, ControlRef* outControl);
// The front-most, innermost visible control under the point, active or not
// and whether or not it has a part there (a group box, a static text);
// *outPart its part (0 when it has none there or is inactive or disabled).
// FindControl instead answers only an active, enabled control with a part
// there (nil and 0 otherwise, and for an invisible window).
ControlRef FindControlUnderMouse(Point where, WindowRef window, ControlPartCode* outPart);
ControlPartCode TestControl(ControlRef control, Point testPoint);
// Follows the mouse to the mouse-up and returns the part released in (0 when
// released outside). actionProc: nil none, kControlUseOwnActionProc the
// control's own; called repeatedly while an arrow or page part is held.
ControlPartCode TrackControl(ControlRef control, Point startPoint, ControlActionUPP actionProc);
// TrackControl with modifiers; edit text and list boxes take the click
// (selection, double click) and get the keyboard focus.
ControlPartCode HandleControlClick(ControlRef control, Point where, EventModifiers modifiers,
                                   ControlActionUPP actionProc);
ControlPartCode HandleControlKey(ControlRef control, SInt16 keyCode, SInt16 charCode, EventModifiers modifiers);
void IdleControls(WindowRef window);  // caret blinking, indeterminate progress bars

// ---- Drawing
void Draw1Control(ControlRef control);
void DrawControls(WindowRef window);
void UpdateControls(WindowRef window, RgnHandle updateRegion);  // the controls meeting the region (local)
void DrawControlInCurrentPort(ControlRef control);
OSStatus GetBestControlRect(ControlRef control, Rect* outRect, SInt16* outBaseLineOffset);
OSStatus GetControlRegion(ControlRef control, ControlPartCode part, RgnHandle outRegion);

// ---- State
void HiliteControl(ControlRef control, ControlPartCode hiliteState);
UInt16 GetControlHilite(ControlRef control);
OSErr ActivateControl(ControlRef control);
OSErr DeactivateControl(ControlRef control);
Boolean IsControlActive(ControlRef control);
OSStatus EnableControl(ControlRef control);
OSStatus DisableControl(ControlRef control);
Boolean IsControlEnabled(ControlRef control);
void ShowControl(ControlRef control);
void HideControl(ControlRef control);
OSErr SetControlVisibility(ControlRef control, Boolean isVisible, Boolean doDraw);
Boolean IsControlVisible(ControlRef control);  // its own flag and every container's

// ---- Position
void MoveControl(ControlRef control, SInt16 h, SInt16 v);  // embedded controls move along
void SizeControl(ControlRef control, SInt16 w, SInt16 h);
Rect* GetControlBounds(ControlRef control, Rect* bounds);
void SetControlBounds(ControlRef control, const Rect* bounds);

// ---- Values
SInt16 GetControlValue(ControlRef control);
void SetControlValue(ControlRef control, SInt16 value);
SInt16 GetControlMinimum(ControlRef control);
void SetControlMinimum(ControlRef control, SInt16 value);
SInt16 GetControlMaximum(ControlRef control);
void SetControlMaximum(ControlRef control, SInt16 value);
SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitValue(ControlRef control, SInt32 value);
SInt32 GetControl32BitMinimum(ControlRef control);
void SetControl32BitMinimum(ControlRef control, SInt32 value);
SInt32 GetControl32BitMaximum(ControlRef control);
void SetControl32BitMaximum(ControlRef control, SInt32 value);
SInt32 GetControlViewSize(ControlRef control);
void SetControlViewSize(ControlRef control, SInt32 viewSize);

// ---- Title, data, reference, action, kind
void GetControlTitle(ControlRef control, StringPtr title);  // room for 255 bytes
void SetControlTitle(ControlRef control, ConstStr255Param title);
OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title);
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle);
OSErr GetControlData(ControlRef control, ControlPartCode part, ResType tagName, Size bufferSize, void* buffer,
                     Size* actualSize);
OSErr SetControlData(ControlRef control, ControlPartCode part, ResType tagName, Size size, const void* data);
OSErr GetControlDataSize(ControlRef control, ControlPartCode part, ResType tagName, Size* maxSize);
void SetControlReference(ControlRef control, SRefCon data);
SRefCon GetControlReference(ControlRef control);
void SetControlAction(ControlRef control, ControlActionUPP actionProc);
ControlActionUPP GetControlAction(ControlRef control);
OSStatus GetControlKind(ControlRef control, ControlKind* outKind);
WindowRef GetControlOwner(ControlRef control);
SInt16 GetControlVariant(ControlRef control);
OSErr SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style);

// Popup buttons: the menu (the popup owns it unless given with the menu-ref tag).
MenuRef GetControlPopupMenuHandle(ControlRef control);
MenuRef GetControlPopupMenuRef(ControlRef control);
void SetControlPopupMenuHandle(ControlRef control, MenuRef menu);
void SetControlPopupMenuRef(ControlRef control, MenuRef menu);
SInt16 GetControlPopupMenuID(ControlRef control);
void SetControlPopupMenuID(ControlRef control, SInt16 menuID);

namespace pv::ui {
// Advances the stripes of an indeterminate progress bar by one step and
// redraws it (IdleControls does the same for every animating bar of a window).
void StepProgressAnimation(ControlRef control);
// The stripe phase of an indeterminate progress bar (tests), -1 for others.
int ProgressAnimationPhase(ControlRef control);
// A static text given as UTF-8: drawn as given (any character, wrapped at
// word boundaries in the control's box), its Mac Roman form what the text
// tags give. Setting the Mac Roman text again drops the UTF-8 form.
void SetStaticTextUtf8(ControlRef control, std::string_view utf8);
// The text a static text draws, as UTF-8: its UTF-8 form, else its Mac Roman
// text with each stand-in file name in it replaced by the file's real name.
std::string StaticTextUtf8(ControlRef control);
// The lines a UTF-8 text breaks into in `width` pixels of the current port's
// font: at carriage returns and line feeds, and at word boundaries (a word
// wider than the line is cut between characters).
std::vector<std::string> WrapUtf8Lines(std::string_view utf8, short width);
}  // namespace pv::ui

namespace pv::ui::driver {
// Queues a click (mouse-down and mouse-up) at the centre of the control, or
// at the centre of the given part, in global coordinates. Does nothing for a
// nil control or a part the control does not have.
void ClickControl(ControlRef control, ControlPartCode part = 0);
// The global point ClickControl would use; false when there is none.
bool ControlPartPoint(ControlRef control, ControlPartCode part, Point* globalPoint);
// Queues what a person does to choose an item of a popup button: a press on
// the button, a move to the item in the menu that pops up, the release there.
// paramErr for a control that is no popup button or an item it does not have.
OSStatus ChoosePopupItem(ControlRef popup, SInt16 item);
}  // namespace pv::ui::driver

namespace pv::ui::detail {
// Forgets the Control Manager's state that outlives windows (tests; the
// windows' controls go with the windows).
void ResetControls();
}  // namespace pv::ui::detail
