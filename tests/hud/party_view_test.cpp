// The party strip: switching by arrows and drags with wrap-around, the slide and redraw, lock
// marks, slots naming units the player lacks, the token's tap, and the commit that saves only a
// changed party.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/kit_test_support.h"
#include "hud_world.h"
#include "rules/party_view.h"

namespace game {
namespace {

using testing::HudWorld;

TEST(PartyView, SwitchingWrapsAround) {
    struct Case {
        std::int64_t from;
        int step;
        std::int64_t want;
    };
    // With three parties, 1 - 1 = 0 becomes 3 and 3 + 1 = 4 becomes 1.
    for (const Case& c : {Case{1, -1, 3}, Case{3, 1, 1}, Case{1, 1, 2}, Case{2, -1, 1}}) {
        EXPECT_EQ(switchedPartyNo(c.from, c.step, 3), c.want) << c.from << " by " << c.step;
    }
}

TEST(PartyView, TheLastMoveBeyondFiftyPointsDecides) {
    struct Case {
        const char* name;
        std::vector<double> moves;  // x of each move; the drag starts at 160
        int want;
    };
    // A drag to the right marks -1, the previous party, and one to the left 1, the next. A move
    // within 50 points leaves the mark as it was: 220 sets -1 and 170, only 10 from the start,
    // keeps it, while 100 is 60 to the left and turns it to 1.
    const Case cases[] = {
        {"exactly 50 right", {210}, 0},
        {"51 right", {211}, -1},
        {"51 left", {109}, 1},
        {"right, then back inside", {220, 170}, -1},
        {"right, then far left", {220, 100}, 1},
    };
    for (const Case& c : cases) {
        // The mark outlasts a move, so each case needs a new drag.
        PartyDrag d;
        for (double x : c.moves) d.move(x, 160);
        EXPECT_EQ(d.mark, c.want) << c.name;
    }
}

constexpr double kStripY = 300;

class PartyStrip : public ::testing::Test {
  protected:
    void SetUp() override {
        w.localPlayer(6, 25, 0);
        w.state().AID = 77;
        MasterRecord& m = *w.state().MASTERS;
        m.partyno = 1;
        // No party here leads to character 13: party 1 has unit 1 (character 11) in its leader
        // slot, party 2 unit 5 (character 15), and party 3 a unit not owned. A 13 after a commit
        // therefore means the leader was left alone.
        m.leaderno = 13;
        m.leaderlv = 1;
        for (int i = 1; i <= 5; ++i) {
            UnitRecord u;
            u.index = i;
            u.no = i + 10;
            u.lv = i * 2;
            w.state().UNITS[std::to_string(i)] = u;
        }
        // Each text lists five slots by unit index, 0 for an empty one; the third is the leader's.
        // Units, parties and locks must all be in place before partyView draws the strip.
        w.state().PARTY =
            PartyList({PartySlots::fromText("0,2,1,3,0"), PartySlots::fromText("4,0,5,0,0"),
                       PartySlots::fromText("0,0,99,0,1")});
        w.game().files.dataSaveSys("lock", R"({"2": true})");
        strip = w.gm().camera()->newGroup();
        commit = partyView(w.screen(), kStripY, strip, w.gm().status_view(), 1);
    }

    // The indexes of the units drawn now, in drawing order. The group is looked up on each call,
    // because a switch redraws the strip; without a group the list is empty.
    std::vector<std::string> tokens() {
        std::vector<std::string> out;
        auto* g = strip->attachedAs<std::shared_ptr<platform::Group>>("g");
        if (!g) return out;
        for (const auto& c : (*g)->children())
            if (c->name.rfind("party_", 0) == 0) out.push_back(c->name.substr(6));
        return out;
    }
    void drag(double from, double to) {
        auto& stage = w.p().stage();
        stage.fingerDown(1, from, kStripY + 30);
        // The first move goes only halfway: from 100 to 200 it is exactly 50 and marks nothing,
        // and the second decides.
        stage.fingerMove(1, (from + to) / 2, kStripY + 30);
        stage.fingerMove(1, to, kStripY + 30);
        stage.fingerUp(1, to, kStripY + 30);
        w.frames(12);  // the 100 ms slide, then the redraw
    }
    // Every request sent so far that names the masters table, so the count grows through a test
    // and is not reset by a commit.
    std::vector<std::string> saves() {
        std::vector<std::string> out;
        for (const auto& s : w.fake().sent())
            if (s.body.find("masters") != std::string::npos) out.push_back(s.body);
        return out;
    }

    HudWorld w;
    std::shared_ptr<platform::Group> strip;
    PartyCommit commit;
};

TEST_F(PartyStrip, DrawsThePartyInUseWithItsLockMarks) {
    EXPECT_EQ(tokens(), (std::vector<std::string>{"2", "1", "3"}));
    EXPECT_EQ(testing::imagesWithPath(strip, "image/home/piece_non.png").size(), 2u);
    EXPECT_EQ(testing::imagesWithPath(strip, "image/ui/key_s.png").size(), 1u);
    auto* g = strip->attachedAs<std::shared_ptr<platform::Group>>("g");
    ASSERT_TRUE(g);
    for (const auto& c : (*g)->children()) {
        if (c->name == "party_1") {
            // Both places fit 320 * slot / 6: the leader's slot 3 is at 160, slot 2 at 106.67.
            EXPECT_DOUBLE_EQ(c->x, 160);
        }
        if (c->name == "party_2") {
            EXPECT_DOUBLE_EQ(c->x, 160.0 * 2 / 3);
        }
    }
}

TEST_F(PartyStrip, DragsSwitchBeyondFiftyPointsAndSlideBeforeTheRedraw) {
    drag(200, 150);  // exactly 50: nothing
    EXPECT_EQ(w.state().MASTERS->partyno, 1);
    // Done by hand because drag() runs 12 frames, past the end of the slide. The party number
    // changes on release, while the old tokens stay until the slide is over: 9 frames are 150 ms
    // against its 100 ms.
    auto& stage = w.p().stage();
    stage.fingerDown(1, 200, kStripY + 30);
    stage.fingerMove(1, 120, kStripY + 30);
    stage.fingerUp(1, 120, kStripY + 30);
    w.frames(1);
    EXPECT_EQ(w.state().MASTERS->partyno, 2);
    EXPECT_EQ(tokens(), (std::vector<std::string>{"2", "1", "3"})) << "still sliding";
    w.frames(8);
    EXPECT_EQ(tokens(), (std::vector<std::string>{"4", "5"}));
    drag(100, 200);  // to the right: the previous party
    EXPECT_EQ(w.state().MASTERS->partyno, 1);
    drag(100, 200);  // wraps to the last
    EXPECT_EQ(w.state().MASTERS->partyno, 3);
    // Unit 99 is not the player's: shown as an empty slot.
    EXPECT_EQ(tokens(), (std::vector<std::string>{"1"}));
    // Three empty slots and the one naming unit 99.
    EXPECT_EQ(testing::imagesWithPath(strip, "image/home/piece_non.png").size(), 4u);
}

TEST_F(PartyStrip, ArrowsSwitchWithWrapAround) {
    // Each tap runs 10 frames, about 167 ms, so the slide has ended before the next one.
    w.tap(15, kStripY);
    EXPECT_EQ(w.state().MASTERS->partyno, 3);
    w.tap(305, kStripY);
    EXPECT_EQ(w.state().MASTERS->partyno, 1);
}

TEST_F(PartyStrip, ATokensTapOpensItsStatusCard) {
    EXPECT_TRUE(
        testing::imagesWithPath(w.gm().status_view(), "image/home/status_back.png").empty());
    // The middle token is unit 1's. A press without a move opens the card and leaves the party as
    // it is.
    w.tap(160, kStripY);
    w.frames(2);
    EXPECT_FALSE(
        testing::imagesWithPath(w.gm().status_view(), "image/home/status_back.png").empty());
    EXPECT_EQ(w.state().MASTERS->partyno, 1);
}

TEST_F(PartyStrip, TheCommitSavesOnlyAChangedParty) {
    w.tap(305, kStripY);
    w.tap(15, kStripY);
    commit();
    w.frames(2);
    EXPECT_TRUE(saves().empty()) << "back on the party shown first";

    w.tap(305, kStripY);  // party 2, unit 5 as leader
    commit();
    w.frames(2);
    ASSERT_EQ(saves().size(), 1u);
    const std::string body = saves()[0];
    // The body is URL-encoded, %3D for = and %3B for ;, so this reads
    // partyno=2;leaderno=15;leaderlv=10: unit 5 is character 15 at level 10.
    EXPECT_NE(body.find("partyno%3D2%3Bleaderno%3D15%3Bleaderlv%3D10"), std::string::npos) << body;
    // No reply is queued, so the local row takes the new leader without waiting for the server.
    EXPECT_EQ(w.state().MASTERS->leaderno, 15);
    EXPECT_FALSE(w.game().ui.partynoOld);
    commit();
    w.frames(2);
    EXPECT_EQ(saves().size(), 1u) << "nothing changed since the save";
}

TEST_F(PartyStrip, ALeaderSlotNamingNoOwnedUnitKeepsTheLeader) {
    w.tap(15, kStripY);  // party 3: slot 3 names unit 99
    commit();
    w.frames(2);
    // The party number is still saved, as it went from 1 to 3; only the leader stays.
    ASSERT_EQ(saves().size(), 1u);
    EXPECT_EQ(w.state().MASTERS->leaderno, 13);
    EXPECT_EQ(w.state().MASTERS->partyno, 3);
}

TEST_F(PartyStrip, ATransportErrorOfTheCommitEndsInTheNetworkAlert) {
    // Queued before the commit sends: one failure for the first try and one for each resend.
    for (int i = 0; i <= RemoteTableProtocol::kMaxResends; ++i) w.fake().queueFailure();
    w.tap(305, kStripY);
    commit();
    w.frames(10);
    EXPECT_TRUE(w.game().ui.ALERT.any());
}

}  // namespace
}  // namespace game
