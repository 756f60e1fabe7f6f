// File, batch, slide-show and service commands from scripts, and the
// metadata commands (EXIF and IPTC of windows and files, file information,
// DPX metadata).
#pragma once

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

// Converts a file or a folder (with its subfolders) with the actions of an
// action file into the destination folder. The file system's status when
// the destination, the action file or the source is missing; ioErr when the
// run left files unconverted. The batch settings it changes come back.
SInt16 DoBatch(const FSSpec& source, const FSSpec& actionFile, const FSSpec& destination);
// The file's custom icon and, with `preview`, its preview picture of `size`
// pixels (0: the save settings' size; kept within 40 to 500). 0, or -1 when
// the file cannot be opened or the resources cannot be written.
SInt16 ACreateIcon(const FSSpec& file, bool preview, SInt32 size, bool sharpen);
SInt16 AChangeComment(const FSSpec& file, Handle comment);
// 0 when a date was set, else 1.
SInt16 ASetDateFromContent(const FSSpec& file);
// Angles 90, 180 and 270 (else -1 with the reason as the script text). The
// rotated data goes into a new file of a unique name beside the file and
// replaces it only when complete; name and dates stay.
SInt16 ARotateJPEGLossless(const FSSpec& file, SInt32 angle);
// These answer the file system's status when a file is missing, else 0;
// PasConcatTIFF answers ioErr when no page was appended.
SInt16 PasConcatTIFF(const FSSpec& file, const FSSpec& target);
SInt16 PasRemoveResource(const FSSpec& file);
SInt16 PasRebuildEXIFPreview(const FSSpec& file);
// 0 with the new window, 1 when no image came from the clipboard.
SInt16 ANewImageFromClipboard(WindowRef& window);
// 0 when the new-image command made its window, -128 when it did not.
SInt16 ANewImageWithSender(const FSSpec& file, OSType sender);
SInt16 ATWAINAquire();
// -1 with "Plugin not found" when no item of the acquire menu has the name;
// a listed plug-in answers -1 too: no acquire host runs them here.
SInt16 ACallAquirePlugin(const Str255& name);
// Remote control of a running show: actions 0..5.
void RemoteSlideshow(SInt32 action);
SInt16 AStopSlidehow();
bool PasSlideshowRunning();
void ANotificationStatus(bool on);
void StartWatchMode();
// Slots 1..30 are the record's move-to folders 0..29; takes the handle.
// Another slot number changes nothing, disposes of the handle and answers
// paramErr.
SInt16 PasSetMoveFolderAlias(SInt32 slot, Handle alias);
// The application's own file search (browser/SpotlightSearch.h) into a new
// browser; the text is cut to 1,024 bytes at a character boundary.
void PasSpotlightSearch(const char* text, SInt32 byteCount, bool pictureFilesOnly);

// Metadata commands. A window that is no image window answers -1728 and
// leaves the reply as it was. The file commands answer the file system's
// status for a missing file and -2 when it holds none of what is asked.
SInt16 PasGetEXIF(WindowRef window, SInt16 tag, AEDesc* reply, bool withName);
SInt16 PasGetEXIFAsText(WindowRef window, AEDesc* reply);
// The 24 IPTC items as 'utf8' texts; lists joined with ";" (items past
// 10,240 bytes left off), the urgency in decimal ("-1" for none).
SInt16 PasGetFileIPTC(const FSSpec& file, AEDesc* reply);
// Sets the fields of the items the list holds (up to 24, in the order of
// PasGetFileIPTC); fields past the list, rating and label keep their values,
// an empty item empties its field. List items are split at "," and ";"
// only, so "New York" stays one keyword (each item at most 255 bytes, at
// most 2,000 items); texts are cut to 32,000 bytes. An urgency that is no
// number from -1 to 9 is refused (-1700) before anything is written.
SInt16 PasSetFileIPTC(const FSSpec& file, const AEDesc* list);
// Width, height, resolutions ("72.00"), colour mode, depth and format name.
SInt16 PasGetFileInfo(const FSSpec& file, AEDesc* reply);
// Header fields, time code and user bits of a DPX file; a file that cannot
// be read answers its status, one that is no DPX file -2.
SInt16 PasGetDPXMetadata(const FSSpec& file, AEDesc* reply);
// The EXIF tags of a file as text ('gexi'): "$IFD,$TAG,name,value" lines.
SInt16 PasGetFileEXIFText(const FSSpec& file, AEDesc* reply);
// A path text to an FSSpec ('fss '): a text starting with "/"
// is a POSIX path, any other an HFS path ("Volume:folder:name") whose volume
// is the root volume or a mounted file system's folder of that name. At
// most 4,096 bytes; "::", "." and ".." names are refused (-37); an unknown
// volume is -35. -43 still gives the FSSpec of a file that does not exist
// yet; a long last name is carried by the FSSpec itself.
SInt16 CoercePathTextToFSSpec(Handle text, AEDesc* result);
// Puts a non-zero error as 'errn' into an existing reply.
OSErr PutReplyErrorNumber(AppleEvent* reply, OSErr error);
