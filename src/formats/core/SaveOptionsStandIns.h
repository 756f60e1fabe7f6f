// Test-facing answers of the per-format save options stand-ins
// (SaveOptionsStandIns.cpp; the dialogs are declared in
// FormatOptionDialogs.h and JpegSaveOptions.h).
#pragma once

namespace pv::standins {
// The next per-format options stand-in answers `ok` instead of OK; several
// calls queue several answers, used in order. ClearOptionsAnswers drops them.
void AnswerNextOptionsDialog(bool ok);
void ClearOptionsAnswers();
}  // namespace pv::standins
