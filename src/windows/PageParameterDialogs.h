// The page settings dialogs of the file-list window (dialog 142) and of
// layout pages (dialog 137): text styles with a live sample, the list's page
// margins and a few options. Both work on the preference record directly; OK
// stores, Cancel leaves every setting as it was.
#pragma once

// Text records of the list's title, column headers and entries and footer,
// the four margins (in the user's unit) and "list mark middle". On OK an
// open file-list window gets its lines and pages again, its page lowered to
// the new page count, and is redrawn.
void Dateilisteparameter();

// The layout text record, "layout text visible", "layout frame" and
// "layout mark center"; on OK every layout follows.
void Layoutparameter();
