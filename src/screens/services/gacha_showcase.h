#pragma once

// The summon shop's showcase: the carousel that presents a summon's units one after another with
// their parameters at the maximum level, and the full lineup list with its notes.

#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "rules/gacha_data.h"

namespace game {

class View;

// Where the carousel stands: its picture's place, its height and the flights in and out.
inline constexpr double kShowcaseX = 90;
inline constexpr double kShowcaseY = 205;
inline constexpr double kShowcaseHeight = 155;
inline constexpr double kShowcaseInX = 250;
inline constexpr double kShowcaseInHeight = 300;
inline constexpr double kShowcaseOutX = -70;
inline constexpr double kShowcaseFlyMs = 2000;
inline constexpr double kShowcaseShowMs = 3000;

class GachaShowcase {
  public:
    // The carousel's pictures and details go into `group`; the magic circle is the screen's.
    GachaShowcase(View& view, std::shared_ptr<platform::Group> group,
                  std::shared_ptr<platform::Image> magicSquare);

    // Starts the carousel over the entries at entry `first` (from 0); a running one stops.
    void start(std::vector<GachaLineupEntry> entries, std::size_t first);
    // Stops the carousel and removes its pictures.
    void stop();
    // The entry on show, from 0.
    std::size_t shown() const { return index_; }

  private:
    void step(unsigned generation);
    void showDetails(unsigned generation, const GachaLineupEntry& entry);

    View& view_;
    std::shared_ptr<platform::Group> group_;
    std::shared_ptr<platform::Image> magic_;
    std::vector<GachaLineupEntry> entries_;
    std::size_t index_ = 0;
    // Each start or stop makes the steps of an earlier run do nothing.
    unsigned generation_ = 0;
    std::shared_ptr<platform::Group> picture_, details_;
};

// The lineup list over the panel, in `parent`: a veil, the title, the back button and a
// scrolling list of every entry by rarity with the six notes under it. The back button removes
// the whole list.
void drawLineupList(View& view, platform::Group& parent, const std::string& summonName,
                    const std::vector<GachaLineupEntry>& sorted);

}  // namespace game
