#pragma once

// The overlay frame the score battle screen's lists share (score gifts, rank gifts, ranking):
// a veil over the stage, a fixed header and a list dragged between y 130 and 380.

#include <memory>
#include <string>
#include <utility>

#include "platform/display.h"

namespace game {

class View;

class ScoreOverlay {
  public:
    static constexpr double kListTop = 130, kListBottom = 380, kHeaderY = 90;
    static constexpr double kRowGap = 8;

    // `screen`, the screen's own drawing, is hidden while the overlay is open: under the veil
    // it would show through between the rows and bleed into their texts.
    ScoreOverlay(View& view, std::weak_ptr<platform::Group> screen)
        : view_(view), screen_(std::move(screen)) {}

    // Builds the veil, the header window, the back button (which closes the overlay and then
    // calls onBack) and an empty list into `parent`. A frame already open is closed first.
    void open(platform::Group& parent, const std::string& title, std::function<void()> onBack);
    // Removes the veil, the list, the header and the page label.
    void close();
    bool isOpen() const { return veil_ != nullptr; }

    // Empties the list and returns it to its top (the drag area and its bar come again).
    void clearList();
    // Appends `row` below the rows already there, `gap` points below the last one's bottom.
    void append(const std::shared_ptr<platform::DisplayObject>& row, double gap = kRowGap);
    // A text alone in the list.
    void showEmpty(const std::string& text);
    // The page label under the header; an empty text removes it.
    void setLabel(const std::string& text);

    platform::Group& header() { return *header_; }
    platform::Group& list() { return *list_; }

  private:
    View& view_;
    std::weak_ptr<platform::Group> screen_;
    std::shared_ptr<platform::Rect> veil_;
    std::shared_ptr<platform::Group> touch_, list_, header_, label_;
    double bottom_ = 0;
};

// One gift of a list as a row: the picture (51 points wide) at the row's left over
// "image/home/list_b.png", the text by type; a unit's token opens its card at level 1. A type
// none of "unit", "units", "gold", "diamond", "pt" shows the white stand-in (logged once).
// `rankList` picks the rank-gift list's friend-point picture.
std::shared_ptr<platform::Group> giftRow(View& view, const platform::Json& gift, bool rankList);

}  // namespace game
