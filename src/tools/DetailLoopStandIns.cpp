/*
 * Accepts the detail update's arguments and ignores them, drawing nothing.
 */
#include "tools/DetailLoopStandIns.h"

void Detailausgeben(Bildrec*, SInt32, SInt32) {}
