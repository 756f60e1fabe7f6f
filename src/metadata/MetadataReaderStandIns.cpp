/*
 * Notes the call with its image and modus, then answers false without looking at the buffer.
 */
#include "metadata/IimDocuments.h"

#include "windows/WindowStandIns.h"

using pv::standins::Call;
using pv::standins::RecordCall;

Boolean Anpaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool probe, OSType dateityp, const Str255& dateiname,
                      bool bmpeinstellung, SInt32 modus, Prozentdialogrec* prozent, const FSSpec& datei) {
    RecordCall("Anpaauspacken", nullptr, bild, modus);
    return false;
}
