#pragma once

// The rules window of the score battle: authored pages, compiled in from rules/help/.

#include <string>
#include <vector>

namespace game {

struct RulesPage {
    std::string text;  // real line breaks
    std::string navi;  // the guide picture's name; empty for none
};

// The pages in order; none when the file is missing or not of that form (logged once).
std::vector<RulesPage> scoreBattleRules();

}  // namespace game
