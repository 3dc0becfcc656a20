// Typed handle tables. A handle is a 32-bit value: a 4-bit kind tag, a 12-bit generation and a
// 16-bit slot number plus one. A handle whose slot was freed (or reused), or that carries the tag
// of another kind, finds nothing, so stale and foreign handles make calls fail instead of crash.
// Every operation is locked, so threads may add, find and remove at once; an object stays where
// it is until it is removed, so a pointer found stays valid for the thread that owns the handle.
#ifndef TARVELO_PLATFORM_HANDLE_TABLE_H
#define TARVELO_PLATFORM_HANDLE_TABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

enum class HandleKind : uint32_t {
    Anchor = 1,
    Queue = 2,
    Window = 3,
    PresentationSpace = 4,
    DeviceContext = 5,
    Bitmap = 6,
    Pointer = 7,
    File = 8,
    Search = 9,
};

template <typename T, HandleKind Kind>
class HandleTable {
public:
    static constexpr uint32_t kSlotLimit = 0xFFFF;

    // Stores the object and returns its handle, or 0 when every slot is taken.
    uint32_t Add(std::unique_ptr<T> object) {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            if (entries_.size() >= kSlotLimit) return 0;
            slot = static_cast<uint32_t>(entries_.size());
            entries_.push_back(Entry{});
        }
        Entry& entry = entries_[slot];
        entry.object = std::move(object);
        ++live_;
        return Encode(slot, entry.generation);
    }

    // The object of a live handle of this kind, or nullptr.
    T* Find(uint32_t handle) const {
        std::lock_guard<std::mutex> lock(mutex_);
        const Entry* entry = Lookup(handle);
        return entry ? entry->object.get() : nullptr;
    }

    // Removes the object and returns it; nullptr for a stale or foreign handle.
    std::unique_ptr<T> Remove(uint32_t handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        Entry* entry = const_cast<Entry*>(Lookup(handle));
        if (!entry) return nullptr;
        std::unique_ptr<T> object = std::move(entry->object);
        entry->generation = (entry->generation + 1) & kGenerationMask;
        uint32_t slot = static_cast<uint32_t>(entry - entries_.data());
        free_.push_back(slot);
        --live_;
        return object;
    }

    size_t Live() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return live_;
    }

    // Calls fn(handle, object) for every live object, in slot order; fn must not use the table.
    template <typename Fn>
    void ForEach(Fn&& fn) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (uint32_t slot = 0; slot < entries_.size(); ++slot)
            if (entries_[slot].object) fn(Encode(slot, entries_[slot].generation), entries_[slot].object.get());
    }

private:
    static constexpr uint32_t kGenerationMask = 0xFFF;

    struct Entry {
        std::unique_ptr<T> object;
        uint32_t generation = 0;
    };

    static uint32_t Encode(uint32_t slot, uint32_t generation) {
        return (static_cast<uint32_t>(Kind) << 28) | (generation << 16) | (slot + 1);
    }

    const Entry* Lookup(uint32_t handle) const {
        if ((handle >> 28) != static_cast<uint32_t>(Kind)) return nullptr;
        uint32_t slot = (handle & 0xFFFF);
        if (slot == 0 || slot > entries_.size()) return nullptr;
        const Entry& entry = entries_[slot - 1];
        if (!entry.object || entry.generation != ((handle >> 16) & kGenerationMask)) return nullptr;
        return &entry;
    }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

}  // namespace platform

#endif
