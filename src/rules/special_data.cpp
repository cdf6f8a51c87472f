#include "rules/special_data.h"

#include <algorithm>
#include <array>

#include "core/text_utils.h"
#include "platform/log.h"

namespace game {

namespace {

// Reach drawn for a special (skill-range texts). Written as a party unit sees it: +k rows ahead,
// -k behind, then the column offsets.
constexpr int kNoRange = 0;        // the user alone, or allies wherever they stand
constexpr int kField = 30;         // every cell around the user: all opponents or all allies
constexpr int kBlockAhead = 31;    // +3..+1: -1..1
constexpr int kRing = 32;          // +1: -1..1 | 0: -1, 1 | -1: -1..1
constexpr int kFrontThree = 33;    // +1: -1..1
constexpr int kFrontOne = 34;      // +1: 0
constexpr int kColumnThree = 35;   // +3: 0 | +2: 0 | +1: 0
constexpr int kCross = 36;         // three cells in each of the four directions
constexpr int kWideRing = 37;      // 5 x 5 without its centre and corners
constexpr int kDiamond = 38;       // column plus row distance 1 or 2
constexpr int kRowTwoAhead = 39;   // +2: -5..5
constexpr int kCheckerboard = 40;  // |dx|, |dy| <= 3 with dx + dy even
constexpr int kThunder = 41;       // +4: 0 | +3: -1..1 | +2: 0
constexpr int kCrossSlash = 42;    // +3: -1, 1 | +2: 0 | +1: -1, 1 | 0: -2, 2
constexpr int kLance = 43;         // +4: 0 | +3: 0 | +2: 0 | +1: -1..1 | 0: -1, 1
constexpr int kArrowHead = 44;     // +3: 0 | +2: -1..1 | +1: 0
constexpr int kLeftPair = 45;      // +1: -1 | 0: -1
// The twelve aims of the ring shots: +4: 0 | +3: -2, 2 | +2: -4, 4 | 0: -4, 4 | -2: -4, 4 |
// -3: -2, 2 | -4: 0
constexpr int kRadial = 46;
constexpr int kLongColumn = 47;   // +4..+1: 0
constexpr int kSideColumns = 48;  // +4..+1: -1, 1
constexpr int kFourWays = 49;     // two cells in each of the four directions
constexpr int kFrontVolley = 50;  // +3: -1..1 | +2: -1..1 | +1: 0
constexpr int kTrident = 51;      // +3: 0 | +2: -2, 0, 2 | +1: -1..1
constexpr int kDiagonals = 52;    // three cells along each diagonal
constexpr int kWideVolley = 53;   // +3: -2..2 | +2: -1..1 | +1: -1..1
constexpr int kArrowFan = 54;     // +4: 0 | +3: -3, 0, 3 | +2: -2, 0, 2 | +1: -1..1

struct SpecialRow {
    int id;
    std::string_view file;  // a file number, or "_13"
    int range;
    double power;
    int atb;
    int turn;
    std::string_view abn;
    int sp;
    std::string_view name;
    std::string_view dis;
};

// Fields a script does not read stay 0 or empty. Own-attribute scripts (14, 16, 72-78, 80, 82-84)
// and fixed-fire 21 take no atb from the record.
// clang-format off
constexpr std::array kSpecials{
//             id  file   range          power  atb turn abn          sp  name              dis
    SpecialRow{0,   "0",   kNoRange,      0,     0,  0,   "",          0,  "",               ""},
    SpecialRow{1,   "1",   kField,        0.3,   0,  0,   "",          0,  "癒しの祈り",     "味方全員のHPを回復する"},
    SpecialRow{2,   "2",   kNoRange,      0.5,   0,  0,   "",          0,  "若葉の息吹",     "自分のHPを大きく回復する"},
    SpecialRow{3,   "3",   kField,        0.3,   0,  3,   "",          0,  "鼓舞の雄叫び",   "味方全員の攻撃力を3ターン上げる"},
    SpecialRow{4,   "82",  kFrontOne,     0.5,   0,  0,   "",          0,  "連続突き",       "正面の敵に五連撃を放つ"},
    SpecialRow{5,   "5",   kField,        0,     0,  0,   "",          0,  "清めの鈴",       "味方全員の状態異常を治す"},
    SpecialRow{6,   "6",   kNoRange,      0.5,   0,  0,   "",          0,  "蘇生の灯",       "倒れた味方を一人蘇らせる"},
    SpecialRow{7,   "7",   kNoRange,      0.3,   0,  0,   "",          0,  "再誕の光",       "倒れた味方を全員蘇らせる"},
    SpecialRow{8,   "8",   kField,        1.5,   5,  0,   "",          0,  "闇の帳",         "敵全体を闇の力で攻撃する"},
    SpecialRow{9,   "9",   kRadial,       0,     0,  0,   "",          0,  "旋風輪",         "周囲十二方向に弾を放つ"},
    SpecialRow{10,  "10",  kLongColumn,   0,     0,  0,   "",          0,  "貫きの矢",       "前方一列を貫く矢を放つ"},
    SpecialRow{11,  "11",  kThunder,      2.2,   4,  0,   "",          0,  "雷鳴",           "前方に雷を落とす"},
    SpecialRow{12,  "12",  kFourWays,     0,     0,  0,   "",          0,  "四方弾",         "四方向に弾を連射する"},
    SpecialRow{13,  "_13", kField,        1.5,   2,  0,   "",          0,  "氷の帳",         "敵全体を氷の力で攻撃する"},
    SpecialRow{14,  "14",  kRing,         1.2,   0,  0,   "",          0,  "回転斬り",       "周囲八マスを斬りつける"},
    SpecialRow{15,  "15",  kField,        0,     0,  0,   "",          0,  "呪いの霧",       "敵全員にランダムな状態異常"},
    SpecialRow{17,  "17",  kField,        0,     0,  0,   "",          0,  "蜘蛛の糸",       "敵全員を5ターン拘束する"},
    SpecialRow{18,  "16",  kFrontOne,     1.2,   0,  0,   "",          0,  "二段斬り",       "正面の敵を二度斬る"},
    SpecialRow{19,  "19",  kRing,         0,     0,  0,   "",          0,  "大地踏み",       "足踏みで周囲に衝撃を起こす"},
    SpecialRow{20,  "20",  kRing,         10,    0,  0,   "",          0,  "闘志の渦",       "周囲の味方のSPを増やす"},
    SpecialRow{21,  "21",  kCheckerboard, 1.5,   0,  0,   "",          0,  "流星雨",         "周囲に炎の流星を降らせる"},
    SpecialRow{22,  "42",  kBlockAhead,   2.0,   3,  0,   "",          0,  "木の葉旋風",     "前方に木の葉の竜巻を起こす"},
    SpecialRow{23,  "23",  kField,        0,     0,  0,   "",          0,  "命の天秤",       "敵のHPを削り味方のHPを倍にする"},
    SpecialRow{24,  "24",  kField,        1.6,   3,  0,   "",          0,  "竜巻招来",       "敵全員の足元に竜巻を呼ぶ"},
    SpecialRow{25,  "25",  kWideRing,     0,     0,  2,   "Paralysis", 0,  "雷光陣",         "周囲の敵を2ターン麻痺させる"},
    SpecialRow{26,  "26",  kField,        0,     0,  2,   "Stranded",  0,  "足止めの印",     "敵全員を2ターン足止めする"},
    SpecialRow{27,  "27",  kArrowHead,    2.0,   0,  0,   "",          0,  "岩石落とし",     "岩を転がし敵を押しのける"},
    SpecialRow{28,  "28",  kField,        0.3,   0,  2,   "",          10, "戦旗の舞",       "味方全員の攻撃力とSPを上げる"},
    SpecialRow{29,  "29",  kFrontVolley,  0,     2,  0,   "",          0,  "吹雪の弾",       "前方に氷の弾を連射する"},
    SpecialRow{30,  "30",  kColumnThree,  0,     0,  0,   "",          0,  "光槍",           "前方三マスを貫く"},
    SpecialRow{31,  "70",  kBlockAhead,   2.5,   5,  0,   "",          0,  "深淵の爪",       "前方に闇の爪を振るう"},
    SpecialRow{32,  "32",  kField,        0.1,   0,  0,   "",          0,  "毒霧",           "敵全員を3ターン毒にする"},
    SpecialRow{33,  "18",  kNoRange,      0.2,   0,  0,   "",          0,  "ひと休み",       "自分のHPを少し回復する"},
    SpecialRow{34,  "34",  kDiamond,      0.1,   0,  3,   "Poison",    0,  "毒針",           "周囲の敵を3ターン毒にする"},
    SpecialRow{35,  "35",  kField,        0,     0,  2,   "Confine",   0,  "封印の紋",       "敵全員を2ターン封じる"},
    SpecialRow{36,  "36",  kDiagonals,    0,     0,  0,   "",          0,  "十字手裏剣",     "斜め四方に刃を飛ばす"},
    SpecialRow{37,  "31",  kCross,        1.8,   4,  0,   "",          0,  "光の十字架",     "十字の範囲を光で撃つ"},
    SpecialRow{38,  "38",  kField,        1.8,   2,  0,   "",          0,  "氷柱の檻",       "敵全員を氷柱で貫く"},
    SpecialRow{39,  "39",  kWideVolley,   0,     4,  0,   "",          0,  "星屑の門",       "前方に光の玉を放つ"},
    SpecialRow{40,  "37",  kBlockAhead,   2.0,   1,  0,   "",          0,  "火炎弾",         "前方に炎を放つ"},
    SpecialRow{41,  "40",  kRowTwoAhead,  1.8,   1,  0,   "",          0,  "炎の道",         "二つ先の列を炎で焼く"},
    SpecialRow{42,  "43",  kRowTwoAhead,  2.0,   0,  0,   "",          0,  "飛燕刃",         "二つ先の列に刃を走らせる"},
    SpecialRow{43,  "44",  kRowTwoAhead,  1.5,   0,  0,   "",          0,  "往復刃",         "二つ先の列を刃で二度払う"},
    SpecialRow{44,  "45",  kField,        1.8,   4,  0,   "",          0,  "追尾光弾",       "敵全員に光弾を放つ"},
    SpecialRow{45,  "47",  kField,        2.5,   1,  0,   "",          0,  "紅蓮の閃光",     "閃光と炎で敵全体を焼く"},
    SpecialRow{46,  "48",  kBlockAhead,   2.2,   3,  0,   "",          0,  "落葉の舞",       "前方に木の葉を降らせる"},
    SpecialRow{47,  "49",  kBlockAhead,   2.2,   2,  0,   "",          0,  "水柱",           "前方に水柱を立てる"},
    SpecialRow{48,  "50",  kField,        1.6,   2,  0,   "",          0,  "水泡乱舞",       "敵全体に水の泡を弾けさせる"},
    SpecialRow{49,  "51",  kRowTwoAhead,  2.0,   2,  0,   "",          0,  "波乗り",         "波に乗り二つ先の列を襲う"},
    SpecialRow{50,  "52",  kField,        0.5,   2,  0,   "",          0,  "大渦",           "渦潮で敵全体を五度打つ"},
    SpecialRow{51,  "53",  kField,        0.6,   1,  0,   "",          0,  "火矢の壁",       "矢と炎で敵全体を四度焼く"},
    SpecialRow{52,  "54",  kField,        1.8,   0,  0,   "",          0,  "双月刃",         "回る刃で敵全員を斬る"},
    SpecialRow{53,  "66",  kBlockAhead,   2.5,   3,  0,   "",          0,  "森の息吹",       "風と木の葉で前方を討つ"},
    SpecialRow{54,  "67",  kField,        0.6,   3,  0,   "",          0,  "大旋風",         "つむじ風で敵全体を五度打つ"},
    SpecialRow{56,  "68",  kArrowFan,     0,     0,  0,   "",          0,  "三連矢",         "三方向に貫く矢を放つ"},
    SpecialRow{57,  "69",  kField,        2.5,   4,  0,   "",          0,  "星降る夜",       "星の光で敵全体を撃つ"},
    SpecialRow{59,  "72",  kCrossSlash,   1.5,   0,  0,   "",          0,  "十字斬り",       "交差する二つの斬撃を放つ"},
    SpecialRow{60,  "13",  kBlockAhead,   2.0,   2,  0,   "",          0,  "氷結波",         "前方を凍てつかせる"},
    SpecialRow{61,  "73",  kField,        0.3,   0,  0,   "",          0,  "百刃乱舞",       "無数の刃で敵全体を十度斬る"},
    SpecialRow{62,  "75",  kField,        0.3,   0,  0,   "",          0,  "千本突き",       "敵全体を十度突く"},
    SpecialRow{63,  "76",  kArrowHead,    2.0,   0,  0,   "",          0,  "烈風斬",         "前方を鋭く斬り裂く"},
    SpecialRow{65,  "78",  kField,        0.6,   0,  0,   "",          0,  "矢の雨",         "矢の雨で敵全体を四度撃つ"},
    SpecialRow{66,  "79",  kColumnThree,  0,     0,  0,   "",          0,  "一閃突き",       "前方三マスを素早く突く"},
    SpecialRow{67,  "80",  kBlockAhead,   2.0,   0,  0,   "",          0,  "月影斬",         "前方の敵をまとめて斬る"},
    SpecialRow{68,  "81",  kRadial,       0,     0,  0,   "",          0,  "鬼火輪",         "周囲十二方向に鬼火を放つ"},
    SpecialRow{71,  "71",  kField,        3.0,   5,  0,   "",          0,  "冥府の門",       "闇の門で敵全体を飲み込む"},
    SpecialRow{72,  "83",  kFrontThree,   0.25,  0,  0,   "",          0,  "火花散らし",     "前方三マスに火花を散らす"},
    SpecialRow{73,  "84",  kLeftPair,     1.2,   0,  0,   "",          0,  "爆炎二連",       "左前方に二度爆発を起こす"},
    SpecialRow{74,  "46",  kBlockAhead,   2.5,   1,  0,   "",          0,  "爆炎",           "前方を激しい炎で焼く"},
    SpecialRow{77,  "41",  kField,        2.2,   1,  0,   "",          0,  "業火",           "敵全体を業火で包む"},
    SpecialRow{78,  "77",  kField,        0.4,   0,  0,   "",          0,  "斬撃の嵐",       "敵全体を八度斬り刻む"},
    SpecialRow{79,  "85",  kSideColumns,  0,     0,  0,   "",          0,  "双子矢",         "左右の列を貫く矢を放つ"},
    SpecialRow{80,  "33",  kTrident,      0,     0,  0,   "",          0,  "三連火球",       "三方向に火球を放つ"},
    SpecialRow{81,  "22",  kBlockAhead,   0.15,  0,  3,   "",          0,  "毒ガス",         "前方の敵を3ターン毒にする"},
    SpecialRow{82,  "74",  kLance,        2.5,   0,  0,   "",          0,  "疾風突き",       "前方へ一直線に突き進む"},
    SpecialRow{84,  "4",   kNoRange,      0.5,   0,  3,   "",          0,  "気合い溜め",     "自分の攻撃力を3ターン上げる"},
    SpecialRow{85,  "1",   kField,        0.5,   0,  0,   "",          0,  "大いなる癒し",   "味方全員のHPを大きく回復する"},
    SpecialRow{100, "47",  kField,        3.0,   4,  0,   "",          0,  "終焉の光",       "まばゆい光で敵全体を滅ぼす"},
};
// clang-format on

SpecialFile fileOf(std::string_view text) {
    if (const auto no = wholeNumber(text)) return *no;
    return std::string(text);
}

SpecialRecord fromRow(const SpecialRow& row) {
    SpecialRecord rec;
    rec.file = fileOf(row.file);
    rec.name = row.name;
    rec.dis = row.dis;
    rec.range = row.range;
    rec.power = row.power;
    rec.atb = row.atb;
    rec.turn = row.turn;
    rec.abn = row.abn;
    rec.sp = row.sp;
    return rec;
}

}  // namespace

SpecialRecord getSpecialData(int id) {
    const auto it = std::find_if(kSpecials.begin(), kSpecials.end(),
                                 [id](const SpecialRow& row) { return row.id == id; });
    if (it != kSpecials.end()) return fromRow(*it);
    // Empty name and dis, file 0 (plays nothing) and no range: every caller copes with it.
    platform::Log::get().once(platform::LogLevel::Warn, "special-data:" + std::to_string(id),
                              "no special record for id " + std::to_string(id));
    return SpecialRecord{};
}

SpecialRecord getSpecialData(std::string_view id) {
    if (const auto no = wholeNumber(id)) return getSpecialData(*no);
    platform::Log::get().once(platform::LogLevel::Warn, "special-data:" + std::string(id),
                              "special id is not a number: \"" + std::string(id) + "\"");
    return SpecialRecord{};
}

std::string specialModuleName(const SpecialFile& file) {
    if (const int* no = std::get_if<int>(&file)) return "data.special." + std::to_string(*no);
    return "data.special." + std::get<std::string>(file);
}

}  // namespace game
