/*
 * Stands in for Layoutladen by recording the call without opening anything.
 */
#include "fileio/LayoutDocuments.h"

#include "windows/WindowStandIns.h"

void Layoutladen(const FSSpec& datei) {
    pv::standins::RecordCall(pv::standins::Call{"Layoutladen", nullptr, &datei, 0, datei.name.str(), false});
}
