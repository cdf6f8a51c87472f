#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"

namespace platform {

// Lines of one laid-out text, measured with the game font.
class TextLayout {
  public:
    struct LineOut {
        std::string text;
        double width = 0;  // points
        double x = 0;      // left edge inside the box, after alignment
        double y = 0;      // top edge inside the box
    };
    std::vector<LineOut> lines;
    double width = 0;       // the box width, or the widest line for one-line texts
    double height = 0;      // the box height, or the lines' total height
    double lineHeight = 0;  // points from one line to the next
    double ascent = 0;
    double fontSize = 0;
};

// Text measuring and layout with SDL2_ttf and the game's font (MigMix 1P).
// Every font name the game uses maps to that font, so layout is the same
// headless and on screen.
class Fonts {
  public:
    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Lays out a text: split at "\n"; with a box width, also wrapped at the
    // width (at spaces where it can, else between characters).
    std::shared_ptr<TextLayout> layout(const TextOptions& options);
    // Width in points of one line of text.
    double measure(const std::string& text, double size);
    // The font file in use (for renderers); empty when none was found.
    const std::string& fontPath() const { return path_; }
    // An SDL_ttf font at a pixel size (for renderers); opened once, kept.
    void* font(int pixelSize);

  private:
    std::string path_;
    std::map<int, void*> fonts_;
    bool ttfStarted_ = false;  // this object holds one start of SDL_ttf
};

}  // namespace platform
