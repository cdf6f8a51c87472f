// Every paid chain of the game, sent by the game's own HTTP client through relays that lose
// replies on their way back from the reference server (which has applied the request): each
// write's reply lost once, and every reply lost. After the next start's resume the player's
// rows are those of one success, and no insert reached the server twice.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/game.h"
#include "core/paid_chain.h"
#include "live_game.h"
#include "live_server.h"
#include "relay_servers.h"
#include "rules/gifts.h"
#include "rules/stamina_refill.h"
#include "rules/store_purchase.h"
#include "rules/summon_rules.h"
#include "rules/unit_collection.h"
#include "screens/battle/defeat.h"
#include "screens/quest/arena_rules.h"
#include "screens/quest/raid_refresh.h"
#include "screens/services/shard_exchange.h"
#include "screens/units/mode_evolution.h"
#include "screens/units/mode_over_limits.h"
#include "screens/units/mode_sale.h"
#include "screens/units/mode_str.h"
#include "support/loopback_relay.h"
#include "support/temp_dir.h"

namespace game {
namespace {

using tableserver::Param;
using tableserver::testing::deviceOf;
using tableserver::testing::freshAccount;
using tableserver::testing::freshId;
using tableserver::testing::kMain;
using tableserver::testing::kSub;
using tableserver::testing::kSubex;
using tableserver::testing::LiveServer;
using testsupport::LoopbackRelay;

// These balances go into the server rows in Player's constructor and into memory in Player::load,
// so both sides of a chain start from the same figures. kUnitIndex is 5 because the player already
// owns units 1 to 4, so the first unit drawn takes index 5.
constexpr std::int64_t kGold = 50'000, kDiamond = 5'000, kPt = 500, kPiece = 300, kUnitIndex = 5,
                       kNow = 1'800'000'000;
// The name is joined into the SQL that inserts, reads and deletes the player's raid row and is
// also handed to raidRefreshChain, so the chain changes the same row that rows() compares.
constexpr const char* kRaidTable = "raidScore1";
// The offer in Player::load and the transaction in the store purchase chain share this identifier,
// which is what ties the purchase to its offer.
constexpr const char* kProduct = "com.example.tactics.diamond01";

// The word must be given in upper case, since only the text is folded. Text that ends before the
// word does is no match, and what follows the word is not looked at. The cast keeps bytes above
// 127 valid as an argument to toupper.
bool startsWithWord(const std::string& text, std::size_t at, const char* word) {
    for (std::size_t i = 0; word[i]; ++i)
        if (at + i >= text.size() ||
            std::toupper(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    return true;
}

// A save, or an SQL statement that changes rows.
bool isWrite(const std::string& body) {
    // The body is form-encoded, so the @ of the field name arrives as %40. The prefix "sql=" is
    // four characters long, which is why the verb is looked for at offset 4.
    if (body.rfind("findCase%40save", 0) == 0) return true;
    if (body.rfind("sql=", 0) != 0) return false;
    for (const char* verb : {"INSERT", "UPDATE", "DELETE", "REPLACE"})
        if (startsWithWord(body, 4, verb)) return true;
    return false;
}

// The goods of a chain: a unit insert is sent once, and again only once a load has shown it
// missing. (The protocol resends other writes, which leave the same rows when sent twice.)
bool isUnitInsert(const std::string& body) {
    // The match is literal, down to the case, the spaces and the backticks. An insert worded in
    // another way would slip past the once-only check and the rules that hold an insert back.
    return body.rfind("sql=INSERT INTO `units`", 0) == 0;
}

// What happens to the replies while the chain runs.
struct Plan {
    enum class Kind { None, LoseOnce, LoseAll };
    Kind kind = Kind::None;
    // Counted from 0 here but from 1 in name(), so write 0 is reported as "reply of write 1 lost
    // once".
    std::size_t write = 0;  // LoseOnce: the write (from 0, by first sending) whose reply goes

    std::string name() const {
        if (kind == Kind::None) return "no fault";
        if (kind == Kind::LoseAll) return "every reply lost";
        return "reply of write " + std::to_string(write + 1) + " lost once";
    }
};

// The three servers' relays following a plan.
class Relays {
  public:
    explicit Relays(LiveServer& live) : servers_(live) {}

    Setting setting() const { return servers_.setting(); }

    // Each call starts a new count of writes. The state is shared by the copies of the rule on all
    // three relays, so a write's number runs across the servers and only one reply is lost in
    // total. What the relays have already seen is kept.
    void follow(const Plan& plan) {
        auto state = std::make_shared<PlanState>();
        state->plan = plan;
        servers_.setRule([state](const LoopbackRelay::Request& r) {
            // Finding the body, adding it and setting the lost flag have to be one step, or two
            // requests arriving together could take the same number.
            std::lock_guard lock(state->mutex);
            // This comes before the test for writes, so the replies to loads are lost as well.
            if (state->plan.kind == Plan::Kind::LoseAll) return LoopbackRelay::Fate::lose();
            if (state->plan.kind == Plan::Kind::None || !isWrite(r.body))
                return LoopbackRelay::Fate::pass();
            // A write is known by its whole body, so a resend keeps the number of its first
            // sending. With plan.write 1 and the bodies A, B, B: A is 0 and passes, B is 1 and
            // loses its reply, and the second B is 1 again but passes because lost is set.
            std::size_t index = 0;
            while (index < state->writes.size() && state->writes[index] != r.body) ++index;
            if (index == state->writes.size()) state->writes.push_back(r.body);
            if (index == state->plan.write && !state->lost) {
                state->lost = true;
                return LoopbackRelay::Fate::lose();
            }
            return LoopbackRelay::Fate::pass();
        });
    }
    // A rule of the test's own instead of a plan.
    void setRule(const LoopbackRelay::Rule& rule) { servers_.setRule(rule); }

    // The distinct writes in the order first sent, and how often the servers got each.
    std::vector<std::pair<std::string, std::size_t>> writes() const {
        // The relays' records are joined main first, then sub, then subex, so the order holds
        // within one server. The plans need only the number of entries. The records cover both
        // starts of play(), since nothing clears them in between.
        std::vector<std::pair<std::string, std::size_t>> out;
        for (const auto& s : servers_.seen()) {
            if (!isWrite(s.request.body)) continue;
            auto it = std::find_if(out.begin(), out.end(),
                                   [&](const auto& w) { return w.first == s.request.body; });
            // A new body starts at 0, so a write that was answered without being sent on is still
            // listed, with a count that shows the server did not get it.
            if (it == out.end()) it = out.insert(out.end(), {s.request.body, 0});
            if (s.fate.forward) ++it->second;
        }
        return out;
    }

    bool listening() const { return servers_.listening(); }

  private:
    // Lives as long as some relay still holds the rule made from it, even after follow() has
    // returned.
    struct PlanState {
        std::mutex mutex;
        Plan plan;
        std::vector<std::string> writes;
        bool lost = false;
    };
    testing::RelayServers servers_;
};

// One player's rows on the server, removed when it goes.
class Player {
  public:
    explicit Player(LiveServer& live) : live_(live), aid(freshAccount()), mail(freshId()) {
        // Every row below is keyed by this fresh account, so one player's chains do not disturb
        // the rows of another.
        const Param me = Param::ofInteger(aid);
        live_.db(kMain,
                 "INSERT INTO `masters` (`id`,`name`,`lv`,`partyno`,`leaderno`,`leaderlv`) "
                 "VALUES (?,?,1,1,13,1)",
                 {me, Param::ofText("中継" + std::to_string(aid))});
        live_.db(
            kMain,
            "INSERT INTO `players` (`id`,`gold`,`diamond`,`pt`,`piece`,`piecetotal`,`power`,"
            "`unit`,`unitindex`) VALUES (?,?,?,?,?,?,1,50,?)",
            {me, Param::ofInteger(kGold), Param::ofInteger(kDiamond), Param::ofInteger(kPt),
             Param::ofInteger(kPiece), Param::ofInteger(kPiece), Param::ofInteger(kUnitIndex)});
        // The units come from the same function that load() uses, so the server and the game's
        // memory cannot drift apart.
        for (const UnitRecord& u : units())
            live_.db(kMain,
                     "INSERT INTO `units` (`mid`,`index`,`no`,`lv`,`limit`) VALUES (?,?,?,?,?)",
                     {me, Param::ofInteger(u.index), Param::ofInteger(u.no), Param::ofInteger(u.lv),
                      Param::ofInteger(u.limit)});
        live_.db(kMain, "INSERT INTO `parties` (`id`,`data1`) VALUES (?,'0,0,1,0,0')", {me});
        live_.db(kMain,
                 std::string("INSERT INTO `") + kRaidTable +
                     "` (`id`,`win`,`score`,`next`,`nextLv`) VALUES (?,3,70,2,4)",
                 {me});
        // arenaBefore() repeats these values as the arena chains' starting record, so the two must
        // be changed together.
        live_.db(kSub,
                 "INSERT INTO `battles` (`id`,`win`,`winpt`,`affirmation`,`interval`) "
                 "VALUES (?,3,700,0,99)",
                 {me});
        // Flag 1 is the state the gift chain starts from; its extra step turns it to 2, and rows()
        // reads the flag back.
        live_.db(kSubex, "INSERT INTO `newsOpen` (`mid`,`mailsid`,`flag`) VALUES (?,?,1)",
                 {me, Param::ofInteger(mail)});
    }
    ~Player() {
        // Besides the constructor's rows this removes those that only a chain adds: products,
        // books, gachaLogs and logs. It also runs when an assertion leaves the test early, as long
        // as the player is in scope.
        const std::vector<Param> me = {Param::ofInteger(aid)};
        for (const char* t : {"masters", "players", "parties", kRaidTable})
            live_.db(kMain, std::string("DELETE FROM `") + t + "` WHERE `id`=?", me);
        live_.db(kMain, "DELETE FROM `units` WHERE `mid`=?", me);
        live_.db(kMain, "DELETE FROM `products` WHERE `mid`=?", me);
        live_.db(kSub, "DELETE FROM `battles` WHERE `id`=?", me);
        for (const char* t : {"books", "gachaLogs"})
            live_.db(kSub, std::string("DELETE FROM `") + t + "` WHERE `mid`=?", me);
        for (const char* t : {"logs", "newsOpen"})
            live_.db(kSubex, std::string("DELETE FROM `") + t + "` WHERE `mid`=?", me);
    }
    // A copy would delete the same account's rows when it went, while the first player was still
    // in use.
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // 1 and 2: two of character 13; 3: character 247; 4: 19 at its lvmax 10 with two breaks.
    static std::vector<UnitRecord> units() {
        std::vector<UnitRecord> out;
        for (int index = 1; index <= 4; ++index) {
            UnitRecord u;
            u.index = index;
            // Gives index 1: character 13 at level 2; index 2: 13 at level 4; index 3: 247 at
            // level 6; index 4: 19 at level 10 with limit 2. The chains name units by these
            // indexes, for example evolution takes 4 as its base with 2 and 3, so a change here
            // reaches them.
            u.no = index == 3 ? 247 : index == 4 ? 19 : 13;
            u.lv = index == 4 ? 10 : index * 2;
            u.limit = index == 4 ? 2 : 0;
            out.push_back(u);
        }
        return out;
    }

    // The same player in a game's memory, as the title would have loaded it.
    void load(PlayState& s) const {
        // Chains work out their costs and new serials from this state and not from the server, so
        // each value here has to equal what the constructor inserted. It must be called before a
        // chain is started.
        s.AID = aid;
        s.TimeMaster = kNow;
        MasterRecord m;
        m.id = std::to_string(aid);
        m.lv = 1;
        m.leaderlv = 1;
        s.MASTERS = m;
        PlayerRecord p;
        p.id = std::to_string(aid);
        p.gold = kGold;
        p.diamond = kDiamond;
        p.pt = kPt;
        p.piece = p.piecetotal = kPiece;
        p.power = 1;
        p.unit = 50;
        p.unitindex = kUnitIndex;
        s.PLAYERS = p;
        // Taken by value because units() leaves mid unset and it is filled in here. The map is
        // keyed by the index as text.
        for (UnitRecord u : units()) {
            u.mid = aid;
            s.UNITS[std::to_string(u.index)] = u;
        }
        s.BOOKS = {{"13", 1}, {"19", 1}, {"247", 1}};
        s.PARTY = PartyList({PartySlots::fromText("0,0,1,0,0")});
        RaidScoreRecord r;
        r.id = aid;
        r.win = 3;
        r.score = 70;
        r.next = 2;
        r.nextLv = 4;
        s.RAIDS = r;
        IapOfferRecord offer;
        offer.id = 1;
        offer.pid = kProduct;
        offer.addQty = 60;
        s.IAP_DATA = IapOffers{{1, offer}};
    }

    // Every row a chain pays or grants, free of row ids.
    std::string rows() const {
        // The text is compared between different players, so the queries select no account or mail
        // id, and products are only counted. The units are sorted so that the order in which they
        // landed does not matter.
        return text(kMain,
                    "SELECT `gold`,`diamond`,`pt`,`piece`,`power`,`unitindex` FROM `players` "
                    "WHERE `id`=?") +
               text(kMain, "SELECT `leaderno`,`leaderlv` FROM `masters` WHERE `id`=?") +
               text(kMain,
                    "SELECT `index`,`no`,`lv`,`exp`,`limit` FROM `units` WHERE `mid`=? "
                    "ORDER BY `index`,`no`") +
               text(kMain, "SELECT COUNT(*) FROM `products` WHERE `mid`=?") +
               text(kMain, std::string("SELECT `win`,`score`,`next`,`nextLv` FROM `") + kRaidTable +
                               "` WHERE `id`=?") +
               text(kSub, "SELECT `winpt`,`affirmation`,`interval` FROM `battles` WHERE `id`=?") +
               text(kSubex, "SELECT `flag` FROM `newsOpen` WHERE `mid`=?");
    }
    // The rows written once a chain is done (books, logs): a broken chain's are not
    // written again at the next start.
    std::vector<std::int64_t> afterRows() const {
        // The counts come in the order books, gachaLogs, logs, which the test's failure message
        // relies on. Each text is a number, a space and a newline, and stoll stops at the space.
        std::vector<std::int64_t> out;
        for (const auto& [server, sql] :
             {std::pair{kSub, "SELECT COUNT(*) FROM `books` WHERE `mid`=?"},
              std::pair{kSub, "SELECT COUNT(*) FROM `gachaLogs` WHERE `mid`=?"},
              std::pair{kSubex, "SELECT COUNT(*) FROM `logs` WHERE `mid`=?"}})
            out.push_back(std::stoll(text(server, sql)));
        return out;
    }

  private:
    std::string text(tableserver::testing::Server server, const std::string& sql) const {
        // The statement must have exactly one placeholder, which takes the account. Each value is
        // followed by a space and each row by a newline, so a fresh player's first row reads
        // "50000 5000 500 300 1 5 ". A null is written as NULL to keep it apart from an empty
        // text.
        std::string out;
        for (const auto& row : live_.db(server, sql, {Param::ofInteger(aid)}).rows.values) {
            for (const auto& v : row) out += v.value_or("NULL") + " ";
            out += "\n";
        }
        return out;
    }

    // The destructor still sends statements through this reference, so the server object must
    // outlive the player.
    LiveServer& live_;

  public:
    // Constant because the destructor finds the rows by it; a changed id would leave them behind.
    const std::int64_t aid;
    const std::int64_t mail;
};

// The start function only sets the chain going. Its requests and replies are worked through
// afterwards, while play() steps the platform.
struct Chain {
    const char* name;
    // Starts the chain in a game holding the player (`mail` is the gift's mail).
    std::function<void(Game&, View&, std::int64_t mail)> start;
};

// GoogleTest finds this by its name and argument type and uses it to show the parameter; otherwise
// it would print the raw bytes of the struct.
void PrintTo(const Chain& chain, std::ostream* os) {
    *os << chain.name;
}

// The chain is built when it is started and not when the list is made, because make reads the
// player's state, which load() has filled by then.
std::function<void(Game&, View&, std::int64_t)> running(std::function<PaidChain(Game&)> make) {
    return [make](Game& g, View&, std::int64_t) { g.paidChains.run(make(g)); };
}

// The index is the player's next serial plus the offset: with unitindex 5, offset 0 gives 5 and
// offset 2 gives 7. The state's PLAYERS must be set. The serial itself is not moved on here; that
// is left to the chain.
UnitRecord drawn(const PlayState& s, int no, std::int64_t lv, std::int64_t offset = 0) {
    UnitRecord u;
    u.mid = s.AID;
    u.index = s.PLAYERS->unitindex + offset;
    u.no = no;
    u.lv = lv;
    return u;
}

// Every unit is character 13 at the level for the case, with no chance involved, so separate runs
// can be compared row by row. A ten-pull takes indexes 5 to 14. The player's record is handed over
// as it stands, before any payment.
PaidChain summon(Game& g, int gachaCase, int qty) {
    std::vector<UnitRecord> units;
    for (int i = 0; i < qty; ++i) units.push_back(drawn(g.state, 13, summonLevel(gachaCase), i));
    return pullChain(g.state.AID, kNow, gachaCase, *g.state.PLAYERS, units);
}

// Mirrors the battles row from Player's constructor. The arena chains pass it as the record before
// the change.
ArenaRecord arenaBefore(const PlayState& s) {
    ArenaRecord a;
    a.id = std::to_string(s.AID);
    a.win = 3;
    a.winpt = 700;
    a.interval = 99;
    return a;
}

// The column and the member pointer must name the same thing, as one goes into the statement and
// the other into the changed record. A price of 50 takes the diamonds from 5000 to 4950, and the
// log record gets -50.
PaidChain arenaDiamonds(Game& g, std::int64_t price, const char* column,
                        std::int64_t ArenaRecord::*field, std::int64_t value) {
    PlayerRecord paid = *g.state.PLAYERS;
    paid.diamond -= price;
    ArenaRecord changed = arenaBefore(g.state);
    changed.*field = value;
    return arena::diamondChain(column, g.state.AID, *g.state.PLAYERS, paid, arenaBefore(g.state),
                               changed, {column},
                               diamondLogRecord(g, DiamondLogCase::MailGift, -price));
}

// Built once and kept for the whole run, so references such as chainNamed() returns stay valid.
// The letters and digits of each name must be unique, since they become the test's name.
const std::vector<Chain>& chains() {
    static const std::vector<Chain> list = {
        {"diamond summon", running([](Game& g) { return summon(g, 1, 1); })},
        {"friend point summon", running([](Game& g) { return summon(g, 3, 1); })},
        {"ten-pull", running([](Game& g) { return summon(g, 2, 10); })},
        {"drop",
         [](Game&, View& v, std::int64_t) {
             std::vector<UnitRecord> dropped(1);
             dropped[0].no = 15;
             dropped[0].lv = 1;
             addUnit(v, dropped, nullptr);
         }},
        {"gift",
         [](Game& g, View& v, std::int64_t mail) {
             // The diamond quantity is a quoted "10" while the others are plain numbers, so one
             // gift covers both forms. The extra step marks the mail within the same chain, so a
             // broken run has to finish the mail and the goods together.
             addGiftFunc(v,
                         R"([{"type":"gold","qty":5000},{"type":"diamond","qty":"10"},)"
                         R"({"type":"pt","qty":20},{"type":"unit","no":4}])",
                         DiamondLogCase::MailGift, nullptr,
                         {ChainStep::save("newsOpen", {{"mid", g.state.AID}, {"mailsid", mail}},
                                          {{"flag", 2}}, {{"flag", 1}})});
         }},
        {"shard exchange", running([](Game& g) {
             // Pieces go from 300 to 200 and the serial from 5 to 6. The new unit is drawn from
             // the unchanged state and so takes index 5. The 100 and the character 13 must agree
             // with the offer below.
             PlayerRecord after = *g.state.PLAYERS;
             after.piece -= 100;
             after.unitindex += 1;
             const TradeOffer offer{1, TradeType::units, 13, std::nullopt, 100, std::nullopt};
             return shardExchangeChain(g.state.AID, *g.state.PLAYERS, after, offer,
                                       {drawn(g.state, 13, 1)});
         })},
        {"store purchase",
         [](Game& g, View& v, std::int64_t) {
             platform::StoreTransaction t;
             // The account is part of the identifier, so each played run buys with a transaction
             // of its own and is not mistaken for an earlier run's purchase.
             t.identifier = "relay." + std::to_string(g.state.AID);
             t.productIdentifier = kProduct;
             t.receipt = "sandbox-receipt:" + t.identifier;
             t.signature = "sandbox-signature";
             iapSuccessFunc(v, t, nullptr, nullptr);
         }},
        {"stamina refill", running([](Game& g) { return staminaRefillChain(g.state); })},
        {"continue", running([](Game& g) { return continueChain(g.state); })},
        {"strengthening",
         running([](Game& g) { return ModeStr::strengthenChain(g, 1, {2}, 200); })},
        {"limit break",
         running([](Game& g) { return ModeOverLimits::limitBreakChain(g, 1, {2}, 100); })},
        {"evolution", running([](Game& g) {
             return ModeEvolution::evolutionChain(g, 4, {2, 3});
         })},
        {"sale", running([](Game& g) {
             return ModeSale::saleChain(g, {1, 3}, 120 + 9500);
         })},
        {"arena skip", running([](Game& g) {
             return arenaDiamonds(g, 50, "interval", &ArenaRecord::interval, 0);
         })},
        {"arena insurance", running([](Game& g) {
             return arenaDiamonds(g, 9, "affirmation", &ArenaRecord::affirmation, 3);
         })},
        {"arena trade", running([](Game& g) {
             // Arena points go from 700 to 500, matching the offer's price of 200, and the serial
             // from 5 to 6 for the one unit gained, which itself takes index 5.
             ArenaRecord spent = arenaBefore(g.state);
             spent.winpt -= 200;
             PlayerRecord got = *g.state.PLAYERS;
             got.unitindex += 1;
             const TradeOffer offer{2, TradeType::units, 13, std::nullopt, 200, std::nullopt};
             return arena::tradeChain(g.state.AID, arenaBefore(g.state), spent, *g.state.PLAYERS,
                                      got, offer, {drawn(g.state, 13, 1)});
         })},
        {"score-battle refresh", running([](Game& g) {
             return raidRefreshChain(g.state, kRaidTable, {1, 3});
         })},
    };
    return list;
}

// Steps until no request has been in flight for a while (replies take real time).
void settle(platform::Platform& p) {
    // A chain may send its next step only after handling a reply, so a single idle step does not
    // prove it is over. Any request in flight sets the count back to 0, and 61 idle steps in a row
    // end the wait.
    int quiet = 0;
    testing::stepUntil(p, [&] {
        quiet = p.http().requestsInFlight() == 0 ? quiet + 1 : 0;
        return quiet > 60;
    });
}

// The row texts are taken before the first start and after the second, while writes covers the
// requests of both starts.
struct Outcome {
    std::string before, rows;
    std::vector<std::int64_t> afterRows;
    std::vector<std::pair<std::string, std::size_t>> writes;
    bool resumed = false;
};

// What befalls the first start's requests, when it ends, and what the second start waits for.
struct Trouble {
    // Used only when rule is empty; the default plan loses nothing.
    Plan plan{};
    LoopbackRelay::Rule rule{};  // instead of the plan
    double timeoutSeconds = 0;   // the transport's time-out; 0 for the game's own
    // The first start ends (as a kill would end it) once this holds, else once it settles.
    std::function<bool(const Relays&)> endFirstWhen{};
    // After the second start's resume, for requests still held on their way.
    std::chrono::milliseconds quietAfter{0};
};

// The chain run on a fresh player under the trouble, then the next start's resume with every
// reply passing.
Outcome play(LiveServer& live, const Chain& chain, const Trouble& trouble) {
    // Declared first so that it is destroyed last: the rows are removed after both games and the
    // relays are gone.
    Player player(live);
    Relays relays(live);
    EXPECT_TRUE(relays.listening());
    // Both starts use this directory, which is how the second one can find the chain that the
    // first left unfinished.
    testsupport::TempDir docs{"relay-chains"};
    Outcome out;
    out.before = player.rows();
    if (trouble.rule)
        relays.setRule(trouble.rule);
    else
        relays.follow(trouble.plan);
    {
        // The inner scope is the first start's lifetime. Leaving it destroys the game with
        // whatever it still had under way, which stands in for a kill.
        testing::LiveGame device =
            testing::startLiveGame(relays.setting(), docs.path(), platform::makeCurlTransport());
        if (trouble.timeoutSeconds > 0)
            device.platform->http().setTimeoutSeconds(trouble.timeoutSeconds);
        // The player has to be in memory and the device set before the chain starts, since the
        // chain is built from that state and sent as that device.
        player.load(device.game->state);
        device.game->httpClient.setDevice(deviceOf(player.aid));
        chain.start(*device.game, *device.view, player.mail);
        if (trouble.endFirstWhen)
            EXPECT_TRUE(
                testing::stepUntil(*device.platform, [&] { return trouble.endFirstWhen(relays); }));
        else
            settle(*device.platform);
    }
    // An empty plan passes every reply. It replaces the earlier rule before the second game
    // exists, so its start meets no trouble.
    relays.follow({});
    {
        testing::LiveGame device =
            testing::startLiveGame(relays.setting(), docs.path(), platform::makeCurlTransport());
        // Memory gets the balances from before the chain, whatever the server has already applied,
        // so the resume cannot lean on memory to know how far the chain got.
        player.load(device.game->state);
        device.game->httpClient.setDevice(deviceOf(player.aid));
        device.game->paidChains.resume([&](const ResumeReport&) { out.resumed = true; });
        testing::stepUntil(*device.platform, [&] { return out.resumed; });
        // Requests may follow the resume's report, so the rows are not read until these have ended
        // too. The journal must then be empty, or the chain would be taken up yet again at a later
        // start.
        settle(*device.platform);
        EXPECT_EQ(device.game->paidChains.journaled(), 0u);
    }
    // Must come before the rows are read: a request held in a relay can still land after both
    // games are gone.
    std::this_thread::sleep_for(trouble.quietAfter);
    out.rows = player.rows();
    out.afterRows = player.afterRows();
    out.writes = relays.writes();
    return out;
}

Outcome play(LiveServer& live, const Chain& chain, const Plan& plan) {
    return play(live, chain, Trouble{plan});
}

const Chain& chainNamed(std::string_view name) {
    for (const Chain& c : chains())
        if (c.name == name) return c;
    // A misspelt name fails at once instead of running some other chain.
    throw std::logic_error("no chain " + std::string(name));
}

class RelayedChain : public ::testing::TestWithParam<Chain> {};

TEST_P(RelayedChain, LostRepliesLeaveTheRowsOfOneSuccess) {
    REQUIRE_LIVE_SERVER(live);
    const Chain& chain = GetParam();
    // The untroubled run is the measure for all others. They can be compared because every run has
    // a new player with the same starting values.
    const Outcome clean = play(*live, chain, Plan{});
    // Without this a chain that did nothing would pass every comparison below.
    ASSERT_NE(clean.rows, clean.before) << "the chain changes nothing";
    for (const auto& [body, times] : clean.writes) EXPECT_EQ(times, 1u) << body;

    std::vector<Plan> plans;
    // One plan for each write of the clean run and one more for losing everything, so a chain with
    // four writes is played five more times.
    for (std::size_t w = 0; w < clean.writes.size(); ++w)
        plans.push_back({Plan::Kind::LoseOnce, w});
    plans.push_back({Plan::Kind::LoseAll});
    for (const Plan& plan : plans) {
        SCOPED_TRACE(plan.name());
        const Outcome o = play(*live, chain, plan);
        EXPECT_TRUE(o.resumed);
        EXPECT_EQ(o.rows, clean.rows) << "before the chain:\n" << o.before;
        // Fewer are allowed, since a broken chain does not write these rows again; more would mean
        // that something was logged twice.
        for (std::size_t i = 0; i < o.afterRows.size(); ++i)
            EXPECT_LE(o.afterRows[i], clean.afterRows[i]) << "books, gachaLogs, logs: " << i;
        for (const auto& [body, times] : o.writes) {
            // The count spans both starts, so an insert repeated by the resume would show here as
            // 2. Other writes may be sent again and are judged by the rows alone.
            if (!isUnitInsert(body)) continue;
            EXPECT_EQ(times, 1u) << "sent " << times << " times: " << body;
        }
    }
}

// A store purchase whose record gets a reply that is neither the server's answer nor its
// refusal, whether the server applied the record or never saw it, is credited once after the
// next start: only the explicit refusal forgets a paid transaction.
TEST(RelayedPurchase, ARecordAnsweredWithoutTheServersWordIsCreditedOnce) {
    REQUIRE_LIVE_SERVER(live);
    const Chain& purchase = chainNamed("store purchase");
    const Outcome clean = play(*live, purchase, Plan{});
    const struct {
        const char* what;
        int status;
        const char* body;
    } answers[] = {
        {"an error page", 500, "<html><body>500 Internal Server Error</body></html>"},
        {"an empty body", 200, ""},
        {"MISS", 200, "MISS"},
        {"NoData", 200, "NoData"},
        {"another load's row", 200, R"({"id":"1","name":"x"})"},
        {"another statement's answer", 200, "null"},
        {"a failure of the database", 200, "ERROR: the database refused the request"},
    };
    // Searches the whole body for the encoded table field, so it finds the purchase's record
    // wherever the field stands.
    auto isRecord = [](const std::string& body) {
        return body.find("table%40products") != std::string::npos;
    };
    for (const auto& a : answers) {
        // Each answer is played twice, once with the record withheld from the server and once with
        // it applied, which makes 14 runs. The client gets the same reply in both cases, so it
        // cannot tell them apart by it.
        for (bool landed : {false, true}) {
            SCOPED_TRACE(std::string(a.what) + (landed ? ", the record landed" : ", not sent on"));
            Trouble t;
            // Only the first matching request gets the false answer. A later sending of the record
            // passes, which lets the purchase be completed.
            t.rule =
                testing::onceFor(isRecord, LoopbackRelay::Fate::answer(a.status, a.body, landed));
            const Outcome o = play(*live, purchase, t);
            EXPECT_TRUE(o.resumed);
            EXPECT_EQ(o.rows, clean.rows) << "before the purchase:\n" << o.before;
        }
    }
}

bool isUnitInsertBody(const std::string& body) {
    return isUnitInsert(body);
}

// A unit insert held on its way until after the client has given up on it: the check finds
// nothing yet and the insert goes again; the first lands later all the same. One unit.
TEST(RelayedSlowWrites, AnInsertLandingAfterTheTimeOutGivesItsUnitOnce) {
    REQUIRE_LIVE_SERVER(live);
    const Chain& drop = chainNamed("drop");
    const Outcome clean = play(*live, drop, Plan{});
    Trouble t;
    // The client gives up after 1 second while the relay holds the insert for 2.5, so there are
    // about 1.5 seconds in which the check can find nothing and send again.
    t.timeoutSeconds = 1;
    t.rule = testing::onceFor(isUnitInsertBody,
                              LoopbackRelay::Fate::held(std::chrono::milliseconds(2500)));
    // As long as the whole hold, so the late insert has had time to land before the rows are read,
    // however quickly the rest went.
    t.quietAfter = std::chrono::milliseconds(2500);
    const Outcome o = play(*live, drop, t);
    EXPECT_TRUE(o.resumed);
    EXPECT_EQ(o.rows, clean.rows) << "before the chain:\n" << o.before;
}

// A gift's unit insert held on its way while the game restarts: the next start's resume finds
// it missing and sends it, then the first lands too. One unit.
TEST(RelayedSlowWrites, AnInsertHeldAcrossARestartGivesItsUnitOnce) {
    REQUIRE_LIVE_SERVER(live);
    const Chain& gift = chainNamed("gift");
    const Outcome clean = play(*live, gift, Plan{});
    Trouble t;
    t.rule = testing::onceFor(isUnitInsertBody,
                              LoopbackRelay::Fate::held(std::chrono::milliseconds(2000)));
    // Holds as soon as a relay has recorded the insert, which ends the first start while the
    // insert is still on its way. Waiting for the game to settle would let the held insert land
    // first.
    t.endFirstWhen = [](const Relays& relays) {
        for (const auto& [body, times] : relays.writes())
            if (isUnitInsert(body)) return true;
        return false;
    };
    // Longer than the 2 second hold, so the first insert has had time to land after the resume's
    // own.
    t.quietAfter = std::chrono::milliseconds(2500);
    const Outcome o = play(*live, gift, t);
    EXPECT_TRUE(o.resumed);
    EXPECT_EQ(o.rows, clean.rows) << "before the chain:\n" << o.before;
}

INSTANTIATE_TEST_SUITE_P(EveryPaidChain, RelayedChain, ::testing::ValuesIn(chains()),
                         [](const ::testing::TestParamInfo<Chain>& param) {
                             // GoogleTest does not accept spaces or hyphens in a parameter's name,
                             // so they are dropped: "ten-pull" becomes "tenpull".
                             std::string name;
                             for (const char* c = param.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
}  // namespace game
