/*
 * Looks up skill data by a key that holds either text or a number. Text is tried as a category and
 * then as a kind, while a number is searched among the records. SkillData::list turns an answer
 * into plain keys, which the check functions search. skillAdjFunc does this for each kind in turn
 * and reports the matching slots through the callback.
 */
#include "rules/skill_data.h"

#include <algorithm>

#include "rules/skill_data_table.h"

namespace game {

// get_if gives null when the key holds something else, so such a key reads as 0 instead of
// throwing.
int SkillKey::number() const {
    const int* id = std::get_if<int>(&value_);
    return id != nullptr ? *id : 0;
}

const std::string& SkillKey::text() const {
    // Static because the method returns a reference, which would dangle if it named a local
    // string.
    static const std::string empty;
    const std::string* text = std::get_if<std::string>(&value_);
    return text != nullptr ? *text : empty;
}

// Any form other than these two gives an empty list, in which no key is found.
std::vector<SkillKey> SkillData::list() const {
    std::vector<SkillKey> keys;
    if (form == SkillDataForm::SkillIds) {
        keys.reserve(ids.size());
        for (int id : ids) keys.emplace_back(id);
    } else if (form == SkillDataForm::KindNames) {
        keys.reserve(kinds.size());
        for (const auto& kind : kinds) keys.emplace_back(kind);
    }
    return keys;
}

namespace {

SkillData textAnswer(const std::string& text) {
    SkillData answer;
    // Categories come first, so a text that is both a category and a kind gives kind names, not
    // ids.
    for (const auto& entry : skill_table::skillCategories()) {
        if (entry.category == text) {
            answer.form = SkillDataForm::KindNames;
            answer.kinds.assign(entry.kinds.begin(), entry.kinds.end());
            return answer;
        }
    }
    for (const auto& entry : skill_table::skillKinds()) {
        if (entry.kind == text) {
            answer.form = SkillDataForm::SkillIds;
            answer.ids = entry.ids;
            return answer;
        }
    }
    return answer;
}

SkillData numberAnswer(int id) {
    SkillData answer;
    const auto& records = skill_table::skillRecords();
    // The records must ascend by id for this search. It stops at the first id not below the one
    // wanted, so the test after it keeps a neighbouring record from being returned for an unknown
    // id.
    auto found = std::lower_bound(records.begin(), records.end(), id,
                                  [](const skill_table::SkillEntry& e, int v) { return e.id < v; });
    if (found != records.end() && found->id == id) answer.record = found->record;
    return answer;
}

}  // namespace

SkillData getSkillData(const SkillKey& key) {
    if (key.isText()) return textAnswer(key.text());
    if (key.isNumber()) return numberAnswer(key.number());
    return SkillData{};
}

bool checkSkillNo(const SkillKey& id, const std::vector<SkillKey>& list) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

bool checkSkillNo(const SkillKey& id, const SkillData& list) {
    return checkSkillNo(id, list.list());
}

bool checkSkillOfChara(const SkillSlots& unit, const SkillKey& kind) {
    const std::vector<SkillKey> ids = getSkillData(kind).list();
    for (const auto& slot : unit.inOrder()) {
        // An absent slot is passed over and later ones are still tried.
        if (slot && checkSkillNo(*slot, ids)) return true;
    }
    return false;
}

namespace {

// Goes kind by kind and through the slots within each, so a kind that fits two slots calls back
// twice, and a kind listed twice is reported twice.
void adjust(const std::vector<SkillKey>& kinds, const SkillSlots& unit,
            const SkillAdjCallback& callback) {
    const auto slots = unit.inOrder();
    for (const auto& kind : kinds) {
        const std::vector<SkillKey> ids = getSkillData(kind).list();
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // Slots end at the first absent one, unlike checkSkillOfChara.
            if (!slots[i]) break;
            // The callback counts slots from 1, so index 0 is reported as slot 1.
            if (checkSkillNo(*slots[i], ids)) callback(static_cast<int>(i) + 1, kind.text());
        }
    }
}

}  // namespace

void skillAdjFunc(const std::vector<std::string>& kinds, const SkillSlots& unit,
                  const SkillAdjCallback& callback) {
    std::vector<SkillKey> keys;
    keys.reserve(kinds.size());
    for (const auto& kind : kinds) keys.emplace_back(kind);
    adjust(keys, unit, callback);
}

void skillAdjFunc(const SkillData& kinds, const SkillSlots& unit,
                  const SkillAdjCallback& callback) {
    adjust(kinds.list(), unit, callback);
}

}  // namespace game
