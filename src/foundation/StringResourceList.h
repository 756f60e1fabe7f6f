// String resources of a file listed in the file-list window for printing.
#pragma once

#include "platform/files/Files.h"

// Lists the file's 'STR#' and 'STR ' resources in the file-list window.
void Strresourceinlisteoeffnen(const FSSpec& datei);
