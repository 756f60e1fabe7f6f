// Developer dumps of the MAX codec: a whole document (header, pages, chunks,
// parts, with every page decoded into the dump's log) and hex dumps.

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <cstring>

#include "codecs/MaxCodec.h"

namespace {

// Writes a readable account of a document to a stream: header fields and page table first, then
// the chunks the header refers to, then the chunk list with details that depend on the kind.
// max_dump drives this and hands raw bytes to max_hex_dump, which takes them from memory or, when
// that is null, from the document through getbytee. The character columns trail the hex by one
// line. As a side effect the dump loads the chunk list into the record, and while it decodes a
// page it borrows the record's debug pointer.
void DumpColumns(std::FILE* out, const UInt8* line, SInt32 n) {
    char a[17] = {}, b[17] = {};
    for (SInt32 i = 0; i < 16; ++i) {
        // Bytes outside 32 to 126 become dots so that control codes cannot upset the layout, and
        // positions from n on become blanks. With n = 20, a is full and b holds four characters
        // and twelve blanks.
        a[i] = i < n ? (line[i] >= 32 && line[i] <= 126 ? char(line[i]) : '.') : ' ';
        b[i] = i + 16 < n ? (line[i + 16] >= 32 && line[i + 16] <= 126 ? char(line[i + 16]) : '.') : ' ';
    }
    std::fprintf(out, "  %1.16s  %1.16s\n        ", a, b);
}

}  // namespace

// With memory given, offset counts from memory and f is not used. A count of zero or less prints
// just the closing newline.
void max_hex_dump(std::FILE* out, max_info* f, const UInt8* memory, SInt32 offset, SInt32 count) {
    UInt8 line[32] = {};
    SInt32 inLine = 0;
    bool first = true;
    for (SInt32 i = 0; i < count; ++i) {
        if (inLine == 0) {
            // The previous line's characters (blank the first time).
            DumpColumns(out, line, first ? 0 : 32);
            first = false;
        }
        SInt32 v = 0;
        // A byte that cannot be read from the document shows as 00, so a bad offset does not stop
        // the dump.
        if (memory)
            v = memory[offset + i];
        else if (getbytee(f, offset + i, &v))
            v = 0;
        line[inLine++] = UInt8(v);
        std::fprintf(out, "%02x ", unsigned(v & 0xff));
        if (inLine == 16) std::fprintf(out, "  ");
        if (inLine == 32) inLine = 0;
    }
    if (inLine > 0) {
        // Three blanks match the width of one printed byte.
        for (SInt32 k = inLine; k < 32; ++k) std::fprintf(out, "   ");
        DumpColumns(out, line, inLine);
    }
    std::fprintf(out, "\n");
}

void max_dump(max_info* f, std::FILE* out) {
    std::fprintf(out, "\nfile: %s\n", f->name ? f->name : "");
    std::fprintf(out, "chunk0 start %x\n", unsigned(f->header_size));
    std::fprintf(out, "chunk count %d\n", int(f->chunk_count));
    std::fprintf(out, "page count %d\n", int(f->page_count));
    std::fprintf(out, "signature %x\n", unsigned(f->signature));
    std::fprintf(out, "\nPage Summary:\n");
    std::fprintf(out, "   Page   Chunkid   Roswell    Image    noti1     noti2     Text    Title\n");
    for (SInt32 i = 0; i < f->page_count; ++i) {
        const page_info& p = f->pages[i];
        std::fprintf(out, "   %4d   %7d   %7x   %6x   %6x    %6x   %6x   %6x\n", int(i), int(p.id), unsigned(p.roswell),
                     unsigned(p.image), unsigned(p.noti1), unsigned(p.noti2), unsigned(p.text), unsigned(p.title));
    }
    std::fprintf(out, "\n");
    const std::pair<const char*, SInt32> refs[] = {{"bermuda", f->bermuda}, {"tunguska", f->tunguska},
                                                   {"annot", f->annot},     {"b0", f->b0},
                                                   {"b4", f->b4},           {"trail", f->trail}};
    for (const auto& [label, at] : refs) {
        std::fprintf(out, "%s: %x\n", label, unsigned(at));
        SInt32 size = 0;
        // The word two bytes into a chunk is its size, the same field read_chunk uses. The sum is
        // done in 64 bits because at plus a large size can pass the 32-bit range.
        if (at != 0 && !getworde(f, at + 2, &size) && size > 0 && SInt64(at) + size <= f->file_size)
            max_hex_dump(out, f, nullptr, at, size);
        std::fprintf(out, "\n");
    }
    max_hex_dump(out, f, nullptr, 0, std::min<SInt32>(256, f->file_size));
    // What comes before this needs just the header and page table, so it is still printed when the
    // chunk list turns out to be unreadable.
    if (!read_chunk_list(f)) {
        static const char* const partNames[] = {"colourmap", "preview", "notes", "tileinfo", "tiledata"};
        for (SInt32 i = 0; i < f->chunk_count; ++i) {
            chunk_info& c = f->chunks[i];
            std::fprintf(out, "%2d%s %-5x %-5x: page %-2d, type %s (%d), flags 0x%x, textflag=%x (%x) %s", int(i),
                         c.used ? "" : "u", unsigned(c.start), unsigned(c.size), int(c.page_id),
                         max_chunk_kind_name(c.kind), int(c.kind), unsigned(c.type), unsigned(c.text_flag),
                         unsigned(c.flags2), max_chunk_role(f, c.start));
            if (c.kind == kMaxKindImage)
                std::fprintf(out, "(%dx%d %d bpp, %d channels, tile %dx%d of %dx%d, preview %dx%d) ", int(c.width),
                             int(c.height), int(c.bpp), int(c.channels), int(c.tile_width), int(c.tile_height),
                             int(c.tiles_across), int(c.tiles_down), int(c.pv_width), int(c.pv_height));
            if (c.kind == kMaxKindText || c.kind == kMaxKindTitle) {
                SInt32 n = 0;
                // Text begins after the 32-byte chunk header and runs to a zero byte, a failed
                // read or the end of the chunk.
                for (SInt32 k = 32; k < c.size; ++k, ++n) {
                    SInt32 b = 0;
                    if (getbytee(f, c.start + k, &b) || b == 0) break;
                    if (n && n % 128 == 0) std::fprintf(out, "\n        ");
                    std::fputc(b < 32 || b == 127 ? '.' : b, out);
                }
                if (n % 128) std::fprintf(out, "\n");
                max_hex_dump(out, f, nullptr, c.start, std::min<SInt32>(64, c.size));
            } else if (c.kind == kMaxKindNotImage || c.kind == kMaxKindOther) {
                max_hex_dump(out, f, nullptr, c.start, c.size);
            } else if (c.kind == kMaxKindImage && c.part_count > 0) {
                max_hex_dump(out, f, nullptr, c.start, std::min<SInt32>(128, c.size));
                std::fprintf(out, "\n");
                for (SInt32 k = 0; k < c.part_count; ++k) {
                    const part_info& p = c.parts[k];
                    // Part positions count from the end of the 32-byte chunk header: start 0x100
                    // and pos 0x40 give 0x160.
                    const SInt32 from = c.start + 32 + p.pos;
                    std::fprintf(out, "      %d (%s): %5x  %5x:  %5x - %5x  ", int(k), k < 5 ? partNames[k] : "",
                                 unsigned(p.pos), unsigned(p.size), unsigned(from), unsigned(from + p.size));
                    max_hex_dump(out, f, nullptr, from, k == 4 ? std::min<SInt32>(64, p.size) : p.size);
                    std::fprintf(out, "\n");
                }
                // The level and log stream are global, so they are put back after the decode.
                const SInt32 level = max_level();
                std::FILE* log = max_log_stream();
                debug_info* saved = f->debug;
                // A copy is changed, not the caller's debug record, so redirecting the log to out
                // does not outlive this dump.
                debug_info dumpDebug = saved ? *saved : *max_default_debug();
                dumpDebug.log = out;
                f->debug = &dumpDebug;
                max_buffer page{nullptr, 0};
                // The decoded buffer is freed below, so the chunk must let go of it first;
                // otherwise max_free_chunk would free it a second time.
                if (!decode_tile(f, &c, &page)) c.image = nullptr;
                std::free(page.data);
                // dumpDebug is local to this block, so f must not keep pointing at it.
                f->debug = saved;
                max_set_level(level);
                max_set_log_stream(log);
            }
            std::fprintf(out, "\n");
        }
    }
    std::fprintf(out, "\n(ends)\n");
    std::fflush(out);
}
