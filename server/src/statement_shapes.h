#pragma once

#include <map>
#include <string>
#include <vector>

namespace tableserver {

// A statement the game sends to the SQL endpoint, written with sample
// values. Its shape (see Compiled) is what the endpoint accepts.
// The name the score-table examples use for every event's table.
inline constexpr const char* kScoreTableName = "scoreTable";

struct StatementExample {
    const char* name;
    const char* sql;
    // How many alternatives one list of it may hold (OR terms, IN elements,
    // VALUES rows), when more than the example holds.
    size_t maxRepeats = 1;
    // An insert of rows that stand for members of a set: a row already there
    // is left as it is and the others are added.
    bool setRows = false;
    // Columns (joined by ",") every value of which, compared or inserted,
    // must be the caller's account: the rows are the caller's own.
    const char* caller = "";
    // A value those columns may hold beside the caller's account.
    const char* callerOr = "";
};

// The most units a player holds (the capacity the shop sells up to).
inline constexpr size_t kMaxUnits = 300;

// Every statement shape the game sends. Adding a client statement means
// adding its example here and a test.
const std::vector<StatementExample>& clientStatements();

class ShapeList {
  public:
    explicit ShapeList(const std::vector<StatementExample>& examples);

    struct Accepted {
        std::string name;
        size_t maxRepeats = 1;
        bool setRows = false;
        std::string caller;
        std::string callerOr;
    };
    // The example of an accepted shape, or nullptr.
    const Accepted* find(const std::string& shape) const;
    // Examples that did not compile (a fault in the list itself).
    const std::vector<std::string>& faults() const { return faults_; }
    size_t size() const { return shapes_.size(); }

  private:
    std::map<std::string, Accepted> shapes_;
    std::vector<std::string> faults_;
};

}  // namespace tableserver
