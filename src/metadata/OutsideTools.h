// Where the outside tools of the metadata layer live, for their command
// lines. Until it is built the routines are stand-ins (ToolPathStandIns.cpp):
// each records the path it was given in the stand-ins' call log and nothing
// uses it.
#pragma once

#include <string>

void SetExiftoolPath(const std::string& path);
void SetBfconvertPath(const std::string& path);
void SetInkfoldPath(const std::string& path);
