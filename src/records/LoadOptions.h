// The answer memory of an open request or a batch run, and the page it asks
// for: records that the open routine and the batch both hold.
#pragma once

#include "foundation/SmallUtilities.h"  // Seitenzaehlerrec
#include "platform/MacTypes.h"

// Opening modes (the alert-routing kind of an opening).
inline constexpr SInt32 kOeffnenmodusnormal = 0;
inline constexpr SInt32 kOeffnenmodusbatch = 1;
inline constexpr SInt32 kOeffnenmodusslideshow = 2;
inline constexpr SInt32 kOeffnenmodusbrowser = 4;

// Which page of a multi-page file to read, or the page counter of a batch
// that steps through all pages: started, page, page count. Readers work on it
// only through SeitenNummerHolen.
using Seitenanforderung = Seitenzaehlerrec;

// The answer memory of one open request or batch run (it belongs to the
// caller): readers that ask the user for settings keep the answers here so
// that the following files are read alike without asking again. A zeroed
// record asks everything.
struct Ladeoptionen {
    // The remembered scale of the sample readers: apply it without the scale
    // dialog, and its low and high limits.
    SInt32 Skalierunganwenden{};
    double Skalierungunten{};
    double Skalierungoben{};
    // Non-zero: the raw import reuses its last settings without asking (the
    // open routine clears it before it offers the raw import itself).
    SInt32 Rohdatenbeantwortet{};
    // The grey limits of the microscopy stacks' three wavelengths (low, high
    // each) and whether they are valid.
    SInt32 Wellenlaengengueltig{};
    SInt32 Wellenlaengengrenzen[6]{};
    // Non-zero: the layers of a layered file are accepted as successive pages.
    SInt32 Ebenenalsseiten{};
    // Non-zero: the Photo CD dialog is not shown again for the rest of a batch.
    SInt32 Photocdohnedialog{};
    // The medical reader's grey-window choice for the rest of a batch: use
    // each file's own computed window, or the window last applied.
    SInt32 Grauwertfenstereigenes{};
    SInt32 Grauwertfensterletztes{};
    double Grauwertfensterunten{};
    double Grauwertfensteroben{};
    // The raw video frame size kept for the rest of a batch: non-zero when
    // set, then width and height.
    SInt32 Yuvgroessefest{};
    SInt32 Yuvbreite{};
    SInt32 Yuvhoehe{};
    // Non-zero: the text-image options were asked for this open request.
    SInt32 Textoptionengefragt{};
};
