#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/json.h"
#include "platform/random.h"
#include "platform/tween.h"
#include "platform/types.h"

namespace platform {

class Stage;
class Group;
class ImageData;   // decoded pixels, shared by every image of one file
class TextLayout;  // lines and metrics of one text object
struct EmitterParams;

enum class DisplayKind { Group, Image, Rect, RoundedRect, Line, Text, Emitter };

enum class FilterKind { None, Exposure, Brightness, Contrast, Hue, Invert };

// One filter on an object; its parameters are tweenable as "filter.<name>".
struct Filter {
    FilterKind kind = FilterKind::None;
    double exposure = 0;   // Exposure: -10..10, 0 unchanged
    double intensity = 0;  // Brightness: -1..1, 0 unchanged
    double contrast = 1;   // Contrast: 0..4, 1 unchanged
    double angle = 0;      // Hue: degrees of rotation
};

// Four-corner distortion of an image: offsets of the corners from where they
// would be; corner 1 top-left, 2 bottom-left, 3 bottom-right, 4 top-right.
struct Distortion {
    bool enabled = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

// A 2x3 affine transform (stage = m * local).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const;
    std::optional<Affine> inverse() const;
};

// Every object of the scene graph. Objects are owned by their parent group.
// Code may keep a shared pointer to an object after it was removed: it then
// reports exists() false, no width, takes no events and draws nothing, and
// tweens and tickers on it stop without completing.
class DisplayObject : public Tweenable, public std::enable_shared_from_this<DisplayObject> {
  public:
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;
    ~DisplayObject() override;

    DisplayKind kind() const { return kind_; }
    const char* kindName() const;

    // --- transform and appearance ---
    double x = 0, y = 0;
    double xScale = 1, yScale = 1;  // negative mirrors
    double rotation = 0;            // degrees, clockwise
    double alpha = 1;               // 0-1
    bool isVisible = true;
    // Takes touches and taps even while invisible or at alpha 0.
    bool isHitTestable = false;
    // 0 = left or top edge at (x, y), 0.5 = centred (the default), 1 = right or bottom.
    // Groups ignore their anchors: their children are placed from the group's origin.
    double anchorX = 0.5, anchorY = 0.5;
    std::string name;  // for the scene dump and debugging

    // Fill colour, 0-255; on images and texts a tint.
    void setFillColor(double r, double g, double b, double a = 255) { fill = {r, g, b, a}; }
    Color fill{255, 255, 255, 255};

    Filter filter;
    void setFilter(FilterKind k) {
        filter = Filter{};
        filter.kind = k;
    }

    // --- size ---
    // Unscaled width and height of the object's own content (0 once removed).
    virtual double width() const { return 0; }
    virtual double height() const { return 0; }
    // Sets the drawn size where the kind allows it (rectangles, images).
    virtual void setSize(double w, double h) {
        (void)w;
        (void)h;
    }
    // The shown width and height: the content size times the absolute scale.
    double contentWidth() const;
    double contentHeight() const;
    // Box of the content in its own coordinates, before the transform: for
    // anchored kinds [-anchorX * w, (1 - anchorX) * w] by [-anchorY * h,
    // (1 - anchorY) * h]; for groups the union of the children's boxes; for
    // lines the box of their points. Renderers draw the content into it.
    Bounds localBounds() const;
    Bounds stageBounds() const;  // axis-aligned, on the stage

    // --- tree ---
    Group* parent() const { return parent_; }
    Stage* stage() const { return stage_; }
    bool exists() const { return !removed_; }
    bool removed() const { return removed_; }
    // Detaches from the parent and marks the object and everything below it
    // removed: their listeners and `attached` entries are dropped (`vars` stay
    // readable). Removal is final: a removed object cannot be inserted again.
    void removeSelf();
    void toFront();
    void toBack();
    // Index in the parent, from 1; 0 when detached.
    int indexInParent() const;

    Affine localTransform() const;
    Affine stageTransform() const;
    // Stage point to this object's local point (nothing when it cannot be inverted).
    std::optional<Point> stageToLocal(Point p) const;
    Point localToStage(Point p) const;

    // --- input ---
    int addTouchListener(TouchListener fn);
    int addTapListener(TapListener fn);
    void removeTouchListener(int id);
    void removeTapListener(int id);
    void clearListeners();
    bool hasTouchListeners() const { return !touchListeners_.empty(); }
    bool hasTapListeners() const { return !tapListeners_.empty(); }
    // Calls the listeners in order until one consumes; true when one did.
    bool dispatchTouch(const TouchEvent& e);
    bool dispatchTap(const TapEvent& e);

    // --- fields screens attach ---
    Json vars = Json::object();                // numbers, texts, flags
    std::map<std::string, std::any> attached;  // anything else (callbacks, handles)
    template <class T>
    T* attachedAs(const std::string& key) {
        auto it = attached.find(key);
        return it == attached.end() ? nullptr : std::any_cast<T>(&it->second);
    }

    // --- Tweenable ---
    bool tweenAlive() const override { return !removed_; }
    std::optional<double> getProperty(const std::string& name) const override;
    void setProperty(const std::string& name, double value) override;

    // Effective visibility for drawing (own flag and alpha, and the parents').
    bool shownOnStage() const;

  protected:
    DisplayObject(DisplayKind k, Stage* stage) : kind_(k), stage_(stage) {}
    virtual void onRemoved() {}

  private:
    friend class Group;
    void markRemoved();

    DisplayKind kind_;
    Stage* stage_;
    Group* parent_ = nullptr;
    bool removed_ = false;
    int nextListenerId_ = 1;
    std::vector<std::pair<int, TouchListener>> touchListeners_;
    std::vector<std::pair<int, TapListener>> tapListeners_;
};

using ObjectPtr = std::shared_ptr<DisplayObject>;
using WeakObject = std::weak_ptr<DisplayObject>;

// True when the handle still names an object on the scene graph.
template <class T>
bool alive(const std::weak_ptr<T>& w) {
    auto p = w.lock();
    return p && p->exists();
}
template <class T>
bool alive(const std::shared_ptr<T>& p) {
    return p && p->exists();
}

struct TextOptions {
    std::string text;
    std::string font = "MigMix 1P";
    double size = 14;
    double width = 0;   // 0: one line of its natural width (still split at "\n")
    double height = 0;  // 0: as tall as the lines
    enum class Align { Left, Center, Right } align = Align::Left;
};

class Image;
class Rect;
class RoundedRect;
class Line;
class Text;
class Emitter;

class Group : public DisplayObject {
  public:
    explicit Group(Stage* stage) : DisplayObject(DisplayKind::Group, stage) {}
    ~Group() override;

    int numChildren() const { return static_cast<int>(children_.size()); }
    // Child at a position counted from 1 (bottom) to numChildren() (top).
    ObjectPtr child(int index) const;
    const std::vector<ObjectPtr>& children() const { return children_; }

    // Puts the object on top of this group, taking it out of its old group
    // while keeping it alive. A group cannot go into itself or its subtree.
    void insert(const ObjectPtr& obj);
    // Puts the object at the position (from 1; past the end means on top).
    void insertAt(int index, const ObjectPtr& obj);
    // Removes every child (from the last to the first).
    void removeAll();

    double width() const override;
    double height() const override;
    // Union of the children's boxes in this group's coordinates.
    Bounds childBounds() const;

    // A bitmap mask: white shows, black hides; its centre sits at (maskX, maskY).
    bool setMask(const std::string& path, BaseDir base = BaseDir::Resource);
    void clearMask();
    std::shared_ptr<ImageData> mask() const { return mask_; }
    std::string maskPath;
    double maskX = 0, maskY = 0, maskScaleX = 1, maskScaleY = 1;

    // --- creating children (each is put on top of this group) ---
    std::shared_ptr<Group> newGroup();
    // A failed load gives an image with loaded() false and no size.
    std::shared_ptr<Image> newImage(const std::string& path, BaseDir base = BaseDir::Resource);
    // Rectangles are placed by their centre (default anchors).
    std::shared_ptr<Rect> newRect(double x, double y, double w, double h);
    std::shared_ptr<RoundedRect> newRoundedRect(double x, double y, double w, double h,
                                                double radius);
    // A line from (x1, y1) to (x2, y2); the line sits at x = y = 0, so its
    // points (and appended ones) are in this group's coordinates until moved.
    std::shared_ptr<Line> newLine(double x1, double y1, double x2, double y2);
    std::shared_ptr<Text> newText(const TextOptions& options);
    std::shared_ptr<Emitter> newEmitter(const EmitterParams& params);

    std::optional<double> getProperty(const std::string& name) const override;
    void setProperty(const std::string& name, double value) override;

  private:
    friend class DisplayObject;
    template <class T>
    std::shared_ptr<T> adopt(std::shared_ptr<T> obj);
    void detach(DisplayObject* obj);
    std::vector<ObjectPtr> children_;
    std::shared_ptr<ImageData> mask_;
};

class Image : public DisplayObject {
  public:
    Image(Stage* stage, std::string path, BaseDir base, std::shared_ptr<ImageData> data);
    bool loaded() const { return data_ != nullptr; }
    const std::string& path() const { return path_; }
    BaseDir base() const { return base_; }
    double naturalWidth() const;
    double naturalHeight() const;
    double width() const override;
    double height() const override;
    // A failed load keeps no size, whatever is set.
    void setSize(double w, double h) override;
    const std::shared_ptr<ImageData>& data() const { return data_; }

    Distortion distortion;

    std::optional<double> getProperty(const std::string& name) const override;
    void setProperty(const std::string& name, double value) override;

  private:
    std::string path_;
    BaseDir base_;
    std::shared_ptr<ImageData> data_;
    std::optional<double> w_, h_;  // drawn size when set
};

class Rect : public DisplayObject {
  public:
    Rect(Stage* stage, double w, double h, DisplayKind k = DisplayKind::Rect)
        : DisplayObject(k, stage), w_(w), h_(h) {}
    double width() const override { return exists() ? w_ : 0; }
    double height() const override { return exists() ? h_ : 0; }
    void setSize(double w, double h) override {
        w_ = w;
        h_ = h;
    }
    double strokeWidth = 0;
    Color stroke{0, 0, 0, 255};
    void setStrokeColor(double r, double g, double b, double a = 255) { stroke = {r, g, b, a}; }

  private:
    double w_, h_;
};

class RoundedRect : public Rect {
  public:
    RoundedRect(Stage* stage, double w, double h, double cornerRadius)
        : Rect(stage, w, h, DisplayKind::RoundedRect), radius(cornerRadius) {}
    double radius;
};

// A polyline in its own coordinates; (x, y) is where its origin sits. Lines
// are not anchored: their points are drawn where they are.
class Line : public DisplayObject {
  public:
    Line(Stage* stage, std::vector<Point> pts)
        : DisplayObject(DisplayKind::Line, stage), points(std::move(pts)) {}
    void append(double px, double py) { points.push_back({px, py}); }
    std::vector<Point> points;
    double strokeWidth = 1;
    void setStrokeColor(double r, double g, double b, double a = 255) { fill = {r, g, b, a}; }
    double width() const override;
    double height() const override;
};

class Text : public DisplayObject {
  public:
    Text(Stage* stage, TextOptions options);
    ~Text() override;
    const std::string& text() const { return options_.text; }
    void setText(const std::string& t);
    const TextOptions& options() const { return options_; }
    void setOptions(const TextOptions& o);
    double width() const override;
    double height() const override;
    // The laid-out lines (measured with the game font).
    const TextLayout& layout() const;

  private:
    TextOptions options_;
    mutable std::shared_ptr<TextLayout> layout_;
};

// A particle emitter; its simulation and drawing live with the particle service.
class Emitter : public DisplayObject {
  public:
    Emitter(Stage* stage, std::shared_ptr<const EmitterParams> params);
    ~Emitter() override;
    void start();
    // Stops emitting; particles already out live their life.
    void stop();
    bool emitting() const { return emitting_; }
    const EmitterParams& params() const { return *params_; }
    // Advances the simulation by one frame (called by the stage).
    void stepFrame(double dtMs);
    struct Particle;
    const std::vector<Particle>& particles() const { return particles_; }
    double width() const override { return exists() ? 1 : 0; }
    double height() const override { return exists() ? 1 : 0; }
    // The emitter's own random source (kept apart from the game's draws, so
    // effects never shift game results); newEmitter seeds it repeatably.
    void seed(std::uint64_t s) { random_.seed(s); }

  private:
    void emitOne();
    std::shared_ptr<const EmitterParams> params_;
    bool emitting_ = true;
    double emitAccumulator_ = 0, elapsedMs_ = 0;
    std::vector<Particle> particles_;
    Random random_{1};
    std::shared_ptr<std::size_t> tally_;  // the stage's count of emitters
};

}  // namespace platform
