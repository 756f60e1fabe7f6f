// The JPEG metadata of an image buffer object: the marker walk that attaches
// JFIF density, EXIF, ICC profile and IPTC (from the Photoshop APP13
// segment) to a PVImage, and the codec between its IptcInfoBlock and the
// IPTC-IIM datasets inside Photoshop image resources.
#pragma once

#include "platform/MacTypes.h"

struct PVImage;
struct IptcInfoBlock;

// Walks the markers of JPEG data in memory up to the first SOF0 or SOS and
// attaches resolution, EXIF, the joined ICC profile and IPTC to the image.
// The joined profile is a block the image owns (PVImageAdoptProfile).
void PrvScanJpegMarkersIntoImage(const UInt8* data, SInt32 length, PVImage* image);

// Parses an APP13 payload ("Photoshop 3.0", 0, then 8BIM resources) into a
// new IptcInfoBlock attached to the image.
void PrvParsePhotoshopResources(const UInt8* payload, SInt32 length, PVImage* image);
// Fills the block from the record-2 datasets of an IPTC-IIM block.
void PrvIptcParseRecord(const UInt8* data, SInt32 length, IptcInfoBlock* block);
// The block as IPTC-IIM datasets in a new buffer (std::free); nil and 0 when
// no field is set.
void PrvIptcBuildRecord(const IptcInfoBlock* block, UInt8*& buffer, SInt32& length);
// Appends one record-2 dataset (the text form does nothing for nil or "").
void PrvIptcAppendString(UInt8*& buffer, SInt32& length, UInt8 dataset, const char* text);
void PrvIptcAppendDataset(UInt8*& buffer, SInt32& length, UInt8 dataset, SInt32 valueLength, const UInt8* value);
// The APP13 payload for the block in a new buffer (std::free); nil and 0
// when the block yields no IIM data.
void PrvBuildPhotoshopApp13(const IptcInfoBlock* block, UInt8*& payload, SInt32& length);
