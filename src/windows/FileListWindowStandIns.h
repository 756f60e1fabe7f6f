// The file-list window, not built yet: opening it records the call
// (windows/WindowStandIns.h) and tells the user that it is not available
// yet. The issue that builds it replaces the routine here under its name.
#pragma once

void Dateilistefensteroeffnen();
