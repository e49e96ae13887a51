// Finds an entry by its file's identity: an open-addressing table of
// positions, probed linearly, each beside the top of its identity's hash so
// that a probe seldom reads an entry it does not want.  The entries, and the
// identities in them, are the owner's; the table is a few bytes a file, small
// enough to stay in a core's cache while the kernel's answers churn the rest.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "toolhelp/module_rules.h"

namespace platform::toolhelp {

class FileIndex {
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

    // The position of `id`, or kAbsent.  idAt(position) is the identity of
    // the entry at that position.
    template <class IdAt>
    std::uint32_t find(FileId id, const IdAt &idAt) const {
        if (slots_.empty()) return kAbsent;
        return slots_[probe(id, idAt).first].positionPlusOne - 1;  // a free slot holds 0
    }

    // The position of `id`, and false; or, when it has none, `position`
    // becomes its position, and true.  Positions must stay below kAbsent.
    template <class IdAt>
    std::pair<std::uint32_t, bool> insert(FileId id, std::uint32_t position, const IdAt &idAt) {
        if (2 * (size_ + 1) > slots_.size()) grow(idAt);
        const auto [i, hash] = probe(id, idAt);
        Slot &slot = slots_[i];
        if (slot.positionPlusOne != 0) return {slot.positionPlusOne - 1, false};
        slot = {position + 1, hash};
        ++size_;
        return {position, true};
    }

private:
    static constexpr std::size_t kFirstSlots = 256;

    struct Slot {
        std::uint32_t positionPlusOne = 0;  // 0: a free slot
        std::uint32_t hash = 0;
    };

    // The slot that holds `id`, or the free slot where it would go, and the
    // hash bits kept beside it.  The table must have a free slot.
    template <class IdAt>
    std::pair<std::size_t, std::uint32_t> probe(FileId id, const IdAt &idAt) const {
        const std::uint64_t mixed = mixFileId(id);
        const auto hash = static_cast<std::uint32_t>(mixed >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = mixed & mask;; i = (i + 1) & mask) {
            const Slot &slot = slots_[i];
            if (slot.positionPlusOne == 0 || (slot.hash == hash && idAt(slot.positionPlusOne - 1) == id))
                return {i, hash};
        }
    }

    // Twice the slots, every position placed again: the owner's identities
    // give the low bits of the hash that the slots do not keep.
    template <class IdAt>
    void grow(const IdAt &idAt) {
        std::vector<Slot> old(std::max(kFirstSlots, 2 * slots_.size()));
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot &taken : old) {
            if (taken.positionPlusOne == 0) continue;
            std::size_t i = mixFileId(idAt(taken.positionPlusOne - 1)) & mask;
            while (slots_[i].positionPlusOne != 0) i = (i + 1) & mask;
            slots_[i] = taken;
        }
    }

    std::vector<Slot> slots_;  // a power of two long, at most half taken
    std::size_t size_ = 0;
};

}  // namespace platform::toolhelp
