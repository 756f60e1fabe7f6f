// Sound files played through the desktop's audio output (SDL2): the slide
// show's background music and the sounds that go with single slides. The
// sound is decoded by the movie libraries (PrvDecodeSound) when it is opened
// and fed to the output in small portions by PrvSoundTask.
//
// A sound's routines may be called from one thread at a time (the music
// task drives its own sound). Without an audio output (no device, or the
// libraries missing) a sound still opens and "plays" silently in real time,
// so that the show's timing does not depend on the output.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct PrvSound;

// Sounds are decoded up to this length (600ths of a second: ten minutes).
inline constexpr SInt32 kPrvSoundMaxLength = 600 * 60 * 10;

// Opens the sound of the file (any file with a sound stream the movie
// libraries decode). noErr with the sound, stopped at its start; or a status
// (the variable stays nil).
OSErr PrvOpenSound(const FSSpec& file, PrvSound*& sound);
// The same for samples in memory (interleaved, 16 bits).
OSErr PrvOpenSoundSamples(std::vector<SInt16> samples, SInt32 rate, SInt32 channels, PrvSound*& sound);
// The samples of a sound resource ('snd ' of format 1 or 2 with a sampled
// sound of the standard or extended header, 8 or 16 bits; compressed sounds
// are not read): false when it holds none.
bool PrvDecodeSndResource(const UInt8* data, std::size_t size, std::vector<SInt16>& samples, SInt32& rate,
                          SInt32& channels);
// Starts or continues playing.
void PrvSoundStart(PrvSound* sound);
// Stops playing (the position stays).
void PrvSoundStop(PrvSound* sound);
// Back to the start.
void PrvSoundRewind(PrvSound* sound);
// Feeds the output; true when the sound has played to its end (also for nil).
bool PrvSoundTask(PrvSound* sound);
// Stops and frees the sound; the variable becomes nil (nil accepted).
void PrvDisposeSound(PrvSound*& sound);
// Samples per second and channels of the decoded sound, and its length in
// samples per channel (0 for nil).
SInt32 PrvSoundRate(const PrvSound* sound);
SInt32 PrvSoundChannels(const PrvSound* sound);
SInt32 PrvSoundLength(const PrvSound* sound);
// How many samples per channel have been handed to the output so far.
SInt32 PrvSoundPosition(const PrvSound* sound);

// Plays the sound resource 'snd ' `id` of the open resource files once, in
// the background (the call returns at once); false when there is no such
// sound or it cannot be read.
bool PrvPlaySndResourceAsync(SInt16 id);
// How many sounds PrvPlaySndResourceAsync started since the start (tests).
SInt32 PrvSoundEffectsStarted();
