/*
 * Gives the narrow width also while no preferences record exists.
 */
#include "tools/ImageWindowSize.h"

#include "prefs/Parameterrec.h"

SInt32 Bildfensterminbreite() {
    return G_origingParameterPtr && G_origingParameterPtr->Displayshowdetailsinwindow ? 460 : 260;
}
