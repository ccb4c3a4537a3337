// The command line's frame: --help, --version, --init, messages, standard input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/commands.h"
#include "cli/init.h"
#include "cli_support.h"

namespace {

namespace fs = std::filesystem;

// Drives the program's command line with argument lists and, where a case needs it, text for
// standard input, then checks the exit status and what reached each stream. The help tests read
// the command names out of the --help text itself, so a newly listed command is measured without
// editing a list here. The tests of the working folder share a fixture that lays out an installed
// prefix and an empty folder under dir; they call the copying code directly and look at both its
// report and the files on disk.
TEST(CommandLine, VersionAndHelp) {
    const CliRun v = run_cli({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.find("brixo95 "), 0u);
    EXPECT_NE(v.out.find("BRIXO 95 / V. 3.6"), std::string::npos);
    // A single newline in the whole output means one line, properly ended.
    EXPECT_EQ(std::count(v.out.begin(), v.out.end(), '\n'), 1);

    const CliRun top = run_cli({"--help"});
    EXPECT_EQ(top.status, 0);
    for (const char* command : {"calc", "table", "income-tax", "law", "pdf", "--pdf", "--init", "--version", "Example"})
        EXPECT_NE(top.out.find(command), std::string::npos) << command;
    // Each command explains itself with an example; the table lists its column names.
    for (const char* command : {"calc", "table", "income-tax", "law", "pdf"}) {
        const CliRun h = run_cli({command, "--help"});
        EXPECT_EQ(h.status, 0) << command;
        EXPECT_NE(h.out.find("Example:\n  brixo95 "), std::string::npos) << command;
    }
    const CliRun table = run_cli({"table", "--help"});
    for (const char* column : {"class1_0", "class6_0", "class4_3", "from, to"})
        EXPECT_NE(table.out.find(column), std::string::npos) << column;

    // An unknown word gives status 2, and the message has to repeat it so that the user sees what
    // was refused.
    const CliRun unknown = run_cli({"calculate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("calculate"), std::string::npos);
}

// The commands the program lists in its --help, read back from it.
std::vector<std::string> listed_commands() {
    // Reads the help as a small state machine: the heading switches it on, a line indented by
    // exactly two spaces yields a command, deeper lines are skipped, and a line without the
    // indent, an empty one included, switches it off. In "  calc  text" the next space is at 6, so
    // 6 - 2 = 4 characters are taken, "calc".
    std::istringstream help(run_cli({"--help"}).out);
    std::vector<std::string> commands;
    bool inside = false;
    for (std::string line; std::getline(help, line);) {
        if (line == "Subcommands:") inside = true;
        else if (inside && line.starts_with("  ") && line[2] != ' ') commands.push_back(line.substr(2, line.find(' ', 2) - 2));
        else if (inside && !line.starts_with("  ")) inside = false;
    }
    return commands;
}

// Counts UTF-8 code points by leaving out continuation bytes, whose top two bits are 10. For "ä",
// bytes C3 A4, C3 & C0 is C0 and counts, A4 & C0 is 80 and does not, giving one column; counting
// bytes would overstate German text.
std::size_t columns(const std::string& line) {
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

TEST(CommandLine, EveryHelpFitsAnEightyColumnTerminal) {
    const std::vector<std::string> commands = listed_commands();
    // Without this bound a changed heading would leave the list empty, and the test would pass
    // having measured the top help alone.
    ASSERT_GE(commands.size(), 4u);
    std::vector<std::vector<std::string>> helps{{"--help"}};
    for (const std::string& c : commands) helps.push_back({c, "--help"});
    for (const auto& args : helps) {
        const CliRun h = run_cli(args);
        EXPECT_EQ(h.status, 0) << args[0];
        EXPECT_GT(h.out.size(), 100u) << args[0];
        std::istringstream text(h.out);
        for (std::string line; std::getline(text, line);)
            EXPECT_LE(columns(line), 80u) << args[0] << ": " << line;
    }
}

TEST(CommandLine, EveryMessageOfTheParserIsPrefixed) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"calculate"}, {"calc", "--bogus"}, {"table", "1"}, {"calc", "--format", "xml"}, {"pdf", "--form-lines", "x"}}) {
        const CliRun r = run_cli(args);
        EXPECT_EQ(r.status, 2) << args[0];
        // An empty standard error would run the loop below zero times and pass, so it is ruled out
        // first.
        ASSERT_FALSE(r.err.empty()) << args[0];
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);) EXPECT_TRUE(line.starts_with("brixo95: ")) << line;
    }
}

TEST_F(CliFixture, SettingsOrCasesFromStandardInputOneAtATime) {
    const std::string cases = "tax_class,gross_wage\n1,4000\n";
    write_file(dir / "cases.csv", cases);
    // The second argument of run_cli is what the program finds on standard input; here it is the
    // settings, while the cases come from a file.
    const CliRun from_stdin = run_cli({"calc", "--stamm", "-", (dir / "cases.csv").string()}, kShippedStamm);
    EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
    const std::vector<Record> rows = csv_records(from_stdin.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("net_wage"), "2364.63");
    EXPECT_EQ(run_cli({"table", "9", "5616", "5670", "--stamm", "-"}, kShippedStamm).status, 0);

    // Standard input cannot be the settings and the cases at once (calc - or no file).
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"calc", "--stamm", "-", "-"}, {"calc", "--stamm", "-"}}) {
        // Both texts are supplied in sequence, so the refusal comes from the double use of the
        // stream and not from missing input.
        const CliRun both = run_cli(args, kShippedStamm + cases);
        EXPECT_EQ(both.status, 2);
        EXPECT_TRUE(both.out.empty());
        EXPECT_NE(both.err.find("brixo95: standard input can be read only once"), std::string::npos) << both.err;
    }
    const CliRun damaged = run_cli({"calc", "--stamm", "-", (dir / "cases.csv").string()}, "1,2,3\r\n");
    EXPECT_EQ(damaged.status, 2);
    EXPECT_NE(damaged.err.find("standard input are damaged"), std::string::npos) << damaged.err;
}

TEST(CommandLine, OptionsThatRunNoCommandStartTheScreens) {
    std::istringstream in;
    std::ostringstream out, err;
    cli::Io io(in, out, err);
    int started = 0;
    bool pdf = false;
    // The comma expression records the printout setting, counts the start and returns 0, which the
    // command line hands back as its status.
    io.run_screens = [&](const cli::Io& with) { return pdf = with.pdf_printouts, ++started, 0; };
    // The same io serves the three calls of this test, which is why its ran flag is cleared before
    // the last one.
    EXPECT_EQ(cli::run_command_line({"--version"}, io), 0);
    EXPECT_EQ(cli::run_command_line({"income-tax", "1"}, io), 0);
    EXPECT_EQ(started, 0);
    // --pdf alone starts the screens, telling them to put each printout in a PDF.
    io.ran = false;
    EXPECT_EQ(cli::run_command_line({"--pdf"}, io), 0);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(pdf);
}

// An installation in miniature: the data lies in prefix/share/brixo95, so that a program at
// prefix/bin/brixo95 can be expected to find it. The paths are built from the base fixture's dir,
// which exists before these members are initialised, and the constructor body then fills share and
// leaves work empty.
struct Init : CliFixture {
    fs::path share = dir / "prefix" / "share" / "brixo95";
    fs::path work = dir / "work";
    Init() {
        fs::create_directories(share);
        fs::create_directories(work);
        write_file(share / "Stamm.dat", kShippedStamm);
        write_file(share / "BEDIENUNG.DOC", "Bedienung\r\n");
    }
    // Runs the copying once and returns its report, so a test can call it twice and compare the
    // first run with a repeated one.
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
    // A dangling link counts as absent for fs::exists, which follows links. Writing through it
    // would create dir/elsewhere, so the check that this path stays missing shows the link was
    // respected.
    fs::create_symlink(dir / "elsewhere", work / "BEDIENUNG.DOC");
    const std::string second = init();
    EXPECT_NE(second.find("Stamm.dat: already in " + work.string() + ", left as it is"), std::string::npos);
    EXPECT_NE(second.find("BEDIENUNG.DOC: already in"), std::string::npos);
    EXPECT_EQ(read_file(work / "Stamm.dat"), "mine");
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 2);
}

TEST_F(Init, AFolderOrFifoInTheWayMakesTheFolderUnusable) {
    // Each of the two file names is blocked once by a FIFO and once by a folder. The cases with
    // BEDIENUNG.DOC matter most for the final count of one entry: Stamm.dat could have been
    // copied, yet must not be there.
    const struct {
        const char* name;
        bool fifo;
    } cases[] = {{"Stamm.dat", true}, {"Stamm.dat", false}, {"BEDIENUNG.DOC", true}, {"BEDIENUNG.DOC", false}};
    for (const auto& c : cases) {
        fs::remove_all(work);
        fs::create_directories(work);
        if (c.fifo)
            ASSERT_EQ(::mkfifo((work / c.name).c_str(), 0600), 0);
        else
            fs::create_directory(work / c.name);
        std::ostringstream out;
        try {
            cli::init_working_folder(share, work, out);
            // Reached only when no exception came; without it a silent success would pass, since
            // the checks of the message sit in the handler.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const cli::Failure& e) {
            EXPECT_NE(std::string(e.what()).find(std::string(c.name) + " in " + work.string() + " is a " +
                                                 (c.fifo ? "FIFO" : "folder")),
                      std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("cannot be used"), std::string::npos) << e.what();
        }
        // Nothing was copied.
        EXPECT_EQ(std::distance(fs::directory_iterator(work), fs::directory_iterator()), 1) << c.name;
    }
}

TEST_F(Init, FindsTheFilesBesideTheExecutableOrSaysTheyAreMissing) {
    // No executable is created at these paths; the lookup is tested on the path it is given.
    EXPECT_EQ(cli::installed_data_folder(dir / "prefix" / "bin" / "brixo95"), share);
    EXPECT_NE(cli::installed_data_folder(dir / "elsewhere" / "bin" / "brixo95"), share);  // the configured prefix
    // In its build tree the program takes the source tree's data/, which the marker names.
    fs::create_directories(dir / "build");
    // The marker's line ends in a newline that must not become part of the folder's name, as the
    // expected path below shows.
    write_file(dir / "build" / "brixo95-build-tree", (dir / "source").string() + "\n");
    EXPECT_EQ(cli::installed_data_folder(dir / "build" / "brixo95"), dir / "source" / "data");

    // Stamm.dat is still installed, so its absence from work afterwards proves that one missing
    // file stops the copying of both.
    fs::remove(share / "BEDIENUNG.DOC");
    std::ostringstream out;
    EXPECT_THROW(cli::init_working_folder(share, work, out), cli::Failure);
    EXPECT_FALSE(fs::exists(work / "Stamm.dat"));
}

}  // namespace
