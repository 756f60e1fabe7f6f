// Where the outside tools of the metadata layer live. The metadata issue
// replaces these stand-ins with the real routines of the same names; until
// then each records the path it was given (windows/WindowStandIns.h) and
// nothing uses it.
#pragma once

#include <string>

void SetExiftoolPath(const std::string& path);
void SetBfconvertPath(const std::string& path);
void SetInkfoldPath(const std::string& path);
