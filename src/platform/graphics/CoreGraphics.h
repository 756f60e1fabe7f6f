// A small Core Graphics over cairo (and poppler for reading PDF documents):
// the contexts, paths, colours, text, images and PDF documents and PDF
// contexts that the service layer's drawing bridges use, with the toolbox's
// names and meanings where they fit.
//
// Coordinates are Core Graphics': the origin at the bottom left of a bitmap
// context or PDF page, y upwards, in pixels (points for PDF).
//
// Bitmap contexts over our memory. Cairo keeps its pixels in a layout of its
// own, so a bitmap context works on a copy of the memory it was made with:
// the copy is taken when the context is made, and the drawing goes back into
// the memory at CGContextFlush, CGBitmapContextCreateImage and
// CGContextRelease (the memory must stay valid and locked until then, and
// the caller should not change it in between). Only what the layout owns is
// written back: red, green and blue (and alpha only for a layout with alpha
// first); the first byte of a skip-first layout is never touched.
//
// A context larger than 32,767 pixels a side records its drawing and plays
// it into the memory only at CGContextRelease; CGContextFlush does nothing
// and CGBitmapContextCreateImage gives nil for it.
//
// Supported bitmap layouts: 8 bits per component with a grey colour space
// and no alpha (one byte a pixel), or with an RGB colour space and 32 bits
// a pixel, alpha first (kCGImageAlphaFirst, not premultiplied) or the first
// byte skipped (kCGImageAlphaNoneSkipFirst). Anything else gives nil.
// Colour spaces are device spaces (sRGB and grey); profiles are not applied.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/graphics/ImageFiles.h"

struct CGPoint {
    double x = 0, y = 0;
};
struct CGSize {
    double width = 0, height = 0;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
};
inline CGRect CGRectMake(double x, double y, double w, double h) { return CGRect{{x, y}, {w, h}}; }
inline CGPoint CGPointMake(double x, double y) { return CGPoint{x, y}; }

struct CGContext;
using CGContextRef = CGContext*;
struct CGColorSpace;
using CGColorSpaceRef = CGColorSpace*;
struct CGColor;
using CGColorRef = CGColor*;
struct CGPath;
using CGMutablePathRef = CGPath*;
using CGPathRef = const CGPath*;
struct CGPDFDocument;
using CGPDFDocumentRef = CGPDFDocument*;
struct CGPDFPage;
using CGPDFPageRef = CGPDFPage*;
struct CGAffineTransform;

enum CGImageAlphaInfo : UInt32 {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
};
enum CGInterpolationQuality : SInt32 {
    kCGInterpolationDefault = 0,
    kCGInterpolationNone = 1,
    kCGInterpolationLow = 2,
    kCGInterpolationHigh = 3,
    kCGInterpolationMedium = 4,
};
enum CGPathDrawingMode : SInt32 { kCGPathFill = 0, kCGPathEOFill = 1, kCGPathStroke = 2, kCGPathFillStroke = 3 };
enum CGTextDrawingMode : SInt32 { kCGTextFill = 0, kCGTextStroke = 1, kCGTextFillStroke = 2, kCGTextInvisible = 3 };
enum CGTextEncoding : SInt32 { kCGEncodingFontSpecific = 0, kCGEncodingMacRoman = 1 };
enum CGPDFBox : SInt32 { kCGPDFMediaBox = 0, kCGPDFCropBox = 1 };

// ---- Colour spaces and colours
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceCreateDeviceGray();
void CGColorSpaceRelease(CGColorSpaceRef space);
CGColorRef CGColorCreateGenericRGB(double red, double green, double blue, double alpha);
void CGColorRelease(CGColorRef color);

// ---- Bitmap contexts (see the layouts above). data may be nil: the context
// then draws into memory of its own.
CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height, std::size_t bitsPerComponent,
                                   std::size_t bytesPerRow, CGColorSpaceRef space, UInt32 bitmapInfo);
std::size_t CGBitmapContextGetWidth(CGContextRef context);
std::size_t CGBitmapContextGetHeight(CGContextRef context);
// A new image of the context's current pixels (alpha as the layout has it,
// opaque otherwise).
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
void CGContextRelease(CGContextRef context);
void CGContextFlush(CGContextRef context);

// ---- State
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, double tx, double ty);
void CGContextScaleCTM(CGContextRef context, double sx, double sy);
void CGContextRotateCTM(CGContextRef context, double radians);
// Narrows the drawing area to the rectangle (until the state is restored).
void CGContextClipToRect(CGContextRef context, CGRect rect);
void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality);
CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef context);
void CGContextSetShouldAntialias(CGContextRef context, bool antialias);
void CGContextSetRGBFillColor(CGContextRef context, double r, double g, double b, double a);
void CGContextSetRGBStrokeColor(CGContextRef context, double r, double g, double b, double a);
void CGContextSetFillColorWithColor(CGContextRef context, CGColorRef color);
void CGContextSetStrokeColorWithColor(CGContextRef context, CGColorRef color);
void CGContextSetLineWidth(CGContextRef context, double width);

// ---- Shapes and paths
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextStrokeRect(CGContextRef context, CGRect rect);
void CGContextFillEllipseInRect(CGContextRef context, CGRect rect);
void CGContextStrokeEllipseInRect(CGContextRef context, CGRect rect);
void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, double x, double y);
void CGContextAddLineToPoint(CGContextRef context, double x, double y);
// An arc about (x, y); clockwise 1 runs clockwise in Core Graphics' y-up
// space (the toolbox's meaning).
void CGContextAddArc(CGContextRef context, double x, double y, double radius, double startAngle, double endAngle,
                     int clockwise);
// A cubic Bézier curve from the current point through the two control
// points to (x, y); without a current point it starts at (x, y).
void CGContextAddCurveToPoint(CGContextRef context, double cp1x, double cp1y, double cp2x, double cp2y, double x,
                              double y);
void CGContextClosePath(CGContextRef context);
void CGContextAddPath(CGContextRef context, CGPathRef path);
void CGContextDrawPath(CGContextRef context, CGPathDrawingMode mode);
void CGContextFillPath(CGContextRef context);
void CGContextStrokePath(CGContextRef context);

CGMutablePathRef CGPathCreateMutable();
void CGPathRelease(CGPathRef path);
// The transform must be nil (the identity).
void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, double x, double y);
void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, double x, double y);

// ---- Text: a font chosen by name, drawn with the DejaVu face that stands
// for it (mono for Monaco and Courier, serif for New York, Times, London
// and Venice, sans-serif for every other name), bytes in the encoding (Mac
// Roman, or UTF-8 for font-specific), the baseline's start at (x, y).
// On a PDF page filled text is written as text, not as outlines.
void CGContextSelectFont(CGContextRef context, const char* name, double size, CGTextEncoding encoding);
void CGContextSetTextDrawingMode(CGContextRef context, CGTextDrawingMode mode);
void CGContextShowTextAtPoint(CGContextRef context, double x, double y, const char* bytes, std::size_t length);

// ---- Images: the whole image scaled into rect at the context's
// interpolation quality (pixels outside the image repeat its edge, so the
// edges keep their colour).
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);

namespace pv::graphics {
// The nearest-pixel draw of a whole 32-bit buffer into another one filling
// it, as CGContextDrawImage draws an image at kCGInterpolationNone into a
// bitmap context of the target's size: each target pixel receives the four
// bytes of the source pixel that draw samples, as they are (no colour or
// alpha conversion), in one pass over the buffers without copies. False
// (nothing drawn) for a side beyond 32,767 pixels, a row length not a
// multiple of 4 or shorter than its row, or when cairo fails.
bool NearestPixelsScaled(const UInt8* source, std::size_t sourceRowBytes, int sourceWidth, int sourceHeight,
                         UInt8* target, std::size_t targetRowBytes, int targetWidth, int targetHeight,
                         bool antialias);
}  // namespace pv::graphics

// ---- PDF documents (read through poppler). Pages are seen as a viewer
// shows them: the crop box with the page's rotation applied; their boxes
// are (0, 0, width, height) in points.
enum class CGPDFDocumentStatus { ok, notFound, damaged, encrypted, noMemory };
CGPDFDocumentRef CGPDFDocumentCreateWithPath(const char* utf8Path, CGPDFDocumentStatus* status);
void CGPDFDocumentRelease(CGPDFDocumentRef document);
std::size_t CGPDFDocumentGetNumberOfPages(CGPDFDocumentRef document);
// Page n counted from 1; nil outside 1 ... count. Owned by the document.
CGPDFPageRef CGPDFDocumentGetPage(CGPDFDocumentRef document, std::size_t pageNumber);
CGRect CGPDFPageGetBoxRect(CGPDFPageRef page, CGPDFBox box);
// The page's own rotation (0, 90, 180 or 270), already applied to its boxes
// and drawing.
SInt32 CGPDFPageGetRotationAngle(CGPDFPageRef page);
// Draws the page with its box at the context's origin, one point a unit.
void CGContextDrawPDFPage(CGContextRef context, CGPDFPageRef page);

// ---- PDF contexts (written through cairo). The bytes go to the writer as
// they are produced; a writer answering false makes the context fail (see
// pv::graphics::PDFContextFailed). mediaBox is the default page size (nil:
// 612 x 792 points).
using CGPDFWriteProc = bool (*)(void* info, const void* bytes, std::size_t count);
CGContextRef CGPDFContextCreateWithWriter(CGPDFWriteProc writer, void* info, const CGRect* mediaBox);
// Starts a page of the box's size (nil: the default); ends it.
void CGContextBeginPage(CGContextRef context, const CGRect* mediaBox);
void CGContextEndPage(CGContextRef context);
// Completes the document; releasing the context does it too.
void CGPDFContextClose(CGContextRef context);

namespace pv::graphics {
// True once a PDF context could not write its document (a writer failure
// or memory); always false for other contexts.
bool PDFContextFailed(CGContextRef context);
// True once poppler met data it could not read in the page, when it was
// taken from its document or drawn: what was drawn lacks them.
bool PDFPageDamaged(CGPDFPageRef page);
}  // namespace pv::graphics
