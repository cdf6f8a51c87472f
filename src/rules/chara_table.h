#pragma once

// The character catalogue as built into the client: one row per character, the
// lines of those who speak and the evolutions, each table sorted by number.
// Only chara_data reads these; everyone else asks getCharaData. The rows are the data
// files rules/tables/characters.tsv, character_lines.tsv and evolutions.tsv; each reader
// below gives the table of a file's text (rules/table_text.h) with what is wrong with it, a
// faulty line left out.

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

// The rows, by ascending number, with the names they point into.
struct RowFile {
    std::deque<std::string> names;
    std::vector<Row> rows;
    std::vector<std::string> faults;
};
RowFile readRows(std::string_view text);
// The lines, by ascending number; "-" is a line the character does not have.
struct LinesFile {
    std::deque<std::string> texts;
    std::vector<Lines> lines;
    std::vector<std::string> faults;
};
LinesFile readLines(std::string_view text);
// The evolutions, by ascending number; a material "-" is none.
struct EvolFile {
    std::vector<Evol> evols;
    std::vector<std::string> faults;
};
EvolFile readEvols(std::string_view text);

std::span<const Row> rows();
std::span<const Lines> lines();
std::span<const Evol> evols();

}  // namespace game::chara_table
