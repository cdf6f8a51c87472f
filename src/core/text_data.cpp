#include "core/text_data.h"

#include <algorithm>
#include <iterator>
#include <string_view>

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

struct KeyedText {
    std::string_view key;
    std::string_view text;
};

constexpr KeyedText kKeyedTexts[] = {
    // the battle's tutorial guide, by story number
    {"battle.guide.1", "これが前進ボタンです\nパーティの全員が前に進みますよ"},
    {"battle.guide.2",
     "これは足踏みボタンです\nパーティ全員がその場で待機します\n必要に応じて使っ"
     "てください"},
    {"battle.guide.3", "パーティ全員で\n左右に移動する事もできますよ"},
    {"battle.guide.4.1", "ユニットを持って\n移動させる事もできます"},
    {"battle.guide.4.2",
     "ただし 特殊なスキルを持ってないと\n画面中央のラインより\n先へは行けない"
     "から注意してください"},
    {"battle.guide.5", "ユニット選択後\nもう1回タッチすると\nステータスが見れます"},
    {"battle.guide.6.1", "ユニットをタッチしたときに\n表示される赤い範囲が\n攻撃範囲です"},
    {"battle.guide.6.2", "この範囲内に敵が入ると\n自動的に戦闘を行ないます"},
    {"battle.guide.6.3", "さあ　早速敵さんのお出ましですよ！"},
    {"battle.guide.7",
     "ステージ内の敵を全部やっつけて\n落ちてるGoldを全部回収すると\nクエストク"
     "リアでーす！"},
    // the battle's labels of an arena match: the class and the match of the run
    {"battle.label.arenaClass", "闘技場 クラス{value}"},
    {"battle.label.arenaMatch", "第{value}戦目"},
    // the battle's pause menu
    {"battle.pause.kills", "討伐数"},
    {"battle.pause.turns", "経過ターン"},
    {"battle.pause.fallen", "味方戦闘不能"},
    {"battle.pause.noSaveInScoreBattle", "スコアバトルでは\n中断セーブは出来ないのですよ"},
    {"battle.pause.save.title", "中断セーブ"},
    {"battle.pause.save.body", "現在の進行状況を保存して\nゲームを中断します"},
    {"battle.pause.giveUp.title", "ギブアップ？"},
    {"battle.pause.giveUp.body", "本当にギブアップしますか？"},
    // the score battle's last turns
    {"battle.fiveTurnsLeft", "あと 5ターン です！\nがんばりましょう！"},
    // the revive window and the defeat
    {"battle.revive.cost", "蘇生費用{value}Gold"},
    {"battle.defeat.continue",
     "ダイヤ50個を使用して\nパーティを復活させる事ができます！\n現在のダイヤ所持"
     "数 {value}個"},
    {"battle.defeat.warn.classDown", "[!]闘技場クラスがダウンします。\n"},
    {"battle.defeat.warn.arena",
     "[!]確約していない暫定勝利Ptは\n獲得できなくなります。\n[!]使用したダ"
     "イヤは返還されません。"},
    {"battle.defeat.warn.quest",
     "[!]獲得したGold、ユニットは\n全て入手できなくなります。\n[!]使用した"
     "行動力、ダイヤは\n返還されません。"},
    {"battle.defeat.advice",
     "[!]敵が強く感じたら\nパーティ編成をしたり\nユニットを強化しましょう!"},
    {"battle.defeat.giveUp.title", "本当に諦めますか？"},
    {"battle.defeat.giveUp.body", "よろしいですか？"},
};

const TextEntry* find(int n) {
    const auto* it = std::lower_bound(std::begin(kTexts), std::end(kTexts), n,
                                      [](const TextEntry& e, int key) { return e.n < key; });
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

}  // namespace

std::string getTextData(int n) {
    const TextEntry* e = find(n);
    if (!e) {
        platform::Log::get().once(platform::LogLevel::Warn, "text-data:" + std::to_string(n),
                                  "no numbered text " + std::to_string(n));
        return {};
    }
    return fill(e->text, "");
}

std::string getText(std::string_view key) {
    for (const KeyedText& e : kKeyedTexts)
        if (e.key == key) return fill(e.text, "");
    platform::Log::get().once(platform::LogLevel::Warn, "text-key:" + std::string(key),
                              "no text " + std::string(key));
    return {};
}

std::string getText(std::string_view key, std::int64_t value) {
    for (const KeyedText& e : kKeyedTexts)
        if (e.key == key) return fill(e.text, std::to_string(value));
    return getText(key);
}

std::string getTextData(int n, std::int64_t value) {
    const TextEntry* e = find(n);
    if (!e) return getTextData(n);
    return fill(e->text, std::to_string(value));
}

}  // namespace game
