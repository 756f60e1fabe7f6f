/*
 * Lists and opens scanners through SANE and turns what they send into whole rows in the sample
 * form the scanning code expects. The manager opens a device and returns a source that owns its
 * handle. The caller then sets options, calls Start for the image's shape, calls ReadStrip until
 * the image is done, and finishes with EndImage. The parameters stored by Start drive the reading,
 * and bytes that do not yet fill a row wait in the source for the next strip. The library is
 * initialised once per process, on first use.
 */
#include "platform/acquire/Scanners.h"
#include "platform/acquire/ServiceSlot.h"

#include <sane/sane.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace pv::acquire {
namespace {

constexpr std::size_t kStripBytes = 256 * 1024;

// SANE has to be initialised before its other functions are used, so Sources and Open ask here
// first. The result is kept: after a failed start no later call tries again, and the process sees
// no scanners.
bool SaneUp() {
    static std::once_flag once;
    static bool up = false;
    std::call_once(once, [] {
        SANE_Int version = 0;
        up = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
        // Registered only after success, so that sane_exit answers a sane_init that worked.
        if (up) std::atexit([] { sane_exit(); });
    });
    return up;
}

// End of data is a normal outcome here, not an error. Statuses without a case of their own, such
// as a busy device or a paper jam, become kScanFailed.
int SaneStatus(SANE_Status s) {
    switch (s) {
        case SANE_STATUS_GOOD: return kScanOK;
        case SANE_STATUS_EOF: return kScanImageDone;
        case SANE_STATUS_CANCELLED: return kScanCancelled;
        case SANE_STATUS_NO_MEM: return kScanNoMemory;
        case SANE_STATUS_UNSUPPORTED: return kScanNotSupported;
        default: return kScanFailed;
    }
}

// Reads an option's current value as text. The buffer has one zero byte more than the option's
// size, so a string that fills it is still terminated. A failed read, a size of zero or a type
// without a value gives empty text.
std::string OptionValueText(SANE_Handle h, SANE_Int index, const SANE_Option_Descriptor& d) {
    if (d.size <= 0) return {};
    std::vector<char> buf(std::size_t(d.size) + 1, 0);
    if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD) return {};
    switch (d.type) {
        case SANE_TYPE_STRING: return std::string(buf.data());
        case SANE_TYPE_BOOL:
        case SANE_TYPE_INT: {
            SANE_Int v = 0;
            std::memcpy(&v, buf.data(), sizeof v);
            return std::to_string(v);
        }
        case SANE_TYPE_FIXED: {
            SANE_Word v = 0;
            std::memcpy(&v, buf.data(), sizeof v);
            const double f = SANE_UNFIX(v);
            // Whole numbers are written without decimals: 300.0 becomes "300", while 0.5 becomes
            // "0.500000".
            return f == double(long(f)) ? std::to_string(long(f)) : std::to_string(f);
        }
        default: return {};
    }
}

// Owns the SANE handle from construction to destruction. started_ records that sane_start
// succeeded without a sane_cancel since, which is why the destructor cancels before it closes.
class SaneSource final : public ScanSource {
public:
    SaneSource(SANE_Handle h, std::string name) : h_(h), name_(std::move(name)) {}
    ~SaneSource() override {
        if (started_) sane_cancel(h_);
        sane_close(h_);
    }
    std::string Name() const override { return name_; }

    std::vector<ScanOption> Options() override {
        std::vector<ScanOption> out;
        // Counting starts at 1 because SANE keeps the number of options in option 0. A null
        // descriptor marks the end.
        for (SANE_Int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(h_, i);
            if (!d) break;
            if (!d->name || !*d->name || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) continue;
            // Groups and buttons carry no value that could be shown or set, so they are left out.
            if (d->type != SANE_TYPE_STRING && d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED &&
                d->type != SANE_TYPE_BOOL)
                continue;
            if (d->size > SANE_Int(sizeof(SANE_Word)) && d->type != SANE_TYPE_STRING) continue;  // arrays
            ScanOption o;
            o.name = d->name;
            o.title = d->title ? d->title : d->name;
            o.numeric = d->type != SANE_TYPE_STRING;
            if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
                for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) o.choices.emplace_back(*s);
            } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
                const SANE_Word* w = d->constraint.word_list;
                // The first word of a SANE word list is its length: {3, 100, 200, 300} gives three
                // choices, taken from positions 1 to 3.
                for (SANE_Word k = 1; w && k <= w[0]; ++k)
                    o.choices.push_back(d->type == SANE_TYPE_FIXED ? std::to_string(long(SANE_UNFIX(w[k])))
                                                                   : std::to_string(w[k]));
            } else if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
                const bool fx = d->type == SANE_TYPE_FIXED;
                o.minimum = fx ? SANE_UNFIX(d->constraint.range->min) : d->constraint.range->min;
                o.maximum = fx ? SANE_UNFIX(d->constraint.range->max) : d->constraint.range->max;
            }
            o.value = OptionValueText(h_, i, *d);
            out.push_back(std::move(o));
        }
        return out;
    }

    // Finds the option by name, then converts the text to the option's own type. Descriptors are
    // fetched afresh because setting one option may change others in SANE. What SANE reports in
    // info is not passed on, so a caller showing settings should call Options again after a
    // change.
    int SetOption(const std::string& name, const std::string& value) override {
        for (SANE_Int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(h_, i);
            if (!d) return kScanNotSupported;
            if (!d->name || name != d->name) continue;
            if (!SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) return kScanNotSupported;
            SANE_Int info = 0;
            switch (d->type) {
                case SANE_TYPE_STRING: {
                    std::vector<char> buf(std::max<std::size_t>(std::size_t(d->size), value.size() + 1), 0);
                    // The text must fit together with its terminating zero: an option of size 8
                    // takes at most 7 bytes.
                    if (value.size() + 1 > std::size_t(d->size)) return kScanFailed;
                    std::memcpy(buf.data(), value.c_str(), value.size() + 1);
                    return SaneStatus(sane_control_option(h_, i, SANE_ACTION_SET_VALUE, buf.data(), &info));
                }
                case SANE_TYPE_BOOL: {
                    // Options reports switches as "1" or "0", so its text can be passed back here.
                    // Text other than these three words switches the option off.
                    SANE_Bool b = (value == "1" || value == "yes" || value == "true") ? SANE_TRUE : SANE_FALSE;
                    return SaneStatus(sane_control_option(h_, i, SANE_ACTION_SET_VALUE, &b, &info));
                }
                case SANE_TYPE_INT: {
                    SANE_Int v = SANE_Int(std::strtol(value.c_str(), nullptr, 10));
                    return SaneStatus(sane_control_option(h_, i, SANE_ACTION_SET_VALUE, &v, &info));
                }
                case SANE_TYPE_FIXED: {
                    // SANE's fixed-point numbers have 16 fraction bits, so "1.5" is sent as 98304.
                    SANE_Word v = SANE_FIX(std::strtod(value.c_str(), nullptr));
                    return SaneStatus(sane_control_option(h_, i, SANE_ACTION_SET_VALUE, &v, &info));
                }
                default: return kScanNotSupported;
            }
        }
    }

    // Cancels a scan still under way, starts a new one and derives the shape of the converted rows
    // from the frame parameters. Formats that ConvertRow cannot handle are refused here.
    int Start(ScanImageInfo& info) override {
        info = ScanImageInfo{};
        if (started_) sane_cancel(h_);
        started_ = false;
        // Options are read before the start: a scanning source may refuse.
        double res = 0;
        for (SANE_Int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(h_, i);
            if (!d) break;
            if (d->name && std::strcmp(d->name, "resolution") == 0 && SANE_OPTION_IS_ACTIVE(d->cap)) {
                // An unreadable value gives empty text, which parses as 0 and leads to the
                // fallback of 72 below.
                res = std::strtod(OptionValueText(h_, i, *d).c_str(), nullptr);
                break;
            }
        }
        SANE_Status s = sane_start(h_);
        if (s != SANE_STATUS_GOOD) return SaneStatus(s);
        started_ = true;
        // Before sane_start these parameters are only an estimate, so they are read after it. A
        // failure from here on leaves started_ set, so the next Start or the destructor still
        // cancels the scan.
        if ((s = sane_get_parameters(h_, &p_)) != SANE_STATUS_GOOD) return SaneStatus(s);
        if (p_.format != SANE_FRAME_GRAY && p_.format != SANE_FRAME_RGB) return kScanNotSupported;  // three-pass
        if (p_.depth != 1 && p_.depth != 8 && p_.depth != 16) return kScanNotSupported;
        if (p_.depth == 1 && p_.format == SANE_FRAME_RGB) return kScanNotSupported;
        if (p_.pixels_per_line <= 0 || p_.bytes_per_line <= 0) return kScanFailed;
        const int samples = p_.format == SANE_FRAME_RGB ? 3 : 1;
        info.samplesPerPixel = samples;
        info.bitsPerPixel = p_.depth == 1 ? 1 : 8 * samples;
        info.width = p_.pixels_per_line;
        info.height = p_.lines;
        // The row length after conversion, without the device's padding. 2550 pixels give 319
        // bytes at 1 bit and 7650 in colour; 16-bit colour also gives 7650, because one byte per
        // sample is kept.
        info.bytesPerRow = p_.depth == 1 ? (p_.pixels_per_line + 7) / 8 : p_.pixels_per_line * samples;
        info.xResolution = info.yResolution = res > 0 ? res : 72;
        outRow_ = info.bytesPerRow;
        row_ = 0;
        carry_.clear();
        ended_ = false;
        return kScanOK;
    }

    // Fills the buffer with as many whole rows as fit, reading from the device until it is full or
    // the image ends. A buffer shorter than one converted row is refused, since no progress would
    // be possible.
    int ReadStrip(std::uint8_t* buffer, std::size_t length, ScanStrip& strip) override {
        strip = ScanStrip{};
        if (!started_) return kScanFailed;
        const std::size_t inRow = std::size_t(p_.bytes_per_line);
        const std::size_t maxRows = outRow_ > 0 ? length / std::size_t(outRow_) : 0;
        if (maxRows == 0) return kScanFailed;
        std::size_t rows = 0;
        std::vector<SANE_Byte> chunk(std::max<std::size_t>(inRow, 32768));
        while (rows < maxRows && !ended_) {
            // Rows already held are converted before more is read. With 7650-byte rows, a read of
            // 32768 bytes yields 4 rows and leaves 2168 bytes for the next pass or the next call.
            while (carry_.size() >= inRow && rows < maxRows) {
                ConvertRow(carry_.data(), buffer + rows * std::size_t(outRow_));
                carry_.erase(carry_.begin(), carry_.begin() + std::ptrdiff_t(inRow));
                ++rows;
            }
            if (rows >= maxRows) break;
            SANE_Int got = 0;
            const SANE_Status s = sane_read(h_, chunk.data(), SANE_Int(chunk.size()), &got);
            if (s == SANE_STATUS_EOF) {
                ended_ = true;
                break;
            }
            if (s != SANE_STATUS_GOOD) return SaneStatus(s);
            carry_.insert(carry_.end(), chunk.begin(), chunk.begin() + got);
        }
        strip.columns = p_.pixels_per_line;
        strip.rows = int(rows);
        strip.bytesPerRow = outRow_;
        strip.yOffset = row_;
        strip.bytesWritten = rows * std::size_t(outRow_);
        row_ += int(rows);
        // An incomplete row left at the end of the data is not delivered. If the buffer fills
        // before the end is seen, the result is kScanOK, and a later call may return
        // kScanImageDone with no rows.
        return ended_ && carry_.size() < inRow ? kScanImageDone : kScanOK;
    }

    // Also needed after kScanImageDone: reaching the end of the data does not clear started_, and
    // SANE expects a cancel once the image is read. Afterwards ReadStrip fails until the next
    // Start.
    bool EndImage() override {
        if (!started_) return false;
        // A feeder scan delivers its next page after another start; the
        // service says so only by starting. One image per start here.
        sane_cancel(h_);
        started_ = false;
        return false;
    }

private:
    void ConvertRow(const SANE_Byte* in, std::uint8_t* out) const {
        if (p_.depth == 1) {
            // Whole bytes are inverted, so the unused bits at the right end of a row are turned
            // over too.
            for (int i = 0; i < outRow_; ++i) out[i] = std::uint8_t(~in[i]);
        } else if (p_.depth == 16) {
            // Samples in the machine's byte order; keep the high byte.
            for (int i = 0; i < outRow_; ++i) {
                std::uint16_t v;
                std::memcpy(&v, in + 2 * i, 2);
                // A sample of 0xABCD becomes 0xAB.
                out[i] = std::uint8_t(v >> 8);
            }
        } else {
            std::memcpy(out, in, std::size_t(outRow_));
        }
    }

    SANE_Handle h_;
    std::string name_;
    // Set by Start. Its bytes_per_line is the device's row length, which may exceed outRow_
    // through padding or 16-bit samples.
    SANE_Parameters p_{};
    bool started_ = false;
    bool ended_ = false;
    int outRow_ = 0;
    // Rows delivered so far in this image, which is the yOffset of the next strip.
    int row_ = 0;
    // Bytes read from the device but not yet converted. Start empties it so that no data runs over
    // into the next image.
    std::vector<SANE_Byte> carry_;
};

class SaneManager final : public ScanManager {
public:
    std::vector<std::string> Sources() override {
        std::vector<std::string> out;
        if (!SaneUp()) return out;
        const SANE_Device** list = nullptr;
        if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return out;
        // The list belongs to SANE and ends with a null pointer. The names are copied because a
        // later search may replace it.
        for (const SANE_Device** d = list; *d; ++d)
            if ((*d)->name) out.emplace_back((*d)->name);
        return out;
    }
    // The status is preset to kScanNoSource, so the early returns need not set it. On success the
    // returned source takes over the handle.
    std::unique_ptr<ScanSource> Open(const std::string& name, int& status) override {
        status = kScanNoSource;
        if (!SaneUp()) return nullptr;
        std::string chosen = name;
        if (chosen.empty()) {
            const std::vector<std::string> all = Sources();
            if (all.empty()) return nullptr;
            chosen = all.front();
        }
        SANE_Handle h = nullptr;
        const SANE_Status s = sane_open(chosen.c_str(), &h);
        if (s != SANE_STATUS_GOOD || !h) {
            // SANE answers an unknown device name with SANE_STATUS_INVAL, which SaneStatus would
            // turn into a general failure.
            status = s == SANE_STATUS_INVAL ? kScanNoSource : SaneStatus(s);
            return nullptr;
        }
        status = kScanOK;
        return std::make_unique<SaneSource>(h, chosen);
    }
};

}  // namespace

// The choice is made on each call, so a manager installed later takes effect at the next call.
ScanManager& Scanners() {
    static SaneManager system;
    return detail::ServiceInUse<ScanManager>(system);
}

// The manager installed before is destroyed here, so references to it obtained from Scanners must
// no longer be used.
void SetScanManager(std::unique_ptr<ScanManager> manager) {
    detail::InstalledService<ScanManager>() = std::move(manager);
}

// Rounds the strip size down to whole rows: 7650-byte rows give 34 rows, or 260100 bytes. A row
// longer than kStripBytes still gets room for one, and an unknown row length gives kStripBytes
// itself.
std::size_t PreferredStripBytes(int bytesPerRow) {
    if (bytesPerRow <= 0) return kStripBytes;
    const std::size_t row = std::size_t(bytesPerRow);
    return std::max<std::size_t>(1, kStripBytes / row) * row;
}

}  // namespace pv::acquire
