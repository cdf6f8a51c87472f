/*
 * Shows the title and logs the player in through a chain of server reads, in which the reply to
 * one step starts the next and fills game.state. The order is device identity, account, app
 * settings, profile, player, battles, units, parties, books, quests, stage masters and unfinished
 * paid chains. Missing account, player, battle and quest rows are created and read back, while a
 * missing or nameless profile leads to the name form, which ends by entering the title again.
 * After the chain the logo animation sets LayReady, and play() lays out the ready screen. Form
 * texts, flags and retry counts live in now_ for one visit.
 */
#include "screens/title/mode_title.h"
#include "rules/main_hud.h"
#include "screens/title/developer_export.h"
#include "screens/title/player_rows_load.h"

#include <cctype>
#include <cstdlib>

#include "core/device_identity.h"
#include "core/draw_kit.h"
#include "core/file_download.h"
#include "core/game.h"
#include "core/image_load.h"
#include "core/loading_overlay.h"
#include "core/network_error.h"
#include "core/push_button.h"
#include "core/scene_manager.h"
#include "core/server_rows.h"
#include "core/text_data.h"
#include "core/text_utils.h"
#include "core/web_page.h"
#include "platform/log.h"
#include "platform/random.h"
#include "rules/store_purchase.h"

namespace game {

namespace {

const platform::Color kFieldText{120, 0, 0, 255};

}  // namespace

ModeTitle::ModeTitle(Game& g) : View(g) {}
ModeTitle::~ModeTitle() = default;

// Gives readers a reference even between visits: the shared empty Visit stands in while now_ holds
// nothing.
const ModeTitle::Visit& ModeTitle::shown() const {
    static const Visit none;
    return now_ ? *now_ : none;
}

std::string ModeTitle::aidText() const {
    return std::to_string(game.state.AID);
}

// Both conditions must hold, so on a real device the test account and the generated test name stay
// off whatever the settings say.
bool ModeTitle::debugFills() const {
    return game.isSimulator() && game.setting.debug;
}

// Takes digits with at most one dot and gives nothing for the rest. "1.25" reads as 1.25 and ".5"
// as 0.5, while "1.2.3", "-1" and "1a" are refused.
std::optional<double> ModeTitle::readVersion(const std::string& text) {
    const std::string t(trimmed(text));
    if (t.empty()) return std::nullopt;
    bool dot = false, digit = false;
    for (char c : t) {
        // A second dot fails this test, is no digit either, and so ends in the refusing branch.
        if (c == '.' && !dot) {
            dot = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            digit = true;
        } else {
            return std::nullopt;
        }
    }
    // Catches a lone ".", which passes the loop without a single digit.
    if (!digit) return std::nullopt;
    return std::strtod(t.c_str(), nullptr);
}

void ModeTitle::init(const Post&) {
    beginVisit(now_);
    auto camera = gm.camera();
    // The four groups are made from back to takeover, and final() takes them down in the opposite
    // order.
    now_->back = camera->newGroup();
    now_->back->name = "title_back";
    now_->buttons = camera->newGroup();
    now_->buttons->name = "title_buttons";
    now_->front = camera->newGroup();
    now_->front->name = "title_front";
    now_->takeover = camera->newGroup();
    now_->takeover->name = "title_takeover";
    game.bgm.free();
    game.bgm.loadPlay("sound/bgm_title.wav", 0);

    // Has to come before the login chain starts, since the chain's replies fill this same state.
    game.state.resetAtTitleEntry();
    makeMenu(*this, "del");

    // This alert has no continuation: the login goes on behind it without waiting for the button.
    if (!game.isSimulator() && game.setting.sandbox)
        alertThen(getTextData(17), "sandbox", getTextData(25), nullptr);

    gm.nowLoadingGroup().playFunc();

    const DrawEnv env = game.drawEnv();
    auto grey = now_->back->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2,
                                    platform::kStageWidth, platform::kStageHeight);
    grey->setFillColor(150, 150, 150);
    swallowTouches(*grey);
    auto picture = setImage(env, *now_->back, "image/title/back_title.png");
    picture->xScale = picture->yScale = 0.5;
    picture->x = platform::kStageWidth / 2;
    picture->y = platform::kStageHeight / 2;
    auto version = drawText(env, "Ver." + game.setting.AppVersion, 0, 0, 10,
                            platform::Color{255, 255, 255, 255}, TextStyle::Full);
    version->name = "title_version";
    version->x = 5 + version->contentWidth() / 2;
    version->y = 10;
    now_->back->insert(version);

    // Journals of an account show that this device had an identity, even with its file gone.
    const bool usedBefore =
        game.paidChains.journaled() > 0 || !purchaseJournal(*this).read().empty();
    const StoredIdentity stored = readDeviceIdentity(game.files, usedBefore);
    if (stored.state == StoredIdentity::State::Held) {
        now_->uuid = stored.identity;
        loadIds();
    } else if (stored.state == StoredIdentity::State::Missing) {
        // On failure takeNewIdentity() has already put up its alert, whose button enters the title
        // again, so init stops here and no login request is sent.
        if (!takeNewIdentity({})) return;
        loadIds();
    } else {
        // Never sent as it is, nor replaced without a word: the player learns that the
        // account is out of reach here and how it may come back.
        now_->uuid.clear();
        // init runs on to its end while this alert stands. The login chain waits for the button,
        // and starts then only if the new identity could be saved.
        alertThen(getTextData(17), game.text("title.identityLost"), getTextData(25),
                  [this, damaged = stored.damaged] {
                      if (takeNewIdentity(damaged)) loadIds();
                  });
    }
    now_->step = Step::Loading;
    titleDeveloperExport(game);
}

// Returns true once the new identity is on file. On false the caller must not go on to loadIds():
// the alert shown here leads back into the title, which reads the identity again from the start.
bool ModeTitle::takeNewIdentity(const std::string& damaged) {
    now_->uuid = platform::secure_random::uuidV4();
    if (saveDeviceIdentity(game.files, now_->uuid, damaged)) return true;
    // Without a kept identity every launch would make a new account.
    platform::logError("title: the device identity could not be saved");
    alertThen(getTextData(17), game.text("title.uuidNotSaved"), getTextData(25),
              [this] { reenter(); });
    return false;
}

void ModeTitle::final() {
    if (!now_) return;
    // Text fields belong to the platform's field service and not to the groups, so deleting the
    // groups would leave them behind. They also write through pointers into now_, so they must go
    // before it is reset.
    removeFields();
    closeWebPage();
    for (auto* g : {&now_->takeover, &now_->front, &now_->buttons, &now_->back}) {
        if (*g && (*g)->exists()) allDelete(**g);
        del(*g);
    }
    now_.reset();
}

void ModeTitle::reenter() {
    gm.requestView(views::mode_title);
}

void ModeTitle::failed() {
    NetworkErrorMessage(*this);
}

void ModeTitle::alertThen(const std::string& title, const std::string& message,
                          const std::string& button, std::function<void()> then) {
    // The hold is cleared before the continuation runs, because that may open an alert of its own,
    // as a failed save after the lost identity does. Clearing afterwards would drop the hold on
    // the new alert.
    AlertHold& hold = ALERT();
    hold.set(alerts().showAlert(title, message, {button},
                                visit().guard([&hold, then = std::move(then)](int) {
                                    hold.clear();
                                    if (then) then();
                                })));
}

// ---------------------------------------------------------------- login chain

void ModeTitle::createRow(const std::string& table, const FieldList& key, const FieldList& values,
                          void (ModeTitle::*again)(), std::function<void()> made) {
    // A created row is read back from the server by the step's own load. Every creation writes
    // only a row that is missing: "UPDATE" means the row stood and the load's "NoData" was
    // wrong, so the load runs again (a few times at most, so a server that keeps saying so
    // ends in the network alert).
    game.remote.saveDB(
        table, key, values,
        visit().guard([this, table, again, made = std::move(made)](const HttpResult& r) {
            const ReplyKind kind = classifyReply(r).kind;
            // A caller that passes made takes over after the insert, as loadPlayers() does to fill
            // in the new row. Without it the load step runs again and picks up the created row.
            if (kind == ReplyKind::Insert) return made ? made() : (this->*again)();
            // The count belongs to the visit and not to one table, so the tables share the
            // kFoundAgainMax repeats. It is raised before the comparison, so exactly that many
            // pass.
            if (kind == ReplyKind::Update && ++now_->rowsFoundAgain <= kFoundAgainMax) {
                platform::logWarn("title: a " + std::string(table) +
                                  " row reported missing stands; read again");
                return (this->*again)();
            }
            failed();
        }),
        false);
}

void ModeTitle::loadIds() {
    // Every request from here on names the device.
    game.httpClient.setDevice(now_->uuid);
    // The clock is still unset at zero or below, so the step calls itself again after kClockWaitMs
    // until it is set. Later steps compare against this time, as refreshProfile() does.
    if (game.state.TimeMaster <= 0) {
        visit().performWithDelay(kClockWaitMs, [this](const platform::TimerEvent&) { loadIds(); });
        return;
    }
    game.remote.loadDB(
        "ids", "first", LoadParams{{{"oudid", now_->uuid}}},
        visit().guard([this](const HttpResult& r) {
            const Reply reply = classifyReply(r);
            if (reply.kind == ReplyKind::Json) {
                // Only this device's account: a row of another device (or of
                // another request) is never played.
                auto row = parseWholeRow<AccountRecord>(reply.json, "oudid", now_->uuid);
                if (!row || row->id <= 0) return failed();
                game.state.AID = row->id;
                // Replaced after the row has passed its checks: the device stays the same, but the
                // later reads by AID go to the account named in the settings.
                if (debugFills() && game.setting.lookUID) game.state.AID = *game.setting.lookUID;
                return loadAppMasters();
            }
            if (reply.kind != ReplyKind::NoData) return failed();
            // No made callback here: after the insert loadIds() runs again, and its Json branch is
            // where the new account's number reaches AID.
            createRow("ids", {{"id", ""}}, {{"oudid", now_->uuid}}, &ModeTitle::loadIds);
        }));
}

void ModeTitle::loadAppMasters() {
    game.remote.loadDB(
        "appMasters", "first", LoadParams{{{"id", 1}}}, visit().guard([this](const HttpResult& r) {
            const Reply reply = classifyReply(r);
            auto row = reply.kind == ReplyKind::Json ? parseRow<AppMasterRecord>(reply.json)
                                                     : std::nullopt;
            if (!row) return failed();
            // An empty server name becomes no value, so that code reading it later has one form of
            // "none" to test for.
            if (row->server && row->server->empty()) row->server.reset();
            game.state.APPMASTERS = std::move(*row);
            loadMasters();
        }));
}

void ModeTitle::loadMasters() {
    game.remote.loadDB("masters", "first", LoadParams{{{"id", game.state.AID}}},
                       visit().guard([this](const HttpResult& r) {
                           const Reply reply = classifyReply(r);
                           // Decided anew by this read. The flag tells createMaster() whether a
                           // row already stands and just needs its name.
                           now_->namelessProfile = false;
                           if (reply.kind == ReplyKind::NoData) return showNameForm();
                           auto row = reply.kind == ReplyKind::Json
                                          ? parseWholeRow<MasterRecord>(reply.json, "id", aidText())
                                          : std::nullopt;
                           if (!row) return failed();
                           if (row->name.empty()) {
                               // Made by a registration whose name never landed.
                               now_->namelessProfile = true;
                               return showNameForm();
                           }
                           game.state.MASTERS = std::move(*row);
                           loadPlayers();
                           // Sent alongside loadPlayers(), which does not wait for it. An error in
                           // it still brings up the network alert.
                           refreshProfile();
                       }));
}

void ModeTitle::refreshProfile() {
    const auto& m = game.state.MASTERS;
    // Writes the time stamp once it is kProfileRefreshAge old or older. With an age of 100 and a
    // clock at 1000, a stamp of 901 is left alone and one of 900 is renewed.
    if (!m || m->modified > game.state.TimeMaster - kProfileRefreshAge) return;
    game.remote.saveDB("masters", {{"id", game.state.AID}}, {{"modified", game.state.TimeMaster}},
                       visit().guard([this](const HttpResult& r) {
                           if (r.isError) failed();
                       }),
                       true);
}

void ModeTitle::loadPlayers() {
    game.remote.loadDB("players", "first", LoadParams{{{"id", game.state.AID}}},
                       visit().guard([this](const HttpResult& r) {
                           const Reply reply = classifyReply(r);
                           if (reply.kind == ReplyKind::Json) {
                               auto row = parseWholeRow<PlayerRecord>(reply.json, "id", aidText());
                               if (!row) return failed();
                               // A serial of 0 is a row made here whose values never landed.
                               if (row->unitindex == 0) return setUpPlayer();
                               // Stored before the next two calls, since syncDevice() edits the
                               // row in game.state and loadBattles() reads its unitindex on reply.
                               game.state.PLAYERS = std::move(*row);
                               syncDevice();
                               return loadBattles();
                           }
                           if (reply.kind != ReplyKind::NoData) return failed();
                           // Made with no values, so that a row standing keeps its own; the
                           // new player's values go to the row once it is known to be new.
                           createRow("players", {{"id", game.state.AID}}, {},
                                     &ModeTitle::loadPlayers, [this] { setUpPlayer(); });
                       }));
}

// Fills a row that already stands, either just inserted or found with a serial of 0, so Update is
// the one good answer. If the save is lost the serial stays 0, and the next login comes back here.
// On success the row is read again, now with serial 1.
void ModeTitle::setUpPlayer() {
    game.remote.saveDB("players", {{"id", game.state.AID}},
                       {{"gold", 0}, {"unitindex", 1}, {"unit", 50}, {"exp", 0}},
                       visit().guard([this](const HttpResult& r) {
                           if (classifyReply(r).kind != ReplyKind::Update) return failed();
                           loadPlayers();
                       }),
                       false);
}

// Sends just the fields that differ from this device and build, and nothing when they agree. The
// row in game.state must be loaded, and it is changed at once. The reply is not looked at: after a
// failed save the server's row still differs at the next login and is sent again.
void ModeTitle::syncDevice() {
    PlayerRecord& p = *game.state.PLAYERS;
    FieldList values;
    if (p.device != game.setting.caseNum) {
        p.device = game.setting.caseNum;
        values.emplace_back("device", p.device);
    }
    const auto& device = game.platform.device();
    // The country travels with the language: it is renewed when the language changes and is not
    // compared on its own.
    if (p.ui != device.uiLanguage()) {
        p.ui = device.uiLanguage();
        p.country = device.localeCountry();
        values.emplace_back("ui", p.ui);
        values.emplace_back("country", p.country);
    }
    if (p.ver != game.setting.AppVersion) {
        p.ver = game.setting.AppVersion;
        values.emplace_back("ver", p.ver);
    }
    if (values.empty()) return;
    game.remote.saveDB("players", {{"id", game.state.AID}}, values, nullptr, false);
}

void ModeTitle::loadBattles() {
    game.remote.loadDB("battles", "first", LoadParams{{{"id", game.state.AID}}},
                       visit().guard([this](const HttpResult& r) {
                           const Reply reply = classifyReply(r);
                           if (reply.kind == ReplyKind::Json) {
                               auto row = parseWholeRow<ArenaRecord>(reply.json, "id", aidText());
                               if (!row) return failed();
                               game.state.BATTLES = std::move(*row);
                               // A serial of 1 is the value setUpPlayer() gives and means no units
                               // yet, so units, parties and books are skipped.
                               if (game.state.PLAYERS->unitindex == 1) return loadQuests();
                               return loadUnits();
                           }
                           if (reply.kind != ReplyKind::NoData) return failed();
                           // As with the account, the insert leads back into this same load, which
                           // then finds the row and goes on.
                           createRow("battles", {{"id", game.state.AID}}, {{"id", game.state.AID}},
                                     &ModeTitle::loadBattles);
                       }));
}

void ModeTitle::loadUnits() {
    // Units, parties and books are read one after another, each started by the end of the one
    // before, and the quests follow.
    loadPlayerUnits(*this, [this] { loadParties(); });
}

void ModeTitle::loadParties() {
    loadPlayerParties(*this, [this] { loadBooks(); });
}

void ModeTitle::loadBooks() {
    game.remote.getDBsql("books", playerBooksStatement(game.state.AID),
                         visit().guard([this](const HttpResult& r) {
                             const Reply reply = classifyReply(r);
                             // A transport error stops the login. Other replies without a list
                             // leave BOOKS as it is and the chain goes on, so having no book rows
                             // is no obstacle.
                             if (reply.kind == ReplyKind::TransportError) return failed();
                             if (reply.kind == ReplyKind::Json && reply.json.is_array())
                                 game.state.BOOKS = booksFromRows(reply.json);
                             loadQuests();
                         }));
}

void ModeTitle::loadQuests() {
    const std::string sql = playerQuestsStatement(game.state.AID);
    game.remote.getDBsql("quests", sql, visit().guard([this](const HttpResult& r) {
        const Reply reply = classifyReply(r);
        if (reply.kind == ReplyKind::Json && reply.json.is_array()) {
            game.state.QUESTS = questsFromRows(reply.json);
            return loadStageMasters();
        }
        // Null is the reply that stands for no quest rows here, where the loadDB steps look for
        // NoData. The player then gets a first row for area 1, and this load runs again to read
        // it.
        if (reply.kind != ReplyKind::Null) return failed();
        createRow("quests", {{"id", ""}}, {{"mid", game.state.AID}, {"area", 1}},
                  &ModeTitle::loadQuests);
    }));
}

void ModeTitle::loadStageMasters() {
    const std::string table =
        game.isSimulator() && game.setting.sandbox ? "stageMastersTest" : "stageMasters";
    game.remote.getDBsql(table, stageMastersStatement(table),
                         visit().guard([this](const HttpResult& r) {
                             const Reply reply = classifyReply(r);
                             // There is no row to create here: the stage list is the game's own
                             // data, so a reply that is not a list ends the login.
                             if (reply.kind != ReplyKind::Json || !reply.json.is_array())
                                 return failed();
                             game.state.STAGE_MASTERS = stageMastersFromRows(reply.json);
                             resumeChains();
                         }));
}

void ModeTitle::resumeChains() {
    // Purchases an earlier version kept in its own file join the chains first.
    adoptStoredPurchases(*this, visit().guard([this] {
        // The game's own runner, which knows the chains this start still runs: one whose
        // reply is on its way is never sent again beside it.
        game.paidChains.resume(visit().guard([this](const ResumeReport& report) {
            // A finished chain changed rows the state was just loaded from.
            if (!report.written.empty() && !now_->resumedOnce) {
                // Allows one reload a visit. loadMasters() runs the chain again from the profile
                // and arrives here a second time, where the flag sends it on to showTitleReady()
                // even if more chains were written, so the login cannot circle.
                now_->resumedOnce = true;
                return loadMasters();
            }
            showTitleReady();
        }));
    }));
}

// ---------------------------------------------------------------- ready

void ModeTitle::showTitleReady() {
    gm.nowLoadingGroup().stopFunc();
    game.state.resetCachesAtTitleReady();
    titleBuiltInSceneText(game);

    const DrawEnv env = game.drawEnv();
    auto logo = setImage(env, *now_->back, "image/logo.png");
    logo->name = "title_logo";
    logo->xScale = logo->yScale = 0.5;
    logo->x = 165;
    logo->y = 110;
    logo->setFilter(platform::FilterKind::Brightness);
    logo->filter.intensity = 0.8;
    platform::TweenParams drop;
    // These are the values the logo starts from. It comes down from y 10 to 110, shrinking from
    // full size to half and fading in.
    drop.props = {{"y", logo->y - 100}, {"alpha", 0}, {"xScale", 1}, {"yScale", 1}};
    drop.time = 700;
    drop.easing = platform::Easing::OutCirc;
    visit().from(logo, drop, [this](const auto& l) {
        // The logo has landed, so its brightening goes, and a bright copy takes over the effect:
        // it grows from half to full size, rises 20 and fades out.
        l->filter = platform::Filter{};
        const DrawEnv e = game.drawEnv();
        auto copy = setImage(e, *now_->back, "image/logo.png");
        copy->xScale = copy->yScale = 0.5;
        copy->x = l->x;
        copy->y = l->y;
        copy->setFilter(platform::FilterKind::Brightness);
        copy->filter.intensity = 0.8;
        platform::TweenParams grow;
        grow.props = {{"xScale", 1}, {"yScale", 1}, {"y", l->y - 20}, {"alpha", 0}};
        grow.time = 300;
        grow.easing = platform::Easing::OutQuart;
        grow.onComplete = [this] {
            // A further 300 ms after the copy is gone, about 1300 ms from the start of the drop,
            // the step is set. The layout itself is left to play().
            visit().delay(300, [this] {
                now_->step = Step::LayReady;
                if (!game.isSimulator()) newsFunc(*this, now_->front);
            });
        };
        visit().to(copy, grow);
        // A white flash over the stage: 200 ms in and 100 ms out, as long as the copy's growth.
        // The fill's own alpha of 100 out of 255 keeps it at about 39 percent at its peak. It
        // removes itself at the end.
        auto veil = now_->back->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2,
                                        platform::kStageWidth, platform::kStageHeight);
        veil->setFillColor(255, 255, 255, 100);
        veil->alpha = 0;
        platform::TweenParams in;
        in.props = {{"alpha", 1}};
        in.time = 200;
        visit().to(veil, in, [this](const auto& v) {
            platform::TweenParams out;
            out.props = {{"alpha", 0}};
            out.time = 100;
            visit().to(v, out, [](const auto& x) { x->removeSelf(); });
        });
    });
}

void ModeTitle::play(const platform::FrameEvent&) {
    if (now_->step != Step::LayReady) return;
    // Cleared before the call, so the ready screen is laid out once and not on each frame.
    now_->step = Step::Idle;
    layReady();
}

// ---------------------------------------------------------------- forms

platform::TextFieldHandle ModeTitle::addField(double x, double y, platform::KeyboardType keyboard,
                                              std::string* into) {
    platform::TextFieldOptions o;
    o.x = x;
    o.y = y;
    o.fontSize = 16;
    o.textColor = kFieldText;
    o.keyboard = keyboard;
    auto& tf = game.platform.textFields();
    // The handler writes through into for as long as the field exists, so the string must outlive
    // the field. Strings in now_ do, because final() removes the fields first.
    auto h = tf.create(o, visit().guard([this, into](const platform::TextInputEvent& e) {
        if (e.phase == platform::TextInputPhase::Editing ||
            e.phase == platform::TextInputPhase::Submitted) {
            *into = e.text;
            tintOk();
        }
        if (e.phase == platform::TextInputPhase::Submitted)
            game.platform.textFields().releaseFocus();
    }));
    now_->fields.push_back(h);
    // The place it was made at is kept, so that moveFormOff() can work from it and not from
    // wherever the field stands now.
    now_->fieldHomes.push_back({h, platform::Point{x, y}});
    // Whatever field is added counts as required: OK stays grey until its text is filled in.
    now_->required.push_back(into);
    return h;
}

// The three lists describe the same fields and are emptied together. A handle left in fieldHomes
// would still be looked up by moveFormOff(), and a string left in required would still hold OK
// grey.
void ModeTitle::removeFields() {
    auto& tf = game.platform.textFields();
    for (auto h : now_->fields)
        if (tf.exists(h)) tf.remove(h);
    now_->fields.clear();
    now_->fieldHomes.clear();
    now_->required.clear();
}

// Puts the form out of sight without losing what was typed. The fields do not follow the front
// group and are moved one by one. The shift is counted from home: a field at x 160 goes to 1160
// however often this is called with true, and back to 160 with false.
void ModeTitle::moveFormOff(bool off) {
    const double dx = off ? 1000 : 0;
    now_->front->x = dx;
    auto& tf = game.platform.textFields();
    for (const auto& [h, home] : now_->fieldHomes)
        if (tf.exists(h)) tf.move(h, home.x + dx, home.y);
}

void ModeTitle::addOkButton(double y, std::function<void()> onTap) {
    now_->okbutton = setImage(game.drawEnv(), *now_->front, "image/ui/ok.png");
    now_->okbutton->name = "okbutton";
    now_->okbutton->xScale = now_->okbutton->yScale = 0.5;
    now_->okbutton->x = platform::kStageWidth / 2;
    now_->okbutton->y = y;
    // The tap is passed on even while the button is grey, so the receiver checks for empty input
    // itself, as submitName() does.
    Push(game, now_->okbutton, [onTap = std::move(onTap)](const platform::TapEvent&) { onTap(); });
}

void ModeTitle::tintOk() {
    // Text can arrive for a form whose button is not there, or no longer there.
    if (!now_->okbutton || !now_->okbutton->exists()) return;
    bool filled = true;
    for (const std::string* s : now_->required) filled = filled && !s->empty();
    if (filled)
        now_->okbutton->setFillColor(255, 255, 255);
    else
        now_->okbutton->setFillColor(150, 150, 150);
}

// ---------------------------------------------------------------- name registration

void ModeTitle::showNameForm() {
    // The login chain pauses here. The overlay has to go so that the player can type; submitName()
    // brings it back.
    gm.nowLoadingGroup().stopFunc();
    const DrawEnv env = game.drawEnv();
    auto dim = now_->front->newRect(platform::kStageWidth / 2, platform::kStageHeight / 2,
                                    platform::kStageWidth + 100, platform::kStageHeight + 100);
    dim->setFillColor(0, 0, 0, 200);
    // Touches on the darkened area stop here and do not reach the title behind the form.
    swallowTouches(*dim);
    now_->name.clear();
    addField(platform::kStageWidth / 2, 200, platform::KeyboardType::Default, &now_->name);
    addOkButton(250, [this] { submitName(); });
    auto label = drawText(env, game.text("title.nameLabel"), 0, 0, 14,
                          platform::Color{255, 255, 255, 255}, TextStyle::Full);
    label->x = platform::kStageWidth / 2;
    label->y = 290;
    now_->front->insert(label);
    // The name was just cleared, so this first call paints OK grey.
    tintOk();
    setDataTakeover(now_->takeover);
}

void ModeTitle::submitName() {
    std::string name = now_->name;
    // The test name replaces whatever was typed, so in this mode the form can be sent empty.
    if (debugFills())
        name = game.setting.testID + std::to_string(game.platform.random().intIn(0, 100));
    if (name.empty()) return;
    gm.nowLoadingGroup().playFunc();
    game.platform.textFields().releaseFocus();
    // The limit counts characters and not bytes: a name of three kana takes nine bytes in UTF-8
    // but counts as three.
    if (utf8len(name) > kNameMax) {
        // Too long: the form stays, with the name, for a shorter one.
        alertThen(getTextData(33), getTextData(108), getTextData(25),
                  [this] { gm.nowLoadingGroup().stopFunc(); });
        return;
    }
    // Moved aside and not deleted, so that showFormAgain() can bring it back with the typed name
    // if that turns out to be taken.
    moveFormOff(true);
    checkNameFree(name);
}

// Undoes what submitName() did before the check: the form returns to its place and the overlay
// goes.
void ModeTitle::showFormAgain() {
    moveFormOff(false);
    gm.nowLoadingGroup().stopFunc();
}

// NoData means nobody has the name, and a row means it is taken. A different reply settles
// neither, so the title starts again. This is an early check: the server's answer in nameMaster()
// has the last word.
void ModeTitle::checkNameFree(const std::string& name) {
    game.remote.loadDB("masters", "first", LoadParams{{{"name", name}}},
                       visit().guard([this, name](const HttpResult& r) {
                           const Reply reply = classifyReply(r);
                           if (reply.kind == ReplyKind::NoData) return createMaster(name);
                           if (reply.kind == ReplyKind::Json)
                               return alertThen(getTextData(17), game.text("title.nameTaken"),
                                                getTextData(25), [this] { showFormAgain(); });
                           alertThen(getTextData(2), getTextData(3), getTextData(25), [this] {
                               gm.nowLoadingGroup().stopFunc();
                               reenter();
                           });
                       }));
}

void ModeTitle::createMaster(const std::string& name) {
    // The row already stands without a name, so there is nothing to insert. Trying would answer
    // Update, which below means a profile that must not be renamed.
    if (now_->namelessProfile) return nameMaster(name);
    // The profile is made with no values, so that one standing is never renamed; the name
    // goes to it once it is known to be new.
    game.remote.saveDB("masters", {{"id", game.state.AID}}, {},
                       visit().guard([this, name](const HttpResult& r) {
                           const ReplyKind kind = classifyReply(r).kind;
                           if (kind == ReplyKind::Insert) {
                               // Remembered in case the name is refused in the next step: the
                               // player then enters another, and createMaster() goes straight to
                               // naming the row made here.
                               now_->namelessProfile = true;
                               return nameMaster(name);
                           }
                           if (kind != ReplyKind::Update) return failed();
                           // The profile stood: the title reads it again.
                           platform::logWarn("title: a profile reported missing stands");
                           gm.nowLoadingGroup().stopFunc();
                           reenter();
                       }),
                       true);
}

void ModeTitle::nameMaster(const std::string& name) {
    game.remote.saveDB("masters", {{"id", game.state.AID}}, {{"name", name}, {"leaderno", 13}},
                       visit().guard([this, name](const HttpResult& r) {
                           const Reply reply = classifyReply(r);
                           // The row stands by now, so Update is the success. A transport error
                           // fails at once; for other refusals the name is looked up, to tell a
                           // name taken meanwhile, which gets the form back, from a failure of
                           // another kind.
                           if (reply.kind == ReplyKind::Update) return reloadNewMaster();
                           if (reply.kind == ReplyKind::TransportError) return failed();
                           // The name is a unique key on the server: another device may
                           // have taken it between the check and this save.
                           game.remote.loadDB("masters", "first", LoadParams{{{"name", name}}},
                                              visit().guard([this](const HttpResult& again) {
                                                  if (classifyReply(again).kind == ReplyKind::Json)
                                                      return alertThen(getTextData(17),
                                                                       game.text("title.nameTaken"),
                                                                       getTextData(25),
                                                                       [this] { showFormAgain(); });
                                                  failed();
                                              }));
                       }),
                       true);
}

void ModeTitle::reloadNewMaster() {
    gm.nowLoadingGroup().playFunc();
    game.remote.loadDB("masters", "first", LoadParams{{{"id", game.state.AID}}},
                       visit().guard([this](const HttpResult& r) {
                           // The reply just proves that the profile can be read back. Its row is
                           // not stored here, because the title entered at the end loads it
                           // through loadMasters().
                           if (classifyReply(r).kind != ReplyKind::Json) return failed();
                           removeFields();
                           allDelete(*now_->front);
                           allDelete(*now_->takeover);
                           // submitName() left the front group 1000 to the right. The fields are
                           // already removed, so this moves just the emptied group back.
                           moveFormOff(false);
                           auto& files = game.files;
                           resetDownloadKeys(files);
                           files.dataSaveSys("msg_home_1", "");
                           // What the device kept from before the registration is reset for the
                           // new account. The lock and helper log are renewed in memory and on
                           // file together, so the two agree.
                           game.state.LOCK.emplace();
                           game.state.HELPERLOG.emplace();
                           files.dataSaveSys("lock", "{}");
                           files.dataSaveSys("helplog", "{}");
                           alertThen(getTextData(17), getTextData(107), game.text("title.ok"),
                                     [this] {
                                         gm.nowLoadingGroup().stopFunc();
                                         // The login runs again from the device identity. This
                                         // time loadMasters() finds a named profile and goes on to
                                         // the player's rows.
                                         reenter();
                                     });
                       }));
}

}  // namespace game
