#include "slideshow/StoryboardFiles.h"

#include "windows/WindowStandIns.h"

Boolean Storyboardladen(const FSSpec& datei, SInt32 modus, bool& abgebrochen) {
    pv::standins::RecordCall(pv::standins::Call{"Storyboardladen", nullptr, &datei, modus, datei.name.str(), false});
    return false;
}
