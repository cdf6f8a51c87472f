#pragma once

#include <vector>

namespace game {

// Sets each element's `i` to its place in the list, from 1, as every list of
// the sample master data carries it.
template <class T>
std::vector<T> numberedList(std::vector<T> list) {
    int i = 0;
    for (T& element : list) element.i = ++i;
    return list;
}

}  // namespace game
