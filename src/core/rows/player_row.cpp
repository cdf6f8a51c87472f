/*
 * Binds the columns of `players` to the members of PlayerRecord and builds the short read behind
 * the stamina check. The descriptor drives loading, dumping and saving through the templates of
 * row_descriptor.h. The short read brings three columns only, so its reply is no whole row:
 * parseWholeRow would refuse it with "no exp", and parseRow would leave the other members at their
 * defaults.
 */
#include "core/rows/player_row.h"

namespace game {

const RowDescriptor<PlayerRecord>& PlayerRecord::rowDescriptor() {
    using R = PlayerRecord;
    // Built once, on the first call, so the reference handed out stays valid. The order matters to
    // wholeRowFault, which names the first column that fails.
    static const RowDescriptor<R> d{"players",
                                    {
                                        textColumn("id", &R::id),
                                        integerColumn("power", &R::power),
                                        integerColumn("timebase", &R::timebase),
                                        integerColumn("exp", &R::exp),
                                        integerColumn("gold", &R::gold),
                                        integerColumn("diamond", &R::diamond),
                                        integerColumn("unit", &R::unit),
                                        integerColumn("unitindex", &R::unitindex),
                                        integerColumn("pt", &R::pt),
                                        integerColumn("login", &R::login),
                                        integerColumn("logincount", &R::logincount),
                                        integerColumn("piece", &R::piece),
                                        integerColumn("piecetotal", &R::piecetotal),
                                        integerColumn("device", &R::device),
                                        integerColumn("review", &R::review),
                                        textColumn("ui", &R::ui),
                                        textColumn("country", &R::country),
                                        textColumn("ver", &R::ver),
                                    }};
    return d;
}

std::string staminaStatement(std::int64_t aid) {
    return "SELECT `id`,`power`,`timebase` FROM `players` WHERE `id`=" + std::to_string(aid) +
           " LIMIT 1";
}

}  // namespace game
