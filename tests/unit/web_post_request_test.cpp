// The POST endpoints' query and body header, checked before the body is read: the flags
// and formats each path takes, the media types, and each body limit at its bound (taken)
// and one past it (refused with the limit's words).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "web/limits.h"
#include "web/post_request.h"

namespace {

constexpr const char* kJson = "application/json";
constexpr const char* kCsv = "text/csv; charset=utf-8";

web::PostRequest post(const std::string& target, const char* type, std::optional<std::uint64_t> length = std::nullopt) {
    return web::post_request(web::query_of(target), web::path_of(target), type, length);
}

TEST(WebPostRequest, WhatEachPathTakes) {
    const struct {
        const char* target;
        const char* type;
        unsigned status;  // 0: taken
        const char* error;
    } kCases[] = {
        {"/api/v1/calc", kJson, 0, nullptr},
        {"/api/v1/calc?euro=1", "Application/JSON ; charset=utf-8", 0, nullptr},
        {"/api/v1/calc", kCsv, 0, nullptr},
        {"/api/v1/calc?euro=true", kJson, 400, "euro: give 0 or 1"},
        {"/api/v1/calc", "text/plain", 415, "the body must be application/json, text/csv or multipart/form-data"},
        {"/api/v1/calc", "", 415, "the body must be application/json, text/csv or multipart/form-data"},
        // A staff list as a form's file (with the page's settings), and the sheets of one.
        {"/api/v1/calc?excel=1&format=jsonl", "multipart/form-data; boundary=x", 0, nullptr},
        {"/api/v1/calc?format=pdf", "multipart/form-data; boundary=x", 400, "format: pdf is not one of csv, jsonl"},
        {"/api/v1/calc?excel=2", "multipart/form-data; boundary=x", 400, "excel: give 0 or 1"},
        {"/api/v1/calc?excel=2", kCsv, 0, nullptr},  // the streamed CSV takes no excel, as before
        {"/api/v1/sheets?excel=1", kCsv, 0, nullptr},
        {"/api/v1/sheets?format=pdf", "multipart/form-data; boundary=x", 0, nullptr},
        {"/api/v1/sheets?format=json", kCsv, 400, "format: json is not pdf"},
        {"/api/v1/sheets", kJson, 415, "the body must be text/csv or multipart/form-data"},
        {"/api/v1/sheet", kCsv, 415, "the body must be application/json"},
        {"/api/v1/pension", kCsv, 415, "the body must be application/json"},
        {"/api/v1/sheet?format=json", kJson, 0, nullptr},
        {"/api/v1/sheet?format=pdf", kJson, 0, nullptr},
        {"/api/v1/sheet?format=csv", kJson, 400, "format: csv is not one of pdf, json"},
        {"/api/v1/calc?format=csv", kJson, 0, nullptr},  // calc has no format of its own
        {"/api/v1/sheet?explain=1", kJson, 0, nullptr},
        {"/api/v1/sheet?explain=2", kJson, 400, "explain: give 0 or 1"},
        {"/api/v1/explain", kCsv, 415, "the body must be application/json"},
    };
    for (const auto& c : kCases) {
        const web::PostRequest r = post(c.target, c.type);
        ASSERT_EQ(r.refusal.has_value(), c.status != 0) << c.target << " " << c.type;
        if (!r.refusal) continue;
        EXPECT_EQ(r.refusal->status, c.status) << c.target;
        EXPECT_NE(r.refusal->body.find(std::string("\"error\":\"") + c.error + "\""), std::string::npos) << r.refusal->body;
    }
    EXPECT_TRUE(post("/api/v1/calc?euro=1", kJson).euro);
    EXPECT_FALSE(post("/api/v1/calc?euro=0", kJson).euro);
    EXPECT_TRUE(post("/api/v1/calc", kCsv).csv);
    EXPECT_FALSE(post("/api/v1/sheet", kJson).csv);
    EXPECT_EQ(post("/api/v1/sheet?format=json", kJson).format, "json");
    EXPECT_TRUE(post("/api/v1/sheet?explain=1", kJson).explain);
    EXPECT_FALSE(post("/api/v1/sheet", kJson).explain);
    const web::PostRequest staff = post("/api/v1/calc?excel=1", "multipart/form-data; boundary=x");
    EXPECT_TRUE(staff.staff && staff.excel && !staff.csv);
    EXPECT_FALSE(post("/api/v1/calc?excel=1", kCsv).staff);
}

TEST(WebPostRequest, BodiesAtTheirLimitAndOneBytePast) {
    EXPECT_FALSE(post("/api/v1/calc", kJson, web::kJsonBodyLimit).refusal);
    EXPECT_FALSE(post("/api/v1/calc", kCsv, web::kCsvBodyLimit).refusal);
    const web::PostRequest json = post("/api/v1/calc", kJson, web::kJsonBodyLimit + 1);
    const web::PostRequest csv = post("/api/v1/calc", kCsv, web::kCsvBodyLimit + 1);
    ASSERT_TRUE(json.refusal && csv.refusal);
    EXPECT_EQ(json.refusal->status, 413u);
    EXPECT_EQ(json.refusal->body, "{\"error\":\"a JSON body may have at most 8 MiB (8388608 bytes)\",\"field\":null,\"message\":\"ein JSON-Inhalt darf höchstens 8 MiB (8388608 Bytes) lang sein\"}\n");
    EXPECT_EQ(csv.refusal->status, 413u);
    EXPECT_EQ(csv.refusal->body, "{\"error\":\"a CSV body may have at most 64 MiB (67108864 bytes)\",\"field\":null,\"message\":\"ein CSV-Inhalt darf höchstens 64 MiB (67108864 Bytes) lang sein\"}\n");
    // A CSV body may be longer than a JSON one; the sheet's is JSON.
    EXPECT_FALSE(post("/api/v1/calc", kCsv, web::kJsonBodyLimit + 1).refusal);
    EXPECT_TRUE(post("/api/v1/sheet", kJson, web::kJsonBodyLimit + 1).refusal);
    // A staff list is a CSV, sent as a form or as it is.
    EXPECT_FALSE(post("/api/v1/sheets", "multipart/form-data; boundary=x", web::kCsvBodyLimit).refusal);
    EXPECT_EQ(post("/api/v1/calc", "multipart/form-data; boundary=x", web::kCsvBodyLimit + 1).refusal->status, 413u);
    EXPECT_EQ(post("/api/v1/sheets", kCsv, web::kCsvBodyLimit + 1).refusal->status, 413u);
}

}  // namespace
