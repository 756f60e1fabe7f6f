// TextEdit stand-in: a single-style edit record with word wrap inside its
// destination rectangle, a blinking caret, a highlighted selection, keys
// (arrows, delete, forward delete, Return), clicks with shift-extension and
// double-click word selection, and cut/copy/paste through the Scrap Manager
// ('TEXT'). Text is Mac Roman bytes held in the handle hText; lines end with
// CR (13). Drawing goes through QuickDraw into the record's port.
// (Inside Macintosh: Text, chapter 2.)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// Justification of TETextBox / TESetAlignment.
enum : short {
    teFlushDefault = 0,
    teCenter = 1,
    teFlushRight = -1,
    teFlushLeft = -2,
    teJustLeft = 0,
    teJustCenter = 1,
    teJustRight = -1,
    teForceLeft = -2,
};

// TEFeatureFlag actions and features (accepted; only auto-scroll has an effect).
enum : short { teBitClear = 0, teBitSet = 1, teBitTest = -1 };
enum : short { teFAutoScroll = 0, teFTextBuffering = 1, teFOutlineHilite = 2, teFInlineInput = 3, teFUseWhiteBackground = 4 };

struct TERec;
using TEPtr = TERec*;
using TEHandle = TEPtr*;

// Click loop: called repeatedly while TEClick follows the mouse; returning
// false ends the tracking.
using TEClickLoopUPP = Boolean (*)(TEPtr pTE);
using TEClickLoopProcPtr = TEClickLoopUPP;
inline TEClickLoopUPP NewTEClickLoopUPP(TEClickLoopProcPtr p) { return p; }
inline void DisposeTEClickLoopUPP(TEClickLoopUPP) {}

// The edit record. The fields callers read keep their toolbox names; the line
// starts are recomputed by TECalText (and by every call that changes text or
// geometry): lineStarts[i] is the offset of line i, lineStarts[nLines] ==
// teLength.
struct TERec {
    Rect destRect;      // wrapping rectangle (local coordinates of inPort)
    Rect viewRect;      // visible rectangle; drawing is clipped to it
    Rect selRect;       // rectangle of the caret or of the last line highlighted
    short lineHeight = 0;
    short fontAscent = 0;
    Point selPoint;
    short selStart = 0;
    short selEnd = 0;
    short active = 0;   // non-zero while active (caret shown, selection highlighted)
    TEClickLoopUPP clickLoop = nullptr;
    long clickTime = 0;       // ticks of the last click (double-click detection)
    short clickLoc = -1;      // offset of the last click
    long caretTime = 0;       // ticks when the caret last changed state
    short caretState = 0;     // non-zero while the caret is drawn
    short just = teFlushDefault;
    short teLength = 0;
    Handle hText = nullptr;   // the text bytes, teLength of them
    short crOnly = 0;         // negative: break lines only at CR (no word wrap)
    short txFont = 0;
    Style txFace = normal;
    short txMode = 1;         // srcOr
    short txSize = 0;
    CGrafPtr inPort = nullptr;
    short nLines = 0;
    std::vector<short> lineStarts;
    // Internal state, not part of the toolbox record.
    bool autoScroll = false;
    bool styled = false;      // made by TEStyleNew (drawn with one style all the same)
    short anchor = -1;        // fixed end of a shift-extended or dragged selection
    bool wordMode = false;    // double-click tracking extends by words
    short wordAnchorStart = 0;
    short wordAnchorEnd = 0;
    // The text as given in UTF-8 when Mac Roman lacks some of its characters
    // (pv::ui::detail::TESetGivenUtf8; empty otherwise), and, laid out with
    // the text, for each byte the character drawn in its place where that is
    // not the byte's own (empty otherwise), with its width.
    std::string givenUtf8;
    std::vector<std::string> drawnInstead;
    std::vector<short> drawnWidths;
};

// ---- Creation and disposal
TEHandle TENew(const Rect* destRect, const Rect* viewRect);
// Accepted as a single-style record: the port's font, size and face serve.
TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle hTE);
void TEInit();

// ---- Text
void TESetText(const void* text, long length, TEHandle hTE);
// The record's own text handle (not a copy): read it, do not dispose it.
Handle TEGetText(TEHandle hTE);
void TEInsert(const void* text, long length, TEHandle hTE);
void TEDelete(TEHandle hTE);
void TEKey(short key, TEHandle hTE);
void TECalText(TEHandle hTE);
void TESetAlignment(short just, TEHandle hTE);
short TEFeatureFlag(short feature, short action, TEHandle hTE);
void TEAutoView(Boolean fAuto, TEHandle hTE);
void TESetClickLoop(TEClickLoopUPP clikProc, TEHandle hTE);

// ---- Selection
void TESetSelect(long selStart, long selEnd, TEHandle hTE);
// A click at pt (local): extend = true extends the selection (shift-click);
// a second click within the double-click time selects the word. Follows the
// mouse (queued input) until the button goes up.
void TEClick(Point pt, Boolean fExtend, TEHandle hTE);
// Offset of the character boundary nearest pt; the local point of an offset.
short TEGetOffset(Point pt, TEHandle hTE);
Point TEGetPoint(short offset, TEHandle hTE);
long TEGetHeight(long endLine, long startLine, TEHandle hTE);
void TESelView(TEHandle hTE);
void TEScroll(short dh, short dv, TEHandle hTE);
void TEPinScroll(short dh, short dv, TEHandle hTE);

// ---- Activation, idle and drawing
void TEActivate(TEHandle hTE);
void TEDeactivate(TEHandle hTE);
// Blinks the caret of an active record with an empty selection every
// GetCaretTime() ticks.
void TEIdle(TEHandle hTE);
// Draws the text inside rUpdate (local) and the caret or highlighted selection.
void TEUpdate(const void* rUpdate, TEHandle hTE);
// Draws text wrapped in box with justification just, after erasing box.
void TETextBox(const void* text, long length, const Rect* box, short just);
void TextBox(const void* text, long length, const Rect* box, short just);

// ---- Scrap
void TECut(TEHandle hTE);
void TECopy(TEHandle hTE);
void TEPaste(TEHandle hTE);
// TextEdit's private scrap: TECut/TECopy fill it and also put 'TEXT' on the
// current scrap; TEPaste pastes the current scrap's 'TEXT'.
OSErr TEFromScrap();
OSErr TEToScrap();
Handle TEScrapHandle();
long TEGetScrapLength();
void TESetScrapLength(long length);

namespace pv::ui::detail {
// Empties TextEdit's private scrap (tests).
void ResetTextEdit();
// The record's text was given as `utf8` (empty: as its Mac Roman bytes).
// The bytes stay Mac Roman, one a character, with '?' for what Mac Roman
// lacks; where the text still holds a kept character of the given text
// (pv::text::Utf8KeptCharacters) that character is drawn in place of its
// byte and measured by its own width, so the caret, the selection and
// clicks go by what is shown. The record is laid out again, not drawn.
void TESetGivenUtf8(TEHandle hTE, std::string_view utf8);
}  // namespace pv::ui::detail
