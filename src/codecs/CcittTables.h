// The code words of the T.4 and T.6 fax codings, as the published tables
// give them: one string of "0" and "1" per code word, first transmitted bit
// first. The decoders build their trees from these and the encoders emit
// them, so the two can never disagree.
#pragma once

namespace pv::fax {

// Terminating codes, item i = run length i (0 to 63).
extern const char* const kWeissTerminierend[64];
extern const char* const kSchwarzTerminierend[64];
// Make-up codes, item i = run length 64 * (i + 1) (64 to 1728).
extern const char* const kWeissAufbau[27];
extern const char* const kSchwarzAufbau[27];
// Extended make-up codes of both colours, item i = 1792 + 64 * i (to 2560).
extern const char* const kErweitertAufbau[13];
// End of line.
extern const char* const kEol;
// Two-dimensional modes: pass, horizontal, vertical V0, VR1-VR3, VL1-VL3.
extern const char* const kPass;
extern const char* const kHorizontal;
extern const char* const kVertikal[7];  // offsets 0, +1, +2, +3, -1, -2, -3
// The extension code that enters uncompressed mode.
extern const char* const kUnkomprimiertEin;
// Uncompressed mode: six image patterns (0 to 4 white pixels then one black,
// or five white), then the exit codes with 0 to 4 white pixels, each with
// the colour bit of the next run (white, then black).
extern const char* const kUnkomprimiert[16];

}  // namespace pv::fax
