// QuickDraw pictures: a recorded sequence of drawing operations (PICT data)
// in a handle. The player draws version 1 and version 2 pictures, read from
// files, resources or the clipboard, scaled into a rectangle of the current
// port; the recorder writes version 2 pictures of the bit transfers and
// comments made on a port while a picture is open on it.
//
// Picture data (big-endian): a 16-bit size word (the low 16 bits of the
// length), the frame (top, left, bottom, right), then the opcodes. Damaged or
// truncated data ends the drawing at the first opcode that does not fit;
// nothing is read outside the handle.
#pragma once

#include <span>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Picture {
    short picSize;
    Rect picFrame;
};
using PicPtr = Picture*;
using PicHandle = Picture**;

// The extended version 2 header of OpenCPicture.
struct OpenCPicParams {
    Rect srcRect;
    Fixed hRes = 72 << 16;
    Fixed vRes = 72 << 16;
    short version = -2;
    short reserved1 = 0;
    SInt32 reserved2 = 0;
};

// What GetPictInfo finds in a picture.
struct PictInfo {
    short version = 0;       // 1 or 2
    SInt32 uniqueColors = 0;
    Fixed hRes = 72 << 16;
    Fixed vRes = 72 << 16;
    short depth = 0;         // deepest pixel map or bitmap drawn (0: none)
    Rect sourceRect;         // the picture's frame at its own resolution
    SInt32 textCount = 0;
    SInt32 lineCount = 0;
    SInt32 rectCount = 0;
    SInt32 rRectCount = 0;
    SInt32 ovalCount = 0;
    SInt32 arcCount = 0;
    SInt32 polyCount = 0;
    SInt32 regionCount = 0;
    SInt32 bitMapCount = 0;
    SInt32 pixMapCount = 0;
    SInt32 commentCount = 0;
    SInt32 uniqueComments = 0;
    SInt32 fontCount = 0;
    SInt32 foundVRes = 0;
    bool compressed = false;  // holds compressed (QuickTime) image data
};

// Starts recording a version 2 picture on the current port; ClosePicture
// ends it. Nil when memory runs out or a picture is already open.
PicHandle OpenCPicture(const OpenCPicParams* params);
PicHandle OpenPicture(const Rect* picFrame);  // 72 dpi
void ClosePicture();
// Adds a picture comment (long when it carries data) to the open picture.
void PicComment(short kind, short dataSize, Handle dataHandle);
// Plays the picture scaled from its frame into dstRect of the current port.
void DrawPicture(PicHandle picture, const Rect* dstRect);
void KillPicture(PicHandle picture);
// noErr, or paramErr for nil or data without a picture header.
OSErr GetPictInfo(PicHandle picture, PictInfo* info, short verb, short colorsRequested, short colorPickMethod,
                  short version);
// The picture's frame (zero rectangle for a nil or short handle).
Rect* QDGetPictureBounds(PicHandle picture, Rect* bounds);

namespace pv::qd {
// The kind of the long picture comment the recorder puts before text drawn
// as UTF-8: the comment holds the whole text, the text opcode after it at most
// its first 255 bytes.
constexpr short kUtf8TextComment = 0x5538;

// Receives what a picture draws instead of a port (PlayPictureData). The
// text state (font, size, face) and the colours are those of the current
// port when a call arrives: the player sets them there as the picture says.
// Coordinates are already mapped into the destination rectangle.
class PictureSink {
public:
    virtual ~PictureSink() = default;
    // The part src of the pixel map, drawn onto dst.
    virtual void Bits(const PixMap& pixMap, const Rect& src, const Rect& dst, short mode) = 0;
    virtual void Line(Point from, Point to) = 0;
    // Text with its baseline starting at `at`; UTF-8 when utf8 is set, else
    // in the system encoding.
    virtual void Text(Point at, std::string_view text, bool utf8) = 0;
    // A rectangle framed (0), painted (1), erased (2) or filled (4).
    virtual void Rectangle(int verb, const Rect& r) = 0;
};

// Plays picture data into dstRect of a sink; the current port carries the
// text state and colours while it plays. False without a valid header.
bool PlayPictureData(std::span<const UInt8> data, const Rect& dstRect, PictureSink& sink);

// Plays picture data (size word, frame, opcodes) from memory into dstRect of
// the current port. False when the data has no valid picture header; a
// picture that ends early draws what it had.
bool DrawPictureData(std::span<const UInt8> data, const Rect& dstRect);
// Whether the last picture drawn on this thread (DrawPictureData or
// DrawPicture) was damaged: its opcodes broke off before the end-of-picture
// opcode (data cut short, an opcode's data or a pixel map's rows undecodable)
// or its compressed image data did not decode.
bool LastPictureDamaged();
// Whether the last picture drawn on this thread (DrawPictureData or
// DrawPicture) replaced every pixel of the port with one bit transfer (a
// plain copy without mask onto a rectangle holding the port's pixel map,
// neither clip nor visible region cutting into it, its source wholly inside
// its pixel map): the port's pixels are then the same whatever it held
// before the picture was drawn.
bool LastPictureCoveredPort();
// Whether the data starts with a picture header (size word, frame, version
// 1 or 2 opcode) that the player accepts: quick, the opcodes not walked.
bool HasPictureHeader(std::span<const UInt8> data);
// Walks the picture without drawing; false without a valid header.
bool PictureInfo(std::span<const UInt8> data, PictInfo& info);
// Adds the pixel map's bounds as JPEG-compressed image data (opcode 0x8200,
// codec 'jpeg') drawn onto dstRect to the picture open on the current port;
// quality 0 to 100. paramErr when no picture is open or the map is empty,
// memFullErr when memory runs out.
OSErr RecordJpegImage(const PixMap& pixMap, const Rect& dstRect, int quality);
}  // namespace pv::qd
