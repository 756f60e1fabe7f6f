// The host for native filter plug-ins (processing/filters/).
#pragma once

struct Bildrec;
struct Filtereintrag;

// Runs the plug-in of the filter-list entry on the image or its selection;
// with aboutOnly set (the image may be nil) only shows its about box. The
// plug-in runs in a process of its own: when it crashes, is stopped or
// reports an error the image stays as it was and an alert says what
// happened; on success one undo level holds the image before the filter.
void Photoshopfilter(Bildrec* bild, Filtereintrag* filter, bool aboutOnly);
// The unit's initialiser (nothing of its own to set).
void Psfilter_init();
