// Movies made from images, and movie export.
//
// The batch converter writes every image of a movie as a picture file
// "pvNNNN.pic" (numbered from 0) into the private temporary folder, or keeps
// it in memory up to a budget; the builders here make the movie from those
// pictures through the movie bridge (PrvMovie.h) and delete them, whatever
// happens. Movie times are 600ths of
// a second.
//
// Transition movies join stills by one of our own transitions, named by the
// four-character effect type in the 'what' atom of an effect description (an
// atom container): 'dslv' cross-dissolve (also for unknown types), 'smpt'
// wipe from the left, 'push' push to the left, 'slid' slide in from the
// right, 'iris' circle opening from the centre. A transition lasts 600.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

inline constexpr SInt32 kPrvTransitionDuration = 600;
// Frames drawn for one transition.
inline constexpr SInt32 kPrvTransitionSteps = 15;
// An image file without pictures (transition movies).
inline constexpr OSErr kPrvNoVideoTrack = -2009;

// "pv" + four decimal digits + ".pic": the name of temporary picture i.
std::string PrvTempPictName(SInt32 index);

// The bytes of a frame picture before its rows: the 512-byte file header
// and a version 2 picture of one DirectBitsRect (srcCopy) of unpacked
// 32-bit rows over the whole frame. The rows follow (width × 4 bytes each,
// as a 32-bit buffer holds them), then a pad byte when the size so far is
// odd and the end opcode 0x00FF. The builders convert such a picture of the
// movie's size straight from its rows.
std::vector<UInt8> PrvFramePictureHead(SInt32 width, SInt32 height);
// The whole size of such a picture.
std::size_t PrvFramePictureSize(SInt32 width, SInt32 height);

// The bytes of temporary pictures kept in memory at most.
inline constexpr std::size_t kPrvKeptPicturesBudget = std::size_t(256) << 20;

// Room for temporary picture `index` of `size` bytes (a picture file's
// bytes: 512-byte header, version 2 picture) in memory instead of the
// temporary folder, while the pictures kept stay within
// kPrvKeptPicturesBudget; the caller writes the picture there before a
// builder runs. Nil when it does not fit (the caller writes the file). A
// picture of that number kept before is given up in either case, so that
// what the builders read is the new one. The builders take kept pictures
// before files and give them up as they delete the files.
UInt8* PrvNewTempPict(SInt32 index, std::size_t size);
// The same for a picture made already: true with `data` taken (then empty).
bool PrvKeepTempPict(SInt32 index, std::vector<UInt8>& data);
// The bytes of memory the kept pictures hold now.
std::size_t PrvKeptTempPictBytes();
// The bytes of temporary picture `index` as the builders find it (kept or
// its file, header included; empty when there is none), and the deletion of
// pictures 0 to count − 1 that the builders do at their end.
std::vector<UInt8> PrvTempPictData(SInt32 index);
void PrvDeleteTempPicts(SInt32 count);

// Puts the file into the temporary folder (made when needed) and writes the
// buffer there as a picture file (512-byte header, version 2 picture); the
// caller sets the name. 0, or the status of finding the folder or writing.
OSErr PrvExportGWorldToTempPict(GWorldPtr buffer, FSSpec& file);

// Makes a movie of the `count` temporary pictures, each one frame of
// `frameDuration`, drawn scaled into the frame on top of the one before (a
// picture that cannot be read repeats the previous frame; white before the
// first). Frame size: picture 1's with `usePictureSize` (when it can be
// read), else width × height. codec as for PrvCreateMovieWriter, quality
// the spatial quality 0 to 1023; depth and temporal quality are not used
// by the codecs here. A sound file (nil: none) is added and cut to the
// movie. The status; the picture files are deleted in any case.
OSErr PrvMakePictureMovie(const FSSpec& movie, SInt32 count, const FSSpec* sound, SInt32 frameDuration, OSType codec,
                          SInt16 depth, SInt32 spatialQuality, SInt32 temporalQuality, SInt32 keyFrameRate,
                          bool usePictureSize, SInt32 width, SInt32 height);

// Makes a movie of the `count` temporary pictures as stills of
// stillDuration + 1200 joined by the effect's transition: consecutive stills
// overlap by 600, so n stills last n × T − (n − 1) × 600 (a lone still
// lasts T). Size: picture 0's with `keepImageSize`, else width × height.
// paramErr (−50) when the description holds no 4-byte effect type,
// kPrvNoVideoTrack when a picture cannot be read, or the writer's status.
// The picture files are deleted in any case.
OSErr PrvMakeTransitionMovie(const FSSpec& movie, Handle effect, SInt32 count, const FSSpec* sound,
                             SInt32 stillDuration, bool keepImageSize, SInt32 width, SInt32 height);

// An effect description naming the effect type (nil when memory runs out),
// and the type read from one: 0 with the type, or paramErr when the
// description has no 'what' atom of 4 bytes.
Handle PrvNewEffectDescription(OSType effect);
OSErr PrvEffectType(Handle description, OSType& effect);

// Writes the movie's frames as a new movie file (motion JPEG at high
// quality, the frames' own durations; target replaced). The status.
OSErr PrvCopyMovieFile(const FSSpec& source, const FSSpec& target);
// Asks for the destination with the save dialog (proposing the name with
// ".mov") and writes the movie there. userCanceledErr when the user cancels.
OSErr PrvExportMovieFile(const FSSpec& datei);
