// Fuzz target for the decoders of encoded input (MacBinary, MIME mail,
// base64, yEnc, uuencode), each in the shared reader frame. Decoded files go
// to the temporary folder inside this run's private data folder, which is
// emptied after every input.

#include <filesystem>
#include <string>

#include "fileio/EncodedInput.h"
#include "foundation/TempFiles.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

namespace {

void EmptyTemporaryFolder() {
    SInt16 volume = 0;
    SInt32 folder = 0;
    std::string path;
    if (Gettemporaryfolder(volume, folder) != noErr || pv::files::DirIDToPath(folder, path) != noErr) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace

int PvFuzzEncoded(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-encoded-XXXXXX");
    (void)setUp;
    using Decoder = Boolean (*)(FSSpec&, Ptr, SInt32, SInt32, Prozentdialogrec*);
    for (Decoder decoder : {Macbinaryauspacken, Base64auspacken, Yencauspacken, Uuencodeauspacken}) {
        pv::fuzz::RunReader(data, size, [decoder](Bildrec*, Ptr& buffer, SInt32 length) {
            FSSpec file{};
            file.name = Str63("fuzz.txt");
            decoder(file, buffer, length, pv::fuzz::kOpenModeBatch, nullptr);
        });
    }
    for (bool octetStream : {false, true}) {
        pv::fuzz::RunReader(data, size, [octetStream](Bildrec*, Ptr& buffer, SInt32 length) {
            FSSpec file{}, folder{};
            file.name = Str63("fuzz.eml");
            SInt32 parts = 0;
            Mimetesten(file, buffer, length, pv::fuzz::kOpenModeBatch, nullptr, octetStream, folder, parts);
        });
    }
    EmptyTemporaryFolder();
    return 0;
}
