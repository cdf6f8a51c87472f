#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/rows/row_descriptor.h"

namespace game {

// `parties`: five unit indexes joined by "," per party column.
struct PartyRecord {
    std::string id{};
    std::string data1{}, data2{}, data3{};
    // Column `data` + n (1 to 3); the empty text for any other n.
    const std::string& data(int n) const;

    static const RowDescriptor<PartyRecord>& rowDescriptor();
};

// The five slots of one party: a unit index as text, or "0" for empty.
// Slots count from 1; slot 3 is the leader.
struct PartySlots {
    static constexpr int kSlotCount = 5;
    static constexpr int kLeaderSlot = 3;

    std::array<std::string, kSlotCount> slots{"0", "0", "0", "0", "0"};

    // "0" outside 1-5.
    const std::string& slot(int n) const;
    // Ignored outside 1-5.
    void setSlot(int n, std::string index);
    std::string join() const;
    // "" gives five "0"; a text of another length is cut or filled with "0".
    static PartySlots fromText(std::string_view text);
    bool operator==(const PartySlots&) const = default;
};

// The `PARTY_MAX` parties, counted from 1.
class PartyList {
  public:
    PartyList() = default;
    explicit PartyList(std::vector<PartySlots> parties) : parties_(std::move(parties)) {}
    int size() const { return static_cast<int>(parties_.size()); }
    // Party n, or nothing outside 1..size().
    const PartySlots* party(int n) const;
    PartySlots* party(int n);

  private:
    std::vector<PartySlots> parties_;
};

// Party n of memory is column `data` + n split at ",".
PartyList partiesFromRecord(const PartyRecord& record, int partyMax);

// The party a player gets before choosing one: the first unit in the
// leader's slot, the second and third beside it.
inline constexpr const char* kDefaultParty = "0,2,1,3,0";

// The statements the game sends `parties`.

// Creates the player's parties row holding the default party (or sets it).
std::string defaultPartyStatement(std::int64_t aid);
// Creates the player's parties row holding the default party; a row standing stays as it is
// (the database refuses the statement).
std::string newPartyStatement(std::int64_t aid);

namespace arena {
// An opponent's parties row.
std::string partyStatement(std::int64_t id);
}  // namespace arena

}  // namespace game
