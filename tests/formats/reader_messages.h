// Test support for the readers' messages: while a Messages object lives,
// message texts are collected in G_messagestr instead of being shown, and
// Message() gives the text of a list-400 message with its file name in
// place of '#'.
#pragma once

#include <string>

#include "foundation/Messages.h"
#include "platform/text/PascalStrings.h"
#include "records/Globals.h"

namespace pvtest {

class Messages {
public:
    Messages() {
        G_messagenormal = false;
        G_messagestr.clear();
    }
    ~Messages() { G_messagenormal = true; }
    std::string Text() const { return G_messagestr.str(); }
};

inline std::string Message(SInt16 n, const std::string& name) {
    Str255 s;
    PVGetIndString(s, 400, n);
    std::string t = s.str();
    const auto mark = t.find('#');
    if (mark != std::string::npos) t.replace(mark, 1, name);
    return t;
}

}  // namespace pvtest
