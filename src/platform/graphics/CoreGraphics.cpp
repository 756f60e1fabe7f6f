#include "platform/graphics/CoreGraphics.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
// glib's own inline code trips the unused-value warning in C++.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-value"
#include <poppler.h>
#pragma GCC diagnostic pop

#include <map>
#include <mutex>

#include "platform/graphics/detail/CairoPixels.h"
#include "platform/text/TextEncoding.h"

namespace cairopx = pv::graphics::cairopx;

struct CGColorSpace {
    bool grey = false;
};

struct CGColor {
    double c[4] = {0, 0, 0, 1};
};

struct CGPath {
    struct Step {
        bool move;
        double x, y;
    };
    std::vector<Step> steps;
};

namespace {

// What cairo's own state does not hold.
struct DrawState {
    double fill[4] = {0, 0, 0, 1};
    double stroke[4] = {0, 0, 0, 1};
    double lineWidth = 1.0;
    CGInterpolationQuality quality = kCGInterpolationDefault;
    std::string font = "sans-serif";
    double fontSize = 12.0;
    CGTextEncoding encoding = kCGEncodingMacRoman;
    CGTextDrawingMode textMode = kCGTextFill;
};

}  // namespace

struct CGContext {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    DrawState state;
    std::vector<DrawState> saved;

    // Bitmap contexts: the caller's memory and its layout.
    UInt8* data = nullptr;
    std::size_t rowBytes = 0;
    int width = 0, height = 0;
    bool grey = false;
    cairopx::Alpha alpha = cairopx::Alpha::skip;
    bool dirty = false;
    // Larger than cairo's images (32,767 pixels a side): the drawing is
    // recorded and played into the memory tile by tile at release.
    bool recorded = false;

    // PDF contexts.
    bool pdf = false;
    CGPDFWriteProc writer = nullptr;
    void* info = nullptr;
    bool failed = false;
    bool inPage = false;
    bool closed = false;
    CGRect defaultBox = CGRectMake(0, 0, 612, 792);
};

struct CGPDFPage {
    PopplerPage* page = nullptr;
    double width = 0, height = 0;
    bool damaged = false;  // poppler met errors in the page's objects or drawing
};

struct CGPDFDocument {
    PopplerDocument* doc = nullptr;
    std::vector<CGPDFPage> pages;
};

namespace {

// Core Graphics space (y up) on a cairo surface of the given height.
void SetBaseMatrix(cairo_t* cr, double height) {
    cairo_identity_matrix(cr);
    cairo_translate(cr, 0, height);
    cairo_scale(cr, 1, -1);
}

bool Usable(CGContextRef c) { return c && c->cr && !c->closed; }

void Touch(CGContextRef c) { c->dirty = true; }

constexpr int kCairoMaxSide = 32767;
constexpr int kTileSide = 4096;

void WriteBack(CGContextRef c) {
    if (!c || c->pdf || !c->data || !c->dirty || c->recorded) return;
    cairopx::CopySurfaceToPixels(c->surface, c->data, c->rowBytes, c->alpha, c->grey, true);
    c->dirty = false;
}

// Plays a recorded drawing over the memory, one tile at a time.
void PlayRecording(CGContextRef c) {
    if (!c->recorded || !c->data || !c->dirty) return;
    cairo_surface_flush(c->surface);
    const std::size_t pixelBytes = c->grey ? 1 : 4;
    for (int ty = 0; ty < c->height; ty += kTileSide) {
        for (int tx = 0; tx < c->width; tx += kTileSide) {
            const int tw = std::min(kTileSide, c->width - tx), th = std::min(kTileSide, c->height - ty);
            UInt8* corner = c->data + std::size_t(ty) * c->rowBytes + std::size_t(tx) * pixelBytes;
            cairo_surface_t* tile = cairopx::NewSurfaceFromPixels(corner, c->rowBytes, tw, th, c->alpha, c->grey);
            if (!tile) continue;
            cairo_t* cr = cairo_create(tile);
            cairo_set_source_surface(cr, c->surface, -tx, -ty);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairopx::CopySurfaceToPixels(tile, corner, c->rowBytes, c->alpha, c->grey, true);
            cairo_surface_destroy(tile);
        }
    }
    c->dirty = false;
}

void SetSource(CGContextRef c, const double (&rgba)[4]) { cairo_set_source_rgba(c->cr, rgba[0], rgba[1], rgba[2], rgba[3]); }

cairo_filter_t FilterOf(CGInterpolationQuality q) {
    switch (q) {
        case kCGInterpolationNone: return CAIRO_FILTER_NEAREST;
        case kCGInterpolationLow: return CAIRO_FILTER_FAST;
        case kCGInterpolationDefault: return CAIRO_FILTER_BILINEAR;
        case kCGInterpolationMedium: return CAIRO_FILTER_GOOD;
        case kCGInterpolationHigh: return CAIRO_FILTER_BEST;
    }
    return CAIRO_FILTER_GOOD;
}

cairo_status_t WriteToWriter(void* closure, const unsigned char* data, unsigned int length) {
    auto* c = static_cast<CGContext*>(closure);
    if (c->failed || !c->writer(c->info, data, length)) {
        c->failed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

void Finish(CGContextRef c) {
    if (!c->pdf || c->closed) return;
    if (c->inPage) CGContextEndPage(c);
    cairo_destroy(c->cr);
    c->cr = nullptr;
    cairo_surface_finish(c->surface);
    if (cairo_surface_status(c->surface) != CAIRO_STATUS_SUCCESS) c->failed = true;
    c->closed = true;
}

#ifndef PV_FONT_DIR
#define PV_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

// The DejaVu face that stands for a font name: monospaced for the
// typewriter faces, serif for the book faces, sans-serif for the rest. The
// faces are loaded straight from their files (no font configuration) and
// live as long as the process.
cairo_font_face_t* FontFaceFor(const std::string& name) {
    const char* file = "DejaVuSans.ttf";
    if (name == "Monaco" || name == "Courier" || name == "monospace" || name == "Courier New")
        file = "DejaVuSansMono.ttf";
    else if (name == "New York" || name == "Times" || name == "London" || name == "Venice" || name == "serif" ||
             name == "Times New Roman" || name == "Palatino" || name == "Athens")
        file = "DejaVuSerif.ttf";
    static std::mutex lock;
    static FT_Library library = nullptr;
    static std::map<std::string, cairo_font_face_t*> faces;
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = faces.find(file); it != faces.end()) return it->second;
    cairo_font_face_t* face = nullptr;
    if (library || FT_Init_FreeType(&library) == 0) {
        FT_Face ft = nullptr;
        const std::string path = std::string(PV_FONT_DIR) + "/" + file;
        if (FT_New_Face(library, path.c_str(), 0, &ft) == 0) {
            face = cairo_ft_font_face_create_for_ft_face(ft, 0);
            if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
                cairo_font_face_destroy(face);
                FT_Done_Face(ft);
                face = nullptr;
            }
        }
    }
    faces[file] = face;
    return face;
}

}  // namespace

// ---- Colour spaces and colours

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return new (std::nothrow) CGColorSpace{false}; }
CGColorSpaceRef CGColorSpaceCreateDeviceGray() { return new (std::nothrow) CGColorSpace{true}; }
void CGColorSpaceRelease(CGColorSpaceRef space) { delete space; }

CGColorRef CGColorCreateGenericRGB(double red, double green, double blue, double alpha) {
    CGColorRef c = new (std::nothrow) CGColor;
    if (c) {
        c->c[0] = red;
        c->c[1] = green;
        c->c[2] = blue;
        c->c[3] = alpha;
    }
    return c;
}
void CGColorRelease(CGColorRef color) { delete color; }

// ---- Bitmap contexts

CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height, std::size_t bitsPerComponent,
                                   std::size_t bytesPerRow, CGColorSpaceRef space, UInt32 bitmapInfo) {
    if (!space || bitsPerComponent != 8 || width < 1 || height < 1 || width > 0x7FFF0000u || height > 0x7FFF0000u)
        return nullptr;
    const bool recorded = width > std::size_t(kCairoMaxSide) || height > std::size_t(kCairoMaxSide);
    if (recorded && !data) return nullptr;
    const UInt32 alphaInfo = bitmapInfo & 0x1F;
    bool grey = false;
    cairopx::Alpha alpha = cairopx::Alpha::skip;
    if (space->grey) {
        if (alphaInfo != kCGImageAlphaNone || (data && bytesPerRow < width)) return nullptr;
        grey = true;
    } else {
        if (alphaInfo == kCGImageAlphaFirst)
            alpha = cairopx::Alpha::straight;
        else if (alphaInfo != kCGImageAlphaNoneSkipFirst)
            return nullptr;
        if (data && bytesPerRow < width * 4) return nullptr;
    }
    auto* c = new (std::nothrow) CGContext;
    if (!c) return nullptr;
    c->data = static_cast<UInt8*>(data);
    c->rowBytes = bytesPerRow;
    c->width = int(width);
    c->height = int(height);
    c->grey = grey;
    c->alpha = alpha;
    c->recorded = recorded;
    if (recorded) {
        const cairo_rectangle_t extents{0, 0, double(width), double(height)};
        c->surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        if (cairo_surface_status(c->surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(c->surface);
            c->surface = nullptr;
        }
    } else {
        c->surface = cairopx::NewSurfaceFromPixels(c->data, c->rowBytes, c->width, c->height, alpha, grey);
    }
    if (c->surface) c->cr = cairo_create(c->surface);
    if (!c->surface || cairo_status(c->cr) != CAIRO_STATUS_SUCCESS) {
        if (c->cr) cairo_destroy(c->cr);
        if (c->surface) cairo_surface_destroy(c->surface);
        delete c;
        return nullptr;
    }
    SetBaseMatrix(c->cr, c->height);
    return c;
}

std::size_t CGBitmapContextGetWidth(CGContextRef c) { return c && !c->pdf ? std::size_t(c->width) : 0; }
std::size_t CGBitmapContextGetHeight(CGContextRef c) { return c && !c->pdf ? std::size_t(c->height) : 0; }

CGImageRef CGBitmapContextCreateImage(CGContextRef c) {
    if (!Usable(c) || c->pdf || c->recorded) return nullptr;
    WriteBack(c);
    auto* image = new (std::nothrow) CGImage;
    if (!image) return nullptr;
    image->width = c->width;
    image->height = c->height;
    try {
        image->pixels.assign(std::size_t(c->width) * std::size_t(c->height) * 4, 0);
    } catch (const std::bad_alloc&) {
        delete image;
        return nullptr;
    }
    cairopx::CopySurfaceToPixels(c->surface, image->pixels.data(), std::size_t(c->width) * 4,
                                 c->alpha == cairopx::Alpha::straight ? c->alpha : cairopx::Alpha::opaque);
    return image;
}

void CGContextFlush(CGContextRef c) {
    if (!Usable(c)) return;
    if (c->pdf) {
        cairo_surface_flush(c->surface);
        return;
    }
    WriteBack(c);
}

void CGContextRelease(CGContextRef c) {
    if (!c) return;
    if (c->pdf) {
        Finish(c);
    } else {
        if (c->cr) cairo_destroy(c->cr);
        c->cr = nullptr;
        WriteBack(c);
        PlayRecording(c);
    }
    if (c->surface) cairo_surface_destroy(c->surface);
    delete c;
}

namespace pv::graphics {
bool PDFContextFailed(CGContextRef c) { return c && c->pdf && c->failed; }
}  // namespace pv::graphics

// ---- State

void CGContextSaveGState(CGContextRef c) {
    if (!Usable(c)) return;
    cairo_save(c->cr);
    c->saved.push_back(c->state);
}

void CGContextRestoreGState(CGContextRef c) {
    if (!Usable(c) || c->saved.empty()) return;
    cairo_restore(c->cr);
    c->state = c->saved.back();
    c->saved.pop_back();
}

void CGContextTranslateCTM(CGContextRef c, double tx, double ty) {
    if (Usable(c)) cairo_translate(c->cr, tx, ty);
}
void CGContextScaleCTM(CGContextRef c, double sx, double sy) {
    if (Usable(c) && sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy)) cairo_scale(c->cr, sx, sy);
}
void CGContextRotateCTM(CGContextRef c, double radians) {
    if (Usable(c) && std::isfinite(radians)) cairo_rotate(c->cr, radians);
}
void CGContextClipToRect(CGContextRef c, CGRect r) {
    if (!Usable(c)) return;
    cairo_new_path(c->cr);
    cairo_rectangle(c->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(c->cr);
}
void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality q) {
    if (c) c->state.quality = q;
}
CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c) {
    return c ? c->state.quality : kCGInterpolationDefault;
}
void CGContextSetShouldAntialias(CGContextRef c, bool antialias) {
    if (Usable(c)) cairo_set_antialias(c->cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}
void CGContextSetRGBFillColor(CGContextRef c, double r, double g, double b, double a) {
    if (c) c->state.fill[0] = r, c->state.fill[1] = g, c->state.fill[2] = b, c->state.fill[3] = a;
}
void CGContextSetRGBStrokeColor(CGContextRef c, double r, double g, double b, double a) {
    if (c) c->state.stroke[0] = r, c->state.stroke[1] = g, c->state.stroke[2] = b, c->state.stroke[3] = a;
}
void CGContextSetFillColorWithColor(CGContextRef c, CGColorRef color) {
    if (color) CGContextSetRGBFillColor(c, color->c[0], color->c[1], color->c[2], color->c[3]);
}
void CGContextSetStrokeColorWithColor(CGContextRef c, CGColorRef color) {
    if (color) CGContextSetRGBStrokeColor(c, color->c[0], color->c[1], color->c[2], color->c[3]);
}
void CGContextSetLineWidth(CGContextRef c, double width) {
    if (c && width >= 0 && std::isfinite(width)) c->state.lineWidth = width;
}

// ---- Shapes and paths

void CGContextBeginPath(CGContextRef c) {
    if (Usable(c)) cairo_new_path(c->cr);
}
void CGContextMoveToPoint(CGContextRef c, double x, double y) {
    if (Usable(c)) cairo_move_to(c->cr, x, y);
}
void CGContextAddLineToPoint(CGContextRef c, double x, double y) {
    if (!Usable(c)) return;
    if (cairo_has_current_point(c->cr))
        cairo_line_to(c->cr, x, y);
    else
        cairo_move_to(c->cr, x, y);
}
void CGContextAddArc(CGContextRef c, double x, double y, double radius, double a0, double a1, int clockwise) {
    if (!Usable(c) || !(radius >= 0)) return;
    if (clockwise)
        cairo_arc_negative(c->cr, x, y, radius, a0, a1);
    else
        cairo_arc(c->cr, x, y, radius, a0, a1);
}
void CGContextAddCurveToPoint(CGContextRef c, double cp1x, double cp1y, double cp2x, double cp2y, double x,
                              double y) {
    if (!Usable(c)) return;
    if (!cairo_has_current_point(c->cr)) cairo_move_to(c->cr, x, y);
    cairo_curve_to(c->cr, cp1x, cp1y, cp2x, cp2y, x, y);
}
void CGContextClosePath(CGContextRef c) {
    if (Usable(c)) cairo_close_path(c->cr);
}
void CGContextAddPath(CGContextRef c, CGPathRef path) {
    if (!Usable(c) || !path) return;
    for (const CGPath::Step& s : path->steps) {
        if (s.move)
            cairo_move_to(c->cr, s.x, s.y);
        else
            CGContextAddLineToPoint(c, s.x, s.y);
    }
}
void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode) {
    if (!Usable(c)) return;
    cairo_set_fill_rule(c->cr, mode == kCGPathEOFill ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    if (mode == kCGPathFill || mode == kCGPathEOFill || mode == kCGPathFillStroke) {
        SetSource(c, c->state.fill);
        cairo_fill_preserve(c->cr);
    }
    if (mode == kCGPathStroke || mode == kCGPathFillStroke) {
        SetSource(c, c->state.stroke);
        cairo_set_line_width(c->cr, c->state.lineWidth);
        cairo_stroke_preserve(c->cr);
    }
    cairo_new_path(c->cr);
    Touch(c);
}
void CGContextFillPath(CGContextRef c) { CGContextDrawPath(c, kCGPathFill); }
void CGContextStrokePath(CGContextRef c) { CGContextDrawPath(c, kCGPathStroke); }

void CGContextFillRect(CGContextRef c, CGRect r) {
    if (!Usable(c)) return;
    cairo_new_path(c->cr);
    cairo_rectangle(c->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    CGContextDrawPath(c, kCGPathFill);
}
void CGContextStrokeRect(CGContextRef c, CGRect r) {
    if (!Usable(c)) return;
    cairo_new_path(c->cr);
    cairo_rectangle(c->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    CGContextDrawPath(c, kCGPathStroke);
}

namespace {
void EllipsePath(CGContextRef c, CGRect r) {
    cairo_new_path(c->cr);
    if (!(r.size.width > 0) || !(r.size.height > 0)) return;
    cairo_save(c->cr);
    cairo_translate(c->cr, r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
    cairo_scale(c->cr, r.size.width / 2, r.size.height / 2);
    cairo_arc(c->cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(c->cr);
}
}  // namespace

void CGContextFillEllipseInRect(CGContextRef c, CGRect r) {
    if (!Usable(c)) return;
    EllipsePath(c, r);
    CGContextDrawPath(c, kCGPathFill);
}
void CGContextStrokeEllipseInRect(CGContextRef c, CGRect r) {
    if (!Usable(c)) return;
    EllipsePath(c, r);
    CGContextDrawPath(c, kCGPathStroke);
}

CGMutablePathRef CGPathCreateMutable() { return new (std::nothrow) CGPath; }
void CGPathRelease(CGPathRef path) { delete path; }
void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform*, double x, double y) {
    if (path) path->steps.push_back({true, x, y});
}
void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform*, double x, double y) {
    if (path) path->steps.push_back({false, x, y});
}

// ---- Text

void CGContextSelectFont(CGContextRef c, const char* name, double size, CGTextEncoding encoding) {
    if (!c) return;
    c->state.font = name && *name ? name : "sans-serif";
    c->state.fontSize = size > 0 && std::isfinite(size) ? size : 12.0;
    c->state.encoding = encoding;
}
void CGContextSetTextDrawingMode(CGContextRef c, CGTextDrawingMode mode) {
    if (c) c->state.textMode = mode;
}
void CGContextShowTextAtPoint(CGContextRef c, double x, double y, const char* bytes, std::size_t length) {
    if (!Usable(c) || !bytes || length == 0 || c->state.textMode == kCGTextInvisible) return;
    const std::string_view raw(bytes, length);
    const std::string utf8 = c->state.encoding == kCGEncodingMacRoman ? pv::text::MacRomanToUtf8(raw) : std::string(raw);
    cairo_save(c->cr);
    cairo_font_face_t* face = FontFaceFor(c->state.font);
    if (!face) {
        cairo_restore(c->cr);
        return;
    }
    cairo_set_font_face(c->cr, face);
    cairo_set_font_size(c->cr, c->state.fontSize);
    // Glyphs stand upright in the y-up space.
    cairo_translate(c->cr, x, y);
    cairo_scale(c->cr, 1, -1);
    cairo_new_path(c->cr);
    cairo_move_to(c->cr, 0, 0);
    if (c->pdf && c->state.textMode == kCGTextFill) {
        // On a PDF page filled text stays text (it can be found and copied).
        SetSource(c, c->state.fill);
        cairo_show_text(c->cr, utf8.c_str());
        cairo_restore(c->cr);
        cairo_new_path(c->cr);
        Touch(c);
        return;
    }
    cairo_text_path(c->cr, utf8.c_str());
    cairo_restore(c->cr);
    CGPathDrawingMode mode = kCGPathFill;
    if (c->state.textMode == kCGTextStroke) mode = kCGPathStroke;
    if (c->state.textMode == kCGTextFillStroke) mode = kCGPathFillStroke;
    CGContextDrawPath(c, mode);
}

// ---- Images

namespace {

// The image surface (w x h pixels) scaled into rect on cr at the filter: the
// one geometry of every image draw. `pdf` draws onto a PDF page.
void DrawImageSurface(cairo_t* cr, CGRect rect, cairo_surface_t* s, int w, int h, cairo_filter_t filter, bool pdf) {
    cairo_save(cr);
    // Image space: pixels, row 0 at the top of the rectangle.
    cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
    cairo_scale(cr, rect.size.width / w, -rect.size.height / h);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, filter);
    // In a bitmap the edge pixels repeat outside the image, so that
    // smoothing keeps the edges' colours (the rectangle cuts them off); a
    // PDF page gets the image itself.
    cairo_pattern_set_extend(pattern, pdf ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    if (filter == CAIRO_FILTER_NEAREST && !pdf) {
        // A sample point on the border between two pixels takes the later
        // one (pixman would take the earlier).
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, 1.0 / 65536, 1.0 / 65536);
        cairo_pattern_set_matrix(pattern, &m);
    }
    if (pdf) {
        cairo_new_path(cr);
        cairo_paint(cr);
    } else {
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

}  // namespace

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
    if (!Usable(c) || !image || image->width < 1 || image->height < 1 ||
        image->pixels.size() < std::size_t(image->width) * std::size_t(image->height) * 4)
        return;
    if (!(rect.size.width != 0) || !(rect.size.height != 0) || !std::isfinite(rect.size.width) ||
        !std::isfinite(rect.size.height))
        return;
    cairo_surface_t* s = cairopx::NewSurfaceFromPixels(image->pixels.data(), std::size_t(image->width) * 4,
                                                       image->width, image->height, cairopx::Alpha::straight);
    if (!s) return;
    DrawImageSurface(c->cr, rect, s, image->width, image->height, FilterOf(c->state.quality), c->pdf);
    cairo_surface_destroy(s);
    Touch(c);
}

namespace pv::graphics {

bool NearestPixelsScaled(const UInt8* source, std::size_t sourceRowBytes, int sourceWidth, int sourceHeight,
                         UInt8* target, std::size_t targetRowBytes, int targetWidth, int targetHeight,
                         bool antialias) {
    const auto fits = [](int side) { return side >= 1 && side <= kCairoMaxSide; };
    if (!source || !target || !fits(sourceWidth) || !fits(sourceHeight) || !fits(targetWidth) ||
        !fits(targetHeight) || sourceRowBytes % 4 != 0 || targetRowBytes % 4 != 0 ||
        sourceRowBytes < std::size_t(sourceWidth) * 4 || targetRowBytes < std::size_t(targetWidth) * 4)
        return false;
    // Both buffers seen as they are: the bytes of a pixel are one word to
    // cairo, and the source operator copies the word each target pixel
    // samples, whatever its bytes mean.
    cairo_surface_t* s = cairo_image_surface_create_for_data(const_cast<UInt8*>(source), CAIRO_FORMAT_ARGB32,
                                                             sourceWidth, sourceHeight, int(sourceRowBytes));
    cairo_surface_t* t = cairo_image_surface_create_for_data(target, CAIRO_FORMAT_ARGB32, targetWidth, targetHeight,
                                                             int(targetRowBytes));
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_surface_status(t) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_t* cr = cairo_create(t);
        ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        if (ok) {
            // As a bitmap context of the target's height sets it up.
            SetBaseMatrix(cr, targetHeight);
            cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            DrawImageSurface(cr, CGRectMake(0, 0, targetWidth, targetHeight), s, sourceWidth, sourceHeight,
                             CAIRO_FILTER_NEAREST, false);
            cairo_surface_flush(t);
            ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        }
        cairo_destroy(cr);
    }
    cairo_surface_destroy(s);
    cairo_surface_destroy(t);
    return ok;
}

}  // namespace pv::graphics

// ---- PDF documents

namespace {

// Poppler tells of the errors it meets (and reads past) in a document as
// messages of its log domain, each starting with its kind. Those that mean
// data it could not read are counted for the thread that reads; every
// message then goes on as before.
thread_local std::size_t t_popplerErrors = 0;

void PopplerLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
    const std::string_view text(message ? message : "");
    if (text.starts_with("Syntax error") || text.starts_with("IO error") || text.starts_with("Internal error"))
        ++t_popplerErrors;
    g_log_default_handler(domain, level, message, data);
}

void CountPopplerErrors() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_log_set_handler("Poppler", GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                          PopplerLog, nullptr);
    });
}

}  // namespace

CGPDFDocumentRef CGPDFDocumentCreateWithPath(const char* utf8Path, CGPDFDocumentStatus* status) {
    CountPopplerErrors();
    CGPDFDocumentStatus dummy;
    if (!status) status = &dummy;
    *status = CGPDFDocumentStatus::notFound;
    if (!utf8Path || !*utf8Path) return nullptr;
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(utf8Path, nullptr, &error);
    if (!uri) {
        g_clear_error(&error);
        return nullptr;
    }
    PopplerDocument* doc = poppler_document_new_from_file(uri, nullptr, &error);
    g_free(uri);
    if (!doc) {
        *status = CGPDFDocumentStatus::damaged;
        if (error && error->domain == POPPLER_ERROR) {
            if (error->code == POPPLER_ERROR_ENCRYPTED) *status = CGPDFDocumentStatus::encrypted;
            if (error->code == POPPLER_ERROR_OPEN_FILE) *status = CGPDFDocumentStatus::notFound;
        } else if (error && error->domain == G_FILE_ERROR) {
            *status = CGPDFDocumentStatus::notFound;
        }
        g_clear_error(&error);
        return nullptr;
    }
    auto* d = new (std::nothrow) CGPDFDocument;
    if (!d) {
        g_object_unref(doc);
        *status = CGPDFDocumentStatus::noMemory;
        return nullptr;
    }
    d->doc = doc;
    const int n = poppler_document_get_n_pages(doc);
    try {
        d->pages.resize(n > 0 ? std::size_t(n) : 0);
    } catch (const std::bad_alloc&) {
        CGPDFDocumentRelease(d);
        *status = CGPDFDocumentStatus::noMemory;
        return nullptr;
    }
    *status = CGPDFDocumentStatus::ok;
    return d;
}

void CGPDFDocumentRelease(CGPDFDocumentRef d) {
    if (!d) return;
    for (CGPDFPage& p : d->pages)
        if (p.page) g_object_unref(p.page);
    if (d->doc) g_object_unref(d->doc);
    delete d;
}

std::size_t CGPDFDocumentGetNumberOfPages(CGPDFDocumentRef d) { return d ? d->pages.size() : 0; }

CGPDFPageRef CGPDFDocumentGetPage(CGPDFDocumentRef d, std::size_t n) {
    if (!d || n < 1 || n > d->pages.size()) return nullptr;
    CGPDFPage& p = d->pages[n - 1];
    if (!p.page) {
        const std::size_t before = t_popplerErrors;
        p.page = poppler_document_get_page(d->doc, int(n - 1));
        p.damaged = t_popplerErrors != before;
        if (!p.page) return nullptr;
        poppler_page_get_size(p.page, &p.width, &p.height);
        if (!std::isfinite(p.width) || !std::isfinite(p.height) || p.width < 0 || p.height < 0) p.width = p.height = 0;
    }
    return &p;
}

CGRect CGPDFPageGetBoxRect(CGPDFPageRef page, CGPDFBox) {
    if (!page) return CGRect{};
    return CGRectMake(0, 0, page->width, page->height);
}

SInt32 CGPDFPageGetRotationAngle(CGPDFPageRef page) {
    // poppler_page_get_size and poppler_page_render apply the rotation.
    return 0;
}

void CGContextDrawPDFPage(CGContextRef c, CGPDFPageRef page) {
    if (!Usable(c) || !page || !page->page) return;
    cairo_save(c->cr);
    // Poppler draws with y downwards from the page's top.
    cairo_translate(c->cr, 0, page->height);
    cairo_scale(c->cr, 1, -1);
    const std::size_t before = t_popplerErrors;
    poppler_page_render(page->page, c->cr);
    if (t_popplerErrors != before) page->damaged = true;
    cairo_restore(c->cr);
    Touch(c);
}

namespace pv::graphics {
bool PDFPageDamaged(CGPDFPageRef page) { return page && page->damaged; }
}  // namespace pv::graphics

// ---- PDF contexts

CGContextRef CGPDFContextCreateWithWriter(CGPDFWriteProc writer, void* info, const CGRect* mediaBox) {
    if (!writer) return nullptr;
    auto* c = new (std::nothrow) CGContext;
    if (!c) return nullptr;
    c->pdf = true;
    c->writer = writer;
    c->info = info;
    if (mediaBox && mediaBox->size.width > 0 && mediaBox->size.height > 0) c->defaultBox = *mediaBox;
    c->surface = cairo_pdf_surface_create_for_stream(WriteToWriter, c, c->defaultBox.size.width,
                                                     c->defaultBox.size.height);
    if (cairo_surface_status(c->surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(c->surface);
        delete c;
        return nullptr;
    }
    c->cr = cairo_create(c->surface);
    SetBaseMatrix(c->cr, c->defaultBox.size.height);
    return c;
}

void CGContextBeginPage(CGContextRef c, const CGRect* mediaBox) {
    if (!Usable(c) || !c->pdf) return;
    if (c->inPage) CGContextEndPage(c);
    CGRect box = c->defaultBox;
    if (mediaBox && mediaBox->size.width > 0 && mediaBox->size.height > 0 && std::isfinite(mediaBox->size.width) &&
        std::isfinite(mediaBox->size.height))
        box = *mediaBox;
    cairo_pdf_surface_set_size(c->surface, box.size.width, box.size.height);
    SetBaseMatrix(c->cr, box.size.height);
    cairo_translate(c->cr, -box.origin.x, -box.origin.y);
    c->inPage = true;
}

void CGContextEndPage(CGContextRef c) {
    if (!Usable(c) || !c->pdf || !c->inPage) return;
    cairo_show_page(c->cr);
    c->inPage = false;
    c->saved.clear();
    c->state = DrawState{};
}

void CGPDFContextClose(CGContextRef c) {
    if (c) Finish(c);
}
