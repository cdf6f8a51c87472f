#pragma once

#include <memory>
#include <optional>

#include "core/view.h"

namespace game {

// The cut-scene of an evolution: the materials gather, the unit changes, the jingle and the
// message; then back to the evolution screen.
class ModeEvolutionPlay : public View {
  public:
    using View::View;
    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    // What play() does next, once: the materials gather, the form changes, the result shows.
    enum class Mode { Idle, Gather, Change, Result };
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        Mode mode = Mode::Gather;
        int beforeNo = 0;
        int afterNo = 0;
        // Virtual-clock moments of the scene, for who watches it: the last material's arrival,
        // the jingle and the message (0 until they happen).
        double arrivedAt = 0;
        double jingleAt = 0;
        double messageAt = 0;

        std::shared_ptr<platform::Group> group, square;
        std::shared_ptr<platform::DisplayObject> flashA, beforImg, afterImg;
        double start = 0;
    };
    std::optional<Visit> now;

    // The jingle by the rarity of the new form.
    static const char* jingleFor(int rare);

  private:
    void gather();
    void change();
    void result();
    double elapsed() const;
};

}  // namespace game
