// The sharpen dialog (DLOG 151: strength slider and field, four- or
// eight-neighbour matrix) and the user-filter dialog (DLOG 143: the nine
// weights of a 3 x 3 matrix), with the before and after previews of
// effects/SliderPreview.h. On OK the filter of processing/ConvolutionFilters.h
// runs over the selection's pixels or the whole image with an undo level.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

inline constexpr SInt16 kSchaerfendialogid = 151;
inline constexpr SInt16 kSchaerfendialogposslot = 10;
inline constexpr SInt16 kBenutzerfilterdialogid = 143;
inline constexpr SInt16 kBenutzerfilterdialogposslot = 6;

void Kantenverstaerkung(Bildrec* bild);
void Benutzerdefiniertesfilter(Bildrec* bild);
