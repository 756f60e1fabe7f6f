// Fuzz target for the importer bridge's probes of WebP data, still and
// animated: the size probe, the decoder and the animation decoder's frames
// (the first, and the last the frame count gives), and the EXIF orientation.
// The size probe and both imports must agree (targets/ImportProbe.h).

#include "targets/ImportProbe.h"
#include "targets/Targets.h"

int PvFuzzWebpProbe(const std::uint8_t* data, std::size_t size) {
    const int orientation = pv::bridges::detail::WebpExifOrientation(data, size);
    pv::fuzz::Check(orientation >= 1 && orientation <= 8);
    pv::fuzz::RunImportProbe(data, size, PrvImportKind::webp);
    // The last frame: at the size of the first, or refused like it; no
    // frame past the count.
    std::vector<UInt8> bytes(data, data + size);
    const SInt32 frames = PrvImageDataCount(bytes.data(), bytes.size());
    pv::fuzz::Check(frames >= 0);
    if (frames < 2) return 0;
    GWorldPtr first = nullptr, last = nullptr, past = nullptr;
    SInt16 depth = 0;
    SInt32 w0 = 0, h0 = 0, w = 0, h = 0;
    bool alpha = false;
    const OSErr firstErr = PrvImportImageDataAt(bytes.data(), bytes.size(), 0, &first, &depth, &w0, &h0, &alpha);
    const OSErr lastErr =
        PrvImportImageDataAt(bytes.data(), bytes.size(), frames - 1, &last, &depth, &w, &h, &alpha);
    if (firstErr == noErr && lastErr == noErr && first && last) pv::fuzz::Check(w == w0 && h == h0);
    pv::fuzz::Check(PrvImportImageDataAt(bytes.data(), bytes.size(), frames, &past, &depth, &w, &h, &alpha) != noErr);
    pv::fuzz::Check(past == nullptr);
    if (first) PrvDisposeGWorld(&first);
    if (last) PrvDisposeGWorld(&last);
    return 0;
}
