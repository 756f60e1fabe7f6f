// The Photo CD access kit: our own decoder of Photo CD image packs.
//
// A pack is read from a byte span (the whole file). Its layout, in 2,048-byte
// sectors:
//   sector 1 (offset 0x800)  "PCD_IPI" and the image information below
//   offset 0xE02             attributes: bits 0-1 rotation (0 none, 1 a
//                            quarter turn counter-clockwise, 2 a half turn,
//                            3 a quarter turn clockwise), bits 2-3 the
//                            highest resolution held (0 Base, 1 4Base,
//                            2 16Base)
//   sector 4                 Base/16, 192 x 128
//   sector 23                Base/4, 384 x 256
//   sector 96                Base, 768 x 512
// Each of these planes holds, for every pair of rows, two rows of luma Y
// (width bytes each), then one row of C1 and one of C2 at half the width:
// chroma is subsampled 2 x 2 and sited on the even pixels.
//   sector 388               4Base, 1536 x 1024: residuals of the Base image
//                            doubled (luma only)
//   12 sectors after the sector in which the 4Base stream ends
//                            16Base, 3072 x 2048: residuals of 4Base doubled
//                            (luma, and chroma at half that size)
// A residual stream starts with its Huffman tables (one for 4Base; luma, C1
// and C2 for 16Base): a byte n - 1, then n entries of a byte (code length - 1,
// at most 16), the code left-aligned in 16 bits (big-endian) and a signed
// byte, the residual. The rows follow, each behind a sync of 23 one bits and
// a zero bit, then 2 bits plane (0 luma, 2 C1, 3 C2), 13 bits row (chroma
// rows count in luma rows) and 1 bit spare; then the codes of the row's
// residuals, most significant bit first. Residuals are added to the doubled
// image and held to 0..255; the first table entry whose code matches wins.
// A sync whose row is the image's height ends the stream; rows that are
// not in the stream keep the doubled image. Doubling puts each sample on
// the even pixels and the rounded mean of its neighbours between them (the
// last row and column repeat).
//
// Resolution levels 0-6 run from the smallest to the largest; 3 is Base.
// Level 0 (Base/64) exists only in the overview pack, which this kit does not
// read.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/MacTypes.h"

namespace pv::photocd {

inline constexpr int kLevels = 7;
inline constexpr int kBaseLevel = 3;
inline constexpr std::size_t kSector = 2048;

// Errors, 0 on success.
enum KitError : SInt16 {
    kKitOk = 0,
    kKitBadArgument = 3001,
    kKitNotPhotoCd = 3002,
    kKitLevelMissing = 3003,
    kKitDataMissing = 3004,
};

// The image information (sector 1), text fields with leading and trailing
// blanks removed and ended at a zero byte.
struct ImageInfo {
    UInt32 scanTime = 0;          // seconds since 1970, 0 when not given
    UInt32 modificationTime = 0;
    std::string mediaType;        // 20
    std::string scannerVendor;    // 20
    std::string scannerProduct;   // 16
    std::string scannerFirmwareRevision;  // 4
    std::string scannerFirmwareDate;      // 8
    std::string scannerSerial;    // 20
    std::string workstation;      // 20, the imaging workstation
    std::string photofinisher;    // 60
    std::string copyrightFile;    // 12
};

// An open image pack over bytes that outlive it.
class Image {
public:
    // Opens the pack: kKitNotPhotoCd when the signature is missing.
    SInt16 Open(std::span<const UInt8> bytes);
    // Bit i set: level i can be read.
    UInt32 Levels() const { return levels_; }
    int Rotation() const { return rotation_; }
    ImageInfo Info() const;
    // The size of the image at a level, after its rotation.
    SInt16 Size(int level, SInt32& width, SInt32& height) const;
    // Reads the rectangle [left, right) x [top, bottom) of the image (after
    // rotation) at a level as packed R, G, B triplets, rows `stride` bytes
    // apart.
    // The level's planes are decoded on the first read and kept for the next.
    SInt16 ReadRgb(int level, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, UInt8* rgb,
                   std::size_t stride) const;

    // A level's planes at full size, as stored (before rotation).
    struct Planes {
        int level = -1;
        SInt32 width = 0, height = 0;
        std::vector<UInt8> luma, c1, c2;
    };

private:
    SInt16 Decode(int level) const;

    std::span<const UInt8> bytes_;
    UInt32 levels_ = 0;
    int rotation_ = 0;
    mutable Planes planes_;
};

// Photo YCC (Y, C1, C2 as stored) to R, G, B.
void YccToRgb(int y, int c1, int c2, UInt8& r, UInt8& g, UInt8& b);

}  // namespace pv::photocd
