// MAX writing: compressing a page into an image chunk (previews, tiles,
// parts), placing chunks in a document, page records, titles, the page
// directory and the header, and whole new documents.
//
// Bilevel pages are coded with raw lines and blank-line runs of the line
// coding (every line decodes exactly); grey and colour tiles are JPEG at
// quality 75.

#include <sys/stat.h>
#include <unistd.h>


#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "codecs/MaxCodec.h"
#include "codecs/MaxJpeg.h"

namespace {

// Stores the low 16 bits, low byte first, whatever the host's byte order: 0x5A56 becomes 56 5A.
// Higher bits are dropped without notice, so callers must keep values in range.
void PutU16(UInt8* p, SInt32 v) {
    p[0] = UInt8(v);
    p[1] = UInt8(v >> 8);
}
void PutU32(UInt8* p, SInt32 v) {
    for (int i = 0; i < 4; ++i) p[i] = UInt8(UInt32(v) >> (8 * i));
}

// Also the file position of the first chunk in a new document, since create_max starts file_size
// here.
constexpr SInt32 kHeaderSize = 224;
constexpr SInt32 kPageRecordSize = 416;

// The tile side for an axis of length L: the first of 440, 448, ..., 544
// with the least padding; a side no candidate suits (220 pixels or less) is
// one tile, rounded up to a multiple of 8.
SInt32 TileSide(SInt32 length) {
    // Starting bound at the length itself means a candidate must pad by less than the page side.
    // For 1000, 504 wins with 2 * 504 - 1000 = 8. For 220, 440 would pad by 220, which is not
    // less, so best stays 0.
    SInt32 best = 0, bound = length;
    for (SInt32 t = 440; t <= 544; t += 8) {
        const SInt32 padding = (length + t - 1) / t * t - length;
        // The strict comparison keeps the smaller side when two candidates pad equally.
        if (padding < bound) {
            bound = padding;
            best = t;
        }
    }
    return best ? best : std::max<SInt32>((length + 7) / 8 * 8, 8);
}

// Bits written most significant first.
struct BitWriter {
    std::string bytes;
    UInt32 acc = 0;
    int bits = 0;
    // Appends the low n bits of value, highest first. put(3, 2) then put(5, 6) gives 11 000101,
    // the byte 0xC5. A byte reaches the string when its eighth bit arrives, so a partial one stays
    // in acc until align().
    void put(UInt32 value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((value >> i) & 1);
            if (++bits == 8) {
                bytes.push_back(char(acc));
                acc = 0;
                bits = 0;
            }
        }
    }
    // Fills the open byte with zero bits; on a byte boundary it adds nothing.
    void align() {
        if (bits) put(0, 8 - bits);
    }
};

// One bilevel tile: raw lines, and runs of blank lines (at most 63 each).
std::string EncodeBilevelTile(const UInt8* src, SInt32 src_row_bytes, SInt32 bit_offset, SInt32 visible_width,
                              SInt32 visible_height) {
    // Lines are coded in whole bytes: a visible width of 13 gives n = 16, and the three extra
    // pixels stay 0.
    const SInt32 n = (visible_width + 7) / 8 * 8;
    std::string line(std::size_t(n / 8), '\0');
    BitWriter w;
    SInt32 blank = 0;
    // The run length has six bits, hence the limit of 63: 130 blank lines become runs of 63, 63
    // and 4, the bytes FF FF C4. Each code is exactly eight bits, so the writer stays on a byte
    // boundary.
    auto flushBlank = [&] {
        while (blank > 0) {
            const SInt32 k = std::min<SInt32>(blank, 63);
            w.put(3, 2);
            w.put(UInt32(k), 6);
            blank -= k;
        }
    };
    for (SInt32 y = 0; y < visible_height; ++y) {
        const UInt8* row = src + SInt64(y) * src_row_bytes;
        bool any = false;
        for (SInt32 x = 0; x < n / 8; ++x) line[std::size_t(x)] = 0;
        for (SInt32 x = 0; x < visible_width; ++x) {
            // Pixels are fetched one by one because the tile may start at any bit of the source
            // row; the coded line always starts at bit 0.
            const SInt32 bit = bit_offset + x;
            if (row[bit >> 3] & (0x80u >> (bit & 7))) {
                line[std::size_t(x >> 3)] = char(UInt8(line[std::size_t(x >> 3)]) | (0x80u >> (x & 7)));
                any = true;
            }
        }
        // A blank line is only counted here. Its run is written before the next line with pixels,
        // or after the loop.
        if (!any) {
            ++blank;
            continue;
        }
        flushBlank();
        // Two zero bits announce a raw line, and align() stretches them to a full zero byte so
        // that the line data starts on a byte boundary.
        w.put(0, 2);
        w.align();
        for (char b : line) w.put(UInt8(b), 8);
    }
    // Blank lines at the bottom of the tile are still pending here; without this flush the coded
    // tile would hold too few lines.
    flushBlank();
    w.align();
    return w.bytes;
}

// Needs a buffer of at least 30 bytes that is already cleared, because bytes 14 to 25 are not
// written. The fields of c must be final before the call: later changes to them do not reach the
// buffer.
void FillChunkHeader(UInt8* b, const chunk_info& c) {
    PutU16(b, 0x5A56);
    PutU32(b + 2, c.size);
    PutU16(b + 6, c.page_id);
    PutU16(b + 8, c.used);
    PutU16(b + 10, c.text_flag);
    PutU16(b + 12, c.not_image);
    PutU16(b + 26, c.type);
    PutU16(b + 28, c.flags2);
}

// A template with a cleared buffer of size bytes and its header.
err_info* NewTemplate(chunk_info* c, const char* label, SInt32 size, SInt32 type, SInt32 kind, SInt32 page_id) {
    *c = chunk_info{};
    c->size = size;
    c->type = type;
    c->kind = kind;
    c->page_id = page_id;
    c->used = 1;
    c->not_image = kind == kMaxKindImage ? 0 : 1;
    void* block = nullptr;
    if (err_info* e = max_alloc_clear(label, size, &block)) return e;
    c->buf = static_cast<UInt8*>(block);
    c->buf_size = size;
    return nullptr;
}

// Moves what a template owns into a chunk entry (the template keeps none of it).
void MoveChunk(chunk_info* to, chunk_info* from) {
    *to = *from;
    // All owning pointers are cleared so that freeing the template afterwards cannot release what
    // the entry now holds. Plain values such as start and size stay readable in the template.
    from->buf = nullptr;
    from->parts = nullptr;
    from->tiles = nullptr;
    from->image = nullptr;
    from->preview = nullptr;
    from->part_count = from->tile_count = 0;
}

}  // namespace

// ---- Page info and documents

bool max_temp_beside(const char* path, std::string* temp) {
    *temp = std::string(path) + ".pv-max-XXXXXX";
    // mkstemp replaces the X characters in the string itself and creates the file, so the name is
    // taken from this point on.
    const int fd = mkstemp(temp->data());
    if (fd < 0) return false;
    // The finished file gets the permissions a new file would have.
    const mode_t mask = umask(022);
    // The mask can only be read by setting it, so this second call puts the old value back.
    umask(mask);
    // mkstemp creates the file for its owner alone. With a mask of 022 the mode becomes 0644.
    fchmod(fd, 0666 & ~mask);
    // Only the name is handed on; create_max opens the file again by path.
    close(fd);
    return true;
}

// Overwrites the whole struct without freeing anything, so one that still holds a chunk must go
// through max_page_info_free first. The time set here ends up in the page record unless the caller
// changes it.
void max_page_info_init(max_page_info* mp) {
    *mp = max_page_info{};
    mp->debug = max_default_debug();
    mp->time = SInt32(std::time(nullptr));
}

// Releases the chunk left by max_compress_page. The pointer is cleared, so a second call does
// nothing.
void max_page_info_free(max_page_info* mp) {
    if (mp->chunk) max_free_temp_chunk(mp->chunk);
    mp->chunk = nullptr;
}

// Sets up an empty document in memory and opens its file; no bytes are written yet. *out stays
// null on failure, and max_close then disposes of the half-built document.
err_info* create_max(const char* path, SInt32 pages, max_info** out) {
    const char* const where = "err_info* create_max(char*, int, max_info**)";
    *out = nullptr;
    if (!path) return max_err(where, kMaxNullName);
    max_info* f = nullptr;
    if (err_info* e = max_new(&f)) return e;
    // This mode empties an existing file and also allows reading back, which insert_chunk may need
    // when it retires an old chunk.
    f->file = std::fopen(path, "w+b");
    if (!f->file) {
        max_close(f);
        return max_err(where, kMaxCannotOpen, path);
    }
    f->writable = true;
    f->file_kind = 1;
    f->version = 1;
    f->file_time = SInt32(std::time(nullptr));
    f->name = max_copy_text(path);
    // insert_chunk places new chunks at file_size, so starting it at the header size reserves the
    // front of the file.
    f->header_size = f->file_size = kHeaderSize;
    f->header_buf_size = kHeaderSize;
    f->signature = 0x46476956;
    // A new file has no chunks to load.
    f->chunks_loaded = true;
    err_info* e = max_alloc_clear("create_max2", kHeaderSize, reinterpret_cast<void**>(&f->header));
    if (!e && pages > 0) {
        // Each page brings an image, a title and a page record, and the document one directory: 4
        // pages need 13 entries. This is only a starting size; insert_chunk grows the array when
        // it is full.
        f->chunk_capacity = 3 * pages + 1;
        e = max_alloc_clear("build_max1", SInt64(f->chunk_capacity) * SInt64(sizeof(chunk_info)),
                            reinterpret_cast<void**>(&f->chunks));
        if (!e) {
            f->page_capacity = pages;
            e = max_alloc_clear("create_max3", SInt64(pages) * SInt64(sizeof(page_info)),
                                reinterpret_cast<void**>(&f->pages));
        }
    }
    if (e) {
        max_close(f);
        return e;
    }
    max_log(2, "page count %d, chunk count %d\n", int(f->page_count), int(f->chunk_count));
    *out = f;
    return nullptr;
}

// ---- Previews

SInt32 build_preview(chunk_info* c, SInt32 src_row_bytes, SInt32 src_bpp, const UInt8* pixels) {
    // One preview sample stands for a 24 x 24 block, and partial blocks at the right and bottom
    // are dropped: 2550 x 3300 gives 106 x 137.
    const SInt32 pw = c->width / 24, ph = c->height / 24;
    c->pv_width = pw;
    c->pv_height = ph;
    // Returns 0, not an error, so an 8-bit page is still compressed, just without a preview here.
    if (src_bpp == 8) {
        max_message("8bpp preview not supported");
        return 0;
    }
    if (src_bpp != 1 && src_bpp != 24 && src_bpp != 32) return 0;
    max_free(reinterpret_cast<void**>(&c->preview));
    c->preview_size = 0;
    // A page under 24 pixels on either side has no full block; that counts as success with an
    // empty preview.
    if (pw < 1 || ph < 1) return 0;
    const bool colour = src_bpp != 1;
    // Colour rows hold three bytes per sample, padded to a multiple of four; bilevel rows pack
    // four 2-bit samples per byte. With pw = 106 that is 320 and 27 bytes.
    const SInt32 rowBytes = colour ? (3 * pw + 3) / 4 * 4 : (pw + 3) / 4;
    const SInt32 size = rowBytes * ph;
    void* block = nullptr;
    if (max_alloc_clear("build_preview", size, &block)) {
        max_message("err: %s %d\n", "int build_preview(chunk_info*, int, int)", -12);
        return -12;
    }
    auto* out = static_cast<UInt8*>(block);
    for (SInt32 k = 0; k < ph; ++k) {
        // r is the number of lines read from the block and also the divisor below. It is 24, or 23
        // for the last k when the height is an exact multiple of 24: height 48 and k = 1 give 48 -
        // 24 - 1 = 23. It cannot reach 0.
        const SInt32 r = std::min<SInt32>(24, c->height - 24 * k - 1);
        const SInt32 first = 24 * (ph - k) - 24;
        UInt8* o = out + SInt64(k) * rowBytes;
        for (SInt32 col = 0; col < pw; ++col) {
            if (colour) {
                const SInt32 bytes = src_bpp == 32 ? 4 : 3;
                SInt64 sum[3] = {0, 0, 0};
                for (SInt32 y = first; y < first + r; ++y) {
                    const UInt8* s = pixels + SInt64(y) * src_row_bytes + SInt64(24) * col * bytes;
                    for (SInt32 x = 0; x < 24; ++x)
                        for (int b = 0; b < 3; ++b) sum[b] += s[x * bytes + b];
                }
                for (int b = 0; b < 3; ++b) {
                    // Blue, green, red from either source order.
                    const SInt64 v = sum[src_bpp == 32 ? b : 2 - b] / 24 / r;
                    o[3 * col + b] = UInt8(v >= 256 ? 255 : v);
                }
            } else {
                SInt64 sum = 0;
                for (SInt32 y = first; y < first + r; ++y) {
                    // 24 one-bit pixels are three bytes, so column col starts at byte 3 * col and
                    // whole bytes can be counted.
                    const UInt8* s = pixels + SInt64(y) * src_row_bytes + 3 * col;
                    for (int b = 0; b < 3; ++b) sum += 255 * __builtin_popcount(s[b]);
                }
                // Maps the set pixels to levels 0 to 3. With r = 24, 58 set pixels give 14790 * 5
                // / 48 / 24 = 64, and 64 >> 6 is level 1. Level 2 starts at 116 and level 3 at 174
                // of the 576; min() holds fuller blocks at 3.
                const SInt64 v = std::min<SInt64>((sum * 5 / 48 / r) >> 6, 3);
                // The leftmost sample goes in the top two bits: column 5 lands in byte 1, shifted
                // by 4. The OR relies on the buffer having been cleared.
                o[col / 4] = UInt8(o[col / 4] | (v << (6 - 2 * (col % 4))));
            }
        }
    }
    if (colour) {
        max_log(2, "24bit preview: %d bytes\n", int(size));
        max_log(2, "24bpp preview size %d, alloced %d\n", int(size), int(size));
    } else {
        max_log(2, "1bpp preview size %d, alloced %d\n", int(size), int(size));
    }
    c->preview = out;
    c->preview_size = size;
    return 0;
}

// Splits the input into runs of 0x00, runs of 0xFF and stretches of other bytes. Each starts with
// a code byte, class in the top two bits and count 1 to 63 below. 00 00 00 FF 12 34 becomes 03 41
// 82 12 34. The output can be longer than the input, and dst is not checked, so the caller must
// provide up to twice the length.
SInt32 max_rle_encode(const UInt8* src, SInt32 length, UInt8* dst) {
    SInt32 out = 0, i = 0;
    auto cls = [](UInt8 b) { return b == 0x00 ? 0 : b == 0xFF ? 1 : 2; };
    while (i < length) {
        const int k = cls(src[i]);
        SInt32 n = 1;
        while (i + n < length && n < 63 && cls(src[i + n]) == k) ++n;
        dst[out++] = UInt8((k << 6) | n);
        // Only the mixed class carries its bytes along; the other two are fully described by class
        // and count.
        if (k == 2) {
            std::memcpy(dst + out, src + i, std::size_t(n));
            out += n;
        }
        i += n;
    }
    return out;
}

// Builds the preview part from the chunk's preview: four zero bytes for 8 bits, a plain copy for
// colour, run-length coded for bilevel. On -12 the part is left as it was. c->bpp is already 24
// for 32-bit sources, so they take the colour branch.
SInt32 add_preview(chunk_info* c, part_info* p) {
    void* block = nullptr;
    SInt32 size = 0;
    if (c->bpp == 8) {
        max_message("cannot add_preview for %dbpp\n", int(c->bpp));
        size = 4;
        if (max_alloc_clear("add_preview", size, &block)) return -12;
    } else if (c->bpp == 24) {
        size = c->preview_size;
        // An empty preview allocates nothing and leaves the part with null data and size 0.
        if (size && max_alloc("add_preview", size, &block)) return -12;
        if (size) std::memcpy(block, c->preview, std::size_t(size));
    } else if (c->preview_size > 0) {
        // A literal run of 63 bytes takes 64: room for the worst case.
        if (max_alloc("add_preview", SInt64(c->preview_size) * 2 + 2, &block)) return -12;
        size = max_rle_encode(c->preview, c->preview_size, static_cast<UInt8*>(block));
    }
    max_log(1, "preview size %d, %d->%d\n", int(c->pv_width * c->pv_height), int(c->preview_size), int(size));
    // The log line reads four bytes, while a coded bilevel preview may be shorter, or there may be
    // no block at all.
    if (size >= 4) {
        const auto* b = static_cast<const UInt8*>(block);
        max_log(2, "preview bytes: %x %x %x %x\n", b[0], b[1], b[2], b[3]);
    }
    // The part takes over this block; c->preview remains a separate allocation of the chunk.
    p->data = static_cast<UInt8*>(block);
    p->size = p->stored_size = size;
    return 0;
}

// ---- Tiles

SInt32 max_encode_jpeg_tile(const UInt8* pixels, SInt32 width, SInt32 height, UInt8** out, SInt32* capacity,
                            SInt32 depth, SInt32 src_row_bytes, SInt32 quality) {
    // Returns the JPEG length, or 0 on failure. The result goes to *out, which must come from
    // malloc because it may be reallocated here; *capacity follows its size, so the caller can
    // reuse one buffer for many tiles.
    jpeg_compress_struct cinfo;
    MaxJpegError err;
    // These locals change after setjmp and are read after a possible longjmp. Without volatile
    // their values would then be indeterminate, and the clean-up below would work on them.
    unsigned char* volatile mem = nullptr;
    unsigned long memSize = 0;
    volatile SInt32 length = 0;
    UInt8* volatile row = nullptr;
    cinfo.err = jpeg_std_error(&err.pub);
    // Must follow jpeg_std_error, which fills in the default handler that ends the process.
    err.pub.error_exit = MaxJpegErrorExit;
    jpeg_create_compress(&cinfo);
    // A library error raised during compression comes back here with a nonzero value and falls
    // through to the shared clean-up with length 0.
    if (setjmp(err.jump)) {
        length = 0;
        max_message("error = %d\n", 1);
    } else {
        unsigned char* buffer = nullptr;
        // Given a null buffer, the library allocates the output with malloc and leaves it to the
        // caller to free.
        jpeg_mem_dest(&cinfo, &buffer, &memSize);
        cinfo.image_width = JDIMENSION(width);
        cinfo.image_height = JDIMENSION(height);
        cinfo.input_components = depth == 8 ? 1 : 3;
        cinfo.in_color_space = depth == 8 ? JCS_GRAYSCALE : JCS_RGB;
        // The defaults depend on in_color_space, so that is set first; the quality comes after,
        // since the defaults would overwrite it.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        row = static_cast<UInt8*>(std::malloc(std::size_t(width) * 3 + 1));
        // Raised through the library's error path, so a failed malloc ends in the same branch as
        // any JPEG error.
        if (!row) ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
        // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
        while (cinfo.next_scanline < cinfo.image_height) {
            const UInt8* s = pixels + SInt64(cinfo.next_scanline) * src_row_bytes;
            UInt8* r = row;
            // 32-bit pixels are stored blue, green, red and a fourth byte that is dropped; the
            // encoder wants red first. 24-bit rows are already in that order and are copied as
            // they are.
            if (depth == 32) {
                for (SInt32 x = 0; x < width; ++x) {
                    r[3 * x] = s[4 * x + 2];
                    r[3 * x + 1] = s[4 * x + 1];
                    r[3 * x + 2] = s[4 * x];
                }
            } else {
                std::memcpy(r, s, std::size_t(depth == 8 ? width : 3 * width));
            }
            JSAMPROW rows[1] = {r};
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_compress(&cinfo);
        mem = buffer;
        length = SInt32(memSize);
    }
    // Runs on success and on error alike, as does the free of row.
    jpeg_destroy_compress(&cinfo);
    std::free(row);
    // The output buffer grows to what the tile needs.
    if (length > 0) {
        if (*capacity < length) {
            void* grown = std::realloc(*out, std::size_t(length));
            if (!grown) {
                // A failed realloc leaves the old block in *out, so the caller still owns it and
                // the tile is just reported as failed.
                length = 0;
            } else {
                *out = static_cast<UInt8*>(grown);
                *capacity = length;
            }
        }
        if (length > 0) std::memcpy(*out, mem, std::size_t(length));
    }
    std::free(mem);
    return length;
}

// Codes each tile into its own block in c->tiles, row by row. max_compress_page must have set the
// tile grid and allocated the array. Returns 0, or 244 when memory runs out; blocks stored before
// that stay with the chunk.
SInt32 build_tiledata(chunk_info* c, const UInt8* pixels, SInt32 src_row_bytes, SInt32 depth, debug_info* d) {
    // Rounds the line size up to a multiple of four: 125 becomes 128.
    c->line_bytes = (c->line_bytes + 3) & ~3;
    SInt32 capacity = c->tile_width * c->tile_height;
    // One buffer serves all JPEG tiles; the encoder enlarges it when a coded tile needs more.
    auto* out = static_cast<UInt8*>(std::malloc(std::size_t(std::max<SInt32>(capacity, 1))));
    if (!out) return 244;
    max_log(2, "image size %d x %d\n", int(c->width), int(c->height));
    // Where a tile column starts in a source row, by the source's own depth.
    const SInt32 srcPixelBits = depth == 24 ? 24 : depth == 32 ? 32 : depth;
    // The debug settings can limit coding to a range of tiles. The others still get a block, four
    // zero bytes long, so the grid stays complete.
    const SInt32 first = d ? d->first_tile : 0, count = d ? d->tile_count : kMaxNoLimit;
    for (SInt32 i = 0; i < c->tiles_down; ++i) {
        for (SInt32 j = 0; j < c->tiles_across; ++j) {
            const SInt32 index = i * c->tiles_across + j;
            tile_rec& t = c->tiles[index];
            // Tiles on the right and bottom edges code only what lies on the page: width 1000 with
            // 504-pixel tiles gives 504 and 496.
            const SInt32 vh = std::min(c->tile_height, c->height - i * c->tile_height);
            const SInt32 vw = std::min(c->tile_width, c->width - j * c->tile_width);
            const UInt8* src = pixels + SInt64(i) * c->tile_height * src_row_bytes;
            std::string coded;
            bool skip = index < first || (count != kMaxNoLimit && SInt64(index) >= SInt64(first) + count);
            if (skip) {
                max_message("skip %d: %d-%d\n", int(index), int(first), int(count));
            } else {
                max_log(2, "encoding tile %d (%d, %d), bpp %d, size %d x %d (0x%x x 0x%d)\n", int(index), int(i),
                        int(j), int(depth), int(vw), int(vh), unsigned(vw), int(vh));
                max_log(2, "tile_line_bytes=%d, chunk->line_bytes=%d, stride=%d\n", int(c->tile_line_bytes),
                        int(c->line_bytes), int(src_row_bytes));
                if (depth == 1) {
                    coded = EncodeBilevelTile(src, src_row_bytes, j * c->tile_width, vw, vh);
                } else {
                    // Byte offset of the tile column in a source row: for 32-bit pixels and
                    // 504-wide tiles, column 1 starts at byte 2016.
                    const SInt64 colByte = SInt64(j) * c->tile_width * srcPixelBits / 8;
                    // A length of 0 is not treated as an error here: the tile is then stored with
                    // its four-byte prefix and no data.
                    const SInt32 n = max_encode_jpeg_tile(src + colByte, vw, vh, &out, &capacity, depth,
                                                          src_row_bytes, 75);
                    coded.assign(reinterpret_cast<const char*>(out), std::size_t(n));
                }
                while (coded.size() % 4) coded.push_back('\0');
                max_log(2, "tile %d,%d: encoded to %d bytes\n", int(i), int(j), int(coded.size()));
            }
            // The four extra bytes are the tile's prefix: its index, then 67, two bytes each. As
            // the data was padded to a multiple of four, the whole size is one too.
            const SInt32 size = SInt32(coded.size()) + 4;
            auto* block = static_cast<UInt8*>(std::calloc(std::size_t(size), 1));
            if (!block) {
                std::free(out);
                return 244;
            }
            if (!skip) {
                PutU16(block, index);
                PutU16(block + 2, 67);
                std::memcpy(block + 4, coded.data(), coded.size());
            }
            t.block = block;
            t.size = size;
            t.code = 2;
            t.other = 0x8000;
        }
    }
    std::free(out);
    return 0;
}

// Turns pixels into a complete chunk in mp->chunk, ready for max_write_page. With single_tile set,
// pixels holds already coded tile data that is stored unchanged. After an error a partly built
// chunk may remain in mp->chunk; max_page_info_free or the next call here releases it.
err_info* max_compress_page(max_page_info* mp, const UInt8* pixels, SInt32 length) {
    const char* const where = "err_info* max_compress_page(max_page_info*, unsigned char*, int)";
    if (mp->debug) {
        max_set_level(mp->debug->level);
        max_set_log_stream(mp->debug->log);
    }
    if (mp->depth != 1 && mp->depth != 8 && mp->depth != 24 && mp->depth != 32)
        return max_err(where, kMaxUnknownDepth, int(mp->depth));
    // The chunk header and tile index store these sizes in 16 bits.
    if (mp->width < 1 || mp->height < 1 || mp->width > 65535 || mp->height > 65535)
        return max_err(where, kMaxHeaderInfo, "page size out of range");
    const SInt32 bits = mp->depth == 24 ? 24 : mp->depth;
    // Rows must hold the full width, rounded up to bytes (1001 one-bit pixels need 126), and all
    // rows must fit in length. Coded single-tile data has no rows, so the test is skipped for it.
    if (!mp->single_tile && (!pixels || mp->src_row_bytes < (SInt64(mp->width) * bits + 7) / 8 ||
                             SInt64(mp->src_row_bytes) * mp->height > length))
        return max_err(where, kMaxHeaderInfo, "pixel data smaller than the page");
    if (mp->chunk) max_free_temp_chunk(mp->chunk);
    void* block = nullptr;
    if (err_info* e = max_alloc_clear("max_compress_page1", sizeof(chunk_info), &block)) return e;
    chunk_info* c = static_cast<chunk_info*>(block);
    // Attached to mp at once, so the error returns below do not lose the chunk.
    mp->chunk = c;
    c->type = 0x1000;
    c->kind = kMaxKindImage;
    c->used = 1;
    c->width = mp->width;
    c->height = mp->height;
    if (!mp->single_tile) {
        c->pv_width = mp->width / 24;
        c->pv_height = mp->height / 24;
    }
    c->xres = c->yres = 300;
    // Colour is always stored as 24 bits, since the fourth byte of 32-bit pixels is dropped.
    c->bpp = mp->depth == 32 ? 24 : mp->depth;
    c->channels = 1;
    if (mp->single_tile) {
        c->tile_width = mp->width;
        c->tile_height = mp->height;
        c->tiles_across = c->tiles_down = 1;
    } else {
        c->tile_width = TileSide(mp->width);
        c->tile_height = TileSide(mp->height);
        c->tiles_across = (mp->width + c->tile_width - 1) / c->tile_width;
        c->tiles_down = (mp->height + c->tile_height - 1) / c->tile_height;
    }
    c->tile_count = c->tiles_across * c->tiles_down;
    max_log(1, "tiles %dx%d of %dx%d, 1 channels \n", int(c->tiles_across), int(c->tiles_down), int(c->tile_width),
            int(c->tile_height));
    // Line sizes count four bytes per colour pixel even though bpp is 24: a 504-wide tile has 2016
    // bytes per line in colour and 63 in bilevel.
    const SInt32 d = c->bpp == 24 ? 32 : c->bpp;
    c->tile_line_bytes = (d * c->tile_width + 7) / 8;
    c->line_bytes = SInt32((SInt64(d) * c->width + 7) / 8);
    if (err_info* e = max_alloc_clear("alloc_tiles", SInt64(c->tile_count) * SInt64(sizeof(tile_rec)),
                                      reinterpret_cast<void**>(&c->tiles)))
        return e;
    c->part_count = 5;
    if (err_info* e = max_alloc_clear("alloc_part", 5 * SInt64(sizeof(part_info)), reinterpret_cast<void**>(&c->parts)))
        return e;
    if (mp->single_tile) {
        const SInt64 size = SInt64(length) + 4;
        auto* b = static_cast<UInt8*>(std::calloc(std::size_t(size), 1));
        if (!b) return max_err(where, kMaxOutOfMemory, int(size));
        // The tile index in the first two bytes stays 0, which is right for a single tile.
        PutU16(b + 2, 67);
        if (length > 0) std::memcpy(b + 4, pixels, std::size_t(length));
        c->tiles[0].block = b;
        c->tiles[0].size = SInt32(size);
        c->tiles[0].code = 2;
        c->tiles[0].other = 0x8000;
    } else {
        if (build_preview(c, mp->src_row_bytes, mp->depth, pixels) != 0) return max_err(where, kMaxOutOfMemory, 0);
        if (build_tiledata(c, pixels, mp->src_row_bytes, mp->depth, mp->debug) != 0)
            return max_err(where, kMaxOutOfMemory, int(c->tile_width * c->tile_height));
    }
    // The order is fixed: colour map, preview, notes, tile index, tile data. If one of these
    // allocations fails, the part keeps size 0 and the page is still built.
    part_info* p = c->parts;
    // Colour map.
    if (!max_alloc_clear("add_colourmap", 1052, reinterpret_cast<void**>(&p[0].data))) {
        // The part begins with its own length, as the notes part does.
        PutU32(p[0].data, 1052);
        p[0].data[8] = 2;
        PutU32(p[0].data + 32, 0x00FFFFFF);
        p[0].size = 1052;
    } else {
        max_message("err: %s %d\n", "int add_colourmap(chunk_info*, part_info*)", -12);
    }
    if (add_preview(c, &p[1]) != 0) max_message("err: %s %d\n", "int add_preview(chunk_info*, part_info*)", -12);
    if (!max_alloc_clear("add_notes", 102, reinterpret_cast<void**>(&p[2].data))) {
        PutU32(p[2].data, 102);
        p[2].size = 102;
    } else {
        max_message("err: %s %d\n", "int add_notes(chunk_info*, part_info*)", -12);
    }
    // 14 fixed bytes and 10 per tile: 6 tiles take 74. The tiles must be coded by now, because
    // their final sizes are written here.
    const SInt32 infoSize = 14 + 10 * c->tile_count;
    if (!max_alloc_clear("add_tileinfo", infoSize, reinterpret_cast<void**>(&p[3].data))) {
        UInt8* b = p[3].data;
        PutU16(b, 14);
        PutU16(b + 2, 0x9845);
        // Bilevel tile width is given in bytes, other depths in pixels.
        PutU16(b + 4, c->bpp == 1 ? c->tile_width / 8 : c->tile_width);
        PutU16(b + 6, c->tile_height);
        PutU16(b + 8, c->tiles_across);
        PutU16(b + 10, c->tiles_down);
        PutU16(b + 12, c->tile_count);
        for (SInt32 i = 0; i < c->tile_count; ++i) {
            PutU16(b + 14 + 10 * i, 2);
            PutU32(b + 16 + 10 * i, c->tiles[i].size);
            PutU32(b + 20 + 10 * i, 0x8000);
        }
        p[3].size = infoSize;
    }
    SInt64 dataSize = 0;
    for (SInt32 i = 0; i < c->tile_count; ++i) dataSize += c->tiles[i].size;
    // Checked before allocating, since part sizes and positions are 32-bit.
    if (dataSize > 0x7fff0000) return max_err(where, kMaxOutOfMemory, -1);
    if (!max_alloc("add_tiledata", dataSize, reinterpret_cast<void**>(&p[4].data))) {
        // Blocks are joined in index order without gaps, so a tile's position is the sum of the
        // sizes listed before it in the tile index.
        SInt64 at = 0;
        for (SInt32 i = 0; i < c->tile_count; ++i) {
            if (c->tiles[i].size > 0) std::memcpy(p[4].data + at, c->tiles[i].block, std::size_t(c->tiles[i].size));
            at += c->tiles[i].size;
        }
        p[4].size = SInt32(dataSize);
    } else {
        max_message("err: %s %d\n", "int add_tiledata(chunk_info*, part_info*)", -12);
    }
    // Positions count from byte 32, after the common chunk header. 36 bytes of image fields and
    // five 8-byte part entries follow it, so data starts at 76, which is byte 108 of the chunk.
    SInt64 pos = 76, sum = 0;
    for (SInt32 i = 0; i < 5; ++i) {
        p[i].pos = SInt32(pos);
        p[i].stored_size = p[i].size;
        max_log(2, "part %d: pos %x size: %x\n", int(i), unsigned(p[i].pos), unsigned(p[i].size));
        pos += p[i].size;
        sum += p[i].size;
    }
    if (108 + sum + 32 > 0x7fffffff) return max_err(where, kMaxOutOfMemory, -1);
    // Rounds up to a multiple of 32, leaving at least one spare byte: a sum of 2000 gives 2112,
    // while a sum of 20, exactly 128 in all, gives 160.
    c->size = SInt32((108 + sum + 32) & ~SInt64(31));
    mp->chunk_size = c->size;
    max_log(2, "mp->size=%x\n", unsigned(c->size));
    return nullptr;
}

// ---- Chunks in a document

void alloc_chunk_buf(max_info* f, chunk_info* c) {
    // With a buffer present only the used mark is refreshed. That is how a chunk retired by
    // insert_chunk gets its new state onto disk at the next flush.
    if (c->buf) {
        c->buf[8] = UInt8(c->used);
        return;
    }
    if (c->kind != kMaxKindDirectory) {
        max_message("can't make chunk type %d\n", int(c->kind));
        return;
    }
    // Room for the last entry, which ends at byte 50 + 12 * count, rounded to a multiple of 32. Up
    // to 3 pages fit in 96 bytes; 4 pages take 128.
    c->size = (12 * f->page_count + 86) & ~31;
    c->type = 0x8000;
    c->used = 1;
    c->not_image = 1;
    // On failure buf stays null, which max_write_header tests after the call.
    if (max_alloc_clear("alloc_chunk_buf", c->size, reinterpret_cast<void**>(&c->buf))) return;
    c->buf_size = c->size;
    FillChunkHeader(c->buf, *c);
    PutU16(c->buf + 32, f->page_count);
    for (SInt32 i = 0; i < f->page_count; ++i) {
        PutU16(c->buf + 54 + 12 * i, f->pages[i].id);
        // This is the position of the page's record chunk, so the directory must be built after
        // the page records are placed.
        PutU32(c->buf + 58 + 12 * i, f->pages[i].roswell);
    }
}

// Puts a template into the document. *reference is the file position of the chunk it replaces, or
// 0 for none. A large enough old chunk is overwritten in place and the reference stays valid;
// otherwise the template goes to the end of the file and the reference is updated. On success the
// template's buffers belong to the document. Nothing is written until max_flush.
err_info* insert_chunk(max_info* f, chunk_info* templ, SInt32* reference) {
    if (*reference) {
        chunk_info* old = nullptr;
        if (err_info* e = chunk_find(f, *reference, &old, nullptr)) return e;
        if (old->size >= templ->size) {
            // The new chunk takes the full size of the old one, so the positions of the chunks
            // after it do not change.
            templ->size = old->size;
            templ->start = old->start;
            // The buffer is as large as the old chunk.
            if (templ->buf && templ->buf_size < old->size) {
                if (err_info* e = max_grow("insert_chunk", old->size, reinterpret_cast<void**>(&templ->buf)))
                    return e;
                // The added bytes are cleared, so no stray memory ends up in the file.
                std::memset(templ->buf + templ->buf_size, 0, std::size_t(old->size - templ->buf_size));
                templ->buf_size = old->size;
            }
            // The header in the buffer was filled with the smaller size and has to agree with the
            // space the chunk now occupies.
            if (templ->buf) PutU32(templ->buf + 2, templ->size);
            max_free_chunk(old);
            MoveChunk(old, templ);
            old->loaded = true;
            old->written = false;
            return nullptr;
        }
        // The old chunk stays in the file, marked unused. Its contents must be in memory first,
        // because max_flush writes chunks from their buffers.
        if (err_info* e = max_read_chunk_buf(f, old)) return e;
        old->used = 0;
        old->written = false;
    }
    // Growing may move the array, so pointers into f->chunks taken before this call must not be
    // used after it.
    if (err_info* e = max_grow_array("insert_chunk", reinterpret_cast<void**>(&f->chunks), &f->chunk_capacity,
                                     f->chunk_count, 32, sizeof(chunk_info)))
        return e;
    chunk_info* c = &f->chunks[f->chunk_count++];
    // start has to be set before MoveChunk copies the template into the entry.
    templ->start = f->file_size;
    f->file_size += templ->size;
    MoveChunk(c, templ);
    c->loaded = true;
    c->written = false;
    *reference = c->start;
    return nullptr;
}

// Writes the chunks that are in memory and changed since the last flush. It stops at the first
// failure, and that chunk stays marked as unwritten, so a later flush tries it again.
err_info* max_flush(max_info* f) {
    for (SInt32 i = 0; i < f->chunk_count; ++i) {
        chunk_info& c = f->chunks[i];
        if (!c.loaded || c.written) continue;
        alloc_chunk_buf(f, &c);
        if (c.buf) {
            // Never reads past the buffer, even if the chunk's recorded size is larger.
            const SInt32 n = std::min(c.buf_size, c.size);
            if (std::fseek(f->file, c.start, SEEK_SET) != 0 ||
                std::fwrite(c.buf, 1, std::size_t(n), f->file) != std::size_t(n))
                return max_err_file("err_info* max_flush(max_info*)", f, kMaxWriteFailed, int(n));
        }
        c.written = true;
    }
    return nullptr;
}

err_info* max_write_title(max_info* f, page_info* page) {
    // A page without a name gets no title chunk, and page->text is left as it is.
    if (!page->name) return nullptr;
    const SInt32 len = SInt32(std::strlen(page->name));
    chunk_info t;
    // Holds the 32-byte header, the text and its terminating zero, rounded to a multiple of 32: 30
    // characters need 63 bytes and get 64, 31 characters get 96.
    if (err_info* e = NewTemplate(&t, "write_title", (len + 65) & ~31, 0x1001, kMaxKindTitle, page->id)) return e;
    t.flags2 = 0x80;
    FillChunkHeader(t.buf, t);
    std::memcpy(t.buf + 32, page->name, std::size_t(len) + 1);
    err_info* e = insert_chunk(f, &t, &page->text);
    // After a successful insert the template owns nothing and this frees nothing; after a failed
    // one it releases the buffer.
    max_free_chunk(&t);
    return e;
}

// Stores the positions of the image and title chunks, so both must be placed before this runs.
err_info* max_write_page_record(max_info* f, page_info* page) {
    chunk_info t;
    if (err_info* e = NewTemplate(&t, "write_page_record", kPageRecordSize, 0x4000, kMaxKindPageRecord, page->id))
        return e;
    FillChunkHeader(t.buf, t);
    PutU32(t.buf + 32, page->time);
    PutU32(t.buf + 66, page->image);
    PutU32(t.buf + 140, page->text);
    err_info* e = insert_chunk(f, &t, &page->roswell);
    max_free_chunk(&t);
    return e;
}

// Places the image, the title and then the page record that points to both, and flushes them. It
// needs a chunk from max_compress_page and empties it: mp must be compressed again before it can
// supply another page.
err_info* max_write_page(max_info* f, page_info* page, max_page_info* mp) {
    chunk_info* c = mp->chunk;
    if (!c) return max_err("err_info* max_write_page(max_info*, page_info*, max_page_info*)", kMaxNoImageChunk, 0);
    c->page_id = f->next_page_id;
    page->id = f->next_page_id;
    if (err_info* e = max_alloc_clear("alloc_chunk_buf", c->size, reinterpret_cast<void**>(&c->buf))) return e;
    c->buf_size = c->size;
    c->used = 1;
    c->not_image = 0;
    UInt8* b = c->buf;
    FillChunkHeader(b, *c);
    // Eighteen 16-bit fields fill bytes 32 to 67, and the part table starts right behind them at
    // 68.
    const SInt32 header[] = {136, 136, 0, 1, 0, c->width, c->height, c->xres, c->yres, 0, c->bpp, c->channels,
                             c->pv_width, c->pv_height, 33, 2, 1341, c->part_count};
    for (std::size_t i = 0; i < std::size(header); ++i) PutU16(b + 32 + 2 * i, header[i]);
    for (SInt32 i = 0; i < c->part_count; ++i) {
        const part_info& p = c->parts[i];
        PutU32(b + 68 + 8 * i, p.pos);
        PutU32(b + 72 + 8 * i, p.size);
        max_log(2, "write to 0x%lx: start=%x, size=%x\n", long(32 + p.pos), unsigned(p.pos), unsigned(p.size));
        // Parts whose allocation failed have no data and are skipped, and nothing is copied beyond
        // the end of the chunk.
        if (p.data && p.size > 0 && 32 + SInt64(p.pos) + p.size <= c->size)
            std::memcpy(b + 32 + p.pos, p.data, std::size_t(p.size));
    }
    if (err_info* e = insert_chunk(f, c, &page->image)) return e;
    max_log(2, "image chunk->size=0x%x\n", unsigned(mp->chunk_size));
    if (err_info* e = max_write_title(f, page)) return e;
    page->time = mp->time;
    if (err_info* e = max_write_page_record(f, page)) return e;
    // The id is used up only once image, title and record are all in the document.
    ++f->next_page_id;
    return max_flush(f);
}

// Rebuilds the directory from f->pages, then writes the header that points to it. Repeated calls
// reuse the directory's place while it fits: going from 3 to 4 pages raises it from 96 to 128
// bytes, so it moves to the end and the old one is marked unused.
err_info* max_write_header(max_info* f) {
    chunk_info dir{};
    dir.kind = kMaxKindDirectory;
    dir.type = 0x8000;
    alloc_chunk_buf(f, &dir);
    if (!dir.buf) return max_err("alloc_chunk_buf", kMaxOutOfMemory, int(dir.size));
    err_info* e = insert_chunk(f, &dir, &f->bermuda);
    max_free_chunk(&dir);
    if (e) return e;
    // Chunks are written before the header, so the header does not refer to a directory that has
    // yet to be written.
    if (err_info* fe = max_flush(f)) return fe;
    if (f->header_buf_size < kHeaderSize) {
        if (err_info* ge = max_grow("write_header", kHeaderSize, reinterpret_cast<void**>(&f->header))) return ge;
        f->header_buf_size = kHeaderSize;
    }
    // Fields are written up to byte 187, which is why the buffer was first brought to at least the
    // full header size.
    std::memset(f->header, 0, std::size_t(f->header_buf_size));
    f->signature = 0x12345678;
    PutU32(f->header, f->signature);
    PutU32(f->header + 32, f->version);
    PutU32(f->header + 92, f->page_count);
    // Read after the insert above, so the count includes the directory itself.
    PutU32(f->header + 108, f->chunk_count);
    PutU32(f->header + 136, f->header_size);
    PutU32(f->header + 164, f->bermuda);
    PutU32(f->header + 168, f->tunguska);
    PutU32(f->header + 172, f->annot);
    PutU32(f->header + 184, f->trail);
    if (err_info* we = max_write_data(f, 0, f->header, std::min(f->header_buf_size, f->header_size))) return we;
    f->header_written = true;
    std::fflush(f->file);
    return nullptr;
}

// Adds a page from an already compressed max_page_info. Passing false for write_header lets a
// caller add many pages and write the directory and header once at the end, as max_write does.
err_info* max_add_page(max_info* f, max_page_info* mp, bool write_header) {
    if (err_info* e = max_grow_array("insert_chunk", reinterpret_cast<void**>(&f->pages), &f->page_capacity,
                                     f->page_count, 8, sizeof(page_info)))
        return e;
    // Taken after the array has grown, since growing may move it.
    page_info& p = f->pages[f->page_count];
    p = page_info{};
    // The page holds its own copy of the name, apart from the caller's string.
    p.name = max_copy_text(mp->name);
    p.id = f->next_page_id;
    p.loaded = true;
    ++f->page_count;
    if (err_info* e = max_write_page(f, &p, mp)) return e;
    return write_header ? max_write_header(f) : nullptr;
}

// Writes the whole document from memory, each chunk at its recorded position. All chunks must have
// their buffers loaded, with at least size bytes; one without a buffer is reported as a write
// failure.
err_info* write_max(std::FILE* stream, max_info* f) {
    max_log(1, "write_max, hdr_size=0x%x, chunks=%d\n", unsigned(f->header_size), int(f->chunk_count));
    if (std::fseek(stream, 0, SEEK_SET) != 0 ||
        std::fwrite(f->header, 1, std::size_t(f->header_size), stream) != std::size_t(f->header_size))
        return max_err("err_info* write_max(FILE*, max_info*)", kMaxWriteFailed, int(f->header_size));
    for (SInt32 i = 0; i < f->chunk_count; ++i) {
        const chunk_info& c = f->chunks[i];
        max_log(2, "%d  %lx  %x  %x\n", int(i), long(std::ftell(stream)), unsigned(c.start), unsigned(c.size));
        if (!c.buf || std::fseek(stream, c.start, SEEK_SET) != 0 ||
            std::fwrite(c.buf, 1, std::size_t(c.size), stream) != std::size_t(c.size))
            return max_err("err_info* write_max(FILE*, max_info*)", kMaxWriteFailed, int(c.size));
    }
    max_log(1, "size %lx %x\n", long(std::ftell(stream)), unsigned(f->file_size));
    return nullptr;
}

// Each entry of pages must have been through max_compress_page. Their chunks are emptied by the
// call, but the structs still belong to the caller, who frees them with max_page_info_free.
err_info* max_write(const char* path, max_page_info* pages, SInt32 count) {
    const char* const where = "err_info* max_write(char*, max_page_info*, int)";
    if (!path) return max_err(where, kMaxNullName);
    max_log(1, "max_write %s\n", path);
    // Written beside the target and renamed over it when complete.
    std::string temp;
    if (!max_temp_beside(path, &temp)) return max_err(where, kMaxCannotOpen, path);
    max_info* f = nullptr;
    err_info* e = create_max(temp.c_str(), count, &f);
    for (SInt32 i = 0; !e && i < count; ++i) {
        e = max_add_page(f, &pages[i], false);
    }
    // Written once, after all pages, because the directory lists the page records' positions.
    if (!e) e = max_write_header(f);
    if (!e) {
        max_log(2, "page count %d, chunk count %d\n", int(f->page_count), int(f->chunk_count));
        e = write_max(f->file, f);
    }
    // Buffered data may fail to reach the disk only now, so this is checked before the file can
    // replace the target.
    if (!e && std::fflush(f->file) != 0) e = max_err(where, kMaxWriteFailed, int(f->file_size));
    // f is null when create_max failed. The file is closed before the rename, so the target name
    // never refers to a file still being written here.
    if (f) max_close(f);
    // Until the rename succeeds, a file already at path keeps its old contents; any earlier error
    // leaves it untouched.
    if (!e && std::rename(temp.c_str(), path) != 0) e = max_err(where, kMaxRenameFailed, path);
    // The error record stays as raised: closing and removing raise nothing.
    if (e) std::remove(temp.c_str());
    return e;
}
