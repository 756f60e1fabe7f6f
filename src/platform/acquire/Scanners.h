// Scanners: the image sources behind the scanning commands. The system's
// scanner service (SANE) is reached through one manager; tests put a manager
// of their own in its place.
//
// Samples follow the scanning code's conventions: grey and 1-bit samples
// read 0 as black (the scanner service's black-and-white bits, where 1 is
// black, are turned over here), 16-bit samples are reduced to their high
// byte, and colour comes as packed red, green, blue bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pv::acquire {

// The shape of the image a started scan delivers.
struct ScanImageInfo {
    int samplesPerPixel = 0;  // 1 grey or black and white, 3 colour
    int bitsPerPixel = 0;     // 1, 8 or 24
    int width = 0;
    int height = 0;           // -1 when the source does not know it before the end
    int bytesPerRow = 0;
    double xResolution = 0;   // dots per inch
    double yResolution = 0;
};

// One strip of whole rows delivered into the caller's buffer.
struct ScanStrip {
    int columns = 0;
    int rows = 0;
    int bytesPerRow = 0;
    int xOffset = 0;
    int yOffset = 0;
    std::size_t bytesWritten = 0;
};

// A setting of a source that the options dialog offers.
struct ScanOption {
    std::string name;                  // the source's own name ("mode", "resolution")
    std::string title;                 // what the user reads
    bool numeric = false;
    std::vector<std::string> choices;  // named values (empty: free or numeric)
    double minimum = 0, maximum = 0;   // for numeric options with a range
    std::string value;                 // the current value as text
};

enum ScanStatus : int {
    kScanOK = 0,
    kScanImageDone = 1,       // the strip (possibly empty) ended the image
    kScanCancelled = -128,
    kScanNoSource = -1,
    kScanFailed = -2,
    kScanNotSupported = -4,
    kScanNoMemory = -108,
};

class ScanSource {
public:
    virtual ~ScanSource() = default;
    virtual std::string Name() const = 0;
    virtual std::vector<ScanOption> Options() = 0;
    // Sets an option from its text; kScanOK or a status.
    virtual int SetOption(const std::string& name, const std::string& value) = 0;
    // Starts the next image and reports its shape.
    virtual int Start(ScanImageInfo& info) = 0;
    // Fills `buffer` with whole rows of the started image. kScanOK with at
    // least one row, kScanImageDone when the image ended (the strip may still
    // hold rows), or an error.
    virtual int ReadStrip(std::uint8_t* buffer, std::size_t length, ScanStrip& strip) = 0;
    // Ends the current image; true when the source holds another one (a
    // document feeder) that Start would deliver.
    virtual bool EndImage() = 0;
};

class ScanManager {
public:
    virtual ~ScanManager() = default;
    // The names of the sources that can be opened, in the service's order.
    virtual std::vector<std::string> Sources() = 0;
    // Opens a source by name (empty: the first); nil with `status` set.
    virtual std::unique_ptr<ScanSource> Open(const std::string& name, int& status) = 0;
};

// The manager in use: the system's scanner service unless a test installed
// its own.
ScanManager& Scanners();
// Installs a manager (nil: back to the system's).
void SetScanManager(std::unique_ptr<ScanManager> manager);

// The preferred buffer of a strip transfer: whole rows, at least one.
std::size_t PreferredStripBytes(int bytesPerRow);

}  // namespace pv::acquire
