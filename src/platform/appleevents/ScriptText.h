// The text form of Apple events that `pixvane-script` sends and that the
// application runs from a script file: one event a line.
//
//   # a comment, to the end of the line
//   PXVN scal window 1 xfac: 0.5 yfac: 0.5
//   PXVN rota window "photo.jpg" angl: -90
//   PXVN icon [file "/tmp/a.jpg", file "b.jpg"] size: 128
//   core getd property 'pnam' of window 1
//   misc 'cut ' window 1
//
// A line is the event's class and id (four-character codes), then at most
// one value without a keyword (the direct object, also written `----: v`),
// and keyed parameters `code: value`. A code is a word of exactly four
// characters or four characters in single quotes ('cut '), or any four
// bytes as '$' and eight hexadecimal digits in single quotes ('$0000000A').
//
// Values:
//   42, -7                  'long' (32-bit)
//   0.5, -1e3               'doub'
//   "text"                  'utf8'; escapes \" \\ \n \r \t \xHH
//   true, false             'bool'
//   'abcd'                  an enumeration ('enum'); type 'abcd' a 'type'
//   file "/path"            a file (an alias record when the item exists,
//                           else a file URL); a relative path is taken from
//                           the base folder (the client: its working folder;
//                           a script file run by the application: the file's
//                           folder)
//   window 1, window "name" a window object by index or by name
//   property 'code' [of v]  a property of the application or of an object
//   [v, v, ...]             a list
//   {code: v, ...}          a record
//   rgb(r, g, b)            'cRGB' (0..65535 each)
//   rect(t, l, b, r)        'qdrt';  point(v, h)  'QDpt'
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"

namespace pv::ae::script {

// Limits of what is read.
inline constexpr std::size_t kMaxScriptBytes = 16u * 1024 * 1024;
inline constexpr int kMaxNesting = 32;

struct ScriptEvent {
    int line = 0;      // 1-based line in the text
    AppleEvent event;  // owned by the list
};

// The events of a text, in order; disposes of them when it goes.
class ScriptEventList {
public:
    ScriptEventList() = default;
    ~ScriptEventList() { Clear(); }
    ScriptEventList(ScriptEventList&& other) noexcept : events(std::move(other.events)) { other.events.clear(); }
    ScriptEventList& operator=(ScriptEventList&& other) noexcept;
    ScriptEventList(const ScriptEventList&) = delete;
    ScriptEventList& operator=(const ScriptEventList&) = delete;
    void Clear();

    std::vector<ScriptEvent> events;
};

struct ScriptProblem {
    int line = 0;  // 0: the file as a whole
    std::string message;
};

struct ParseOptions {
    // The folder relative file paths are taken from (absolute); empty: the
    // working folder.
    std::string baseFolder;
    // The address of the events; nil: none (put one before sending).
    const AEAddressDesc* target = nullptr;
};

// One line: noErr with the event, 1 when the line holds no event (blank or
// a comment), or paramErr with the reason.
OSErr ParseLine(std::string_view line, const ParseOptions& options, AppleEvent* event, std::string& problem);
// A whole text: every event, or paramErr with the first bad line (nothing
// is kept then).
OSErr ParseText(std::string_view text, const ParseOptions& options, ScriptEventList& list, ScriptProblem& problem);
// A file: as ParseText, relative paths taken from the file's folder unless
// options name another; ioErr or fnfErr (problem line 0) when it cannot be
// read, paramErr when it is larger than kMaxScriptBytes.
OSErr ParseFile(const std::string& path, const ParseOptions& options, ScriptEventList& list, ScriptProblem& problem);

// A descriptor written in the text form ("none" for the null descriptor);
// data of types the form has no word for as «'type' hex bytes».
std::string Describe(const AEDesc& desc);

// An event written as a line of the text form (its class, id and
// parameters; the direct object first, without its keyword).
std::string DescribeEvent(const AppleEvent& event);

// The outcome of a reply: noErr and the rendered '----' ("none" when there
// is none), or the error number and its text ('errs', else the manager's
// text for the number).
OSErr ReadReply(const AppleEvent& reply, std::string& text);

}  // namespace pv::ae::script
