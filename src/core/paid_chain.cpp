/*
 * Sends an ordered list of server writes so that a break part way can be picked up at a later
 * start. The whole list goes into a local journal before the first request, each confirmed step is
 * marked there, and the entry is removed at the end. A fresh chain moves from run through next and
 * send, each reply starting the next step. A resumed chain is rebuilt from the journal, and the
 * rows on the server decide whether an unmarked step is counted done, sent or dropped. Both paths
 * share the journal and live_, which keeps resume away from chains still in flight.
 */
#include "core/paid_chain.h"

#include <algorithm>
#include <utility>

#include "core/text_utils.h"
#include "platform/log.h"

namespace game {

namespace {

using platform::Json;

// --- journal form ---------------------------------------------------------

Json fieldsToJson(const FieldList& fields) {
    Json out = Json::array();
    // A pair per field, such as ["gold","40"], keeps the order of the fields and any repeated
    // column, which an object keyed by column would lose.
    for (const auto& [column, value] : fields) out.push_back(Json::array({column, value.text()}));
    return out;
}

// All or nothing: one malformed pair voids the list, so a step is never rebuilt with part of its
// key or values. An empty array is valid and gives an empty list.
std::optional<FieldList> fieldsFromJson(const Json& json) {
    if (!json.is_array()) return std::nullopt;
    FieldList out;
    for (const auto& pair : json) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            return std::nullopt;
        out.emplace_back(pair[0].get<std::string>(), FieldValue(pair[1].get<std::string>()));
    }
    return out;
}

Json checksToJson(const std::vector<RowCheck>& checks) {
    Json out = Json::array();
    for (const auto& c : checks) {
        out.push_back({{"table", c.table},
                       {"where", fieldsToJson(c.where)},
                       {"columns", fieldsToJson(c.columns)},
                       {"present", c.present}});
    }
    return out;
}

std::optional<std::vector<RowCheck>> checksFromJson(const Json& json) {
    if (!json.is_array()) return std::nullopt;
    std::vector<RowCheck> out;
    for (const auto& c : json) {
        // The null default makes a missing member fail the same type test as one of the wrong
        // type, so the plain reads further down find what they expect.
        if (!c.is_object() || !c.value("table", Json()).is_string() ||
            !c.value("present", Json()).is_boolean())
            return std::nullopt;
        auto where = fieldsFromJson(c.value("where", Json()));
        auto columns = fieldsFromJson(c.value("columns", Json()));
        if (!where || !columns) return std::nullopt;
        out.push_back({c["table"].get<std::string>(), std::move(*where), std::move(*columns),
                       c["present"].get<bool>()});
    }
    return out;
}

Json stepToJson(const ChainStep& step) {
    // "done" starts false and is set by markStep once the server has confirmed the step.
    Json out = {{"kind", step.kind == ChainStep::Kind::Save ? "save" : "sql"},
                {"table", step.table},
                {"found", checksToJson(step.found)},
                {"leaves", checksToJson(step.leaves)},
                {"resendSafe", step.resendSafe},
                {"done", false}};
    if (step.kind == ChainStep::Kind::Save) {
        out["key"] = fieldsToJson(step.key);
        out["values"] = fieldsToJson(step.values);
        out["autoTime"] = step.autoTime;
    } else {
        out["statement"] = step.statement;
    }
    return out;
}

std::optional<ChainStep> stepFromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    const Json kind = json.value("kind", Json());
    if (!json.value("table", Json()).is_string() || !json.value("resendSafe", Json()).is_boolean())
        return std::nullopt;
    ChainStep step;
    step.table = json["table"].get<std::string>();
    step.resendSafe = json["resendSafe"].get<bool>();
    if (kind == "save") {
        auto key = fieldsFromJson(json.value("key", Json()));
        auto values = fieldsFromJson(json.value("values", Json()));
        if (!key || !values || !json.value("autoTime", Json()).is_boolean()) return std::nullopt;
        step.key = std::move(*key);
        step.values = std::move(*values);
        step.autoTime = json["autoTime"].get<bool>();
    } else if (kind == "sql" && json.value("statement", Json()).is_string()) {
        // Only this branch sets the kind, since a new ChainStep is a Save already.
        step.kind = ChainStep::Kind::Sql;
        step.statement = json["statement"].get<std::string>();
    } else {
        return std::nullopt;
    }
    // Both lists must be there, but they may be empty, as they are for a record.
    auto found = checksFromJson(json.value("found", Json()));
    auto leaves = checksFromJson(json.value("leaves", Json()));
    if (!found || !leaves) return std::nullopt;
    step.found = std::move(*found);
    step.leaves = std::move(*leaves);
    return step;
}

Json emptyJournal() {
    return {{"chains", Json::array()}};
}

// --- rows -----------------------------------------------------------------

std::optional<std::string> cellText(const Json& row, const std::string& column) {
    const auto it = row.find(column);
    if (it == row.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return platform::numberToText(it->get<double>());
    return std::nullopt;
}

// Compares as text first and then as numbers, because a cell may come back written differently
// from what was sent: "5" and "5.0" match if both read as the same number.
bool sameValue(const std::string& expected, const std::string& actual) {
    if (expected == actual) return true;
    const auto a = platform::textToNumber(expected);
    const auto b = platform::textToNumber(actual);
    return a && b && *a == *b;
}

// With no columns the loop does not run and any row holds, which is how the checks made by
// rowsChecks test existence alone.
bool rowHolds(const Json& row, const FieldList& columns) {
    for (const auto& [column, value] : columns) {
        const auto cell = cellText(row, column);
        if (!cell || !sameValue(value.text(), *cell)) return false;
    }
    return true;
}

std::vector<RowCheck> rowsChecks(const std::string& table, const std::vector<FieldList>& rows,
                                 bool present) {
    std::vector<RowCheck> out;
    for (const auto& row : rows) out.push_back({table, row, {}, present});
    return out;
}

// A record is known by its shape alone: one key column with an empty value, no checks, safe to
// resend. No flag is stored, so a step read back from the journal is recognised the same way.
bool isRecord(const ChainStep& step) {
    return step.kind == ChainStep::Kind::Save && step.found.empty() && step.leaves.empty() &&
           step.resendSafe && step.key.size() == 1 && step.key[0].second.text().empty();
}

bool validStep(const ChainStep& step) {
    if (isRecord(step)) return !step.values.empty();
    // Resume decides by these two lists. check() answers true at once for an empty list, so a step
    // without `leaves` would be counted done without being sent.
    if (step.found.empty() || step.leaves.empty()) return false;
    if (step.kind == ChainStep::Kind::Sql) return !step.statement.empty();
    if (step.key.empty() || step.values.empty()) return false;
    for (const auto& [column, value] : step.key)
        if (value.text().empty()) return false;  // a new row cannot be checked
    return true;
}

const HttpHeaders& sqlHeaders() {
    static const HttpHeaders headers = {
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"Accept-Language", "en-US"},
    };
    return headers;
}

// What a reply says of a write: the confirmation, the server's refusal, or nothing (an error
// page, an empty body, another request's answer), in which case it may have landed. A record's
// refusal forgets a paid purchase, so only the explicit word refuses it.
enum class Heard { Confirmed, Refused, Nothing };

// Expects transport failures to be sorted out by the caller. SQL is judged by the reply's kind
// alone, while a save's refusal is read from the text itself: "ERROR: x" refuses an ordinary save
// but says nothing for a record, whose journal entry then stays.
Heard hearReply(const ChainStep& step, const Reply& reply, const std::string& text) {
    if (step.kind == ChainStep::Kind::Sql) {
        if (reply.kind == ReplyKind::Null) return Heard::Confirmed;
        return reply.kind == ReplyKind::Miss ? Heard::Refused : Heard::Nothing;
    }
    if (reply.kind == ReplyKind::Update || reply.kind == ReplyKind::Insert) return Heard::Confirmed;
    const std::string_view word = trimmed(text);
    if (word == "REFUSED") return Heard::Refused;
    if (!isRecord(step) && word.rfind("ERROR:", 0) == 0) return Heard::Refused;
    return Heard::Nothing;
}

std::string describe(const std::string& name, std::size_t index) {
    return "paid chain \"" + name + "\" step " + std::to_string(index + 1);
}

}  // namespace

// --- steps ------------------------------------------------------------------

ChainStep ChainStep::save(std::string table, FieldList key, FieldList values, FieldList found) {
    ChainStep step = bestEffortSave(std::move(table), key, values);
    step.found = {{step.table, key, std::move(found), true}};
    step.leaves = {{step.table, std::move(key), std::move(values), true}};
    return step;
}

// The empty id and the untouched check lists are what isRecord looks for; adding a check here
// would turn the step into an ordinary save that validStep rejects.
ChainStep ChainStep::record(std::string table, FieldList values) {
    ChainStep step = bestEffortSave(std::move(table), {{"id", ""}}, std::move(values));
    return step;
}

ChainStep ChainStep::insert(std::string table, std::string statement, std::vector<FieldList> rows) {
    ChainStep step = bestEffortSql(std::move(table), std::move(statement));
    // Routes the step to sendOnce, which looks for the rows before it sends the statement again.
    step.resendSafe = false;
    step.found = rowsChecks(step.table, rows, false);
    step.leaves = rowsChecks(step.table, rows, true);
    return step;
}

// The mirror of insert: the rows are there before and gone after. resendSafe keeps its default of
// true, as deleting the same rows again changes nothing.
ChainStep ChainStep::remove(std::string table, std::string statement, std::vector<FieldList> rows) {
    ChainStep step = bestEffortSql(std::move(table), std::move(statement));
    step.found = rowsChecks(step.table, rows, true);
    step.leaves = rowsChecks(step.table, rows, false);
    return step;
}

ChainStep ChainStep::bestEffortSave(std::string table, FieldList key, FieldList values) {
    ChainStep step;
    step.table = std::move(table);
    step.key = std::move(key);
    step.values = std::move(values);
    return step;
}

ChainStep ChainStep::bestEffortSql(std::string table, std::string statement) {
    ChainStep step;
    step.kind = Kind::Sql;
    step.table = std::move(table);
    step.statement = std::move(statement);
    return step;
}

// --- running ----------------------------------------------------------------

struct PaidChainRunner::Run {
    int id = 0;
    PaidChain chain;
    std::size_t index = 0;
};

namespace {

bool validChain(const PaidChain& chain) {
    for (std::size_t i = 0; i < chain.steps.size(); ++i) {
        if (!validStep(chain.steps[i])) {
            platform::logError(describe(chain.name, i) +
                               " names no row to check; the chain is not started");
            return false;
        }
    }
    return true;
}

}  // namespace

// Takes one more than the highest id in the journal, then skips ids of running chains, whose
// entries may be absent if the journal could not be read. Ids 2 and 5 give 6, or 7 while 6 is
// live; an empty journal gives 1.
int PaidChainRunner::newId() {
    int id = 0;
    Json journal = readJournal();
    for (const auto& c : journal["chains"]) id = std::max(id, c.value("id", 0));
    ++id;
    while (live_.count(id)) ++id;
    return id;
}

// The id is not put into live_, so a resume in this same start takes the chain too.
bool PaidChainRunner::adopt(const PaidChain& chain) {
    return validChain(chain) && addToJournal(newId(), chain);
}

void PaidChainRunner::run(PaidChain chain) {
    if (!validChain(chain)) {
        failure_();
        return;
    }
    auto run = std::make_shared<Run>();
    run->chain = std::move(chain);
    run->id = newId();
    if (!addToJournal(run->id, run->chain)) {
        // Without the journal a break could not be finished: nothing is paid yet.
        platform::logError("paid chain \"" + run->chain.name +
                           "\" not started: its journal cannot be written");
        failure_();
        return;
    }
    // Entered before the first request, so a resume begun while the chain is in flight skips its
    // entry and does not send the same steps a second time.
    live_.insert(run->id);
    next(std::move(run));
}

void PaidChainRunner::next(std::shared_ptr<Run> run) {
    if (run->index == run->chain.steps.size()) {
        finish(std::move(run));
        return;
    }
    const ChainStep& step = run->chain.steps[run->index];
    send(step, [this, run](Sent sent) {
        if (sent == Sent::Confirmed) {
            // The mark uses the index before it moves on. If the program stops between the reply
            // and the mark, resume loads the rows, finds what the step leaves and counts it done.
            markStep(run->id, run->index);
            ++run->index;
            next(run);
            return;
        }
        // Only the first step qualifies: once a later one is refused, earlier writes stand on the
        // server and the entry must stay for resume to deal with.
        if (sent == Sent::Refused && run->index == 0 && run->chain.firstRefused) {
            platform::logInfo(describe(run->chain.name, 0) + " refused; nothing was written");
            // The entry and the live id go before the callback, so a chain started from it does
            // not meet the old one.
            removeFromJournal(run->id);
            live_.erase(run->id);
            run->chain.firstRefused();
            return;
        }
        platform::logWarn(describe(run->chain.name, run->index) +
                          (sent == Sent::Refused          ? " refused"
                           : sent == Sent::TransportError ? " failed in transport"
                                                          : " got a reply that says nothing") +
                          "; left to the next start");
        // The entry stays in the journal, and no longer being live it is open to the next call of
        // resume.
        live_.erase(run->id);
        if (!run->chain.quiet) failure_();
    });
}

// The entry is removed first, so a stop after this point loses best-effort writes and effects but
// repeats no step. The effects do not wait for the best-effort replies.
void PaidChainRunner::finish(std::shared_ptr<Run> run) {
    removeFromJournal(run->id);
    live_.erase(run->id);
    // The writes move into a vector of their own, which the callbacks share after the Run is gone.
    sendBestEffort(std::make_shared<std::vector<ChainStep>>(std::move(run->chain.bestEffort)), 0,
                   run->chain.name);
    for (auto& effect : run->chain.effects)
        if (effect) effect();
}

// Each reply starts the next write whatever its outcome, so one failure does not hold back the
// rest.
void PaidChainRunner::sendBestEffort(std::shared_ptr<std::vector<ChainStep>> steps,
                                     std::size_t index, std::string name) {
    if (index == steps->size()) return;
    send((*steps)[index], [this, steps, index, name](Sent sent) {
        if (sent != Sent::Confirmed)
            platform::logWarn("paid chain \"" + name + "\": best-effort write " +
                              std::to_string(index + 1) + " dropped");
        sendBestEffort(steps, index + 1, name);
    });
}

void PaidChainRunner::send(const ChainStep& step, std::function<void(Sent)> done) {
    // Copies the step, because the caller's reference may be gone by the time the reply arrives.
    auto judge = [step, done](const HttpResult& result) {
        const Reply reply = classifyReply(result);
        if (reply.kind == ReplyKind::TransportError) return done(Sent::TransportError);
        switch (hearReply(step, reply, result.response)) {
            case Heard::Confirmed:
                return done(Sent::Confirmed);
            case Heard::Refused:
                return done(Sent::Refused);
            case Heard::Nothing:
                return done(Sent::Unclear);
        }
    };
    if (step.kind == ChainStep::Kind::Save) {
        protocol_.saveDB(step.table, step.key, step.values, judge, step.autoTime);
    } else if (step.resendSafe) {
        protocol_.getDBsql(step.table, step.statement, judge);
    } else {
        // `done` may be moved here, since `judge` holds its own copy.
        sendOnce(step, 0, std::move(done));
    }
}

// `resends` counts the repeats already made, so the statement is posted at most kMaxResends + 1
// times: a limit of 2 would allow posts with 0, 1 and 2.
void PaidChainRunner::sendOnce(ChainStep step, int resends, std::function<void(Sent)> done) {
    const std::string url = protocol_.getServerURL(step.table, "_sql");
    const std::string body = buildSqlBody(step.statement);
    http_.post(url, sqlHeaders(), body,
               [this, step = std::move(step), resends, done](const HttpResult& result) mutable {
                   const Reply reply = classifyReply(result);
                   const Heard heard = reply.kind == ReplyKind::TransportError
                                           ? Heard::Nothing
                                           : hearReply(step, reply, result.response);
                   if (heard == Heard::Confirmed) return done(Sent::Confirmed);
                   if (heard == Heard::Refused) return done(Sent::Refused);
                   const Sent failed = reply.kind == ReplyKind::TransportError
                                           ? Sent::TransportError
                                           : Sent::Unclear;
                   // Without `leaves` the check would report success at once, and a write that may
                   // never have landed would pass as confirmed.
                   if (resends >= RemoteTableProtocol::kMaxResends || step.leaves.empty())
                       return done(failed);
                   // The reply may be lost after the server applied it.
                   check(step.leaves, [this, step, resends, done](std::optional<bool> landed,
                                                                  bool transport) mutable {
                       // When the load cannot tell whether the rows exist, the step ends here:
                       // sending it again could insert them twice.
                       if (!landed) return done(transport ? Sent::TransportError : Sent::Unclear);
                       if (*landed) return done(Sent::Confirmed);
                       sendOnce(std::move(step), resends + 1, std::move(done));
                   });
               });
}

// Works through the list one load at a time: it takes the first check and, if that holds, calls
// itself with the rest. The first check that fails or cannot be read ends it, and an empty list
// counts as holding.
void PaidChainRunner::check(std::vector<RowCheck> checks,
                            std::function<void(std::optional<bool>, bool)> done) {
    if (checks.empty()) {
        done(true, false);
        return;
    }
    RowCheck first = checks.front();
    checks.erase(checks.begin());
    LoadParams params;
    for (const auto& [column, value] : first.where) params.condition.emplace_back(column, value);
    protocol_.loadDB(
        first.table, "first", params,
        [this, first, rest = std::move(checks), done](const HttpResult& result) mutable {
            const Reply reply = classifyReply(result);
            if (reply.kind == ReplyKind::TransportError) return done(std::nullopt, true);
            bool holds = false;
            if (reply.kind == ReplyKind::NoData) {
                // No data satisfies a check for absence. A row that is found fails such a check
                // whatever its columns hold.
                holds = !first.present;
            } else if (reply.kind == ReplyKind::Json && reply.json.is_object()) {
                holds = first.present && rowHolds(reply.json, first.columns);
            } else {
                platform::logWarn("paid chain: the check of " + first.table +
                                  " got an unreadable reply");
                // An unreadable reply gives no answer instead of false, because callers take false
                // as a reason to send again or to drop the chain.
                return done(std::nullopt, false);
            }
            if (!holds) return done(false, false);
            check(std::move(rest), std::move(done));
        });
}

// --- resume -----------------------------------------------------------------

struct PaidChainRunner::Resume {
    std::vector<Json> chains;
    std::size_t chain = 0;
    int id = 0;
    std::string name;
    std::vector<ChainStep> steps;
    std::size_t step = 0;
    ResumeReport report;
    Resumed done;
};

void PaidChainRunner::resume(Resumed done) {
    if (resuming_) {
        platform::logWarn("paid chains: a resume is already under way");
        // The second caller gets an empty report at once, while the resume under way keeps its own
        // callback.
        if (done) done({});
        return;
    }
    auto r = std::make_shared<Resume>();
    r->done = std::move(done);
    Json journal = readJournal();
    for (const auto& c : journal["chains"])
        if (!live_.count(c.value("id", 0))) r->chains.push_back(c);
    // Set before resumeChain, which clears it within the same call when there is nothing to
    // resume; in the other order it would stay true and turn away every later resume.
    resuming_ = true;
    resumeChain(std::move(r));
}

// Drops unreadable entries in the loop and hands the first readable one to resumeStep, which moves
// `chain` on and comes back here when that chain is finished, dropped or kept.
void PaidChainRunner::resumeChain(std::shared_ptr<Resume> r) {
    while (r->chain < r->chains.size()) {
        const Json& c = r->chains[r->chain];
        r->id = c.value("id", 0);
        r->name = c.contains("name") && c["name"].is_string() ? c["name"].get<std::string>() : "";
        r->steps.clear();
        r->step = 0;
        bool readable = c.value("steps", Json()).is_array();
        // Counts the unbroken run of marks from the start. Flags true, true, false, true give 2,
        // because at the fourth step the count no longer equals the position, so work starts again
        // at index 2.
        std::size_t marked = 0;
        if (readable) {
            for (const auto& s : c["steps"]) {
                auto step = stepFromJson(s);
                if (!step) {
                    // One bad step voids the entry, since skipping it would send later steps
                    // without the one they follow.
                    readable = false;
                    break;
                }
                // Marks run from the first step on, each after the last.
                if (s.contains("done") && s["done"] == true && marked == r->steps.size()) ++marked;
                r->steps.push_back(std::move(*step));
            }
        }
        if (readable) {
            // This may equal the number of steps, when the last mark was written but the entry was
            // not removed; resumeStep then only finishes the chain.
            r->step = marked;
            resumeStep(std::move(r));
            return;
        }
        platform::logError("paid chain \"" + r->name + "\": unreadable journal entry dropped");
        removeFromJournal(r->id);
        ++r->report.dropped;
        ++r->chain;
    }
    // Cleared before the callback, so that `done` may begin another resume.
    resuming_ = false;
    if (r->done) r->done(r->report);
}

// Decides one step from the rows on the server and goes on from the reply. For a save taking gold
// from 50 to 40, a row holding 40 counts the step as done, 50 sends it, and 35 drops the chain
// because something else has changed the row since.
void PaidChainRunner::resumeStep(std::shared_ptr<Resume> r) {
    auto drop = [this, r](const std::string& why) {
        platform::logWarn(describe(r->name, r->step) + " dropped at resume (" + why +
                          "); the rest of its chain with it");
        removeFromJournal(r->id);
        ++r->report.dropped;
        ++r->chain;
        resumeChain(r);
    };
    // Only the position moves on: the journal entry and its marks stay as they are.
    auto keep = [this, r](const std::string& why) {
        platform::logWarn(describe(r->name, r->step) + " kept for the next start (" + why + ")");
        ++r->report.kept;
        ++r->chain;
        resumeChain(r);
    };
    auto stop = [this, r] {
        // The network is down: the journal stays for the next start.
        platform::logWarn("paid chains: resume stopped by a transport failure");
        // Cleared although chains remain, so that a later call can start over from the journal.
        resuming_ = false;
        failure_();
    };
    auto advance = [this, r] {
        markStep(r->id, r->step);
        ++r->step;
        resumeStep(r);
    };
    if (r->step == r->steps.size()) {
        removeFromJournal(r->id);
        ++r->report.finished;
        ++r->chain;
        resumeChain(r);
        return;
    }
    const ChainStep& step = r->steps[r->step];
    // The capture by value copies the ChainStep behind the reference, so it stays valid after
    // resumeChain clears r->steps for the next chain.
    auto resend = [=, this] {
        send(step, [=](Sent sent) {
            if (sent == Sent::TransportError) return stop();
            if (sent == Sent::Unclear) return keep("a reply that says nothing");
            if (sent != Sent::Confirmed) return drop("failed again");
            // Noted before advance(), which may run through to the end and hand the report over.
            r->report.written.insert(step.table);
            advance();
        });
    };
    // A record is answered as the first when it stands already: it is sent again unchecked.
    if (isRecord(step)) return resend();
    // `leaves` comes before `found`, so a step that landed but lost its reply is not sent again. A
    // save that changes nothing satisfies both and is counted done unsent.
    check(step.leaves, [=, this](std::optional<bool> done, bool transport) {
        if (!done) return transport ? stop() : keep("unreadable check");
        if (*done) return advance();
        // All the rows must still be as found. An INSERT of two rows with just one present fails
        // both checks, and its chain is dropped.
        check(step.found, [=](std::optional<bool> found, bool lost) {
            if (!found) return lost ? stop() : keep("unreadable check");
            if (!*found) return drop("its rows hold newer values");
            resend();
        });
    });
}

// --- journal ----------------------------------------------------------------

std::size_t PaidChainRunner::journaled() {
    return readJournal()["chains"].size();
}

// Returns an object with a "chains" array in every case, so callers index it without testing. A
// missing, empty or unreadable file gives an empty journal.
Json PaidChainRunner::readJournal() {
    const auto text = files_.dataLoadSys(kJournalKey);
    if (!text || text->empty()) return emptyJournal();
    auto json = platform::parseJson(*text);
    if (!json || !json->is_object() || !json->value("chains", Json()).is_array()) {
        platform::Log::get().once(platform::LogLevel::Error, "paidchains:corrupt",
                                  "the paid-chain journal is unreadable; it is set aside");
        return emptyJournal();
    }
    // Every entry kept is an object with a whole-number id.
    Json journal = emptyJournal();
    // Callers read the id as an int without testing it, which relies on this filter. Entries left
    // out here also vanish from the file at the next write.
    for (auto& c : (*json)["chains"]) {
        if (c.is_object() && c.contains("id") && c["id"].is_number_integer())
            journal["chains"].push_back(std::move(c));
    }
    return journal;
}

// Replaces the whole journal. Of the callers only addToJournal passes the result on; a failed mark
// or removal leaves an entry that resume settles by its checks.
bool PaidChainRunner::writeJournal(const Json& journal) {
    // An empty journal is the empty file, as a key never saved reads.
    return files_.dataSaveSys(kJournalKey,
                              journal["chains"].empty() ? "" : platform::dumpJson(journal),
                              platform::Durability::Synced);
}

bool PaidChainRunner::addToJournal(int id, const PaidChain& chain) {
    Json journal = readJournal();
    Json steps = Json::array();
    for (const auto& step : chain.steps) steps.push_back(stepToJson(step));
    // Only the steps are stored. The best-effort writes, effects, firstRefused and quiet live in
    // memory, so a chain finished by resume runs none of them.
    journal["chains"].push_back({{"id", id}, {"name", chain.name}, {"steps", std::move(steps)}});
    return writeJournal(journal);
}

void PaidChainRunner::markStep(int id, std::size_t step) {
    // A mark that cannot be written only costs a check at the next start.
    Json journal = readJournal();
    for (auto& c : journal["chains"]) {
        if (c.value("id", 0) != id) continue;
        // The bound keeps the index from adding elements past the end of the stored array.
        if (c.value("steps", Json()).is_array() && step < c["steps"].size())
            c["steps"][step]["done"] = true;
        writeJournal(journal);
        return;
    }
}

// Copies over every entry but the one with this id. An unknown id leaves the entries as they were,
// and removing the last one saves the empty text.
void PaidChainRunner::removeFromJournal(int id) {
    Json journal = readJournal();
    Json kept = Json::array();
    for (auto& c : journal["chains"])
        if (c.value("id", 0) != id) kept.push_back(std::move(c));
    journal["chains"] = std::move(kept);
    writeJournal(journal);
}

}  // namespace game
