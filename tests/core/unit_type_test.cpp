#include "core/unit_type.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/json.h"

namespace game {
namespace {

// Stored records and the scripts carry the type as its name: every name reads back as its type,
// in text and in JSON; none is the empty name and reads back as nothing, like any other text.
TEST(UnitTypeNames, EachTypeReadsBackFromItsNameAndNoOtherTextDoes) {
    for (UnitType t : {UnitType::player, UnitType::enemy, UnitType::boss, UnitType::block}) {
        EXPECT_EQ(parseUnitType(to_string(t)), t) << t;
        EXPECT_EQ(platform::Json(t), platform::Json(to_string(t)));
    }
    EXPECT_STREQ(to_string(UnitType::enemy), "enemy");
    EXPECT_STREQ(to_string(UnitType::none), "");
    EXPECT_EQ(platform::Json(UnitType::none), platform::Json(""));
    for (const char* text : {"", "Player", "enemy ", "dummy"})
        EXPECT_EQ(parseUnitType(text), std::nullopt) << text;
    std::ostringstream out;
    out << UnitType::boss;
    EXPECT_EQ(out.str(), "boss");
}

}  // namespace
}  // namespace game
