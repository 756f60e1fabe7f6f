// Text drawn into QuickDraw ports by the service layer: a byte text wrapped
// into a box with left, centred, right or full justification (reporting the
// lines it used), Unicode text word-wrapped in a given font, size, face and
// colour, the cell drawing of the text lists, and the display fades around
// the slideshow's screen changes.
#pragma once

#include <string_view>

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Lists.h"
#include "platform/ui/TextEdit.h"

// ---- Text box
// Alignment codes of PrvDrawTextBox: those of TETextBox (teFlushDefault,
// teCenter, teFlushRight, teFlushLeft) and full justification.
constexpr SInt16 kPrvTextBoxJustified = 128;
// Line-height code asking for the height measured from the text itself.
constexpr SInt16 kPrvTextBoxVariableHeight = SInt16(0x8000);

// Draws `length` bytes wrapped into the box in the current port's font: at
// blanks, inside a word longer than a line, and after each return (13).
// Line-height code 0 (or the variable code) uses ascent + descent + leading
// with the first baseline at top + ascent + leading; any other value is a
// fixed line height h with the first baseline at top + h + leading.
// Justified lines broken by the width are spread over the box width; the
// last line and lines ended by a return are drawn left-aligned. Lines below
// the box are counted but not drawn. Returns the number of lines; reports
// the last line's baseline and the line height used (either may be nil).
SInt32 PrvDrawTextBox(const void* text, SInt32 length, const Rect& box, SInt16 alignment, SInt16 lineHeightCode,
                      SInt32* lastBaseline, SInt32* lineHeightUsed);
// The same for UTF-8 text: lines break between whole characters, and every
// Unicode character is drawn (the bytes are not taken as Mac Roman).
SInt32 PrvDrawUtf8TextBox(std::string_view utf8, const Rect& box, SInt16 alignment, SInt16 lineHeightCode,
                          SInt32* lastBaseline, SInt32* lineHeightUsed);

// ---- Lists
// The font the list cells draw their names in, and a second one kept beside it.
void PrvSetListFonts(SInt16 listFont, SInt16 secondFont);
SInt16 PrvGetListFont();
// The cell procedure of text lists (list messages 1 draw and 2 highlight;
// others are ignored): the cell text in the list font, a selected cell
// inverted.
void PrvTextListCellProc(short message, Boolean selected, Rect* cellRect, Cell cell, short dataOffset,
                         short dataLength, ListHandle list);
// The cell procedure of icon lists such as the settings' page list (34-pixel
// rows; the cell's first byte is a general icon's number, the rest a
// length-prefixed name): the cell white with a separating line at its
// bottom, the icon 32 by 32 at its top left + 1, the name at left + 36,
// centred in the row in the list font, condensed and then cut with an
// ellipsis when too wide; a selected cell on the highlight colour.
void PrvIconListDef(short message, Boolean selected, Rect* cellRect, Cell cell, short dataOffset, short dataLength,
                    ListHandle list);

// A row of the batch window's file lists: the list cell holds a handle to
// one of these.
struct Mfzelle {
    SInt32 Langnamegueltig = 0;  // non-zero when Langname is valid
    SInt32 Zeilenart = 0;        // bits 0-5 the kind, bit 6 italic (an alias), bit 7 unavailable (greyed)
    SInt32 Etikett = 0;          // Finder label 0-7
    HFSUniStr255 Langname{};
    Str255 Name;
};
// The cell procedure of the batch file lists: the cell white, or in its
// label's colour when it has one and is not selected; the kind's small icon
// (513 file, 514 folder, 282 and 281 volumes, 512 the Desktop, 515 other
// kinds up to 5, none above) at the top, left + 2; the name at left + 21 in
// the list font: the long name cut in the middle, else the name condensed
// and cut at the end when too wide; italic for bit 6; icon and text grey for
// an unavailable row, which shows its selection as a grey frame, any other
// selected row on the highlight colour.
void PrvBatchListCellProc(short message, Boolean selected, Rect* cellRect, Cell cell, short dataOffset,
                          short dataLength, ListHandle list);

// ---- Styled Unicode text
// Face bits: 1 bold, 2 italic, 4 underline, 0x20 condensed, 0x40 extended.
struct PrvTextStyle {
    SInt16 font = 0;
    Style face = 0;
    SInt16 size = 12;
};
using PrvTextStyleRef = PrvTextStyle*;
// Makes a style of the font, the face bits (other bits ignored) and the
// point size; paramErr (and no style) for a nil address or a size below 1.
OSStatus PrvCreateATSUStyle(SInt16 font, UInt8 face, SInt16 size, PrvTextStyleRef* style);
void PrvDisposeATSUStyle(PrvTextStyleRef* style);
// Draws the string in the current port broken into lines of at most
// lineWidth pixels, the first baseline at (x, y), each further one
// lineHeight lower. At most 100 breaks are made: the 101st line holds all
// the rest. -50 for a nil string or style, 0 for an empty string.
OSStatus PrvDrawWrappedTextATSUI(CFStringRef string, PrvTextStyleRef style, SInt32 x, SInt32 y, SInt32 lineHeight,
                                 SInt16 lineWidth);
// Draws the string wrapped inside the box of the port: lines box width -
// 2 * margin wide starting at x (port coordinates), the first baseline
// verticalOffset below the box's top, in the font, size, face and colour
// given. A nil string draws "CFStringRef is null!". The port's pen, font and
// colours are restored.
OSStatus PrvDrawTextATSUI(CGrafPtr port, CFStringRef string, const Rect& box, SInt32 margin, SInt32 x,
                          SInt32 verticalOffset, SInt32 lineHeight, SInt16 font, SInt16 size, UInt8 face,
                          const RGBColor& colour);
