// A seam of the central save routine for tests of its callers: while a
// stand-in save is installed, Bildspeichern calls it (with the image, its own
// copy of the target, ask name and selection only) instead of saving and
// returns its answer. A stand-in that "saves" sets what a save would set
// (file, has-file flag, changed flag). Installs nest: the newest one answers,
// and the one before it again once it is gone; an empty function installs the
// real save.
#pragma once

#include <functional>

#include "platform/files/Files.h"

struct Bildrec;

namespace pv::fileio::detail {

using ImageSaveStub = std::function<bool(Bildrec* bild, FSSpec& target, bool askName, bool selectionOnly)>;

class ScopedImageSaveStub {
public:
    explicit ScopedImageSaveStub(ImageSaveStub stub);
    ~ScopedImageSaveStub();
    ScopedImageSaveStub(const ScopedImageSaveStub&) = delete;
    ScopedImageSaveStub& operator=(const ScopedImageSaveStub&) = delete;

private:
    ImageSaveStub stub_;
    const ImageSaveStub* previous_ = nullptr;
};

}  // namespace pv::fileio::detail
