#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tableserver {

enum class ColumnKind { Integer, Real, Text };

struct ColumnInfo {
    std::string name;
    ColumnKind kind = ColumnKind::Text;
};

struct TableInfo {
    std::string name;
    std::vector<ColumnInfo> columns;
    // The column sets of the primary key and every unique key.
    std::vector<std::vector<std::string>> uniqueKeys;
    bool autoIncrementId = false;
    // A score battle event's row (`raidMasters.tablename`) names it.
    bool namedByEvent = false;

    // Column names compare without regard to case, as the database does.
    const ColumnInfo* find(std::string_view column) const;
};

// The tables and columns of one database, as the server may name them in SQL.
class Catalog {
  public:
    void add(TableInfo table);
    const TableInfo* find(std::string_view table) const;
    size_t size() const { return tables_.size(); }

  private:
    std::map<std::string, TableInfo, std::less<>> tables_;
};

// Answers what the parsers may name: a table and its columns. The catalogue
// form checks against the schema; the permissive form takes every name as
// written and serves to reduce the listed example statements to shapes.
class NameResolver {
  public:
    virtual ~NameResolver() = default;
    // Returns nullptr when the table is unknown.
    virtual const TableInfo* table(std::string_view name) const = 0;
    virtual const ColumnInfo* column(const TableInfo& table, std::string_view name) const = 0;
};

class CatalogResolver : public NameResolver {
  public:
    explicit CatalogResolver(const Catalog& catalog) : catalog_(catalog) {}
    const TableInfo* table(std::string_view name) const override { return catalog_.find(name); }
    const ColumnInfo* column(const TableInfo& t, std::string_view name) const override {
        return t.find(name);
    }

  private:
    const Catalog& catalog_;
};

class PermissiveResolver : public NameResolver {
  public:
    const TableInfo* table(std::string_view name) const override;
    const ColumnInfo* column(const TableInfo& t, std::string_view name) const override;

  private:
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::unique_ptr<TableInfo>, std::less<>> tables_;
    mutable std::map<std::string, std::unique_ptr<ColumnInfo>, std::less<>> columns_;
};

}  // namespace tableserver
