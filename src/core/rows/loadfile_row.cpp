/*
 * Builds the query for asset files newer than a given time.
 */
#include "core/rows/loadfile_row.h"

namespace game {

// The flag picks the form, not the number of tags: {4} with list set gives "tag IN(4)". Without
// it, tags after the first are ignored.
std::string loadfilesStatement(const std::vector<int>& tags, bool list, std::int64_t since) {
    std::string cond;
    if (list) {
        cond = "tag IN(";
        for (std::size_t i = 0; i < tags.size(); ++i)
            cond += (i ? "," : "") + std::to_string(tags[i]);
        cond += ")";
    } else {
        cond = "tag=" + std::to_string(tags.empty() ? 0 : tags[0]);
    }
    return "SELECT * FROM `loadfiles` WHERE " + cond + " AND modified > " + std::to_string(since) +
           " LIMIT 0 , 9999;";
}

}  // namespace game
