// Stand-in of the string-resource listing until the file-list window can
// hold lines of text: the user is told that it is not available.
#include "foundation/NotAvailable.h"
#include "foundation/StringResourceList.h"

void Strresourceinlisteoeffnen(const FSSpec& datei) {
    pv::standins::NotBuilt("Strresourceinlisteoeffnen", "List String Resources", &datei);
}
