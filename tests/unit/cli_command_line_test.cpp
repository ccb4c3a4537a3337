// The command line's frame: --help, --version, --init.
#include <gtest/gtest.h>

#include "cli/commands.h"
#include "cli/init.h"
#include "cli_support.h"

namespace {

namespace fs = std::filesystem;

TEST(CommandLine, VersionAndHelp) {
    const CliRun v = run_cli({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.find("brixo95 "), 0u);
    EXPECT_NE(v.out.find("BRIXO 95 / V. 3.6"), std::string::npos);
    EXPECT_EQ(std::count(v.out.begin(), v.out.end(), '\n'), 1);

    const CliRun top = run_cli({"--help"});
    EXPECT_EQ(top.status, 0);
    for (const char* command : {"calc", "table", "income-tax", "pdf", "--pdf", "--init", "--version", "Example"})
        EXPECT_NE(top.out.find(command), std::string::npos) << command;
    // Each command explains itself with an example; the table lists its column names.
    for (const char* command : {"calc", "table", "income-tax", "pdf"}) {
        const CliRun h = run_cli({command, "--help"});
        EXPECT_EQ(h.status, 0) << command;
        EXPECT_NE(h.out.find("Example:\n  brixo95 "), std::string::npos) << command;
    }
    const CliRun table = run_cli({"table", "--help"});
    for (const char* column : {"class1_0", "class6_0", "class4_3", "from, to"})
        EXPECT_NE(table.out.find(column), std::string::npos) << column;

    const CliRun unknown = run_cli({"calculate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("calculate"), std::string::npos);
}

TEST(CommandLine, OptionsThatRunNoCommandStartTheScreens) {
    std::istringstream in;
    std::ostringstream out, err;
    cli::Io io(in, out, err);
    int started = 0;
    bool pdf = false;
    io.run_screens = [&](const cli::Io& with) { return pdf = with.pdf_printouts, ++started, 0; };
    EXPECT_EQ(cli::run_command_line({"--version"}, io), 0);
    EXPECT_EQ(cli::run_command_line({"income-tax", "1"}, io), 0);
    EXPECT_EQ(started, 0);
    // --pdf alone starts the screens, telling them to put each printout in a PDF.
    io.ran = false;
    EXPECT_EQ(cli::run_command_line({"--pdf"}, io), 0);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(pdf);
}

struct Init : CliFixture {
    fs::path share = dir / "prefix" / "share" / "brixo95";
    fs::path work = dir / "work";
    Init() {
        fs::create_directories(share);
        fs::create_directories(work);
        write_file(share / "Stamm.dat", kShippedStamm);
        write_file(share / "BEDIENUNG.DOC", "Bedienung\r\n");
    }
    std::string init() {
        std::ostringstream out;
        cli::init_working_folder(share, work, out);
        return out.str();
    }
};

TEST_F(Init, CopiesTheInstalledFilesAndNeverOverwrites) {
    const std::string first = init();
    EXPECT_NE(first.find("Stamm.dat: copied from " + share.string()), std::string::npos) << first;
    EXPECT_NE(first.find("BEDIENUNG.DOC: copied"), std::string::npos) << first;
    EXPECT_EQ(read_file(work / "Stamm.dat"), kShippedStamm);
    EXPECT_EQ(read_file(work / "BEDIENUNG.DOC"), "Bedienung\r\n");

    // The user's own settings, and a link pointing nowhere, stay as they are.
    write_file(work / "Stamm.dat", "mine");
    fs::remove(work / "BEDIENUNG.DOC");
    fs::create_symlink(dir / "elsewhere", work / "BEDIENUNG.DOC");
    const std::string second = init();
    EXPECT_NE(second.find("Stamm.dat: already in " + work.string() + ", left as it is"), std::string::npos);
    EXPECT_NE(second.find("BEDIENUNG.DOC: already in"), std::string::npos);
    EXPECT_EQ(read_file(work / "Stamm.dat"), "mine");
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 2);
}

TEST_F(Init, FindsTheFilesBesideTheExecutableOrSaysTheyAreMissing) {
    EXPECT_EQ(cli::installed_data_folder(dir / "prefix" / "bin" / "brixo95"), share);
    EXPECT_NE(cli::installed_data_folder(dir / "elsewhere" / "bin" / "brixo95"), share);  // the configured prefix

    fs::remove(share / "BEDIENUNG.DOC");
    std::ostringstream out;
    EXPECT_THROW(cli::init_working_folder(share, work, out), cli::Failure);
    EXPECT_FALSE(fs::exists(work / "Stamm.dat"));
}

}  // namespace
