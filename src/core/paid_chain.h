#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/http_client.h"
#include "core/local_files.h"
#include "core/remote_table.h"

namespace game {

// What a load "first" of one row finds: the row picked by `where` (column
// equalities) holds `columns`, or, with `present` false, no row matches.
struct RowCheck {
    std::string table{};
    FieldList where{};
    FieldList columns{};  // empty: only that the row exists
    bool present = true;
};

// One write of a chain. It carries the values it leaves, never an
// increment, so that sending it twice leaves the same row.
struct ChainStep {
    enum class Kind { Save, Sql };

    Kind kind = Kind::Save;
    std::string table;
    FieldList key;     // Save: the row
    FieldList values;  // Save: what the row holds afterwards
    bool autoTime = false;
    std::string statement;  // Sql
    // False for a write that would land twice when sent twice (an INSERT):
    // after a transport failure it is sent again only once a load shows it
    // has not landed.
    bool resendSafe = true;
    std::vector<RowCheck> found;   // what the chain found before the step
    std::vector<RowCheck> leaves;  // what the rows hold once it is done; none for a record

    // A save of one row; `found` holds the columns' values before it.
    static ChainStep save(std::string table, FieldList key, FieldList values, FieldList found);
    // A save making a new row that the server answers as the first when it gets it again
    // (a store purchase by its transaction): sent again freely, never checked.
    static ChainStep record(std::string table, FieldList values);
    // One INSERT statement making `rows` (each the columns that pick it).
    static ChainStep insert(std::string table, std::string statement, std::vector<FieldList> rows);
    // One DELETE statement removing `rows`.
    static ChainStep remove(std::string table, std::string statement, std::vector<FieldList> rows);
    // Writes sent once the chain is done, whose failure is only logged.
    static ChainStep bestEffortSave(std::string table, FieldList key, FieldList values);
    static ChainStep bestEffortSql(std::string table, std::string statement);
};

// A paid chain or a claim. Order the steps so that what the player gives
// (or the claim's mark) comes first and what the player gets last; where
// price and goods are columns of one row, make them one save.
struct PaidChain {
    std::string name{};                            // for the log
    std::vector<ChainStep> steps{};                // journaled, each after the last is confirmed
    std::vector<ChainStep> bestEffort{};           // other players' rows, news
    std::vector<std::function<void()>> effects{};  // local files, scenes: once the steps are done
    // When set, a first step that the server answers with a refusal (so nothing of the chain
    // was written) takes the chain out of the journal and calls this instead of the failure:
    // a claim keyed by the values it read finds the row changed and reads it again.
    std::function<void()> firstRefused{};
    // A write nothing waits for: its failure is only logged and left to the next start's resume.
    bool quiet = false;
};

// What a resume did.
struct ResumeReport {
    int finished = 0;               // chains brought to their end
    int dropped = 0;                // chains given up at a step (refused again or overtaken)
    int kept = 0;                   // chains left for the next start (a reply that said nothing)
    std::set<std::string> written;  // tables the resume wrote to: reload them
};

// Runs paid chains through the protocol, with a journal in the documents
// folder that lets the next start finish a broken chain. It must outlive
// the requests it sends (it lives as long as the game).
class PaidChainRunner {
  public:
    using Failure = std::function<void()>;
    using Resumed = std::function<void(const ResumeReport&)>;

    static constexpr const char* kJournalKey = "paidchains";

    // `http` is the protocol's transport: INSERTs are sent through it once,
    // so that a lost reply is checked before a resend. `failure` ends a
    // failed chain (the game passes the network alert for the current view).
    PaidChainRunner(RemoteTableProtocol& protocol, HttpClient& http, LocalFiles& files,
                    Failure failure)
        : protocol_(protocol), http_(http), files_(files), failure_(std::move(failure)) {}

    // Journals the chain, then sends its steps one by one. A step answered
    // other than "UPDATE"/"INSERT" (a save) or "null" (SQL) stops the chain
    // in the failure callback; the journal keeps what is left for resume.
    // Only the server's refusal ("REFUSED" or "ERROR: ..." to a save, "MISS"
    // to SQL; a record is refused by "REFUSED" alone) counts as refused: any
    // other reply (an error page, an empty body, another request's answer)
    // says nothing of whether the write landed and counts as a transport
    // failure.
    // Once every step is confirmed the journal entry goes, the best-effort
    // writes are sent in order and the effects run.
    void run(PaidChain chain);

    // Finishes the chains a former run left in the journal: each step not
    // marked is counted done when its rows already hold what it leaves, sent
    // when they still hold what it found, and otherwise dropped with the rest
    // of its chain (something newer happened). A step refused again is
    // dropped likewise, so no start loops on it. A load or a write that
    // fails in transport keeps the journal and ends in the failure callback;
    // `done` is not called then. A reply that says nothing (above) leaves
    // its chain in the journal for the next start and goes on with the next.
    void resume(Resumed done);

    // Journals the chain without sending anything: the next resume finishes it like a
    // broken one, step by step from the first, each only while its rows hold what it found.
    // False when the chain is not valid or the journal cannot be written.
    bool adopt(const PaidChain& chain);

    // Chains still in the journal (run by this or a former start, not ended).
    std::size_t journaled();

  private:
    struct Run;
    struct Resume;
    // Unclear: a reply that is neither the confirmation nor the server's refusal.
    enum class Sent { Confirmed, Refused, TransportError, Unclear };

    int newId();
    void next(std::shared_ptr<Run> run);
    void finish(std::shared_ptr<Run> run);
    void sendBestEffort(std::shared_ptr<std::vector<ChainStep>> steps, std::size_t index,
                        std::string name);
    void resumeChain(std::shared_ptr<Resume> resume);
    void resumeStep(std::shared_ptr<Resume> resume);

    // Sends one step; `done` gets the outcome.
    void send(const ChainStep& step, std::function<void(Sent)> done);
    void sendOnce(ChainStep step, int resends, std::function<void(Sent)> done);
    // Loads every check; `done` gets true when all hold, false when one does
    // not, nothing when a load failed (true in `transport` for a transport
    // failure).
    void check(std::vector<RowCheck> checks, std::function<void(std::optional<bool>, bool)> done);

    platform::Json readJournal();
    bool writeJournal(const platform::Json& journal);
    bool addToJournal(int id, const PaidChain& chain);
    void markStep(int id, std::size_t step);
    void removeFromJournal(int id);

    RemoteTableProtocol& protocol_;
    HttpClient& http_;
    LocalFiles& files_;
    Failure failure_;
    std::set<int> live_;  // chains of this start still running
    bool resuming_ = false;
};

}  // namespace game
