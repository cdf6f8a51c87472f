/*
 * Translates map points into grid cells and scroll positions, and mends a stage's map text into
 * rows that can be indexed without further checks. The functions keep no state between calls.
 * Repairs are not logged here but collected in the result's fixes, so the caller decides what to
 * report.
 */
#include "screens/battle/battle_grid.h"

#include <algorithm>

#include "platform/log.h"

namespace game {

CellPos calcXY(double x, double y) {
    return {static_cast<int>(std::ceil((x - kGridLeft) / kGrid)),
            static_cast<int>(std::ceil(y / kGrid))};
}

CellPos posXY(double x, double y, int rows) {
    CellPos c = calcXY(x, y);
    c.col = std::clamp(c.col, 1, kGridColumns);
    // With no rows the upper bound is raised to 1, because std::clamp needs its low bound not to
    // exceed the high one.
    c.row = std::clamp(c.row, 1, std::max(rows, 1));
    return c;
}

// For bottomLine 10 the row ends at 510, so the layer moves to -30 and that edge lands on 480.
double mapScrollY(int bottomLine) {
    return -(bottomLine * kGrid - 480);
}

const char* describeMapFix(MapTextFix fix) {
    switch (fix) {
        case MapTextFix::ShortLine:
            return "a short line padded with 0";
        case MapTextFix::LongLine:
            return "a long line cut at six cells";
        case MapTextFix::EmptyLine:
            return "an empty line read as a row of 0";
        case MapTextFix::BossOffGrid:
            return "a boss mark in column 6 or row 1 read as 0";
    }
    return "";
}

std::string NormalisedMap::text() const {
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) out += '\n';
        out += rows[i];
    }
    return out;
}

NormalisedMap normaliseMapText(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone one stays and counts as a cell.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain += text[i];
    }
    // Just one line end is removed: "123456\n\n" still gives a second row, read as "000000".
    if (!plain.empty() && plain.back() == '\n') plain.pop_back();

    NormalisedMap out;
    if (plain.empty()) return out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = plain.find('\n', start);
        std::string line =
            plain.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.empty()) {
            out.fixes.insert(MapTextFix::EmptyLine);
            line.assign(kGridColumns, '0');
        } else if (line.size() < kGridColumns) {
            out.fixes.insert(MapTextFix::ShortLine);
            line.resize(kGridColumns, '0');
        } else if (line.size() > kGridColumns) {
            out.fixes.insert(MapTextFix::LongLine);
            line.resize(kGridColumns);
        }
        out.rows.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Runs after the padding and cutting, so columns 0 to 5 exist in each row. A boss mark is the
    // lower-left cell of its body, which therefore needs a column to the right and a row above.
    for (std::size_t r = 0; r < out.rows.size(); ++r) {
        for (std::size_t c = 0; c < kGridColumns; ++c) {
            if (out.rows[r][c] == 'B' && (r == 0 || c == kGridColumns - 1)) {
                out.rows[r][c] = '0';
                out.fixes.insert(MapTextFix::BossOffGrid);
            }
        }
    }
    return out;
}

int enemyKindOf(char c) {
    return c >= '1' && c <= '9' ? c - '0' : 0;
}

platform::Json readBossList(std::string_view text) {
    platform::Json bossChara = platform::parseJsonValue(text);
    if (bossChara.is_discarded() || !bossChara.is_array()) {
        // An empty text gives an empty list silently; other text that is not a list is logged
        // first.
        if (!text.empty()) platform::logWarn("battle: the boss list is not a JSON list");
        bossChara = platform::Json::array();
    }
    return bossChara;
}

}  // namespace game
