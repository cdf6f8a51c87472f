/*
 * Keeps one group on the stage that holds a sub-group for each kind of native view. The group is
 * built when a layer is asked for, and a service pump keeps it in front of what the game adds
 * later and removes it once its layers are empty.
 */
#include "platform/native_ui.h"
#include "platform/platform.h"

namespace platform {

NativeOverlay::NativeOverlay(Platform& platform) : platform_(platform) {
    pumpId_ = platform_.addServicePump([this] { keepOnTop(); });
}

NativeOverlay::~NativeOverlay() {
    platform_.removeServicePump(pumpId_);
    if (root_) root_->removeSelf();
}

std::shared_ptr<Group> NativeOverlay::layer(Layer which) {
    if (!alive(root_)) {
        static constexpr const char* kNames[] = {"native.webViews", "native.textFields",
                                                 "native.alerts"};
        root_ = platform_.stage().root()->newGroup();
        root_->name = "native";
        for (std::size_t i = 0; i < layers_.size(); ++i) {
            layers_[i] = root_->newGroup();
            layers_[i]->name = kNames[i];
        }
    }
    const auto& top = platform_.stage().root();
    // Children count from 1, so the child at numChildren() is the frontmost.
    if (top->child(top->numChildren()) != root_) root_->toFront();
    return layers_[static_cast<std::size_t>(which)];
}

void NativeOverlay::keepOnTop() {
    if (!root_) return;
    // Removed from outside: dropping the pointer lets layer() build a new group.
    if (!root_->exists()) {
        root_.reset();
        return;
    }
    bool empty = true;
    for (const auto& l : layers_) empty = empty && l->numChildren() == 0;
    if (empty) {
        root_->removeSelf();
        root_.reset();
        return;
    }
    const auto& top = platform_.stage().root();
    if (top->child(top->numChildren()) != root_) root_->toFront();
}

}  // namespace platform
