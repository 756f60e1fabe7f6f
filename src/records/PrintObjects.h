// The printing service's objects the application keeps: the session of the
// job under way, and the page format and print settings, which live for the
// whole run and are stored field by field in the settings (nil until the
// settings or the first print session made them).
#pragma once

#include "platform/printing/PrintService.h"

extern PMPrintSession G_printsession;
extern PMPageFormat G_pageformat;
extern PMPrintSettings G_printsettings;
