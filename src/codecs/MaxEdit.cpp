// MAX page editing (rename, title overwrite, image replacement, split and
// merge, releasing buffers) and the PDF page table.
//
// Every edit runs on a copy of the document opened for writing; the copy is
// renamed over the document only when the edit succeeded, and the caller's
// file record then takes over the copy's state. A failed edit leaves the
// document and the caller's record as they were.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "codecs/MaxCodec.h"
#include "platform/graphics/CoreGraphics.h"

namespace {

// Changes pages by working on a writable copy of the document and, when all steps succeed, putting
// that copy in the document's place. The public edit functions check their arguments against the
// caller's record, then pass a lambda to EditThroughCopy, which opens the copy, loads its chunk
// list and runs the lambda on it. Chunks are appended at file_size under the next page id, old
// ones are marked unused, and the header is written last. Splitting without removal reads the
// caller's record directly, and releasing chunks affects memory alone. The PDF part builds a page
// table of names from a page count.
void EditPutU32(UInt8* p, SInt32 v) {
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) p[i] = UInt8(UInt32(v) >> (8 * i));
}

// The document's bytes into a new file beside it.
err_info* CopyDocument(max_info* f, std::string* temp) {
    if (!f->name || !max_temp_beside(f->name, temp))
        return max_err("copy_document", kMaxTempFile);
    std::FILE* out = std::fopen(temp->c_str(), "wb");
    err_info* e = out ? nullptr : max_err("copy_document", kMaxCannotOpen, temp->c_str());
    for (SInt32 at = 0; !e && at < f->file_size;) {
        const SInt32 n = std::min<SInt32>(1 << 20, f->file_size - at);
        const UInt8* p = nullptr;
        // Passing n as both length and minimum turns a short read into an error, so a truncated
        // copy is not taken for a complete one.
        e = max_cache_data(f, &f->data_cache, at, n, n, &p);
        if (!e && std::fwrite(p, 1, std::size_t(n), out) != std::size_t(n))
            e = max_err_file("copy_document", f, kMaxWriteFailed, int(n));
        at += n;
    }
    // Buffered bytes may fail to reach the file until it is closed, so a failing fclose counts as
    // a failed write. An earlier error is kept.
    if (out && std::fclose(out) != 0 && !e) e = max_err_file("copy_document", f, kMaxWriteFailed, 0);
    if (e) std::remove(temp->c_str());
    return e;
}

// Runs edit on a writable copy of f; on success the copy replaces the file
// and f takes over the copy's record.
err_info* EditThroughCopy(max_info* f, const std::function<err_info*(max_info*)>& edit) {
    // The check comes before anything is copied, so other kinds of file cost no disk work.
    if (f->file_kind != 1) return max_err("edit", kMaxHeaderInfo, "not a MAX document");
    std::string temp;
    if (err_info* e = CopyDocument(f, &temp)) return e;
    max_info* g = nullptr;
    err_info* e = max_new(&g);
    if (!e) {
        g->debug = f->debug;
        e = max_open_file(g, temp.c_str(), true);
    }
    // The edits look chunks up with chunk_find in its list mode, which finds nothing until the
    // list is loaded.
    if (!e) e = read_chunk_list(g);
    if (!e) e = edit(g);
    // The copy has to be on disk before the rename; otherwise a crash could leave the document's
    // name on a file whose contents were not yet stored.
    if (!e && (std::fflush(g->file) != 0 || fsync(fileno(g->file)) != 0))
        e = max_err_file("edit", g, kMaxWriteFailed, int(g->file_size));
    if (!e && std::rename(temp.c_str(), f->name) != 0) e = max_err("edit", kMaxRenameFailed, f->name);
    if (e) {
        // e points at the global error record, not into g, so it stays readable after the close.
        max_close(g);
        std::remove(temp.c_str());
        return e;
    }
    // f now holds the new stream, chunks and pages, and g the old ones. Pointers into f's pages or
    // chunks taken before the edit die with max_close(g), so callers must fetch them again.
    std::swap(*f, *g);
    // The whole-record swap also exchanged the names. Swapping them back leaves f with the
    // document's path and lets the temporary name go with g.
    std::swap(f->name, g->name);
    max_close(g);
    return nullptr;
}

// Passing null for allocated limits the search to the loaded list, so the result belongs to f and
// must not be freed by the caller.
err_info* FindListed(max_info* f, SInt32 offset, chunk_info** out) { return chunk_find(f, offset, out, nullptr); }

err_info* MarkUnused(max_info* f, SInt32 offset) {
    // Zero stands for a missing reference, which is not an error.
    if (offset == 0) return nullptr;
    chunk_info* c = nullptr;
    if (err_info* e = FindListed(f, offset, &c)) return e;
    // Loading comes before the flags change, so a failed read leaves used and written as they
    // were.
    if (err_info* e = max_read_chunk_buf(f, c)) return e;
    c->used = 0;
    c->written = false;
    return nullptr;
}

// The page's chunks marked unused for the next flush. The record and image
// chunks must be there; text and title references that name no chunk of the
// list are left alone.
err_info* RemovePageChunks(max_info* f, page_info* p) {
    // The page's name is gone from here on, so a caller that still needs the text must copy it
    // first, as max_replace_page does.
    max_free(reinterpret_cast<void**>(&p->name));
    if (err_info* e = MarkUnused(f, p->roswell)) return e;
    if (err_info* e = MarkUnused(f, p->image)) return e;
    chunk_info* c = nullptr;
    if (p->text && !FindListed(f, p->text, &c))
        if (err_info* e = MarkUnused(f, p->text)) return e;
    // Text and title may name the same chunk, which is then marked once.
    if (p->title && p->title != p->text && !FindListed(f, p->title, &c))
        if (err_info* e = MarkUnused(f, p->title)) return e;
    return nullptr;
}

// A chunk of src appended to dest with dest's next page id; its new offset.
err_info* CopyChunk(max_info* dest, max_info* src, SInt32 offset, SInt32* out) {
    *out = 0;
    if (offset == 0) return nullptr;
    chunk_info* c = nullptr;
    if (err_info* e = FindListed(src, offset, &c)) return e;
    // max_release_chunk clears loaded, so a released chunk is parsed again before it is copied.
    if (!c->loaded)
        if (err_info* e = read_chunk(src, c, c->start)) return e;
    const SInt32 size = c->size;
    const UInt8* bytes = nullptr;
    if (err_info* e = max_cache_data(src, &src->data_cache, c->start, size, size, &bytes)) return e;
    // Growing may move dest's chunk array, so chunk pointers into dest taken earlier must not be
    // used after this.
    if (err_info* e = max_grow_array("insert_chunk", reinterpret_cast<void**>(&dest->chunks),
                                     &dest->chunk_capacity, dest->chunk_count, 32, sizeof(chunk_info)))
        return e;
    const SInt32 start = dest->file_size;
    void* block = nullptr;
    if (err_info* e = max_alloc("copy_chunk", size, &block)) return e;
    // bytes points into src's cache window. Patching the id there would change what later reads of
    // src see, so the change is made on a separate block.
    auto* copy = static_cast<UInt8*>(block);
    std::memcpy(copy, bytes, std::size_t(size));
    // The page id sits at bytes 6 and 7 of the chunk header, low byte first: id 0x0123 becomes 23
    // 01.
    copy[6] = UInt8(dest->next_page_id);
    copy[7] = UInt8(dest->next_page_id >> 8);
    err_info* e = max_write_data(dest, start, copy, size);
    std::free(copy);
    if (e) return e;
    // The size must grow before read_chunk runs, because the field readers reject offsets past
    // file_size.
    dest->file_size += size;
    chunk_info* n = &dest->chunks[dest->chunk_count++];
    *n = chunk_info{};
    if (err_info* re = read_chunk(dest, n, start)) return re;
    *out = start;
    return nullptr;
}

// Appends to dest a page holding copies of src page p's chunks, named name.
err_info* CopyPage(max_info* dest, max_info* src, const page_info* p, const char* name, page_info* out) {
    *out = page_info{};
    out->id = dest->next_page_id;
    // The name belongs to out even when a later step fails, so callers free it on error.
    out->name = max_copy_text(name);
    out->loaded = true;
    out->time = p->time;
    if (err_info* e = CopyChunk(dest, src, p->image, &out->image)) return e;
    if (err_info* e = CopyChunk(dest, src, p->text, &out->text)) return e;
    // A chunk shared by text and title is copied once and stays shared in the new page.
    if (p->title == p->text) {
        out->title = out->text;
    } else if (err_info* e = CopyChunk(dest, src, p->title, &out->title)) {
        return e;
    }
    if (err_info* e = max_write_page_record(dest, out)) return e;
    // The id moves on after the page's chunks and record are written, since CopyChunk stamps the
    // current value into each chunk.
    ++dest->next_page_id;
    return max_flush(dest);
}

err_info* AppendPage(max_info* f, const page_info& p) {
    if (err_info* e = max_grow_array("insert_chunk", reinterpret_cast<void**>(&f->pages), &f->page_capacity,
                                     f->page_count, 8, sizeof(page_info)))
        return e;
    // The table takes over p.name along with the other fields.
    f->pages[f->page_count++] = p;
    return nullptr;
}

// Pages [first, first + count) of src into a new document at path (written
// beside it and renamed when complete); the new document stays open.
err_info* Unstack(max_info* src, SInt32 first, SInt32 count, bool remove, const char* path, const char* page_name,
                  max_info** out) {
    std::string temp;
    if (!max_temp_beside(path, &temp)) return max_err("max_unstack", kMaxCannotOpen, path);
    max_info* n = nullptr;
    err_info* e = create_max(temp.c_str(), count, &n);
    for (SInt32 i = 0; !e && i < count; ++i) {
        const page_info& p = src->pages[first + i];
        page_info np;
        // With page_name null each page keeps its own name.
        e = CopyPage(n, src, &p, page_name ? page_name : p.name, &np);
        if (!e) e = AppendPage(n, np);
        else max_free(reinterpret_cast<void**>(&np.name));
    }
    if (!e) e = max_write_header(n);
    // Pages leave the source after the new document's header is written. Callers that ask for
    // removal pass a copy as src, so a failure further down does not touch the original.
    if (!e && remove) {
        for (SInt32 i = 0; !e && i < count; ++i) e = RemovePageChunks(src, &src->pages[first + i]);
        if (!e) {
            // Closes the gap in the table: with 10 pages, first 3 and count 2, the 5 entries from
            // index 5 move down to index 3. The names of the removed pages were already freed by
            // RemovePageChunks.
            std::memmove(src->pages + first, src->pages + first + count,
                         sizeof(page_info) * std::size_t(src->page_count - first - count));
            src->page_count -= count;
            e = max_write_header(src);
        }
    }
    if (!e && std::fflush(n->file) != 0) e = max_err_file("max_unstack", n, kMaxWriteFailed, int(n->file_size));
    if (!e && std::rename(temp.c_str(), path) != 0) e = max_err("max_unstack", kMaxRenameFailed, path);
    if (e) {
        max_close(n);
        std::remove(temp.c_str());
        return e;
    }
    // The record still carries the temporary name, which no longer exists after the rename.
    max_free(reinterpret_cast<void**>(&n->name));
    n->name = max_copy_text(path);
    *out = n;
    return nullptr;
}

}  // namespace

err_info* max_rename_page(max_info* f, SInt32 index, const char* name) {
    if (!name) return max_err("err_info* max_rename_page(max_info*, int, char*)", kMaxNullName);
    // Checked on f so that a bad index fails before the document is copied. The copy has the same
    // page order, so index holds for g too.
    if (err_info* e = find_page(f, index, nullptr)) return e;
    return EditThroughCopy(f, [&](max_info* g) -> err_info* {
        page_info* p = &g->pages[index];
        max_free(reinterpret_cast<void**>(&p->name));
        p->name = max_copy_text(name);
        // max_write_title may give the title another offset, and the comparison below tells
        // whether the page record has to follow.
        const SInt32 before = p->text;
        if (err_info* e = max_write_title(g, p)) return e;
        // The page record names the title chunk wherever it went.
        if (p->text != before && p->roswell) {
            chunk_info* rec = nullptr;
            // The record is looked up after the title is written because the chunk array may have
            // moved by then.
            if (err_info* e = FindListed(g, p->roswell, &rec)) return e;
            if (err_info* e = max_read_chunk_buf(g, rec)) return e;
            // The text reference takes bytes 140 to 143 of the page record, so the chunk must be
            // at least 144 bytes long.
            if (rec->size >= 144) EditPutU32(rec->buf + 140, p->text);
            rec->written = false;
        }
        return max_write_header(g);
    });
}

err_info* max_overwrite_title(max_info* f, SInt32 index, const char* text) {
    if (!text) return max_err("err_info* max_overwrite_title(max_info*, int, char*)", kMaxNullName);
    if (err_info* e = find_page(f, index, nullptr)) return e;
    // A page without a text chunk has nothing to overwrite, and the call succeeds without touching
    // the file.
    if (f->file_kind != 1 || f->pages[index].text == 0) return nullptr;
    return EditThroughCopy(f, [&](max_info* g) -> err_info* {
        page_info* p = &g->pages[index];
        chunk_info* c = nullptr;
        if (err_info* e = FindListed(g, p->text, &c)) return e;
        // A chunk of another kind is left as it is and still counts as success.
        if (c->kind != kMaxKindTitle) return nullptr;
        if (err_info* e = max_read_chunk_buf(g, c)) return e;
        // 32 bytes go to the chunk header and one to the closing zero, so a 64-byte chunk takes 31
        // characters. The limit of 127 is what load_page_name reads back.
        const SInt32 room = std::min<SInt32>(127, c->size - 33);
        const SInt32 n = std::max<SInt32>(0, std::min<SInt32>(SInt32(std::strlen(text)), room));
        std::memcpy(c->buf + 32, text, std::size_t(n));
        c->buf[32 + n] = 0;
        if (err_info* e = max_write_data(g, c->start, c->buf, c->size)) return e;
        c->written = true;
        return load_page_name(g, index);
    });
}

err_info* max_replace_page(max_info* f, SInt32 index, SInt32 width, SInt32 height, SInt32 depth,
                           SInt32 src_row_bytes, const UInt8* pixels, SInt32 length) {
    if (err_info* e = find_page(f, index, nullptr)) return e;
    return EditThroughCopy(f, [&](max_info* g) -> err_info* {
        max_page_info mp;
        max_page_info_init(&mp);
        mp.width = width;
        mp.height = height;
        mp.depth = depth;
        mp.src_row_bytes = src_row_bytes;
        const char* current = nullptr;
        max_page_name(g, index, &current);
        mp.name = current;
        err_info* e = max_compress_page(&mp, pixels, length);
        page_info fresh{};
        // The name is copied before RemovePageChunks frees the original that current points to.
        fresh.name = max_copy_text(current);
        fresh.id = g->next_page_id;
        fresh.loaded = true;
        if (!e) e = max_write_page(g, &fresh, &mp);
        max_page_info_free(&mp);
        // The old chunks are marked unused after the new page has been written.
        if (!e) e = RemovePageChunks(g, &g->pages[index]);
        if (e) {
            max_free(reinterpret_cast<void**>(&fresh.name));
            return e;
        }
        // The entry takes over fresh.name; the old name was already freed.
        g->pages[index] = fresh;
        return max_write_header(g);
    });
}

err_info* max_unstack(max_info* f, SInt32 index, bool remove, const char* path, const char* page_name,
                      max_info** out) {
    *out = nullptr;
    // Copying chunks out of f needs its loaded list, even when f itself is not edited.
    if (err_info* e = read_chunk_list(f)) return e;
    if (!path || !page_name) return max_err("err_info* max_unstack(...)", kMaxNullName);
    if (err_info* e = find_page(f, index, nullptr)) return e;
    // Without removal the source is just read, so no copy of it is made.
    if (!remove) return Unstack(f, index, 1, false, path, page_name, out);
    err_info* e = EditThroughCopy(f, [&](max_info* g) { return Unstack(g, index, 1, true, path, page_name, out); });
    if (e && *out) {
        // The new document was written; the source stays as it was.
        max_close(*out);
        *out = nullptr;
    }
    return e;
}

err_info* max_unstack_mult(max_info* f, SInt32 first, bool remove, const char* path, SInt32 count, max_info** out) {
    *out = nullptr;
    if (err_info* e = read_chunk_list(f)) return e;
    if (!path) return max_err("err_info* max_unstack_mult(...)", kMaxNullName);
    if (count < 1) return max_err("err_info* max_unstack_mult(...)", kMaxPageRange, int(first + count - 1),
                                   int(f->page_count - 1));
    // Checking both ends is enough, as the pages between them are then in range too.
    if (err_info* e = find_page(f, first, nullptr)) return e;
    if (err_info* e = find_page(f, first + count - 1, nullptr)) return e;
    if (!remove) return Unstack(f, first, count, false, path, nullptr, out);
    err_info* e = EditThroughCopy(f, [&](max_info* g) { return Unstack(g, first, count, true, path, nullptr, out); });
    // The lambda may have set *out before the sync or rename in EditThroughCopy failed. The new
    // document is closed then, but its file stays at path.
    if (e && *out) {
        max_close(*out);
        *out = nullptr;
    }
    return e;
}

err_info* max_merge(max_info* dest, max_info* src, SInt32 dest_index) {
    // An index equal to the page count is allowed and appends the pages at the end.
    if (dest_index < 0 || dest_index > dest->page_count)
        return max_err("err_info* max_merge(max_info*, max_info*, int)", kMaxPageRange, int(dest_index),
                       int(dest->page_count));
    max_message("merging %d pages, destpage=%d, destchunks=%d\n", int(src->page_count), int(dest_index),
                int(dest->chunk_count));
    if (err_info* e = read_chunk_list(src)) return e;
    return EditThroughCopy(dest, [&](max_info* g) -> err_info* {
        const SInt32 total = g->page_count + src->page_count;
        void* block = nullptr;
        // At least one entry is requested because max_alloc returns null for length zero.
        if (err_info* e = max_alloc_clear("max_merge1", SInt64(std::max<SInt32>(total, 1)) * SInt64(sizeof(page_info)),
                                          &block))
            return e;
        auto* pages = static_cast<page_info*>(block);
        SInt32 k = 0;
        // Entries are copied with their name pointers. With 3 pages in dest, 2 in src and index 1,
        // the order becomes d0 s0 s1 d1 d2.
        for (SInt32 i = 0; i < dest_index; ++i) pages[k++] = g->pages[i];
        err_info* e = nullptr;
        for (SInt32 i = 0; !e && i < src->page_count; ++i) {
            const char* name = nullptr;
            max_page_name(src, i, &name);
            e = CopyPage(g, src, &src->pages[i], name, &pages[k]);
            // k moves on even after a failure, so the cleanup below also frees the name of the
            // page that failed.
            ++k;
        }
        if (e) {
            // Entries before dest_index share their names with g->pages, which max_close frees, so
            // they are left out here.
            for (SInt32 i = dest_index; i < k; ++i) max_free(reinterpret_cast<void**>(&pages[i].name));
            std::free(pages);
            return e;
        }
        for (SInt32 i = dest_index; i < g->page_count; ++i) pages[k++] = g->pages[i];
        // Just the old array is freed; its names live on in the new one.
        std::free(g->pages);
        g->pages = pages;
        g->page_count = g->page_capacity = total;
        return max_write_header(g);
    });
}

err_info* max_release_chunk(max_info* f, SInt32 offset) {
    chunk_info* c = nullptr;
    if (err_info* e = FindListed(f, offset, &c)) return e;
    // Start and size survive the release, so the chunk can be found and read again later.
    max_free_chunk(c);
    c->loaded = false;
    return nullptr;
}

err_info* max_release_page(max_info* f, SInt32 index) {
    page_info* p = nullptr;
    if (err_info* e = find_page(f, index, &p)) return e;
    // A chunk shared by text and title is released twice, which does no harm because the pointers
    // are null by then.
    for (SInt32 offset : {p->roswell, p->image, p->text, p->title})
        if (offset)
            if (err_info* e = max_release_chunk(f, offset)) return e;
    return nullptr;
}

// ---- PDF page table

err_info* setup_pdf(max_info* f) {
    const char* const where = "err_info* setup_pdf(max_info*)";
    char message[300];
    if (!f->name) return max_err(where, kMaxNullName);
    CGPDFDocumentStatus status = CGPDFDocumentStatus::ok;
    CGPDFDocumentRef doc = CGPDFDocumentCreateWithPath(f->name, &status);
    if (!doc) {
        // The message is formatted into the global error record before this local buffer goes out
        // of scope.
        std::snprintf(message, sizeof message, "could not open PDF file %s\n", f->name);
        return max_err(where, kMaxHeaderInfo, message);
    }
    const std::size_t pages = CGPDFDocumentGetNumberOfPages(doc);
    CGPDFDocumentRelease(doc);
    // The limit also keeps the count well inside the 32-bit page count used below.
    if (pages > 100000) {
        std::snprintf(message, sizeof message, "too many pages in PDF file %s\n", f->name);
        return max_err(where, kMaxHeaderInfo, message);
    }
    for (SInt32 i = 0; i < f->page_count && f->pages; ++i) max_free(reinterpret_cast<void**>(&f->pages[i].name));
    max_free(reinterpret_cast<void**>(&f->pages));
    f->page_count = f->page_capacity = 0;
    // A PDF without pages succeeds and leaves an empty table.
    if (pages == 0) return nullptr;
    if (err_info* e = max_alloc_clear("setup_pdf", SInt64(pages) * SInt64(sizeof(page_info)),
                                      reinterpret_cast<void**>(&f->pages)))
        return e;
    f->page_count = f->page_capacity = SInt32(pages);
    for (SInt32 i = 0; i < f->page_count; ++i) {
        char name[32];
        // Names count from one, so index 0 becomes Page 1.
        std::snprintf(name, sizeof name, "Page %d", int(i + 1));
        f->pages[i].name = max_copy_text(name);
        f->pages[i].loaded = true;
    }
    return nullptr;
}
