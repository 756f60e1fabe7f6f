// The MAX document codec: reads, writes and edits multi-page scanned
// documents made of chunks (a header, then chunks laid end to end; each page
// has a page record, an image chunk with tiled pixel data and a preview, and
// optional title and text chunks). Little-endian throughout except the coded
// bilevel tile streams, which are big-endian 16-bit words.
//
// Free functions over plain records. Every operation returns nil on success
// or the codec's one error record (the next failure overwrites it). The codec
// keeps one error record, one logging state and one default debug record and
// is used from one thread at a time.
//
// Documents are read through bounded reads: no offset, size or count from the
// file is trusted before it is checked against the file and the page buffer.
// Editing operations write their result to a new file next to the document
// and rename it over the old one only when everything was written, so a
// failure leaves the documents as they were.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/MacTypes.h"

// ---- Errors and diagnostics

struct err_info {
    char where[96];  // the failing operation, or the label of a failed allocation
    SInt32 code;
    char text[256];
};

struct debug_info {
    SInt32 level;
    SInt32 line_limit;
    SInt32 first_tile;
    SInt32 tile_count;
    std::FILE* log;    // nil: log lines are discarded
    std::FILE* trace;  // per-line trace of bilevel decoding (nil: none)
    SInt32 line_counter;
};

constexpr SInt32 kMaxNoLimit = 2147483647;

// Error codes raised by the codec (the texts are the formats of max_err_format).
enum : SInt32 {
    kMaxOk = 0,
    kMaxOutOfMemory = 1,
    kMaxPageRange = 2,
    kMaxNullName = 3,
    kMaxReadFailed = 4,
    kMaxWriteFailed = 5,
    kMaxCannotOpen = 6,
    kMaxChunkNotFound = 7,
    kMaxSignature = 8,
    kMaxNoImageChunk = 9,
    kMaxInvalidData = 10,
    kMaxUniqueName = 11,
    kMaxCannotRemove = 14,
    kMaxTempFile = 17,
    kMaxUnknownDepth = 19,
    kMaxRenameFailed = 21,
    kMaxBermuda = 22,
    kMaxPosition = 32,
    kMaxHeaderInfo = 33,
    kMaxPreview = 34,
};

// The message format of an error code ("Unknown error %d" beyond the table).
const char* max_err_format(SInt32 code);
// Raises an error: fills the record from the code's format and the arguments.
err_info* max_err(const char* where, SInt32 code, ...);
struct max_info;
// As max_err, the text prefixed with the file record's name ("%s: %s").
err_info* max_err_file(const char* where, const max_info* f, SInt32 code, ...);
// Copies the error record into the kept second record; nil for nil.
err_info* max_err_save(const err_info* e);

// The default debug record, reset to level 0, no limits, log to standard
// error, no trace file.
debug_info* max_default_debug();
void max_debug_reset(debug_info* d);
// A separate debug record (release with std::free); nil without memory.
debug_info* max_debug_new(SInt32 level, SInt32 line_limit, SInt32 first_tile, SInt32 tile_count, std::FILE* log);
void max_debug_attach(max_info* f, debug_info* d);
void max_debug_set_trace(debug_info* d, std::FILE* trace);
// The current logging level and stream (log lines below go there).
void max_set_level(SInt32 level);
SInt32 max_level();
std::FILE* max_log_stream();
void max_set_log_stream(std::FILE* log);
// A log line of at most 250 bytes to the current log stream, when the current
// level is at least level.
void max_log(SInt32 level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The lines the codec writes whatever the level (a failed tile, an unknown
// tile code, ...): standard error unless redirected (nil: standard error),
// or nowhere while they are off.
void max_set_message_stream(std::FILE* out);
void max_set_messages_enabled(bool on);
void max_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The size flag: count coded bilevel tiles whose block is almost as large as
// the raw tile.
void max_set_size_flag(bool on);

// Allocation routines: a request of 0 bytes succeeds with no block; a failed
// or negative request raises error 1 with the length, the label as the where.
err_info* max_alloc(const char* label, SInt64 length, void** out);
err_info* max_alloc_clear(const char* label, SInt64 length, void** out);
err_info* max_grow(const char* label, SInt64 length, void** block);
void max_free(void** block);
// Room for one more entry of an array of elsize-byte entries holding count:
// grown by step entries (cleared) when full.
err_info* max_grow_array(const char* label, void** array, SInt32* capacity, SInt32 count, SInt32 step,
                         std::size_t elsize);
// A copy of a text with the C allocator (nil for nil or without memory).
char* max_copy_text(const char* text);

// "Image", "Text ", "NotI ", "Title" or "t%-4x:" (a kept buffer).
const char* max_chunk_kind_name(SInt32 kind);
// "%4d " below 4,096 bytes, else "%4dK" or "%4dM".
char* max_size_text(char* buffer, SInt32 count);

// ---- Records

struct cache_info {
    UInt8* buf;
    SInt32 capacity;
    SInt32 valid;
    SInt32 offset;
};

struct part_info {
    SInt32 pos;
    SInt32 size;
    SInt32 stored_size;
    UInt8* data;  // owned by a writer
};

struct tile_rec {
    UInt8* block;  // owned by a writer: the block as it goes to the file
    SInt32 size;   // block size, the 4-byte prefix included
    SInt32 code;   // coding hint from the tile table
    SInt32 other;
};

enum : SInt32 { kMaxKindImage = 0, kMaxKindText = 1, kMaxKindNotImage = 2, kMaxKindOther = 3, kMaxKindTitle = 4,
                kMaxKindPageRecord = 5, kMaxKindDirectory = 6 };

struct chunk_info {
    SInt32 start, size, page_id, type, text_flag, flags2, kind, used, not_image;
    SInt32 width, height, pv_width, pv_height, xres, yres, bpp, channels;
    SInt32 tile_width, tile_height, tiles_across, tiles_down, tile_count, tile_line_bytes, line_bytes;
    tile_rec* tiles;
    SInt32 tileinfo_first;
    SInt32 part_count;
    part_info* parts;
    SInt32 after_parts;
    UInt8* image;  // decoded page, owned until handed out
    SInt32 image_size;
    UInt8* preview;
    SInt32 preview_size;
    UInt8* buf;  // the chunk's bytes as they go to the file
    SInt32 buf_size;
    bool loaded, written;
};

struct page_info {
    SInt32 id;
    SInt32 roswell;  // offset of the page record
    bool loaded;
    SInt32 image, noti1, noti2, text, title;
    char* name;  // owned; nil until looked up
    SInt32 time;
};

struct max_info {
    char* name;
    std::FILE* file;
    SInt32 version;
    SInt32 file_time;
    cache_info data_cache;
    cache_info word_cache;
    SInt32 file_size;
    SInt32 header_size;
    chunk_info* chunks;
    SInt32 page_count, page_capacity;
    SInt32 chunk_count, chunk_capacity;
    SInt32 signature;
    SInt32 bermuda, tunguska, annot, trail, b0, b4;
    page_info* pages;
    SInt32 file_kind;
    UInt8* header;
    SInt32 header_buf_size;
    SInt32 next_page_id;
    bool header_written;
    debug_info* debug;
    bool version_a;
    bool pending;  // a read of a sequence failed; pending_error holds it
    err_info pending_error;
    bool chunks_loaded;
    bool writable;
};

struct cpoint {
    SInt32 x, y;
};

// A page buffer handed between the codec and its caller.
struct max_buffer {
    UInt8* data;
    SInt32 size;
};

// ---- Reading (the four operations the application uses first)

// Opens a document read-only; on failure *out is nil.
err_info* max_open(const char* path, max_info** out);
SInt32 max_page_count(const max_info* f);
// Decodes page index into a new buffer (buffer->data must be nil) that the
// caller releases with std::free. Every out argument except buffer and
// resolution may be nil. size = (width, height); row = (row pixels, height)
// with the row pixels a multiple of 32 for 1-bit pages; bpp 1, 8 or 24 (24:
// 0x00RRGGBB little-endian words).
err_info* max_decode_page(max_info* f, SInt32 index, cpoint* size, cpoint* row, SInt32* bpp, max_buffer* buffer,
                          SInt32* buffer_size, SInt32* resolution);
void max_close(max_info* f);

err_info* max_new(max_info** out);
// Opens a file; writable: for reading and writing (editing), else read-only.
err_info* max_open_file(max_info* f, const char* path, bool writable = false);
err_info* max_openf(max_info* f, std::FILE* stream, const char* name);
err_info* setup_max(max_info* f);
err_info* read_chunk(max_info* f, chunk_info* c, SInt32 offset);
err_info* read_chunk_list(max_info* f);
err_info* chunk_find(max_info* f, SInt32 offset, chunk_info** out, bool* allocated);
err_info* find_page(max_info* f, SInt32 index, page_info** out);
err_info* find_page_chunk(max_info* f, SInt32 index, chunk_info** out, bool* allocated, page_info** page);
err_info* load_page_name(max_info* f, SInt32 index);
// Releases what a chunk record owns (not the record).
void max_free_chunk(chunk_info* c);
void max_free_temp_chunk(chunk_info* c);

err_info* max_cache_data(max_info* f, cache_info* cache, SInt32 offset, SInt32 length, SInt32 minimum,
                         const UInt8** out);
err_info* getworde(max_info* f, SInt32 offset, SInt32* value);
err_info* gethwe(max_info* f, SInt32 offset, SInt32* value);
err_info* getbytee(max_info* f, SInt32 offset, SInt32* value);
err_info* max_read_data(max_info* f, SInt32 offset, void* bytes, SInt32 length);
err_info* max_write_data(max_info* f, SInt32 offset, const void* bytes, SInt32 length);
// The chunk's bytes read again into its buffer ("read_chunk_buf").
err_info* max_read_chunk_buf(max_info* f, chunk_info* c);

// Page-level queries.
err_info* max_page_info_get(max_info* f, SInt32 index, cpoint* size, cpoint* row, SInt32* bpp, SInt32* buffer_size,
                            SInt32* chunk_size, SInt32* time);
err_info* max_page_name(max_info* f, SInt32 index, const char** name);
// The preview decoded top-down (released by the caller with std::free);
// depth 24 for 24-bit pages, else 8.
err_info* max_page_preview(max_info* f, SInt32 index, const char** name, cpoint* size, SInt32* depth,
                           max_buffer* out);
err_info* max_page_preview_info(max_info* f, SInt32 index, const char** name, cpoint* size, SInt32* depth);
err_info* max_decode_page_into(max_info* f, SInt32 index, cpoint* row, SInt32* bpp, max_buffer* buffer,
                               SInt32* buffer_size, SInt32* resolution);
err_info* max_free_page_image(max_info* f, SInt32 index);
bool max_largest_preview(max_info* f, cpoint* size);
const char* max_file_name(const max_info* f);
SInt32 max_file_kind(const max_info* f);
SInt32 max_end_offset(const max_info* f);

// The role of the chunk at start: "bermuda", "tunguska", "annot", "b0",
// "b4" or "trail" for a header reference, else "roswell", "noti1", "noti2",
// "text", "title" or "image" for a page's reference, else "".
const char* max_chunk_role(const max_info* f, SInt32 start);

// ---- Tiles and previews

// The bilevel code table (219 entries of (code << 16) | length) and the byte
// transition table (258 entries of (next << 16) | position).
const UInt32* max_btab();
const UInt32* max_atab();
// Run lookup of the decoding tables (for checking the tables): the entry of
// the 13-bit index in the white (black = false) or black run table.
UInt32 max_run_entry(bool black, UInt32 index13);
UInt32 max_mode_entry(UInt32 index7);

// Decodes the page's image chunk into buffer (allocated here when its data
// is nil; a given buffer must hold the page buffer size).
err_info* decode_tile(max_info* f, chunk_info* c, max_buffer* buffer);

err_info* rle_decode(const char* name, const UInt8* data, SInt32 size, cpoint preview, SInt32 bpp, SInt32* written,
                     bool flip, UInt8** out);
err_info* decode_preview(max_info* f, chunk_info* c, bool flip, UInt8** out);
SInt32 build_preview(chunk_info* c, SInt32 src_row_bytes, SInt32 src_bpp, const UInt8* pixels);
SInt32 add_preview(chunk_info* c, part_info* p);
SInt32 max_rle_encode(const UInt8* src, SInt32 length, UInt8* dst);

// ---- Writing

struct max_page_info {
    SInt32 width, height;
    SInt32 depth;  // 1, 8, 24 or 32 (32: 0x00RRGGBB words)
    SInt32 src_row_bytes;
    SInt32 reserved0;
    SInt32 chunk_size;   // result
    chunk_info* chunk;   // result: the image chunk template
    const char* name;
    bool single_tile;
    SInt32 reserved[3];
    SInt32 time;
    debug_info* debug;
};

void max_page_info_init(max_page_info* mp);
void max_page_info_free(max_page_info* mp);
err_info* create_max(const char* path, SInt32 pages, max_info** out);
err_info* max_compress_page(max_page_info* mp, const UInt8* pixels, SInt32 length);
SInt32 build_tiledata(chunk_info* c, const UInt8* pixels, SInt32 src_row_bytes, SInt32 depth, debug_info* d);
// A JPEG tile at quality; the compressed length, 0 after a library error.
SInt32 max_encode_jpeg_tile(const UInt8* pixels, SInt32 width, SInt32 height, UInt8** out, SInt32* capacity,
                            SInt32 depth, SInt32 src_row_bytes, SInt32 quality);
err_info* insert_chunk(max_info* f, chunk_info* templ, SInt32* reference);
void alloc_chunk_buf(max_info* f, chunk_info* c);
err_info* max_flush(max_info* f);
err_info* max_write_page(max_info* f, page_info* page, max_page_info* mp);
err_info* max_write_title(max_info* f, page_info* page);
err_info* max_write_page_record(max_info* f, page_info* page);
err_info* max_write_header(max_info* f);
err_info* max_add_page(max_info* f, max_page_info* mp, bool write_header);
err_info* max_write(const char* path, max_page_info* pages, SInt32 count);
err_info* write_max(std::FILE* stream, max_info* f);
// A new empty file beside path (its name in *temp) for a document written
// whole and then renamed over path; false when none can be made.
bool max_temp_beside(const char* path, std::string* temp);

// ---- Page editing (documents edited through a new file renamed over the old)

err_info* max_rename_page(max_info* f, SInt32 index, const char* name);
err_info* max_overwrite_title(max_info* f, SInt32 index, const char* text);
err_info* max_replace_page(max_info* f, SInt32 index, SInt32 width, SInt32 height, SInt32 depth,
                           SInt32 src_row_bytes, const UInt8* pixels, SInt32 length);
err_info* max_unstack(max_info* f, SInt32 index, bool remove, const char* path, const char* page_name,
                      max_info** out);
err_info* max_unstack_mult(max_info* f, SInt32 first, bool remove, const char* path, SInt32 count, max_info** out);
err_info* max_merge(max_info* dest, max_info* src, SInt32 dest_index);
err_info* max_release_chunk(max_info* f, SInt32 offset);
err_info* max_release_page(max_info* f, SInt32 index);

// ---- PDF page table: counts a PDF's pages (the record's name is its path)
// and names them "Page 1", "Page 2", ...
err_info* setup_pdf(max_info* f);

// ---- Diagnostics
void max_dump(max_info* f, std::FILE* out);
void max_hex_dump(std::FILE* out, max_info* f, const UInt8* memory, SInt32 offset, SInt32 count);
