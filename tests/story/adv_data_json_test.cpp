/*
 * Holds the story scenes given by getAdvDataJson against a table of keys and step counts.
 * expectedScenes turns the table into the keys the getter takes, and the main test compares both
 * ways, so neither a missing nor an extra scene gets through. Fixed totals at its end also catch a
 * row changed by mistake. Two further tests cover the exact matching of keys and that editing a
 * returned list leaves later calls as they were.
 */
#include "story/adv_data_json.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace game {
namespace {

using platform::Json;

// The catalogue's table: per area its kind, the introduction's steps, and the scenes before
// and after a stage as "stage:steps"; a "*" marks a scene that goes on beyond its count.
struct AreaRow {
    int area;
    const char* kind;
    int intro;  // 0: none
    bool introGoesOn;
    const char* before;
    const char* after;
};
constexpr AreaRow kTable[] = {
    {1, "main", 7, false, "2:2 3:3 4:2 5:2", "5:2"},
    {2, "main", 8, false, "1:2 2:5 5:5 6:1", ""},
    {3, "main", 11, false, "3:8 7:4", ""},
    {4, "main", 10, false, "1:8 8:8", "8:5"},
    {5, "main", 2, false, "3:5 9:9", ""},
    {6, "main", 6, false, "4:9 5:10 7:5 10:18", "10:6"},
    {7, "main", 3, false, "5:8 7:16 10:11", ""},
    {8, "main", 9, false, "1:16 4:2 8:3 10:7", ""},
    {9, "main", 18, false, "5:7 9:8 10:4*", "10:4"},
    {10, "main", 2, false, "4:17 10:3", ""},
    {11, "main", 16, false, "4:5 7:15 8:10 10:7", ""},
    {12, "main", 5, false, "1:2 4:5 7:5 10:7", ""},
    {13, "main", 4, false, "2:8 7:7 8:14 9:10 10:9", "10:10"},
    {14, "main", 4, false, "4:15 7:8 10:9", "10:10"},
    {1008, "event", 4, false, "", ""},
    {1009, "event", 2, true, "1:2 2:5 3:3 7:12 8:7 11:18 15:7", "6:3 9:5 14:7 15:22"},
    {1010, "event", 5, false, "1:2", ""},
    {1011, "event", 0, false, "3:2", "2:2"},
    {2001, "sub", 7, false, "1:3* 2:9 3:3*", "1:3 2:4 3:2*"},
    {2002, "sub", 9, false, "1:3* 2:11 3:9", "1:11 3:18"},
    {2003, "sub", 6, false, "1:22 2:15 3:5", "3:3*"},
    {2004, "sub", 15, false, "1:4* 2:6 3:7", "3:3*"},
    {2005, "sub", 3, false, "", ""},
    {2006, "sub", 4, false, "", ""},
    {2012, "sub", 13, false, "", ""},
    {2013, "sub", 12, false, "", "2:3 3:4"},
    {2014, "sub", 0, false, "1:8", ""},
};

// The area stands beside the count so that the sums per area need no parsing of the key.
struct Expected {
    int area;
    int steps;
    bool goesOn;
};

// Every key of the table with its steps.
std::map<std::string, Expected> expectedScenes() {
    std::map<std::string, Expected> out;
    for (const AreaRow& row : kTable) {
        const std::string id = std::to_string(row.area);
        // An intro of 0 writes no key, so area_1011 and area_2014 must be missing from the data
        // too.
        if (row.intro) out["area_" + id] = {row.area, row.intro, row.introGoesOn};
        // The lists differ only in the tail of their keys: in area 1, "2:2" before a stage becomes
        // stage_1_2 and "5:2" after one becomes stage_1_5_e.
        for (const auto& [list, tail] : {std::pair{row.before, ""}, std::pair{row.after, "_e"}}) {
            std::istringstream in(list);
            for (std::string item; in >> item;) {
                const auto colon = item.find(':');
                const bool goesOn = item.back() == '*';
                // stoi stops at the star, so "10:4*" in area 9 gives stage_9_10 with 4 steps and
                // nothing has to be cut off.
                const int steps = std::stoi(item.substr(colon + 1));
                out["stage_" + id + "_" + item.substr(0, colon) + tail] = {row.area, steps, goesOn};
            }
        }
    }
    return out;
}

int stepsOf(const std::string& key) {
    const auto steps = getAdvDataJson(key);
    // A missing key gives -1 and not 0, so it cannot be taken for a scene with an empty list.
    return steps ? static_cast<int>(steps->size()) : -1;
}

TEST(AdvDataJson, TheSceneFilesReadCleanly) {
    for (const std::string& p : advDataJsonProblems()) ADD_FAILURE() << p;
}

TEST(AdvDataJson, EachSceneHasTheCountOfTheTable) {
    const auto expected = expectedScenes();
    std::map<int, int> areaSteps, areaScenes;
    int introductions = 0, before = 0, after = 0, goOn = 0, total = 0;
    for (const auto& [key, want] : expected) {
        const int got = stepsOf(key);
        if (got == -1) {
            ADD_FAILURE() << key << " is missing";
            continue;
        }
        if (want.goesOn) {
            // Here the table gives only a floor: the introduction of area 1009 is listed with 2
            // steps and must have 4 or more.
            EXPECT_GE(got, want.steps + 2) << key << " goes on by two steps or more";
            ++goOn;
        } else {
            EXPECT_EQ(got, want.steps) << key;
        }
        // The sums add the table's counts, not those found, so the extra steps of scenes that go
        // on do not move the totals.
        areaSteps[want.area] += want.steps;
        ++areaScenes[want.area];
        total += want.steps;
        if (key.rfind("area_", 0) == 0) {
            ++introductions;
        } else if (key.size() > 2 && key.compare(key.size() - 2, 2, "_e") == 0) {
            ++after;
        } else {
            ++before;
        }
    }
    for (const std::string& key : advDataJsonKeys()) {
        EXPECT_TRUE(expected.count(key)) << key << " is not in the table";
    }
    EXPECT_EQ(advDataJsonKeys().size(), 113u);
    EXPECT_EQ(expected.size(), 113u);
    EXPECT_EQ(total, 819);
    EXPECT_EQ(introductions, 25);
    EXPECT_EQ(before, 68);
    EXPECT_EQ(after, 20);
    EXPECT_EQ(goOn, 9);
    // Per kind of area, as the table sums them.
    const auto sum = [&](int from, int to, const std::map<int, int>& per) {
        int n = 0;
        for (const auto& [area, count] : per) n += area >= from && area <= to ? count : 0;
        return n;
    };
    // Areas are sorted by number alone, both ends included. The three ranges give back the totals:
    // 66 + 17 + 30 = 113 scenes and 486 + 108 + 225 = 819 steps.
    EXPECT_EQ(sum(1, 999, areaScenes), 66);
    EXPECT_EQ(sum(1, 999, areaSteps), 486);
    EXPECT_EQ(sum(1000, 1999, areaScenes), 17);
    EXPECT_EQ(sum(1000, 1999, areaSteps), 108);
    EXPECT_EQ(sum(2000, 2999, areaScenes), 30);
    EXPECT_EQ(sum(2000, 2999, areaSteps), 225);
    EXPECT_EQ(areaSteps[1], 7 + 2 + 3 + 2 + 2 + 2);
}

TEST(AdvDataJson, TheGetterLooksUpTheExactKey) {
    // The misses cover a stage without a scene, areas without an introduction, a change of case, a
    // leading zero, a trailing space, an empty key and a key that is a number.
    const struct {
        Json key;
        int steps;  // -1: nothing
    } cases[] = {
        {"area_1", 7},     {"stage_1_5_e", 2},  {"stage_1_1", -1}, {"area_1011", -1},
        {"area_2014", -1}, {"Area_1", -1},      {"area_01", -1},   {"area_1 ", -1},
        {0, -1},           {"stage_2014_1", 8}, {"", -1},
    };
    for (const auto& c : cases) {
        const auto steps = getAdvDataJson(c.key);
        EXPECT_EQ(steps ? static_cast<int>(steps->size()) : -1, c.steps) << c.key.dump();
    }
    const Json first = (*getAdvDataJson("area_1"))[0]["newimg"][0];
    EXPECT_EQ(first["name"], "bg_1");
    EXPECT_EQ(first["file"], "document/map/1/tile_1");
}

TEST(AdvDataJson, EachCallGivesItsOwnList) {
    Json a = *getAdvDataJson("area_1");
    // Copied before the edit, so the second call is compared with the text as first given.
    const Json authored = a[1]["text"];
    a[1]["text"] = "changed";
    EXPECT_EQ((*getAdvDataJson("area_1"))[1]["text"], authored);
}

}  // namespace
}  // namespace game
