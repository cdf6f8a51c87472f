#pragma once

// The character catalogue as built into the client: one row per character, the
// lines of those who speak and the evolutions, each table sorted by number.
// Only chara_data reads these; everyone else asks getCharaData. The rows are the data
// file rules/tables/characters.tsv.

#include <array>
#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game::chara_table {

struct Row {
    int no;
    const char* name;
    int rare;
    int atb;
    int attackType;
    int hp;
    int attack;
    int speed;
    int sp;
    int special;
    int skill1;
    int skill1lv;
    int skill2;
    int skill2lv;
    int range;
    int attackQty;
};

// nullptr marks a line the character does not have; unused startWord slots are nullptr.
struct Lines {
    int no;
    const char* spWord;
    const char* deadWord;
    std::array<const char*, 4> startWord;
};

// Unused material slots are 0 (no character has number 0).
struct Evol {
    int no;
    int after;
    std::array<int, 5> mat;
};

// The rows of a character file's text, with the names they point into and what is wrong
// with it: one line per fault, naming the file's line (from 1). A faulty line is left out.
// The text is the header line of the column names, then one line a character by ascending
// number, fields separated by tabs; empty lines and lines starting with "#" are skipped.
struct RowFile {
    std::deque<std::string> names;
    std::vector<Row> rows;
    std::vector<std::string> faults;
};
RowFile readRows(std::string_view text);

std::span<const Row> rows();
std::span<const Lines> lines();
std::span<const Evol> evols();

// Lookups search by number, so every table must stay strictly ascending.
template <class T, std::size_t N>
constexpr bool sortedByNo(const std::array<T, N>& table) {
    for (std::size_t i = 1; i < N; ++i) {
        if (table[i - 1].no >= table[i].no) return false;
    }
    return true;
}

}  // namespace game::chara_table
