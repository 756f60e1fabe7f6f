/*
 * Keeps a picture as one record holding its pixels and descriptive data, on top of a small holder
 * for an offscreen world and its colour table. Creation makes the record first and the pixels
 * second, so a failure halfway still leaves something the dispose functions can release. Setters
 * built on Store and Replace end in Changed, which calls observers synchronously and then discards
 * the cached sRGB copy. PVImageGetMatchedGWorld builds that copy on demand through
 * ImageGWorldMatchToSRGB, and PVImageGetRGB24 reads from whichever buffer it returns.
 * PVImageDetachGWorld ends a record's life by moving the pixels out and disposing of the rest.
 */
#include "codecs/PVImage.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bridges/PrvGWorld.h"
#include "codecs/NotificationCenter.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "records/ExifInfo.h"

namespace {

// The copy comes from std::malloc because the image's texts are released with std::free. Null
// gives null; an empty text gives a one-byte block holding just the terminator.
char* CopyText(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}

// Cuts the text to the 255 characters that fit beside the terminator: a 300-character name keeps
// its first 255 and the zero lands in dest[255]. Null stores an empty string.
void CopyName(char (&dest)[256], const char* text) {
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > 255) n = 255;
    if (n) std::memcpy(dest, text, n);
    dest[n] = 0;
}

// Posts the change and drops the colour-matched display copy.
void Changed(PVImage* image) {
    if (!image) return;
    // The last argument has to be true, since the centre aborts the process on false. When no
    // default centre could be made, the post returns without calling anyone and the display copy
    // is still dropped.
    NotificationCenterPost(NotificationCenterGetDefault(), kPVImageDidChangeNotification, image, nullptr, true);
    ImageGWorldDispose(&image->matchedGWorld);
}

// The setters: a plain field takes the value; an owned block replaces the
// old one, which is released unless it is the new one. Either posts the
// change.
template <typename T>
SInt32 Store(PVImage* image, T PVImage::*field, T value) {
    // The image is dereferenced before Changed tests it for null, so callers must pass a real one.
    // The value is stored first, so observers already read the new one.
    image->*field = value;
    Changed(image);
    return noErr;
}

// Takes ownership of value. Storing the pointer that is already there must not release it, or the
// field would point at freed memory; null simply releases the old block and empties the field.
template <typename T, typename Release>
SInt32 Replace(PVImage* image, T* PVImage::*field, T* value, Release release) {
    T*& slot = image->*field;
    if (slot && slot != value) release(slot);
    slot = value;
    Changed(image);
    return noErr;
}

// Gives std::free the shape of a release function, so that it can be handed to Replace for the
// malloc and calloc blocks.
void FreeBlock(void* block) { std::free(block); }

// Answers null for a missing holder or one without a world, which turns the lock, unlock and
// address functions below into harmless no-ops for such holders.
PixMapHandle PixMapOf(const ImageGWorld* holder) {
    return (holder && holder->gworld) ? GetGWorldPixMap(holder->gworld) : nullptr;
}

}  // namespace

// ---- Pixel buffer holder

SInt32 ImageGWorldNew(ImageGWorld*& holder, SInt32 width, SInt32 height, SInt32 depth, const RGBColor* colors) {
    // Zeroed memory matters here: if a later step fails, the members not yet made are null and
    // ImageGWorldDispose skips them. The error returns below leave the holder with the caller for
    // that reason.
    holder = static_cast<ImageGWorld*>(std::calloc(1, sizeof(ImageGWorld)));
    if (!holder) return memFullErr;
    // No buffer beyond the image ceiling, whatever a file claims.
    if (width > 0 && height > 0 && pv::graphics::PictureTooLarge(width, height)) return memFullErr;
    // Indexed depths without colours get the standard table of the depth
    // (no table handle of our own); deeper pixels always have their
    // entry-less table.
    if (colors || depth > 8) {
        const SInt32 err = PrvNewCTab(colors, &holder->colorTable, SInt16(depth));
        if (err != noErr) return err;
    }
    return PrvNewGWorld(&holder->gworld, width, height, SInt16(depth), holder->colorTable);
}

// Takes the address of the caller's pointer so it can be cleared, which makes a second call on the
// same variable do nothing.
SInt32 ImageGWorldDispose(ImageGWorld** holder) {
    if (!holder || !*holder) return noErr;
    ImageGWorld* h = *holder;
    if (h->gworld) PrvDisposeGWorld(&h->gworld);
    if (h->colorTable) PrvDisposeCTab(&h->colorTable);
    std::free(h);
    *holder = nullptr;
    return noErr;
}

SInt32 ImageGWorldRowBytes(const ImageGWorld* holder) {
    return holder && holder->gworld ? PrvGetRowBytes(holder->gworld) : 0;
}

SInt32 ImageGWorldDepth(const ImageGWorld* holder) {
    return holder && holder->gworld ? PrvGetPixelDepth(holder->gworld) : 0;
}

SInt32 ImageGWorldPixelSize(const ImageGWorld* holder) { return ImageGWorldDepth(holder); }

SInt32 ImageGWorldFillColorTable(const RGBColor* colors, CTabHandle table, SInt32 depth) {
    if (!colors || !table || !*table) return paramErr;
    // Depth 4 gives 1 << 4 = 16 entries and depth 8 gives 256. Depths outside 1 to 8 give 0,
    // meaning a table with a header only.
    const SInt32 entries = depth >= 1 && depth <= 8 ? SInt32(1) << depth : 0;
    // The handle must have room for the entries it is to hold.
    if (GetHandleSize(reinterpret_cast<Handle>(table)) < Size(8 + 8 * entries)) return paramErr;
    ColorTable& t = **table;
    t.ctFlags = 0;
    // ctSize holds the index of the last entry, not the count: 255 for 256 colours, and -1 for a
    // table without entries.
    t.ctSize = short(entries - 1);
    if (entries > 0) {
        // A new seed marks the table as different from earlier ones, because QuickDraw compares
        // seeds to tell whether two colour tables match.
        t.ctSeed = GetCTSeed();
        for (SInt32 i = 0; i < entries; ++i) {
            t.ctTable[i].value = short(i);
            t.ctTable[i].rgb = colors[i];
        }
    } else {
        t.ctSeed = depth == 16 ? 15 : depth == 32 ? 24 : 0;
    }
    return noErr;
}

void ImageGWorldGetSize(const ImageGWorld* holder, SInt32& width, SInt32& height) {
    // Both results are cleared first, so a holder without a world reads as 0 by 0.
    width = height = 0;
    if (holder && holder->gworld) PrvGetGWorldSize(holder->gworld, &width, &height);
}

// Callers that lock temporarily ask this first and unlock only if the answer was 0, which leaves a
// lock held by someone further up in place.
SInt32 ImageGWorldIsLocked(const ImageGWorld* holder) {
    PixMapHandle pm = PixMapOf(holder);
    return pm && (GetPixelsState(pm) & pixelsLocked) ? 1 : 0;
}

void ImageGWorldLock(ImageGWorld* holder) {
    if (PixMapHandle pm = PixMapOf(holder)) LockPixels(pm);
}

void ImageGWorldUnlock(ImageGWorld* holder) {
    if (PixMapHandle pm = PixMapOf(holder)) UnlockPixels(pm);
}

Ptr ImageGWorldBaseAddr(const ImageGWorld* holder) {
    PixMapHandle pm = PixMapOf(holder);
    return pm ? GetPixBaseAddr(pm) : nullptr;
}

// ---- Creation, release, hand-over

SInt32 PVImageAlloc(PVImage*& image) {
    // The value initialisation applies the defaults declared in the struct, such as colour model 2
    // and auxiliary index -1, and leaves the owned pointers null.
    image = new (std::nothrow) PVImage{};
    return image ? SInt32(noErr) : SInt32(memFullErr);
}

SInt32 PVImageNew(PVImage*& image, SInt32 width, SInt32 height, SInt32 depth, const RGBColor* colors,
                  double hResolution, double vResolution) {
    if (PVImageAlloc(image) != noErr) return memFullErr;
    image->width = width;
    image->height = height;
    image->hResolution = hResolution;
    image->vResolution = vResolution;
    // The whole 256-entry array is copied whatever the depth, so the caller must supply 256
    // colours even for a 4-bit image.
    if (colors) std::memcpy(image->colorTable, colors, sizeof image->colorTable);
    return ImageGWorldNew(image->gworld, width, height, depth, colors);
}

// Releases ownedProfile but never profileData, which may point at memory belonging to someone
// else. No change is posted, so observers are not told that the image is gone.
SInt32 PVImageDispose(PVImage** image) {
    if (!image || !*image) return noErr;
    PVImage* im = *image;
    ImageGWorldDispose(&im->gworld);
    ImageGWorldDispose(&im->matchedGWorld);
    std::free(im->path);
    std::free(im->comment);
    std::free(im->iptc);
    std::free(im->ownedProfile);
    if (im->exif) ExifDisposeInfo(im->exif);
    delete im;
    *image = nullptr;
    return noErr;
}

SInt32 PVImageDetachGWorld(PVImage** image, GWorldPtr& gworld, CTabHandle& colorTable, SInt32& width,
                           SInt32& height, SInt32& depth, SInt32& hasAlpha, Handle& comment) {
    // The results are cleared before the image is looked at, so a null image returns success with
    // every output null or zero.
    comment = nullptr;
    gworld = nullptr;
    colorTable = nullptr;
    width = height = depth = hasAlpha = 0;
    if (!image || !*image) return noErr;
    PVImage* im = *image;
    if (im->comment) {
        // The handle carries no terminator, so its size is the text's length: "abc" gives 3 bytes.
        // An empty comment gives a zero-length handle, while an image without a comment gives
        // null.
        const Size n = Size(std::strlen(im->comment));
        comment = NewHandle(n);
        if (comment) {
            // A handle's block can move in memory, so it is locked while its address is in use for
            // the copy.
            HLock(comment);
            if (n) std::memcpy(*comment, im->comment, std::size_t(n));
            HUnlock(comment);
        }
    }
    hasAlpha = im->hasAlpha;
    // The depth is read from the world itself, so this has to come before the world is taken out
    // of the holder below.
    depth = ImageGWorldDepth(im->gworld);
    if (im->gworld) {
        gworld = im->gworld->gworld;
        colorTable = im->gworld->colorTable;
        // Clearing the holder's members is what transfers ownership: the final PVImageDispose
        // would otherwise destroy the world and table just given to the caller.
        im->gworld->gworld = nullptr;
        im->gworld->colorTable = nullptr;
    }
    width = im->width;
    height = im->height;
    return PVImageDispose(image);
}

// ---- Getters

double PVImageGetHResolution(const PVImage* image) { return image->hResolution; }
double PVImageGetVResolution(const PVImage* image) { return image->vResolution; }
SInt32 PVImageGetWidth(const PVImage* image) { return image->width; }
SInt32 PVImageGetHeight(const PVImage* image) { return image->height; }
// Returns the image's own storage, not a copy. It stays valid until the path is replaced or the
// image is disposed of.
const char* PVImageGetPath(const PVImage* image) { return image->path; }
const char* PVImageGetComment(const PVImage* image) { return image->comment; }
const char* PVImageGetFormatName(const PVImage* image) { return image->formatName; }
const void* PVImageGetProfile(const PVImage* image, SInt32& size) {
    size = image->profileSize;
    return image->profileData;
}
SInt32 PVImageGetColorModel(const PVImage* image) { return image->colorModel; }
SInt32 PVImageGetHasAlpha(const PVImage* image) { return image->hasAlpha; }
IptcInfoBlock* PVImageGetIptcBlock(const PVImage* image) { return image->iptc; }
ExifInfo* PVImageGetExif(const PVImage* image) { return image->exif; }
// Gives direct access to the record's array. Writing through the pointer notifies nobody;
// PVImageChanged does that.
RGBColor* PVImageGetColorTable(PVImage* image) { return image->colorTable; }
ImageGWorld* PVImageGetGWorld(const PVImage* image) { return image ? image->gworld : nullptr; }
SInt32 PVImageGetAuxLong1(const PVImage* image) { return image->auxLong1; }
SInt32 PVImageGetAuxLong2(const PVImage* image) { return image->auxLong2; }
SInt32 PVImageGetAuxLong3(const PVImage* image) { return image->auxLong3; }
const char* PVImageGetAuxName(const PVImage* image) { return image->auxName; }
RGBColor PVImageGetAuxColor(const PVImage* image) { return image->auxColor; }
SInt32 PVImageGetAuxIndex(const PVImage* image) { return image->auxIndex; }
SInt32 PVImageGetOne(const PVImage*) { return 1; }

// The result belongs to the image in either case, so callers must not dispose of it, and a matched
// copy does not outlive the next change.
ImageGWorld* PVImageGetMatchedGWorld(PVImage* image) {
    if (!image) return nullptr;
    if (!image->profileData || image->profileSize <= 0 || ImageGWorldDepth(image->gworld) < 32) return image->gworld;
    if (image->matchedGWorld) return image->matchedGWorld;
    SInt32 w = 0, h = 0;
    ImageGWorldGetSize(image->gworld, w, h);
    ImageGWorld* copy = nullptr;
    if (ImageGWorldNew(copy, w, h, 32, nullptr) != noErr ||
        ImageGWorldMatchToSRGB(image->gworld, copy, image->profileData, image->profileSize) != noErr) {
        // Clears away a copy that was only partly made. Nothing is cached after a failure, so the
        // next call tries the match again.
        ImageGWorldDispose(&copy);
        return image->gworld;
    }
    image->matchedGWorld = copy;
    return copy;
}

// ---- Setters

SInt32 PVImageSetHResolution(PVImage* image, double resolution) {
    return Store(image, &PVImage::hResolution, resolution);
}
SInt32 PVImageSetVResolution(PVImage* image, double resolution) {
    return Store(image, &PVImage::vResolution, resolution);
}
// Changes only the number in the record; the pixel buffer keeps its size.
SInt32 PVImageSetWidth(PVImage* image, SInt32 width) { return Store(image, &PVImage::width, width); }
SInt32 PVImageSetHeight(PVImage* image, SInt32 height) { return Store(image, &PVImage::height, height); }
SInt32 PVImageSetColorModel(PVImage* image, SInt32 model) { return Store(image, &PVImage::colorModel, model); }
SInt32 PVImageSetHasAlpha(PVImage* image, SInt32 hasAlpha) { return Store(image, &PVImage::hasAlpha, hasAlpha); }
SInt32 PVImageSetAuxLong1(PVImage* image, SInt32 value) { return Store(image, &PVImage::auxLong1, value); }
SInt32 PVImageSetAuxLong2(PVImage* image, SInt32 value) { return Store(image, &PVImage::auxLong2, value); }
SInt32 PVImageSetAuxLong3(PVImage* image, SInt32 value) { return Store(image, &PVImage::auxLong3, value); }
SInt32 PVImageSetAuxIndex(PVImage* image, SInt32 value) { return Store(image, &PVImage::auxIndex, value); }
SInt32 PVImageSetAuxColor(PVImage* image, RGBColor color) { return Store(image, &PVImage::auxColor, color); }
SInt32 PVImageSetAuxName(PVImage* image, const char* name) {
    CopyName(image->auxName, name);
    Changed(image);
    return noErr;
}

SInt32 PVImageSetPath(PVImage* image, const char* path) {
    // The same pointer, including null over null, counts as no change, and so does equal text at
    // another address.
    if (path == image->path) return noErr;
    if (path && image->path && std::strcmp(path, image->path) == 0) return noErr;
    return Replace(image, &PVImage::path, CopyText(path), FreeBlock);
}

SInt32 PVImageSetComment(PVImage* image, const char* comment) {
    // The copy is made before Replace releases the old text, so passing the image's own comment
    // back in works.
    return Replace(image, &PVImage::comment, CopyText(comment), FreeBlock);
}

SInt32 PVImageSetFormatName(PVImage* image, const char* name) {
    CopyName(image->formatName, name);
    Changed(image);
    return noErr;
}

SInt32 PVImageSetProfile(PVImage* image, const void* data, SInt32 size) {
    // The pointer is stored before Store posts the change, so observers see the new data and size
    // together and only one notification goes out.
    image->profileData = data;
    return Store(image, &PVImage::profileSize, size);
}

SInt32 PVImageAdoptProfile(PVImage* image, void* data, SInt32 size) {
    // Adopting the block already owned must not free it, since it is about to be stored again. An
    // earlier owned block is released here.
    if (image->ownedProfile != data) std::free(image->ownedProfile);
    image->ownedProfile = data;
    return PVImageSetProfile(image, data, size);
}

SInt32 PVImageSetIptcBlock(PVImage* image, IptcInfoBlock* block) {
    return Replace(image, &PVImage::iptc, block, FreeBlock);
}

SInt32 PVImageSetExif(PVImage* image, ExifInfo* exif) {
    // The record is released through ExifDisposeInfo rather than std::free, the same way
    // PVImageDispose does it.
    return Replace(image, &PVImage::exif, exif, [](ExifInfo* old) { ExifDisposeInfo(old); });
}

SInt32 PVImageSetColorTable(PVImage* image, const RGBColor* colors) {
    // Touches only the record's array; the colour table attached to the pixel buffer is not
    // updated.
    if (colors) std::memcpy(image->colorTable, colors, sizeof image->colorTable);
    return noErr;
}

void PVImageChanged(PVImage* image) { Changed(image); }

SInt32 PVImageReplaceGWorld(PVImage* image, ImageGWorld* buffer) {
    if (!image || !buffer || !buffer->gworld) return paramErr;
    // Passing the image's current buffer is allowed: disposing of it here would leave the record
    // holding freed pixels. The image owns the buffer afterwards.
    if (buffer != image->gworld) ImageGWorldDispose(&image->gworld);
    image->gworld = buffer;
    // Writes width and height directly instead of through their setters, so the single post below
    // covers pixels and size together.
    ImageGWorldGetSize(buffer, image->width, image->height);
    Changed(image);
    return noErr;
}

SInt32 PVImageGetRGB24(PVImage* image, UInt8*& rgb, SInt32& size) {
    rgb = nullptr;
    size = 0;
    if (!image || image->colorModel != 2 || ImageGWorldDepth(image->gworld) != 32) return -5;
    // May be the sRGB copy or the image's own pixels; both are 32-bit here, which the four-byte
    // step in the loop relies on.
    ImageGWorld* shown = PVImageGetMatchedGWorld(image);
    // The pixels' own size: the width and height fields may have been set
    // apart from them.
    SInt32 w = 0, h = 0;
    ImageGWorldGetSize(shown, w, h);
    const std::size_t n = std::size_t(w) * std::size_t(h) * 3;
    // For example, 30000 x 30000 x 3 is 2,700,000,000, above the limit of 2,147,483,647, and is
    // refused.
    if (n > 0x7FFFFFFFu) return memFullErr;  // the size is a 32-bit count
    // An empty picture still asks for one byte, because malloc(0) may return null and would look
    // like a lack of memory.
    rgb = static_cast<UInt8*>(std::malloc(n ? n : 1));
    if (!rgb) return memFullErr;
    size = SInt32(n);
    const bool wasLocked = ImageGWorldIsLocked(shown) != 0;
    ImageGWorldLock(shown);
    const auto* base = reinterpret_cast<const UInt8*>(ImageGWorldBaseAddr(shown));
    const std::size_t rowBytes = std::size_t(ImageGWorldRowBytes(shown));
    UInt8* out = rgb;
    for (SInt32 y = 0; y < h; ++y) {
        // Each row starts at a multiple of rowBytes rather than where the last one ended, since
        // rows may carry padding beyond w x 4 bytes.
        const UInt8* p = base + rowBytes * std::size_t(y);
        for (SInt32 x = 0; x < w; ++x, p += 4, out += 3) {
            // Byte 0 of a pixel is alpha and is skipped; red, green and blue follow in bytes 1 to
            // 3.
            out[0] = p[1];
            out[1] = p[2];
            out[2] = p[3];
        }
    }
    if (!wasLocked) ImageGWorldUnlock(shown);
    return noErr;
}

SInt32 PVImageFreePtr(void** block) {
    if (block) {
        std::free(*block);
        *block = nullptr;
    }
    return noErr;
}

// ---- Colour matching

void PVImageColorMatchError(void*, UInt32 code, const char* text) {
    std::fprintf(stderr, "Color matching returned an err: %u, %s\n", unsigned(code), text ? text : "");
}

namespace {

// Has the exact signature the library expects of an error handler and passes the report on to the
// public function.
void MatchErrorHandler(cmsContext context, cmsUInt32Number code, const char* text) {
    PVImageColorMatchError(context, code, text);
}

}  // namespace

SInt32 ImageGWorldMatchToSRGB(ImageGWorld* source, ImageGWorld* destination, const void* profile,
                              SInt32 profileSize) {
    if (!source || !destination || !source->gworld || !destination->gworld || !profile || profileSize <= 0)
        return paramErr;
    SInt32 w = 0, h = 0, dw = 0, dh = 0;
    ImageGWorldGetSize(source, w, h);
    ImageGWorldGetSize(destination, dw, dh);
    // The destination may be larger than the source; only the top left w by h pixels are then
    // written.
    if (dw < w || dh < h || ImageGWorldDepth(source) != 32 || ImageGWorldDepth(destination) != 32) return paramErr;
    constexpr SInt32 kMatchFailed = -15;
    // A context of its own: the error handler is not the process's.
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    if (!context) return kMatchFailed;
    cmsSetLogErrorHandlerTHR(context, MatchErrorHandler);
    // Stays at the failure code until the rows have been converted, so each earlier way out of the
    // nesting reports -15.
    SInt32 result = kMatchFailed;
    cmsHPROFILE input = cmsOpenProfileFromMemTHR(context, profile, cmsUInt32Number(profileSize));
    if (input) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfileTHR(context);
        // Both sides use the ARGB byte order of the pixel buffers. The library leaves extra
        // channels alone by default, so the copy flag is needed to carry alpha across.
        cmsHTRANSFORM transform =
            srgb ? cmsCreateTransformTHR(context, input, TYPE_ARGB_8, srgb, TYPE_ARGB_8, INTENT_PERCEPTUAL,
                                         cmsFLAGS_COPY_ALPHA)
                 : nullptr;
        if (transform) {
            const bool sourceLocked = ImageGWorldIsLocked(source) != 0;
            const bool destinationLocked = ImageGWorldIsLocked(destination) != 0;
            ImageGWorldLock(source);
            ImageGWorldLock(destination);
            const auto* from = reinterpret_cast<const UInt8*>(ImageGWorldBaseAddr(source));
            auto* to = reinterpret_cast<UInt8*>(ImageGWorldBaseAddr(destination));
            const std::size_t fromRow = std::size_t(ImageGWorldRowBytes(source));
            const std::size_t toRow = std::size_t(ImageGWorldRowBytes(destination));
            // Converted one row at a time because source and destination can have different row
            // lengths in bytes.
            for (SInt32 y = 0; y < h; ++y)
                cmsDoTransform(transform, from + fromRow * std::size_t(y), to + toRow * std::size_t(y),
                               cmsUInt32Number(w));
            if (!sourceLocked) ImageGWorldUnlock(source);
            if (!destinationLocked) ImageGWorldUnlock(destination);
            cmsDeleteTransform(transform);
            result = noErr;
        }
        if (srgb) cmsCloseProfile(srgb);
        cmsCloseProfile(input);
    }
    // The context goes last, after the transform and profiles that were created in it.
    cmsDeleteContext(context);
    return result;
}


// ---- IPTC block

SInt32 NewIptcInfoBlock(IptcInfoBlock*& block) {
    // Zeroed memory makes every text an empty, terminated string and the urgency 0, so a reader
    // need fill in only the fields it finds.
    block = static_cast<IptcInfoBlock*>(std::calloc(1, sizeof(IptcInfoBlock)));
    return block ? SInt32(noErr) : SInt32(memFullErr);
}
