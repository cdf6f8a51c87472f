#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

// Callbacks kept under the ids their add function returned. Callbacks may add
// or remove entries (their own or others) while the list is being walked.
template <class Fn>
using CallbackList = std::vector<std::pair<int, Fn>>;

template <class Fn>
void removeById(CallbackList<Fn>& list, int id) {
    std::erase_if(list, [id](const auto& p) { return p.first == id; });
}

// Calls visit(fn) for every entry that was present when the walk began and is
// still present when its turn comes (one removed meanwhile is never called;
// one added meanwhile waits for the next walk). Stops when visit returns true.
template <class Fn, class Visit>
bool visitListed(const CallbackList<Fn>& list, Visit visit) {
    if (list.empty()) return false;
    std::vector<int> ids;
    ids.reserve(list.size());
    for (const auto& p : list) ids.push_back(p.first);
    for (int id : ids) {
        auto it =
            std::find_if(list.begin(), list.end(), [id](const auto& p) { return p.first == id; });
        if (it == list.end()) continue;
        Fn fn = it->second;  // the entry may be removed while it runs
        if (visit(fn)) return true;
    }
    return false;
}

}  // namespace platform
