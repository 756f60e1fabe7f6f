// The service handler of image windows. There is no system Services menu
// here: the handler answers our own 'serv' events, sent to an image window's
// event target, so that a service of this program (or a test) can hand an
// image to the window: kind 3 asks for the data types the window takes, kind
// 2 pastes the scrap's picture or TIFF data, kind 1 (copy) is not served.
//
// Event parameters: kPrvServiceScrap ('scrp', type 'scrp') a ScrapRef; the
// type lists kPrvServiceCopyTypes ('svsd') and kPrvServicePasteTypes
// ('svpt'), of type 'cfma', each a pointer to a PrvServiceTypeList that the
// handler appends to.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/CarbonEvents.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

inline constexpr UInt32 kPrvEventClassService = FourCC("serv");
inline constexpr UInt32 kPrvEventServiceCopy = 1;
inline constexpr UInt32 kPrvEventServicePaste = 2;
inline constexpr UInt32 kPrvEventServiceGetTypes = 3;
inline constexpr EventParamName kPrvServiceScrap = FourCC("scrp");
inline constexpr EventParamType kPrvTypeScrapRef = FourCC("scrp");
inline constexpr EventParamName kPrvServiceCopyTypes = FourCC("svsd");
inline constexpr EventParamName kPrvServicePasteTypes = FourCC("svpt");
inline constexpr EventParamType kPrvTypeTypeList = FourCC("cfma");

// A list of data types by their type strings ("PICT", "TIFF").
using PrvServiceTypeList = std::vector<std::string>;

// Installs the handler (nil: PrvServiceEventHandler) for the three kinds on
// the window's event target, with the image record as user data. The
// installation's status.
OSStatus PrvInstallServiceHandler(WindowRef window, EventHandlerUPP handler, Bildrec* bild);

// Get types: appends "PICT" then "TIFF" to both lists; 0. Paste: the
// scrap's 'TIFF' data goes to the TIFF paste (a floating selection), else
// its 'PICT' data to the shell's picture paste; 0, or the scrap's status
// (that of the 'TIFF' size query when it holds neither). Copy and other
// kinds: 0 without doing anything.
OSStatus PrvServiceEventHandler(EventHandlerCallRef next, EventRef event, void* bild);
