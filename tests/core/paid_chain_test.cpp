/*
 * Runs chains of paid writes against tables kept in memory, breaks them at chosen writes and
 * checks the rows, the journal and the resume reports. A request goes from the runner, through the
 * table protocol or directly, to the faulty client and on to the tables, and pumping that client
 * carries the chain to its end. A test sets the fault before the run and heals the client before a
 * resume that should succeed. The journal lives in the files of the test's world, so a second
 * runner over the same files takes up the first one's chain.
 */
#include "core/paid_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/settings.h"
#include "faulty_http_client.h"
#include "form_decode.h"
#include "game_fixture.h"
#include "paid_chain_cases.h"
#include "platform/json.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using testing::ChainCase;
using testing::chainCases;
using testing::ChainIds;
using testing::Fault;
using testing::faultName;
using testing::FaultyHttpClient;
using testing::formDecode;
using testing::LogCapture;

// --- a table server in memory, for the few request forms chains send -------

std::vector<std::string> splitOn(const std::string& text, const std::string& separator) {
    // The result has at least one part: text without the separator comes back whole, and two
    // separators in a row give an empty part between them.
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;
         start = at + separator.size())
        out.push_back(text.substr(start, at - start));
    out.push_back(text.substr(start));
    return out;
}

// Drops the quoting characters, spaces and parentheses wherever they stand, not just at the ends,
// so "(`id`" becomes "id". That suits the plain names and numbers in these chains, not free text.
std::string unquoted(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '`' && c != '\'' && c != ' ' && c != '(' && c != ')') out += c;
    return out;
}

// Values are kept and compared as text, whatever type the chain gave them. Rows can also be
// written straight into the public map, which is how the tests seed them and fake changes made
// elsewhere.
class MemoryTables : public HttpClient {
  public:
    using Row = std::map<std::string, std::string>;

    void post(const std::string&, const HttpHeaders&, const std::string& body,
              HttpCallback done) override {
        // A body starting with "sql=" carries a raw statement, and the rest after those four
        // characters is decoded; other bodies are decoded whole as a table form. The reply is
        // given inside this call and is never a transport failure, so faults have to come from a
        // client placed in front.
        const std::string reply =
            body.rfind("sql=", 0) == 0 ? sql(formDecode(body.substr(4))) : table(formDecode(body));
        if (done) done({false, reply, 200, {}, {}});
    }

    void add(const std::string& table, Row row) {
        // The counter starts at 100, so the first added row gets id 101, clear of the small ids of
        // the seeded rows. An id the row brought with it is overwritten.
        row["id"] = std::to_string(++lastId_);
        tables[table].push_back(std::move(row));
    }
    // The rows a chain touches, as one comparable text.
    std::string snapshot() const {
        std::string out;
        for (const auto& [name, rows] : tables) {
            // Lines are sorted so that the order in which rows were added does not matter. A table
            // without rows adds no line, so a lookup that merely created an empty table leaves the
            // snapshot unchanged.
            std::vector<std::string> lines;
            for (const auto& row : rows) {
                // The id of a unit is left out because the table hands it out on insertion; units
                // are compared by owner, index and their other columns.
                std::string line = name + ":";
                for (const auto& [column, value] : row)
                    if (column != "id" || name != "units") line += column + "=" + value + " ";
                lines.push_back(line);
            }
            std::sort(lines.begin(), lines.end());
            for (const auto& l : lines) out += l + "\n";
        }
        return out;
    }

    std::map<std::string, std::vector<Row>> tables;

  private:
    using Terms = std::vector<std::pair<std::string, std::string>>;

    // Turns "`mid`=5 AND `index`=3" into the pairs mid, 5 and index, 3. LIKE is treated as plain
    // equality, with no wildcards. Each term needs one of the two operators, since the second part
    // is read without a check.
    static Terms terms(const std::string& where) {
        Terms out;
        for (const auto& term : splitOn(where, " AND ")) {
            const bool like = term.find(" LIKE ") != std::string::npos;
            auto parts = splitOn(term, like ? " LIKE " : "=");
            out.emplace_back(unquoted(parts[0]), unquoted(parts[1]));
        }
        return out;
    }
    static bool matches(const std::vector<Row>& rows, const Terms& where) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const Row& r) { return matches(r, where); });
    }
    // Every term has to hold, and a column the row lacks counts as a mismatch.
    static bool matches(const Row& row, const Terms& where) {
        for (const auto& [column, value] : where) {
            auto it = row.find(column);
            if (it == row.end() || it->second != value) return false;
        }
        return true;
    }

    std::string table(const std::string& text) {
        // The form is a list of name@value fields joined by "&". It is split at the first "@" of
        // each field, so a value may contain another one.
        std::map<std::string, std::string> fields;
        for (const auto& field : splitOn(text, "&")) {
            const auto at = field.find('@');
            fields[field.substr(0, at)] = field.substr(at + 1);
        }
        // Looking the table up creates it when it is new, which lets a save reach a table that was
        // never seeded.
        auto& rows = tables[fields["table"]];
        const Terms key = terms(fields["key"]);
        // A load answers with the first matching row only, its values all as JSON strings, and
        // with NoData when there is none.
        if (fields["findCase"] == "load") {
            for (const auto& row : rows) {
                if (!matches(row, key)) continue;
                platform::Json json = platform::Json::object();
                for (const auto& [column, value] : row) json[column] = value;
                return platform::dumpJson(json);
            }
            return "NoData";
        }
        // Values come as column=value pairs joined by ";". Each value is decoded once more after
        // the split, so a separator encoded inside a value does not cut it in two.
        Terms values;
        for (const auto& pair : splitOn(fields["values"], ";")) {
            const auto eq = pair.find('=');
            values.emplace_back(pair.substr(0, eq), formDecode(pair.substr(eq + 1)));
        }
        // A store transaction is recorded once; sent again it is answered as the first.
        for (const auto& [column, value] : values)
            if (fields["table"] == "products" && column == "pid" && matches(rows, {{"pid", value}}))
                return "INSERT";
        // A save first writes to every row that matches the key. Only when none does is a row
        // built from the key and the values, with the values winning on a shared column. Saving
        // the same values again therefore changes nothing further.
        bool updated = false;
        for (auto& row : rows) {
            if (!matches(row, key)) continue;
            for (const auto& [column, value] : values) row[column] = value;
            updated = true;
        }
        if (updated) return "UPDATE";
        Row row;
        for (const auto& [column, value] : key) row[column] = value;
        for (const auto& [column, value] : values) row[column] = value;
        add(fields["table"], row);
        return "INSERT";
    }

    std::string sql(const std::string& statement) {
        if (statement.rfind("INSERT INTO ", 0) == 0) {
            // The first pair of parentheses holds the columns, and the last closing one ends the
            // values. The 8 is the length of "VALUES (". Columns and values are paired by
            // position, so a comma inside a value would shift the pairs.
            const auto open = statement.find('('), close = statement.find(')');
            const auto columns = splitOn(statement.substr(open + 1, close - open - 1), ",");
            const auto valuesAt = statement.find("VALUES (") + 8;
            const auto values =
                splitOn(statement.substr(valuesAt, statement.rfind(')') - valuesAt), ",");
            // The statement's NULL id is skipped and the new row gets its id on being added.
            // Nothing looks for an equal row, so sending the same INSERT twice leaves two units;
            // this is what makes a blind resend show up in the snapshot.
            Row row;
            for (std::size_t i = 0; i < columns.size(); ++i)
                if (unquoted(columns[i]) != "id") row[unquoted(columns[i])] = unquoted(values[i]);
            add(unquoted(splitOn(statement, " ")[2]), row);
            return "null";
        }
        // Removes all matching rows and answers the same when there were none, so repeating a
        // DELETE neither changes the rows nor shows in the reply.
        if (statement.rfind("DELETE FROM ", 0) == 0) {
            auto& rows = tables[unquoted(splitOn(statement, " ")[2])];
            const Terms where = terms(statement.substr(statement.find(" WHERE ") + 7));
            std::erase_if(rows, [&](const Row& row) { return matches(row, where); });
            return "null";
        }
        // Any other statement gets this answer; the best-effort test relies on it to make a write
        // fail.
        return "MISS";
    }

    long long lastId_ = 100;
};

// --- the runner over it -----------------------------------------------------

constexpr ChainIds kIds{5, 40};

// One player's rows in memory, the runner over them and a fresh journal.
class ChainWorld {
  public:
    // Each world has its own randomly named folder, so the journal of one test is not found by
    // another. The runner is made last because it takes the files by reference.
    ChainWorld() {
        root_ =
            fs::temp_directory_path() / ("paid_chain_" + std::to_string(std::random_device{}()));
        for (const char* d : {"res", "docs", "tmp"}) fs::create_directories(root_ / d);
        disk_ = std::make_unique<platform::Files>(root_ / "res", root_ / "docs", root_ / "tmp");
        files = std::make_unique<LocalFiles>(*disk_, false);
        tables.tables["players"] = {{{"id", "5"},
                                     {"gold", std::to_string(testing::kGold)},
                                     {"diamond", std::to_string(testing::kDiamond)},
                                     {"unitindex", std::to_string(testing::kUnitIndex)}}};
        // Player 6 already owns a unit at index 7, the index the buy chain inserts for player 5. A
        // check that looked at the index alone would take that unit for the new one and never
        // insert it.
        tables.tables["units"] = {{{"id", "1"},
                                   {"mid", "5"},
                                   {"index", std::to_string(testing::kSoldIndex)},
                                   {"no", "4"}},
                                  {{"id", "2"},
                                   {"mid", "6"},
                                   {"index", std::to_string(testing::kUnitIndex)},
                                   {"no", "4"}}};
        tables.tables["newsOpen"] = {{{"id", "1"}, {"mid", "5"}, {"mailsid", "40"}, {"flag", "0"}}};
        runner = std::make_unique<PaidChainRunner>(protocol, http, *files, [this] { ++failures; });
    }
    ~ChainWorld() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    ChainWorld(const ChainWorld&) = delete;
    ChainWorld& operator=(const ChainWorld&) = delete;

    bool runChain(PaidChain chain) { return testing::runToEnd(*runner, http, std::move(chain)); }
    ResumeReport resume() {
        auto report = testing::resumeToEnd(*runner, http);
        EXPECT_TRUE(report);
        return report.value_or(ResumeReport{});
    }
    // A journal that was never written and one that was emptied both read as an empty text here.
    std::string journalText() {
        return files->dataLoadSys(PaidChainRunner::kJournalKey).value_or("");
    }
    const fs::path& root() const { return root_; }
    const platform::Files& disk() const { return *disk_; }

    // Declaration order matters: the client is built over the tables, and the protocol over the
    // client, the setting and the state, so each must exist before the next.
    MemoryTables tables;
    FaultyHttpClient http{tables};
    Setting setting = makeSetting();
    PlayState state;
    RemoteTableProtocol protocol{http, setting, state};
    std::unique_ptr<LocalFiles> files;
    std::unique_ptr<PaidChainRunner> runner;
    int failures = 0;

  private:
    fs::path root_;
    std::unique_ptr<platform::Files> disk_;
};

// What a chain leaves when nothing breaks.
std::string succeededRows(const ChainCase& c) {
    // A separate world keeps this run from touching the rows, journal or failure count of the test
    // that asks for the expected result.
    ChainWorld clean;
    EXPECT_TRUE(clean.runChain(c.make(kIds)));
    return clean.tables.snapshot();
}

TEST(PaidChain, ChainsThatSucceedLeaveNoJournalAndRunTheirEffects) {
    // The three chains share one world on purpose. The buy leaves gold at 200, yet the sale, which
    // was built on 500, still runs and sets 560: the old values in a step do not stop a first run,
    // they matter at a resume.
    ChainWorld w;
    for (const auto& c : chainCases()) {
        SCOPED_TRACE(c.name);
        const std::string before = w.tables.snapshot();
        EXPECT_TRUE(w.runChain(c.make(kIds)));
        EXPECT_NE(w.tables.snapshot(), before);
        EXPECT_EQ(w.journalText(), "");
    }
    EXPECT_EQ(w.failures, 0);
}

// A claim refused as its first step goes to the chain's own handler and leaves the journal,
// since nothing was written; a later refusal, with something already paid, goes to the
// failure and the journal keeps the chain for the next start to judge.
TEST(PaidChain, OnlyAFirstStepRefusedGoesToTheChainsOwnHandler) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first);
        ChainWorld w;
        PaidChain c = testing::claimChain(kIds);
        // The last index is taken from the chain here, before the chain is moved into the run.
        w.http.breakWrite(first ? 0 : c.steps.size() - 1, Fault::Refused);
        int handled = 0;
        c.firstRefused = [&handled] { ++handled; };
        EXPECT_FALSE(w.runChain(std::move(c)));
        EXPECT_EQ(handled, first ? 1 : 0);
        EXPECT_EQ(w.failures, first ? 0 : 1);
        EXPECT_EQ(w.runner->journaled(), first ? 0u : 1u);
    }
}

TEST(PaidChain, TheJournalHoldsTheChainBeforeItsFirstStepIsSent) {
    ChainWorld w;
    // Stands in front of the world's client and reads the journal at the moment a request leaves.
    // Once something has been seen it is kept, so the emptied journal at the end cannot replace
    // it.
    struct Peek : HttpClient {
        ChainWorld* world = nullptr;
        std::string seen;
        void post(const std::string& u, const HttpHeaders& h, const std::string& b,
                  HttpCallback d) override {
            if (seen.empty()) seen = world->journalText();
            world->http.post(u, h, b, std::move(d));
        }
    } peek;
    peek.world = &w;
    RemoteTableProtocol protocol(peek, w.setting, w.state);
    // This runner uses the world's files, so the journal it writes is the one the peeking client
    // reads. Its requests still end in the world's client, which is therefore the one to pump.
    PaidChainRunner runner(protocol, peek, *w.files, [] {});
    runner.run(testing::buyChain(kIds));
    w.http.pump();
    EXPECT_NE(peek.seen.find("\"name\":\"buy\""), std::string::npos) << peek.seen;
    EXPECT_NE(peek.seen.find("INSERT INTO"), std::string::npos);
    EXPECT_EQ(w.journalText(), "");
}

// A power cut must not take the journal: each of its writes is flushed to storage.
TEST(PaidChain, TheJournalIsFlushedToStorageAtEveryWrite) {
    ChainWorld w;
    EXPECT_TRUE(w.runChain(testing::sellChain(kIds)));
    // Written, marked at each of the two steps, then emptied: the file and its folder each.
    EXPECT_EQ(w.disk().syncs(), 2u * 4u);
}

// Every chain broken at every step in every way: the next start finishes it
// to the rows of a chain that succeeded, nothing paid or granted twice.
TEST(PaidChainBreaks, ResumeFinishesEveryBrokenChainOnce) {
    for (const auto& c : chainCases()) {
        const std::string expected = succeededRows(c);
        const std::size_t steps = c.make(kIds).steps.size();
        for (std::size_t step = 0; step < steps; ++step) {
            for (Fault fault :
                 {Fault::Transport, Fault::Refused, Fault::LostReply, Fault::Unclear}) {
                SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(step + 1) + ", " +
                             faultName(fault));
                // Three steps of the buy and two each of the sale and the claim, times four
                // faults, make 28 cases, each in a fresh world so that no row or journal carries
                // over.
                ChainWorld t;
                t.http.breakWrite(step, fault);
                const PaidChain chain = c.make(kIds);
                // An INSERT whose answer was lost is found landed by a load.
                const bool confirmedByLoad =
                    (fault == Fault::LostReply || fault == Fault::Unclear) &&
                    !chain.steps[step].resendSafe;
                // With the buy's INSERT and a lost reply, the run itself finds the unit and
                // completes: no failure, an empty journal and nothing for the resume to finish.
                // With a transport fault on the same step it fails once, stays journaled and is
                // finished by the resume.
                EXPECT_EQ(t.runChain(chain), confirmedByLoad);
                EXPECT_EQ(t.failures, confirmedByLoad ? 0 : 1);
                EXPECT_EQ(t.runner->journaled(), confirmedByLoad ? 0u : 1u);

                t.http.heal();
                const ResumeReport report = t.resume();
                EXPECT_EQ(report.finished, confirmedByLoad ? 0 : 1);
                EXPECT_EQ(report.dropped, 0);
                EXPECT_EQ(t.tables.snapshot(), expected);
                EXPECT_EQ(t.journalText(), "");
                // The count is the same as before the resume: finishing a chain at a start reports
                // no failure of its own.
                EXPECT_EQ(t.failures, confirmedByLoad ? 0 : 1);
            }
        }
    }
}

// A store purchase: its record, then the diamonds.
PaidChain purchaseChain(const ChainIds& ids) {
    PaidChain c{"purchase"};
    c.steps.push_back(ChainStep::record("products", {{"mid", ids.player}, {"pid", "t.1"}}));
    c.steps.push_back(ChainStep::save("players", {{"id", ids.player}},
                                      {{"diamond", testing::kDiamond + 60}},
                                      {{"diamond", testing::kDiamond}}));
    return c;
}

// A reply that is neither the confirmation nor the server's refusal (an error page, an empty
// body, another request's answer) may follow a write that landed: the chain is never forgotten
// for it, not even a first step that has a handler of its own, and a record is refused by the
// explicit word only. At a start the chain waits for the next one without holding up the rest.
TEST(PaidChainBreaks, AReplyThatSaysNothingForgetsNoChain) {
    const struct {
        const char* reply;
        bool refused;
    } replies[] = {{"<html>500</html>", false},
                   {"", false},
                   {"MISS", false},
                   {"NoData", false},
                   {"null", false},
                   {"[{\"id\":\"3\"}]", false},
                   {"ERROR: the database refused the request", false},
                   {"REFUSED", true}};
    // Passes each request on, so the write lands, and swaps only the reply. It picks requests by
    // the encoded form of "table@products" in the body, which covers loads of that table as well
    // as the record itself, so checking the row gives no usable answer either.
    struct Answering : HttpClient {
        HttpClient* inner = nullptr;
        std::string reply;
        bool records = true;
        void post(const std::string& u, const HttpHeaders& h, const std::string& b,
                  HttpCallback d) override {
            const bool record = b.find("table%40products") != std::string::npos;
            if (!record || !records) return inner->post(u, h, b, std::move(d));
            // The reply text is copied into the callback, because the answer may arrive only when
            // the client is pumped.
            inner->post(u, h, b, [d, text = reply](const HttpResult&) {
                if (d) d({false, text, 200, {}, {}});
            });
        }
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.reply);
        ChainWorld w;
        Answering answering;
        answering.inner = &w.http;
        answering.reply = r.reply;
        RemoteTableProtocol protocol(answering, w.setting, w.state);
        int failures = 0;
        PaidChainRunner runner(protocol, answering, *w.files, [&] { ++failures; });
        int refusals = 0;
        PaidChain chain = purchaseChain(kIds);
        chain.firstRefused = [&refusals] { ++refusals; };
        EXPECT_FALSE(testing::runToEnd(runner, w.http, std::move(chain)));
        EXPECT_EQ(refusals, r.refused ? 1 : 0);
        EXPECT_EQ(failures, r.refused ? 0 : 1);
        EXPECT_EQ(runner.journaled(), r.refused ? 0u : 1u);
        // A refused chain has left the journal, so there is nothing to resume.
        if (r.refused) continue;

        // Still no answer at the next start: kept, and the start goes on.
        const auto kept = testing::resumeToEnd(runner, w.http);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->kept, 1);
        EXPECT_EQ(runner.journaled(), 1u);
        // From here the true replies come through. The record landed in the first run, so the
        // resume must end with one product row, and with the diamonds raised once from 10 to 70.
        answering.records = false;
        const auto finished = testing::resumeToEnd(runner, w.http);
        ASSERT_TRUE(finished);
        EXPECT_EQ(finished->finished, 1);
        EXPECT_EQ(w.tables.tables["products"].size(), 1u);
        EXPECT_EQ(w.tables.tables["players"][0]["diamond"], std::to_string(testing::kDiamond + 60));
    }
}

// A chain nothing waits for fails without the alert, and the next start finishes it.
TEST(PaidChainBreaks, AQuietChainFailsSilentlyAndIsFinishedAtTheNextStart) {
    const ChainCase& c = chainCases().front();
    const std::string expected = succeededRows(c);
    for (Fault fault : {Fault::Transport, Fault::Refused}) {
        SCOPED_TRACE(faultName(fault));
        ChainWorld t;
        // The first write of the buy is the gold, so nothing has been paid yet. No handler is set,
        // and a quiet chain stays in the journal even when its first step is refused.
        t.http.breakWrite(0, fault);
        PaidChain chain = c.make(kIds);
        chain.quiet = true;
        EXPECT_FALSE(t.runChain(chain));
        EXPECT_EQ(t.failures, 0);
        EXPECT_EQ(t.runner->journaled(), 1u);
        t.http.heal();
        EXPECT_EQ(t.resume().finished, 1);
        EXPECT_EQ(t.tables.snapshot(), expected);
    }
}

// A step that fails again at the start is logged and dropped with the rest of
// its chain; the start after sends nothing for it.
TEST(PaidChainBreaks, AStepFailingAgainIsDroppedForGood) {
    for (const auto& c : chainCases()) {
        const std::size_t steps = c.make(kIds).steps.size();
        for (std::size_t step = 0; step < steps; ++step) {
            SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(step + 1));
            ChainWorld t;
            t.http.breakWrite(step, Fault::Refused);
            EXPECT_FALSE(t.runChain(c.make(kIds)));
            // Steps before the broken one stay as written. A buy refused at its second step keeps
            // gold at 200 without a unit, and dropping the chain does not undo that.
            const std::string broken = t.tables.snapshot();

            LogCapture log;
            // The client is deliberately not healed yet, so the same step is refused again during
            // the resume.
            const ResumeReport report = t.resume();
            EXPECT_EQ(report.dropped, 1);
            EXPECT_TRUE(report.written.empty());
            EXPECT_TRUE(log.contains("dropped at resume (failed again)"));
            EXPECT_EQ(t.tables.snapshot(), broken);
            EXPECT_EQ(t.journalText(), "");

            // The count of requests, not just the rows, must stay the same: with an empty journal
            // the second resume sends not even a load.
            const std::size_t posts = t.http.posts;
            t.http.heal();
            EXPECT_EQ(t.resume().finished, 0);
            EXPECT_EQ(t.http.posts, posts);
            EXPECT_EQ(t.tables.snapshot(), broken);
        }
    }
}

// A chain that asks for it hears of a refused first step instead of failing: nothing of it
// was written, so it leaves the journal; a later step's refusal still fails and stays.
TEST(PaidChainBreaks, ARefusedFirstStepGoesToItsOwnHandlerOnly) {
    // The claim has two steps. At step 1 the mail is already marked taken, so forgetting the chain
    // would lose the diamonds.
    for (const std::size_t step : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(step);
        ChainWorld t;
        t.http.breakWrite(step, Fault::Refused);
        int refusals = 0;
        PaidChain chain = testing::claimChain(kIds);
        chain.firstRefused = [&refusals] { ++refusals; };
        EXPECT_FALSE(t.runChain(std::move(chain)));
        EXPECT_EQ(refusals, step == 0 ? 1 : 0);
        EXPECT_EQ(t.failures, step == 0 ? 0 : 1);
        EXPECT_EQ(t.journalText().empty(), step == 0);
    }
}

// Rows changed since the chain found them: the step is not sent over the
// newer values, nor is anything after it.
TEST(PaidChain, ResumeDropsAStepWhoseRowsHoldNewerValues) {
    const struct {
        std::size_t step;
        const char* column;
    } cases[] = {{0, "gold"}, {2, "unitindex"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        ChainWorld w;
        w.http.breakWrite(c.step, Fault::Transport);
        EXPECT_FALSE(w.runChain(testing::buyChain(kIds)));
        // 900 is neither what the step found nor what it writes: 500 and 200 for the gold, 7 and 8
        // for the unit index. In the second case the gold and the unit are already written and
        // stay as they are.
        w.tables.tables["players"][0][c.column] = "900";
        const std::string newer = w.tables.snapshot();
        w.http.heal();
        LogCapture log;
        EXPECT_EQ(w.resume().dropped, 1);
        EXPECT_TRUE(log.contains("its rows hold newer values"));
        EXPECT_EQ(w.tables.snapshot(), newer);
    }
}

// Best-effort writes go only after a chain that is done, and their failures
// stop nothing.
TEST(PaidChain, BestEffortWritesFollowADoneChainAndTheirFailuresAreLogged) {
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken chain" : "done chain");
        ChainWorld w;
        PaidChain chain = testing::claimChain(kIds);
        // This statement is one the tables do not know, so it fails. The save after it must still
        // go out, which the row in masters proves; as no such row exists, the save adds it.
        chain.bestEffort.push_back(ChainStep::bestEffortSql("logs", "SELECT nothing"));
        chain.bestEffort.push_back(
            ChainStep::bestEffortSave("masters", {{"id", 6}}, {{"alert", 1}}));
        if (broken) w.http.breakWrite(1, Fault::Refused);
        LogCapture log;
        EXPECT_EQ(w.runChain(std::move(chain)), !broken);
        EXPECT_EQ(log.contains("best-effort write 1 dropped"), !broken);
        EXPECT_EQ(w.tables.tables["masters"].size(), broken ? 0u : 1u);
        EXPECT_EQ(w.failures, broken ? 1 : 0);
    }
}

TEST(PaidChain, ChainsThatCannotBeCheckedOrJournaledAreNotStarted) {
    // Both chains are turned away before any request: each counts one failure, and the number of
    // posts stays 0.
    ChainWorld w;
    PaidChain newRow{"new row"};
    newRow.steps.push_back(ChainStep::save("players", {{"id", ""}}, {{"gold", 1}}, {}));
    PaidChain unchecked{"unchecked"};
    unchecked.steps.push_back(ChainStep::bestEffortSql("units", testing::unitDelete(5, 3)));
    for (auto* chain : {&newRow, &unchecked}) {
        SCOPED_TRACE(chain->name);
        EXPECT_FALSE(w.runChain(*chain));
    }
    EXPECT_EQ(w.failures, 2);
    EXPECT_EQ(w.http.posts, 0u);

    // A journal that cannot be written: nothing is sent.
    fs::create_directories(w.root() / "docs" / PaidChainRunner::kJournalKey);
    // A folder now stands where the journal file would go, so saving it fails and the chain must
    // stop before its first write.
    EXPECT_FALSE(w.runChain(testing::sellChain(kIds)));
    EXPECT_EQ(w.failures, 3);
    EXPECT_EQ(w.http.posts, 0u);
}

TEST(PaidChain, AnUnreadableJournalIsSetAside) {
    for (const char* text :
         {"{not json", "{\"chains\":[{\"id\":1,\"steps\":[{\"kind\":\"x\"}]}]}"}) {
        // The first text is not JSON at all; the second parses but holds a step of an unknown
        // kind. In both cases the resume must still report back, or the start would hang on it.
        SCOPED_TRACE(text);
        ChainWorld w;
        w.files->dataSaveSys(PaidChainRunner::kJournalKey, text);
        w.resume();
        EXPECT_EQ(w.http.posts, 0u);
        EXPECT_EQ(w.runner->journaled(), 0u);
    }
}

TEST(PaidChain, ATransportFailureAtResumeKeepsTheJournal) {
    ChainWorld w;
    // The refused first step leaves the sale in the journal, as it has no handler for that; this
    // is the chain all the resumes below work on.
    w.http.breakWrite(0, Fault::Refused);
    EXPECT_FALSE(w.runChain(testing::sellChain(kIds)));
    struct Down : HttpClient {
        void post(const std::string&, const HttpHeaders&, const std::string&,
                  HttpCallback d) override {
            // Fails each request in transport and answers within the call, so this runner needs no
            // pumping.
            if (d) d({true, "", 0, {}, "down"});
        }
    } down;
    RemoteTableProtocol protocol(down, w.setting, w.state);
    int failures = 0;
    PaidChainRunner runner(protocol, down, *w.files, [&] { ++failures; });
    bool resumed = false;
    runner.resume([&](const ResumeReport&) { resumed = true; });
    // A transport failure ends the resume through the failure callback, and the report never
    // comes. A step refused again drops its chain instead, and an unclear reply keeps the chain
    // but still lets the start go on.
    EXPECT_FALSE(resumed);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(runner.journaled(), 1u);

    // The loads pass and the write itself fails in transport: kept for the start after too.
    w.http.breakWrite(0, Fault::Transport);
    resumed = false;
    // Called on the runner directly, because the world's own resume expects a report and would
    // fail the test here.
    w.runner->resume([&](const ResumeReport&) { resumed = true; });
    w.http.pump();
    EXPECT_FALSE(resumed);
    EXPECT_EQ(w.runner->journaled(), 1u);

    w.http.heal();
    EXPECT_EQ(w.resume().finished, 1);
    // Index 1 is the sale. After two interrupted resumes the unit is gone and the gold is added
    // once, as in an unbroken run.
    EXPECT_EQ(w.tables.snapshot(), succeededRows(chainCases()[1]));
}

}  // namespace
}  // namespace game
