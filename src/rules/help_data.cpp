/*
 * Looks up help content in a JSON file compiled into the program. The first request parses the
 * file and keeps it for the life of the process; getHelpData turns its argument into a number,
 * then copies out the index or one page. Input that names nothing gives an empty object, not an
 * error.
 */
#include "rules/help_data.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "platform/log.h"
#include "rules/help_files.h"

namespace game {

namespace {

using platform::Json;

const Json& content() {
    // Initialised once, on the first call; a failed load is kept as well, so every later request
    // then finds no pages.
    static const Json data = [] {
        for (const EmbeddedText& file : helpFiles()) {
            if (file.name != "help_data") continue;
            Json parsed = platform::parseJsonValue(file.text);
            if (parsed.is_object()) return parsed;
        }
        // The tests read the file, so only a broken build gets here: no help.
        platform::Log::get().once(platform::LogLevel::Error, "help-data",
                                  "help content is missing or not an object");
        return Json::object();
    }();
    return data;
}

// A number, or a text that reads as one whole number (spaces around it allowed).
std::optional<double> asNumber(const Json& n) {
    if (n.is_number()) return n.get<double>();
    if (!n.is_string()) return std::nullopt;
    const std::string& s = n.get_ref<const std::string&>();
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    const auto last = s.find_last_not_of(" \t\r\n");
    double v = 0;
    const char* b = s.data() + first;
    const char* e = s.data() + last + 1;
    auto [end, ec] = std::from_chars(b, e, v);
    // The whole trimmed text must be consumed: "204" passes, "204a" and "2 04" do not.
    if (ec != std::errc() || end != e) return std::nullopt;
    return v;
}

}  // namespace

Json getHelpData(const Json& n) {
    const auto v = asNumber(n);
    // from_chars also accepts "inf" and "nan", which must be stopped before the cast below.
    if (!v || !std::isfinite(*v)) return Json::object();
    const Json& data = content();
    if (*v == 0) return data.value("index", Json::array());
    // The bound keeps the cast to long long in range. 204.0 goes on to key "204", while 204.5
    // gives an empty object.
    if (*v != std::floor(*v) || std::fabs(*v) > 1e9) return Json::object();
    const auto key = std::to_string(static_cast<long long>(*v));
    const auto pages = data.find("pages");
    if (pages == data.end() || !pages->contains(key)) return Json::object();
    return (*pages)[key];
}

}  // namespace game
