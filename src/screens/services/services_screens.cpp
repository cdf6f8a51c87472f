/*
 * Pairs the class of each service screen with its name from `views`, through one registerView call
 * apiece. A new screen needs its header included above and its own line in
 * registerServicesScreens; the compiler cannot notice a forgotten line, since nothing here lists
 * the names to be covered.
 */
#include "screens/services/services_screens.h"

#include "core/game.h"
#include "screens/services/mode_etc.h"
#include "screens/services/mode_etc_code.h"
#include "screens/services/mode_etc_help.h"
#include "screens/services/mode_etc_inheriting.h"
#include "screens/services/mode_etc_name.h"
#include "screens/services/mode_etc_option.h"
#include "screens/services/mode_etc_piece.h"
#include "screens/services/mode_friend.h"
#include "screens/services/mode_friend_app.h"
#include "screens/services/mode_friend_front.h"
#include "screens/services/mode_friend_out.h"
#include "screens/services/mode_friend_search.h"
#include "screens/services/mode_gacha_front.h"
#include "screens/services/mode_gacha_play.h"

namespace game {

// One line per screen of this folder: game.registerView<ModeX>(views::mode_x);
void registerServicesScreens(Game& game) {
    // The class is a template argument, so its full header is included instead of a forward
    // declaration. Only the spelling ties a class to its name, so a copied line needs both halves
    // changed.
    game.registerView<ModeEtc>(views::mode_etc);
    game.registerView<ModeEtcOption>(views::mode_etc_option);
    game.registerView<ModeEtcHelp>(views::mode_etc_help);
    game.registerView<ModeEtcName>(views::mode_etc_name);
    game.registerView<ModeEtcInheriting>(views::mode_etc_inheriting);
    game.registerView<ModeEtcPiece>(views::mode_etc_piece);
    game.registerView<ModeEtcCode>(views::mode_etc_code);
    game.registerView<ModeGachaFront>(views::mode_gacha_front);
    game.registerView<ModeGachaPlay>(views::mode_gacha_play);
    game.registerView<ModeFriendFront>(views::mode_friend_front);
    game.registerView<ModeFriend>(views::mode_friend);
    game.registerView<ModeFriendApp>(views::mode_friend_app);
    game.registerView<ModeFriendOut>(views::mode_friend_out);
    game.registerView<ModeFriendSearch>(views::mode_friend_search);
}

}  // namespace game
