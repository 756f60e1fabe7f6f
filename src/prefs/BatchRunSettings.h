// The batch settings that a conversion started outside the batch window
// (the browser's Convert button, the convert and metadata events) sets for
// its run: "batch active" and "batch include subfolders" on, "batch use
// original format" as asked. The old values come back when the guard ends.
#pragma once

#include "prefs/Parameterrec.h"

namespace pv::prefs {

class BatchRunSettings {
public:
    explicit BatchRunSettings(bool useOriginalFormat) {
        if (!G_origingParameterPtr) return;
        Parameterrec& p = *G_origingParameterPtr;
        active_ = p.Batchactive;
        subfolders_ = p.Batchincludesubfolders;
        originalFormat_ = p.Batchuseoriginalformat;
        p.Batchactive = 1;
        p.Batchincludesubfolders = 1;
        p.Batchuseoriginalformat = useOriginalFormat ? 1 : 0;
        set_ = true;
    }
    ~BatchRunSettings() {
        if (!set_ || !G_origingParameterPtr) return;
        Parameterrec& p = *G_origingParameterPtr;
        p.Batchactive = active_;
        p.Batchincludesubfolders = subfolders_;
        p.Batchuseoriginalformat = originalFormat_;
    }
    BatchRunSettings(const BatchRunSettings&) = delete;
    BatchRunSettings& operator=(const BatchRunSettings&) = delete;

private:
    bool set_ = false;
    SInt32 active_ = 0;
    UInt8 subfolders_ = 0;
    SInt32 originalFormat_ = 0;
};

}  // namespace pv::prefs
