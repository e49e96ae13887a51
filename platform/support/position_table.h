// Finds an entry by its key: an open-addressing table of positions, probed
// linearly, each beside the top half of its key's 64-bit hash so that a probe
// seldom reads an entry it does not want.  The entries, and the keys in them,
// are the owner's: it hands in a key's hash and says whether the entry at a
// position holds that key.  The table is eight bytes an entry.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

class PositionTable {
public:
    static constexpr std::uint32_t kAbsent = UINT32_MAX;

    // Forgets every position; room for `expected` of them without growing.
    void reset(std::size_t expected = 0) {
        std::size_t length = kFirstSlots;
        while (length < 2 * expected + 2) length *= 2;
        slots_.assign(length, Slot{});
        size_ = 0;
    }

    std::size_t size() const { return size_; }

    // The position whose entry holds the key, or kAbsent.  `holdsKey(position)`
    // tells whether the entry at that position holds it.
    template <class HoldsKey>
    std::uint32_t find(std::uint64_t hash, const HoldsKey &holdsKey) const {
        if (slots_.empty()) return kAbsent;
        return slots_[probe(hash, holdsKey)].positionPlusOne - 1;  // a free slot holds 0
    }

    // The position of the entry that holds the key, and false; or, when none
    // does, `position` becomes the key's, and true.  Positions must stay below
    // kAbsent.  `hashAt(position)` is the hash of the key at a position taken.
    template <class HoldsKey, class HashAt>
    std::pair<std::uint32_t, bool> insert(std::uint64_t hash, std::uint32_t position, const HoldsKey &holdsKey,
                                          const HashAt &hashAt) {
        if (2 * (size_ + 1) > slots_.size()) grow(hashAt);
        Slot &slot = slots_[probe(hash, holdsKey)];
        if (slot.positionPlusOne != 0) return {slot.positionPlusOne - 1, false};
        slot = {position + 1, kept(hash)};
        ++size_;
        return {position, true};
    }

private:
    static constexpr std::size_t kFirstSlots = 256;

    struct Slot {
        std::uint32_t positionPlusOne = 0;  // 0: a free slot
        std::uint32_t hash = 0;             // the top half of the key's
    };

    static std::uint32_t kept(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

    // The slot that holds the key, or the free slot where it would go.  The
    // table must have a free slot.
    template <class HoldsKey>
    std::size_t probe(std::uint64_t hash, const HoldsKey &holdsKey) const {
        const std::uint32_t top = kept(hash);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &slot = slots_[i];
            if (slot.positionPlusOne == 0 || (slot.hash == top && holdsKey(slot.positionPlusOne - 1))) return i;
        }
    }

    // Twice the slots, every position placed again: the owner's keys give
    // the low bits of the hash that the slots do not keep.
    template <class HashAt>
    void grow(const HashAt &hashAt) {
        std::vector<Slot> old(std::max(kFirstSlots, 2 * slots_.size()));
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot &taken : old) {
            if (taken.positionPlusOne == 0) continue;
            std::size_t i = hashAt(taken.positionPlusOne - 1) & mask;
            while (slots_[i].positionPlusOne != 0) i = (i + 1) & mask;
            slots_[i] = taken;
        }
    }

    std::vector<Slot> slots_;  // a power of two long, at most half taken
    std::size_t size_ = 0;
};

}  // namespace platform
