// The application's settings record as it was when the guard was made, put
// back when it goes; `->` reaches the live record.
#pragma once

#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace pvtest {

class SavedSettings {
public:
    SavedSettings() : saved_(*G_origingParameterPtr) {}
    ~SavedSettings() { *G_origingParameterPtr = saved_; }
    SavedSettings(const SavedSettings&) = delete;
    SavedSettings& operator=(const SavedSettings&) = delete;
    Parameterrec* operator->() { return G_origingParameterPtr; }

private:
    Parameterrec saved_;
};

}  // namespace pvtest
