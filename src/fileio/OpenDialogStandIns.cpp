/*
 * Records the request, then resets the outputs so that the caller finds no file chosen and 1 in
 * `wert`.
 */
#include "fileio/OpenDialogStandIns.h"

#include "fileio/FormatDecision.h"
#include "windows/WindowStandIns.h"

void Dateizumladenauswaehlen(Dateiauswahlrec& datei, SInt16 art, SInt32& wert, Str63& name) {
    pv::standins::RecordCall({"Dateizumladenauswaehlen", nullptr, &datei, art, {}, false});
    name.clear();
    wert = 1;
    datei.gewaehlt = false;
    datei.datei.name.clear();
}
