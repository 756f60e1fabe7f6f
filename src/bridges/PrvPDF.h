// PDF pages in and out: one page of a PDF file rendered into a new 32-bit
// pixel buffer at a chosen resolution, and pixel buffers written as the
// pages of a new PDF file (a whole list at once, or page by page into an
// open context).
//
// Pages are read as a viewer shows them (the crop box, the page's own
// rotation applied), so the margins and the rotation given back are 0: the
// buffer already holds the page as it is meant to be seen.
//
// A new PDF file is written beside its target and takes the target's place
// only when it is complete; a failed write leaves an existing file as it
// was. No alerts are shown here except by the file creation; damaged and
// encrypted documents are refused with a status (PrvPDFStatusText words it)
// and one "[PV] " line on standard error.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/graphics/CoreGraphics.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Seitenzaehlerrec;

// Statuses of a document that cannot be read.
constexpr SInt32 kPrvPDFDamagedErr = -8969;    // not a PDF, damaged, or without pages
constexpr SInt32 kPrvPDFEncryptedErr = -8970;  // needs a password

// Largest side of a rendered page; the pixel count is also held below the
// image ceiling (pv::graphics::MaxImagePixels).
constexpr SInt32 kPrvPDFMaxSide = 32000;

// Page selection modes.
enum : SInt32 {
    kPrvPDFPageCounter = 0,
    kPrvPDFFirstPage = 1,
    kPrvPDFMiddlePage = 2,
    kPrvPDFLastPage = 3,
    kPrvPDFGivenPage = 4,
};

// Renders one page (index from 0) at the resolution: mode 0 asks the page
// counter (SeitenNummerHolen with counterMode and counter), 1 the first, 2
// the middle (count / 2 - 1, at least the first), 3 the last, 4 the given
// page (the last when it is not below the count); any other mode takes
// *pageIndex as it comes. For modes 1 to 4 *pageCount becomes 1, otherwise
// the document's count. The buffer is white under the page. While a side
// would pass 32,000 pixels, the pixels the image ceiling, or the buffer
// cannot be made, the resolution is halved; at 10 dpi or less the page is
// given up: memFullErr for the size, else the buffer's status. The
// resolution used comes back in *resolutionUsed (a line on standard error
// says when it had to be lowered).
SInt32 PrvReadPDFPage(SInt32* width, SInt32* height, GWorldPtr* buffer, CTabHandle* colorTable, const FSSpec& file,
                      SInt32* pageCount, SInt32* pageIndex, SInt32 resolution, SInt32 counterMode, SInt32* rotation,
                      SInt32 mode, SInt32 givenPage, Seitenzaehlerrec* counter, SInt32* left, SInt32* top,
                      SInt32* right, SInt32* bottom, SInt32* resolutionUsed);

// Whether the page the last PrvReadPDFPage of this thread gave back holds
// data the renderer could not read (a damaged content stream, font or
// image): its picture lacks them.
bool PrvPDFPageDamaged();

// The message for a status of PrvReadPDFPage ("" for others).
Str255 PrvPDFStatusText(SInt32 status);

// Starts a new PDF file (type 'PDF ', creator '????') and a context on it
// in *context (nil first). noErr, or the creation status.
SInt32 PrvCreatePDFFile(const FSSpec& file, CGContextRef* context);
// Appends one page made from the buffer: width x 72 / horizontal resolution
// by height x 72 / vertical resolution points. 32-bit buffers are RGB; other
// depths are grey levels with grey, else indexes into the palette (256
// colours; nil gives grey levels). noErr, paramErr for a missing buffer or
// context; a page that cannot be drawn stays empty.
SInt32 PrvAddPDFPage(double hRes, double vRes, GWorldPtr buffer, CGContextRef* context, const RGBColor* palette,
                     bool grey);
// Completes the file and releases the context (the variable becomes nil).
// noErr, or ioErr when the file could not be written (the target is then
// left as it was).
SInt32 PrvClosePDFContext(CGContextRef* context);
// A new PDF file with one page per buffer (creator '????' for creator
// choice 3, else 'CARO'). noErr, the creation status, or ioErr.
SInt32 PrvWritePDFFile(const double* hRes, const double* vRes, const GWorldPtr* buffers, SInt32 count,
                       const FSSpec& file, const RGBColor* palette, bool grey, SInt32 creatorChoice);
