// The SQL endpoint's parser and shape matcher: whatever it accepts, rebuilt
// with its values put back, is again a statement of the same listed shape.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "statement_shapes.h"

using namespace tableserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Catalog catalog = fuzz::schemaCatalog();
    static const ShapeList shapes(clientStatements());
    if (size > 64 * 1024) return 0;
    const std::string sql(reinterpret_cast<const char*>(data), size);
    CatalogResolver names(catalog);
    std::string error;
    auto first = compileStatement(sql, names, error);
    if (!first) return 0;
    const ShapeList::Accepted* accepted = shapes.find(first->shape);
    if (!accepted || first->repeats > accepted->maxRepeats) return 0;
    const std::string again = fuzz::render(first->sql, first->params);
    auto second = compileStatement(again, names, error);
    if (!second) fuzz::fault("the rebuilt statement does not compile", again, error);
    if (second->shape != first->shape)
        fuzz::fault("the shape changed", first->shape, second->shape);
    if (second->sql != first->sql) fuzz::fault("the statement changed", first->sql, second->sql);
    return 0;
}
