// The table endpoint's condition and order parsers: an accepted condition,
// rebuilt with its values, compiles to the same statement and shape.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "write_policy.h"

using namespace tableserver;

// Byte 0 picks the table, the low bit of byte 1 picks order or condition, and the rest is the text
// to compile. An accepted order must hold no values; an accepted condition is rendered with its
// values and compiled again, and both results must agree. Rejected text is a normal outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Catalog catalog = fuzz::schemaCatalog();
    static const std::vector<const TableInfo*> tables = [] {
        std::vector<const TableInfo*> t;
        for (const auto& rule : clientTables()) {
            // The pointers lead into the static catalogue, which is built first and outlives them.
            if (const TableInfo* info = catalog.find(rule.table)) t.push_back(info);
        }
        return t;
    }();
    if (size < 2 || size > 64 * 1024) return 0;
    const TableInfo& table = *tables[data[0] % tables.size()];
    const bool order = data[1] & 1;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    CatalogResolver names(catalog);
    std::string error;
    if (order) {
        auto first = compileOrder(text, table, names, error);
        if (first && (!first->params.empty() || first->sql.find('?') != std::string::npos)) {
            fuzz::fault("an order holds a value", text, first->sql);
        }
        return 0;
    }
    auto first = compileCondition(text, table, names, error);
    if (!first) return 0;
    // The result is dropped: the call just exercises `pins` on each accepted shape.
    WritePolicy::pins(first->shape, "oudid");
    const std::string again = fuzz::render(first->sql, first->params);
    auto second = compileCondition(again, table, names, error);
    if (!second) fuzz::fault("the rebuilt condition does not compile", again, error);
    if (second->shape != first->shape)
        fuzz::fault("the shape changed", first->shape, second->shape);
    // Both texts hold "?" where the values stood, so they can be compared directly.
    if (second->sql != first->sql) fuzz::fault("the condition changed", first->sql, second->sql);
    return 0;
}
