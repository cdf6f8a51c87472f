#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/view.h"
#include "core/view_names.h"
#include "platform/platform.h"

namespace game {

// Help: the categories, a category's topics, and each topic's page in a message window.
class ModeEtcHelp : public View {
  public:
    static constexpr const char* kName = views::mode_etc_help;
    static constexpr double kListTop = 100;     // Ty
    static constexpr double kListBottom = 420;  // Ey
    static constexpr double kLabelWidth = 200;
    static constexpr double kTextWidth = 230;

    explicit ModeEtcHelp(Game& g) : View(g) {}

    void init(const Post& post) override;
    void play(const platform::FrameEvent& e) override;
    void final() override;

    // The centre y of row k (from 1) in the list layer, for rows shown h points high.
    static double rowY(int k, double h) { return k * h - h / 2 + 5 * k; }
    // The page text a topic shows: "【" + title + "】" + line feed + body.
    static std::string pageText(const platform::Json& page);

    const std::shared_ptr<platform::Group>& scrollGroup() const {
        return visitOrEmpty(now_).scrollGroup;
    }
    const std::vector<int>& list() const { return visitOrEmpty(now_).list; }

  private:
    struct RowLook {
        std::string label;
        std::function<void()> onTap;
    };
    void buildList(const std::vector<RowLook>& rows);
    void buildCategories();
    void buildTopics();
    void openTopic(int id);
    void openSupport();

  public:
    // What play() builds next: the categories, a category's topics, or nothing.
    enum class Step { Idle, Categories, Topics };
    Step step() const { return visitOrEmpty(now_).step; }

  private:
    // This visit's fields: made by init, dropped by final.
    struct Visit {
        Step step = Step::Categories;
        std::vector<int> list;
        std::shared_ptr<platform::Group> gameGroup;
        std::shared_ptr<platform::Group> bgGroup;
        std::shared_ptr<platform::Group> touchGroup;
        std::shared_ptr<platform::Group> scrollGroup;
        std::shared_ptr<platform::Group> popGroup;
        std::shared_ptr<platform::Group> topViewGroup;
        std::shared_ptr<platform::Group> topViewBGroup;
    };
    std::optional<Visit> now_;
};

}  // namespace game
