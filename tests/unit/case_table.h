/*
 * Turns a named case table into one map per record, keyed by the header's column names, so that
 * tests can look cells up by column. One quote-aware splitter cuts the header and the later lines
 * alike, and a malformed or empty table is reported as a test failure without stopping the caller.
 */
#pragma once
// A case table of tests/data/cases/ read with the standard library alone (the law's tests
// build without the command line's CSV reader): RFC 4180 fields, one record a line.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

inline std::vector<std::map<std::string, std::string>> case_table(const std::string& name) {
    std::ifstream in(std::string(BRIXO_TEST_DATA_DIR) + "/cases/" + name, std::ios::binary);
    auto fields_of = [](const std::string& line) {
        std::vector<std::string> out(1);
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // This has to come before the test for a single quote, which would drop both
            // characters: "a""b" is read as a"b.
            if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                out.emplace_back();
            } else {
                out.back() += c;
            }
        }
        return out;
    };
    std::vector<std::map<std::string, std::string>> rows;
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> names = fields_of(line);
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = fields_of(line);
        EXPECT_EQ(fields.size(), names.size()) << name << ": " << line;
        std::map<std::string, std::string> row;
        for (std::size_t k = 0; k < names.size() && k < fields.size(); ++k) row[names[k]] = fields[k];
        rows.push_back(row);
    }
    // A file that cannot be opened gives no rows either, so it fails here.
    EXPECT_FALSE(rows.empty()) << name;
    return rows;
}
