// QuickDraw stand-in: geometry, colours, colour tables, pixel maps, graphics
// ports with pen and colours, regions, shapes, lines, CopyBits and text.
// Everything draws in software into in-memory pixel maps. A 32-bit pixel is
// the bytes alpha, red, green, blue; drawing leaves the alpha byte 0.
#pragma once

#include <string>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Point {
    short v = 0;
    short h = 0;
};

struct Rect {
    short top = 0;
    short left = 0;
    short bottom = 0;
    short right = 0;
};

struct RGBColor {
    unsigned short red = 0;
    unsigned short green = 0;
    unsigned short blue = 0;
};

struct ColorSpec {
    short value = 0;
    RGBColor rgb;
};

// In memory a colour table is an 8-byte header followed by ctSize + 1 entries
// of 8 bytes each; it lives in a handle of exactly that many bytes.
struct ColorTable {
    SInt32 ctSeed;
    short ctFlags;
    short ctSize;  // number of entries minus 1; -1 for none
    ColorSpec ctTable[1];
};
using CTabPtr = ColorTable*;
using CTabHandle = CTabPtr*;
static_assert(sizeof(ColorSpec) == 8 && offsetof(ColorTable, ctTable) == 8);
constexpr Size ColorTableBytes(int entries) { return 8 + 8 * Size(entries > 0 ? entries : 0); }

struct Pattern {
    UInt8 pat[8] = {0};
};

// Pixel map. Unlike the original 14-bit field, rowBytes is a plain 32-bit byte
// count, so that wide images are described exactly.
struct PixMap {
    Ptr baseAddr = nullptr;
    SInt32 rowBytes = 0;
    Rect bounds;
    short pmVersion = 0;
    short packType = 0;
    SInt32 packSize = 0;
    Fixed hRes = 72 << 16;
    Fixed vRes = 72 << 16;
    short pixelType = 0;  // 0 indexed, 16 direct (RGBDirect)
    short pixelSize = 0;  // bits per pixel: 1, 2, 4, 8, 16 or 32
    short cmpCount = 1;
    short cmpSize = 1;
    OSType pixelFormat = 0;
    CTabHandle pmTable = nullptr;
    UInt32 pixelsState = 0;  // GWorld pixel flags (pixelsLocked …)
    // The pixels QuickDraw wrote since the window server last took them for
    // the screen, as offsets from the top left of bounds (empty: none). Kept
    // for every map; only the maps of window ports are ever read and reset.
    mutable Rect changed;
};
using BitMap = PixMap;
using PixMapPtr = PixMap*;
using PixMapHandle = PixMap**;
constexpr short RGBDirect = 16;

// Regions are kept as y-bands of sorted, disjoint x-intervals.
struct MacRegion;
using RgnPtr = MacRegion*;
using RgnHandle = MacRegion**;

struct GDevice;
using GDPtr = GDevice*;
using GDHandle = GDevice**;

using Style = unsigned char;
enum : Style { normal = 0, bold = 1, italic = 2, underline = 4, outline = 8, shadow = 16, condense = 32, extend = 64 };

struct PenState {
    Point pnLoc;
    Point pnSize;
    short pnMode = 0;
    Pattern pnPat;
};

struct FontInfo {
    short ascent = 0;
    short descent = 0;
    short widMax = 0;
    short leading = 0;
};

// Bottleneck procedures of a port: when a port has them, text and lines
// drawn in it go through them instead of the standard drawing (StdText,
// StdLine), which they may call themselves. Nil entries draw as usual.
struct CQDProcs {
    void (*textProc)(short byteCount, const void* textBuf, Point numer, Point denom) = nullptr;
    void (*lineProc)(Point newPt) = nullptr;
    // Text drawn as UTF-8 (pv::qd::DrawUtf8Text); StdUtf8Text is its standard.
    void (*utf8TextProc)(const char* utf8, long byteCount) = nullptr;
};
using QDProcs = CQDProcs;

// A graphics port: colour QuickDraw's CGrafPort. Windows, dialogs and
// offscreen worlds all draw through one.
struct GrafPort {
    PixMapHandle portPixMap = nullptr;
    Rect portRect;
    RgnHandle visRgn = nullptr;
    RgnHandle clipRgn = nullptr;
    Pattern bkPat;
    Pattern fillPat;
    RGBColor rgbFgColor;
    RGBColor rgbBkColor{0xFFFF, 0xFFFF, 0xFFFF};
    Point pnLoc;
    Point pnSize{1, 1};
    short pnMode = 8;  // patCopy
    Pattern pnPat;
    short pnVis = 0;
    short txFont = 0;
    Style txFace = 0;
    short txMode = 1;  // srcOr
    short txSize = 0;
    Fixed spExtra = 0;
    RGBColor hiliteColor{0x0000, 0x0000, 0xFFFF};
    Point globalOrigin;  // global position of the local point (0, 0)
    GDHandle device = nullptr;  // the device of an offscreen world
    bool isOffscreen = false;
    void* refCon = nullptr;  // owner (window) of the port, set by the window server
    CQDProcs* grafProcs = nullptr;  // bottleneck procedures, nil for the standard ones
};
using CGrafPort = GrafPort;
using GrafPtr = GrafPort*;
using CGrafPtr = GrafPort*;
using GWorldPtr = GrafPort*;

struct GDevice {
    short gdRefNum = 0;
    short gdID = 0;
    short gdType = 2;  // directType
    PixMapHandle gdPMap = nullptr;
    Rect gdRect;
    GDHandle gdNextGD = nullptr;
    SInt32 gdFlags = 0;
};

using QDErr = OSErr;

// Transfer modes
enum : short {
    srcCopy = 0, srcOr = 1, srcXor = 2, srcBic = 3,
    notSrcCopy = 4, notSrcOr = 5, notSrcXor = 6, notSrcBic = 7,
    patCopy = 8, patOr = 9, patXor = 10, patBic = 11,
    notPatCopy = 12, notPatOr = 13, notPatXor = 14, notPatBic = 15,
    grayishTextOr = 49, hilitetransfermode = 50, hilite = 50,
    blend = 32, addPin = 33, addOver = 34, subPin = 35, transparent = 36,
    addMax = 37, adMax = 37, subOver = 38, adMin = 39,
    ditherCopy = 64,
};

// Classic colour constants for ForeColor and BackColor
enum : long {
    whiteColor = 30, blackColor = 33, yellowColor = 69, magentaColor = 137,
    redColor = 205, cyanColor = 273, greenColor = 341, blueColor = 409,
};

// Font family ids of the classic families.
enum : short {
    systemFont = 0, applFont = 1, kFontIDNewYork = 2, kFontIDGeneva = 3, kFontIDMonaco = 4,
    kFontIDVenice = 5, kFontIDLondon = 6, kFontIDAthens = 7, kFontIDSanFrancisco = 8,
    kFontIDToronto = 9, kFontIDCairo = 11, kFontIDLosAngeles = 12, kFontIDTimes = 20,
    kFontIDHelvetica = 21, kFontIDCourier = 22, kFontIDSymbol = 23, kFontIDMobile = 24,
};

// ---- Rectangles and points (Geometry.cpp)
void SetRect(Rect* r, short left, short top, short right, short bottom);
void OffsetRect(Rect* r, short dh, short dv);
void InsetRect(Rect* r, short dh, short dv);
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst);
void UnionRect(const Rect* a, const Rect* b, Rect* dst);
Boolean PtInRect(Point pt, const Rect* r);
Boolean EqualRect(const Rect* a, const Rect* b);
Boolean EmptyRect(const Rect* r);
void Pt2Rect(Point a, Point b, Rect* dst);
void SetPt(Point* pt, short h, short v);
Boolean EqualPt(Point a, Point b);
void AddPt(Point src, Point* dst);
void SubPt(Point src, Point* dst);
void MapRect(Rect* r, const Rect* srcRect, const Rect* dstRect);
void MapPt(Point* pt, const Rect* srcRect, const Rect* dstRect);

// ---- Ports, pen and colours (Ports.cpp)
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
Boolean QDSwapPort(CGrafPtr inNewPort, CGrafPtr* outOldPort);
void InitPort(GrafPtr port);        // sets the drawing state to its defaults
GrafPtr CreateNewPort();            // a port with no pixels, for measuring
void DisposePort(CGrafPtr port);
void PortChanged(GrafPtr port);
Rect* GetPortBounds(CGrafPtr port, Rect* rect);
void SetPortBounds(CGrafPtr port, const Rect* rect);
PixMapHandle GetPortPixMap(CGrafPtr port);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
void GetPortForeColor(CGrafPtr port, RGBColor* color);
void GetPortBackColor(CGrafPtr port, RGBColor* color);
short GetPortTextFont(CGrafPtr port);
short GetPortTextSize(CGrafPtr port);
Style GetPortTextFace(CGrafPtr port);
short GetPortTextMode(CGrafPtr port);
void GetPortPenSize(CGrafPtr port, Point* penSize);
short GetPortPenMode(CGrafPtr port);
void GetPortPenLocation(CGrafPtr port, Point* penLocation);
Boolean IsPortOffscreen(CGrafPtr port);
void SetOrigin(short h, short v);
void GlobalToLocal(Point* pt);
void LocalToGlobal(Point* pt);
void ClipRect(const Rect* r);
void GetClip(RgnHandle rgn);
void SetClip(RgnHandle rgn);

void PenSize(short width, short height);
void PenMode(short mode);
void PenPat(const Pattern* pat);
// Item `index` (1-based) of the 'PAT#' pattern list resource `patternListID`;
// black when the list or the item is missing.
void GetIndPattern(Pattern* thePattern, short patternListID, short index);
void PenNormal();
void HidePen();
void ShowPen();
void GetPen(Point* pt);
void GetPenState(PenState* state);
void SetPenState(const PenState* state);
void BackPat(const Pattern* pat);
void ForeColor(long color);
void BackColor(long color);
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
void HiliteColor(const RGBColor* color);
void GetHiliteColor(RGBColor* color);
namespace pv::qd {
// What selected rows and text are painted with: the highlight colour lightened
// to 40 % of its strength, so that black text stays readable on it.
RGBColor SelectionFill(const RGBColor& hilite);
}  // namespace pv::qd
void OpColor(const RGBColor* color);

Pattern* GetQDGlobalsBlack(Pattern* pat);
Pattern* GetQDGlobalsWhite(Pattern* pat);
Pattern* GetQDGlobalsGray(Pattern* pat);
Pattern* GetQDGlobalsLightGray(Pattern* pat);
Pattern* GetQDGlobalsDarkGray(Pattern* pat);
BitMap* GetQDGlobalsScreenBits(BitMap* screenBits);
QDErr QDError();

// ---- Devices and colour tables (ColorTables.cpp, Devices.cpp)
GDHandle GetGDevice();
void SetGDevice(GDHandle gd);
GDHandle GetMainDevice();
GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle gd);
SInt32 GetCTSeed();
CTabHandle GetCTable(short ctID);  // standard tables: 1, 2, 4, 8 colour and 33, 34, 36, 40 grey
void DisposeCTable(CTabHandle ctab);
void CTabChanged(CTabHandle ctab);
long Color2Index(const RGBColor* color);   // against the current device
void Index2Color(long index, RGBColor* color);
void InvertColor(RGBColor* color);
Boolean RealColor(const RGBColor* color);

// ---- Pixel maps (PixMaps.cpp)
PixMapHandle NewPixMap();
void DisposePixMap(PixMapHandle pm);
void CopyPixMap(PixMapHandle src, PixMapHandle dst);
short GetPixDepth(PixMapHandle pm);
Rect* GetPixBounds(PixMapHandle pm, Rect* bounds);
long GetPixRowBytes(PixMapHandle pm);

// ---- Regions (Regions.cpp)
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void CopyRgn(RgnHandle src, RgnHandle dst);
void SetEmptyRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, short left, short top, short right, short bottom);
void RectRgn(RgnHandle rgn, const Rect* r);
void OffsetRgn(RgnHandle rgn, short dh, short dv);
// Maps every edge of the region from srcRect onto dstRect, as MapPt does.
void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect);
void InsetRgn(RgnHandle rgn, short dh, short dv);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
Boolean RectInRgn(const Rect* r, RgnHandle rgn);
Boolean EqualRgn(RgnHandle a, RgnHandle b);
Boolean EmptyRgn(RgnHandle rgn);
Boolean PtInRgn(Point pt, RgnHandle rgn);
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);
Boolean IsRegionRectangular(RgnHandle rgn);
void OpenRgn();           // records shapes drawn until CloseRgn
void CloseRgn(RgnHandle dst);
void FrameRgn(RgnHandle rgn);
void PaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern* pat);
// A region of the set pixels of a 1-bit map.
OSErr BitMapToRegion(RgnHandle region, const BitMap* bMap);

// ---- Shapes and lines (Shapes.cpp, Lines.cpp)
void MoveTo(short h, short v);
void Move(short dh, short dv);
void LineTo(short h, short v);
void Line(short dh, short dv);
void FrameRect(const Rect* r);
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void InvertRect(const Rect* r);
void FillRect(const Rect* r, const Pattern* pat);
void FrameOval(const Rect* r);
void PaintOval(const Rect* r);
void EraseOval(const Rect* r);
void InvertOval(const Rect* r);
void FillOval(const Rect* r, const Pattern* pat);
void FrameRoundRect(const Rect* r, short ovalWidth, short ovalHeight);
void PaintRoundRect(const Rect* r, short ovalWidth, short ovalHeight);
void EraseRoundRect(const Rect* r, short ovalWidth, short ovalHeight);
void InvertRoundRect(const Rect* r, short ovalWidth, short ovalHeight);
void FillRoundRect(const Rect* r, short ovalWidth, short ovalHeight, const Pattern* pat);
void FrameArc(const Rect* r, short startAngle, short arcAngle);
void PaintArc(const Rect* r, short startAngle, short arcAngle);
void EraseArc(const Rect* r, short startAngle, short arcAngle);
void FillArc(const Rect* r, short startAngle, short arcAngle, const Pattern* pat);
void RGBForeColorFillRect(const Rect* r, const RGBColor* color);  // helper: paint in a colour
void SetCPixel(short h, short v, const RGBColor* color);
void GetCPixel(short h, short v, RGBColor* color);

// ---- Bit transfer (CopyBits.cpp)
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect,
              short mode, RgnHandle maskRgn);
void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* maskRect, const Rect* dstRect);
void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
                  const Rect* maskRect, const Rect* dstRect, short mode, RgnHandle maskRgn);
void ScrollRect(const Rect* r, short dh, short dv, RgnHandle updateRgn);

// ---- Text (Text.cpp, Fonts.cpp). Texts are Mac Roman bytes.
void TextFont(short font);
void TextFace(Style face);
void TextMode(short mode);
void TextSize(short size);
void SpaceExtra(Fixed extra);
void DrawChar(char ch);
void DrawString(ConstStr255Param s);
void DrawText(const void* textBuf, short firstByte, short byteCount);
short CharWidth(char ch);
short StringWidth(ConstStr255Param s);
short TextWidth(const void* textBuf, short firstByte, short byteCount);
void GetFontInfo(FontInfo* info);
void GetFNum(ConstStr255Param name, short* familyID);
void GetFontName(short familyID, Str255& name);
short GetAppFont();
short GetSysFont();
short GetDefFontSize();
// Bottlenecks: the port's procedures (nil: standard), the standard text and
// line drawing, and a record filled with nil (standard) entries.
void SetPortGrafProcs(CGrafPtr port, CQDProcs* procs);
CQDProcs* GetPortGrafProcs(CGrafPtr port);
void SetStdCProcs(CQDProcs* procs);
void StdText(short byteCount, const void* textBuf, Point numer, Point denom);
void StdLine(Point newPt);
void StdUtf8Text(const char* utf8, long byteCount);
// Text utilities: shortens the text in place until it is at most width
// pixels wide in the current port, putting an ellipsis at its end
// (truncEnd) or in its middle (truncMiddle). notTruncated, truncated, or
// truncErr when even the ellipsis alone does not fit.
enum : short { truncEnd = 0, truncMiddle = 0x4000, smTruncEnd = 0, smTruncMiddle = 0x4000 };
enum : short { notTruncated = 0, truncated = 1, truncErr = -1 };
short TruncString(short width, Str255& theString, short truncWhere);

namespace pv::qd {
// Text given as UTF-8, drawn and measured like DrawText and TextWidth in the
// port's font: any Unicode character, not only those of Mac Roman. A
// character the fonts lack shows as a box; malformed bytes as U+FFFD.
void DrawUtf8Text(std::string_view utf8);
short Utf8TextWidth(std::string_view utf8);
// TruncString for UTF-8 text: shortens it between whole characters until it
// is at most width pixels wide, with an ellipsis (U+2026) at its end or in
// its middle; the same results.
short TruncUtf8Text(short width, std::string& utf8, short truncWhere);
// Text anti-aliasing of the calling thread (on to begin with): off, a pixel
// takes the text colour when at least half of it is covered, else stays as
// it was. Returns the setting before.
bool SetTextAntialiasing(bool on);
// The main screen device, a 32-bit pixel map of the given size (made on first
// use at 1440 x 900; a size of 0 keeps the current one).
GDHandle MainScreenDevice(short width, short height);
}  // namespace pv::qd
