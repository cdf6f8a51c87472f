// Skill kinds (which skills count as what) and the trigger categories the
// battle consults, each in the order in which the rules serve them.

#include "rules/skill_data_table.h"

namespace game::skill_table {

const std::vector<CategoryEntry>& skillCategories() {
    // clang-format off
    static const std::vector<CategoryEntry> categories = {
        {"StepSkill",           {"heal", "HealAbn", "Relative"}},
        {"StepTrap",            {"SetTrap"}},
        {"HitAvoid",            {"Avoid"}},
        {"HitFrontAttacker",    {"Critical", "StandAlone", "Expected", "Adversity", "FirstAfterAttack", "FollowAttack", "Killer"}},
        {"HitFrontVictim",      {"Impregnable", "DamageReduction", "AttributeHalf", "Absorption"}},
        {"HitAfterAttacker",    {"Suck", "Explosion"}},
        {"HitAfterVictim",      {"AttributeHalf", "DamageReflection", "CounterRelease"}},
        {"HitBreak",            {"BreakHeal"}},
        {"Hit",                 {"Pilfer", "Suck", "Confine", "Poison", "Paralysis", "Stranded", "Blow", "Knockback"}},
        {"AttackJudgment",      {"Wait"}},
        {"AttackAttackSupport", {"AttackSupport"}},
        {"AttackFirst",         {}},
        {"AttackMove",          {"Rush", "Warp", "WarpBack", "Jump", "Attracted", "HeartSteal", "BlockBreak"}},
        {"AttackAfter",         {"ShockWave", "Withdrawal"}},
    };
    // clang-format on
    return categories;
}

const std::vector<KindEntry>& skillKinds() {
    // clang-format off
    static const std::vector<KindEntry> kinds = {
        {"frontLine",        {1}},
        {"heal",             {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"Confine",          {20, 21, 22}},
        {"ConfineGard",      {23, 28}},
        {"Knockback",        {24, 25, 26, 29, 30, 31, 160, 161, 162}},
        {"KnockbackGard",    {27, 28, 96}},
        {"Blow",             {32, 33, 34, 35, 36, 37}},
        {"BlowGard",         {28, 38, 96}},
        {"Avoid",            {39, 40, 41, 151, 152, 153}},
        {"AttackSupport",    {42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53}},
        {"Critical",         {54, 55, 56}},
        {"Rush",             {57, 136, 137}},
        {"Warp",             {58}},
        {"Jump",             {59}},
        {"SetTrap",          {60, 61, 62, 63, 144}},
        {"BlockBreak",       {64}},
        {"Scapegoat",        {65}},
        {"Sacrifice",        {66}},
        {"BreakHeal",        {67, 68, 69}},
        {"Suck",             {70, 146}},
        {"Poison",           {71, 72, 73, 74, 75, 76}},
        {"PoisonGard",       {28, 77, 177}},
        {"Floating",         {78}},
        {"GoldPlus",         {79}},
        {"PortionPlus",      {80}},
        {"Pilfer",           {81, 151, 152, 153}},
        {"Hitting",          {82, 163, 164, 165}},
        {"DamageReflection", {83}},
        {"DamageReduction",  {84, 85, 86, 115, 141}},
        {"Paralysis",        {88, 89, 90}},
        {"ParalysisGard",    {28, 91, 177}},
        {"WarpBack",         {87}},
        {"Stranded",         {92, 93, 94, 160, 161, 162}},
        {"StrandedGard",     {28, 95}},
        {"HealAbn",          {97, 98, 99, 100}},
        {"HeartSteal",       {101}},
        {"Attracted",        {102}},
        {"StandAlone",       {103}},
        {"Expected",         {104}},
        {"Adversity",        {105, 154, 155, 156}},
        {"FollowAttack",     {106, 163, 164, 165}},
        {"Absorption",       {110, 111, 112, 113, 114, 172, 177}},
        {"EXP",              {107, 108, 109}},
        {"SaleUp",           {118, 119, 120}},
        {"Relative",         {121, 122, 123}},
        {"Killer",           {124, 125, 126, 127, 128, 129}},
        {"AttributeHalf",    {130, 131, 132, 133, 134, 135}},
        {"ShockWave",        {138, 139}},
        {"Withdrawal",       {140, 151, 152, 153, 176}},
        {"CounterRelease",   {147}},
        {"Explosion",        {142}},
        {"Impregnable",      {154, 155, 156, 157, 158, 159, 175}},
        {"FirstAfterAttack", {160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171}},
        {"Wait",             {173, 174}},
    };
    // clang-format on
    return kinds;
}

}  // namespace game::skill_table
