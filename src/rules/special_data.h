#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace game {

// The script a special runs: a file number, or the text "_13" (a module apart from 13).
using SpecialFile = std::variant<int, std::string>;

// One special move of the master; a new record on every call, which the caller may change.
struct SpecialRecord {
    SpecialFile file = 0;      // runs the module "data.special." + file
    std::string name;          // status card, special button and cut-in
    std::string dis;           // one-line description
    int range = 0;             // skill-range text "data/skillrange/<range>.txt"; 0 = none drawn
    double power = 0;          // meaning set by the script: damage factor, heal share, SP, strength
    int atb = 0;               // 0 none, 1 fire, 2 water, 3 wood, 4 light, 5 dark
    int turn = 0;              // turns a support or status effect lasts
    std::string abn;           // "Confine", "AttackSupport", "Poison", "Paralysis" or "Stranded"
    int sp = 0;                // SP that the support script 28 adds to each ally
    std::optional<int> chara;  // character whose name fills "name" in dis
    std::optional<int> par;    // percentage that fills "par" in dis

    friend bool operator==(const SpecialRecord&, const SpecialRecord&) = default;
};

// The special with this id. Id 0 (no special, or not yet unlocked) has range 0; an id without a
// record gives an empty record (empty name and dis, file 0, range 0).
SpecialRecord getSpecialData(int id);
// The same for an id given as decimal text, as server rows deliver it.
SpecialRecord getSpecialData(std::string_view id);

// The specials of a table file's text (rules/tables/specials.tsv; rules/table_text.h) by
// ascending id, with what is wrong with it, a faulty line left out. "-" is an empty text.
struct SpecialTable {
    struct Row {
        int no = 0;
        SpecialRecord record;
    };
    std::vector<Row> rows;
    std::vector<std::string> faults;
};
SpecialTable readSpecials(std::string_view text);

// "data.special." followed by the file.
std::string specialModuleName(const SpecialFile& file);

}  // namespace game
