#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/rows/mail_row.h"
#include "core/rows/row_descriptor.h"

namespace game {

// `masters`: the public profile.
struct MasterRecord {
    std::string id{};
    std::string name{};
    std::int64_t lv = 1;
    std::int64_t partyno = 1;
    std::int64_t leaderno = 13;
    std::int64_t leaderlv = 0;
    std::int64_t class_ = 1;  // the column `class`
    std::int64_t modified = 0;
    std::int64_t created = 0;

    static const RowDescriptor<MasterRecord>& rowDescriptor();
};

// The statements the game sends `masters`.

// One player's name.
std::string masterNameStatement(std::int64_t id);
// The names of the writers above 0 of the player's own mails, once each;
// nothing when there is none.
std::optional<std::string> writerNamesStatement(const std::vector<MailRecord>& mails);
// The quest's helper candidates: recent players of level 2 and above but the player, joined
// with the friends that the helper log does not hold.
std::string helperStatement(std::int64_t now, std::int64_t aid,
                            const std::vector<std::int64_t>& friends,
                            const std::map<std::string, bool>& helperLog);
// The profiles of the ranking's players.
std::string profilesStatement(const std::vector<std::int64_t>& ids);

namespace arena {

inline constexpr std::int64_t kMinOpponentLevel = 5;
// Below this class the opponents' level is bounded by 9 + the class.
inline constexpr std::int64_t kBoundedBelowClass = 5;
inline constexpr int kCandidateRows = 10;

// Who may be met: the class, the player's own account and the opponents of the streak.
struct OpponentQuery {
    std::int64_t arenaClass = 1;
    std::int64_t aid = 0;
    std::vector<std::int64_t> excluded;
};
// The largest id among the candidates (one column, one row at most).
std::string candidateTopStatement(const OpponentQuery& query);
// Up to ten candidates from the pivot on, by ascending id.
std::string opponentStatement(const OpponentQuery& query, std::int64_t pivot);

}  // namespace arena

}  // namespace game
