// The frame the reader fuzz targets share: the input goes to a reader in
// batch mode as the open routine hands a file over (a Memory Manager block
// of the file followed by 8,192 zero bytes, which the reader may rewrite,
// replace or free) on a fresh image record, and whatever the record holds is
// freed afterwards. The checks of what a successful read left behind are
// here too, so that every target asks the same of its reader.
//
// Under AddressSanitizer the zero bytes behind the input are poisoned: the
// reader is told the input's length, and a read past it, even into the
// zeros, is a finding (libFuzzer's own buffer is exactly the input's size).
// Only the block's first four bytes stay readable whatever the length: the
// refusal of archives by content looks at them on every file.
#pragma once

// The target files are compiled without instrumentation (the readers they
// call carry it), so whether AddressSanitizer is there is asked at run time:
// its interface is declared weak, and is present only when the program was
// linked with the sanitizer.
extern "C" {
void __asan_poison_memory_region(void const volatile* addr, decltype(sizeof 0) size) __attribute__((weak));
void __asan_unpoison_memory_region(void const volatile* addr, decltype(sizeof 0) size) __attribute__((weak));
}

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bridges/PrvGWorld.h"
#include "platform/files/Files.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "windows/CloseImage.h"

#include "targets/Check.h"
#include "targets/TempFolders.h"

namespace pv::fuzz {

inline constexpr SInt32 kOpenModeBatch = 1;
inline constexpr std::size_t kZeroTail = 8192;
inline constexpr std::size_t kAlwaysReadable = 4;


namespace detail {
inline std::string& PrivateFolder() {
    static std::string folder;
    return folder;
}
inline void RemovePrivateFolder() {
    std::error_code ec;
    if (!PrivateFolder().empty()) std::filesystem::remove_all(PrivateFolder(), ec);
}
}  // namespace detail

// Once per target: pictures up to `maxPixels` only, so that each run stays
// short, and messages kept instead of being shown. With a folder template
// ("/tmp/pv-fuzz-<word>-XXXXXX"), the user's data folder is moved to a
// private folder of this process, removed at exit, so that embedded profiles
// never reach the user's profiles folder. The process has one such folder,
// whatever the number of targets it runs (the replay runs several): it is
// made in the temporary folder by the first target that asks, as
// "pv-fuzz-<word>-<process id>-XXXXXX" (TempFolders.h), so that one left by
// a process that did not end normally goes at the next start. Returns true,
// for a function-local static to call it.
inline bool SetUpReaders(SInt64 maxPixels, const char* folderTemplate = nullptr) {
    pv::graphics::SetMaxImagePixels(maxPixels);
    G_messagenormal = false;
    if (folderTemplate && detail::PrivateFolder().empty()) {
        // The word of the template: what stands between "pv-fuzz-" and "-XXXXXX".
        std::string word = std::filesystem::path(folderTemplate).filename().string();
        if (word.rfind("pv-fuzz-", 0) == 0) word.erase(0, 8);
        if (const std::size_t x = word.rfind("-XXXXXX"); x != std::string::npos) word.erase(x);
        const std::string name = MakeFuzzFolder(word.empty() ? "reader" : word);
        if (!name.empty()) {
            detail::PrivateFolder() = name;
            setenv("XDG_DATA_HOME", name.c_str(), 1);
            std::atexit(detail::RemovePrivateFolder);
        }
    }
    return true;
}

// Runs `read(bild, buffer, length)` once on a fresh record over a fresh copy
// of the input (`buffer` is a Ptr& the reader may replace or free), then
// drops the kept message and frees the record and the buffer.
template <typename Read>
void RunReader(const std::uint8_t* data, std::size_t size, Read read) {
    if (size > 0x7FFFFFFF - kZeroTail) return;
    Ptr buffer = NewPtrClear(Size(size + kZeroTail));
    if (!buffer) return;
    if (size) std::memcpy(buffer, data, size);
    // Page-backed blocks are left alone: their pages go back to the system
    // with the poison still on them.
    const std::size_t readable = std::max(size, kAlwaysReadable);
    const Ptr tail =
        Size(size + kZeroTail) < pv::memory::kPageBackedPtrMinimum ? buffer + readable : nullptr;
    const std::size_t tailLength = size + kZeroTail - readable;
    if (tail && __asan_poison_memory_region) __asan_poison_memory_region(tail, tailLength);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (bild) {
        read(bild, buffer, SInt32(size));
        G_messagestr.clear();
        Bildinhaltloeschen(bild);
        Disposebildptr(bild);
    }
    if (tail && buffer && buffer + readable == tail && __asan_unpoison_memory_region)
        __asan_unpoison_memory_region(tail, tailLength);
    if (buffer) DisposePtr(buffer);
}

// A successful read left a pixel buffer of the size and depth the record
// reports, and an alpha channel of the same size when there is one; a
// failed one left no pixel buffer. `needsPixels` false lets a successful
// read leave none (a reader that only took metadata).
inline void CheckImage(const Bildrec* bild, bool ok, bool needsPixels = true) {
    if (!ok) {
        Check(bild->Bildgworld == nullptr);
        return;
    }
    if (!bild->Bildgworld) {
        Check(!needsPixels);
        return;
    }
    SInt32 width = 0, height = 0;
    PrvGetGWorldSize(bild->Bildgworld, &width, &height);
    Check(width == bild->Bildbreite && height == bild->Bildhoehe);
    Check(PrvGetPixelDepth(bild->Bildgworld) == bild->Bildtiefe);
    if (bild->Alphagworld) {
        SInt32 aw = 0, ah = 0;
        PrvGetGWorldSize(bild->Alphagworld, &aw, &ah);
        Check(aw == width && ah == height);
    }
}

// For the decoders that read a file themselves: the input written as file
// `name` of the private folder of this run (SetUpReaders with a folder
// template must have made it). False when the file could not be written.
inline bool WriteInputFile(const std::uint8_t* data, std::size_t size, const char* name, FSSpec& spec) {
    if (detail::PrivateFolder().empty()) return false;
    const std::string path = detail::PrivateFolder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return false;
    return pv::files::PathToSpec(path, spec) == noErr;
}

// For the readers that take (record, buffer, length, file, mode, progress):
// sets the readers up (a million pixels at most), then runs `reader` in batch
// mode over the input as a file named `name` (the extension may matter) and
// checks what it left.
template <typename Reader>
void RunNamedReader(const std::uint8_t* data, std::size_t size, const char* name, Reader reader) {
    static const bool setUp = SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        FSSpec datei{};
        datei.name = Str63(name);
        CheckImage(bild, reader(bild, buffer, length, datei, kOpenModeBatch, nullptr));
    });
}

}  // namespace pv::fuzz
