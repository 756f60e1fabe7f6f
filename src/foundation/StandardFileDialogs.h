// The standard open and save dialogs of the application: two small wrappers
// over the Navigation Services dialogs that ask the user for one file to read
// or one file name to write. The open dialog filters either by a list of file
// types or, for six kinds of input, by a filter routine that also accepts
// files by their name extension (many such files carry no Mac file type).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Navigation.h"

// The save dialog. A non-empty windowTitle becomes the dialog's title, a
// non-empty defaultName its proposed name (otherwise the dialog's own
// default); prompt is not shown. fileType and the creator 'PXVN' go to the
// dialog. defaultLocation: the folder shown first (nil: the last one used).
// True with spec set when the user confirmed; false (spec unchanged) on
// cancel or any error.
Boolean Pv_standardputfiledialog(FSSpec& spec, ConstStr255Param prompt, ConstStr255Param defaultName,
                                 ConstStr255Param windowTitle, OSType fileType, const FSRef* defaultLocation = nullptr);

// The open dialog for the first `count` types of `types`:
//  - count -1: all files;
//  - first type 'APPL': the type list, and applications (bundles) can be
//    chosen and opened;
//  - first type '.gpx', 'prof', 'TEXT', 'MPG3', 'PALl' or 'TIFF': no type
//    list; the filter of that kind decides (file types and extensions);
//  - any other first type: the type list of the first count types.
// True with spec set when a file was chosen; false (spec unchanged) otherwise.
Boolean Pv_standardgetfiledialog(const OSType* types, SInt16 count, FSSpec& spec,
                                 const FSRef* defaultLocation = nullptr);

namespace pv::foundation::detail {
// The event procedure both dialogs share: update events of the application's
// windows behind the dialog are handed to UpdateEventAusfuehren.
void Pvnaveventproc(NavEventCallbackMessage message, NavCBRecPtr parms, void* userData);
// The filter routine of the extension-accepting kinds; userData is the
// filter's first type (an OSType*).
Boolean Pvnavfilterproc(NavFilterItem* item, void* info, void* userData, NavFilterModes mode);
// True when the first type selects one of the filter kinds above.
bool HasExtensionFilter(OSType firstType);
}  // namespace pv::foundation::detail
