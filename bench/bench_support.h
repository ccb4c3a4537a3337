#pragma once
// A folder in the temporary directory holding the shipped 1995 settings, made once per
// name, for benchmarks that start the program.
#include <filesystem>
#include <fstream>
#include <string>

inline std::filesystem::path settings_folder(const std::string& name) {
    auto d = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(d);
    std::ofstream(d / "Stamm.dat", std::ios::binary)
        << "\"AOK\",13.4,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n"
           "9,7,.15,1000,20,1,0\r\n";
    return d;
}
