// The metadata removal dialog (dialog 456) of the batch functions, not built
// yet: it records its call (windows/WindowStandIns.h), tells the user that
// the removal is not available yet and answers as a cancel. The issue that
// builds it replaces the routine here under its name.
#pragma once

struct Mfrec;

// Asks which metadata to remove; false when the user cancelled.
bool Removemetadataparameter(Mfrec* mf);
