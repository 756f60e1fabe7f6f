// Zero-filled nonrelocatable blocks and the dispose helpers. Every dispose
// helper takes the address of the caller's variable, accepts a variable that
// holds nil, and leaves nil in it, so that an owner can release all its fields
// unconditionally and a second dispose does nothing.
#pragma once

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TextEdit.h"

// A zero-filled block of `size` bytes, or nil when the memory manager refuses
// (no alert; the caller decides).
Ptr PrvNewPtrClear(SInt32 size);
void PrvDisposePtr(Ptr* p);
// Resizes the block in place when it can; otherwise moves it into a new
// zero-filled block of the new size, keeping the old contents at the start.
// When no block of the new size can be had the variable becomes nil (and the
// old block is released).
void PrvResizePtr(Ptr* p, SInt32 newSize);
void PrvDisposeHandle(Handle* h);
// The address of the handle's data (its master pointer); nil for nil.
Ptr PrvDerefHandle(Handle h);

// Releases the Core Foundation object held in the variable (any object
// reference type) and clears the variable.
template <typename T>
void PrvCFRelease(T** ref) {
    if (!ref) return;
    if (*ref) CFRelease(*ref);
    *ref = nullptr;
}

// Disposes the control or the TextEdit record held in the variable and
// clears the variable.
inline void PrvDisposeControl(ControlRef* control) {
    if (!control) return;
    if (*control) DisposeControl(*control);
    *control = nullptr;
}

inline void PrvTEDispose(TEHandle* te) {
    if (!te) return;
    if (*te) TEDispose(*te);
    *te = nullptr;
}

struct MovieType;

// Stops and disposes a movie and clears the variable; closes the video source.
void PrvDisposeMovie(MovieType**& movie);
struct ComponentInstanceRecord;
// Disposes of a movie's controller and clears the variable.
void PrvDisposeMovieController(ComponentInstanceRecord*& controller);
