// Alerts through the window server: an alert resource or a standard alert is
// shown as an alert window and answered by the person (or the test driver).
// When nobody could answer (no display waits for input, nothing is queued or
// preset, no capture is pending) an alert answers at once with its default
// button (or the answer the tests preset) and its text goes to standard
// error, as it always did.

#include <cstdio>
#include <string>

#include "foundation/Alerts.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"

namespace {

void WriteLine(const std::string& line) {
    const std::string full = line + "\n";
    std::fwrite(full.data(), 1, full.size(), stderr);
    std::fflush(stderr);
}

std::string Utf8(const Str255& s) { return pv::text::MacRomanToUtf8(s.view()); }

std::string AlertLine(SInt16 alertId, const Str255 (&texts)[4]) {
    std::string line = "[PV] Alert " + std::to_string(alertId) + ":";
    for (const Str255& t : texts)
        if (!t.empty()) line += " " + Utf8(t);
    return line;
}

std::string StandardAlertLine(const pv::alerts::StandardAlert& alert) {
    std::string line = "[PV] Alert: " + (alert.messageUtf8.empty() ? Utf8(alert.message) : alert.messageUtf8);
    if (!alert.explanation.empty()) line += " " + Utf8(alert.explanation);
    return line;
}

// The default button of alert `alertId` at its first stage: the alert
// template's stage word holds, in its lowest nibble, the flag that makes
// item 2 the default. 1 when the template is missing or too short.
SInt16 AlertDefaultButton(SInt16 alertId) {
    Handle h = GetResource(FourCC("ALRT"), alertId);
    if (!h || !*h || GetHandleSize(h) < 12) return 1;
    const UInt8* p = reinterpret_cast<const UInt8*>(*h);
    const UInt16 stages = UInt16((p[10] << 8) | p[11]);
    return (stages & 0x8) ? 2 : 1;
}

CFStringRef Utf8String(const std::string& text) {
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()),
                                   kCFStringEncodingUTF8, false);
}

// A standard alert whose message is UTF-8 text, through the CFString form.
SInt16 ShowUnicodeStandardAlert(const pv::alerts::StandardAlert& alert) {
    const Str255 ok("OK");
    CFStringRef message = Utf8String(alert.messageUtf8);
    CFStringRef explanation = alert.explanation.empty() ? nullptr : Utf8String(Utf8(alert.explanation));
    AlertStdCFStringAlertParamRec param;
    param.movable = true;
    param.defaultText = Utf8String(Utf8(alert.defaultTitle.empty() ? ok : alert.defaultTitle));
    param.cancelText = alert.cancelTitle.empty() ? nullptr : Utf8String(Utf8(alert.cancelTitle));
    param.otherText = alert.otherTitle.empty() ? nullptr : Utf8String(Utf8(alert.otherTitle));
    param.defaultButton = alert.defaultButton;
    param.cancelButton = alert.cancelButton;
    DialogRef dialog = nullptr;
    DialogItemIndex item = 0;
    const bool shown = message && CreateStandardAlert(kAlertStopAlert, message, explanation, &param, &dialog) == noErr &&
                       dialog && RunStandardAlert(dialog, Alrttastenfilter, &item) == noErr && item >= 1;
    for (CFStringRef t : {message, explanation, param.defaultText, param.cancelText, param.otherText})
        if (t) CFRelease(t);
    if (!shown) {
        WriteLine(StandardAlertLine(alert));
        return alert.defaultButton;
    }
    return item;
}

}  // namespace

namespace pv::alerts {

SInt16 ShowAlert(SInt16 alertId, const Str255 (&texts)[4]) {
    ParamText(texts[0], texts[1], texts[2], texts[3]);
    const SInt16 preset = PresetAnswer();
    if (preset > 0 || pv::ui::ModalAnswersAtOnce()) {
        WriteLine(AlertLine(alertId, texts));
        return preset > 0 ? preset : AlertDefaultButton(alertId);
    }
    ResetAlertStage();
    const DialogItemIndex item = Alert(alertId, Alrttastenfilter);
    ResetAlertStage();
    if (item < 1) {
        // The alert's resources are missing or damaged: the text still reaches the log.
        WriteLine(AlertLine(alertId, texts));
        return 1;
    }
    return item;
}

SInt16 ShowStandardAlert(const StandardAlert& alert) {
    const SInt16 preset = PresetAnswer();
    if (preset > 0 || pv::ui::ModalAnswersAtOnce()) {
        WriteLine(StandardAlertLine(alert));
        return preset > 0 ? preset : alert.defaultButton;
    }
    const Str255 ok("OK");
    AlertStdAlertParamRec param;
    param.movable = true;
    param.filterProc = Alrttastenfilter;
    param.defaultText = alert.defaultTitle.empty() ? ok : alert.defaultTitle;
    param.cancelText = alert.cancelTitle.empty() ? nullptr : static_cast<ConstStringPtr>(alert.cancelTitle);
    param.otherText = alert.otherTitle.empty() ? nullptr : static_cast<ConstStringPtr>(alert.otherTitle);
    param.defaultButton = alert.defaultButton;
    param.cancelButton = alert.cancelButton;
    param.position = kWindowDefaultPosition;
    SInt16 item = 0;
    if (!alert.messageUtf8.empty()) {
        // A text Mac Roman cannot hold: the alert of Unicode texts.
        return ShowUnicodeStandardAlert(alert);
    }
    if (::StandardAlert(kAlertStopAlert, alert.message, alert.explanation, &param, &item) != noErr || item < 1) {
        WriteLine(StandardAlertLine(alert));
        return alert.defaultButton;
    }
    return item;
}

}  // namespace pv::alerts
