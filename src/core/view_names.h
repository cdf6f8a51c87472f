#pragma once

#include <array>
#include <string_view>

namespace game::views {

// Every screen's registered name. Screens are asked for by these constants,
// never by a literal, so a typo does not compile; a name here whose screen is
// not registered is refused by the scene manager with a log line.

// Title, login and home (screens/title).
inline constexpr const char* mode_logo = "mode_logo";
inline constexpr const char* mode_title_message = "mode_title_message";
inline constexpr const char* mode_title = "mode_title";
inline constexpr const char* mode_start = "mode_start";
inline constexpr const char* mode_home = "mode_home";

// Battle (screens/battle). mode_game_skill is the battle's skill engine,
// reached by name like the screens.
inline constexpr const char* mode_game = "mode_game";
inline constexpr const char* mode_game_skill = "mode_game_skill";

// Quests, score battles, arena and results (screens/quest).
inline constexpr const char* mode_quest = "mode_quest";
inline constexpr const char* mode_quest_raid = "mode_quest_raid";
inline constexpr const char* mode_battle_front = "mode_battle_front";
inline constexpr const char* mode_result = "mode_result";

// Unit management (screens/units).
inline constexpr const char* mode_org_front = "mode_org_front";
inline constexpr const char* mode_org = "mode_org";
inline constexpr const char* mode_str = "mode_str";
inline constexpr const char* mode_over_limits = "mode_over_limits";
inline constexpr const char* mode_evolution = "mode_evolution";
inline constexpr const char* mode_evolution_play = "mode_evolution_play";
inline constexpr const char* mode_sale = "mode_sale";
inline constexpr const char* mode_summary = "mode_summary";

// Summons, shop, friends and other services (screens/services).
inline constexpr const char* mode_gacha_front = "mode_gacha_front";
inline constexpr const char* mode_gacha_play = "mode_gacha_play";
inline constexpr const char* mode_friend_front = "mode_friend_front";
inline constexpr const char* mode_friend = "mode_friend";
inline constexpr const char* mode_friend_app = "mode_friend_app";
inline constexpr const char* mode_friend_out = "mode_friend_out";
inline constexpr const char* mode_friend_search = "mode_friend_search";
inline constexpr const char* mode_etc = "mode_etc";
inline constexpr const char* mode_etc_help = "mode_etc_help";
inline constexpr const char* mode_etc_option = "mode_etc_option";
inline constexpr const char* mode_etc_name = "mode_etc_name";
inline constexpr const char* mode_etc_code = "mode_etc_code";
inline constexpr const char* mode_etc_inheriting = "mode_etc_inheriting";
inline constexpr const char* mode_etc_piece = "mode_etc_piece";

// All of them: a registered screen must carry one of these names.
inline constexpr std::array<std::string_view, 33> kAll = {
    mode_logo,
    mode_title_message,
    mode_title,
    mode_start,
    mode_home,
    mode_game,
    mode_game_skill,
    mode_quest,
    mode_quest_raid,
    mode_battle_front,
    mode_result,
    mode_org_front,
    mode_org,
    mode_str,
    mode_over_limits,
    mode_evolution,
    mode_evolution_play,
    mode_sale,
    mode_summary,
    mode_gacha_front,
    mode_gacha_play,
    mode_friend_front,
    mode_friend,
    mode_friend_app,
    mode_friend_out,
    mode_friend_search,
    mode_etc,
    mode_etc_help,
    mode_etc_option,
    mode_etc_name,
    mode_etc_code,
    mode_etc_inheriting,
    mode_etc_piece,
};

constexpr bool isKnown(std::string_view name) {
    for (auto n : kAll)
        if (n == name) return true;
    return false;
}

}  // namespace game::views
