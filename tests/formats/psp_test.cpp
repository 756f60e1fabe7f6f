// The Paint Shop Pro reader: block walk, layers painted over each other,
// the three channel compressions, palettes, alpha, and damaged files.
#include "formats/core/Psp.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/CoreReaders.h"
#include "foundation/Messages.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

#include "reader_messages.h"

namespace {

using Bytes = std::vector<UInt8>;

// These writers build each file byte by byte. The cast keeps only the low eight bits, so wider
// values are cut without notice.
void Put8(Bytes& b, UInt32 v) { b.push_back(UInt8(v)); }
void Put16(Bytes& b, UInt32 v) {
    b.push_back(UInt8(v));
    b.push_back(UInt8(v >> 8));
}
// Low half first, then high half, which gives little-endian order on any host: 0x004B427E becomes
// 7E 42 4B 00.
void Put32(Bytes& b, UInt32 v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The header takes ten bytes: mark at 0, id at 4, length at 6. The length counts the data alone.
// Tests that damage a block by index rely on these offsets.
Bytes Block(UInt16 id, const Bytes& data, UInt32 mark = 0x004B427E /* "~BK" 0 */) {
    Bytes b;
    Put32(b, mark);
    Put16(b, id);
    Put32(b, UInt32(data.size()));
    Append(b, data);
    return b;
}

// The leading 46 is the size of the whole record including that field itself, so adding or
// dropping a field here means changing it too.
Bytes Attributes(UInt32 width, UInt32 height, UInt16 compression, UInt16 depth, UInt16 layers) {
    Bytes b;
    Put32(b, 46);
    Put32(b, width);
    Put32(b, height);
    for (int i = 0; i < 9; ++i) Put8(b, 0);  // resolution and unit
    Put16(b, compression);
    Put16(b, depth);
    Put16(b, 1);  // planes
    // Palette depths give their exact number of colours, 8 bits giving 256. Deeper images get a
    // fixed 1 << 24, which also keeps the shift below 32 bits when a test passes a depth of 48.
    Put32(b, depth <= 8 ? 1u << depth : 1u << 24);
    Put8(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put16(b, layers);
    Put32(b, 0);
    return b;
}

struct Channel {
    UInt16 type;
    Bytes data;  // as stored (compressed)
};

// Right and bottom are exclusive: {0, 0, 2, 2} covers four pixels, so an uncompressed channel
// needs four bytes. The order left, top differs from that of Rect, which starts with top.
struct Layer {
    SInt32 left, top, right, bottom;  // the saved image rectangle
    std::vector<Channel> channels;
    UInt8 opacity = 255;
    UInt8 visible = 1;
};

Bytes LayerBlock(const Layer& l) {
    Bytes info;
    const std::string name = "Layer";
    Put16(info, UInt16(name.size()));
    info.insert(info.end(), name.begin(), name.end());
    Put8(info, 1);  // type
    for (int twice = 0; twice < 2; ++twice) {
        Put32(info, UInt32(l.left));
        Put32(info, UInt32(l.top));
        Put32(info, UInt32(l.right));
        Put32(info, UInt32(l.bottom));
    }
    Put8(info, l.opacity);
    Put8(info, 0);
    Put8(info, l.visible);
    Put8(info, 0);
    Put8(info, 0);
    for (int i = 0; i < 32; ++i) Put8(info, 0);  // mask rectangles
    Put16(info, 0xBEEF);                         // more than the reader knows: skipped by the chunk size
    Bytes b;
    // The chunk size includes its own four bytes: 79 bytes of info give 83. The reader must step
    // by this size to get past the two extra bytes and reach the bitmap chunk.
    Put32(b, UInt32(info.size() + 4));
    Append(b, info);
    Put32(b, 8);  // bitmap information chunk
    Put16(b, 1);
    Put16(b, UInt16(l.channels.size()));
    for (const Channel& c : l.channels) {
        Bytes ch;
        // Sixteen is the size of this channel header: three 32-bit and two 16-bit fields. The
        // field after the stored length stays zero in every file built here, so no expected pixel
        // may depend on it.
        Put32(ch, 16);
        Put32(ch, UInt32(c.data.size()));
        Put32(ch, 0);
        Put16(ch, 0);
        Put16(ch, c.type);
        Append(ch, c.data);
        Append(b, Block(5, ch));
    }
    return Block(4, b);
}

// The text is 27 bytes, padded to 32, and two 16-bit numbers follow. The first block therefore
// starts at offset 36.
Bytes Signature() {
    const std::string s = "Paint Shop Pro Image File\n\x1a";
    Bytes b(s.begin(), s.end());
    b.resize(32, 0);
    Put16(b, 5);
    Put16(b, 0);
    return b;
}

// Blocks go in the order attributes, extra blocks, layer bank, so a palette passed as an extra
// comes before the layers that use it. All layers share one bank.
Bytes File(UInt32 w, UInt32 h, UInt16 compression, UInt16 depth, const std::vector<Layer>& layers,
           const Bytes& extraBlocks = {}) {
    Bytes f = Signature();
    Append(f, Block(0, Attributes(w, h, compression, depth, UInt16(layers.size()))));
    Append(f, extraBlocks);
    Bytes bank;
    for (const Layer& l : layers) Append(bank, LayerBlock(l));
    Append(f, Block(3, bank));
    return f;
}

using pvtest::Message;
using pvtest::Messages;

// Runs the reader in its constructor and owns the resulting image until the end of the scope. The
// file is taken by value, so the padding added below never reaches the caller's bytes.
struct Read {
    Bildrec* bild = nullptr;
    bool ok = false;
    bool cancelled = false;
    explicit Read(Bytes file) {
        Initbildptr(bild);
        // The length must be taken before the resize: the reader is told the true size, while the
        // 8192 zero bytes behind it keep short reads past the end inside the buffer.
        const SInt32 length = SInt32(file.size());
        file.resize(file.size() + 8192, 0);
        ok = Pspauspacken(bild, reinterpret_cast<Ptr>(file.data()), length, Str255("pic.psp"), 1, nullptr, cancelled);
    }
    // The contents go first, while the record that points to them still exists.
    ~Read() {
        Bildinhaltloeschen(bild);
        Disposebildptr(bild);
    }
    const UInt8* Row(GWorldPtr gw, SInt32 y) const {
        pv::bridges::GWorldLock lock(gw);  // the pointer stays valid: buffers never move
        return reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * std::size_t(PrvGetRowBytes(gw));
    }
    // Pixel bytes of the whole image, row after row, without row padding.
    Bytes Pixels() const {
        Bytes v;
        // Rounds up to whole bytes: 20 one-bit pixels give 27 / 8 = 3, and two 32-bit pixels give
        // 71 / 8 = 8.
        const SInt32 bytes = (bild->Bildbreite * bild->Bildtiefe + 7) / 8;
        for (SInt32 y = 0; y < bild->Bildhoehe; ++y)
            v.insert(v.end(), Row(bild->Bildgworld, y), Row(bild->Bildgworld, y) + bytes);
        return v;
    }
};

Bytes Deflate(const Bytes& raw) {
    uLongf n = compressBound(uLong(raw.size()));
    Bytes out(n);
    // compress replaces n, at first the worst-case size, with the real one, so the resize has to
    // follow it. EXPECT is used because ASSERT returns without a value, which a function returning
    // Bytes cannot do.
    EXPECT_EQ(compress(out.data(), &n, raw.data(), uLong(raw.size())), Z_OK);
    out.resize(n);
    return out;
}

TEST(PspReader, ThreeChannelLayerGivesRgbWithoutAlpha) {
    // Channel types 1, 2 and 3 land in bytes 1, 2 and 3 of each 32-bit pixel. Byte 0 belongs to
    // type 0 and stays zero when the layer has no such channel.
    const Layer l{0, 0, 2, 2, {{1, {10, 11, 12, 13}}, {2, {20, 21, 22, 23}}, {3, {30, 31, 32, 33}}}};
    Messages m;
    Read r(File(2, 2, 0, 24, {l}));
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.bild->Bildtiefe, 32);
    EXPECT_EQ(r.bild->Formatcode, FourCC(".PSP"));
    Str255 name, none;
    Stringholen(777, name);
    Stringholen(778, none);
    EXPECT_EQ(r.bild->Formatname.str(), name.str() + ", " + none.str());
    EXPECT_EQ(r.Pixels(), (Bytes{0, 10, 20, 30, 0, 11, 21, 31, 0, 12, 22, 32, 0, 13, 23, 33}));
    EXPECT_EQ(r.bild->Alphagworld, nullptr);
    EXPECT_EQ(m.Text(), "");
}

TEST(PspReader, FourthChannelBecomesTheAlphaChannel) {
    // Type 0 is stored last yet fills byte 0, so the type and not the order in the file decides
    // the place.
    const Layer l{0, 0, 2, 1, {{1, {1, 2}}, {2, {3, 4}}, {3, {5, 6}}, {0, {255, 0}}}};
    Read r(File(2, 1, 0, 24, {l}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Pixels(), (Bytes{255, 1, 3, 5, 0, 2, 4, 6}));
    ASSERT_NE(r.bild->Alphagworld, nullptr);
    // The channel holds 255 minus the alpha byte (black is opaque).
    EXPECT_EQ(Bytes(r.Row(r.bild->Alphagworld, 0), r.Row(r.bild->Alphagworld, 0) + 2), (Bytes{0, 255}));
}

TEST(PspReader, LaterLayersPaintOverEarlierOnesInsideTheirRectangle) {
    const Layer back{0, 0, 3, 2, {{1, Bytes(6, 1)}, {2, Bytes(6, 2)}, {3, Bytes(6, 3)}}};
    // Opacity 0 and hidden: painted all the same.
    Layer front{1, 1, 3, 2, {{1, {7, 8}}, {2, {9, 10}}, {3, {11, 12}}}};
    front.opacity = 0;
    front.visible = 0;
    Read r(File(3, 2, 0, 24, {back, front}));
    ASSERT_TRUE(r.ok);
    // The front layer is two pixels wide and one high, starting at x 1, y 1. Only the last two
    // pixels of the second row change.
    EXPECT_EQ(r.Pixels(), (Bytes{0, 1, 2, 3, 0, 1, 2, 3,  0, 1, 2,  3,  //
                                 0, 1, 2, 3, 0, 7, 9, 11, 0, 8, 10, 12}));
}

TEST(PspReader, RunLengthChannels) {
    // 0x82 repeats the next byte twice; 128 and 0 produce nothing; 3 copies
    // three bytes; the output stops at the channel's size.
    const Bytes rle = {0x80, 0x82, 7, 0x00, 3, 1, 2, 3, 0x85, 9};
    // Red step by step: 0x80 gives nothing and takes no data byte, 0x82 gives 7 7, 0x00 gives
    // nothing, 3 copies 1 2 3. That makes five bytes, so 0x85 may write only one of its five
    // nines.
    const Layer l{0, 0, 3, 2, {{1, rle}, {2, {0x86, 5}}, {3, {6, 1, 1, 1, 1, 1, 1}}}};
    Read r(File(3, 2, 1, 24, {l}));
    ASSERT_TRUE(r.ok);
    Str255 name, rleName;
    Stringholen(777, name);
    Stringholen(779, rleName);
    EXPECT_EQ(r.bild->Formatname.str(), name.str() + ", " + rleName.str());
    const Bytes p = r.Pixels();
    const Bytes red = {7, 7, 1, 2, 3, 9};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p[4 * i + 1], red[i]) << i;
        EXPECT_EQ(p[4 * i + 2], 5) << i;
        EXPECT_EQ(p[4 * i + 3], 1) << i;
    }
}

TEST(PspReader, ZlibChannelsAndDamagedStreams) {
    const Bytes red = {1, 2, 3, 4, 5, 6};
    Bytes broken = Deflate(red);
    broken.resize(broken.size() / 2);  // cut in the middle
    const Layer l{0, 0, 3, 2, {{1, Deflate(red)}, {2, broken}, {3, {0xDE, 0xAD}}}};
    // One bad stream must not fail the whole read: the image is still delivered, and the sound red
    // channel arrives intact beside the damaged ones.
    Read r(File(3, 2, 2, 24, {l}));
    ASSERT_TRUE(r.ok);
    const Bytes p = r.Pixels();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p[4 * i + 1], red[i]) << i;
        EXPECT_EQ(p[4 * i + 3], 0) << "a stream that is not zlib leaves the channel blank";
    }
}

TEST(PspReader, EightBitFileUsesThePaletteAndTheFirstLayer) {
    Bytes palette;
    // Eight is the size of the palette's own header, the two 32-bit fields. Two entries of four
    // bytes follow.
    Put32(palette, 8);
    Put32(palette, 2);
    for (UInt8 v : {30, 20, 10, 0, 3, 2, 1, 0}) Put8(palette, v);  // blue, green, red, pad
    // At this depth type 0 carries the palette indices, not alpha. The second layer is all zeros,
    // so a 1 surviving in the first pixel proves it was not painted.
    const Layer first{0, 0, 2, 1, {{0, {1, 0}}}};
    const Layer second{0, 0, 2, 1, {{0, {0, 0}}}};
    Read r(File(2, 1, 0, 8, {first, second}, Block(2, palette)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bild->Bildtiefe, 8);
    EXPECT_EQ(r.Pixels(), (Bytes{1, 0}));
    // Palette components are 16 bits wide, and the byte from the file is expected in the upper
    // half.
    EXPECT_EQ(r.bild->Bildpalette[0].red >> 8, 10);
    EXPECT_EQ(r.bild->Bildpalette[0].blue >> 8, 30);
    EXPECT_EQ(r.bild->Bildpalette[1].red >> 8, 1);
}

TEST(PspReader, OneBitRowsAreEvenAndOffsetByTheirLeftEdge) {
    // 20 pixels wide: 3 bytes of bits, raised to 4; the layer starts at x 8.
    const Layer l{8, 0, 20, 1, {{0, {0xF0, 0x0F}}}};
    Read r(File(20, 1, 0, 1, {l}));
    ASSERT_TRUE(r.ok);
    // The left edge at bit 8 is byte 1, so the two stored bytes fill bytes 1 and 2 while byte 0
    // stays blank. The padding byte of the row is not compared.
    EXPECT_EQ(r.Pixels(), (Bytes{0, 0xF0, 0x0F}));
}

TEST(PspReader, MarkIsFoundFourBytesLater) {
    const Layer l{0, 0, 1, 1, {{1, {1}}, {2, {2}}, {3, {3}}}};
    Bytes f = Signature();
    const Bytes attributes = Block(0, Attributes(1, 1, 0, 24, 1));
    // The mark thus sits at offset 40 instead of 36. The file is put together by hand because File
    // leaves no gap after the signature.
    Put32(f, 0x12345678);  // four bytes before the mark
    Append(f, attributes);
    Append(f, Block(3, LayerBlock(l)));
    Read r(f);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Pixels(), (Bytes{0, 1, 2, 3}));
}

TEST(PspReader, OtherFilesAreNotTaken) {
    const Layer l{0, 0, 1, 1, {{1, {1}}}};
    Bytes notPsp = File(1, 1, 0, 24, {l});
    notPsp[3] = 'X';
    Bytes noBank = Signature();
    Append(noBank, Block(0, Attributes(1, 1, 0, 24, 1)));
    // Such files are refused silently: both flags stay false and no message appears. Damaged Paint
    // Shop Pro files differ from these by setting cancelled.
    for (const Bytes& f : {notPsp, noBank, Bytes{}, Bytes(10, 'P')}) {
        Messages m;
        Read r(f);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.cancelled);
        EXPECT_EQ(m.Text(), "");
        EXPECT_EQ(r.bild->Bildgworld, nullptr);
    }
}

TEST(PspReader, DamagedStructureShowsMessage153Once) {
    const Layer l{0, 0, 1, 1, {{1, {1}}, {2, {2}}, {3, {3}}}};
    const Bytes good = File(1, 1, 0, 24, {l});

    Bytes badMark = good;
    // Offset 36 is the first byte after the signature, the '~' of the first mark.
    badMark[36] = 'X';
    Bytes negativeLength = Signature();
    Append(negativeLength, Block(0, Attributes(1, 1, 0, 24, 1)));
    Bytes neg = Block(7, {});
    // Bytes 6 to 9 hold the length, which reads as -1 when taken as signed.
    neg[6] = neg[7] = neg[8] = neg[9] = 0xFF;
    Append(negativeLength, neg);
    Bytes otherBlockInBank = Signature();
    Append(otherBlockInBank, Block(0, Attributes(1, 1, 0, 24, 1)));
    // The bank may hold only layer blocks, id 4; this one holds a block with id 2.
    Append(otherBlockInBank, Block(3, Block(2, Bytes(8, 0))));
    Bytes wrongChannelId = Signature();
    Append(wrongChannelId, Block(0, Attributes(1, 1, 0, 24, 1)));
    Bytes layer = LayerBlock(l);
    // The first channel block's id sits 6 bytes into it; find its mark.
    for (std::size_t i = 10; i + 4 < layer.size(); ++i)
        if (layer[i] == '~' && layer[i + 1] == 'B' && layer[i + 2] == 'K') {
            // Four bytes past the '~' lies the low byte of the id, so 5 turns into 9. Starting the
            // search at 10 skips the header of the layer block itself.
            layer[i + 4] = 9;
            break;
        }
    Append(wrongChannelId, Block(3, layer));
    Bytes layerCut = Signature();
    Append(layerCut, Block(0, Attributes(1, 1, 0, 24, 1)));
    Bytes cutLayer = LayerBlock(l);
    // Leaves the ten-byte header and 20 bytes of the 83-byte information chunk. The layer still
    // claims its full length, while the bank around it is given the cut size.
    cutLayer.resize(30);
    Append(layerCut, Block(3, cutLayer));
    Bytes badDepth = File(1, 1, 0, 48, {l});
    Bytes zeroSize = File(0, 1, 0, 24, {l});
    Bytes noAttributes = Signature();
    Append(noAttributes, Block(3, {}));

    for (const Bytes& f :
         {badMark, negativeLength, otherBlockInBank, wrongChannelId, layerCut, badDepth, zeroSize, noAttributes}) {
        Messages m;
        Read r(f);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.cancelled);
        // Comparing the whole text also fails if the message is shown twice.
        EXPECT_EQ(m.Text(), Message(153, "pic.psp"));
        EXPECT_EQ(r.bild->Bildgworld, nullptr);
    }
}

TEST(PspReader, EveryCutOfAFileIsSafe) {
    // Expands to 7 7 9, one byte short of the four pixels in layer a, and the uncut file must
    // still read successfully.
    const Bytes rle = {0x82, 7, 1, 9};
    const Layer a{0, 0, 2, 2, {{1, rle}, {2, rle}, {3, rle}, {0, rle}}};
    const Layer b{1, 1, 2, 2, {{1, {0x81, 4}}}};
    const Bytes f = File(2, 2, 1, 24, {a, b});
    // Runs from the empty file to the complete one. Either result is allowed for a cut, but
    // success must come with pixels and failure without them.
    for (std::size_t n = 0; n <= f.size(); ++n) {
        Messages m;
        Read r(Bytes(f.begin(), f.begin() + std::ptrdiff_t(n)));
        if (r.ok)
            EXPECT_NE(r.bild->Bildgworld, nullptr) << n;
        else
            EXPECT_EQ(r.bild->Bildgworld, nullptr) << n;
    }
    Read whole(f);
    EXPECT_TRUE(whole.ok);
}

TEST(PspChannel, BytesOutsideThePixelDataAreDropped) {
    // A 2 x 2 32-bit buffer; rectangles partly outside it, on every side.
    struct Case {
        Rect rect;  // top, left, bottom, right
        Bytes expectedRed;
    };
    const Case cases[] = {
        {{-1, 0, 1, 2}, {3, 4, 0, 0}},  // the first row lies above the buffer
        {{1, 0, 3, 2}, {0, 0, 1, 2}},   // the second row lies below it
        {{0, -1, 1, 1}, {2, 0, 0, 0}},  // starts left of it: the first byte is dropped
        {{0, 0, 0, 2}, {0, 0, 0, 0}},   // empty
        {{0, 0, 2, -5}, {0, 0, 0, 0}},  // negative width
    };
    const Bytes data = {1, 2, 3, 4};
    for (const Case& c : cases) {
        Bildrec* bild = nullptr;
        Initbildptr(bild);
        bild->Bildtiefe = 32;
        std::vector<UInt8> pixels(16, 0);
        // Calls the unpacking step directly, since its target here is a plain buffer of 2 x 2 x 4
        // bytes. With the top at -1, the bytes 1 2 fall above it and 3 4 land in the first row.
        Kanalentpacken(bild, reinterpret_cast<const char*>(data.data()), SInt32(data.size()), 1, 4, 0, c.rect,
                       kPspkompressionkeine, 2, 2, 8, pixels.data(), 4, 1);
        Bytes red;
        for (int i = 0; i < 4; ++i) red.push_back(pixels[4 * i + 1]);
        EXPECT_EQ(red, c.expectedRed) << c.rect.top << " " << c.rect.left;
        // The record never received a pixel buffer of its own, as the vector owns the pixels, so
        // disposing of the record is enough.
        Disposebildptr(bild);
    }
}

}  // namespace
