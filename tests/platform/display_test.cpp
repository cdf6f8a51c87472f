/*
 * Builds small trees of display objects on a real Platform and checks what they report: bounds,
 * order, ownership, properties and loaded content. The fixture makes a Platform per test and hands
 * out its stage root, and the tests create rectangles, groups, images, lines and text under that
 * root through the factory methods of the parent group. Geometry is read back directly from the
 * objects, so no frame has to be stepped here. Several tests hold their own shared pointers to
 * removed objects, because removal from the stage and the end of an object's memory are separate
 * events that they check apart.
 */
#include "platform/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/platform.h"

namespace platform {
namespace {

class DisplayTest : public ::testing::Test {
  protected:
    // Lists child names in the order the group stores them, back to front, so a z-order test can
    // compare a whole arrangement at once.
    std::vector<std::string> names(const Group& g) {
        std::vector<std::string> out;
        for (const auto& c : g.children()) out.push_back(c->name);
        return out;
    }
    std::shared_ptr<Rect> named(const std::shared_ptr<Group>& g, std::string n) {
        auto r = g->newRect(0, 0, 10, 10);
        r->name = std::move(n);
        return r;
    }

    // The path is joined from two adjacent string literals, so TEST_SOURCE_DIR has to be defined
    // as a quoted string by the build.
    PlatformConfig config() {
        PlatformConfig c;
        c.resourceDir = TEST_SOURCE_DIR "/res";
        return c;
    }
    Platform p{config()};
    // Must stay below p: members are initialised in the order they are declared, and this one
    // calls into the finished Platform.
    std::shared_ptr<Group> root = p.stage().root();
};

// Compares with a tolerance of 1e-9, since scaling and rotation leave rounding errors that an
// exact comparison would report.
void expectBounds(const Bounds& b, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(b.xMin, x0, 1e-9);
    EXPECT_NEAR(b.yMin, y0, 1e-9);
    EXPECT_NEAR(b.xMax, x1, 1e-9);
    EXPECT_NEAR(b.yMax, y1, 1e-9);
}

// The anchor is the fraction of the size that lies left of and above (x, y). With x = 100, width
// 40 and anchorX 0.5 the left edge is 100 - 0.5 * 40 = 80 and the right edge 120; with anchorX 1
// they are 60 and 100.
TEST_F(DisplayTest, AnchorsPlaceTheBox) {
    struct Row {
        double ax, ay, x0, y0, x1, y1;
    };
    const Row rows[] = {
        {0.5, 0.5, 80, 90, 120, 110},  // centred by default
        {0, 0, 100, 100, 140, 120},    // left and top edges at (x, y)
        {1, 0, 60, 100, 100, 120},     // right edge at x
        {0, 1, 100, 80, 140, 100},     // bottom edge at y
    };
    for (const auto& r : rows) {
        auto rect = root->newRect(100, 100, 40, 20);
        rect->anchorX = r.ax;
        rect->anchorY = r.ay;
        expectBounds(rect->stageBounds(), r.x0, r.y0, r.x1, r.y1);
        rect->removeSelf();
    }
}

// The children keep their centred anchors, so they span -10 to 10 and 40 to 60 on x, which gives a
// local width of 70. The group's own anchors of 0 would shift that box if they counted. Its x of
// 10 then moves the stage box to 0 through 70.
TEST_F(DisplayTest, GroupsIgnoreAnchorsAndMeasureTheirChildren) {
    auto g = root->newGroup();
    g->anchorX = 0;
    g->anchorY = 0;
    g->x = 10;
    g->newRect(0, 0, 20, 20);
    g->newRect(50, 0, 20, 20);
    EXPECT_EQ(g->width(), 70);
    EXPECT_EQ(g->height(), 20);
    expectBounds(g->localBounds(), -10, -10, 60, 10);
    expectBounds(g->stageBounds(), 0, -10, 70, 10);
    g->xScale = 0.5;
    EXPECT_EQ(g->width(), 70);  // own content, unscaled
    EXPECT_EQ(g->contentWidth(), 35);
    g->xScale = -0.5;  // mirrored: same shown size, mirrored place
    EXPECT_EQ(g->contentWidth(), 35);
    // A negative scale swaps the edges: -10 * -0.5 + 10 = 15 becomes the right one and 60 * -0.5 +
    // 10 = -20 the left one. The minimum and maximum must be taken after the transform.
    expectBounds(g->stageBounds(), -20, -10, 15, 10);
}

TEST_F(DisplayTest, RotationIsClockwiseInDegrees) {
    auto rect = root->newRect(0, 0, 10, 2);
    rect->anchorX = 0;
    rect->anchorY = 0;
    rect->rotation = 90;
    // The y axis points down the stage, so a quarter turn clockwise carries the local point (10,
    // 0) to (0, 10).
    const Point tip = rect->localToStage({10, 0});
    EXPECT_NEAR(tip.x, 0, 1e-9);
    EXPECT_NEAR(tip.y, 10, 1e-9);
    const auto back = rect->stageToLocal(tip);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, 10, 1e-9);
    EXPECT_NEAR(back->y, 0, 1e-9);
    // A scale of zero flattens the object to a line and the transform has no inverse, so
    // stageToLocal returns no value instead of dividing by zero.
    rect->xScale = 0;
    EXPECT_FALSE(rect->stageToLocal(tip));
}

// Positions count from 1 at the back, and the last child is drawn in front. Inserting a child that
// is already in the group moves it, and the position refers to the list without it.
TEST_F(DisplayTest, ZOrderInsertAtToFrontToBack) {
    auto g = root->newGroup();
    named(g, "a");
    auto b = named(g, "b");
    auto c = named(g, "c");
    EXPECT_EQ(names(*g), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(b->indexInParent(), 2);
    b->toFront();
    EXPECT_EQ(names(*g), (std::vector<std::string>{"a", "c", "b"}));
    b->toBack();
    EXPECT_EQ(names(*g), (std::vector<std::string>{"b", "a", "c"}));
    // Taking c out of b, a, c leaves b, a, and position 2 then puts it between them.
    g->insertAt(2, c);
    EXPECT_EQ(names(*g), (std::vector<std::string>{"b", "c", "a"}));
    // A position past the end is cut to the end, so b lands in front.
    g->insertAt(99, b);
    EXPECT_EQ(names(*g), (std::vector<std::string>{"c", "a", "b"}));
    g->insertAt(1, b);
    EXPECT_EQ(names(*g), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(g->child(1), b);
    // Out-of-range lookups give null on both sides: 4 is past the three children, and 0 lies
    // before the first.
    EXPECT_EQ(g->child(4), nullptr);
    EXPECT_EQ(g->child(0), nullptr);
}

TEST_F(DisplayTest, InsertMovesToAnotherGroupKeepingItAlive) {
    auto from = root->newGroup();
    auto to = root->newGroup();
    auto unit = named(from, "unit");
    bool touched = false;
    unit->addTouchListener([&](const TouchEvent&) { return touched = true; });
    // Inserting moves the object in one step: it leaves the old parent's list but is not treated
    // as removed, so its listeners survive.
    to->insert(unit);
    EXPECT_EQ(from->numChildren(), 0);
    EXPECT_EQ(unit->parent(), to.get());
    EXPECT_TRUE(unit->exists());
    EXPECT_TRUE(unit->hasTouchListeners());
    // Nothing can go inside itself.
    unit.reset();
    // Both calls would close a loop in the tree, the first through a descendant and the second
    // directly. They are ignored, and the parent links stay as they were.
    to->insert(root);
    from->insert(from);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(from->parent(), root.get());
}

// Removing a group marks its whole subtree as gone while the test still holds shared pointers to
// it. Such handles must stay usable: sizes read as 0, and listeners and attached objects are
// dropped.
TEST_F(DisplayTest, RemovalReachesTheSubtreeAndWeakHandles) {
    auto g = root->newGroup();
    auto inner = g->newGroup();
    auto rect = inner->newRect(0, 0, 10, 10);
    rect->addTapListener([](const TapEvent&) { return true; });
    rect->vars["index"] = 3;
    rect->attached["self"] = std::weak_ptr<DisplayObject>(rect);
    WeakObject weak = rect;
    EXPECT_TRUE(alive(weak));
    g->removeSelf();
    // The weak pointer has not expired yet, since rect still owns the object. alive() therefore
    // has to look at the removed state as well as at the pointer.
    EXPECT_FALSE(alive(weak));
    EXPECT_FALSE(rect->exists());
    EXPECT_FALSE(inner->exists());
    EXPECT_EQ(rect->width(), 0);
    EXPECT_EQ(g->width(), 0);
    EXPECT_FALSE(rect->hasTapListeners());
    EXPECT_TRUE(rect->attached.empty());
    EXPECT_EQ(rect->vars["index"], 3);  // plain fields stay readable
    EXPECT_EQ(root->numChildren(), 0);
    // A removed group makes only removed objects, and cannot be put back.
    EXPECT_FALSE(g->newRect(0, 0, 1, 1)->exists());
    root->insert(g);
    EXPECT_EQ(root->numChildren(), 0);
    // Released handles expire.
    g.reset();
    inner.reset();
    rect.reset();
    // Expiry shows that nothing else kept the object, neither the old parent nor its own listener
    // or attached entry.
    EXPECT_TRUE(weak.expired());
}

TEST_F(DisplayTest, RemoveAllGoesFromLastToFirst) {
    auto g = root->newGroup();
    std::vector<std::shared_ptr<Rect>> kids;
    for (int i = 0; i < 3; ++i) kids.push_back(g->newRect(0, 0, 1, 1));
    // Empties the group without removing the group itself, which stays on the stage and can take
    // new children. The handles in kids keep the objects in memory so that their state can still
    // be asked.
    g->removeAll();
    EXPECT_EQ(g->numChildren(), 0);
    EXPECT_TRUE(g->exists());
    for (const auto& k : kids) EXPECT_FALSE(k->exists());
}

TEST_F(DisplayTest, PropertiesByName) {
    auto rect = root->newRect(1, 2, 30, 40);
    const std::pair<const char*, double> props[] = {
        {"x", 5},
        {"y", 6},
        {"xScale", -2},
        {"yScale", 3},
        {"rotation", 45},
        {"alpha", 0.25},
        {"filter.exposure", 0.5},
        {"filter.intensity", -0.3},
        {"filter.contrast", 1.5},
        {"filter.angle", 220},
        {"width", 12},
        {"height", 8},
    };
    for (const auto& [name, v] : props) {
        // Reads must give back exactly the number written, with no rounding or clamping; the
        // negative scale and the angle of 220 are there for that. An unknown name yields no value,
        // which differs from a property that holds 0.
        rect->setProperty(name, v);
        EXPECT_EQ(rect->getProperty(name), v) << name;
    }
    EXPECT_FALSE(rect->getProperty("path.x1"));
    EXPECT_FALSE(rect->getProperty("nonsense"));

    // A group has no size of its own: "width" goes through the scale.
    auto g = root->newGroup();
    g->newRect(0, 0, 100, 10);
    // The content is 100 wide, so asking for 80 sets xScale to 80 / 100 = 0.8 and leaves the
    // child's own size alone.
    g->setProperty("width", 80);
    EXPECT_NEAR(g->xScale, 0.8, 1e-12);
    EXPECT_NEAR(g->contentWidth(), 80, 1e-9);
}

// A 4 x 2 white RGBA PNG.
const unsigned char kPng4x2[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x7f,
    0xa8, 0x7d, 0x63, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0x8f, 0x06, 0x18, 0xd0, 0x05, 0x00, 0x1e, 0x20, 0x1f, 0xe1, 0x16, 0x9d, 0x85, 0x07, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST_F(DisplayTest, ImagesFromFoldersAndFailedLoads) {
    // A failed load still returns an object that is on the stage, with size 0, so callers can use
    // the result without a null check and ask loaded() when it matters.
    auto missing = root->newImage("image/no-such-file.png");
    EXPECT_FALSE(missing->loaded());
    EXPECT_EQ(missing->width(), 0);
    EXPECT_TRUE(missing->exists());

    // The folder has to be made first, because write does not create missing parents. These are
    // assertions because the checks below mean nothing without the file.
    ASSERT_TRUE(p.files().makeDir("image/document", BaseDir::Documents));
    ASSERT_TRUE(p.files().write("image/document/w.png",
                                std::string(reinterpret_cast<const char*>(kPng4x2), sizeof kPng4x2),
                                BaseDir::Documents));
    EXPECT_FALSE(root->newImage("image/document/w.png")->loaded());  // not a resource
    auto img = root->newImage("image/document/w.png", BaseDir::Documents);
    ASSERT_TRUE(img->loaded());
    EXPECT_EQ(img->naturalWidth(), 4);
    EXPECT_EQ(img->height(), 2);
    // Resizing changes the shown size and leaves the natural size of the picture. The image stays
    // centred on (0, 0), so 51 gives edges at -25.5 and 25.5.
    img->setSize(51, 51);
    EXPECT_EQ(img->width(), 51);
    EXPECT_EQ(img->naturalWidth(), 4);
    expectBounds(img->stageBounds(), -25.5, -25.5, 25.5, 25.5);
}

TEST_F(DisplayTest, LinesAreNotAnchored) {
    auto line = root->newLine(0, 0, 15, -50);
    line->append(30, 0);
    line->x = 100;
    line->y = 100;
    EXPECT_EQ(line->width(), 30);
    EXPECT_EQ(line->height(), 50);
    // The points (0, 0), (15, -50) and (30, 0) are offset from the line's position, with no shift
    // by half the size. The top is therefore 100 - 50 = 50 and the left edge exactly 100.
    expectBounds(line->stageBounds(), 100, 50, 130, 100);
}

TEST_F(DisplayTest, TextMeasuresWithTheGameFont) {
    TextOptions o;
    o.text = "Lv";
    o.size = 16;
    auto shortText = root->newText(o);
    o.text = "Lv 100 and a much longer line";
    auto longText = root->newText(o);
    // Without the font the text measures 0 and the comparisons below would fail for a reason
    // outside the code, so the test is skipped.
    if (longText->width() <= 0) GTEST_SKIP() << "game font not installed";
    EXPECT_GT(longText->width(), shortText->width());
    EXPECT_GT(shortText->height(), 0);

    o.text = "one\ntwo";
    auto twoLines = root->newText(o);
    EXPECT_EQ(twoLines->layout().lines.size(), 2u);
    EXPECT_GT(twoLines->height(), shortText->height());

    o.text = "a few words that will not fit in a narrow box";
    // The width stays set in o from here on, and it turns on wrapping; the earlier texts had no
    // box and broke at newlines only.
    o.width = 80;
    auto boxed = root->newText(o);
    EXPECT_GT(boxed->layout().lines.size(), 2u);

    // Changing the text must measure again: a kept layout would still report the long line's
    // width.
    longText->setText("Lv");
    EXPECT_DOUBLE_EQ(longText->width(), shortText->width());
    longText->removeSelf();
    EXPECT_EQ(longText->width(), 0);
}

TEST_F(DisplayTest, ShownOnStageFollowsTheParents) {
    auto g = root->newGroup();
    auto r = g->newRect(0, 0, 1, 1);
    EXPECT_TRUE(r->shownOnStage());
    g->alpha = 0;
    EXPECT_FALSE(r->shownOnStage());
    // Alpha is restored first, so that the next check fails or passes on isVisible alone.
    g->alpha = 1;
    g->isVisible = false;
    EXPECT_FALSE(r->shownOnStage());
}

}  // namespace
}  // namespace platform
