/*
 * Draws a stage map as rows of character cells: first its size and enemy target, then the weights,
 * then one random cell after another until the target is met. The enemy list is turned into
 * weights, whose sum is the range of the draw that picks a kind. A sum below 1 ends the work
 * early, with every cell still '0' and noKinds set.
 */
#include "screens/battle/random_map.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/random.h"
#include "screens/battle/battle_grid.h"

namespace game {
namespace {

constexpr long long kDefaultWeight = 30;

// Text is read up to its first non-digit, so "12x" gives 12. Text with no leading number, or one
// too large, gives 0, which still counts as present; only other JSON types give nullopt and let
// the caller try its next source.
std::optional<long long> weightOf(const platform::Json& v) {
    if (v.is_number()) return static_cast<long long>(v.get<double>());
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        long long n = 0;
        const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (ec == std::errc{}) return n;
        return 0;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::pair<char, long long>> enemyWeights(const platform::Json& enemyList) {
    std::vector<std::pair<char, long long>> out;
    if (!enemyList.is_object()) return out;
    for (const auto& [key, entry] : enemyList.items()) {
        if (key.size() != 1 || enemyKindOf(key[0]) == 0) continue;
        std::optional<long long> w;
        if (entry.is_object()) {
            if (entry.contains("app")) w = weightOf(entry["app"]);
            if (!w && entry.contains("par")) w = weightOf(entry["par"]);
        }
        out.emplace_back(key[0], std::max<long long>(0, w.value_or(kDefaultWeight)));
    }
    return out;
}

RandomMap drawRandomMap(platform::Random& rng, const platform::Json& enemyList) {
    RandomMap map;
    const int rows = static_cast<int>(rng.intIn(20, 30));
    map.rows.assign(rows, std::string(kGridColumns, '0'));
    const int target = static_cast<int>(rng.intIn(10, 15));
    const auto weights = enemyWeights(enemyList);
    long long total = 0;
    for (const auto& [kind, w] : weights) total += w;
    if (total < 1) {
        map.noKinds = true;
        return map;
    }
    const int firstEnemyRow = 5;
    const int lastEnemyRow = rows - 11;
    // Blocks can fill cells of the enemy rows too, so the target may be out of reach; without this
    // test the loop would then never end.
    const auto freeEnemyCell = [&] {
        for (int r = firstEnemyRow; r <= lastEnemyRow; ++r)
            if (map.rows[r - 1].find('0') != std::string::npos) return true;
        return false;
    };
    while (map.enemies < target && freeEnemyCell()) {
        const int col = static_cast<int>(rng.intIn(1, kGridColumns));
        const int row = static_cast<int>(rng.intIn(1, rows));
        char& cell = map.rows[row - 1][col - 1];
        if (rng.intIn(0, 4) == 0) {
            if (row <= rows - 5 && cell == '0') cell = 'b';
            continue;
        }
        if (row < firstEnemyRow || row > lastEnemyRow) continue;
        // With weights 30 and 10, u runs from 1 to 40: up to 30 takes the first kind, 31 to 40 the
        // second. A weight of 0 never moves the sum, so it is never picked.
        const long long u = rng.intIn(1, total);
        char kind = '1';
        long long sum = 0;
        for (const auto& [k, w] : weights) {
            sum += w;
            if (sum >= u) {
                kind = k;
                break;
            }
        }
        if (cell == '0') {
            cell = kind;
            ++map.enemies;
        }
    }
    return map;
}

}  // namespace game
