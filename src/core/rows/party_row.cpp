/*
 * Converts parties between the comma-joined text of the database and five addressable slots.
 * partiesFromRecord reads the columns one by one through PartyRecord::data and
 * PartySlots::fromText, and join makes the text again from the slots. Parties and slots count from
 * 1 on the outside and from 0 in storage, so each accessor checks its range before subtracting
 * one.
 */
#include "core/rows/party_row.h"

#include "core/text_utils.h"
#include "platform/log.h"

namespace game {

namespace {
// These live as long as the program, so the accessors below can return a reference to them for a
// number out of range.
const std::string kEmpty;
const std::string kEmptySlot = "0";
}  // namespace

const RowDescriptor<PartyRecord>& PartyRecord::rowDescriptor() {
    using R = PartyRecord;
    static const RowDescriptor<R> d{"parties",
                                    {
                                        textColumn("id", &R::id),
                                        textColumn("data1", &R::data1),
                                        textColumn("data2", &R::data2),
                                        textColumn("data3", &R::data3),
                                    }};
    return d;
}

const std::string& PartyRecord::data(int n) const {
    switch (n) {
        case 1:
            return data1;
        case 2:
            return data2;
        case 3:
            return data3;
        default:
            return kEmpty;
    }
}

const std::string& PartySlots::slot(int n) const {
    if (n < 1 || n > kSlotCount) return kEmptySlot;
    return slots[static_cast<std::size_t>(n - 1)];
}

// The index must not contain a comma, or the joined text would split into more than five slots
// when read back.
void PartySlots::setSlot(int n, std::string index) {
    if (n < 1 || n > kSlotCount) return;
    slots[static_cast<std::size_t>(n - 1)] = std::move(index);
}

std::string PartySlots::join() const {
    std::string out;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i > 0) out += ',';
        out += slots[i];
    }
    return out;
}

PartySlots PartySlots::fromText(std::string_view text) {
    PartySlots p;
    // An unused column is a normal state, so it returns before the check that logs a warning.
    if (text.empty()) return p;
    const auto pieces = split(text, ",");
    if (pieces.size() != static_cast<std::size_t>(kSlotCount)) {
        platform::Log::get().once(platform::LogLevel::Warn, "party-text:" + std::string(text),
                                  "a party does not hold five slots: " + std::string(text));
    }
    // Stops at the shorter of the two: "4,7" becomes 4,7,0,0,0, and of seven pieces the last two
    // are dropped.
    for (std::size_t i = 0; i < p.slots.size() && i < pieces.size(); ++i) {
        // A slot left empty by a broken text counts as an empty slot.
        if (!pieces[i].empty()) p.slots[i] = pieces[i];
    }
    return p;
}

// The pointer leads into the list's own storage, so it must not outlive the list or be kept across
// an assignment to it.
const PartySlots* PartyList::party(int n) const {
    if (n < 1 || n > size()) return nullptr;
    return &parties_[static_cast<std::size_t>(n - 1)];
}

PartySlots* PartyList::party(int n) {
    if (n < 1 || n > size()) return nullptr;
    return &parties_[static_cast<std::size_t>(n - 1)];
}

PartyList partiesFromRecord(const PartyRecord& record, int partyMax) {
    std::vector<PartySlots> parties;
    // Numbers above 3 have no column and read as the empty text, so a partyMax of 5 gives two
    // empty parties at the end.
    for (int n = 1; n <= partyMax; ++n) parties.push_back(PartySlots::fromText(record.data(n)));
    return PartyList(std::move(parties));
}

// On a standing row this resets the first party and leaves `data2` and `data3` alone.
std::string defaultPartyStatement(std::int64_t aid) {
    return "INSERT INTO `parties` (`id`,`data1`) VALUES (" + std::to_string(aid) + ",'" +
           kDefaultParty + "') ON DUPLICATE KEY UPDATE `data1`='" + kDefaultParty + "'";
}

// Without the update clause a repeated call cannot overwrite a party the player has already
// arranged.
std::string newPartyStatement(std::int64_t aid) {
    return "INSERT INTO `parties` (`id`,`data1`) VALUES (" + std::to_string(aid) + ",'" +
           kDefaultParty + "')";
}

namespace arena {

std::string partyStatement(std::int64_t id) {
    return "SELECT * FROM `parties` WHERE `id`=" + std::to_string(id) + " LIMIT 1";
}

}  // namespace arena

}  // namespace game
