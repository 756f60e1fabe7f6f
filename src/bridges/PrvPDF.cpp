#include "bridges/PrvPDF.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "foundation/FileHelpers.h"
#include "foundation/Offscreen.h"
#include "foundation/SmallUtilities.h"
#include "platform/graphics/CoreGraphics.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/text/TextEncoding.h"

namespace {

constexpr OSType kPDFType = FourCC("PDF ");
constexpr SInt32 kLowestResolution = 10;

void Clear(SInt32* v) {
    if (v) *v = 0;
}

std::string NameOf(const FSSpec& file) { return pv::text::MacRomanToUtf8(file.name.view()); }

// ---- Written files: the open temporary file behind each PDF context.

struct PDFTarget {
    SInt16 refNum = 0;
};

std::mutex g_targetsLock;
std::unordered_map<CGContextRef, PDFTarget*> g_targets;

bool WriteToFile(void* info, const void* bytes, std::size_t count) {
    auto* t = static_cast<PDFTarget*>(info);
    const auto* p = static_cast<const UInt8*>(bytes);
    while (count > 0) {
        SInt32 n = SInt32(std::min<std::size_t>(count, std::size_t(1) << 30));
        if (FSWrite(t->refNum, &n, p) != noErr || n <= 0) return false;
        p += n;
        count -= std::size_t(n);
    }
    return true;
}

SInt32 OpenPDF(const FSSpec& file, OSType creator, CGContextRef* context) {
    *context = nullptr;
    auto* target = new (std::nothrow) PDFTarget;
    if (!target) return memFullErr;
    if (!Dateianlegenundoeffnen(file, creator, kPDFType, target->refNum, false, 0)) {
        delete target;
        return ioErr;
    }
    CGContextRef c = CGPDFContextCreateWithWriter(WriteToFile, target, nullptr);
    if (!c) {
        pv::io::AbandonFile(target->refNum);
        delete target;
        return memFullErr;
    }
    {
        std::lock_guard<std::mutex> lock(g_targetsLock);
        g_targets[c] = target;
    }
    *context = c;
    return noErr;
}

// The buffer's pixels as an image: 32 bits as they are (opaque), 16 bits
// through QuickDraw, 1 to 8 bits as grey levels or palette colours.
CGImageRef ImageOfBuffer(GWorldPtr gw, const RGBColor* palette, bool grey) {
    const SInt16 depth = PrvGetPixelDepth(gw);
    if (depth == 32) return PrvCreateImageFromGWorld(gw, false);
    if (depth == 16) return pv::graphics::CreateImageFromGWorld(gw, false);
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return nullptr;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 rowBytes = PrvGetRowBytes(gw);
    if (!base || w < 1 || h < 1 || rowBytes < 1) return nullptr;
    auto* image = new (std::nothrow) CGImage;
    if (!image) return nullptr;
    image->width = w;
    image->height = h;
    try {
        image->pixels.resize(std::size_t(w) * std::size_t(h) * 4);
    } catch (const std::bad_alloc&) {
        delete image;
        return nullptr;
    }
    const UInt32 last = (1u << depth) - 1;
    const int perByte = 8 / depth;
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* row = base + std::size_t(y) * std::size_t(rowBytes);
        UInt8* out = image->pixels.data() + std::size_t(y) * std::size_t(w) * 4;
        for (SInt32 x = 0; x < w; ++x, out += 4) {
            // The leftmost pixel in the highest bits.
            const int shift = (perByte - 1 - x % perByte) * depth;
            const UInt32 v = (UInt32(row[x / perByte]) >> shift) & last;
            out[0] = 0xFF;
            if (grey || !palette) {
                out[1] = out[2] = out[3] = UInt8(v * 255 / last);
            } else {
                out[1] = UInt8(palette[v].red >> 8);
                out[2] = UInt8(palette[v].green >> 8);
                out[3] = UInt8(palette[v].blue >> 8);
            }
        }
    }
    return image;
}

thread_local bool t_pageDamaged = false;

}  // namespace

bool PrvPDFPageDamaged() { return t_pageDamaged; }

SInt32 PrvReadPDFPage(SInt32* width, SInt32* height, GWorldPtr* buffer, CTabHandle* colorTable, const FSSpec& file,
                      SInt32* pageCount, SInt32* pageIndex, SInt32 resolution, SInt32 counterMode, SInt32* rotation,
                      SInt32 mode, SInt32 givenPage, Seitenzaehlerrec* counter, SInt32* left, SInt32* top,
                      SInt32* right, SInt32* bottom, SInt32* resolutionUsed) {
    Clear(width);
    Clear(height);
    Clear(rotation);
    Clear(left);
    Clear(top);
    Clear(right);
    Clear(bottom);
    Clear(resolutionUsed);
    if (buffer) *buffer = nullptr;
    if (colorTable) *colorTable = nullptr;
    t_pageDamaged = false;
    const SInt32 incomingIndex = pageIndex ? *pageIndex : 0;
    Clear(pageCount);
    if (!buffer || !width || !height) return paramErr;

    std::string path;
    if (const OSErr err = pv::files::SpecToPath(file, path); err != noErr) return err;
    CGPDFDocumentStatus opened = CGPDFDocumentStatus::ok;
    CGPDFDocumentRef doc = CGPDFDocumentCreateWithPath(path.c_str(), &opened);
    SInt32 status = noErr;
    if (!doc) {
        if (opened == CGPDFDocumentStatus::notFound) return fnfErr;
        if (opened == CGPDFDocumentStatus::noMemory) return memFullErr;
        status = opened == CGPDFDocumentStatus::encrypted ? kPrvPDFEncryptedErr : kPrvPDFDamagedErr;
    } else if (CGPDFDocumentGetNumberOfPages(doc) == 0) {
        status = kPrvPDFDamagedErr;
    }
    if (status != noErr) {
        std::fprintf(stderr, "[PV] PDF \"%s\": %s\n", NameOf(file).c_str(), PrvPDFStatusText(status).str().c_str());
        CGPDFDocumentRelease(doc);
        return status;
    }

    const SInt32 count = SInt32(std::min<std::size_t>(CGPDFDocumentGetNumberOfPages(doc), 0x7FFFFFFF));
    SInt32 index = incomingIndex;
    switch (mode) {
        case kPrvPDFPageCounter: index = SeitenNummerHolen(count, counterMode, counter); break;
        case kPrvPDFFirstPage: index = 0; break;
        case kPrvPDFMiddlePage: index = count / 2 - 1; break;
        case kPrvPDFLastPage: index = count - 1; break;
        case kPrvPDFGivenPage: index = givenPage < count ? givenPage : count - 1; break;
        default: break;
    }
    // The middle of a one-page document (and any index outside the
    // document) is taken as the nearest page.
    index = std::max<SInt32>(0, std::min(index, count - 1));
    if (pageCount) *pageCount = mode >= kPrvPDFFirstPage && mode <= kPrvPDFGivenPage ? 1 : count;
    if (pageIndex) *pageIndex = index;

    CGPDFPageRef page = CGPDFDocumentGetPage(doc, std::size_t(index) + 1);
    const CGRect box = CGPDFPageGetBoxRect(page, kCGPDFMediaBox);
    if (!page || !(box.size.width > 0) || !(box.size.height > 0)) {
        std::fprintf(stderr, "[PV] PDF \"%s\": %s\n", NameOf(file).c_str(),
                     PrvPDFStatusText(kPrvPDFDamagedErr).str().c_str());
        CGPDFDocumentRelease(doc);
        return kPrvPDFDamagedErr;
    }

    SInt32 r = resolution > 0 ? resolution : 72;
    GWorldPtr gw = nullptr;
    SInt32 w = 0, h = 0;
    while (true) {
        const double fw = r == 72 ? box.size.width : box.size.width * r / 72.0;
        const double fh = r == 72 ? box.size.height : box.size.height * r / 72.0;
        const bool tooLarge = !(fw < kPrvPDFMaxSide + 1.0) || !(fh < kPrvPDFMaxSide + 1.0) ||
                              std::max(1.0, std::trunc(fw)) * std::max(1.0, std::trunc(fh)) >
                                  double(pv::graphics::MaxImagePixels());
        if (!tooLarge) {
            w = std::max<SInt32>(1, SInt32(fw));
            h = std::max<SInt32>(1, SInt32(fh));
            status = PrvNewGWorld(&gw, w, h, 32, nullptr);
            if (status == noErr && gw) break;
            if (status == noErr) status = memFullErr;
            gw = nullptr;
        } else {
            status = memFullErr;
        }
        r /= 2;
        if (r <= kLowestResolution) {
            std::fprintf(stderr, "[PV] PDF \"%s\": page %d is too large to be rendered\n", NameOf(file).c_str(),
                         int(index) + 1);
            CGPDFDocumentRelease(doc);
            return status;
        }
    }
    if (r != resolution && resolution > 0)
        std::fprintf(stderr, "[PV] PDF \"%s\": page %d is too large at %d dpi; rendered at %d dpi\n",
                     NameOf(file).c_str(), int(index) + 1, int(resolution), int(r));
    if (resolutionUsed) *resolutionUsed = r;

    bool gezeichnet = false;
    {
        pv::bridges::GWorldLock lock(gw);
        PrvEraseWhiteGWorld(gw);
        // The buffer is given back only once its lock has ended.
        if (CGContextRef c = PrvCreateGWorldContext(gw, false, nullptr, false)) {
            CGContextScaleCTM(c, double(w) / box.size.width, double(h) / box.size.height);
            CGContextDrawPDFPage(c, page);
            PrvReleaseContext(&c);
            gezeichnet = true;
        }
    }
    if (!gezeichnet) {
        PrvDisposeGWorld(&gw);
        CGPDFDocumentRelease(doc);
        return memFullErr;
    }
    t_pageDamaged = pv::graphics::PDFPageDamaged(page);
    CGPDFDocumentRelease(doc);
    *buffer = gw;
    *width = w;
    *height = h;
    return noErr;
}

Str255 PrvPDFStatusText(SInt32 status) {
    switch (status) {
        case kPrvPDFDamagedErr: return Str255("The PDF document is damaged or has no pages.");
        case kPrvPDFEncryptedErr: return Str255("The PDF document is protected by a password.");
        default: return Str255();
    }
}

SInt32 PrvCreatePDFFile(const FSSpec& file, CGContextRef* context) {
    if (!context) return paramErr;
    return OpenPDF(file, FourCC("????"), context);
}

SInt32 PrvAddPDFPage(double hRes, double vRes, GWorldPtr buffer, CGContextRef* context, const RGBColor* palette,
                     bool grey) {
    if (!buffer || !context || !*context) return paramErr;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(buffer, &w, &h);
    if (!(hRes > 0) || !std::isfinite(hRes)) hRes = 72;
    if (!(vRes > 0) || !std::isfinite(vRes)) vRes = 72;
    const CGRect box = CGRectMake(0, 0, w * 72.0 / hRes, h * 72.0 / vRes);
    CGImageRef image = nullptr;
    {
        pv::bridges::GWorldLock lock(buffer);
        image = ImageOfBuffer(buffer, palette, grey);
    }
    CGContextBeginPage(*context, &box);
    if (image) {
        // The pixels as they are, also when a viewer enlarges them.
        CGContextSetInterpolationQuality(*context, kCGInterpolationNone);
        CGContextDrawImage(*context, box, image);
    }
    CGContextEndPage(*context);
    CGContextFlush(*context);
    CGImageRelease(image);
    return noErr;
}

SInt32 PrvClosePDFContext(CGContextRef* context) {
    if (!context || !*context) return noErr;
    PDFTarget* target = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_targetsLock);
        if (auto it = g_targets.find(*context); it != g_targets.end()) {
            target = it->second;
            g_targets.erase(it);
        }
    }
    CGPDFContextClose(*context);
    const bool failed = pv::graphics::PDFContextFailed(*context);
    CGContextRelease(*context);
    *context = nullptr;
    SInt32 status = noErr;
    if (target) {
        if (failed) {
            pv::io::AbandonFile(target->refNum);
            status = ioErr;
        } else {
            status = Dateischliessen(target->refNum);
        }
        delete target;
    }
    return status;
}

SInt32 PrvWritePDFFile(const double* hRes, const double* vRes, const GWorldPtr* buffers, SInt32 count,
                       const FSSpec& file, const RGBColor* palette, bool grey, SInt32 creatorChoice) {
    if (count < 0 || (count > 0 && (!hRes || !vRes || !buffers))) return paramErr;
    CGContextRef c = nullptr;
    if (const SInt32 err = OpenPDF(file, creatorChoice == 3 ? FourCC("????") : FourCC("CARO"), &c); err != noErr)
        return err;
    for (SInt32 i = 0; i < count; ++i) PrvAddPDFPage(hRes[i], vRes[i], buffers[i], &c, palette, grey);
    return PrvClosePDFContext(&c);
}
