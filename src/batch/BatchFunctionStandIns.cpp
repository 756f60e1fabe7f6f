/*
 * Answers two camera raw EXIF jobs with false after logging the raw file's name, so a caller sees
 * a step that did nothing. Both go through one helper that fills in the log record.
 */
#include "batch/BatchLists.h"
#include "batch/BatchRun.h"
#include "batch/SpecialFunctions.h"
#include "bridges/PrvPdfPages.h"
#include "browser/BrowserRefresh.h"
#include "effects/MergeFiles.h"
#include "formats/core/MovieOutput.h"
#include "formats/core/PhotoCd.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "formats/tiffjpeg/EmbeddedThumbnails.h"
#include "formats/tiffjpeg/ImportSorting.h"
#include "formats/tiffjpeg/JpegFileUtilities.h"
#include "formats/tiffjpeg/PdfPages.h"
#include "formats/vector/EpsPreviews.h"
#include "formats/vector/MetafileToPdf.h"

#include "windows/WindowStandIns.h"
#include "foundation/NotAvailable.h"

namespace {

// The window is left null, as these routines have none at hand; record, number and text are
// optional.
void Aufzeichnen(const char* routine, const void* record = nullptr, SInt32 nummer = 0, const Str255& text = Str255()) {
    pv::standins::RecordCall(pv::standins::Call{routine, nullptr, record, nummer, text.str(), false});
}

}  // namespace




bool Dosetexifdatefromraw(const FSSpec& raw, const FSSpec&) {
    Aufzeichnen("Dosetexifdatefromraw", nullptr, 0, Str255(raw.name));
    return false;
}
// The second file is neither touched nor logged.
bool Exifblockausrawschreiben(const FSSpec& raw, const FSSpec&) {
    Aufzeichnen("Exifblockausrawschreiben", nullptr, 0, Str255(raw.name));
    return false;
}

