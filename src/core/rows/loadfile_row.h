#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `loadfiles`: the downloadable asset files by tag. The download reads the rows itself
// (core/file_download.h); this file holds the statement the game sends the table.

namespace game {

// The files of the tags modified after `since`: a single tag is sent as "tag=N", a list as
// "tag IN(...)".
std::string loadfilesStatement(const std::vector<int>& tags, bool list, std::int64_t since);

}  // namespace game
