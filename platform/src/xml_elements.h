#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One start tag of an XML document: its name, its attributes (entities
// decoded) and how deep it sits (the root element is at 0).
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    int depth = 0;
    const std::string* attribute(std::string_view key) const;
};

// Reads the elements and attributes of a small XML document in document
// order; text content is skipped. Nothing when the document is malformed
// (an unterminated tag, comment or value, a stray closing tag, or no root).
std::optional<std::vector<XmlElement>> readXmlElements(std::string_view xml);

// Decodes the five named entities and character references; anything else is kept as written.
std::string decodeEntities(std::string_view v);

}  // namespace platform
