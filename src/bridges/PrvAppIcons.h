// The application's registered icons: 24 general icons (icon families 3000
// to 3023 of the application's resources) and 68 tool icons (4000 to 4067),
// registered once at start-up under the application's signature, drawn by
// number into the current port, hit-tested through their masks, and
// unregistered at program end. Also icon references made from icon family
// data held in memory, for the file previews.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/IconRefs.h"

constexpr int kPrvGeneralIconCount = 24;
constexpr int kPrvToolIconCount = 68;

// The registration type of general icon n ('ico1' ... 'ico9', 'icoA' ...
// 'icoO') and of tool icon n ('tol1' ... 'tol9', 'tolA' ... 'tolY', 'tola' ...
// 'tolz', 'uolA' ... 'uolH'); 0 outside the sets.
OSType PrvGeneralIconType(int n);
OSType PrvToolIconType(int n);

// Registers both sets from "Pixvane.rsrc" in the contents folder's
// "Resources" (PrvPackage.h) when there is one, else from
// the application's own resources. An icon that cannot be registered stays
// nil and prints "Register Icon: n, result status" on standard error (standard
// output belongs to the command-line mode); the others go on. Registering again first undoes the earlier registration.
void PrvRegisterIcons();
// Undoes every registration of both sets. Drawing or asking for an icon
// that is not registered registers that one icon first: the start-up
// registers none, so a run that shows no icon decodes none.
void PrvUnregisterIcons();
// How many icons of both sets are registered now.
int PrvRegisteredIconCount();

// Plots general icon n (or tool icon n) centred in the rectangle with the
// icon transform (0 none, 1 disabled, 0x4000 selected). A failure (an icon
// not registered, a number outside the set) draws nothing and prints "Plot
// Icon: n, result status" on standard error.
void PrvPlotIcon(SInt16 n, Rect rect, SInt16 transform);
void PrvPlotToolIcon(SInt16 n, Rect rect, SInt16 transform);
// True when the point hits general icon n drawn centred in the rectangle
// (its mask decides); false for an icon not registered.
bool PrvPtInIcon(Point where, SInt16 n, Rect rect);
// The registered reference of tool icon n; nil when it is not registered or
// the number lies outside the set. The registration keeps it.
IconRef PrvGetToolIcon(SInt16 n);

// An icon reference of the icon family data (the caller releases it);
// paramErr for a nil address or reference variable, -2580 (no such icon)
// for data that is no family or has no element that can be drawn.
OSErr PrvIconRefFromFamily(const void* family, std::size_t length, IconRef* ref);
// 1 when the reference was made from data holding an element of the type.
SInt16 PrvIconRefHasData(OSType elementType, IconRef ref);
