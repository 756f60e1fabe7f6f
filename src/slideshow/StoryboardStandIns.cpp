/*
 * Both routines log their call, with the file's name as its text, through
 * pv::standins::RecordCall. Opening then returns false; saving shows an alert naming the file and
 * leaves the storyboard's fields alone.
 */
#include "slideshow/StoryboardFiles.h"

#include <string>
#include <utility>

#include "foundation/Alerts.h"
#include "records/SlideshowRecords.h"
#include "windows/WindowStandIns.h"

namespace {

constexpr SInt16 kStoryboardSavingMissing = 321;  // list 400: this kind of document cannot be saved yet

}  // namespace

Boolean Storyboardladen(const FSSpec& datei, SInt32 modus, bool& abgebrochen) {
    pv::standins::RecordCall(pv::standins::Call{"Storyboardladen", nullptr, &datei, modus, datei.name.str(), false});
    return false;
}

void Storyboardspeichern(Storyboardrec* storyboard, const FSSpec& file, bool askName) {
    // A null storyboard is logged with a null window, so the pointer is followed only when set.
    pv::standins::Call call{"Storyboardspeichern", storyboard ? storyboard->Storyboardfenster : nullptr, storyboard,
                            askName ? 1 : 0, {}, false};
    call.text = std::string(Str255(ConstStringPtr(file.name)).view());
    pv::standins::RecordCall(std::move(call));
    ALRTOK(kStoryboardSavingMissing, Str255(ConstStringPtr(file.name)), Str255(), 0);
}
