// The album file of a photo library ("AlbumData.xml", an XML property list):
// its albums with the keys of their images, and the images of its master
// image list with their paths, captions, comments and ratings.
//
// The library folder given by the caller, or the default one ("iPhoto
// Library" in the user's pictures folder), is read once per run. The reader
// never writes anything.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Prozentdialogrec;

namespace pv::bridges {

struct PhotoAlbum {
    std::string name;
    std::vector<SInt32> keys;  // image keys, in file order
};

struct PhotoImage {
    SInt32 key = 0;
    std::string imagePath, thumbPath, caption, comment;
    SInt32 rating = 0;
};

struct PhotoAlbumData {
    std::vector<PhotoAlbum> albums;
    std::vector<PhotoImage> images;
    // The "Archive Path" string: where the library stood when the file was
    // written (empty when the file has none).
    std::string archivePath;
};

// The album file's reader: keys, strings and integers in file order. Albums
// come from "AlbumName" strings before the text "Master Image List" (their
// image keys from the "KeyList" strings of value 1 or more inside the
// album's dictionary: a film roll's "KeyList" is no album's); after it every
// key of value 1 or more starts an image, whose "Caption", "Comment",
// "ImagePath", "ThumbPath" strings and "Rating" integer follow. A damaged
// file ends the reading with what was collected so far ("Parse error (code)
// text on line n, character m" to standard error); entity declarations are
// refused. At most kMaxPhotoAlbumFile bytes are read.
// The progress is told the albums and images read and the bytes parsed
// after every 10th album and every 500th image is begun; when it answers
// false the reading stops there, keeping the albums and images read before
// that one, and *stopped is set (a stop is no parse error: nothing is
// written).
inline constexpr std::size_t kMaxPhotoAlbumFile = 256u << 20;
using PhotoAlbumProgress = std::function<bool(std::size_t albums, std::size_t images, std::size_t bytes)>;
bool ParsePhotoAlbumData(std::string_view xml, PhotoAlbumData& data, const PhotoAlbumProgress& progress = {},
                         bool* stopped = nullptr);

namespace detail {
// Forgets what was read, so that the next load reads again (tests).
void ResetPhotoAlbums();
// Called with the progress record after each update of the load's progress
// dialog (tests: to look at it and click its Stop); nil: none.
void SetPhotoAlbumProgressWatcher(std::function<void(Prozentdialogrec*)> watcher);
}  // namespace detail

}  // namespace pv::bridges

// Reads the library folder's "AlbumData.xml" on the first call (nil: the
// default library, "iPhoto Library" in the user's pictures folder: the
// desktop's pictures folder, else Pictures in the home folder).
// Later calls return 1 and change nothing. 0 after reading, fnfErr when
// there is no album file, or the file's status. A large library (more than
// 50 albums or 500 pictures) shows the progress dialog with both counts;
// its Stop ends the reading with the albums and pictures read in full and
// gives userCanceledErr (the library is not read again in this run).
OSErr PrvLoadIPhotoAlbumData(const FSSpec* libraryFolder);
SInt32 PrvIPhotoAlbumCount();
// The album's name ("" for an index outside the albums).
std::string PrvIPhotoAlbumName(SInt32 album);
SInt32 PrvIPhotoAlbumImageCount(SInt32 album);
// The image key at the position (0 outside).
SInt32 PrvIPhotoAlbumImageKey(SInt32 album, SInt32 position);
// The values of the first image of that key; empty texts and rating 0 when
// the key is unknown. Any of the addresses may be nil. An image or
// thumbnail path inside the archive path that leads to nothing is given
// inside the library folder that was read instead (a library copied from
// another machine, whose paths name the folder it had there).
void PrvIPhotoImageInfo(SInt32 key, std::string* caption, std::string* comment, SInt32* rating,
                        std::string* imagePath, std::string* thumbPath);
