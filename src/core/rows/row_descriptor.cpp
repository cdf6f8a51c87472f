/*
 * Turns the loosely typed JSON values of server rows into texts and numbers, and logs the ones
 * that do not fit. The templates in the header walk a record's descriptor and call these readers
 * column by column. The key readers look a value up first and then apply the same rules, so a
 * column reads alike by either way. Reading falls back to a default, while the whole-number check
 * is strict and lets a caller refuse the row.
 */
#include "core/rows/row_descriptor.h"

#include <cmath>

#include "platform/log.h"

namespace game {

using platform::Json;

std::string rowText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number()) return platform::numberToText(value.get<double>());
    return platform::dumpJson(value);
}

std::optional<double> rowNumber(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return platform::textToNumber(value.get<std::string>());
    return std::nullopt;
}

std::optional<std::int64_t> rowWhole(const Json& value) {
    const auto n = rowNumber(value);
    // Written as a negated <= so that NaN, which fails every comparison, is refused along with
    // numbers too large for the cast.
    if (!n || !(std::abs(*n) <= 9.0e18)) return std::nullopt;
    // The cast cuts toward zero: -3.7 gives -3.
    return static_cast<std::int64_t>(*n);
}

namespace {

// The pointer leads into obj and is good only while obj stands unchanged. A key holding null gives
// a pointer to that null, not nullptr.
const Json* valueAt(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

}  // namespace

std::string keyText(const Json& obj, std::string_view key) {
    const Json* v = valueAt(obj, key);
    return v ? rowText(*v) : std::string();
}

std::optional<double> keyNumber(const Json& obj, std::string_view key) {
    const Json* v = valueAt(obj, key);
    return v ? rowNumber(*v) : std::nullopt;
}

std::optional<std::int64_t> keyWhole(const Json& obj, std::string_view key) {
    const Json* v = valueAt(obj, key);
    return v ? rowWhole(*v) : std::nullopt;
}

std::int64_t rowInteger(const Json* value, std::string_view table, std::string_view column,
                        std::int64_t fallback) {
    // Missing and null are ordinary and fall back silently; only a value that is present but
    // unreadable is logged.
    if (!value || value->is_null()) return fallback;
    const auto n = rowNumber(*value);
    // Past 9e18 the cast to 64 bits would be undefined.
    if (!n || !(std::abs(*n) <= 9.0e18)) {
        const std::string name = std::string(table) + "." + std::string(column);
        platform::Log::get().once(platform::LogLevel::Warn, "row-number:" + name,
                                  "a " + std::string(table) + " row holds a " +
                                      std::string(column) + " that is not a number");
        return fallback;
    }
    return static_cast<std::int64_t>(std::trunc(*n));
}

bool isWholeNumberValue(const Json& value) {
    // A JSON 12.0 is stored as a floating number and does not pass here.
    if (value.is_number_integer()) return true;
    if (!value.is_string()) return false;
    std::string_view text = value.get_ref<const std::string&>();
    // One minus at most is taken off: "-" leaves nothing and fails below, and "--3" fails on its
    // second sign.
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    // 18 digits stay inside 64 bits.
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

void logRowFault(std::string_view table, const std::string& why) {
    // The reason is part of the key, so a different fault in the same table still gets its own log
    // line.
    platform::Log::get().once(
        platform::LogLevel::Warn, "row-fault:" + std::string(table) + ":" + why,
        "a reply was not the " + std::string(table) + " row asked for (" + why + ")");
}

std::optional<Json> rowObject(const Json& value) {
    if (value.is_object()) return value;
    if (!value.is_string() || value.get<std::string>().empty()) return std::nullopt;
    auto parsed = platform::parseJson(value.get<std::string>());
    if (parsed && parsed->is_object()) return parsed;
    return std::nullopt;
}

void readTextColumn(std::string& member, const Json* value, std::string_view fallback) {
    // The member is assigned in either case, so no earlier content survives. An empty text that
    // arrived stays empty and does not become the fallback.
    member = value && !value->is_null() ? rowText(*value) : std::string(fallback);
}

Json textColumnJson(const std::string& member) {
    return member;
}

FieldValue textColumnValue(const std::string& member) {
    return member;
}

void logUnsavableColumn(std::string_view table, std::string_view column) {
    const std::string name = std::string(table) + "." + std::string(column);
    platform::Log::get().once(platform::LogLevel::Error, "row-save:" + name,
                              "a save of " + std::string(table) + " names the column " +
                                  std::string(column) + ", which its record cannot write");
}

}  // namespace game
