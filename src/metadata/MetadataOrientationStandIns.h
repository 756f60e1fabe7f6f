// Stand-ins for the EXIF editing routines that the orientation correction of
// a freshly opened image calls, until the EXIF parser exists. There is no
// EXIF parser yet, so no EXIF record can hold any tag: the searches find
// nothing and the editing calls change nothing. Every call is recorded
// (pv::standins::RecordCall).
#pragma once

#include "platform/MacTypes.h"

struct ExifInfo;

// True when IFD0 or IFD1 holds the orientation tag more than once: false.
bool ExifHasDoubleOrientation(ExifInfo* exif);
// Removes the second orientation tag of each directory: nothing to remove.
void ExifRemoveDoubleOrientation(ExifInfo* exif);
// Rebuilds the display lines of the EXIF data: there are none.
void ExifTagsToText(ExifInfo* exif);
// Finds the next entry of the tag from `index` on, giving its index and
// directory: false (never found); the variables are left as they are.
bool ExifNextTagIndex(SInt32& index, UInt16 tag, SInt32& directory, ExifInfo* exif);
// Deletes the entry at the index: nothing.
void ExifDeleteTagAt(SInt32 index, ExifInfo* exif);
