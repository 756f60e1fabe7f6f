// The image buffer object of the codec modules: a pixel buffer (an
// ImageGWorld, an offscreen world with the colour table it was made with)
// together with its size, resolutions, path, comment, format name, embedded
// ICC profile, alpha flag, IPTC text block and EXIF record.
//
// A codec reader makes one with PVImageNew, fills it and hands it to the
// format routine, which takes the pixel buffer over with PVImageDetachGWorld.
// Ownership: the image owns path, comment, the IPTC block, the EXIF record
// and the pixels; the profile bytes are only referenced (never copied or
// freed). Results are 0 for success or a negative status.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

struct ExifInfo;

// Pixel buffer holder: the offscreen world and the colour-table handle it
// was created with.
struct ImageGWorld {
    GWorldPtr gworld{};
    CTabHandle colorTable{};
};

// Capacities of the IPTC text fields (characters, without the terminator).
constexpr SInt32 kIptcCaptionMax = 2000;
constexpr SInt32 kIptcShortMax = 32;
constexpr SInt32 kIptcHeadlineMax = 256;
constexpr SInt32 kIptcObjectNameMax = 64;
constexpr SInt32 kIptcDateMax = 8;
constexpr SInt32 kIptcCategoryMax = 3;
constexpr SInt32 kIptcListMax = 2048;       // joined supplemental categories / keywords
constexpr SInt32 kIptcListItemMax = 128;    // each value of a list
constexpr SInt32 kIptcRightsMax = 128;
constexpr SInt32 kIptcUrlMax = 1023;

// The IPTC texts of an image (record 2 of IPTC-IIM), zero-terminated Mac Roman.
struct IptcInfoBlock {
    char caption[2001];
    char captionWriter[33];
    char headline[257];
    char specialInstructions[257];
    char byline[33];
    char bylineTitle[33];
    char credit[33];
    char source[33];
    char objectName[65];
    char dateCreated[9];
    char city[33];
    char provinceState[33];
    char country[65];          // 32 characters are kept
    char transmissionReference[33];
    char category[5];          // 3 characters are kept
    char supplementalCategories[2049];
    SInt32 urgency;
    char keywords[2049];
    char rightsNotice[129];
    char rightsURL[1026];      // 1,023 characters are kept
};

struct PVImage {
    double hResolution{};
    double vResolution{};
    SInt32 width{};
    SInt32 height{};
    char* path{};
    SInt32 auxLong1{};
    char* comment{};
    char formatName[256]{};
    char auxName[256]{};
    const void* profileData{};  // not owned, unless it is ownedProfile
    SInt32 profileSize{};
    SInt32 colorModel{2};       // 2 = RGB, the only model in use
    SInt32 hasAlpha{};
    SInt32 auxLong2{};
    SInt32 auxLong3{};
    RGBColor auxColor{};
    SInt32 auxIndex{-1};
    IptcInfoBlock* iptc{};
    ExifInfo* exif{};
    RGBColor colorTable[256]{};
    ImageGWorld* gworld{};
    ImageGWorld* matchedGWorld{};
    void* ownedProfile{};       // a profile block the image took over (std::free)
};

// ---- Creation, release, hand-over

// Allocates the image (-108 and nil when that fails), copies the 256 colours
// when given and makes the pixels (ImageGWorldNew). When the pixels fail the
// record is already in `image` and the caller disposes of it.
SInt32 PVImageNew(PVImage*& image, SInt32 width, SInt32 height, SInt32 depth, const RGBColor* colors,
                  double hResolution, double vResolution);
// A record with the defaults and no pixels; -108 when out of memory.
SInt32 PVImageAlloc(PVImage*& image);
// Releases everything the image owns and clears the variable; nil is fine.
SInt32 PVImageDispose(PVImage** image);
// Hands the pixels, their colour table, size, depth, alpha flag and the
// comment (a handle of exactly the text's length, or nil) to the caller and
// disposes of the rest; the variable becomes nil.
SInt32 PVImageDetachGWorld(PVImage** image, GWorldPtr& gworld, CTabHandle& colorTable, SInt32& width, SInt32& height,
                           SInt32& depth, SInt32& hasAlpha, Handle& comment);

// ---- Getters
double PVImageGetHResolution(const PVImage* image);
double PVImageGetVResolution(const PVImage* image);
SInt32 PVImageGetWidth(const PVImage* image);
SInt32 PVImageGetHeight(const PVImage* image);
const char* PVImageGetPath(const PVImage* image);
const char* PVImageGetComment(const PVImage* image);
const char* PVImageGetFormatName(const PVImage* image);
const void* PVImageGetProfile(const PVImage* image, SInt32& size);
SInt32 PVImageGetColorModel(const PVImage* image);
SInt32 PVImageGetHasAlpha(const PVImage* image);
IptcInfoBlock* PVImageGetIptcBlock(const PVImage* image);
ExifInfo* PVImageGetExif(const PVImage* image);
RGBColor* PVImageGetColorTable(PVImage* image);
// nil for a nil image.
ImageGWorld* PVImageGetGWorld(const PVImage* image);
// The pixels to show: for a 32-bit image with an embedded profile a copy
// matched to sRGB, made on the first call and kept until the next change;
// otherwise (or when matching fails) the image's own pixels. Nil for nil.
ImageGWorld* PVImageGetMatchedGWorld(PVImage* image);
// Auxiliary values: kept and returned, read by nothing else.
SInt32 PVImageGetAuxLong1(const PVImage* image);
SInt32 PVImageGetAuxLong2(const PVImage* image);
SInt32 PVImageGetAuxLong3(const PVImage* image);
const char* PVImageGetAuxName(const PVImage* image);
RGBColor PVImageGetAuxColor(const PVImage* image);
SInt32 PVImageGetAuxIndex(const PVImage* image);
// Always 1.
SInt32 PVImageGetOne(const PVImage* image);

// ---- Setters: store the value, post the change and drop the display copy
SInt32 PVImageSetHResolution(PVImage* image, double resolution);
SInt32 PVImageSetVResolution(PVImage* image, double resolution);
SInt32 PVImageSetWidth(PVImage* image, SInt32 width);
SInt32 PVImageSetHeight(PVImage* image, SInt32 height);
// No change (and no notification) when the text equals the stored one.
SInt32 PVImageSetPath(PVImage* image, const char* path);
SInt32 PVImageSetComment(PVImage* image, const char* comment);
// At most 255 characters, always terminated.
SInt32 PVImageSetFormatName(PVImage* image, const char* name);
// Stores the pointer and size only.
SInt32 PVImageSetProfile(PVImage* image, const void* data, SInt32 size);
// Stores a profile block (std::malloc) that the image owns from then on.
SInt32 PVImageAdoptProfile(PVImage* image, void* data, SInt32 size);
SInt32 PVImageSetColorModel(PVImage* image, SInt32 model);
SInt32 PVImageSetAuxLong1(PVImage* image, SInt32 value);
SInt32 PVImageSetAuxLong2(PVImage* image, SInt32 value);
SInt32 PVImageSetAuxLong3(PVImage* image, SInt32 value);
SInt32 PVImageSetAuxIndex(PVImage* image, SInt32 value);
// At most 255 characters, always terminated.
SInt32 PVImageSetAuxName(PVImage* image, const char* name);
SInt32 PVImageSetAuxColor(PVImage* image, RGBColor color);
SInt32 PVImageSetHasAlpha(PVImage* image, SInt32 hasAlpha);
// The image owns the block from then on (a block already attached is freed).
SInt32 PVImageSetIptcBlock(PVImage* image, IptcInfoBlock* block);
// The image owns the record from then on (one already attached is released).
SInt32 PVImageSetExif(PVImage* image, ExifInfo* exif);
// Copies 256 colours into the record's table (nil leaves it); no notification.
SInt32 PVImageSetColorTable(PVImage* image, const RGBColor* colors);
// Posts the change and drops the display copy.
void PVImageChanged(PVImage* image);
// Puts the pixel buffer in place of the image's own (which is disposed):
// the image takes the size of the new pixels and the change is posted.
// -50 for a nil image or buffer.
SInt32 PVImageReplaceGWorld(PVImage* image, ImageGWorld* buffer);

// The pixels to show as packed red, green, blue bytes, row after row: a new
// block (std::malloc; free it with PVImageFreePtr or std::free) of
// width x height x 3 bytes of the pixel buffer. -5 for a colour model other
// than RGB (2) or pixels that are not 32-bit, -108 when the block cannot be
// had; the buffer is then nil and the size 0.
SInt32 PVImageGetRGB24(PVImage* image, UInt8*& rgb, SInt32& size);
// Frees the block and clears the variable; 0.
SInt32 PVImageFreePtr(void** block);

// Every change posts PVImageDidChangeNotification through the default
// notification centre (codecs/NotificationCenter.h) with the image as the
// object, synchronously.

// ---- IPTC block
// A cleared block; -108 and nil when out of memory. Free with std::free.
SInt32 NewIptcInfoBlock(IptcInfoBlock*& block);

// ---- Pixel buffer holder
// A holder with pixels of the size and depth (and colours for indexed
// depths); -108 when the holder cannot be had or the size passes the image
// ceiling (pv::graphics::MaxImagePixels), else the status of making the
// pixels. On failure the holder (if any) is in `holder` for disposal.
SInt32 ImageGWorldNew(ImageGWorld*& holder, SInt32 width, SInt32 height, SInt32 depth, const RGBColor* colors);
SInt32 ImageGWorldDispose(ImageGWorld** holder);
SInt32 ImageGWorldRowBytes(const ImageGWorld* holder);
SInt32 ImageGWorldDepth(const ImageGWorld* holder);
SInt32 ImageGWorldPixelSize(const ImageGWorld* holder);
// Fills a colour table for the depth from 256 colours (entries 0 to
// 2^depth - 1 for depths up to 8, a fresh seed; none above, seed 15 at 16
// bits and 24 at 32); 0, or -50 for a nil table or colours.
SInt32 ImageGWorldFillColorTable(const RGBColor* colors, CTabHandle table, SInt32 depth);
void ImageGWorldGetSize(const ImageGWorld* holder, SInt32& width, SInt32& height);
SInt32 ImageGWorldIsLocked(const ImageGWorld* holder);
void ImageGWorldLock(ImageGWorld* holder);
void ImageGWorldUnlock(ImageGWorld* holder);
// Valid while locked.
Ptr ImageGWorldBaseAddr(const ImageGWorld* holder);

// Matches 32-bit pixels from the embedded profile into sRGB (perceptual,
// alpha carried along) from the source into the destination of the same
// size. 0, or -15 when the profile cannot be opened or the transform not
// made (the destination is then untouched); -50 for missing buffers.
SInt32 ImageGWorldMatchToSRGB(ImageGWorld* source, ImageGWorld* destination, const void* profile,
                              SInt32 profileSize);
// The colour-management library's error report: one line on standard error
// ("Color matching returned an err: <code>, <text>"); matching carries on.
void PVImageColorMatchError(void* context, UInt32 code, const char* text);
