// Camera and memory-card access for the download: the image list (from a
// camera of the camera service, a folder or the DCIM folders of the mounted
// volumes), its rows, and the download of the chosen images into a folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MacWindows.h"


// The progress dialog of a camera download (dialog 468): the camera's name,
// the image being fetched with its thumbnail, its number of the chosen
// count and its size, a bar and Cancel.
struct Kameradownloadfortschritt {
    DialogRef dialog = nullptr;
    ControlRef balken = nullptr;
};
// Nil when the dialog cannot be made.
Kameradownloadfortschritt* Kameradownloadfortschrittoeffnen();
void Kameradownloadfortschrittschliessen(Kameradownloadfortschritt*& fortschritt);

inline constexpr SInt32 kCameraListCapacity = 4096;

// One image of the list.
struct Cameralisteneintrag {
    Str255 name;       // camera: the device's name for the file; card: the file name
    Str255 date;       // capture date text, or empty
    SInt32 size = 0;   // bytes
    SInt32 width = 0;  // pixel size from EXIF (card files only)
    SInt32 height = 0;
    UInt32 object = 0;  // the camera's object; 0 for card files
    SInt32 index = 0;   // position in the camera's list; 0 for card files
    FSSpec file{};      // the card file
    std::string path;   // the card file's path
    std::string fileName;  // the name in UTF-8, as the device or the file system gives it
    GWorldPtr thumbnail = nullptr;
};

struct Cameraliste {
    SInt32 count = 0;
    std::vector<Cameralisteneintrag> entries;  // count entries in use
    SInt32 thumbnailsOff = 0;
    SInt32 device = -1;  // the camera the list came from, -1 for cards and folders
};

// The one image list (nil outside CameraBuildImageList .. CameraFreeImageList).
extern Cameraliste* G_cameraliste;

// The roots of the mounted volumes where a card's DCIM folder is looked
// for: the folders in /media/$USER and /run/media/$USER, then the mount
// points of the mount table (pseudo file systems left out), then "/"; each
// volume once.
std::vector<std::string> CardVolumeRoots();
// The mount table read (tests name a file of their own; empty: the
// system's, /proc/self/mounts).
void SetCardMountTable(const std::string& path);

// The capture date of an image file's EXIF data ("YYYY:MM:DD HH:MM:SS", the
// original date first), empty when it has none.
std::string CameraCaptureDate(const std::string& path);

// The number of cameras of the camera service.
SInt32 CameraCount();
// index below 0: empty name, 0; no such device: -1; else the device's name
// and its number of images.
SInt32 CameraGetName(SInt32 index, Str255& name);
// The number of images of camera `index`: 0 or a status.
OSErr CameraCountImages(SInt32 index, SInt32& count);
// Builds the list: camera `index` (with `toolboxDownload`, directly), else the
// files of `folder` (of its DCIM folder when it has one, as a card's root
// does; nil: the DCIM folders of the mounted volumes), two levels deep, then
// the camera when nothing was found. The list holds the kinds of file
// asked for: JPEG pictures (.jpg, .jpeg, .jpe, .jfif), movies (.avi, .mov,
// .mp4 and the other movie files of cameras) and all other files. The
// number of entries.
SInt32 CameraBuildImageList(SInt32 index, SInt32& count, const FSSpec* folder, bool toolboxDownload, bool thumbnailsOff,
                            bool jpeg = true, bool movies = true, bool others = true);
// The list's row drawing (rows at least 82 dots high; the cell holds the
// entry index).
void CameraListDrawRow(short message, Boolean selected, Rect* rect, Cell cell, short dataOffset, short dataLength,
                       ListHandle list);
// The camera's preview of an object, decoded; nil when there is none.
GWorldPtr CameraGetThumbnail(UInt32 object);
// Draws the buffer scaled with its proportions, centred in the rectangle.
void CameraDrawThumbnail(GWorldPtr buffer, const Rect& rect);
// Downloads one camera image into memory; empty on failure (an all-zero
// file counts as failed).
std::vector<UInt8> CameraDownloadObject(UInt32 object, SInt32& length, Kameradownloadfortschritt* progress);
// Downloads the entries marked in `selected` into the folder `target` names
// (its parID and vRefNum; each file takes the entry's name made one safe
// file name), then deletes the written ones from the device or card with
// `deleteAfter`. A write error ends the run and stays in `status`. The
// number of files written.
SInt32 CameraDownloadSelected(const FSSpec& target, SInt32 index, const std::vector<bool>& selected,
                              Kameradownloadfortschritt* progress, bool deleteAfter, OSErr& status);
void CameraFreeImageList();

namespace pv::camera::detail {
// Called with the progress dialog each time it shows the next image (tests).
void SetProgressObserver(std::function<void(DialogRef)> observer);
}  // namespace pv::camera::detail
void CameraSetWriteLog(bool on);
// Whether a file of that name is of a kind the list being built holds
// (the kinds CameraBuildImageList was given).
bool CameraKindWanted(const std::string& name);
// Start-up hook: nothing to do.
SInt32 CheckForCameraOnLaunch();

// A device's file name as one file name of this system: separators and
// control characters (and the colon) become "_", leading dots and blanks go, an empty
// result is "untitled".
std::string CameraSafeFileName(const std::string& name);
