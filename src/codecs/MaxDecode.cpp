// MAX page decoding: the bilevel line coding (raw lines, explicit changing
// element lists, two-dimensional lines with the T.4/T.6 mode and run codes,
// blank line runs), JPEG tiles, raw tiles, and the page previews.

#include <sys/mman.h>


#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codecs/CcittTables.h"
#include "codecs/MaxCodec.h"
#include "codecs/MaxJpeg.h"
#include "platform/graphics/ImageFiles.h"

namespace {

// ---- Code tables: the T.4 code words of codecs/CcittTables.

UInt32 CodeEntry(const char* bits) {
    // Packs a code written as text of '0' and '1' into (code << 16) | length. The length has to be
    // kept because leading zeros count: "0011" gives code 3 and length 4, so 0x00030004, while
    // "11" gives 0x00030002.
    UInt32 code = 0, length = 0;
    for (; bits[length]; ++length) code = (code << 1) | UInt32(bits[length] == '1');
    return (code << 16) | length;
}

// Index layout that SetupTables relies on: 0-63 white and 64-127 black terminating codes, 128-154
// white make-up codes followed by the extended ones at 155-167, 168-194 black make-up codes
// followed by the same extended ones at 195-207, then the nine modes from 208.
std::array<UInt32, 219> MakeBtab() {
    using namespace pv::fax;
    std::array<UInt32, 219> t{};
    for (int i = 0; i < 64; ++i) t[i] = CodeEntry(kWeissTerminierend[i]);
    for (int i = 0; i < 64; ++i) t[64 + i] = CodeEntry(kSchwarzTerminierend[i]);
    for (int i = 0; i < 27; ++i) t[128 + i] = CodeEntry(kWeissAufbau[i]);
    for (int i = 0; i < 13; ++i) t[155 + i] = CodeEntry(kErweitertAufbau[i]);
    for (int i = 0; i < 27; ++i) t[168 + i] = CodeEntry(kSchwarzAufbau[i]);
    for (int i = 0; i < 13; ++i) t[195 + i] = CodeEntry(kErweitertAufbau[i]);
    // VL3, VL2, VL1, V0, VR1, VR2, VR3, horizontal, pass.
    const char* const modes[9] = {kVertikal[6], kVertikal[5], kVertikal[4], kVertikal[0], kVertikal[1],
                                  kVertikal[2], kVertikal[3], kHorizontal,  kPass};
    // The order of the modes carries meaning. Decomp takes index - 3 as the vertical offset, so
    // VL3 at 0 gives -3, V0 at 3 gives 0 and VR3 at 6 gives +3; 7 is horizontal and 8 is pass.
    for (int i = 0; i < 9; ++i) t[208 + i] = CodeEntry(modes[i]);
    t[217] = 0x00000201;
    t[218] = 0x00000001;
    return t;
}

// (next << 16) | position: position is the highest set bit (0 = most
// significant), next the bits below it inverted.
constexpr std::array<UInt32, 258> MakeAtab() {
    std::array<UInt32, 258> t{};
    t[0] = 7;
    for (UInt32 x = 1; x < 256; ++x) {
        UInt32 pos = 0;
        while (!(x & (0x80u >> pos))) ++pos;
        // Inverting the bits below the first set bit makes the next colour change show up as the
        // next set bit. For 0x38 (00111000) the position is 2 and next is 0x07; looking up 0x07
        // gives position 5 and next 0, so the byte changes colour at bits 2 and 5.
        const UInt32 below = (0x80u >> pos) - 1;
        t[x] = (((~x) & below) << 16) | pos;
    }
    t[256] = 0x10u << 16;
    t[257] = 0x80u << 16;
    return t;
}

const std::array<UInt32, 219> kBtab = MakeBtab();
constexpr std::array<UInt32, 258> kAtab = MakeAtab();

// The decoding tables: run lookups by 13 bits, mode lookups by 7 bits.
struct DecodeTables {
    // Entries are (value << 16) | code length. The value is a run length in white and black and a
    // mode number in modes; a length of 0 marks a bit pattern that starts no code and is rejected
    // by Decomp.
    std::vector<UInt32> white, black, modes;
};

// Copies each filled entry into the empty ones after it, up to the next code. Codes are stored
// left-aligned, so the patterns that begin with a short code directly follow its first entry.
// Entries before the first code stay 0.
void FillForward(std::vector<UInt32>& t, std::size_t last) {
    for (std::size_t j = 1; j <= last && j < t.size(); ++j)
        if ((t[j] & 0xffff) == 0) t[j] = t[j - 1];
}

void SetupTables(DecodeTables& d) {
    d.white.assign(8192, 0);
    d.black.assign(8192, 0);
    d.modes.assign(129, 0);
    // Left-aligns the code within the index width. With 7 bits, V0 ("1") lands at 64 and is later
    // spread over 64-127, and horizontal ("001") lands at 16 and is spread over 16-31.
    auto put = [](std::vector<UInt32>& t, UInt32 entry, UInt32 value, int bits) {
        const UInt32 code = entry >> 16, length = entry & 0xffff;
        t[code << (bits - int(length))] = (value << 16) | length;
    };
    for (UInt32 r = 0; r < 64; ++r) {
        put(d.white, kBtab[r], r, 13);
        put(d.black, kBtab[64 + r], r, 13);
    }
    // Make-up codes for 64 to 2560 in steps of 64. The offsets 127 and 167 cancel the start at i =
    // 1, and i = 28 runs straight on into the extended codes, so 28 stands for 1792 in both
    // colours.
    for (UInt32 i = 1; i <= 40; ++i) {
        put(d.white, kBtab[127 + i], 64 * i, 13);
        put(d.black, kBtab[167 + i], 64 * i, 13);
    }
    FillForward(d.white, 8191);
    FillForward(d.black, 8191);
    for (UInt32 m = 0; m < 9; ++m) put(d.modes, kBtab[208 + m], m, 7);
    // The table has 129 entries, but a 7-bit lookup reaches only 0 to 127.
    FillForward(d.modes, 128);
}

const DecodeTables& Tables() {
    // Built once on the first call and shared read-only from then on; initialising a
    // function-local static is thread-safe in C++.
    static const DecodeTables tables = [] {
        DecodeTables d;
        SetupTables(d);
        return d;
    }();
    return tables;
}

// Bits of a tile's data read at an absolute bit position; bytes past the
// end read as zero, and the caller checks the position against the end.
struct TileBits {
    const UInt8* data;
    SInt64 size;
    // Gathers five bytes into a 40-bit window and shifts the wanted bits down. Five bytes cover
    // the largest lookup here, 13 bits after an offset of up to 7. For bitpos 13 and n = 7 the
    // window starts at byte 1 and the shift is 40 - 5 - 7 = 28.
    UInt32 peek(SInt64 bitpos, int n) const {
        const SInt64 byte = bitpos >> 3;
        UInt64 v = 0;
        // The fast path needs all five bytes in range; near the end each byte is tested on its
        // own.
        if (byte >= 0 && byte + 5 <= size) {
            for (int i = 0; i < 5; ++i) v = (v << 8) | data[byte + i];
        } else {
            for (int i = 0; i < 5; ++i) v = (v << 8) | ((byte + i >= 0 && byte + i < size) ? data[byte + i] : 0);
        }
        return UInt32((v >> (40 - int(bitpos & 7) - n)) & ((1u << n) - 1));
    }
};

// One two-dimensional line against ref into cur (capacity elements); the
// bits consumed, or -1 for invalid data.
SInt64 Decomp(const DecodeTables& d, const TileBits& bits, SInt64 bitpos, SInt32 width, const SInt32* ref,
              SInt32* cur, SInt32 capacity) {
    const SInt64 start = bitpos, end = bits.size * 8;
    // a0 starts on an imaginary white pixel left of the line, so a change at pixel 0 of the
    // reference line still counts as lying to its right.
    SInt32 a0 = -1;
    int colour = 0;
    // Changing elements start at index 1. Odd indexes turn black and even ones turn white, so the
    // parity of rp has to match the colour being decoded. Stepping rp by 2 keeps that parity.
    SInt32 out = 1, rp = 1;
    while (a0 < width) {
        while (rp < capacity - 1 && ref[rp] <= a0) rp += 2;
        // This bound keeps ref[rp + 1] inside the array. In a well-formed reference line the
        // closing width elements stop the search before it gets here.
        if (rp >= capacity - 1) return -1;
        const SInt32 b1 = ref[rp], b2 = ref[rp + 1];
        if (bitpos >= end) return -1;
        const UInt32 m = d.modes[bits.peek(bitpos, 7)];
        if ((m & 0xffff) == 0) return -1;
        bitpos += m & 0xffff;
        const SInt32 mode = SInt32(m >> 16);
        if (mode <= 6) {
            // Leaves room for the closing elements written after the loop, the furthest of which
            // goes to index out + 1.
            if (out + 2 >= capacity) return -1;
            const SInt32 a1 = b1 + (mode - 3);
            cur[out++] = a1;
            a0 = a1;
            colour ^= 1;
            // The colour has flipped, so rp must change parity. It steps back instead of forward
            // because a left offset can leave the preceding reference element still to the right
            // of the new a0.
            rp = std::max<SInt32>(rp - 1, 0);
        } else if (mode == 8) {
            // Pass mode moves a0 below b2 without recording a change: colour and rp stay as they
            // are, and the run in progress goes on.
            a0 = b2;
        } else {
            // Horizontal mode codes two runs, the current colour first and then the other, so the
            // colour is back at its old value afterwards.
            for (int k = 0; k < 2; ++k) {
                const std::vector<UInt32>& t = colour ? d.black : d.white;
                UInt32 run = 0;
                do {
                    if (bitpos >= end) return -1;
                    const UInt32 e = t[bits.peek(bitpos, 13)];
                    if ((e & 0xffff) == 0) return -1;
                    bitpos += e & 0xffff;
                    run = e >> 16;
                    a0 += SInt32(run);
                } while (run >= 64);
                if (out + 2 >= capacity) return -1;
                cur[out++] = a0;
                colour ^= 1;
            }
        }
    }
    // The last code may have been completed with the zero bits that peek supplies past the end, so
    // the final position is checked too.
    if (bitpos > end) return -1;
    const SInt32 last = std::max<SInt32>(out - 1, 0);
    // The last recorded element is cut to the width and followed by two more. With three of them,
    // a search on this line as the reference stops for either parity and still finds a valid b2.
    cur[last] = cur[last + 1] = cur[last + 2] = width;
    return bitpos - start;
}

// Paints the changing elements of a line into the page line, runs cut at
// the line's width.
void PaintLine(const SInt32* cur, SInt32 capacity, SInt32 width, UInt8* line) {
    if (cur[1] == -1) return;
    // Odd elements begin black runs and the next element ends them: 3, 6, width sets pixels 3 to
    // 5, which is 0x1C in the first byte. Bits are only ever OR-ed in, so the row must have been
    // cleared beforehand.
    for (SInt32 i = 1; i + 1 < capacity && cur[i] < width; i += 2) {
        const SInt32 from = std::max<SInt32>(cur[i], 0), to = std::min<SInt32>(cur[i + 1], width);
        for (SInt32 x = from; x < to; ++x) line[x >> 3] |= UInt8(0x80u >> (x & 7));
    }
}

// Only switches on a count in decode_tile of bilevel tiles whose recorded size is close to or
// above the raw size; decoding itself does not depend on it.
bool gMaxSizeFlag = false;

struct SlotGeometry {
    SInt32 line_bytes;      // page row bytes
    SInt32 tile_line_bytes; // tile row bytes
    SInt64 buffer_size;
};

// The lines of one coded bilevel tile into its slot. False when the tile
// ended with invalid data (the warning line is printed).
void DecodeBilevelTile(const UInt8* data, SInt32 size, UInt8* slot, SInt32 visible_width, SInt32 visible_height,
                       SInt32 line_bytes, SInt32 capacity, std::vector<SInt32>& a, std::vector<SInt32>& b,
                       debug_info* dbg, bool version_a, SInt32 block_size) {
    const DecodeTables& d = Tables();
    const TileBits bits{data, size};
    const SInt32 n = visible_width;
    SInt32* cur = a.data();
    SInt32* ref = b.data();
    ref[0] = -1;
    // The first line is coded against an imaginary all-white line: no change before the width,
    // closed by the usual three elements.
    ref[1] = ref[2] = ref[3] = n;
    cur[0] = -1;
    // The read position is p * 8 + used throughout. The coded modes move p in 16-bit steps, while
    // raw lines and explicit lists first round up to a whole byte, so p may become odd.
    SInt64 p = 0;  // byte position
    SInt64 used = 0;
    SInt32 line = 0;
    if (dbg) dbg->line_counter = 0;
    bool failed = false;
    const SInt32 limit = dbg ? dbg->line_limit : kMaxNoLimit;
    // line_counter counts coded entries, not rows: a blank run of 20 rows adds 1 to it and 20 to
    // line.
    while (line < visible_height && (!dbg || dbg->line_counter < limit)) {
        if (used >= 16) {
            p += 2;
            used -= 16;
        }
        if (p > size) {
            failed = true;
            break;
        }
        UInt8* out = slot + SInt64(line) * line_bytes;
        SInt32 mode = 2;
        // Version A data has no 2-bit mode before a line, so each line there is two-dimensional.
        if (!version_a) {
            mode = SInt32(bits.peek(p * 8 + used, 2));
            used += 2;
        }
        SInt32 advance = 1;
        if (mode == 0) {
            p += (used + 7) / 8;
            used = 0;
            const SInt32 count = n / 8;
            if (p + count > size) {
                failed = true;
                break;
            }
            std::memcpy(out, data + p, std::size_t(count));
            // The copied row still needs its list of changing elements, because the next line may
            // be coded against it.
            SInt32 k = 1;
            UInt32 mask = 0;
            for (SInt32 i = 0; i < count; ++i) {
                // mask is 0 while the current colour is white and 0xff while it is black, so a set
                // bit in x is a change of colour. For bytes 0x0F 0xF0 the first gives a change at
                // 4; the second becomes 0x0F after the mask and gives one at 12.
                UInt32 x = data[p + i] ^ mask;
                while (x) {
                    const UInt32 e = kAtab[x];
                    if (k + 3 >= capacity) break;
                    cur[k++] = 8 * i + SInt32(e & 0xffff);
                    mask ^= 0xff;
                    x = e >> 16;
                }
            }
            cur[k] = cur[k + 1] = cur[k + 2] = n;
            p += count;
        } else if (mode == 1) {
            p += (used + 7) / 8;
            used = 0;
            SInt32 k = 1;
            for (;;) {
                if (p + 2 > size || k + 3 >= capacity) {
                    failed = true;
                    break;
                }
                // Positions are 16-bit big-endian, and the first one at or beyond the width ends
                // the list. That value stays in the list as the first closing element, so only two
                // more are added after the loop.
                const SInt32 v = SInt32((data[p] << 8) | data[p + 1]);
                p += 2;
                cur[k++] = v;
                if (v >= n) break;
            }
            if (failed) break;
            cur[k] = cur[k + 1] = n;
            PaintLine(cur, capacity, n, out);
        } else if (mode == 2) {
            const SInt64 consumed = Decomp(d, bits, p * 8 + used, n, ref, cur, capacity);
            if (consumed < 0) {
                failed = true;
                break;
            }
            used += consumed;
            // Carries whole 16-bit units into p. If used was 10 and the line took 27 bits, used is
            // 37, so p grows by 4 and used becomes 5.
            p += 2 * (used / 16);
            used %= 16;
            PaintLine(cur, capacity, n, out);
        } else {
            const SInt32 count = SInt32(bits.peek(p * 8 + used, 6));
            used += 6;
            if (used >= 16) {
                p += 2;
                used -= 16;
            }
            // Blank rows need no painting because the page was cleared, but the next line must see
            // a white reference. A count of 0 advances no row and still resets the reference; the
            // loop cannot hang on it, as each such entry consumes 8 bits.
            cur[1] = cur[2] = cur[3] = n;
            advance = count;
        }
        if (dbg && dbg->trace) {
            std::fprintf(dbg->trace, "line %d %d\n", int(line), int(mode));
            for (SInt32 k = 1; k < capacity && cur[k] != n; ++k) std::fprintf(dbg->trace, "%d ", int(cur[k]));
            std::fprintf(dbg->trace, "\n");
        }
        line += advance;
        // The line just decoded becomes the reference, and the old reference's storage is reused
        // for the next line.
        std::swap(cur, ref);
        cur[0] = -1;
        if (dbg) ++dbg->line_counter;
    }
    // Nothing is reported to the caller: rows painted before the bad data stay on the page and the
    // remaining rows keep their zeros.
    if (failed) {
        max_message("warning: %s\n", max_err_format(kMaxInvalidData));
        return;
    }
    if (!dbg || dbg->line_counter < limit) {
        // A consistency check that only logs. With block_size 108, p = 98 and used = 10, 98 + 2 =
        // 100 bytes were read and the difference is 0; values from -4 to 1 pass without a message.
        const SInt64 diff = SInt64(block_size - 8) - (p + (used + 7) / 8);
        if (diff < -4 || diff > 1)
            max_log(0, "   ** decode diff %d: used %d bytes, should be %d\n", int(diff), int(p + (used + 7) / 8),
                    int(block_size - 8));
    }
}

// ---- JPEG tiles

void JpegTileSilent(j_common_ptr, int) {}
// Nothing to set up or tear down: DecodeJpegTile fills in the buffer pointers itself and the data
// belongs to its caller.
void JpegTileSourceInit(j_decompress_ptr) {}
void JpegTileSourceTerm(j_decompress_ptr) {}
// The whole tile was offered at once: asking for more is the end of the data.
boolean JpegTileSourceFill(j_decompress_ptr cinfo) {
    // error_exit jumps back to DecodeJpegTile, so the return is not reached. Returning FALSE
    // instead would mean "suspend", and the row loop there would then spin without progress.
    ERREXIT(cinfo, JERR_INPUT_EOF);
    return FALSE;
}
void JpegTileSourceSkip(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* s = cinfo->src;
    if (count <= 0) return;
    if (std::size_t(count) > s->bytes_in_buffer) ERREXIT(cinfo, JERR_INPUT_EOF);
    s->next_input_byte += count;
    s->bytes_in_buffer -= std::size_t(count);
}

// Rows decoded before a failure stay in the page; a failure never fails the
// page. The sample row is allocated by the library's pool.
int DecodeJpegTile(const UInt8* data, SInt32 size, UInt8* slot, SInt32 visible_width, SInt32 visible_height,
                   SInt32 line_bytes, SInt32 bpp) {
    jpeg_decompress_struct cinfo;
    MaxJpegError err;
    jpeg_source_mgr src{};
    volatile int failed = 0;
    // The error manager must be in place before jpeg_create_decompress, which clears the rest of
    // the structure; for the same reason cinfo.src is set only afterwards.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = MaxJpegErrorExit;
    err.pub.emit_message = JpegTileSilent;
    jpeg_create_decompress(&cinfo);
    // Library errors raised after this point come back here through MaxJpegErrorExit, and both
    // paths then meet at jpeg_destroy_decompress.
    if (setjmp(err.jump)) {
        failed = 1;
    } else {
        src.init_source = JpegTileSourceInit;
        src.fill_input_buffer = JpegTileSourceFill;
        src.skip_input_data = JpegTileSourceSkip;
        src.resync_to_restart = jpeg_resync_to_restart;
        src.term_source = JpegTileSourceTerm;
        src.next_input_byte = data;
        src.bytes_in_buffer = std::size_t(size);
        cinfo.src = &src;
        jpeg_read_header(&cinfo, TRUE);
        // Tiles are small; refuse what could not be a tile before allocating.
        if (pv::graphics::PictureTooLarge(cinfo.image_width, cinfo.image_height))
            ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
        jpeg_start_decompress(&cinfo);
        const SInt32 comps = cinfo.output_components;
        const SInt32 ow = SInt32(cinfo.output_width);
        JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                    JDIMENSION(ow * comps), 1);
        const SInt32 pixels = std::min(ow, visible_width);
        while (cinfo.output_scanline < cinfo.output_height) {
            const SInt32 r = SInt32(cinfo.output_scanline);
            jpeg_read_scanlines(&cinfo, row, 1);
            // Rows below the visible part are still decoded and then dropped, because
            // jpeg_finish_decompress raises an error if rows are left unread.
            if (r >= visible_height) continue;
            UInt8* out = slot + SInt64(r) * line_bytes;
            const UInt8* s = row[0];
            if (comps == 1 && bpp == 8) {
                // Grey pages are stored inverted, with 0 as white, which matches the cleared
                // buffer: sample 255 becomes 0.
                for (SInt32 x = 0; x < pixels; ++x) out[x] = UInt8(255 - s[x]);
            } else if (comps == 3 && bpp == 8) {
                // An 8-bit page takes only the first of the three components as its grey value.
                for (SInt32 x = 0; x < pixels; ++x) out[x] = UInt8(255 - s[3 * x]);
            } else if (comps == 3 && bpp == 24) {
                for (SInt32 x = 0; x < pixels; ++x) {
                    // Colour pixels take four bytes on the page, in the order blue, green, red, 0.
                    out[4 * x] = s[3 * x + 2];
                    out[4 * x + 1] = s[3 * x + 1];
                    out[4 * x + 2] = s[3 * x];
                    out[4 * x + 3] = 0;
                }
            } else {
                // Other combinations are copied unconverted, cut to the slot's row so that a wider
                // JPEG does not run into the neighbouring tile.
                const SInt32 slotBytes = bpp == 24 ? 4 * visible_width : visible_width;
                std::memcpy(out, s, std::size_t(std::min(ow * comps, slotBytes)));
            }
        }
        jpeg_finish_decompress(&cinfo);
        max_log(1, "width = %d, tile_bytes = %d, line_bytes = %d, decoded %d lines\n", int(ow), int(ow * comps),
                int(line_bytes), int(cinfo.output_scanline));
    }
    // Also releases the sample row, which matters after a failure because the jump skips the rest
    // of the decoding branch.
    jpeg_destroy_decompress(&cinfo);
    if (failed) max_message("error = %d\n", int(failed));
    return failed;
}

// A cleared page buffer (released with std::free). Large ones ask for huge
// pages: a colour page is tens of megabytes, and faulting it in 4 KiB at a
// time costs more than decoding it.
UInt8* NewPageBuffer(std::size_t size) {
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    if (size < 4 * kHuge) return static_cast<UInt8*>(std::calloc(size, 1));
    // aligned_alloc wants a size that is a multiple of the alignment: 9 MiB is rounded up to 10
    // MiB.
    void* block = std::aligned_alloc(kHuge, (size + kHuge - 1) / kHuge * kHuge);
    if (!block) return nullptr;
    // Must come before the memset, whose first touch faults the pages in. It is only a hint, so
    // the result is ignored.
    madvise(block, (size + kHuge - 1) / kHuge * kHuge, MADV_HUGEPAGE);
    std::memset(block, 0, size);
    return static_cast<UInt8*>(block);
}

// Page rows are padded to 4 bytes: 33 pixels at 1 bit need 5 bytes and take 8. The sum is done in
// 64 bits so that width * d cannot overflow.
SInt32 LineBytes(SInt32 width, SInt32 d) {
    const SInt64 bytes = (SInt64(width) * d + 7) / 8;
    return SInt32((bytes + 3) & ~SInt64(3));
}

}  // namespace

// Never returns, as the library requires of error_exit. The cast depends on pub being the first
// member of MaxJpegError, since cinfo->err points at pub.
void MaxJpegErrorExit(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    max_message("%s", text);
    std::longjmp(reinterpret_cast<MaxJpegError*>(cinfo->err)->jump, 1);
}

const UInt32* max_btab() { return kBtab.data(); }
const UInt32* max_atab() { return kAtab.data(); }
// The index is masked to 13 bits, so larger values wrap round instead of reading past the table.
UInt32 max_run_entry(bool black, UInt32 index13) { return (black ? Tables().black : Tables().white)[index13 & 8191]; }
UInt32 max_mode_entry(UInt32 index7) { return Tables().modes[index7 & 127]; }
void max_set_size_flag(bool on) { gMaxSizeFlag = on; }

// Decodes the chunk's tiles one after another into a single page buffer. If buffer->data is null a
// buffer is allocated here and handed to the caller on success; otherwise the caller's buffer is
// cleared and used, and it must hold line_bytes * height bytes.
err_info* decode_tile(max_info* f, chunk_info* c, max_buffer* buffer) {
    const char* const where = "err_info* decode_tile(max_info*, chunk_info*, buffer_info*)";
    debug_info* dbg = f->debug;
    if (dbg) {
        max_set_level(dbg->level);
        max_set_log_stream(dbg->log);
    }
    if (!c->loaded)
        if (err_info* e = read_chunk(f, c, c->start)) return e;
    if (c->kind != kMaxKindImage) return max_err_file(where, f, kMaxNoImageChunk, int(c->page_id));
    // Geometry the decode can rely on.
    if (!f->version_a && c->part_count < 5) return max_err(where, kMaxHeaderInfo, "image chunk without tile data");
    if (c->width < 1 || c->height < 1 || c->width > pv::graphics::kMaxImageSide ||
        c->height > pv::graphics::kMaxImageSide ||
        pv::graphics::PictureTooLarge(c->width, c->height))
        return max_err(where, kMaxHeaderInfo, "page size out of range");
    if (c->bpp < 1 || c->bpp > 32) return max_err(where, kMaxUnknownDepth, int(c->bpp));
    // Makes sure that i * tiles_across + j stays within the tile records for the whole grid.
    if (c->tile_width < 1 || c->tile_height < 1 || c->tiles_across < 1 || c->tiles_down < 1 ||
        SInt64(c->tiles_across) * c->tiles_down > c->tile_count || !c->tiles)
        return max_err(where, kMaxHeaderInfo, "tile geometry out of range");
    if (f->version_a && (c->bpp != 1 || c->tile_width != c->width))
        return max_err(where, kMaxHeaderInfo, "version A page the codec cannot read");
    // 24-bit pages are held at 32 bits per pixel in memory.
    const SInt32 d = c->bpp == 24 ? 32 : c->bpp;
    c->tile_line_bytes = SInt32((SInt64(c->tile_width) * d + 7) / 8);
    c->line_bytes = LineBytes(c->width, d);
    const SInt64 total = SInt64(c->line_bytes) * c->height;
    max_log(2, "image size %d x %d in %d x %d tiles of %d x %d each\n", int(c->width), int(c->height),
            int(c->tiles_across), int(c->tiles_down), int(c->tile_width), int(c->tile_height));
    max_log(2, "tile_line_bytes = %d, line_bytes = %d, total bytes = %d\n", int(c->tile_line_bytes),
            int(c->line_bytes), int(total));
    bool own = false;
    if (!buffer->data) {
        if (total > 0x7fffffff || !(buffer->data = NewPageBuffer(std::size_t(total))))
            return max_err("decode_tiledata", kMaxOutOfMemory, int(std::min<SInt64>(total, 0x7fffffff)));
        own = true;
    } else if (buffer->size < total) {
        return max_err(where, kMaxOutOfMemory, int(total));
    } else {
        // Clearing is required, not cosmetic: bilevel lines are OR-ed in, and blank runs, empty
        // tiles and skipped tiles write nothing.
        std::memset(buffer->data, 0, std::size_t(total));
    }
    buffer->size = SInt32(total);
    SInt64 pos = f->version_a ? SInt64(c->start) + 66 : SInt64(c->start) + 32 + c->parts[4].pos;
    const SInt64 chunk_end = SInt64(c->start) + c->size;
    std::vector<SInt32> lineA, lineB;
    // Room for index 0, one change per pixel of the tile width and three closing elements.
    const SInt32 capacity = c->tile_width + 4;
    SInt32 hacked = 0;
    const SInt32 first = dbg ? dbg->first_tile : 0, count = dbg ? dbg->tile_count : kMaxNoLimit;
    err_info* failure = nullptr;
    for (SInt32 i = 0; i < c->tiles_down && !failure; ++i) {
        for (SInt32 j = 0; j < c->tiles_across && !failure; ++j) {
            const SInt32 index = i * c->tiles_across + j;
            const tile_rec& t = c->tiles[index];
            // Version A tiles carry no header of their own, so this value stands for them.
            SInt32 coding = 67;
            if (!f->version_a) {
                SInt32 number = 0;
                // Each tile starts with two values, two bytes apart: a number that is only logged,
                // and the coding that picks the decoder below.
                failure = gethwe(f, SInt32(pos), &number);
                if (!failure) failure = gethwe(f, SInt32(pos) + 2, &coding);
                if (failure) break;
                max_log(2, "code = %x, tilenum=%x\n", unsigned(coding), unsigned(number));
                pos += 4;
            }
            {
                // Tiles outside the debug range still have their header read and pos advanced,
                // because a tile's position is known only by walking over the ones before it.
                const bool skip = index < first || (count != kMaxNoLimit && SInt64(index) >= SInt64(first) + count);
                const SInt64 slotStart = SInt64(i) * c->tile_height * c->line_bytes + SInt64(j) * c->tile_line_bytes;
                // Edge tiles are cut to the page. With a grid larger than the page these can be
                // zero or negative, and such tiles are passed over below.
                const SInt32 visibleW = std::min(c->tile_width, c->width - j * c->tile_width);
                const SInt32 visibleH = std::min(c->tile_height, c->height - i * c->tile_height);
                // Coded lines run to a whole number of bytes: a visible width of 13 is decoded as
                // 16.
                const SInt32 n = (visibleW + 7) / 8 * 8;
                if (!skip) {
                    max_log(2, "decoding tile %d at %x: code %x (%d, %d), size %d x %d (0x%x x 0x%x)\n", int(index),
                            unsigned(pos), unsigned(coding), int(i), int(j), int(visibleW), int(visibleH),
                            unsigned(visibleW), unsigned(visibleH));
                    if (dbg && dbg->trace) std::fprintf(dbg->trace, "decode_tile %d\n", int(index));
                }
                // The recorded size is 4 more than the data length, so 4 or less means there is
                // nothing to decode and the tile keeps its zeros.
                if (!skip && t.size <= 4) {
                    if (t.size <= 0)
                        max_log(2, "   - size %d (0x%x) <= 0 so skipping tile\n", int(t.size), unsigned(t.size));
                } else if (!skip && visibleW > 0 && visibleH > 0) {
                    const SInt32 length = t.size - 4;
                    if (pos + length > chunk_end) {
                        // Tile data past its chunk: the tile stays white.
                        max_message("warning: %s\n", max_err_format(kMaxInvalidData));
                    } else {
                        const UInt8* data = nullptr;
                        failure = max_cache_data(f, &f->data_cache, SInt32(pos), length, length, &data);
                        // Leaves the inner loop; the outer one ends because its condition tests
                        // failure as well.
                        if (failure) break;
                        UInt8* slot = buffer->data + slotStart;
                        if (coding == 67 && c->bpp == 1) {
                            // The two line buffers are allocated for the first bilevel tile and
                            // reused by later ones; DecodeBilevelTile resets the elements it
                            // depends on.
                            if (lineA.empty()) {
                                lineA.assign(std::size_t(capacity), 0);
                                lineB.assign(std::size_t(capacity), 0);
                            }
                            if (gMaxSizeFlag && t.size >= (c->tile_line_bytes - 4) * c->tile_height) ++hacked;
                            DecodeBilevelTile(data, length, slot, n, visibleH, c->line_bytes, capacity, lineA, lineB,
                                              dbg, f->version_a, t.size);
                        } else if (coding == 67 && (c->bpp == 8 || c->bpp == 24)) {
                            DecodeJpegTile(data, length, slot, visibleW, visibleH, c->line_bytes, c->bpp);
                        } else if (coding == 67) {
                            max_message("bpp = %d\b", int(c->bpp));
                        } else if (coding == 68) {
                            // Raw 24-bit tiles hold one grey byte per pixel, with rows padded to a
                            // multiple of 8 pixels. Other depths use the tile's own row size.
                            const SInt32 srcRow = c->bpp == 24 ? n : c->tile_line_bytes;
                            const SInt32 onPage =
                                c->bpp == 24 ? visibleW : std::min(srcRow, (visibleW * d + 7) / 8);
                            SInt64 at = 0;
                            for (SInt32 r = 0; r < visibleH; ++r, at += srcRow) {
                                // A row that is not complete in the data is not copied at all; the
                                // rows before it stay.
                                if (at + srcRow > length) {
                                    max_log(1, "Attempt to read outside data in uncompressed memcpy\n");
                                    break;
                                }
                                UInt8* out = slot + SInt64(r) * c->line_bytes;
                                if (c->bpp == 24) {
                                    for (SInt32 x = 0; x < onPage; ++x) {
                                        const UInt8 g = data[at + x];
                                        out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = g;
                                        out[4 * x + 3] = 0;
                                    }
                                } else {
                                    std::memcpy(out, data + at, std::size_t(onPage));
                                }
                            }
                        } else {
                            max_message("unknown tile code %x\n", unsigned(coding));
                        }
                    }
                }
                // Advances by the recorded size whatever the decoder consumed, so a damaged or
                // unknown tile does not shift the ones after it.
                if (t.size > 4) pos += t.size - 4;
            }
        }
    }
    if (failure) {
        // Only a buffer allocated here is freed. A caller's buffer stays allocated, but its size
        // is set to 0.
        if (own) max_free(reinterpret_cast<void**>(&buffer->data));
        buffer->size = 0;
        return failure;
    }
    if (hacked) max_message(" *** hacked=%d\n", int(hacked));
    // The chunk points at the same memory as the buffer rather than at a copy, so it must not be
    // used once the buffer is freed.
    c->image = buffer->data;
    c->image_size = buffer->size;
    return nullptr;
}

// ---- Previews

err_info* rle_decode(const char* name, const UInt8* data, SInt32 size, cpoint preview, SInt32 bpp, SInt32* written,
                     bool flip, UInt8** out) {
    *out = nullptr;
    if (bpp != 1 && bpp != 8 && bpp != 24) return max_err("rle_decode", kMaxUnknownDepth, int(bpp));
    const SInt32 w = std::max<SInt32>(preview.x, 0), h = std::max<SInt32>(preview.y, 0);
    max_log(2, "decode %d bytes\n", int(size));
    // Previews of 1 and 8 bits are both written as one byte per pixel with rows padded to 4 (10
    // pixels take 12 bytes); 24-bit ones take four bytes per pixel.
    const SInt32 rowBytes = bpp == 24 ? 4 * w : (w + 3) / 4 * 4;
    const SInt64 expected = SInt64(rowBytes) * h;
    max_log(2, "Preview %d x %d, size is %d, width %d, bpp %d\n", int(w), int(h), int(expected), int(w), int(bpp));
    if (expected > (SInt64(1) << 28)) return max_err("rle_decode1", kMaxOutOfMemory, int(expected));
    if (expected == 0) {
        // An empty preview: nothing to decode, no buffer.
        if (written) *written = 0;
        return nullptr;
    }
    void* first = nullptr;
    void* second = nullptr;
    // Decoding goes into the second buffer, and the first is the target for a flip. Whichever is
    // not returned is freed at the end, and the caller owns the other.
    if (err_info* e = max_alloc_clear("rle_decode1", expected + 8 * SInt64(w), &first)) return e;
    if (err_info* e = max_alloc_clear("rle_decode2", expected + 8 * SInt64(w), &second)) {
        std::free(first);
        return e;
    }
    auto* o = static_cast<UInt8*>(second);
    SInt64 at = 0;
    if (bpp == 8) {
        for (SInt32 i = 0; i < size; ++i) {
            const UInt8 b = data[i];
            // The high four bits give half the run length, or a single pixel when 0; the low four
            // give an inverted grey. 0x3A writes six pixels of 255 - 170 = 85, and 0x05 writes one
            // of 170.
            const SInt32 run = (b >> 4) ? 2 * (b >> 4) : 1;
            const UInt8 v = UInt8(255 - 17 * (b & 15));
            for (SInt32 k = 0; k < run && at < expected; ++k) o[at++] = v;
        }
    } else if (bpp == 24) {
        SInt64 in = 0;
        for (SInt32 row = 0; row < h && in < size; ++row) {
            for (SInt32 x = 0; x < w; ++x) {
                // Missing input bytes read as 0. Input rows are padded to 4 bytes, so 5 pixels use
                // 15 bytes and the next row starts at 16.
                for (int k = 0; k < 3; ++k) o[at + k] = in + k < size ? data[in + k] : 0;
                o[at + 3] = 0;
                at += 4;
                in += 3;
            }
            in = (in + 3) & ~SInt64(3);
        }
    } else {
        SInt64 in = 0;
        while (in < size) {
            const UInt8 code = data[in++];
            // The low six bits count groups of four pixels. Kind 0 writes zeros, kind 1 writes
            // 255, and kind 2 is followed by count bytes of four 2-bit greys: 0x42 writes eight
            // pixels of 255, and 0x81 0x1B writes 0, 85, 170, 255.
            const SInt32 kind = code >> 6, count = code & 63;
            if (kind == 3) {
                max_message("preview: unknown type 3");
                break;
            }
            if (kind < 2) {
                // A fill that would run past the preview is dropped whole, not shortened.
                if (at + 4 * count <= expected) {
                    std::memset(o + at, kind ? 255 : 0, std::size_t(4 * count));
                    at += 4 * count;
                }
            } else if (count && at + 4 * count <= expected && in + count <= size) {
                for (SInt32 k = 0; k < count; ++k) {
                    const UInt8 b = data[in++];
                    for (int s = 6; s >= 0; s -= 2) o[at++] = UInt8(((b >> s) & 3) * 85);
                }
            }
        }
    }
    if (written) *written = SInt32(at);
    // More than about a row too few or too many bytes is logged but is not an error; pixels not
    // written stay 0.
    const SInt64 diff = expected - at;
    if (diff > w + 3 || diff < -(w + 3))
        max_log(0, "%s: %d x %d, bytes = %d, wrote %d, diff %d, size %d\n", name ? name : "", int(w), int(h),
                int(expected), int(at), int(diff), int(size));
    if (flip) {
        auto* dst = static_cast<UInt8*>(first);
        // Reverses the order of the rows: with h = 3, row 0 of the result is decoded row 2.
        for (SInt32 i = 0; i < h; ++i)
            std::memcpy(dst + SInt64(i) * rowBytes, o + SInt64(h - 1 - i) * rowBytes, std::size_t(rowBytes));
        std::free(second);
        *out = dst;
    } else {
        std::free(first);
        *out = o;
    }
    return nullptr;
}

// Finds the coded preview and passes it to rle_decode, which allocates the result that the caller
// must free. On an error *out stays null.
err_info* decode_preview(max_info* f, chunk_info* c, bool flip, UInt8** out) {
    *out = nullptr;
    const UInt8* data = nullptr;
    SInt32 size = 0;
    if (f->version_a) {
        if (c->size < 66) return max_err("decode_preview", kMaxPreview);
        if (err_info* e = max_cache_data(f, &f->data_cache, c->start, c->size, c->size, &data)) return e;
        // The whole chunk was requested, so the leading 66 bytes are stepped over and taken off
        // the size; the check above keeps that size from going negative.
        data += 66;
        size = c->size - 66;
    } else {
        if (!c->loaded)
            if (err_info* e = read_chunk(f, c, c->start)) return e;
        // The preview data is part 1, so at least two parts must exist; its position counts from
        // 32 bytes after the chunk start, as for the tile data.
        if (c->part_count < 2) return max_err("decode_preview", kMaxPreview);
        size = c->parts[1].size;
        if (err_info* e = max_cache_data(f, &f->data_cache, c->start + 32 + c->parts[1].pos, size, size, &data))
            return e;
    }
    return rle_decode(f->name, data, size, {c->pv_width, c->pv_height}, c->bpp, nullptr, flip, out);
}
