/*
 * Turns the decoded body of a table request into a TableRequest, or returns nullopt with the
 * reason in `error`. The whole text marks a clock request, a leading "type@" a load and a leading
 * "findCase@" a save. A load or save first has its trailing fields located from the end; where
 * that tail starts then bounds fromLeft, which reads the leading fields. Apart from the field
 * layout, just a few fixed words are checked, so table, key, limit and the like reach the caller
 * as raw text.
 */
#include "table_request.h"

#include <vector>

namespace tableserver {

namespace {

std::string marker(std::string_view name) {
    return "&" + std::string(name) + "@";
}

// The value of the field `name` whose marker starts at `at`, up to `end`.
std::string valueAt(std::string_view text, size_t at, std::string_view name,
                    size_t end = std::string_view::npos) {
    // In "&limit@10&offset@0" with `at` 0 and `end` 9, the marker is 7 long, so the 2 characters
    // from 7 on are taken: "10".
    const size_t start = at + marker(name).size();
    return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

// Reads the fields `names` from the left of `text`, the first starting at
// `pos`; each value ends where the next field's marker first appears. The
// last value runs up to `end`.
bool fromLeft(std::string_view text, size_t pos, size_t end,
              const std::vector<std::pair<std::string_view, std::string*>>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
        size_t valueEnd = end;
        if (i + 1 < names.size()) {
            valueEnd = text.find(marker(names[i + 1].first), pos);
            // A marker beyond `end` lies in the tail already split off, so the field counts as
            // missing. Fields read before that stay written; the caller must drop its request on
            // false.
            if (valueEnd == std::string_view::npos || valueEnd > end) return false;
        }
        *names[i].second = std::string(text.substr(pos, valueEnd - pos));
        if (i + 1 < names.size()) pos = valueEnd + marker(names[i + 1].first).size();
    }
    return true;
}

}  // namespace

std::optional<TableRequest> parseTableRequest(std::string_view text, std::string& error) {
    TableRequest r;
    if (text == kClockRequest) {
        r.kind = TableRequest::Kind::Clock;
        return r;
    }
    std::string findCase;
    if (text.substr(0, 5) == "type@") {
        r.kind = TableRequest::Kind::Load;
        // From the end: order, then offset, then limit.
        size_t orderAt = text.rfind(marker("order"));
        // Searching from before the marker just found enforces the order of the fields. At 0 the
        // subtraction would wrap and search the whole text. A missing marker is handed on as npos,
        // so the one test of limitAt covers all three.
        size_t offsetAt = orderAt == std::string_view::npos || orderAt == 0
                              ? std::string_view::npos
                              : text.rfind(marker("offset"), orderAt - 1);
        size_t limitAt = offsetAt == std::string_view::npos || offsetAt == 0
                             ? std::string_view::npos
                             : text.rfind(marker("limit"), offsetAt - 1);
        if (limitAt == std::string_view::npos) {
            error = "a load needs limit, offset and order";
            return std::nullopt;
        }
        r.limit = valueAt(text, limitAt, "limit", offsetAt);
        r.offset = valueAt(text, offsetAt, "offset", orderAt);
        r.order = valueAt(text, orderAt, "order");
        // The 5 skips "type@". In "type@all&findCase@load&table@t&key@a&b&limit@1..." the key
        // becomes "a&b", because the last field runs to limitAt without looking for a marker.
        if (!fromLeft(text, 5, limitAt,
                      {{"type", &r.type},
                       {"findCase", &findCase},
                       {"table", &r.table},
                       {"key", &r.key}})) {
            error = "a load needs type, findCase, table and key";
            return std::nullopt;
        }
        if (findCase != "load") {
            error = "findCase of a load must be load";
            return std::nullopt;
        }
        if (r.type != "first" && r.type != "all" && r.type != "count") {
            error = "type must be first, all or count";
            return std::nullopt;
        }
        return r;
    }
    if (text.substr(0, 9) == "findCase@") {
        r.kind = TableRequest::Kind::Save;
        size_t autoAt = text.rfind(marker("autoTime"));
        if (autoAt == std::string_view::npos) {
            error = "a save needs autoTime";
            return std::nullopt;
        }
        // The search starts at autoTime, so a "&proof@" inside `values` stays there. An empty
        // proof is still set, which differs from an absent one.
        size_t proofAt = text.find(marker(kProofField), autoAt);
        if (proofAt != std::string_view::npos) r.proof = valueAt(text, proofAt, kProofField);
        r.autoTime = valueAt(text, autoAt, "autoTime", proofAt);
        if (!fromLeft(text, 9, autoAt,
                      {{"findCase", &findCase},
                       {"table", &r.table},
                       {"key", &r.key},
                       {"values", &r.values}})) {
            error = "a save needs findCase, table, key and values";
            return std::nullopt;
        }
        if (findCase != "save") {
            error = "findCase of a save must be save";
            return std::nullopt;
        }
        if (r.autoTime != "true" && r.autoTime != "false") {
            error = "autoTime must be true or false";
            return std::nullopt;
        }
        return r;
    }
    error = "not a table request";
    return std::nullopt;
}

}  // namespace tableserver
