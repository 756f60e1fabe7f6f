/*
 * Decides whether a changed layout may close and answers the storyboard save with a message. The
 * close check takes a ready 'yes ' or asks the user, runs Layoutspeichern, and then judges the
 * result by the record's own flags, since that routine returns nothing. The storyboard routine
 * logs its call and shows an alert without touching the document.
 */
#include "fileio/LayoutDocuments.h"
#include "slideshow/StoryboardFiles.h"

#include <utility>

#include "bridges/PrvFiles.h"
#include "foundation/Alerts.h"
#include "foundation/AskSave.h"
#include "platform/corefoundation/CFString.h"
#include "platform/text/PascalStrings.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/WindowRecords.h"
#include "windows/WindowStandIns.h"
#include "records/SlideshowRecords.h"

namespace {

constexpr SInt16 kDocumentSavingMissing = 321;  // list 400: this kind of document cannot be saved yet

constexpr OSType kSaveYes = FourCC("yes ");

std::string Text(const Str255& s) { return std::string(s.view()); }

// False when no parameters are loaded, so Aktlayoutwirklichschliessen then lets a changed layout
// close without a question.
bool ShowSaveCommand() { return G_origingParameterPtr && G_origingParameterPtr->Showsavecommand != 0; }

// The name a save question shows for a layout: the long name of its file when
// it has one, else its window's title.
CFStringRef LayoutName(const Layoutrec& layout) {
    if (layout.Dateivorhanden) {
        HFSUniStr255 longName;
        SInt32 exists = 0;
        if (PrvGetLongName(layout.Layoutspec, longName, exists, nullptr) == noErr && exists && longName.length > 0)
            return CFStringCreateWithCharacters(nullptr, longName.unicode, longName.length);
    }
    // Reached also when the long name cannot be read. IsValidWindowPtr keeps GetWTitle off a
    // window that is gone, and an empty title falls back to the FSSpec's name.
    Str255 title;
    if (layout.Layoutfenster && IsValidWindowPtr(layout.Layoutfenster)) GetWTitle(layout.Layoutfenster, title);
    if (title.empty()) title = Str255(ConstStringPtr(layout.Layoutspec.name));
    return CFStringCreateWithPascalString(nullptr, title, CFStringGetSystemEncoding());
}

}  // namespace

void Storyboardspeichern(Storyboardrec* storyboard, const FSSpec& file, bool askName) {
    pv::standins::Call call{"Storyboardspeichern", storyboard ? storyboard->Storyboardfenster : nullptr, storyboard,
                            askName ? 1 : 0, {}, false};
    call.text = Text(Str255(ConstStringPtr(file.name)));
    pv::standins::RecordCall(std::move(call));
    ALRTOK(kDocumentSavingMissing, Str255(ConstStringPtr(file.name)), Str255(), 0);
}

bool Aktlayoutwirklichschliessen(bool quitting, OSType saveOption, Layoutrec* layout) {
    if (!layout || !layout->Geaendert || !ShowSaveCommand()) return true;
    // Answer 1 saves, 2 discards the changes, and anything else refuses the close.
    const SInt16 answer = saveOption == kSaveYes ? 1 : Prvasksave(LayoutName(*layout), !quitting);
    if (answer == 2) return true;
    if (answer != 1) return false;
    Layoutspeichern(layout, layout->Layoutspec, !layout->Dateivorhanden, false);
    return layout->Dateivorhanden && !layout->Geaendert;
}
