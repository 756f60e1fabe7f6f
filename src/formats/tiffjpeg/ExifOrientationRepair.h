// Keeping the EXIF data of TIFF and JPEG images consistent with their pixels.
// Until it is built the routine is a stand-in
// (TiffJpegOrientationStandIns.cpp) that only records its call.
#pragma once

struct Bildrec;

// Sets the orientation tag (274) of the image's EXIF data to 1 in IFD0 and
// IFD1 where the tag exists.
void Exiforientationzuruecksetzen(Bildrec* bild);
