#pragma once

// The skill master: skill records by id, skill kinds (lists of ids) and
// trigger categories (lists of kinds), all behind one getter, plus the
// checks every rule uses to ask which skills a unit holds.
//
// Kind names kept from the game's data, though they read oddly: "...Gard" is a guard against the
// named effect (ConfineGard, PoisonGard, ...); "PortionPlus" raises the chance that a downed
// enemy leaves a potion ("portion" on the field).

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace game {

// A key of getSkillData. Keys compare by value and kind: the number 12 and
// the text "12" are different keys, and only the number selects record 12.
// Implicit, so that ids and kind names pass as keys as they are.
class SkillKey {
  public:
    SkillKey() = default;  // no key at all
    SkillKey(int id) : value_(id) {}
    SkillKey(std::string text) : value_(std::move(text)) {}
    SkillKey(std::string_view text) : value_(std::string(text)) {}
    SkillKey(const char* text) {
        if (text != nullptr) value_ = std::string(text);
    }

    bool isNone() const { return std::holds_alternative<std::monostate>(value_); }
    bool isNumber() const { return std::holds_alternative<int>(value_); }
    bool isText() const { return std::holds_alternative<std::string>(value_); }
    // The number of a number key, else 0.
    int number() const;
    // The text of a text key, else the empty text.
    const std::string& text() const;

    friend bool operator==(const SkillKey&, const SkillKey&) = default;

  private:
    std::variant<std::monostate, int, std::string> value_;
};

// One skill of the master. Optional fields are present only on the records
// that carry them; `power` and `range` read 0 where a record has none.
struct SkillRecord {
    std::string name{};
    std::string dis{};  // may hold the placeholders "par" and "name"
    // "Passive", "Attack", "Hit" or "Step"; the default record's label reads 0.
    std::string type = "0";
    double power = 0;
    int range = 0;  // skill range text number; 0 = no range
    std::optional<int> par{};
    std::optional<std::string> caseName{};  // the record's `case`
    std::optional<int> atb{};
    std::optional<std::string> angle{};
    std::optional<double> attack{};
    std::optional<int> chara{};
    std::optional<int> y{};
    std::optional<bool> pushing{};
    std::optional<int> turn{};
    std::optional<bool> other{};
    std::optional<int> per{};  // optional chance the battle honours; no record sets it

    friend bool operator==(const SkillRecord&, const SkillRecord&) = default;
};

enum class SkillDataForm { Record, SkillIds, KindNames };

// What getSkillData answers: a record, a kind's skill ids or a category's kind
// names. Only the member of `form` is filled: a list reads as the default
// record, and a record reads as an empty list.
struct SkillData {
    SkillDataForm form = SkillDataForm::Record;
    SkillRecord record;
    std::vector<int> ids;
    std::vector<std::string> kinds;

    // The answer read as a list: the ids or the kind names, each as a key.
    std::vector<SkillKey> list() const;
};

// A category name gives its kinds, a kind name its skill ids, a skill id with a
// record that record; any other key gives the default record. A new answer
// on every call.
SkillData getSkillData(const SkillKey& key);

// Whether some element of the list equals the id (by value and kind).
bool checkSkillNo(const SkillKey& id, const std::vector<SkillKey>& list);
bool checkSkillNo(const SkillKey& id, const SkillData& list);

// The skill slots 1 to 4 of a unit; an absent slot holds nullopt.
struct SkillSlots {
    std::optional<int> skill1{};
    std::optional<int> skill2{};
    std::optional<int> skill3{};
    std::optional<int> skill4{};

    std::array<std::optional<int>, 4> inOrder() const { return {skill1, skill2, skill3, skill4}; }
};

// Any record with skill slots: character records and unit parameters carry
// `skill1` and `skill2`, battle units up to `skill4`.
template <class Unit>
concept HasSkillSlots = requires(const Unit& unit) {
    unit.skill1;
};

namespace skill_slot_detail {
inline std::optional<int> slotValue(int id) {
    return id;
}
inline std::optional<int> slotValue(const std::optional<int>& id) {
    return id;
}
}  // namespace skill_slot_detail

template <HasSkillSlots Unit>
SkillSlots skillSlotsOf(const Unit& unit) {
    using skill_slot_detail::slotValue;
    SkillSlots slots;
    slots.skill1 = slotValue(unit.skill1);
    if constexpr (requires { unit.skill2; }) slots.skill2 = slotValue(unit.skill2);
    if constexpr (requires { unit.skill3; }) slots.skill3 = slotValue(unit.skill3);
    if constexpr (requires { unit.skill4; }) slots.skill4 = slotValue(unit.skill4);
    return slots;
}

// Whether any slot of the unit holds a skill of the kind. Absent slots are
// passed over.
bool checkSkillOfChara(const SkillSlots& unit, const SkillKey& kind);

template <HasSkillSlots Unit>
bool checkSkillOfChara(const Unit& unit, const SkillKey& kind) {
    return checkSkillOfChara(skillSlotsOf(unit), kind);
}

using SkillAdjCallback = std::function<void(int slot, const std::string& kind)>;

// For each kind in order, and within it each slot 1 to 4 up to the first
// absent one, calls back (slot, kind) where the slot's skill is of that kind.
void skillAdjFunc(const std::vector<std::string>& kinds, const SkillSlots& unit,
                  const SkillAdjCallback& callback);
void skillAdjFunc(const SkillData& kinds, const SkillSlots& unit, const SkillAdjCallback& callback);

template <HasSkillSlots Unit>
void skillAdjFunc(const std::vector<std::string>& kinds, const Unit& unit,
                  const SkillAdjCallback& callback) {
    skillAdjFunc(kinds, skillSlotsOf(unit), callback);
}

template <HasSkillSlots Unit>
void skillAdjFunc(const SkillData& kinds, const Unit& unit, const SkillAdjCallback& callback) {
    skillAdjFunc(kinds, skillSlotsOf(unit), callback);
}

}  // namespace game
