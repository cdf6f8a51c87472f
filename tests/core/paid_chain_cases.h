#pragma once

// Chains of the kinds the game runs, over one player's rows: a purchase
// (gold out, a unit in, the serial last), a sale (the unit out, gold in)
// and a claim (the mail marked taken, then the diamonds), and the drivers
// that run them to their end.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/paid_chain.h"
#include "faulty_http_client.h"

namespace game::testing {

struct ChainIds {
    std::int64_t player = 0;
    std::int64_t mail = 0;
};

// Rows before any chain: gold 500, diamond 10, unitindex 7, the unit of
// serial 3 and the mail's gift not taken.
inline constexpr int kGold = 500, kDiamond = 10, kUnitIndex = 7, kSoldIndex = 3;

inline std::string unitInsert(std::int64_t player, int index, int no) {
    return "INSERT INTO `units` (`id`,`mid`,`index`,`no`,`lv`,`exp`) VALUES (NULL," +
           std::to_string(player) + "," + std::to_string(index) + "," + std::to_string(no) +
           ",1,0)";
}

inline std::string unitDelete(std::int64_t player, int index) {
    return "DELETE FROM `units` WHERE `mid`=" + std::to_string(player) +
           " AND `index`=" + std::to_string(index);
}

struct ChainCase {
    const char* name;
    PaidChain (*make)(const ChainIds&);
};

inline PaidChain buyChain(const ChainIds& ids) {
    const FieldList player{{"id", ids.player}};
    PaidChain c{"buy"};
    c.steps.push_back(
        ChainStep::save("players", player, {{"gold", kGold - 300}}, {{"gold", kGold}}));
    c.steps.push_back(ChainStep::insert("units", unitInsert(ids.player, kUnitIndex, 12),
                                        {{{"mid", ids.player}, {"index", kUnitIndex}}}));
    c.steps.push_back(ChainStep::save("players", player, {{"unitindex", kUnitIndex + 1}},
                                      {{"unitindex", kUnitIndex}}));
    return c;
}

inline PaidChain sellChain(const ChainIds& ids) {
    PaidChain c{"sell"};
    c.steps.push_back(ChainStep::remove("units", unitDelete(ids.player, kSoldIndex),
                                        {{{"mid", ids.player}, {"index", kSoldIndex}}}));
    c.steps.push_back(ChainStep::save("players", {{"id", ids.player}}, {{"gold", kGold + 60}},
                                      {{"gold", kGold}}));
    return c;
}

inline PaidChain claimChain(const ChainIds& ids) {
    PaidChain c{"claim"};
    c.steps.push_back(ChainStep::save("newsOpen", {{"mid", ids.player}, {"mailsid", ids.mail}},
                                      {{"flag", 1}}, {{"flag", 0}}));
    c.steps.push_back(ChainStep::save("players", {{"id", ids.player}}, {{"diamond", kDiamond + 5}},
                                      {{"diamond", kDiamond}}));
    return c;
}

// Runs the chain until nothing waits; true when its effect ran.
inline bool runToEnd(PaidChainRunner& runner, FaultyHttpClient& http, PaidChain chain) {
    bool done = false;
    chain.effects.push_back([&done] { done = true; });
    runner.run(std::move(chain));
    http.pump();
    return done;
}

// Resumes until nothing waits; nothing when the resume did not finish.
inline std::optional<ResumeReport> resumeToEnd(PaidChainRunner& runner, FaultyHttpClient& http) {
    std::optional<ResumeReport> out;
    runner.resume([&](const ResumeReport& r) { out = r; });
    http.pump();
    return out;
}

// Breaks the chain's write `step` with the fault, runs it, heals the layer and resumes: the
// rows then hold what an unbroken run leaves, nothing was dropped and the journal is empty.
template <class Snapshot>
void expectBrokenThenResumed(PaidChainRunner& runner, FaultyHttpClient& http,
                             const PaidChain& chain, std::size_t step, Fault fault,
                             Snapshot snapshot, const decltype(snapshot())& expected) {
    const bool confirmedByLoad =
        (fault == Fault::LostReply || fault == Fault::Unclear) && !chain.steps[step].resendSafe;
    http.breakWrite(step, fault);
    EXPECT_EQ(runToEnd(runner, http, chain), confirmedByLoad);
    http.heal();
    const auto report = resumeToEnd(runner, http);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->dropped, 0);
    EXPECT_EQ(snapshot(), expected);
    EXPECT_EQ(runner.journaled(), 0u);
}

inline const std::vector<ChainCase>& chainCases() {
    static const std::vector<ChainCase> cases = {
        {"buy", buyChain}, {"sell", sellChain}, {"claim", claimChain}};
    return cases;
}

}  // namespace game::testing
