// A flat hash index from the text of a key to a position in a table the
// caller keeps: open addressing in one array, no node per key, the key
// texts themselves never copied (the caller's table holds them). The
// settings store and the settings' key table look thousands of keys up at
// every start.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace pv::prefs {

// A hash of a key's bytes, eight at a time (the last eight overlapping the
// ones before when the length is no multiple of eight, so every read is a
// whole word).
inline std::uint64_t HashKeyText(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (std::uint64_t(s.size()) * 0xC2B2AE3D27D4EB4Full);
    const char* p = s.data();
    const std::size_t n = s.size();
    const auto mix = [&h](std::uint64_t w) {
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 31;
    };
    if (n >= 8) {
        std::size_t at = 0;
        for (; at + 8 < n; at += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + at, 8);
            mix(w);
        }
        std::uint64_t w;
        std::memcpy(&w, p + n - 8, 8);
        mix(w);
    } else {
        std::uint64_t w = 0;
        for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
        mix(w);
    }
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 29;
    return h;
}

// Positions 0 to 2^32 - 2 by key; `KeyAt(position)` gives the key of a
// position. A key is inserted once (the caller finds it first); positions
// are never taken out (the store marks a removed value instead).
class KeyIndex {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    void Clear() {
        slots_.clear();
        count_ = 0;
    }

    // Room for `count` keys without growing.
    template <typename KeyAt>
    void Reserve(std::size_t count, KeyAt&& keyAt) {
        std::size_t want = 16;
        while (want < count * 2) want *= 2;
        if (want > slots_.size()) Rehash(want, keyAt);
    }

    template <typename KeyAt>
    std::uint32_t Find(std::string_view key, KeyAt&& keyAt) const {
        if (slots_.empty()) return kNone;
        const std::uint64_t h = HashKeyText(key);
        const std::uint32_t tag = std::uint32_t(h >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = std::size_t(h) & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.position == kNone) return kNone;
            if (s.tag == tag && keyAt(s.position) == key) return s.position;
        }
    }

    // The position of `key`, or `position` after adding the key with it
    // when it is not there (one hash for both).
    template <typename KeyAt>
    std::uint32_t FindOrInsert(std::string_view key, std::uint32_t position, KeyAt&& keyAt) {
        if ((count_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2, keyAt);
        const std::uint64_t h = HashKeyText(key);
        const std::uint32_t tag = std::uint32_t(h >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = std::size_t(h) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.position == kNone) {
                s = Slot{tag, position};
                ++count_;
                return position;
            }
            if (s.tag == tag && keyAt(s.position) == key) return s.position;
        }
    }

    // Adds a key that is not in the index yet.
    template <typename KeyAt>
    void Insert(std::string_view key, std::uint32_t position, KeyAt&& keyAt) {
        if ((count_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2, keyAt);
        Place(HashKeyText(key), position);
        ++count_;
    }

private:
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t position = kNone;
    };

    void Place(std::uint64_t h, std::uint32_t position) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = std::size_t(h) & mask;
        while (slots_[i].position != kNone) i = (i + 1) & mask;
        slots_[i] = Slot{std::uint32_t(h >> 32), position};
    }

    template <typename KeyAt>
    void Rehash(std::size_t size, KeyAt&& keyAt) {
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.position != kNone) Place(HashKeyText(keyAt(s.position)), s.position);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace pv::prefs
