// The MAX codec's error record, logging, allocation and the reading side:
// opening a document, its header, chunks, pages and page names.

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "codecs/MaxCodec.h"
#include "platform/bytes/ByteReader.h"

namespace {

// Turns an open file into a record of header, chunks and pages, and holds the error, log and
// allocation helpers used along the way. Opening stores the stream in the record, and setup_max
// checks the signature, counts and page directory against the file size before it fills the page
// table. Chunks are parsed later, either as a whole list or one at a time into temporary records
// that the caller frees. Field reads go through a cached window, and runs of them keep their first
// failure in the record until it is taken. Errors are returned as a pointer to one global record,
// so a later error replaces the text of an earlier one.
err_info gMaxError;
// A second record, so that a saved error survives later calls to max_err.
err_info gMaxSaved;
// One record shared by the documents that have no debug settings of their own.
debug_info gMaxDefaultDebug;
SInt32 gMaxLevel = 0;
std::FILE* gMaxLog = nullptr;
// Null means stderr.
std::FILE* gMaxMessages = nullptr;
bool gMaxMessagesOn = true;
char gMaxKindName[16];

// Indexed directly by error code, so the order must match the code constants, and callers must
// pass arguments that fit the placeholders of their entry.
const char* const kMaxFormats[] = {
    "OK",
    "Out of memory (%d bytes)",
    "Page number %d out of range (0..%d)",
    "Invalid (null) name",
    "Failed to read %d bytes",
    "Failed to write %d bytes",
    "Cannot open file '%s'",
    "Chunk at pos %d not found",
    "Signature failure (%x)",
    "Could not find image chunk for page %d",
    "Decompression - invalid data",
    "Cannot make unique filename from '%s'",
    "Cannot process that file format",
    "Unknown file type",
    "Could not remove file '%s' (%s)",
    "Failed to generate preview image",
    "Operation cancelled (%s)",
    "Could not make temporary file",
    "Could not execute '%s'",
    "Unknown pixel depth (%d)",
    "File '%s' already exists",
    "Could not rename file to '%s'",
    "Bermuda chunk corrupt at %x",
    "G4 compression failed",
    "G4 decompression failed",
    "Could not create directory '%s'",
    "Could not write image to '%s' as %s",
    "Could not read multi-page images from file '%s'",
    "Could not convert image '%s' to greyscale",
    "PDF file '%s' does not contain images",
    "Directory '%s' not found",
    "Could not rename directory to '%s'",
    "File position %d out of range (%d..%d)",
    "Unable to read image header information ('%s')",
    "Unable to read preview",
    "No trash directory is defined",
    "No scanning directory is defined",
    "Scanning cancelled",
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Both texts are cut to the size of their fields, and a code outside the table gives a numbered
// message. None of args may point into gMaxError.text, since that is the buffer being written.
void MaxFillError(const char* where, SInt32 code, std::va_list args) {
    std::snprintf(gMaxError.where, sizeof gMaxError.where, "%s", where ? where : "");
    gMaxError.code = code;
    if (code >= 0 && code < SInt32(std::size(kMaxFormats)))
        std::vsnprintf(gMaxError.text, sizeof gMaxError.text, kMaxFormats[code], args);
    else
        std::snprintf(gMaxError.text, sizeof gMaxError.text, "Unknown error %d", int(code));
}
#pragma GCC diagnostic pop

// Page record and directory layout (current layout unless marked).
constexpr SInt32 kRecordTime = 32, kRecordImage = 66, kRecordNoti1 = 136, kRecordText = 140, kRecordNoti2 = 206,
                 kRecordTitle = 210;
// Entries begin 54 bytes into the directory, or 52 in a version_a file, and take 12 bytes each.
constexpr SInt32 kDirectoryEntries = 54, kDirectoryEntriesA = 52;
// Largest part count and tile count accepted from a file.
constexpr SInt32 kMaxParts = 64;
constexpr SInt32 kMaxTiles = 1 << 20;

// Keeps the bits: 0xffffffff becomes -1. File offsets with the top bit set therefore turn negative
// and fail the range checks.
SInt32 Signed32(UInt32 v) { return SInt32(v); }

// The sticky sequence of field reads: after the first failure the other
// fields read as -1 and the failure is kept pending.
struct MaxFields {
    // The pending state lives in the document, so it must be taken before another sequence of
    // reads begins on the same record.
    max_info* f;
    SInt32 word(SInt32 offset) { return get(getworde, offset); }
    SInt32 half(SInt32 offset) { return get(gethwe, offset); }
    // A stored value may itself be -1, so the result alone does not tell failure; take does.
    SInt32 get(err_info* (*reader)(max_info*, SInt32, SInt32*), SInt32 offset) {
        if (f->pending) return -1;
        SInt32 v = -1;
        if (err_info* e = reader(f, offset, &v)) {
            f->pending = true;
            // Copied by value because the global record that e points to may be overwritten before
            // the error is taken.
            f->pending_error = *e;
            return -1;
        }
        return v;
    }
    // The pending failure, cleared and raised again.
    err_info* take() {
        if (!f->pending) return nullptr;
        f->pending = false;
        gMaxError = f->pending_error;
        return &gMaxError;
    }
};

// The answer depends on not_image and text_flag as well as type, so those must be read first. Type
// 0x4000 is an image in a version_a file and a page record elsewhere.
SInt32 MaxKind(const max_info* f, const chunk_info* c) {
    switch (c->type) {
    case 0x1000: return c->not_image ? kMaxKindNotImage : kMaxKindImage;
    case 0x1001: return c->text_flag ? kMaxKindText : kMaxKindTitle;
    case 0x4000: return f->version_a ? kMaxKindImage : kMaxKindPageRecord;
    case 0x8000: return kMaxKindDirectory;
    default: return kMaxKindOther;
    }
}

// Names are separate allocations and go before the array that holds them. Null and zero afterwards
// make a second call harmless.
void MaxFreePages(max_info* f) {
    for (SInt32 i = 0; i < f->page_count && f->pages; ++i) max_free(reinterpret_cast<void**>(&f->pages[i].name));
    max_free(reinterpret_cast<void**>(&f->pages));
    f->page_count = f->page_capacity = 0;
}

}  // namespace

// The first match wins, so document-level references come before pages, and a chunk used as both
// text and title is reported as text. The result is a literal and is not freed.
const char* max_chunk_role(const max_info* f, SInt32 s) {
    if (s == f->bermuda) return "bermuda";
    if (s == f->tunguska) return "tunguska";
    if (s == f->annot) return "annot";
    if (s == f->b0) return "b0";
    if (s == f->b4) return "b4";
    if (s == f->trail) return "trail";
    for (SInt32 i = 0; i < f->page_count && f->pages; ++i) {
        const page_info& p = f->pages[i];
        if (s == p.roswell) return "roswell";
        if (s == p.noti1) return "noti1";
        if (s == p.noti2) return "noti2";
        if (s == p.text) return "text";
        if (s == p.title) return "title";
        if (s == p.image) return "image";
    }
    return "";
}

// ---- Errors

const char* max_err_format(SInt32 code) {
    return code >= 0 && code < SInt32(std::size(kMaxFormats)) ? kMaxFormats[code] : "Unknown error %d";
}

// The returned pointer refers to the global record, so a caller that needs the error beyond the
// next one must copy it or use max_err_save.
err_info* max_err(const char* where, SInt32 code, ...) {
    std::va_list args;
    va_start(args, code);
    MaxFillError(where, code, args);
    va_end(args);
    return &gMaxError;
}

err_info* max_err_file(const char* where, const max_info* f, SInt32 code, ...) {
    std::va_list args;
    va_start(args, code);
    MaxFillError(where, code, args);
    va_end(args);
    if (f && f->name) {
        // The prefixed text is built in a local buffer because snprintf must not read from and
        // write to the same memory. A long file name can push out the end of the message.
        char text[sizeof gMaxError.text];
        std::snprintf(text, sizeof text, "%s: %s", f->name, gMaxError.text);
        std::memcpy(gMaxError.text, text, sizeof text);
    }
    return &gMaxError;
}

// There is one saved slot, so a second save replaces the first.
err_info* max_err_save(const err_info* e) {
    if (!e) return nullptr;
    gMaxSaved = *e;
    return &gMaxSaved;
}

// ---- Logging and debug records

void max_debug_reset(debug_info* d) {
    d->level = 0;
    d->line_limit = kMaxNoLimit;
    d->first_tile = 0;
    d->tile_count = kMaxNoLimit;
    d->log = stderr;
    d->trace = nullptr;
    d->line_counter = 0;
}

// Every call resets the shared record, so changes made through an earlier pointer are lost.
debug_info* max_default_debug() {
    max_debug_reset(&gMaxDefaultDebug);
    return &gMaxDefaultDebug;
}

debug_info* max_debug_new(SInt32 level, SInt32 line_limit, SInt32 first_tile, SInt32 tile_count, std::FILE* log) {
    // calloc leaves trace null and the line counter zero. The caller owns the record, since
    // max_close does not free a document's debug pointer.
    auto* d = static_cast<debug_info*>(std::calloc(1, sizeof(debug_info)));
    if (!d) return nullptr;
    d->level = level;
    d->line_limit = line_limit;
    d->first_tile = first_tile;
    d->tile_count = tile_count;
    d->log = log;
    return d;
}

void max_debug_attach(max_info* f, debug_info* d) {
    // The pointer is borrowed, so d must outlive its use by the document.
    if (f) f->debug = d;
}
void max_debug_set_trace(debug_info* d, std::FILE* trace) {
    if (d) d->trace = trace;
}
// The level is shared by the whole process, and max_openf replaces it with that of the document
// being opened.
void max_set_level(SInt32 level) { gMaxLevel = level; }
SInt32 max_level() { return gMaxLevel; }
std::FILE* max_log_stream() { return gMaxLog; }
void max_set_log_stream(std::FILE* log) { gMaxLog = log; }

void max_log(SInt32 level, const char* format, ...) {
    if (!gMaxLog || gMaxLevel < level) return;
    // Longer messages are cut to 250 characters.
    char line[251];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fputs(line, gMaxLog);
}

void max_set_message_stream(std::FILE* out) { gMaxMessages = out; }
void max_set_messages_enabled(bool on) { gMaxMessagesOn = on; }

void max_message(const char* format, ...) {
    if (!gMaxMessagesOn) return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(gMaxMessages ? gMaxMessages : stderr, format, args);
    va_end(args);
}

// ---- Allocation

err_info* max_alloc(const char* label, SInt64 length, void** out) {
    *out = nullptr;
    // Length zero succeeds with a null pointer, so callers must not take null alone for a failure.
    if (length == 0) return nullptr;
    // Sizes are limited to what a signed 32-bit count can hold.
    if (length < 0 || UInt64(length) > 0x7fffffffULL) return max_err(label, kMaxOutOfMemory, int(length));
    *out = std::malloc(std::size_t(length));
    return *out ? nullptr : max_err(label, kMaxOutOfMemory, int(length));
}

err_info* max_alloc_clear(const char* label, SInt64 length, void** out) {
    if (err_info* e = max_alloc(label, length, out)) return e;
    if (*out) std::memset(*out, 0, std::size_t(length));
    return nullptr;
}

err_info* max_grow(const char* label, SInt64 length, void** block) {
    // Length zero leaves the block as it is and does not free it.
    if (length == 0) return nullptr;
    if (length < 0 || UInt64(length) > 0x7fffffffULL) return max_err(label, kMaxOutOfMemory, int(length));
    // The result goes to a separate variable because realloc keeps the old block when it fails,
    // and *block must still refer to it.
    void* grown = std::realloc(*block, std::size_t(length));
    if (!grown) return max_err(label, kMaxOutOfMemory, int(length));
    *block = grown;
    return nullptr;
}

// Clearing the caller's pointer makes repeated release harmless, which the cleanup code here
// relies on.
void max_free(void** block) {
    std::free(*block);
    *block = nullptr;
}

// Makes room for one more element: capacity 32 with count 32 and step 32 grows to 64, while count
// 31 changes nothing. Growing may move the array, so pointers to its elements become invalid.
err_info* max_grow_array(const char* label, void** array, SInt32* capacity, SInt32 count, SInt32 step,
                         std::size_t elsize) {
    if (count < *capacity) return nullptr;
    const SInt32 grown = *capacity + step;
    if (err_info* e = max_grow(label, SInt64(grown) * SInt64(elsize), array)) return e;
    // Just the new slots are cleared, so a slot taken later begins with null pointers.
    std::memset(static_cast<char*>(*array) + std::size_t(*capacity) * elsize, 0,
                std::size_t(grown - *capacity) * elsize);
    *capacity = grown;
    return nullptr;
}

// Returns null both for null text and when memory runs out. The caller frees the copy.
char* max_copy_text(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// Unknown kinds are formatted into one static buffer, so that result lasts until the next unknown
// kind is named.
const char* max_chunk_kind_name(SInt32 kind) {
    switch (kind) {
    case kMaxKindImage: return "Image";
    case kMaxKindText: return "Text ";
    case kMaxKindNotImage: return "NotI ";
    case kMaxKindTitle: return "Title";
    default: std::snprintf(gMaxKindName, sizeof gMaxKindName, "t%-4x:", unsigned(kind)); return gMaxKindName;
    }
}

char* max_size_text(char* buffer, SInt32 count) {
    // For a count that is not negative the buffer needs 6 bytes: four digits, a suffix and the
    // closing zero.
    if (count < 4096) {
        std::sprintf(buffer, "%4d ", int(count));
        return buffer;
    }
    // Rounds to the nearest unit: 5000000 gives 4883 K, which is over 4095 and so prints as 5M.
    // The 64-bit sum keeps the added 512 from overflowing.
    const SInt32 k = SInt32((SInt64(count) + 512) / 1024);
    if (k <= 4095)
        std::sprintf(buffer, "%4dK", int(k));
    else
        std::sprintf(buffer, "%4dM", int((k + 512) / 1024));
    return buffer;
}

// ---- Low-level reads

err_info* max_read_data(max_info* f, SInt32 offset, void* bytes, SInt32 length) {
    // A short read counts as failure, and bytes may then be partly filled.
    if (length < 0 || offset < 0 || std::fseek(f->file, offset, SEEK_SET) != 0 ||
        std::fread(bytes, 1, std::size_t(length), f->file) != std::size_t(length))
        return max_err_file("err_info* max_read_data(max_info*, int, void*, int)", f, kMaxReadFailed, int(length));
    return nullptr;
}

// file_size is not changed here, so code that appends must advance it, as CopyChunk does. The seek
// also has a second use: a stream open for update needs one when it switches between reading and
// writing.
err_info* max_write_data(max_info* f, SInt32 offset, const void* bytes, SInt32 length) {
    if (length < 0 || offset < 0 || std::fseek(f->file, offset, SEEK_SET) != 0 ||
        std::fwrite(bytes, 1, std::size_t(length), f->file) != std::size_t(length))
        return max_err_file("err_info* max_write_data(max_info*, int, void*, int)", f, kMaxWriteFailed, int(length));
    return nullptr;
}

err_info* max_read_chunk_buf(max_info* f, chunk_info* c) {
    // The existing buffer is reused, and the bytes come from the file again, so changes in buf
    // that were not yet written are lost.
    if (err_info* e = max_grow("read_chunk_buf", c->size, reinterpret_cast<void**>(&c->buf))) return e;
    c->buf_size = c->size;
    return max_read_data(f, c->start, c->buf, c->size);
}

// Hands out a pointer into the cache, which stays valid until the next call that refills the same
// cache. Length is what is wanted and minimum what is enough, so near the end of a file fewer
// bytes can still succeed.
err_info* max_cache_data(max_info* f, cache_info* cache, SInt32 offset, SInt32 length, SInt32 minimum,
                         const UInt8** out) {
    *out = nullptr;
    if (offset < 0 || length < 0 || offset > f->file_size)
        return max_err("err_info* max_cache_data(max_info*, cache_info*, int, int, int, unsigned char**)",
                       kMaxPosition, int(offset), 0, int(f->file_size));
    // Already there (a window read before).
    if (cache->buf && offset >= cache->offset && SInt64(offset) + length <= SInt64(cache->offset) + cache->valid) {
        *out = cache->buf + (offset - cache->offset);
        return nullptr;
    }
    // The buffer grows to the largest request so far and is not shrunk.
    if (cache->capacity < length) {
        if (err_info* e = max_grow("max_cache_data", length, reinterpret_cast<void**>(&cache->buf))) return e;
        cache->capacity = length;
    }
    // The window counts as empty until the read is done, so a failure does not leave old bytes
    // listed under the new offset.
    cache->valid = 0;
    cache->offset = offset;
    SInt32 got = 0;
    if (length > 0 && std::fseek(f->file, offset, SEEK_SET) == 0)
        got = SInt32(std::fread(cache->buf, 1, std::size_t(length), f->file));
    cache->valid = got;
    // Asking for 4096 bytes with a minimum of 4 accepts a read of 10 bytes and rejects one of 3.
    if (got < minimum && got != length)
        return max_err("err_info* max_cache_data(max_info*, cache_info*, int, int, int, unsigned char**)",
                       kMaxPosition, int(offset), 0, int(f->file_size));
    *out = cache->buf;
    return nullptr;
}

namespace {

err_info* MaxGetInt(max_info* f, SInt32 offset, SInt32 width, SInt32* value) {
    *value = -1;
    // Subtracting the width keeps the whole value inside the file: a 4-byte read in a 100-byte
    // file may start at 96 at the latest.
    if (offset < 0 || SInt64(offset) > SInt64(f->file_size) - width)
        return max_err("err_info* getworde(max_info*, int, int*)", kMaxPosition, int(offset), 0, int(f->file_size));
    cache_info& c = f->word_cache;
    // The window must hold the complete value; one that straddles its end causes a refill from the
    // value's own offset.
    if (!c.buf || offset < c.offset || SInt64(offset) + width > SInt64(c.offset) + c.valid) {
        // Refill the window with up to 4,096 bytes from the offset.
        const UInt8* p = nullptr;
        if (err_info* e = max_cache_data(f, &c, offset, std::min<SInt32>(4096, f->file_size - offset), width, &p)) {
            if (width == 4) max_message("   - getworde %x\n", unsigned(offset));
            return e;
        }
    }
    // The refill may have moved both the buffer and its offset, so the position is worked out from
    // c afterwards.
    pv::bytes::ByteReader r(c.buf + (offset - c.offset), std::size_t(width), true);
    *value = width == 4 ? Signed32(r.u32()) : width == 2 ? SInt32(r.u16()) : SInt32(r.u8());
    return nullptr;
}

}  // namespace

err_info* getworde(max_info* f, SInt32 offset, SInt32* value) { return MaxGetInt(f, offset, 4, value); }
err_info* gethwe(max_info* f, SInt32 offset, SInt32* value) { return MaxGetInt(f, offset, 2, value); }
err_info* getbytee(max_info* f, SInt32 offset, SInt32* value) { return MaxGetInt(f, offset, 1, value); }

// ---- Opening

err_info* max_new(max_info** out) {
    void* block = nullptr;
    // A cleared record lets max_close run at any stage of a failed opening.
    if (err_info* e = max_alloc_clear("max_new", sizeof(max_info), &block)) {
        *out = nullptr;
        return e;
    }
    *out = static_cast<max_info*>(block);
    (*out)->debug = max_default_debug();
    return nullptr;
}

err_info* max_open(const char* path, max_info** out) {
    *out = nullptr;
    max_info* f = nullptr;
    if (err_info* e = max_new(&f)) return e;
    if (err_info* e = max_open_file(f, path, false)) {
        // The error sits in the global record and outlives f.
        max_close(f);
        return e;
    }
    *out = f;
    return nullptr;
}

err_info* max_open_file(max_info* f, const char* path, bool writable) {
    if (!path) return max_err("err_info* max_open_file(max_info*, char*)", kMaxNullName);
    std::FILE* stream = writable ? std::fopen(path, "r+b") : std::fopen(path, "rb");
    if (!stream) return max_err("err_info* max_open_file(max_info*, char*)", kMaxCannotOpen, path);
    // Buffering is switched off, so writes go straight to the file and the codec's own cache
    // windows take the place of read buffering.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    f->writable = writable;
    return max_openf(f, stream, path);
}

err_info* max_openf(max_info* f, std::FILE* stream, const char* name) {
    if (f->debug) {
        // The document's level and log become those of the whole process.
        gMaxLevel = f->debug->level;
        gMaxLog = f->debug->log;
    }
    struct stat st {};
    // Stored before anything can fail, so max_close closes the stream on the error paths too.
    f->file = stream;
    if (fstat(fileno(stream), &st) == 0) {
        // Offsets are signed 32-bit numbers, so in a larger file just the first 2147483647 bytes
        // count.
        f->file_size = st.st_size > 0x7fffffff ? 0x7fffffff : SInt32(st.st_size);
        f->file_time = SInt32(st.st_ctime);
    }
    max_free(reinterpret_cast<void**>(&f->name));
    f->name = max_copy_text(name);
    // Also reached when fstat fails on a fresh record, whose size is still zero.
    if (f->file_size == 0) return max_err_file("err_info* max_openf(max_info*, FILE*, char*)", f, kMaxSignature, -1);
    f->file_kind = 1;
    return setup_max(f);
}

// Reads in dependency order: signature, then counts, then the chunk references, then the directory
// that one of them points to. Allocations stay in f when a later check fails and are left for
// max_close.
err_info* setup_max(max_info* f) {
    const char* const where = "err_info* setup_max(max_info*)";
    SInt32 sig = -1;
    if (err_info* e = getworde(f, 0, &sig)) return e;
    // Clears a failure left over from earlier reads, which would make the reads below return -1.
    f->pending = false;
    f->signature = sig;
    MaxFields r{f};
    switch (UInt32(sig)) {
    // Just this signature carries a version number; for the others version keeps its initial zero.
    case 0x12345678: f->version = r.word(32); break;
    case 0x41476956: f->version_a = true; break;
    case 0x43476956:
    case 0x45476956:
    case 0x46426956:
    case 0x46476956: break;
    default: return max_err_file(where, f, kMaxSignature, unsigned(sig));
    }
    if (f->version_a) max_log(1, "Note: version_a file not supported yet- this will crash or give incorrect results\n");
    SInt32 pages_a = 0;
    if (f->version_a) {
        pages_a = r.word(36);
        f->chunk_count = r.word(50);
        f->header_size = r.word(88);
    } else {
        f->chunk_count = r.word(108);
        f->header_size = r.word(136);
    }
    if (err_info* e = r.take()) return e;
    // A chunk takes at least 32 bytes, so a 3200-byte file cannot hold more than 100. This bounds
    // the allocation before the count is used.
    if (f->header_size < 0 || f->header_size > f->file_size || f->chunk_count < 0 || f->chunk_count > f->file_size / 32)
        return max_err_file(where, f, kMaxHeaderInfo, "header size or chunk count out of range");
    f->chunk_capacity = f->chunk_count;
    f->header_buf_size = f->header_size;
    if (err_info* e = max_alloc("setup_max1", f->header_size, reinterpret_cast<void**>(&f->header))) return e;
    if (f->header_size > 0)
        if (err_info* e = max_read_data(f, 0, f->header, f->header_size)) return e;
    f->next_page_id = f->chunk_count;
    if (f->version_a) {
        // In this layout the directory follows the header directly, and the other references stay
        // zero.
        f->bermuda = f->header_size;
        f->trail = r.word(124);
    } else {
        f->bermuda = r.word(164);
        f->trail = r.word(184);
        f->tunguska = r.word(168);
        f->annot = r.word(172);
        f->b0 = r.word(176);
        f->b4 = r.word(180);
    }
    if (err_info* e = r.take()) return e;
    if (err_info* e = max_alloc_clear("setup_max", SInt64(f->chunk_count) * SInt64(sizeof(chunk_info)),
                                      reinterpret_cast<void**>(&f->chunks)))
        return e;
    // Offset zero is accepted just for version_a, where it comes from an empty header.
    if (f->bermuda < 0 || f->bermuda >= f->file_size || (!f->version_a && f->bermuda == 0))
        return max_err_file(where, f, kMaxBermuda, unsigned(f->bermuda));
    SInt32 pages = f->version_a ? pages_a : r.half(f->bermuda + 32);
    if (err_info* e = r.take()) return e;
    const SInt32 entries = f->version_a ? kDirectoryEntriesA : kDirectoryEntries;
    // Every directory entry must lie inside the file.
    if (pages < 0 || SInt64(f->bermuda) + entries + SInt64(pages) * 12 > f->file_size)
        return max_err_file(where, f, kMaxHeaderInfo, "page directory out of range");
    if (err_info* e = max_alloc_clear("setup_max2", SInt64(pages) * SInt64(sizeof(page_info)),
                                      reinterpret_cast<void**>(&f->pages)))
        return e;
    f->page_count = f->page_capacity = pages;
    for (SInt32 i = 0; i < pages && f->bermuda != 0; ++i) {
        page_info& p = f->pages[i];
        // Page 2 in the current layout has its entry at bermuda + 54 + 24.
        const SInt32 entry = f->bermuda + entries + 12 * i;
        p.id = r.half(entry);
        // The file's own time serves until a page record supplies a better one.
        p.time = f->file_time;
        if (f->version_a) {
            p.image = r.word(entry + 2);
            max_message("  page %d, chunkid %d, image %x\n", int(i), int(p.id), unsigned(p.image));
        } else {
            p.roswell = r.word(entry + 4);
            // If the record's offset could not be read, the reads that depend on it are skipped by
            // the pending failure and do not run at a wrong position.
            p.image = r.word(p.roswell + kRecordImage);
            p.noti1 = r.word(p.roswell + kRecordNoti1);
            p.noti2 = r.word(p.roswell + kRecordNoti2);
            p.title = r.word(p.roswell + kRecordTitle);
            p.text = r.word(p.roswell + kRecordText);
            if (f->version > 0) p.time = r.word(p.roswell + kRecordTime);
        }
        p.loaded = true;
    }
    // One unreadable field anywhere in the page table rejects the whole document.
    if (err_info* e = r.take()) return e;
    f->header_written = false;
    return nullptr;
}

err_info* read_chunk(max_info* f, chunk_info* c, SInt32 offset) {
    // Whatever c held is freed first, so c must be a cleared or previously parsed record, not raw
    // memory.
    max_free_chunk(c);
    *c = chunk_info{};
    MaxFields r{f};
    c->start = offset;
    c->size = r.word(offset + 2);
    if (f->version_a) {
        c->type = r.half(offset + 6);
    } else {
        c->page_id = r.half(offset + 6);
        c->text_flag = r.half(offset + 10);
        c->type = r.half(offset + 26);
        c->flags2 = r.half(offset + 28);
        c->not_image = r.half(offset + 12);
    }
    c->used = r.half(offset + 8);
    // The fields must be known good before the kind is derived from them.
    if (err_info* e = r.take()) return e;
    c->kind = MaxKind(f, c);
    max_log(2, "id=%d: start=0x%x, size=0x%04x, used=%d, flags=0x%04x, test=0x%x: %s %s\n", int(c->page_id),
            unsigned(c->start), unsigned(c->size), int(c->used), unsigned(c->type), unsigned(c->not_image),
            max_chunk_kind_name(c->kind), max_chunk_role(f, c->start));
    // The minimum size also guarantees that read_chunk_list moves forward with each chunk, and the
    // upper limit keeps its next position inside the file.
    if (c->size < 32 || SInt64(c->start) + c->size > f->file_size) {
        c->loaded = c->written = true;
        return max_err_file("err_info* read_chunk(max_info*, chunk_info*, int)", f, kMaxHeaderInfo,
                            "chunk size out of range");
    }
    if (c->kind == kMaxKindImage) {
        // Width, height, resolutions, depth, channels and preview size.
        static constexpr SInt32 kCurrent[8] = {42, 44, 46, 48, 52, 54, 56, 58};
        static constexpr SInt32 kVersionA[8] = {38, 40, 42, 44, 46, 48, 62, 64};
        SInt32* const fields[8] = {&c->width, &c->height, &c->xres,     &c->yres,
                                   &c->bpp,   &c->channels, &c->pv_width, &c->pv_height};
        // The three tables run in parallel, so entry k of both offset tables must describe the
        // field at fields[k].
        for (int k = 0; k < 8; ++k) *fields[k] = r.half(offset + (f->version_a ? kVersionA : kCurrent)[k]);
    }
    if (c->kind == kMaxKindImage && !f->version_a) {
        max_log(2, "image is %dx%d\n", int(c->width), int(c->height));
        c->part_count = r.half(offset + 66);
        err_info* inner = r.take();
        // At least one part is needed because the last one is adjusted below.
        if (!inner && (c->part_count < 1 || c->part_count > kMaxParts))
            inner = max_err("read_chunk", kMaxHeaderInfo, "bad part count");
        if (!inner)
            inner = max_alloc_clear("alloc_part", SInt64(c->part_count) * SInt64(sizeof(part_info)),
                                    reinterpret_cast<void**>(&c->parts));
        for (SInt32 i = 0; !inner && i < c->part_count; ++i) {
            part_info& p = c->parts[i];
            // The table begins 68 bytes into the chunk, with 8 bytes per part: part 2 has its
            // position at 84 and its size at 88.
            p.pos = r.word(offset + 68 + 8 * i);
            p.size = p.stored_size = r.word(offset + 72 + 8 * i);
            inner = r.take();
        }
        if (!inner) {
            c->after_parts = 68 + 8 * c->part_count;
            part_info& last = c->parts[c->part_count - 1];
            // The last part runs to the end of the chunk whatever its stored size says: in a
            // 1000-byte chunk with the part at 600 it gets 1000 - 600 - 32 = 368 bytes.
            // stored_size keeps the file's value.
            last.size = c->size - last.pos - 32;
            max_log(2, "ppos=0x%x, %d parts\n", unsigned(c->after_parts), int(c->part_count));
            for (SInt32 i = 0; i < c->part_count; ++i) {
                const part_info& p = c->parts[i];
                // Every part lies inside its chunk.
                if (p.pos < 0 || p.size < 0 || SInt64(p.pos) + 32 + p.size > c->size) {
                    inner = max_err("read_chunk", kMaxHeaderInfo, "part outside its chunk");
                    break;
                }
                max_log(2, "part %d: pos %x size 0x%x", int(i), unsigned(p.pos), unsigned(p.stored_size));
                if (i == c->part_count - 1) max_log(2, " (calced 0x%x)", unsigned(p.size));
                max_log(2, "\n");
            }
        }
        if (inner) {
            // inner points at the global record that max_err is about to fill, so its text is
            // copied out before it is passed as an argument.
            char text[sizeof inner->text];
            std::memcpy(text, inner->text, sizeof text);
            max_free(reinterpret_cast<void**>(&c->parts));
            c->part_count = 0;
            c->loaded = c->written = true;
            return max_err("err_info* read_chunk(max_info*, chunk_info*, int)", kMaxHeaderInfo, text);
        }
        if (c->part_count >= 4) {
            // The fourth part describes the tiling: a 14-byte head followed by the tile table.
            const SInt32 ti = c->start + 32 + c->parts[3].pos;
            c->tileinfo_first = r.half(ti);
            const SInt32 tw = r.half(ti + 4);
            // For 1-bit images the stored width counts bytes, so 32 means 256 pixels.
            c->tile_width = c->bpp == 1 ? tw * 8 : tw;
            c->tile_height = r.half(ti + 6);
            c->tiles_across = r.half(ti + 8);
            c->tiles_down = r.half(ti + 10);
            c->tile_count = r.half(ti + 12);
            if (err_info* e = r.take()) return e;
            max_log(1, "Image is %d x %d\n", int(c->width), int(c->height));
            max_log(1, "Image has %d x %d = %d tiles\n", int(c->tiles_across), int(c->tiles_down),
                    int(c->tile_count));
            max_log(1, "Chunkid %d: tile %d x %d\n", int(c->page_id), int(c->tile_width), int(c->tile_height));
            if (c->tile_count > kMaxTiles) c->tile_count = 0;
            if (err_info* e = max_alloc_clear("decode_tileinfo", SInt64(c->tile_count) * SInt64(sizeof(tile_rec)),
                                              reinterpret_cast<void**>(&c->tiles)))
                return e;
            SInt64 total = 0;
            for (SInt32 i = 0; i < c->tile_count; ++i) {
                // Entries take 10 bytes, so tile 2 begins at ti + 34.
                const SInt32 at = ti + 14 + 10 * i;
                tile_rec& t = c->tiles[i];
                t.code = r.half(at);
                t.size = r.word(at + 2);
                t.other = r.word(at + 6);
                // take also clears the failure, so a short table ends the loop without failing the
                // chunk.
                if (r.take()) {
                    // The table ends here; the other tiles keep no data.
                    t.code = t.size = t.other = 0;
                    break;
                }
                max_log(3, "tile %d: code 0x%x, other %d (0x%x), %d bytes\n", int(i), unsigned(t.code), int(t.other),
                        unsigned(t.other), int(t.size));
                // A negative size counts as zero in the logged total.
                total += std::max<SInt32>(t.size, 0);
            }
            max_log(3, "total tile data size 0x%llx\n", static_cast<unsigned long long>(total));
        }
    } else if (c->kind == kMaxKindImage) {
        // Images in this layout have no tile table, so one tile covering the whole image is made
        // up, with its data size taken from this word.
        const SInt32 block = r.word(offset + 32);
        if (err_info* e = r.take()) return e;
        c->tile_width = c->width;
        c->tile_height = c->height;
        c->tiles_across = c->tiles_down = c->tile_count = 1;
        if (err_info* e = max_alloc_clear("decode_tileinfo", sizeof(tile_rec), reinterpret_cast<void**>(&c->tiles)))
            return e;
        c->tiles[0].size = block;
        c->tiles[0].code = 67;
    }
    c->loaded = c->written = true;
    return nullptr;
}

// Frees what the chunk owns but keeps its position, size and kind, so the record can still be
// found and parsed again. The record itself is not freed.
void max_free_chunk(chunk_info* c) {
    if (!c) return;
    for (SInt32 i = 0; i < c->tile_count && c->tiles; ++i) max_free(reinterpret_cast<void**>(&c->tiles[i].block));
    max_free(reinterpret_cast<void**>(&c->tiles));
    for (SInt32 i = 0; i < c->part_count && c->parts; ++i) max_free(reinterpret_cast<void**>(&c->parts[i].data));
    max_free(reinterpret_cast<void**>(&c->parts));
    max_free(reinterpret_cast<void**>(&c->image));
    max_free(reinterpret_cast<void**>(&c->preview));
    max_free(reinterpret_cast<void**>(&c->buf));
    // The counts go to zero together with the pointers, so loops over tiles or parts do not run on
    // freed arrays.
    c->tile_count = c->part_count = 0;
    c->image_size = c->preview_size = c->buf_size = 0;
}

// Meant for records that chunk_find or find_page_chunk report as allocated. An element of
// f->chunks must not be passed, because it is not an allocation of its own.
void max_free_temp_chunk(chunk_info* c) {
    max_free_chunk(c);
    std::free(c);
}

err_info* read_chunk_list(max_info* f) {
    // Repeated calls cost nothing, so functions that need the list may simply ask for it.
    if (f->chunks_loaded) return nullptr;
    SInt32 pos = f->header_size;
    for (SInt32 i = 0; i < f->chunk_count; ++i) {
        // The count from the header is cut down to what the file holds, so later loops see parsed
        // records.
        if (pos == f->file_size) {
            max_log(1, "short file - only %d out of %d chunks read\n", int(i), int(f->chunk_count));
            f->chunk_count = i;
            break;
        }
        max_log(3, "\nChunk %d: ", int(i));
        chunk_info& c = f->chunks[i];
        // Frees what an earlier attempt that failed part way, or max_largest_preview, left in this
        // slot.
        max_free_chunk(&c);
        c = chunk_info{};
        if (err_info* e = read_chunk(f, &c, pos)) return e;
        pos += c.size;
    }
    // Set before the names are loaded, so that chunk_find searches the list and does not parse a
    // temporary record for each page. A page whose name fails to load does not fail the list.
    f->chunks_loaded = true;
    for (SInt32 i = 0; i < f->page_count; ++i) load_page_name(f, i);
    return nullptr;
}

// Searches the list once it is loaded. Before that it parses the chunk into a temporary record,
// but just when allocated is given, and the caller then releases it with max_free_temp_chunk. With
// allocated null and no list, the result is an error.
err_info* chunk_find(max_info* f, SInt32 offset, chunk_info** out, bool* allocated) {
    *out = nullptr;
    if (allocated) *allocated = false;
    if (f->chunks_loaded) {
        for (SInt32 i = 0; i < f->chunk_count; ++i)
            if (f->chunks[i].start == offset) {
                *out = &f->chunks[i];
                return nullptr;
            }
    } else if (allocated && offset != 0) {
        void* block = nullptr;
        if (err_info* e = max_alloc_clear("find_page_chunk", sizeof(chunk_info), &block)) return e;
        auto* c = static_cast<chunk_info*>(block);
        if (err_info* e = read_chunk(f, c, offset)) {
            max_free_temp_chunk(c);
            return e;
        }
        *out = c;
        *allocated = true;
        return nullptr;
    }
    return max_err("err_info* chunk_find(max_info*, int, chunk_info**, int*)", kMaxChunkNotFound, int(offset));
}

err_info* find_page(max_info* f, SInt32 index, page_info** out) {
    // In an empty document every index fails. out may be null when just the check is wanted.
    if (index < 0 || index >= f->page_count)
        return max_err("err_info* find_page(max_info*, int, page_info**)", kMaxPageRange, int(index),
                       int(f->page_count - 1));
    if (out) *out = &f->pages[index];
    return nullptr;
}

err_info* find_page_chunk(max_info* f, SInt32 index, chunk_info** out, bool* allocated, page_info** page) {
    *out = nullptr;
    // A caller that cannot free a temporary record gets the list loaded instead, so the result
    // then belongs to f.
    if (!allocated) {
        if (err_info* e = read_chunk_list(f)) return e;
    } else {
        *allocated = false;
    }
    page_info* p = nullptr;
    if (err_info* e = find_page(f, index, &p)) return e;
    if (page) *page = p;
    if (f->chunks_loaded) {
        for (SInt32 i = 0; i < f->chunk_count; ++i) {
            chunk_info& c = f->chunks[i];
            // The match goes by page id, and a different offset in the page table is just
            // reported. Released chunks are skipped because their tiles and parts are gone.
            if (c.loaded && c.kind == kMaxKindImage && c.page_id == p->id) {
                if (c.start != p->image)
                    max_message("find_page_chunk: chunk->start = 0x%x, page->image = 0x%x\n", unsigned(c.start),
                                unsigned(p->image));
                *out = &c;
                return nullptr;
            }
        }
    }
    // Reached when the list is not loaded, and also when the listed chunk was released or does not
    // match; a fresh record is then parsed at the page's image offset.
    if (allocated && p->image != 0) {
        void* block = nullptr;
        if (err_info* e = max_alloc_clear("find_page_chunk", sizeof(chunk_info), &block)) return e;
        auto* c = static_cast<chunk_info*>(block);
        if (err_info* e = read_chunk(f, c, p->image)) {
            max_free_temp_chunk(c);
            return e;
        }
        *out = c;
        *allocated = true;
        return nullptr;
    }
    return max_err_file("err_info* find_page_chunk(max_info*, int, chunk_info**, int*, page_info**)", f,
                        kMaxNoImageChunk, int(index));
}

err_info* load_page_name(max_info* f, SInt32 index) {
    page_info* p = nullptr;
    if (err_info* e = find_page(f, index, &p)) return e;
    // Without a text chunk this succeeds and leaves the name as it was, possibly null.
    if (f->file_kind != 1 || p->text == 0) return nullptr;
    chunk_info* c = nullptr;
    bool temp = false;
    if (err_info* e = chunk_find(f, p->text, &c, &temp)) return e;
    char name[128];
    name[0] = 0;
    if (c->kind == kMaxKindTitle) {
        SInt32 n = 0;
        bool visible = false;
        // At most 127 characters are taken, which leaves room for the closing zero.
        for (; n < 127 && 32 + n < c->size; ++n) {
            SInt32 b = 0;
            // The name ends at the first byte that is not plain ASCII text, or at a failed read;
            // what came before is kept.
            if (getbytee(f, c->start + 32 + n, &b) || b < 0x20 || b >= 0x80) break;
            name[n] = char(b);
            if (b > 0x20) visible = true;
        }
        name[n] = 0;
        // A title of spaces alone counts as no title.
        if (!visible) name[0] = 0;
    }
    // The index is used as it is, so an untitled first page is called Page 0.
    if (!name[0]) std::snprintf(name, sizeof name, "Page %d", int(index));
    // c may be a temporary record, so its bytes must be read before this point.
    if (temp) max_free_temp_chunk(c);
    max_free(reinterpret_cast<void**>(&p->name));
    p->name = max_copy_text(name);
    return p->name ? nullptr : max_err("load_page_name", kMaxOutOfMemory, int(std::strlen(name) + 1));
}

// Accepts null and partly opened records. The inner allocations of chunks and pages go before
// their arrays, and the debug record is left to its owner.
void max_close(max_info* f) {
    if (!f) return;
    for (SInt32 i = 0; i < f->chunk_count && f->chunks; ++i) max_free_chunk(&f->chunks[i]);
    max_free(reinterpret_cast<void**>(&f->chunks));
    MaxFreePages(f);
    max_free(reinterpret_cast<void**>(&f->header));
    max_free(reinterpret_cast<void**>(&f->data_cache.buf));
    max_free(reinterpret_cast<void**>(&f->word_cache.buf));
    max_free(reinterpret_cast<void**>(&f->name));
    if (f->file) std::fclose(f->file);
    std::free(f);
}

SInt32 max_page_count(const max_info* f) { return f ? f->page_count : 0; }
const char* max_file_name(const max_info* f) { return f ? f->name : nullptr; }
SInt32 max_file_kind(const max_info* f) { return f ? f->file_kind : 0; }

SInt32 max_end_offset(const max_info* f) {
    // Gives the end of the last listed chunk, or zero when there is none. Before the list is read
    // the last record is still blank, so the answer is zero then as well.
    if (!f || f->chunk_count < 1 || !f->chunks) return 0;
    const chunk_info& c = f->chunks[f->chunk_count - 1];
    return c.start + c.size;
}

// ---- Page queries

namespace {

// Row bytes of a page buffer (rounded up to 4) for a width and depth.
SInt32 MaxLineBytes(SInt32 width, SInt32 bpp) {
    // 24-bit pixels take four bytes each. Width 10 at 24 bits gives 40 bytes; width 33 at 1 bit
    // gives 5, rounded up to 8.
    const SInt32 d = bpp == 24 ? 32 : bpp;
    const SInt64 bytes = (SInt64(width) * d + 7) / 8;
    return SInt32((bytes + 3) & ~SInt64(3));
}

// The image chunk of a page; a temporary record is released with it.
struct PageChunk {
    chunk_info* c = nullptr;
    bool temp = false;
    page_info* page = nullptr;
    // Must stay the last member: members are initialised in declaration order, and find_page_chunk
    // fills the three above. Declared earlier, its results would be overwritten by their null and
    // false defaults.
    err_info* error;
    PageChunk(max_info* f, SInt32 index) : error(find_page_chunk(f, index, &c, &temp, &page)) {}
    ~PageChunk() {
        // The chunk's image goes with the record, so a caller that keeps the image must clear the
        // pointer first.
        if (temp) max_free_temp_chunk(c);
    }
    // A copy would free the temporary record twice.
    PageChunk(const PageChunk&) = delete;
    PageChunk& operator=(const PageChunk&) = delete;
};

err_info* MaxDecodeInto(max_info* f, SInt32 index, cpoint* size, cpoint* row, SInt32* bpp, max_buffer* buffer,
                        SInt32* buffer_size, SInt32* resolution) {
    PageChunk pc(f, index);
    if (pc.error) return pc.error;
    chunk_info* c = pc.c;
    if (err_info* e = decode_tile(f, c, buffer)) return e;
    c->image = nullptr;  // handed to the caller
    if (size) *size = {c->width, c->height};
    // Rows of 1-bit images are padded to whole 32-bit words, so a width of 100 gives a row of 128
    // pixels.
    if (row) *row = {c->bpp == 1 ? (c->width + 31) / 32 * 32 : c->width, c->height};
    if (bpp) *bpp = c->bpp;
    if (buffer_size) *buffer_size = buffer->size;
    if (resolution) *resolution = c->xres;
    return nullptr;
}

}  // namespace

err_info* max_decode_page(max_info* f, SInt32 index, cpoint* size, cpoint* row, SInt32* bpp, max_buffer* buffer,
                          SInt32* buffer_size, SInt32* resolution) {
    if (!f || !buffer) return max_err("err_info* max_decode_page(...)", kMaxNullName);
    // Starts from an empty buffer, whereas max_decode_page_into hands the caller's data and size
    // on as they are.
    buffer->data = nullptr;
    buffer->size = 0;
    return MaxDecodeInto(f, index, size, row, bpp, buffer, buffer_size, resolution);
}

err_info* max_decode_page_into(max_info* f, SInt32 index, cpoint* row, SInt32* bpp, max_buffer* buffer,
                               SInt32* buffer_size, SInt32* resolution) {
    return MaxDecodeInto(f, index, nullptr, row, bpp, buffer, buffer_size, resolution);
}

err_info* max_page_info_get(max_info* f, SInt32 index, cpoint* size, cpoint* row, SInt32* bpp, SInt32* buffer_size,
                            SInt32* chunk_size, SInt32* time) {
    PageChunk pc(f, index);
    if (pc.error) return pc.error;
    const chunk_info* c = pc.c;
    if (size) *size = {c->width, c->height};
    if (row) *row = {c->bpp == 1 ? (c->width + 31) / 32 * 32 : c->width, c->height};
    if (bpp) *bpp = c->bpp;
    // Worked out from the chunk header without decoding: 100 by 50 at 1 bit is 16 bytes times 50
    // rows, or 800. Results beyond the 32-bit range are capped.
    if (buffer_size) *buffer_size = SInt32(std::min<SInt64>(SInt64(MaxLineBytes(c->width, c->bpp)) * c->height,
                                                            0x7fffffff));
    if (chunk_size) *chunk_size = c->size;
    if (time) *time = pc.page->time;
    return nullptr;
}

// The text stays the property of the page and is lost when the page is renamed or the document
// closed. The name can be null on success if the page has no text chunk.
err_info* max_page_name(max_info* f, SInt32 index, const char** name) {
    page_info* p = nullptr;
    if (err_info* e = find_page(f, index, &p)) return e;
    if (!p->name)
        if (err_info* e = load_page_name(f, index)) return e;
    *name = p->name;
    return nullptr;
}

namespace {

// The preview's size and depth, and with out its pixels decoded top-down.
err_info* MaxPreview(max_info* f, SInt32 index, const char** name, cpoint* size, SInt32* depth, max_buffer* out) {
    if (out) *out = {nullptr, 0};
    // Other kinds of file succeed with an empty buffer, and name, size and depth are left unset.
    if (f->file_kind != 1) return nullptr;
    // At level 3 and above the whole document is dumped first, which also loads the chunk list.
    if (max_level() >= 3) max_dump(f, stderr);
    PageChunk pc(f, index);
    if (pc.error) return pc.error;
    const chunk_info* c = pc.c;
    if (size) *size = {c->pv_width, c->pv_height};
    if (depth) *depth = c->bpp == 24 ? 24 : 8;
    if (out) {
        if (err_info* e = decode_preview(f, pc.c, true, &out->data)) return e;
        // Rows take four bytes per pixel at 24 bits, and otherwise one byte per pixel rounded up
        // to a multiple of four: a width of 101 gives 104.
        out->size = (c->bpp == 24 ? 4 * c->pv_width : (c->pv_width + 3) / 4 * 4) * c->pv_height;
    }
    return name ? max_page_name(f, index, name) : nullptr;
}

}  // namespace

err_info* max_page_preview_info(max_info* f, SInt32 index, const char** name, cpoint* size, SInt32* depth) {
    return MaxPreview(f, index, name, size, depth, nullptr);
}

err_info* max_page_preview(max_info* f, SInt32 index, const char** name, cpoint* size, SInt32* depth,
                           max_buffer* out) {
    return MaxPreview(f, index, name, size, depth, out);
}

err_info* max_free_page_image(max_info* f, SInt32 index) {
    PageChunk pc(f, index);
    if (pc.error) return pc.error;
    // This matters for a chunk in the loaded list; a temporary record is freed as a whole on
    // return.
    max_free(reinterpret_cast<void**>(&pc.c->image));
    pc.c->image_size = 0;
    return nullptr;
}

bool max_largest_preview(max_info* f, cpoint* size) {
    if (f->file_kind != 1) {
        *size = {100, 150};
        return false;
    }
    *size = {0, 0};
    bool any = false;
    SInt32 pos = f->header_size;
    for (SInt32 i = 0; i < f->chunk_count; ++i) {
        chunk_info& c = f->chunks[i];
        // Parses what is not loaded yet and leaves it in place, but does not set chunks_loaded, so
        // read_chunk_list still does its full pass later.
        if (!c.loaded) {
            if (pos >= f->file_size) break;
            c = chunk_info{};
            // A bad chunk ends the walk, as the next position depends on its size; the result then
            // covers the chunks before it.
            if (read_chunk(f, &c, pos)) break;
        }
        pos = c.start + c.size;
        if (c.kind != kMaxKindImage) continue;
        any = true;
        // The two axes are taken separately: previews of 80 by 120 and 100 by 90 give 100 by 120,
        // which need not be the size of any one preview.
        size->x = std::max(size->x, c.pv_width);
        size->y = std::max(size->y, c.pv_height);
    }
    return any;
}
