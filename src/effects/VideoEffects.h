// Video effects on still images: our own single-source effects (blur,
// sharpen, emboss, edge detection, colour tint) and two-source transitions
// (cross dissolve and the SMPTE wipes), the chooser of each kind (DLOG 31001)
// and their rendering into pixel buffers.
//
// An effect is held as an effect description: a handle holding a list of
// atoms, each a big-endian size (12 + data), type, index and its data. The
// 'what' atom (index 1, four bytes) names the effect; an effect's parameters
// are further atoms ('amnt' index 1: the amount, a big-endian 32-bit value
// from 0 to 100; 'wpID' index 1: the SMPTE wipe code). The sources are named
// by 'src ' atoms ('srcA' and 'srcB'), which the renderers add to a copy.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/MacWindows.h"

// Effect types.
inline constexpr OSType kEffektweichzeichnen = 0x626C7572;  // 'blur'
inline constexpr OSType kEffektschaerfen = 0x73687270;      // 'shrp'
inline constexpr OSType kEffektrelief = 0x656D6273;         // 'embs'
inline constexpr OSType kEffektkanten = 0x65646765;         // 'edge'
inline constexpr OSType kEffektfarbton = 0x74696E74;        // 'tint'
inline constexpr OSType kEffektueberblenden = 0x64736C76;   // 'dslv'
inline constexpr OSType kEffektsmpte = 0x736D7074;          // 'smpt'

// The 138 SMPTE wipe codes of the default transition.
inline constexpr int kSmptecodeanzahl = 138;
extern const SInt16 kSmptecodes[kSmptecodeanzahl];

// Runs the chooser over the single-source effects, starting from the
// description in `effekt` (created when nil); `vorschau` (may be nil) is a
// picture shown as the source. 0 when the user confirmed and the choice was
// stored, 1 when confirmed but it could not be stored, -128 when cancelled,
// otherwise the error that kept the chooser from opening.
SInt16 PrvChooseSingleEffect(Handle& effekt, Handle vorschau);
// The same over the transitions; the variable is only changed on OK.
void PrvChooseTransitionEffect(Handle& effekt);

// Renders the effect of the description with `quelle` as its source into
// `ziel` at the source's size (both 32-bit; `ziel` at least as large); the
// rendering's status: paramErr for a description without a known single
// effect or unsuitable buffers, memFullErr. Neither buffer nor the
// description is disposed.
SInt16 PrvApplySingleEffect(GWorldPtr quelle, GWorldPtr ziel, Handle effekt);

// Renders frame t of n of the transition of the description (none: the
// default transition) from `a` to `b` into `ziel` (32-bit, all three of one
// size): at t = 0 the frame is `a`, at t = n it is `b`; a cross dissolve
// mixes every byte as a + (b - a) x t / n, rounded; a wipe shows `b` where
// its shape has reached t / n. n = 0 gives `b`. paramErr for unsuitable
// buffers.
SInt16 PrvRenderEffectFrame(GWorldPtr a, GWorldPtr b, GWorldPtr ziel, Handle effekt, SInt32 t, SInt32 n);

// Plays the transition from A to B in the window in steps + 1 frames, the
// image's top-left at the offset; without a description the default one.
void PrvPlayTransitionEffect(GWorldPtr a, GWorldPtr b, WindowRef fenster, Handle effekt, SInt32 schritte,
                             Point versatz);

// A new description of the default transition: an SMPTE wipe with a code
// drawn at random from kSmptecodes. The first error (memFullErr).
SInt16 PrvDefaultTransitionEffect(Handle& effekt, OSType& typ);

// Atom access of a description: the data of the atom (false when absent),
// and setting it (replacing an atom of that type and index); paramErr for a
// nil handle, memFullErr.
bool Effektatomlesen(Handle effekt, OSType typ, SInt32 index, void* daten, SInt32 laenge);
OSErr Effektatomsetzen(Handle effekt, OSType typ, SInt32 index, const void* daten, SInt32 laenge);
