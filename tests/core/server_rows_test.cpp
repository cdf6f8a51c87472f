/*
 * Checks how server rows, whose columns mostly arrive as texts, turn into typed records and go
 * back out as JSON or save fields. parseRow is the lenient path: a missing or broken column takes
 * its default, while a reply that is no object gives no row. parseWholeRow is the strict path: a
 * missing column, a wrong kind of value or a different key refuses the whole row. The functions
 * ending in FromRows turn lists of rows into maps, keyed by a column of each row. The typed test
 * at the end runs the same checks on the descriptor of each record in AllRows.
 */
#include "core/server_rows.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace game {
namespace {

using platform::Json;

// The parse result is dereferenced unchecked, so the text must be valid JSON. Broken input is
// tested inside a column's text instead.
Json row(const std::string& text) {
    return *platform::parseJson(text);
}

TEST(ServerRows, ProfileConvertsItsNumbers) {
    const auto m = parseRow<MasterRecord>(row(R"({"id":"12","name":"ゆう","lv":"7","partyno":"2",
        "leaderno":"10","leaderlv":"15","class":"3","modified":"1418694312","created":"1418000000"})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->id, "12");
    EXPECT_EQ(m->name, "ゆう");
    EXPECT_EQ(m->lv, 7);
    EXPECT_EQ(m->partyno, 2);
    EXPECT_EQ(m->leaderno, 10);
    EXPECT_EQ(m->leaderlv, 15);
    EXPECT_EQ(m->class_, 3);
    EXPECT_EQ(m->modified, 1418694312);
    EXPECT_EQ(m->created, 1418000000);

    // Missing, null or broken columns take the server's defaults.
    const auto fresh =
        parseRow<MasterRecord>(row(R"({"id":"5","name":null,"lv":"x","class":null})"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->name, "");
    EXPECT_EQ(fresh->lv, 1);
    EXPECT_EQ(fresh->partyno, 1);
    EXPECT_EQ(fresh->class_, 1);
    // Defaults belong to the column, not the type: leaderlv falls back to 0 where lv, partyno and
    // class fall back to 1.
    EXPECT_EQ(fresh->leaderlv, 0);
}

TEST(ServerRows, PlayerAndArenaRows) {
    const auto p = parseRow<PlayerRecord>(row(R"({"id":"12","power":"30","timebase":"1418694000",
        "exp":"5","gold":"9999999","diamond":"20","unit":"50","unitindex":"1","pt":"100000",
        "login":"0","logincount":"3","piece":"7","piecetotal":"9","device":"2","review":"0",
        "ui":"ja","country":"JP","ver":"1.04"})"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->id, "12");
    EXPECT_EQ(p->power, 30);
    EXPECT_EQ(p->timebase, 1418694000);
    EXPECT_EQ(p->gold, 9999999);
    EXPECT_EQ(p->unitindex, 1);
    EXPECT_EQ(p->pt, 100000);
    EXPECT_EQ(p->piecetotal, 9);
    EXPECT_EQ(p->device, 2);
    EXPECT_EQ(p->ver, "1.04");  // texts stay texts
    EXPECT_EQ(p->country, "JP");

    const auto a = parseRow<ArenaRecord>(row(R"({"id":"12","class":"1","win":"4","winpt":"120",
        "total":"300","battleid":"3,8","affirmation":"0","interval":"1418690000"})"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->win, 4);
    EXPECT_EQ(a->winpt, 120);
    // The comma list stays one text here; parseRow does not split it.
    EXPECT_EQ(a->battleid, "3,8");
    EXPECT_EQ(a->interval, 1418690000);
    const auto fresh = parseRow<ArenaRecord>(row(R"({"id":"12"})"));
    EXPECT_EQ(fresh->battleid, "");
    EXPECT_EQ(fresh->win, 0);
}

// The player's own rows are saved back from what they read: a reply that lacks a column, holds
// one of the wrong kind, or names another row is no row at all.
TEST(ServerRows, TheOwnRowsMustBeWholeAndTheOnesAskedFor) {
    const std::string whole = R"({"id":"12","power":"30","timebase":"0","exp":"5","gold":"5000",
        "diamond":"20","unit":"50","unitindex":"3","pt":"1","login":"0","logincount":"3",
        "piece":"7","piecetotal":"9","device":"2","review":"0","ui":"ja","country":"JP",
        "ver":"1.04"})";
    // Builds a reply that differs from the whole row in one column. The value is itself JSON, so
    // "5000" gives a number while a quoted "-2" gives a text; an empty value removes the column.
    auto with = [&](const std::string& column, const std::string& value) {
        Json j = row(whole);
        if (value.empty())
            j.erase(column);
        else
            j[column] = row(value);
        return j;
    };
    const struct {
        const char* what;
        Json reply;
        bool read;
    } cases[] = {
        {"the whole row", row(whole), true},
        {"numbers as JSON whole numbers", with("gold", "5000"), true},
        {"a negative number", with("exp", R"("-2")"), true},
        {"the key alone", row(R"({"id":"12"})"), false},
        {"a column missing", with("gold", ""), false},
        {"a number in exponent form", with("gold", R"("1e3")"), false},
        {"a fraction", with("gold", R"("12.5")"), false},
        {"a number as a JSON fraction", with("gold", "12.5"), false},
        {"a number that is null", with("gold", "null"), false},
        {"a number past 64 bits", with("gold", R"("9999999999999999999")"), false},
        {"a text that is a number", with("ver", "1"), false},
        {"another player's row", with("id", R"("13")"), false},
        {"another table's row", row(R"({"id":"12","name":"a","lv":"1"})"), false},
        {"a list of rows", Json::array({row(whole)}), false},
    };
    for (const auto& c : cases) {
        // The last two arguments name the key column and the value it must hold, here the player
        // asked for. The row with id 13 is complete and fails on this alone.
        const auto p = parseWholeRow<PlayerRecord>(c.reply, "id", "12");
        EXPECT_EQ(p.has_value(), c.read) << c.what;
        if (p) {
            // Each accepted reply carries unitindex 3, so this shows that the columns were really
            // read and not just let through.
            EXPECT_EQ(p->unitindex, 3) << c.what;
        }
    }
    // A text column may be null where the table allows it (a profile not yet named).
    const auto m = parseWholeRow<MasterRecord>(
        row(R"({"id":"12","name":null,"lv":"1","partyno":"1","leaderno":"13","leaderlv":"1",
            "class":"1","modified":"0","created":"0"})"),
        "id", "12");
    ASSERT_TRUE(m);
    // The null is accepted and reads as an empty text, while a null in the number column gold
    // refused the row above.
    EXPECT_EQ(m->name, "");
    // The account row is this device's only.
    const Json account = row(R"({"id":"7","oudid":"A-B","pass":""})");
    // The key need not be the id: this row is matched by its oudid, and its id of 7 plays no part
    // in the match.
    EXPECT_TRUE(parseWholeRow<AccountRecord>(account, "oudid", "A-B"));
    EXPECT_FALSE(parseWholeRow<AccountRecord>(account, "oudid", "A-C"));
    // Fails without any mismatch in value, since the reply has no oudid to compare.
    EXPECT_FALSE(parseWholeRow<AccountRecord>(row(R"({"id":"1"})"), "oudid", "A-B"));
}

TEST(ServerRows, ValuesMayAlsoArriveAsJsonNumbers) {
    const auto u =
        parseRow<UnitRecord>(row(R"({"id":3,"mid":12,"index":4,"no":10,"lv":12.0,"exp":5})"));
    ASSERT_TRUE(u);
    // 12.0 is a JSON fraction by form but a whole number by value, and the lenient path reads it
    // as 12.
    EXPECT_EQ(u->lv, 12);
    EXPECT_EQ(u->limit, 0);
    const auto m = parseRow<MasterRecord>(row(R"({"id":12,"name":"a"})"));
    // The column's type decides the result: a JSON number in a text column becomes its text.
    EXPECT_EQ(m->id, "12");
}

TEST(ServerRows, NonObjectsAreNoRows) {
    EXPECT_FALSE(parseRow<MasterRecord>(Json("NoData")));
    EXPECT_FALSE(parseRow<PlayerRecord>(Json::array()));
    EXPECT_FALSE(parseRow<AccountRecord>(Json()));
    // The argument is a JSON string holding the word null, not a JSON null. Anything that is no
    // list gives an empty map rather than an error.
    EXPECT_TRUE(unitsFromRows(Json("null")).empty());
}

TEST(ServerRows, PartiesReadFiveSlotsEach) {
    const auto r =
        parseRow<PartyRecord>(row(R"({"id":"12","data1":"0,2,1,3,0","data2":"","data3":null})"));
    ASSERT_TRUE(r);
    // The second argument is how many parties to read, so the list has three entries even though
    // data2 is empty and data3 is null.
    const PartyList parties = partiesFromRecord(*r, 3);
    ASSERT_EQ(parties.size(), 3);
    const PartySlots* first = parties.party(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->slots, (std::array<std::string, 5>{"0", "2", "1", "3", "0"}));
    // The leader stands in the middle: in 0,2,1,3,0 the third slot holds "1".
    EXPECT_EQ(first->slot(PartySlots::kLeaderSlot), "1");
    EXPECT_EQ(first->join(), "0,2,1,3,0");
    // An empty or null column still yields a full party, with "0" in each of the five slots.
    EXPECT_EQ(parties.party(2)->join(), "0,0,0,0,0");
    EXPECT_EQ(parties.party(3)->join(), "0,0,0,0,0");
    // Parties are counted from 1, so with three of them both 0 and 4 are out of range and give a
    // null pointer.
    EXPECT_EQ(parties.party(0), nullptr);
    EXPECT_EQ(parties.party(4), nullptr);
    // A slot out of range reads as "0", the same as an empty one, so callers get a text either
    // way.
    EXPECT_EQ(first->slot(6), "0");

    // A broken text still gives five slots.
    EXPECT_EQ(PartySlots::fromText("4,5").join(), "4,5,0,0,0");
    // Texts past the fifth are dropped.
    EXPECT_EQ(PartySlots::fromText("1,2,3,4,5,6").join(), "1,2,3,4,5");
    // An empty piece becomes "0" in its own place. Skipping it would shift 3, 4 and 5 one slot to
    // the left.
    EXPECT_EQ(PartySlots::fromText("1,,3,4,5").join(), "1,0,3,4,5");
}

TEST(ServerRows, UnitsAreNumbersQuestsStayTexts) {
    const Json units =
        row(R"([{"id":"30","mid":"12","index":"1","no":"10","lv":"12","exp":"40","limit":"1"},
                               {"id":"31","mid":"12","index":"2","no":"15","lv":"10","exp":"0","limit":"0"}])");
    const auto byIndex = unitsFromRows(units);
    ASSERT_EQ(byIndex.size(), 2u);
    // The map is keyed by the index column as text, not by id: unit 30 is found under "1".
    EXPECT_EQ(byIndex.at("1").lv, 12);
    // As texts "12" would sort before "9", so this holds only because lv was converted.
    EXPECT_GT(byIndex.at("1").lv, 9);  // compares as a number
    EXPECT_EQ(byIndex.at("1").limit, 1);
    EXPECT_EQ(byIndex.at("2").no, 15);

    const auto quests = questsFromRows(row(R"([{"id":"8","mid":"12","area":"1","data":"3,2"},
                                              {"id":"9","mid":"12","area":"1001","data":""}])"));
    ASSERT_EQ(quests.size(), 2u);
    EXPECT_EQ(quests.at("1").area, "1");
    EXPECT_EQ(quests.at("1").data, "3,2");
    // Quests are keyed by area, so the row with id 9 is found under "1001".
    EXPECT_EQ(quests.at("1001").id, "9");

    const auto books =
        booksFromRows(row(R"([{"id":"1","mid":"12","no":"10"},{"id":"2","mid":"12","no":"4"}])"));
    // The key is the no column as text and the value is 1 for each row; id and mid are left out.
    EXPECT_EQ(books, (std::map<std::string, int>{{"10", 1}, {"4", 1}}));
}

TEST(ServerRows, AreasLandUnderTheirQuestKind) {
    const Json rows = row(R"([
        {"id":"999","data":"{\"view\":\"始まりの森\",\"img\":3,\"block\":\"2\",\"stage\":[{\"name\":\"1\"}]}","condition":null,"advflag":"1"},
        {"id":"1000","data":"{\"view\":\"祭\",\"raidId\":\"4\"}","condition":"","advflag":"0"},
        {"id":"1999","data":"{\"view\":\"e\",\"zoomX\":120,\"zoomY\":\"80.5\"}","condition":"{\"wday\":{\"1\":true}}","advflag":"0"},
        {"id":"2000","data":"not json","advflag":"0"},
        {"id":"x","data":"{}"}])");
    const StageMasters masters = stageMastersFromRows(rows);
    // Five rows give three kinds: 999 goes to kind 1, 1000 and 1999 to kind 2, 2000 to kind 3. The
    // id "x" is no number, so that row is dropped.
    ASSERT_EQ(masters.size(), 3u);
    const AreaRecord& forest = masters.at(1).at(999);
    EXPECT_EQ(forest.id, "999");
    EXPECT_EQ(forest.view, "始まりの森");
    // The fields inside data are converted too: img came as the number 3 and is kept as a text.
    EXPECT_EQ(forest.img, "3");
    EXPECT_EQ(forest.block, "2");
    EXPECT_EQ(forest.stage.size(), 1u);
    EXPECT_EQ(forest.condition, "");
    EXPECT_EQ(forest.advflag, 1);
    // zoomX and raidId are optional, so an area that does not set them can be told from one that
    // sets 0.
    EXPECT_FALSE(forest.zoomX);
    EXPECT_FALSE(forest.raidId);

    EXPECT_EQ(masters.at(2).at(1000).raidId, 4);
    const AreaRecord& evening = masters.at(2).at(1999);
    EXPECT_EQ(evening.zoomX, 120);
    EXPECT_EQ(evening.zoomY, 80.5);
    // Unlike data, the condition is not decoded into fields; it stays the JSON text that was sent.
    EXPECT_EQ(evening.condition, R"({"wday":{"1":true}})");
    // An area whose data cannot be read keeps its row, with no stages.
    EXPECT_TRUE(masters.at(3).at(2000).stage.empty());
    EXPECT_EQ(masters.at(3).at(2000).data, "not json");

    // The kind steps up at each full thousand. These ids agree with id / 1000 + 1 in whole
    // numbers: 999 gives 1, 1000 gives 2, 2000 gives 3.
    EXPECT_EQ(areaQuestKind(1), 1);
    EXPECT_EQ(areaQuestKind(999), 1);
    EXPECT_EQ(areaQuestKind(1000), 2);
    EXPECT_EQ(areaQuestKind(1999), 2);
    EXPECT_EQ(areaQuestKind(2000), 3);
}

TEST(ServerRows, NumbersPastTheWholeRangeAreRefused) {
    // Outside input: a cast of such a number to a whole one would be undefined.
    const StageMasters masters = stageMastersFromRows(row(R"([
        {"id":"100888888888888888888889","data":"{}"},
        {"id":"-1e300","data":"{}"},
        {"id":"5","data":"{\"raidId\":\"1e30\"}"},
        {"id":"6","data":"{\"raidId\":-9.5e18}"}])"));
    // The two rows with ids out of range are dropped whole, as the id decides where an area lands.
    // Areas 5 and 6 stay and lose only their raidId: -9.5e18 lies just below the 64-bit minimum of
    // about -9.22e18.
    ASSERT_EQ(masters.size(), 1u);
    EXPECT_EQ(masters.at(1).size(), 2u);
    EXPECT_FALSE(masters.at(1).at(5).raidId);
    EXPECT_FALSE(masters.at(1).at(6).raidId);
    // 1e19 is above the 64-bit maximum of about 9.22e18, so lv takes its default of 1.
    EXPECT_EQ(parseRow<MasterRecord>(row(R"({"id":"1","lv":"1e19"})"))->lv, 1);
}

TEST(ServerRows, ApplicationRowDecodesItsServerMap) {
    const auto withMap = parseRow<AppMasterRecord>(row(R"({"id":"1",
        "server":"{\"friends\":\"sub\",\"mails\":\"subex\",\"bad\":3}",
        "veriOS":"1.05","verGoogle":"1.04","urliOS":"https://store/i","urlGoogle":"",
        "openiOS":"1","openGoogle":"0","infourl":"https://news","fileDLurl":"https://f?",
        "tokenurl":"https://t","raidId":"4","verausp":"1.02"})"));
    ASSERT_TRUE(withMap);
    EXPECT_EQ(withMap->id, 1);
    ASSERT_TRUE(withMap->server);
    // The column is a JSON object inside a text. The entry "bad" is left out because its value is
    // a number, and the other two survive.
    EXPECT_EQ(*withMap->server,
              (std::map<std::string, std::string>{{"friends", "sub"}, {"mails", "subex"}}));
    EXPECT_EQ(withMap->veriOS, "1.05");
    EXPECT_EQ(withMap->openGoogle, "0");
    EXPECT_EQ(withMap->raidId, "4");
    // The column name is put together from a prefix and a store name: "ver" and "iOS" read veriOS.
    EXPECT_EQ(withMap->storeColumn("ver", "iOS"), "1.05");
    EXPECT_EQ(withMap->storeColumn("open", "Google"), "0");
    EXPECT_EQ(withMap->storeColumn("ver", "ausp"), "1.02");
    // There is no such column for this store, which gives an empty text instead of a failure.
    EXPECT_EQ(withMap->storeColumn("url", "amazon"), "");

    // A missing, an empty and an unreadable map all leave server unset. The row itself still
    // loads, or the arrow here would have no record to reach.
    EXPECT_FALSE(parseRow<AppMasterRecord>(row(R"({"id":"1"})"))->server);
    EXPECT_FALSE(parseRow<AppMasterRecord>(row(R"({"id":"1","server":""})"))->server);
    EXPECT_FALSE(parseRow<AppMasterRecord>(row(R"({"id":"1","server":"{oops"})"))->server);
}

TEST(ServerRows, AccountAndMailRows) {
    const auto a = parseRow<AccountRecord>(
        row(R"({"id":"12","oudid":"0C2B4D6E-AAAA-4BBB-8CCC-DDDDEEEEFFFF","pass":""})"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id, 12);
    EXPECT_EQ(a->oudid.size(), 36u);
    EXPECT_EQ(a->pass, "");

    const auto mail = parseRow<MailRecord>(row(R"({"id":"40","mid":"-1","writer":"0","title":"",
        "data":"ようこそ","gift":"[{\"type\":\"diamond\",\"qty\":5}]","open":"0","created":"1418000000"})"));
    ASSERT_TRUE(mail);
    // Negative numbers are valid in this column and must keep their sign.
    EXPECT_EQ(mail->mid, -1);
    // Parsing the row removes one level of escaping, and the gift list inside stays a text.
    EXPECT_EQ(mail->gift, R"([{"type":"diamond","qty":5}])");
    const auto mark =
        parseRow<MailOpenRecord>(row(R"({"id":"","mid":"12","mailsid":"40","flag":"1"})"));
    ASSERT_TRUE(mark);
    // An empty text is no number, so id takes its default of 0 and the rest of the row still
    // loads.
    EXPECT_EQ(mark->id, 0);
    EXPECT_EQ(mark->mailsid, 40);
    EXPECT_EQ(mark->flag, 1);
}

// Every table's descriptor against its record.
template <typename Record>
class RowDescriptors : public ::testing::Test {};
using AllRows =
    ::testing::Types<AccountRecord, AppMasterRecord, MasterRecord, PlayerRecord, ArenaRecord,
                     PartyRecord, QuestRecord, UnitRecord, BookRecord, AreaRecord, MailRecord,
                     MailOpenRecord, DiamondLogRecord, FriendRecord, AlertRecord, RaidScoreRecord>;
// Runs the typed test once per record in AllRows. A new record type gets these checks only when it
// is added to that list.
TYPED_TEST_SUITE(RowDescriptors, AllRows);

TYPED_TEST(RowDescriptors, DefaultsAgreeWithTheRecordAndColumnsAreUnique) {
    const auto& d = TypeParam::rowDescriptor();
    // A row with no columns loads as the record's own defaults.
    const auto empty = parseRow<TypeParam>(Json::object());
    ASSERT_TRUE(empty);
    EXPECT_EQ(rowToJson(*empty), rowToJson(TypeParam{})) << d.table;

    std::set<std::string_view> columns;
    // insert() reports false in second when the name is already in the set, so a column listed
    // twice fails here by name.
    for (const auto& f : d.fields) EXPECT_TRUE(columns.insert(f.column).second) << f.column;
    // Every column as the server sends it, a text, lands in its own member:
    // numbers converted, texts kept.
    Json expected = rowToJson(TypeParam{}), wire = Json::object();
    // Builds the sent row and the expected result side by side. Each text is "t" plus its column
    // name, so a text landing in the wrong member shows up. A value that is neither number nor
    // text, such as the null of an unset server map, is sent as it is.
    for (auto& [column, value] : expected.items()) {
        if (value.is_number()) value = 7;
        if (value.is_string()) value = "t" + column;
        wire[column] = value.is_number() ? Json("7") : value;
    }
    const auto loaded = parseRow<TypeParam>(wire);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(rowToJson(*loaded), expected) << d.table;
    // A valid row wrapped in a list is still refused; parseRow does not unpack it.
    EXPECT_FALSE(parseRow<TypeParam>(Json::array({wire})));
}

TEST(ServerRows, SaveValuesComeFromTheRecordInTheOrderAsked) {
    PlayerRecord p;
    p.power = 12;
    p.timebase = 1418694000;
    p.ui = "ja";
    // The fields follow the order of the request: timebase comes before power because it was asked
    // for first.
    EXPECT_EQ(rowValues(p, {"timebase", "power", "ui"}),
              (FieldList{{"timebase", 1418694000}, {"power", 12}, {"ui", "ja"}}));
    // A column the record cannot write is left out, never sent as empty.
    EXPECT_EQ(rowValues(p, {"power", "powr"}), (FieldList{{"power", 12}}));
    // server yields no field even though it is a real column, which leaves only id with its
    // default of 0.
    EXPECT_EQ(rowValues(AppMasterRecord{}, {"server", "id"}), (FieldList{{"id", 0}}));
}

TEST(ServerRows, NumbersPastTheWholeRangeTakeTheDefault) {
    const auto u = parseRow<UnitRecord>(row(R"({"lv":"1e300","exp":"-9.5e18","no":"12.9"})"));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->lv, 1);
    EXPECT_EQ(u->exp, 0);
    // The lenient path cuts the fraction off, so "12.9" becomes 12, where parseWholeRow refuses
    // "12.5" for a number column.
    EXPECT_EQ(u->no, 12);
    const StageMasters m = stageMastersFromRows(
        row(R"([{"id":"1e300","data":"{}"},{"id":"5","data":"{\"raidId\":\"1e300\"}"}])"));
    // The area with id 1e300 is dropped, so only kind 1 with area 5 remains.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_FALSE(m.at(1).at(5).raidId);
}

TEST(ServerRows, DumpKeepsTextsAsTextsAndTheServerMap) {
    const auto app = parseRow<AppMasterRecord>(
        row(R"({"id":"1","server":"{\"friends\":\"sub\"}","openiOS":"0"})"));
    ASSERT_TRUE(app);
    const Json dump = rowToJson(*app);
    EXPECT_EQ(dump["id"], 1);
    EXPECT_EQ(dump["openiOS"], "0");
    // The map is dumped as a JSON object, not as the escaped text it arrived in.
    EXPECT_EQ(dump["server"], Json({{"friends", "sub"}}));
    // An unset map dumps as null, which keeps it apart from a map with no entries.
    EXPECT_EQ(rowToJson(AppMasterRecord{})["server"], nullptr);
}

}  // namespace
}  // namespace game
