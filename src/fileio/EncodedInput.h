// The decoders of encoded input (MacBinary, MIME mail, base64, yEnc,
// uuencode). Each recognises its encoding in the data, writes the decoded
// file into the temporary folder (under a safe name that replaces no existing
// file) and points the caller's FSSpec at it; "not encoded" leaves the file
// to be read as it is.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Prozentdialogrec;

Boolean Macbinaryauspacken(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);
Boolean Base64auspacken(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);
Boolean Yencauspacken(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);
Boolean Uuencodeauspacken(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent);
// MIME mail: `ordner` receives the folder of the decoded parts and `teile`
// the number of image parts; with `octetstreamnehmen` octet-stream parts
// count as images (the web-archive reader).
Boolean Mimetesten(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                   bool octetstreamnehmen, FSSpec& ordner, SInt32& teile);

namespace pv::encoded {

// The decoded files (and MIME part folders) the decoders above made are
// remembered. A run that opens a file and is done with it before the next
// (a batch step) takes a mark before and removes what was made since then
// afterwards, so that decoded copies do not pile up in the temporary folder.
std::size_t DecodedCopiesMark();
void RemoveDecodedCopiesSince(std::size_t mark);
// While a guard lives on a thread, what the decoders make there is kept in
// the guard's own list instead (a load on a worker, whose copies belong to
// the step that takes its image); KeepDecodedCopies adds such a list to the
// remembered ones of the calling run, after its mark.
class ScopedDecodedCopies {
public:
    explicit ScopedDecodedCopies(std::vector<std::string>& into);
    ~ScopedDecodedCopies();
    ScopedDecodedCopies(const ScopedDecodedCopies&) = delete;
    ScopedDecodedCopies& operator=(const ScopedDecodedCopies&) = delete;

private:
    std::vector<std::string>* outer_;
};
void KeepDecodedCopies(const std::vector<std::string>& paths);

}  // namespace pv::encoded
