/*
 * Finds display texts in two stores and fills in their values. Numbered texts sit in a sorted
 * array that find searches by halves, and fill then puts the value in place of the mark. Keyed
 * texts come from JSON tables grouped by language, parsed on the first keyed lookup and unchanged
 * afterwards. A miss in either store is logged and gives an empty text instead of an error.
 */
#include "core/text_data.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string_view>

#include "platform/json.h"
#include "platform/log.h"

namespace game {

namespace {

struct TextEntry {
    int n;
    std::string_view text;
};

constexpr std::string_view kValueMark = "{value}";

// Ascending by number. The notice page lines (82-90) fit the stage at size 15.
constexpr TextEntry kTexts[] = {
    {1, "ダウンロードエラー "},
    {2, "通信エラー"},
    {3,
     "通信に失敗しました。\n電波状況の良い場所で\nもう一度お試しください。\nタイトル画面に戻ります"
     "。"},
    {17, "お知らせ"},
    {25, "OK"},
    {28, "いいえ"},
    {29, "はい"},
    {33, "名前が長すぎます"},
    {65, "購入キャンセル"},
    {66, "購入はキャンセルされました。"},
    {67, "購入エラー"},
    {68, "購入に失敗しました。\n時間をおいてもう一度お試しください。"},
    {69, "新しいバージョンが公開されています。\nストアから最新版にアップデートしてください。"},
    {70, "ダイヤは有料のアイテムです。\nダイヤの購入画面に進みますか？"},
    {71, "あなたは未成年ですか？\n未成年の方は保護者の方の同意を\n得てから購入してください。"},
    {72, "このストアではダイヤの販売を\n行っておりません。"},
    {82, "【ご注意】"},
    {83, "本アプリは通信を利用して遊ぶゲームです。"},
    {84, "電波状況の良い場所でプレイしてください。"},
    {85, "通信料はお客様のご負担となります。"},
    {86, "ゲーム内には一部有料のアイテムがあります。"},
    {87, "未成年の方は保護者の同意を得てください。"},
    {88, "長時間のプレイには休憩をはさみましょう。"},
    {89, "画面をタッチすると"},
    {90, "タイトル画面へ進みます。"},
    {107, "名前を登録しました。"},
    {108, "名前は10文字以内で入力してください。"},
    {162, "購入完了"},
    {163, "ダイヤを{value}個購入しました。"},
    {215, "通信待ち"},
    {216, "通信に時間がかかっています。\nこのまま待ちますか？\nタイトル画面に戻りますか？"},
    {217, "待つ"},
    {218, "タイトルへ戻る"},
};

const TextEntry* find(int n) {
    // Binary search works only while kTexts stays ascending; an entry added out of order could be
    // missed.
    const auto* it = std::lower_bound(std::begin(kTexts), std::end(kTexts), n,
                                      [](const TextEntry& e, int key) { return e.n < key; });
    // The search stops at the first number not below n, so a gap must be told from a hit: asking
    // for 4 lands on 17.
    if (it == std::end(kTexts) || it->n != n) return nullptr;
    return it;
}

std::string fill(std::string_view text, const std::string& value) {
    std::string out(text);
    if (const auto at = out.find(kValueMark); at != std::string::npos) {
        out.replace(at, kValueMark.size(), value);
    }
    return out;
}

using KeyedTable = std::map<std::string, std::string, std::less<>>;

// Read once from the compiled-in files; a file that does not parse is logged and left out.
const std::map<std::string, KeyedTable, std::less<>>& keyedTables() {
    // The static is built once, on first use, and lives until the program ends, so keyed can hand
    // out pointers into it.
    static const auto tables = [] {
        std::map<std::string, KeyedTable, std::less<>> out;
        for (const EmbeddedText& file : textFiles()) {
            const std::string_view name = file.name;
            // The part before the first underscore is the language: "zHs_battle.json" goes to
            // "zHs".
            const std::string lang(name.substr(0, name.find('_')));
            const platform::Json j = platform::Json::parse(file.text, nullptr, false);
            if (!j.is_object()) {
                platform::logError("texts: " + std::string(name) + " is not a table of texts");
                continue;
            }
            // Files of one language share a table; a key found in two of them keeps the text of
            // the later file.
            KeyedTable& table = out[lang];
            for (auto it = j.begin(); it != j.end(); ++it)
                if (it.value().is_string()) table[it.key()] = it.value().get<std::string>();
        }
        return out;
    }();
    return tables;
}

const std::string* keyed(std::string_view lang, std::string_view key) {
    const auto& tables = keyedTables();
    const auto table = tables.find(lang);
    if (table == tables.end()) return nullptr;
    const auto it = table->second.find(key);
    return it == table->second.end() ? nullptr : &it->second;
}

}  // namespace

std::string getTextData(std::string_view key, std::string_view lang,
                        std::initializer_list<std::string_view> values) {
    const std::string* text = keyed(lang, key);
    // The fallback works key by key, so a table that lacks one text still serves its others.
    if (!text) text = keyed("ja", key);
    if (!text) {
        platform::Log::get().once(platform::LogLevel::Warn, "text-data:" + std::string(key),
                                  "no text " + std::string(key));
        return {};
    }
    std::string out;
    out.reserve(text->size());
    for (std::size_t i = 0; i < text->size(); ++i) {
        // "{n}" with one digit: the n-th value; anything else stands as it is.
        const char c = (*text)[i];
        // The length test comes first, so nothing is read past the end. "{0}" and "{12}" do not
        // fit the pattern and stay, as does "{2}" when only one value was given.
        if (c == '{' && i + 2 < text->size() && (*text)[i + 2] == '}' && (*text)[i + 1] >= '1' &&
            (*text)[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>((*text)[i + 1] - '1');
            if (n < values.size()) {
                out += *(values.begin() + n);
                // With the loop's own step this passes the whole three-byte mark. The value went
                // straight to out, so a "{1}" inside it is not expanded.
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string getTextData(int n) {
    const TextEntry* e = find(n);
    if (!e) {
        platform::Log::get().once(platform::LogLevel::Warn, "text-data:" + std::to_string(n),
                                  "no numbered text " + std::to_string(n));
        return {};
    }
    return fill(e->text, "");
}

std::string getTextData(int n, std::int64_t value) {
    const TextEntry* e = find(n);
    // The one-argument overload searches again, misses too, and does the logging.
    if (!e) return getTextData(n);
    return fill(e->text, std::to_string(value));
}

std::string getText(std::string_view key) {
    return getTextData(key, "ja");
}

std::string getText(std::string_view key, std::int64_t value) {
    // The list holds only views, so the digits need a named string that outlives the call.
    const std::string v = std::to_string(value);
    return getTextData(key, "ja", {v});
}

std::string getText(std::string_view key, std::initializer_list<std::string_view> values) {
    return getTextData(key, "ja", values);
}

}  // namespace game
