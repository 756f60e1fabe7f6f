// Stand-in of the central open routine until the readers exist: a named file
// gets the "cannot be opened" report through the caller's alert routing (in
// headless mode it goes to standard error); an empty name runs nothing (no
// open dialog is offered while nothing can be read). The opening issue
// replaces this file.
#include <utility>

#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "platform/text/PascalStrings.h"
#include "windows/WindowStandIns.h"

bool Ladeerror = false;
Dateinamenrec* G_anfdateiptr = nullptr;
SInt32 G_aktdatei = 0;
SInt32 G_dateianz = 0;

namespace {
constexpr SInt16 kUnknownFormatMessage = 30;  // list 400: the format is not recognised
}  // namespace

Boolean Bildladen(SInt32 formatIndex, Bildrec*& bild, bool allocate, const FSSpec& file, bool offerRawImport,
                  SInt32 openMode, bool rememberRecent, bool preview, SInt32 previewWidth, SInt32 previewHeight,
                  bool window, void* pageRequest, void* openOptions) {
    (void)formatIndex, (void)offerRawImport, (void)rememberRecent, (void)preview, (void)previewWidth,
        (void)previewHeight, (void)window, (void)pageRequest, (void)openOptions;
    if (allocate) bild = nullptr;
    Ladeerror = true;
    pv::standins::Call call{"Bildladen", nullptr, nullptr, openMode, {}, false};
    call.text.assign(reinterpret_cast<const char*>(file.name + 1), file.name[0]);
    pv::standins::RecordCall(std::move(call));
    if (file.name[0] == 0) return false;
    Str255 name;
    name = Str255(ConstStringPtr(file.name));
    ALRTOK(kUnknownFormatMessage, name, Str255(), openMode);
    return false;
}

void Init_lade_ostypen() { G_anfdateiptr = nullptr; }
