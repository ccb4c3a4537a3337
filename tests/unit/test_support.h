#pragma once
// Shared helpers for headless tests: a scratch working folder and a program on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/headless_console.h"
#include "program/program.h"

inline std::filesystem::path make_scratch_folder() {
    static std::mt19937_64 rng{std::random_device{}()};
    auto dir = std::filesystem::temp_directory_path() /
               ("brixo_test_" + std::to_string(rng()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string read_file(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& f, const std::string& bytes) {
    std::ofstream out(f, std::ios::binary);
    out << bytes;
}

inline const std::string kShippedStamm =
    "\"AOK\",13.4,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n9,7,.15,1000,20,1,0\r\n";

// A scratch folder with the shipped settings, and a program on a headless console.
struct HeadlessFixture : ::testing::Test {
    std::filesystem::path dir = make_scratch_folder();
    HeadlessConsole con;
    Program p{con, dir};

    HeadlessFixture() { write_file(dir / "Stamm.dat", kShippedStamm); }
    ~HeadlessFixture() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
