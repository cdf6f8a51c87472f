#pragma once

#include <cstddef>

namespace tableserver {

// Limits of the table endpoint.
struct TableSettings {
    // Wrong transfer proofs of an account before each further one waits;
    // the wait starts at the first and doubles up to the longest.
    int proofFreeTries = 5;
    int proofFirstWaitSeconds = 60;
    int proofMaxWaitSeconds = 3600;
    // Wrong proofs from one address, over every account, before each further
    // one waits (the same waits).
    int proofTriesPerAddress = 20;
    // Serial codes looked up and not found, per account and per address,
    // before each further lookup waits: from a second, doubling up to an hour.
    int codeMissesPerAccount = 10;
    int codeMissesPerAddress = 30;
    // Accounts one address may make in an hour.
    int accountsPerAddress = 30;
    long long maxLimit = 9999;
    size_t maxConditionBytes = 32 * 1024;
    // Values in one condition: an OR list over every unit a player holds fits.
    size_t maxConditionTerms = 400;
};

}  // namespace tableserver
