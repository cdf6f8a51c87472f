#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `battleBulletin`: the arena's news board, ten lines numbered 1 to 10. Its readers take the
// rows' columns themselves; this file holds the line the board writes and the statements the
// game sends the table.

namespace game {

// One news line of the arena board.
struct BulletinLine {
    std::int64_t id = 0;
    std::string data;
    std::int64_t modified = 0;
};

// The board's lines (up to 99, of the ten it holds).
std::string bulletinReadStatement();
// Writes the lines over the rows of their ids (making those missing); `data` is escaped.
std::string bulletinUpsertStatement(const std::vector<BulletinLine>& lines);

}  // namespace game
