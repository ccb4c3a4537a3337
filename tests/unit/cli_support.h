#pragma once
// The command line run in the test process: arguments and standard input in, exit status,
// standard output and standard error out; CSV output read back by column name.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "records/csv.h"
#include "test_support.h"

struct CliRun {
    int status = -1;
    std::string out, err;
};

inline CliRun run_cli(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    cli::Io io{in, out, err};
    CliRun r;
    r.status = cli::run_command_line(args, io);
    r.out = out.str();
    r.err = err.str();
    return r;
}

using Record = std::map<std::string, std::string>;

// CSV output with its header row as records.
inline std::vector<Record> csv_records(const std::string& csv, const records::CsvDialect& dialect = {}) {
    std::istringstream in(csv);
    records::CsvReader reader(in, dialect);
    records::RowBatch batch;
    reader.read(batch, 1u << 30);
    std::vector<std::string_view> header, fields;
    std::vector<Record> out;
    if (batch.rows() == 0) return out;
    batch.fields(0, header);
    for (std::size_t r = 1; r < batch.rows(); ++r) {
        batch.fields(r, fields);
        EXPECT_EQ(fields.size(), header.size()) << "record " << r;
        Record rec;
        for (std::size_t k = 0; k < fields.size() && k < header.size(); ++k)
            rec[std::string(header[k])] = std::string(fields[k]);
        out.push_back(rec);
    }
    return out;
}

// A scratch folder with the shipped Stamm.dat, for --stamm.
struct CliFixture : ScratchTest {
    std::string stamm = (dir / "Stamm.dat").string();

    CliFixture() { write_file(dir / "Stamm.dat", kShippedStamm); }

    CliRun calc(const std::string& input, std::vector<std::string> options = {}) {
        std::vector<std::string> args{"calc", "--stamm", stamm};
        args.insert(args.end(), options.begin(), options.end());
        return run_cli(args, input);
    }
};
