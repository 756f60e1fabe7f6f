// Shared pieces of the resource compiler: error reporting, text decoding and
// the registry of resource forms. A form turns the text of one file under
// resources/<type>/ into the bytes of one resource; forms for the richer types
// (menus, dialogs, cursors …) live in their own files beside rescomp.cpp and
// register themselves with a static RegisterForm object.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"

namespace pv::rescomp {

struct CompileError {
    std::string where;
    std::string what;
};

// Ends the compilation with an error naming the file (and line).
[[noreturn]] void Fail(const std::string& where, const std::string& what);

constexpr OSType Code(const char (&s)[5]) { return FourCC(s); }

int HexValue(char c);
// Undoes %XX escapes of a file or folder name.
std::string Unescape(const std::string& where, const std::string& s);
// UTF-8 to Mac OS Roman; fails on a character Mac OS Roman lacks.
std::string ToMacRoman(const std::string& where, const std::string& utf8);
// Text of a .txt line or file in Mac Roman, with \\ \n \r \t and \xHH resolved.
std::string DecodeText(const std::string& where, const std::string& utf8);
// Lines without their line ends; a last line without a line end counts.
std::vector<std::string> SplitLines(const std::string& text);
std::vector<UInt8> Bytes(const std::string& s);
// The words of a line, split at blanks and tabs.
std::vector<std::string> Words(const std::string& s);
// A decimal number (hexadecimal with 0x when allowHex) within lo..hi; fails otherwise.
long Number(const std::string& where, const std::string& word, long lo, long hi, bool allowHex = false);

// Compiles the file's text (UTF-8 as read) into the resource's bytes.
using FormCompiler = std::vector<UInt8> (*)(const std::string& file, const std::string& text);

struct Form {
    OSType type;
    std::string extension;  // without the dot
    FormCompiler compile;
};

std::vector<Form>& Forms();

struct RegisterForm {
    RegisterForm(OSType type, const char* extension, FormCompiler compile) {
        Forms().push_back(Form{type, extension, compile});
    }
};

}  // namespace pv::rescomp
