// A table of objects named by 16-bit handles, as the window system hands
// them out.  Handles are nonzero.  A freed handle waits in a queue: the
// table grows rather than reuse one until `reuseDelay` handles wait (or no
// new one is left), so a stale handle stays invalid for a good while and
// the table still never runs out.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace platform {

template <typename T>
class HandleTable {
public:
    using Handle = std::uint16_t;
    static constexpr std::size_t capacity = 0xFFFF;  // handles 1..0xFFFF
    static constexpr std::size_t reuseDelay = 256;

    // Stores `object` and returns its handle, or 0 when all handles are taken.
    Handle add(std::unique_ptr<T> object) {
        Handle handle;
        if (free_.size() < reuseDelay && slots_.size() < capacity) {
            slots_.emplace_back();
            handle = static_cast<Handle>(slots_.size());
        } else if (!free_.empty()) {
            handle = free_.front();
            free_.pop_front();
        } else {
            return 0;
        }
        slots_[handle - 1] = std::move(object);
        ++live_;
        return handle;
    }

    T *get(Handle handle) const {
        if (handle == 0 || handle > slots_.size()) return nullptr;
        return slots_[handle - 1].get();
    }

    // Removes the object and returns it, so the caller decides when it dies.
    std::unique_ptr<T> remove(Handle handle) {
        if (get(handle) == nullptr) return nullptr;
        std::unique_ptr<T> object = std::move(slots_[handle - 1]);
        free_.push_back(handle);
        --live_;
        return object;
    }

    std::size_t size() const { return live_; }

    template <typename F>
    void forEach(F &&visit) const {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i]) visit(static_cast<Handle>(i + 1), *slots_[i]);
    }

private:
    std::vector<std::unique_ptr<T>> slots_;
    std::deque<Handle> free_;
    std::size_t live_ = 0;
};

}  // namespace platform
