// Stand-in for the routine of the TIFF and JPEG readers that resets the
// orientation tag of an image's EXIF data after its pixels were turned
// upright. The EXIF parser does not exist yet, so no record holds EXIF tags:
// the stand-in only records its call (pv::standins::RecordCall).
#pragma once

struct Bildrec;

// Sets the orientation tag (274) of the image's EXIF data to 1 in IFD0 and
// IFD1 where the tag exists.
void Exiforientationzuruecksetzen(Bildrec* bild);
