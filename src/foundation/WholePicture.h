// Whether the open that runs on this thread read its whole picture: every
// pixel from the file, none left as a reader's filler for data that ended
// early, was damaged or that it could not check.
//
// Nothing is known until the reader says so: an open begins with
// BeginPictureRead, a reader that has checked that its data held every row
// (a length, a count, a checksum, the end marker) calls NoteWholePicture
// once it filled the picture, and one that filled only part of it
// NotePartPicture (pv::raster::Beschaedigtmelden does). A part once noted
// stays. A reader that says nothing leaves the picture not known to be
// whole: its batch source is never deleted.
#pragma once

namespace pv::reading {

void BeginPictureRead();
void NoteWholePicture();
void NotePartPicture();
// True only when a reader noted its whole picture since the open began and
// no part of it was noted missing.
bool WholePictureNoted();

}  // namespace pv::reading
