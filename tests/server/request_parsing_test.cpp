/*
 * Checks both steps that turn a request body into fields: the percent and plus codec in each
 * direction, and the split of a name@value&name@value body into a TableRequest. The parser is
 * given text that has already been decoded once, so a separator inside a value looks just like a
 * real one and has to be told apart by where it stands. Accepted bodies are compared field by
 * field, refused ones by a false result and a non-empty error.
 */
#include <gtest/gtest.h>

#include "form_codec.h"
#include "table_request.h"

namespace tableserver {
namespace {

TEST(FormCodec, DecodesAndEncodesAsTheGameDoes) {
    // A bare plus is a space but %2B is a plus, so plus signs have to be replaced before or
    // together with the escapes, not after them.
    const std::pair<const char*, const char*> decode[] = {
        {"a+b", "a b"},
        {"%26%40%3D%3B", "&@=;"},
        {"%e3%81%82", "\xe3\x81\x82"},
        {"100%", "100%"},  // a "%" without two hex digits stays
        {"%zz%4", "%zz%4"},
        {"%2B", "+"},
        {"", ""},
    };
    for (const auto& [in, out] : decode) EXPECT_EQ(formDecode(in), out) << in;

    // Encoding is no exact inverse of decoding: a lone line feed grows to CR LF, while an existing
    // CR LF is not doubled.
    const std::pair<const char*, const char*> encode[] = {
        {"getTime", "getTime"},
        {"a b&c", "a+b%26c"},
        {"x@y=1;z", "x%40y%3D1%3Bz"},
        {"line\nnext", "line%0D%0Anext"},
        {"crlf\r\nkept", "crlf%0D%0Akept"},
        {"-_.~", "%2D%5F%2E%7E"},
    };
    for (const auto& [in, out] : encode) EXPECT_EQ(formEscape(in), out) << in;
    EXPECT_EQ(formDecode(formEscape("名前 & @ % + ;")), "名前 & @ % + ;");
}

TEST(TableRequest, SplitsALoad) {
    std::string error;
    auto r = parseTableRequest(
        "type@all&findCase@load&table@masters&key@`id`=4 OR `id`=9&limit@2&offset@0&order@id DESC",
        error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->kind, TableRequest::Kind::Load);
    EXPECT_EQ(r->type, "all");
    EXPECT_EQ(r->table, "masters");
    EXPECT_EQ(r->key, "`id`=4 OR `id`=9");
    EXPECT_EQ(r->limit, "2");
    EXPECT_EQ(r->offset, "0");
    EXPECT_EQ(r->order, "id DESC");

    // An empty key is a valid load as long as key@ itself is present.
    auto empty = parseTableRequest(
        "type@first&findCase@load&table@appMasters&key@&limit@1&offset@0&order@id ASC", error);
    ASSERT_TRUE(empty) << error;
    EXPECT_EQ(empty->key, "");
}

TEST(TableRequest, AValueKeepsEveryAmpersandAndAt) {
    std::string error;
    // A typed name in a load condition arrives unencoded after the first decoding.
    auto r = parseTableRequest(
        "type@first&findCase@load&table@masters&key@`name` LIKE 'a&limit@5&order@x&key@'"
        "&limit@1&offset@0&order@id ASC",
        error);
    ASSERT_TRUE(r) << error;
    // The key runs up to the last &limit@; a cut at the first would leave `name` LIKE 'a as the
    // key and 5 as the limit.
    EXPECT_EQ(r->key, "`name` LIKE 'a&limit@5&order@x&key@'");
    EXPECT_EQ(r->limit, "1");
    EXPECT_EQ(r->order, "id ASC");

    auto s = parseTableRequest(
        "findCase@save&table@masters&key@`id`=5&values@name=%26autoTime%40x;lv=2&autoTime@true",
        error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->kind, TableRequest::Kind::Save);
    EXPECT_EQ(s->key, "`id`=5");
    // The values stay encoded here, so %26 and %40 must come out untouched.
    EXPECT_EQ(s->values, "name=%26autoTime%40x;lv=2");
    EXPECT_EQ(s->autoTime, "true");
    EXPECT_FALSE(s->proof);

    auto raw = parseTableRequest(
        "findCase@save&table@breaks&key@`id`=5&values@map=a&b@c&autoTime@x;data=&autoTime@false",
        error);
    ASSERT_TRUE(raw) << error;
    EXPECT_EQ(raw->values, "map=a&b@c&autoTime@x;data=");
    EXPECT_EQ(raw->autoTime, "false");
}

TEST(TableRequest, ReadsTheTransferProof) {
    std::string error;
    auto r = parseTableRequest(
        "findCase@save&table@ids&key@`id`=5&values@oudid=AB;pass=&autoTime@false&proof@12345",
        error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->values, "oudid=AB;pass=");
    EXPECT_EQ(r->autoTime, "false");
    ASSERT_TRUE(r->proof);
    EXPECT_EQ(*r->proof, "12345");
}

TEST(TableRequest, RefusesMalformedBodies) {
    const char* bad[] = {
        "",
        "gettime",
        "getTime ",
        "table@masters&type@first",
        "type@first&findCase@load&table@masters&key@",
        "type@first&findCase@save&table@masters&key@&limit@1&offset@0&order@id ASC",
        "type@some&findCase@load&table@masters&key@&limit@1&offset@0&order@id ASC",
        "findCase@save&table@masters&key@`id`=1&values@lv=2",
        "findCase@save&table@masters&key@`id`=1&values@lv=2&autoTime@yes",
        "findCase@load&table@masters&key@`id`=1&values@lv=2&autoTime@true",
    };
    for (const char* body : bad) {
        // A new string for each body, so an earlier message cannot satisfy the check below.
        std::string error;
        EXPECT_FALSE(parseTableRequest(body, error)) << body;
        EXPECT_FALSE(error.empty()) << body;
    }
    std::string error;
    auto clock = parseTableRequest("getTime", error);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->kind, TableRequest::Kind::Clock);
}

}  // namespace
}  // namespace tableserver
