// Foundation dialogs that the application and utilities menus call, not
// built yet: each records its call (windows/WindowStandIns.h) and tells the
// user that the command is not available yet. The issue that builds a
// routine replaces it here under the same name.
#pragma once

void Information();          // the About box
void Layoutparameter();      // the layout settings dialog
void Dateilisteparameter();  // the file-list settings dialog
