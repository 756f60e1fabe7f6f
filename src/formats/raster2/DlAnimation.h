// DL animations: what the DL reader (Dlauspacken) leaves for the animation
// player, and the player's walk over the frames.
#pragma once

#include "platform/MacTypes.h"

// The DL reader keeps the whole animation in the record's Filmzusatzhandle
// (Filmtyp 'DLdl', Filmframeanzahl the number of frames in the sequence,
// Filmverzoegerung 100): a header, the sequence's image numbers and all
// screens. The player walks the frames with these two routines.
struct Dlanimation {
    SInt32 bildbreite = 0;  // one image: 320 x 200, 160 x 100 or 80 x 50
    SInt32 bildhoehe = 0;
    SInt32 bilderjeschirm = 0;  // 1, 4 or 16 images on a 320 x 200 screen
    SInt32 schirme = 0;
    SInt32 frames = 0;  // entries of the sequence (each a valid image number)
};
// The animation's header; false when the handle holds no DL animation.
bool Dlanimationlesen(Handle daten, Dlanimation& a);
// Copies the image that frame `frame` (0 .. frames - 1) of the sequence
// shows into 8-bit rows `zeilenbytes` apart; false for a frame outside the
// sequence or a handle without DL data.
bool Dlframekopieren(Handle daten, SInt32 frame, UInt8* ziel, SInt32 zeilenbytes);
