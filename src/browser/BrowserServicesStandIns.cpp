#include "browser/StoredPreviews.h"

#include <string>
#include <utility>

#include "platform/text/TextUtils.h"
#include "windows/WindowStandIns.h"

bool Nameenthalten(const Str255& name, const Str255& text) {
    pv::standins::Call call{"Nameenthalten", nullptr, nullptr, 0, {}, false};
    call.text = text.str();
    pv::standins::RecordCall(std::move(call));
    std::string upper(name.view());
    for (char& c : upper) c = static_cast<char>(pv::text::MacRomanToUpper(static_cast<UInt8>(c)));
    return upper.find(text.view()) != std::string::npos;
}
