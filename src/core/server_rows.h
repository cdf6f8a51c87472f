#pragma once

// The player's rows as the login chain reads them, one descriptor file per
// table under core/rows/. A caller may include a table's own header instead.
#include "core/rows/account_row.h"
#include "core/rows/alert_row.h"
#include "core/rows/app_master_row.h"
#include "core/rows/area_row.h"
#include "core/rows/arena_row.h"
#include "core/rows/book_row.h"
#include "core/rows/friend_row.h"
#include "core/rows/log_row.h"
#include "core/rows/mail_open_row.h"
#include "core/rows/mail_row.h"
#include "core/rows/master_row.h"
#include "core/rows/party_row.h"
#include "core/rows/player_row.h"
#include "core/rows/quest_row.h"
#include "core/rows/raid_score_row.h"
#include "core/rows/unit_row.h"
