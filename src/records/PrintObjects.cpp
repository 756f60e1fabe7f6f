/*
 * Defines the three printing objects, each nil at program start.
 */
#include "records/PrintObjects.h"

PMPrintSession G_printsession = nullptr;
PMPageFormat G_pageformat = nullptr;
PMPrintSettings G_printsettings = nullptr;
