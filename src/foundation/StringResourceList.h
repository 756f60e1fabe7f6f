// String resources of a file listed in the file-list window for printing.
#pragma once

#include "platform/files/Files.h"

// Lets the user pick one of the file's 'STR#' resources (dialog 144) and
// shows its strings, one a line, in the file-list window as a string list.
// A fork that cannot be opened is reported with the file's name; a file
// without string lists gets message 11.
void Strresourceinlisteoeffnen(const FSSpec& datei);
