// Image files drawn in windows, and cursors made from images.
#include "bridges/PrvImageFiles.h"

#include <string>
#include <vector>

#include "platform/ui/Screen.h"

namespace {

// Both drawing calls take one path: DrawFile checks its arguments, ImageOfFile reads and decodes
// the file, and the image goes into the window's port. The calling function picks the decoder, not
// the file's contents, and failures end quietly. The cursor calls forward to the platform's image
// cursors.
enum class FileKind { png, jpeg };

// Reads and decodes the file as the kind asked for; nil when that fails.
CGImageRef ImageOfFile(const FSRef* file, FileKind kind) {
    if (!file) return nullptr;
    std::string path;
    if (pv::files::RefToPath(*file, path) != noErr) return nullptr;
    std::vector<UInt8> bytes;
    if (pv::graphics::ReadWholeFile(path.c_str(), bytes) != noErr) return nullptr;
    GWorldPtr world = nullptr;
    const OSErr err = kind == FileKind::png ? pv::graphics::DecodePNG(bytes, &world)
                                            : pv::graphics::DecodeJPEG(bytes, &world);
    if (err != noErr || !world) return nullptr;
    CGImageRef image = pv::graphics::CreateImageFromGWorld(world, true);
    // Runs whether or not an image was made, so a nil image still frees the decoded pixels before
    // being returned.
    DisposeGWorld(world);
    return image;
}

OSStatus DrawFile(const FSRef* file, FileKind kind, WindowRef window, const Rect* dst, const Rect* clip) {
    // Tested before the file is read, so a bad window costs no decoding; a nil clip passes
    // through.
    if (!window || !dst || !IsValidWindowPtr(window)) return noErr;
    CGImageRef image = ImageOfFile(file, kind);
    if (!image) return noErr;  // nothing to draw; the result stays 0
    CGrafPtr port = GetWindowPort(window);
    pv::graphics::DrawImageInPort(image, port, *dst, clip);
    // Drawing lands in the port's buffer; flushing brings it to the screen now.
    QDFlushPortBuffer(port, nullptr);
    CGImageRelease(image);
    return noErr;
}

}  // namespace

OSStatus PrvDrawPNGFileInWindow(const FSRef* file, WindowRef window, const Rect* dst, const Rect* clip) {
    return DrawFile(file, FileKind::png, window, dst, clip);
}

OSStatus PrvDrawJPEGFileInWindow(const FSRef* file, WindowRef window, const Rect* dst, const Rect* clip) {
    return DrawFile(file, FileKind::jpeg, window, dst, clip);
}

PrvImageCursorRef PrvNewImageCursor(CGImageRef image, SInt32 hotx, SInt32 hoty) {
    // Doubles hold each SInt32 exactly: 7 becomes 7.0.
    return pv::ui::NewImageCursor(image, double(hotx), double(hoty));
}

void PrvSetImageCursor(PrvImageCursorRef cursor) { pv::ui::SetImageCursor(cursor); }

void PrvReleaseImageCursor(PrvImageCursorRef cursor) { pv::ui::ReleaseImageCursor(cursor); }
