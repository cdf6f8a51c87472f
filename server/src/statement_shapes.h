#pragma once

#include <map>
#include <string>
#include <vector>

namespace tableserver {

// A statement the game sends to the SQL endpoint, written with sample
// values. Its shape (see Compiled) is what the endpoint accepts.
struct StatementExample {
    const char* name;
    const char* sql;
};

// Every statement shape the game sends. Adding a client statement means
// adding its example here and a test.
const std::vector<StatementExample>& clientStatements();

class ShapeList {
  public:
    explicit ShapeList(const std::vector<StatementExample>& examples);

    // The example's name for an accepted shape, or nullptr.
    const std::string* find(const std::string& shape) const;
    // Examples that did not compile (a fault in the list itself).
    const std::vector<std::string>& faults() const { return faults_; }
    size_t size() const { return shapes_.size(); }

  private:
    std::map<std::string, std::string> shapes_;
    std::vector<std::string> faults_;
};

}  // namespace tableserver
