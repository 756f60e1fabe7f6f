/*
 * Checks a UTF-8 comment, converts it to Mac Roman and passes it to the AppleDouble writer.
 */
#include "bridges/PrvFinderComments.h"

#include <string>
#include <string_view>

#include "platform/files/AppleDouble.h"
#include "platform/text/TextEncoding.h"

OSStatus PrvSetFinderComment(const char* path, const char* comment, SInt32 length) {
    if (!path || length < 0 || (length > 0 && !comment)) return paramErr;
    // The length comes from the caller, so the text needs no terminating zero.
    const std::string macroman =
        pv::text::Utf8ToMacRoman(std::string_view(comment ? comment : "", std::size_t(length)));
    return pv::files::WriteFinderComment(path, macroman);
}
