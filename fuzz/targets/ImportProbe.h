// What the importer bridge's probe targets share: the data through the size
// probe and both imports (with its transparency, and drawn over white), and
// the checks that they agree with one another.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvImageIO.h"
#include "targets/Check.h"
#include "targets/ReaderFrame.h"

namespace pv::fuzz {

// `kind`: the format the target is about; data of another kind is still
// probed (it must be refused) but not imported.
inline void RunImportProbe(const std::uint8_t* data, std::size_t size, PrvImportKind kind) {
    static const bool setUp = SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    // A block of exactly the data's size, so that a read past it is found.
    std::vector<UInt8> bytes(data, data + size);
    const PrvImportKind found = PrvImportKindOf(bytes.data(), bytes.size());
    SInt32 width = -1, height = -1;
    const OSErr sized = PrvGetImageDataSize(bytes.data(), bytes.size(), &width, &height);
    Check(sized == noErr || sized == kPrvImageUndecodable);
    Check(sized == noErr ? width >= 0 && height >= 0 : width == 0 && height == 0);
    if (found == PrvImportKind::none) Check(sized == kPrvImageUndecodable);
    if (found != kind) return;

    GWorldPtr kept = nullptr, flat = nullptr;
    SInt16 depth = 0;
    SInt32 w = -1, h = -1, fw = -1, fh = -1;
    bool alpha = false;
    const OSErr imported = PrvImportImageDataWithAlpha(bytes.data(), bytes.size(), &kept, &depth, &w, &h, &alpha);
    const OSErr drawn = PrvImportImageData(bytes.data(), bytes.size(), &flat, &depth, &fw, &fh);
    // Both imports decide alike, and what one makes the other makes.
    Check(imported == drawn);
    Check((kept != nullptr) == (flat != nullptr));
    if (kept) {
        // A picture comes at the size the probe told.
        Check(sized == noErr && w == width && h == height && fw == w && fh == h);
        SInt32 bw = 0, bh = 0;
        PrvGetGWorldSize(kept, &bw, &bh);
        Check(bw == w && bh == h);
        // Drawn over white, a pixel's alpha byte is 0.
        PrvLockGWorld(flat);
        Check(reinterpret_cast<const UInt8*>(PrvGetBaseAddr(flat))[0] == 0);
        PrvUnlockGWorld(flat);
    } else {
        Check(imported != noErr || w == 0 || h == 0);
    }
    // A file the probe cannot read is not imported either.
    if (sized == kPrvImageUndecodable) Check(imported != noErr);
    if (kept) PrvDisposeGWorld(&kept);
    if (flat) PrvDisposeGWorld(&flat);
}

}  // namespace pv::fuzz
