#include "codecs/PVImage.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "bridges/PrvGWorld.h"
#include "codecs/NotificationCenter.h"
#include "platform/memory/MacMemory.h"
#include "records/ExifInfo.h"

namespace {

char* CopyText(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}

void CopyName(char (&dest)[256], const char* text) {
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > 255) n = 255;
    if (n) std::memcpy(dest, text, n);
    dest[n] = 0;
}

// Posts the change and drops the colour-matched display copy.
void Changed(PVImage* image) {
    if (!image) return;
    NotificationCenterPost(NotificationCenterGetDefault(), kPVImageDidChangeNotification, image, nullptr, true);
    ImageGWorldDispose(&image->matchedGWorld);
}

// The setters: a plain field takes the value; an owned block replaces the
// old one, which is released unless it is the new one. Either posts the
// change.
template <typename T>
SInt32 Store(PVImage* image, T PVImage::*field, T value) {
    image->*field = value;
    Changed(image);
    return noErr;
}

template <typename T, typename Release>
SInt32 Replace(PVImage* image, T* PVImage::*field, T* value, Release release) {
    T*& slot = image->*field;
    if (slot && slot != value) release(slot);
    slot = value;
    Changed(image);
    return noErr;
}

void FreeBlock(void* block) { std::free(block); }

PixMapHandle PixMapOf(const ImageGWorld* holder) {
    return (holder && holder->gworld) ? GetGWorldPixMap(holder->gworld) : nullptr;
}

}  // namespace

// ---- Pixel buffer holder

SInt32 ImageGWorldNew(ImageGWorld*& holder, SInt32 width, SInt32 height, SInt32 depth, const RGBColor* colors) {
    holder = static_cast<ImageGWorld*>(std::calloc(1, sizeof(ImageGWorld)));
    if (!holder) return memFullErr;
    // Indexed depths without colours get the standard table of the depth
    // (no table handle of our own); deeper pixels always have their
    // entry-less table.
    if (colors || depth > 8) {
        const SInt32 err = PrvNewCTab(colors, &holder->colorTable, SInt16(depth));
        if (err != noErr) return err;
    }
    return PrvNewGWorld(&holder->gworld, width, height, SInt16(depth), holder->colorTable);
}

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

void ImageGWorldGetSize(const ImageGWorld* holder, SInt32& width, SInt32& height) {
    width = height = 0;
    if (holder && holder->gworld) PrvGetGWorldSize(holder->gworld, &width, &height);
}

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
    if (colors) std::memcpy(image->colorTable, colors, sizeof image->colorTable);
    return ImageGWorldNew(image->gworld, width, height, depth, colors);
}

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
    comment = nullptr;
    gworld = nullptr;
    colorTable = nullptr;
    width = height = depth = hasAlpha = 0;
    if (!image || !*image) return noErr;
    PVImage* im = *image;
    if (im->comment) {
        const Size n = Size(std::strlen(im->comment));
        comment = NewHandle(n);
        if (comment) {
            HLock(comment);
            if (n) std::memcpy(*comment, im->comment, std::size_t(n));
            HUnlock(comment);
        }
    }
    hasAlpha = im->hasAlpha;
    depth = ImageGWorldDepth(im->gworld);
    if (im->gworld) {
        gworld = im->gworld->gworld;
        colorTable = im->gworld->colorTable;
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
RGBColor* PVImageGetColorTable(PVImage* image) { return image->colorTable; }
ImageGWorld* PVImageGetGWorld(const PVImage* image) { return image ? image->gworld : nullptr; }

// ---- Setters

SInt32 PVImageSetHResolution(PVImage* image, double resolution) {
    return Store(image, &PVImage::hResolution, resolution);
}
SInt32 PVImageSetVResolution(PVImage* image, double resolution) {
    return Store(image, &PVImage::vResolution, resolution);
}
SInt32 PVImageSetWidth(PVImage* image, SInt32 width) { return Store(image, &PVImage::width, width); }
SInt32 PVImageSetHeight(PVImage* image, SInt32 height) { return Store(image, &PVImage::height, height); }
SInt32 PVImageSetColorModel(PVImage* image, SInt32 model) { return Store(image, &PVImage::colorModel, model); }
SInt32 PVImageSetHasAlpha(PVImage* image, SInt32 hasAlpha) { return Store(image, &PVImage::hasAlpha, hasAlpha); }

SInt32 PVImageSetPath(PVImage* image, const char* path) {
    if (path == image->path) return noErr;
    if (path && image->path && std::strcmp(path, image->path) == 0) return noErr;
    return Replace(image, &PVImage::path, CopyText(path), FreeBlock);
}

SInt32 PVImageSetComment(PVImage* image, const char* comment) {
    return Replace(image, &PVImage::comment, CopyText(comment), FreeBlock);
}

SInt32 PVImageSetFormatName(PVImage* image, const char* name) {
    CopyName(image->formatName, name);
    Changed(image);
    return noErr;
}

SInt32 PVImageSetProfile(PVImage* image, const void* data, SInt32 size) {
    image->profileData = data;
    return Store(image, &PVImage::profileSize, size);
}

SInt32 PVImageAdoptProfile(PVImage* image, void* data, SInt32 size) {
    if (image->ownedProfile != data) std::free(image->ownedProfile);
    image->ownedProfile = data;
    return PVImageSetProfile(image, data, size);
}

SInt32 PVImageSetIptcBlock(PVImage* image, IptcInfoBlock* block) {
    return Replace(image, &PVImage::iptc, block, FreeBlock);
}

SInt32 PVImageSetExif(PVImage* image, ExifInfo* exif) {
    return Replace(image, &PVImage::exif, exif, [](ExifInfo* old) { ExifDisposeInfo(old); });
}

SInt32 PVImageSetColorTable(PVImage* image, const RGBColor* colors) {
    if (colors) std::memcpy(image->colorTable, colors, sizeof image->colorTable);
    return noErr;
}

void PVImageChanged(PVImage* image) { Changed(image); }


// ---- IPTC block

SInt32 NewIptcInfoBlock(IptcInfoBlock*& block) {
    block = static_cast<IptcInfoBlock*>(std::calloc(1, sizeof(IptcInfoBlock)));
    return block ? SInt32(noErr) : SInt32(memFullErr);
}
