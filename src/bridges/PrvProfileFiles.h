// ICC profiles as files: flattening an image's profile into one memory block
// for embedding, and storing an embedded profile read from a file as a
// profile file that an image record can refer to.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Menus.h"

// Statuses besides the file system's: -4204 for bytes that are no profile
// (no 'acsp' signature), -4205 for a reference that names no readable file,
// eofErr for a profile cut short (shorter than its header or its declared
// size), -1 when the colour engine cannot read a profile it must name.

// The profile's bytes in a new pointer block (`daten`, `laenge`; nil and 0
// on failure): the installed profile whose description equals `profilname`
// (case aside) when there is one, else the file. Installed profiles are those
// of the user's and the machine's Profiles support folders and the desktop's
// ICC folders. 0, -4205, -4204, eofErr, memFullErr or a read error.
OSErr PrvFlattenProfile(const FSSpec& profildatei, const Str255& profilname, SInt32& laenge, Ptr& daten);
// Stores embedded profile bytes as a profile file (type 'prof', creator
// 'sync', replacing a file of that name) in `spec`'s folder (the user's
// Profiles folder when its parent id is 0) and fills `spec`. An empty name
// is made from the profile's product name: at most 26 characters, ".icc"
// appended unless it ends in a three-letter extension. Profiles named
// exactly "CMYK" or "sRGB" are not stored: `spec` gets the name and 0 is
// returned all the same. 0 on success, else eofErr, -4204, -1 or the file
// system's status.
OSErr PrvSaveProfileData(const void* daten, SInt32 laenge, FSSpec& spec);

// ---- Profile references: an open profile held as its bytes. The display
// shows sRGB: its profile is the standard sRGB profile. Descriptions compare
// without regard to case or diacritics.
struct PrvProfile {
    std::vector<UInt8> bytes;
};
using PrvProfileRef = PrvProfile*;

// Opens a profile file: 0, -4205 when the file is not there, -4204 for bytes
// that are no profile, eofErr, memFullErr. `profile` is nil until success.
OSErr PrvOpenProfileSpec(const FSSpec& spec, PrvProfileRef& profile);
// Opens the first installed profile whose description equals the text; -1
// when there is none.
SInt32 PrvFindProfileRefByName(PrvProfileRef& profile, const Str255& description);
// The file of the installed profile whose description equals the text (of
// several, the one visited last): 0, or -1 when none (`spec` untouched).
SInt32 PrvFindProfileByName(const Str255& name, FSSpec& spec);
// The main display's profile.
OSErr PrvGetDisplayProfile(PrvProfileRef& profile);
// The profile's description; -1 for no profile or one without a description.
SInt32 PrvGetProfileName(PrvProfileRef profile, Str255& name);
// The description of the main display's profile.
OSErr PrvGetDisplayProfileName(Str255& name);
// Closes a profile (nil accepted) and leaves nil.
void PrvCloseProfile(PrvProfileRef& profile);

// The profile menus: every installed abstract, display and input profile is
// appended to `menuA`, every output (printer) profile to `menuB` (nil menus
// are skipped), each item titled with the profile's description and holding
// its FSSpec as the item property 'PXVN' 'fss ' (70 bytes:
// volume 2, folder id 4, the length-prefixed name in 64, big-endian).
void PrvFillProfileMenus(MenuRef menuA, MenuRef menuB);
// The FSSpec a profile menu item holds; menuPropertyNotFoundErr
// for an item without one.
OSStatus PrvGetProfileMenuItemSpec(MenuRef menu, MenuItemIndex item, FSSpec& spec);
