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

// Converts a file or a folder with the actions of an action file into the
// destination folder.
SInt16 DoBatch(const FSSpec& source, const FSSpec& actionFile, const FSSpec& destination);
// 0, or -1 when making the icon failed.
SInt16 ACreateIcon(const FSSpec& file, bool preview, SInt32 size, bool sharpen);
SInt16 AChangeComment(const FSSpec& file, Handle comment);
// 0 when a date was set, else 1.
SInt16 ASetDateFromContent(const FSSpec& file);
SInt16 ARotateJPEGLossless(const FSSpec& file, SInt32 angle);
SInt16 PasConcatTIFF(const FSSpec& file, const FSSpec& target);
SInt16 PasRemoveResource(const FSSpec& file);
SInt16 PasRebuildEXIFPreview(const FSSpec& file);
// 0 with the new window, 1 when no image came from the clipboard.
SInt16 ANewImageFromClipboard(WindowRef& window);
SInt16 ANewImageWithSender(const FSSpec& file, OSType sender);
SInt16 ATWAINAquire();
SInt16 ACallAquirePlugin(const Str255& name);
// Remote control of a running show: actions 0..5.
void RemoteSlideshow(SInt32 action);
SInt16 AStopSlidehow();
bool PasSlideshowRunning();
void ANotificationStatus(bool on);
void StartWatchMode();
// Slots 1..30; takes the handle.
SInt16 PasSetMoveFolderAlias(SInt32 slot, Handle alias);
void PasSpotlightSearch(const char* text, SInt32 byteCount, bool pictureFilesOnly);

// Metadata commands.
SInt16 PasGetEXIF(WindowRef window, SInt16 tag, AEDesc* reply, bool withName);
SInt16 PasGetEXIFAsText(WindowRef window, AEDesc* reply);
SInt16 PasGetFileIPTC(const FSSpec& file, AEDesc* reply);
SInt16 PasSetFileIPTC(const FSSpec& file, const AEDesc* list);
SInt16 PasGetFileInfo(const FSSpec& file, AEDesc* reply);
SInt16 PasGetDPXMetadata(const FSSpec& file, AEDesc* reply);
// The EXIF tags of a file as text ('gexi').
SInt16 PasGetFileEXIFText(const FSSpec& file, AEDesc* reply);
// A path text to a file specification ('fss '); -43 still gives the
// specification of a file that does not exist yet.
SInt16 CoercePathTextToFSSpec(Handle text, AEDesc* result);
// Puts a non-zero error as 'errn' into an existing reply.
OSErr PutReplyErrorNumber(AppleEvent* reply, OSErr error);
