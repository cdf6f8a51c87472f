// Checks that the character, skill and special tables and the action-script
// registry agree with one another: every number one table names exists in
// the table it points into.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/random.h"
#include "rules/chara_data.h"
#include "rules/script_catalogue.h"
#include "rules/skill_data.h"
#include "rules/special_data.h"

namespace game {
namespace {

// Character numbers run below 300; the empty record has no name.
std::vector<CharaRecord> allCharacters() {
    std::vector<CharaRecord> out;
    for (int no = 1; no < 300; ++no) {
        // This lookup takes no random source and gives a nameless record for an unused number, so
        // gaps in the numbering are skipped here.
        CharaRecord r = lookupCharaData(no);
        if (!r.name.empty()) out.push_back(r);
    }
    return out;
}

bool skillExists(int id) {
    const SkillData d = getSkillData(SkillKey(id));
    // An unknown id gives the same record as an empty key, so a skill exists only if its record
    // differs from that one. The form is tested first, since the comparison makes sense only for
    // plain records.
    return d.form == SkillDataForm::Record && d.record != getSkillData(SkillKey()).record;
}

TEST(MasterDataLinks, EveryCharacterNamesExistingSkillsSpecialsAndAttacks) {
    const ScriptRegistry registry = makeScriptRegistry();
    const auto characters = allCharacters();
    // Pins the table's size; without it, an empty table would pass the loop below unchecked.
    ASSERT_EQ(characters.size(), 182u);
    for (const CharaRecord& c : characters) {
        SCOPED_TRACE("character " + std::to_string(c.no));
        // In the skill and special fields 0 means the character has none, so there is no link to
        // follow.
        if (c.skill1 != 0) {
            EXPECT_TRUE(skillExists(c.skill1)) << "skill1 " << c.skill1;
        }
        if (c.skill2 != 0) {
            EXPECT_TRUE(skillExists(c.skill2)) << "skill2 " << c.skill2;
        }
        if (c.special != 0) {
            const SpecialRecord s = getSpecialData(c.special);
            EXPECT_FALSE(s.name.empty()) << "special " << c.special;
            // Follows two links: the special's number gives a record, and that record's file gives
            // the module name to find in the registry.
            EXPECT_NE(registry.find(specialModuleName(s.file)), nullptr) << "special " << c.special;
        }
        const ActionScript* attack = registry.find(attackModuleName(c.range));
        // Stops the test on a missing script, because the pointer is followed on the next line.
        ASSERT_NE(attack, nullptr) << "range " << c.range;
        EXPECT_TRUE(attack->range.has_value());
    }
}

TEST(MasterDataLinks, EvolutionsAndMaterialsNameCharacters) {
    std::set<int> numbers;
    // All numbers are gathered first, since an evolution may point to a character that comes later
    // in the table.
    for (const CharaRecord& c : allCharacters()) numbers.insert(c.no);
    for (const CharaRecord& c : allCharacters()) {
        if (!c.evol) continue;
        SCOPED_TRACE("character " + std::to_string(c.no));
        EXPECT_TRUE(numbers.count(c.evol->after)) << "after " << c.evol->after;
        for (const EvolMaterial& m : c.evol->mat) {
            EXPECT_TRUE(numbers.count(m.no)) << "mat " << m.no;
        }
    }
}

TEST(MasterDataLinks, RandomSpecialsOfMissingNumbersExist) {
    // Numbers without a record draw their special from 1 to 13.
    platform::Random rng(7);
    const ScriptRegistry registry = makeScriptRegistry();
    for (int i = 0; i < 200; ++i) {
        // Number 14 has no record, so each call draws again. With 200 draws over 13 values, most
        // or all of the specials are likely to be tried.
        const CharaRecord r = getCharaData(rng, 14);
        ASSERT_GE(r.special, 1);
        ASSERT_LE(r.special, 13);
        const SpecialRecord s = getSpecialData(r.special);
        EXPECT_FALSE(s.name.empty());
        EXPECT_NE(registry.find(specialModuleName(s.file)), nullptr);
    }
}

}  // namespace
}  // namespace game
