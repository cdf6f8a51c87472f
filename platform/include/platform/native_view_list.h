#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

// The entries of a native view service (text fields, web views): each has a
// `handle` and the `view` group that draws it on the overlay. The group
// leaves the stage with its entry, and with the list.
template <typename Entry, typename Handle>
class NativeViewList {
  public:
    NativeViewList() = default;
    ~NativeViewList() {
        for (auto& e : entries_)
            if (e.view) e.view->removeSelf();
    }
    NativeViewList(const NativeViewList&) = delete;
    NativeViewList& operator=(const NativeViewList&) = delete;

    // Adds the entry under a new handle, after the others.
    Entry& add(Entry entry) {
        entry.handle = Handle{nextId_++};
        entries_.push_back(std::move(entry));
        return entries_.back();
    }

    Entry* find(Handle h) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.handle == h; });
        return it == entries_.end() ? nullptr : &*it;
    }
    const Entry* find(Handle h) const { return const_cast<NativeViewList*>(this)->find(h); }

    // False when no entry has the handle.
    bool remove(Handle h) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.handle == h; });
        if (it == entries_.end()) return false;
        if (it->view) it->view->removeSelf();
        entries_.erase(it);
        return true;
    }

    // Oldest first.
    const std::vector<Entry>& entries() const { return entries_; }

  private:
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
};

}  // namespace platform
