// Faults from outside, each met by the whole program on the headless console: damaged
// settings files at start-up, saves that fail on the disk, and a printer that fails
// while a result sheet or a tax table is on its way.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <functional>
#include <map>
#include <set>
#include <random>
#include <string>
#include <vector>

#include "key_script.h"
#include "masterdata/master_data_file.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Runs an action just before it hands out the n-th key of its script: the test's hand on
// the machine while the program waits for the user (a disk put back, a folder unlocked).
struct HookedConsole : HeadlessConsole {
    std::map<int, std::function<void()>> before_key;
    int keys_read = 0;
    int read_key(const VideoMemory& v) override {
        if (auto it = before_key.find(++keys_read); it != before_key.end()) it->second();
        return HeadlessConsole::read_key(v);
    }
};

// One run of the program over a folder, from start-up to where its key script ends.
struct ProgramRun {
    HookedConsole con;
    program::Program p;
    std::vector<int> script;
    int status = -1;
    bool waiting = false;  // the script ran out while the program waited for a key

    explicit ProgramRun(const fs::path& dir) : p(con, dir) {}

    // Appends keys; returns the number of the first of them (the hooks count keys from 1).
    int then(const std::string& k) {
        const int first = static_cast<int>(script.size()) + 1;
        const std::vector<int> more = keys(k);
        script.insert(script.end(), more.begin(), more.end());
        return first;
    }
    void at(int key_number, std::function<void()> f) { con.before_key[key_number] = std::move(f); }
    void go() {
        con.push(script);
        try {
            status = shell::run_program(p);
        } catch (const KeyScriptEnded&) {
            waiting = true;
        }
    }
    std::string hint() const { return hint_text(p.screen); }
};

// From the main menu with the bar on its first item: "Ende".
const std::string kQuit = "{Up}{Enter}";
// "Nettolohnberechnung": the monthly class I case of 4000 DM, every default kept.
const std::string kNetPayCase = "{Enter}" + times(8, "{Enter}") + "1{Enter}" + times(3, "{Enter}") +
                                "4000{Enter}" + times(3, "{Enter}");

const std::string kDamaged = "Die Dateien sind nicht in Ordnung";

// The first `count` lines again as the printer received them.
std::string joined(const Lines& lines, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < lines.size(); ++i) out += lines[i] + "\r\n";
    return out;
}

// The names in a folder: a save leaves no temporary file behind.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

struct FaultMatrix : ScratchTest {
    fs::path lpt = dir / "LPT1.PRN";

    FaultMatrix() { write_file(dir / "Stamm.dat", kShippedStamm); }
    ~FaultMatrix() override {
        atomic_file::inject_fault(0, 0);
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(fs::path(dir) += ".away", ec);
    }

    // The printout of a run without faults.
    std::string fault_free(const std::string& script) {
        fs::remove_all(lpt);
        ProgramRun r(dir);
        r.then(script);
        r.go();
        EXPECT_EQ(r.status, 0);
        std::string bytes = read_file(lpt);
        fs::remove_all(lpt);
        return bytes;
    }
};

// ---- Stamm.dat at start-up ----------------------------------------------------------

TEST_F(FaultMatrix, DamagedSettingsEndTheStartAfterOneKeyAndLargeOnesDoNotHang) {
    std::mt19937 rng(1995);
    std::string garbage(64 * 1024, '\0');
    for (char& b : garbage) b = static_cast<char>(rng());
    std::string huge_garbage(10 << 20, '\0');
    for (char& b : huge_garbage) b = static_cast<char>(rng());
    std::string huge_tail = kShippedStamm;  // 18 good values, then 10 MB that are not read
    while (huge_tail.size() < (10u << 20)) huge_tail += "\"XXX\",99,1,2,3\r\n";

    const std::string rest = ",13.4,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n9,7,.15,1000,20,1,0\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"short by one value", kShippedStamm.substr(0, kShippedStamm.size() - 4) + "\r\n", false},
        {"a name where a number stands", "\"AOK\",\"BKK\"" + rest, false},
        {"an unterminated quote", "\"AOK" + rest, false},
        {"a quoted 300-byte name", "\"" + std::string(300, 'A') + "\"" + rest, false},
        {"an unquoted 300-byte name", std::string(300, 'A') + rest, false},
        {"binary garbage", garbage, false},
        {"10 MB of garbage", huge_garbage, false},
        {"10 MB after the 18 values", huge_tail, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir / "Stamm.dat", c.bytes);
        ProgramRun r(dir);
        r.then(c.loads ? kQuit : " ");
        r.go();
        EXPECT_FALSE(r.waiting);
        EXPECT_EQ(r.con.keys_left(), 0u);
        EXPECT_TRUE(read_file(dir / "Stamm.dat") == c.bytes);
        if (c.loads) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(masterdata::format_master_data(r.p.master), kShippedStamm);
            continue;
        }
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.p.screen.row_text(21, 3, 33), kDamaged);
        EXPECT_EQ(r.con.beeps(), 1);
    }
}

TEST_F(FaultMatrix, ASettingsFileThatIsNoRegularFileIsDamagedAndNeverWaitedOn) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a FIFO without a writer", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }},
        {"a link to an endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "Stamm.dat");
        c.make(dir / "Stamm.dat");
        ProgramRun r(dir);
        r.then(" ");
        r.go();
        EXPECT_FALSE(r.waiting);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.p.screen.row_text(21, 3, 33), kDamaged);
    }
}

// ---- Failing saves of Stamm.dat and Direkt.dat --------------------------------------

// A save reached through the screens: the keys before the save key, the save key, the
// keys after a successful save, and what the program shows once it has saved.
struct SaveRoad {
    const char* file;
    std::string to_save, save_key, after;
    std::string done_hint;  // "" : the save leaves the screen
};

const SaveRoad kStammRoad = {
    "Stamm.dat",
    "{Down}{Enter}{Enter}14.5{Enter}" + times(8, "{Enter}") + "w" + times(6, "{Enter}") + "w" +
        "{Enter}{Enter}w",
    "j", kQuit, ""};
const SaveRoad kDirektRoad = {"Direkt.dat", kNetPayCase + "V200{Enter}0{Enter}e", "S",
                              "q{Esc}{Esc}" + kQuit, "   ----- Daten wurden gespeichert ----"};

// A fault on the way to the disk: made just before the save key, cleared just before the
// second key that answers its message; the first key finds it still there.
struct DiskFault {
    const char* what;
    const char* message;
    std::function<void(const fs::path&)> make, clear;
    fs::path (*where)(const fs::path&);  // where the old file is while the fault lasts
};

fs::path same_place(const fs::path& dir) { return dir; }
fs::path moved_away(const fs::path& dir) { return fs::path(dir) += ".away"; }

const DiskFault kReadOnlyFolder = {
    "read-only folder", " Diskette ist schreibgeschützt",
    [](const fs::path& d) { fs::permissions(d, fs::perms::owner_write | fs::perms::group_write |
                                                   fs::perms::others_write, fs::perm_options::remove); },
    [](const fs::path& d) { fs::permissions(d, fs::perms::owner_write, fs::perm_options::add); },
    same_place};

std::string old_bytes_of(const SaveRoad& road) {
    return road.file == std::string("Stamm.dat") ? kShippedStamm : "alt\r\n";
}

// The bytes the road saves when nothing goes wrong; the folder is as before afterwards.
std::string bytes_saved_by(const fs::path& dir, const SaveRoad& road) {
    const fs::path file = dir / road.file;
    write_file(file, old_bytes_of(road));
    ProgramRun r(dir);
    r.then(road.to_save + road.save_key + road.after);
    r.go();
    EXPECT_EQ(r.status, 0);
    const std::string bytes = read_file(file);
    EXPECT_NE(bytes, old_bytes_of(road));
    write_file(dir / "Stamm.dat", kShippedStamm);
    write_file(file, old_bytes_of(road));
    return bytes;
}

void save_through_a_fault(FaultMatrix& t, const SaveRoad& road, const DiskFault& fault) {
    SCOPED_TRACE(std::string(road.file) + ", " + fault.what);
    const fs::path file = t.dir / road.file;
    const std::string old_bytes = old_bytes_of(road);
    const std::string new_bytes = bytes_saved_by(t.dir, road);
    const std::set<std::string> names = names_in(t.dir);

    ProgramRun r(t.dir);
    r.then(road.to_save);
    r.at(r.then(road.save_key), [&] { fault.make(t.dir); });
    auto still_old = [&] {
        EXPECT_TRUE(r.hint().starts_with(fault.message)) << r.hint();
        const fs::path held = fault.where(t.dir);
        EXPECT_EQ(read_file(held / road.file), old_bytes);
        EXPECT_EQ(names_in(held), names);
    };
    r.at(r.then("x"), still_old);
    r.at(r.then("y"), [&] {
        still_old();
        fault.clear(t.dir);
    });
    const int after = r.then(road.after);
    if (!road.done_hint.empty())
        r.at(after, [&] { EXPECT_TRUE(r.hint().starts_with(road.done_hint)) << r.hint(); });
    r.go();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.con.keys_left(), 0u);
    EXPECT_EQ(r.con.keys_read, static_cast<int>(r.script.size()));
    EXPECT_EQ(read_file(file), new_bytes);
    EXPECT_EQ(names_in(t.dir), names);
    write_file(t.dir / "Stamm.dat", kShippedStamm);
}

TEST_F(FaultMatrix, AFailedSaveKeepsTheOldFileAndTheRetryAfterTheFaultClearsSaves) {
    const DiskFault faults[] = {
        {"disk full", " Diskette bzw. Festplatte voll",
         [](const fs::path&) { atomic_file::inject_fault(61, 2); }, [](const fs::path&) {}, same_place},
        {"folder removed", " Laufwerk nicht bereit !  ",
         [](const fs::path& d) { fs::rename(d, moved_away(d)); },
         [](const fs::path& d) { fs::rename(moved_away(d), d); }, moved_away},
    };
    for (const SaveRoad* road : {&kStammRoad, &kDirektRoad})
        for (const DiskFault& f : faults) save_through_a_fault(*this, *road, f);
}

TEST_F(FaultMatrix, SavingIntoAReadOnlyFolderWaitsUntilItIsWritable) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    for (const SaveRoad* road : {&kStammRoad, &kDirektRoad}) save_through_a_fault(*this, *road, kReadOnlyFolder);
}

TEST_F(FaultMatrix, EscLeavesASaveThatKeepsFailing) {
    struct Case {
        const SaveRoad* road;
        const char* message;
        std::function<void()> make;
    };
    const Case cases[] = {
        {&kStammRoad, " Diskette bzw. Festplatte voll", [] { atomic_file::inject_fault(61, 1000); }},
        {&kDirektRoad, " Diskettenfehler !", [this] { fs::create_directory(dir / "Direkt.dat"); }},
        // A link to something that is no regular file: never replaced by one.
        {&kDirektRoad, " Diskettenfehler !", [this] {
             fs::remove_all(dir / "Direkt.dat");
             ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
             fs::create_symlink("pipe", dir / "Direkt.dat");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road->file);
        c.make();
        const fs::file_type type = fs::status(dir / c.road->file).type();
        ProgramRun r(dir);
        r.then(c.road->to_save + c.road->save_key);
        const int answer = r.then("x{Esc}");
        for (int k : {answer, answer + 1})
            r.at(k, [&] { EXPECT_TRUE(r.hint().starts_with(c.message)) << r.hint(); });
        r.at(r.then(kQuit), [&] { EXPECT_EQ(hint_text(r.p.screen).find("Disk"), std::string::npos); });
        r.go();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.con.keys_left(), 0u);
        EXPECT_EQ(fs::status(dir / c.road->file).type(), type);
        if (type == fs::file_type::regular) {
            EXPECT_EQ(read_file(dir / c.road->file), kShippedStamm);
        }
        atomic_file::inject_fault(0, 0);
    }
}

// A file planted under the name a save once used for its temporary file is neither
// written nor waited on, and stays as it was.
TEST_F(FaultMatrix, APlantedTemporaryFileIsNeverFollowedOrWaitedOn) {
    struct Plant {
        const char* what;
        std::function<void(const fs::path&, const fs::path&)> make;  // (name, victim)
    };
    const Plant plants[] = {
        {"a link to another file", [](const fs::path& n, const fs::path& v) { fs::create_symlink(v, n); }},
        {"a FIFO without a reader", [](const fs::path& n, const fs::path&) { ASSERT_EQ(::mkfifo(n.c_str(), 0644), 0); }},
    };
    for (const SaveRoad* road : {&kStammRoad, &kDirektRoad}) {
        const std::string new_bytes = bytes_saved_by(dir, *road);
        for (const Plant& plant : plants) {
            SCOPED_TRACE(std::string(road->file) + ", " + plant.what);
            const fs::path name = dir / (std::string(road->file) + ".tmp");
            const fs::path victim = dir / "victim";
            write_file(victim, "precious\r\n");
            plant.make(name, victim);
            const std::set<std::string> names = names_in(dir);
            ProgramRun r(dir);
            r.then(road->to_save + road->save_key + road->after);
            r.go();
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.con.keys_left(), 0u);
            EXPECT_FALSE(fs::is_symlink(dir / road->file));
            EXPECT_EQ(read_file(dir / road->file), new_bytes);
            EXPECT_EQ(read_file(victim), "precious\r\n");
            EXPECT_EQ(names_in(dir), names);
            fs::remove(name);
            fs::remove(victim);
            write_file(dir / "Stamm.dat", kShippedStamm);
            write_file(dir / road->file, old_bytes_of(*road));
        }
    }
}

// A save keeps the file's permission bits; through a link it replaces the file the link
// points to, and the link stays.
TEST_F(FaultMatrix, ASaveKeepsPermissionsAndLinks) {
    const std::string new_bytes = bytes_saved_by(dir, kStammRoad);
    const fs::path stamm = dir / "Stamm.dat";
    struct Case {
        const char* what;
        fs::path link_to;  // empty: Stamm.dat itself
        mode_t mode;
    };
    const Case cases[] = {
        {"a private file", {}, 0600},
        {"a link to a file in another folder", fs::path("..") / (dir.filename().string() + ".away") / "real.dat", 0640},
    };
    fs::create_directory(moved_away(dir));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(stamm);
        const fs::path real = c.link_to.empty() ? stamm : dir / c.link_to;
        write_file(real, kShippedStamm);
        ASSERT_EQ(::chmod(real.c_str(), c.mode), 0);
        if (!c.link_to.empty()) fs::create_symlink(c.link_to, stamm);
        ProgramRun r(dir);
        r.then(kStammRoad.to_save + kStammRoad.save_key + kStammRoad.after);
        r.go();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file(real), new_bytes);
        struct stat st;
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(fs::is_symlink(stamm), !c.link_to.empty());
        if (!c.link_to.empty()) {
            EXPECT_EQ(fs::read_symlink(stamm), c.link_to);
        }
        EXPECT_EQ(names_in(real.parent_path()), std::set<std::string>{real.filename().string()});
    }
}

// Settings that differ in their first rate, saved by a process of its own; returns the
// bytes it saves.
std::string settings_with_rate(double rate, const std::string& name = "AOK") {
    auto m = masterdata::parse_master_data(kShippedStamm);
    m->fund_rate[0] = rate;
    m->fund_name[0] = name;
    return masterdata::format_master_data(*m);
}

// In a child process: saves `bytes` as Stamm.dat `count` times; exits with the error code
// of the first failing save, 0 when all went well.
pid_t saver(const fs::path& dir, const std::string& bytes, int count) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    HeadlessConsole con;
    program::Program p(con, dir);
    p.master = *masterdata::parse_master_data(bytes);
    for (int i = 0; i < count; ++i) {
        try {
            masterdata::save_master_data(p);
        } catch (const RuntimeError& e) {
            ::_exit(e.code);
        }
    }
    ::_exit(0);
}

TEST_F(FaultMatrix, TwoProgramsSavingAtOnceEachSaveAWholeFile) {
    const std::string longer = settings_with_rate(13.45, std::string(200, 'L'));
    const std::string shorter = settings_with_rate(9);
    const pid_t a = saver(dir, longer, 100);
    const pid_t b = saver(dir, shorter, 100);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    int done = 0, status_a = -1, status_b = -1, reads = 0, torn = 0;
    while (done < 2) {
        const std::string now = read_file(dir / "Stamm.dat");
        ++reads;
        if (now != kShippedStamm && now != longer && now != shorter) ++torn;
        int st;
        for (auto [pid, out] : {std::pair{a, &status_a}, std::pair{b, &status_b}})
            if (*out == -1 && ::waitpid(pid, &st, WNOHANG) == pid) {
                *out = st;
                ++done;
            }
    }
    EXPECT_TRUE(WIFEXITED(status_a) && WEXITSTATUS(status_a) == 0) << status_a;
    EXPECT_TRUE(WIFEXITED(status_b) && WEXITSTATUS(status_b) == 0) << status_b;
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    const std::string last = read_file(dir / "Stamm.dat");
    EXPECT_TRUE(last == longer || last == shorter);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"Stamm.dat"});
}

TEST_F(FaultMatrix, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    // The kills are spread over the time a whole save takes on this machine (the quickest
    // of three), so they land before, during and after it; the check never depends on it.
    long whole_us = 5000;  // at most: the loop stays quick on a slow machine
    for (int probe = 0; probe < 3; ++probe) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = saver(dir, kShippedStamm, 1);
        ASSERT_GT(child, 0);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        whole_us = std::min<long>(whole_us, std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now() - start).count());
    }
    std::mt19937 rng(1995);
    std::uniform_int_distribution<long> delay_us(0, std::max<long>(whole_us, 200));
    std::string old_bytes = kShippedStamm;
    int replaced = 0;
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        const std::string new_bytes = settings_with_rate(10 + i / 100.0, std::string(i % 50, 'K'));
        const pid_t child = saver(dir, new_bytes, 1);
        ASSERT_GT(child, 0);
        ::usleep(static_cast<useconds_t>(delay_us(rng)));
        ::kill(child, SIGKILL);
        int st;
        ASSERT_EQ(::waitpid(child, &st, 0), child);
        const std::string now = read_file(dir / "Stamm.dat");
        ASSERT_TRUE(now == old_bytes || now == new_bytes) << now;
        if (now == new_bytes) ++replaced;
        old_bytes = now;
    }
    // Whatever the kills left, the file loads.
    ProgramRun r(dir);
    r.then(kQuit);
    r.go();
    EXPECT_EQ(r.status, 0);
    RecordProperty("saves_completed", replaced);
}

// ---- The printer failing -------------------------------------------------------------

// What the user does about a printer fault.
enum class Answer { Retry, Abandon, None };

struct PrinterFault {
    int code;
    long line;       // 0: the port cannot be opened (LPT1.PRN is a folder) until the retry
    Answer answer;
    int times = 1;   // attempts that fail
};

std::string answer_keys(const PrinterFault& f) {
    const char* each = f.answer == Answer::Retry ? "xW" : f.answer == Answer::Abandon ? "xA" : "x";
    return times(f.times, each);
}

// The case inputs a table printout changes, with values of a case before it (the first two
// as start-up sets them); every way the printout ends puts them back.
const std::pair<double payroll::PayrollCase::*, double> kCaseInputs[] = {
    {&payroll::PayrollCase::pay_period_table, 1}, {&payroll::PayrollCase::table_kind, 1},
    {&payroll::PayrollCase::period_count, 3},     {&payroll::PayrollCase::child_allowances, 1.5},
    {&payroll::PayrollCase::tax_class, 5},        {&payroll::PayrollCase::tax_free_allowance, 100},
    {&payroll::PayrollCase::taxable_wage, 1234},
};

// Monthly special table from 4.65 to 54.15 on a LaserJet 4L: twelve rows, so the page is
// ejected after row eleven.
TEST_F(FaultMatrix, TablePrinterFaultsRetryWithoutLossOrAbandonWithThePageEject) {
    std::string stamm = kShippedStamm;
    stamm.replace(stamm.size() - 5, 3, "4,0");
    write_file(dir / "Stamm.dat", stamm);
    const std::string to_print = "{Down}{Down}{Down}{Enter}5{Enter}4.65{Enter}54.15{Enter}D";
    const Lines paper = crlf_lines(fault_free(to_print + kQuit));
    ASSERT_EQ(paper.size(), 73u);
    const std::string eject = "\x0c\r\n";
    ASSERT_EQ(paper[62] + "\r\n", eject);
    ASSERT_EQ(paper.back() + "\r\n", eject);

    const long first = 1, page_break = 63, last_row = 72, final_eject = 73;
    std::vector<PrinterFault> faults;
    for (long line : {first, page_break, last_row}) {
        for (int code : {27, 57}) {
            faults.push_back({code, line, Answer::Retry});
            faults.push_back({code, line, Answer::Abandon});
        }
        faults.push_back({24, line, Answer::None});
    }
    faults.push_back({27, page_break, Answer::Retry, 3});
    faults.push_back({57, 0, Answer::Retry, 2});
    faults.push_back({57, final_eject, Answer::None});
    faults.push_back({24, final_eject, Answer::None});

    for (const PrinterFault& f : faults) {
        SCOPED_TRACE(testing::Message() << "code " << f.code << " at line " << f.line << ", keys "
                                        << answer_keys(f));
        fs::remove_all(lpt);
        ProgramRun r(dir);
        for (auto [field, value] : kCaseInputs) r.p.pcase.*field = value;
        r.then(to_print);
        if (f.line == 0) {
            fs::create_directory(lpt);
            r.at(static_cast<int>(r.script.size()) + 2 * f.times, [&] { fs::remove(lpt); });
        } else {
            r.p.printer.inject_fault(f.code, f.line, f.times);
        }
        const int reply = r.then(answer_keys(f));
        const char* message = f.code == 27   ? " Kein Papier im Drucker !  "
                              : f.code == 57 ? " Bitte Gerät/Drucker überprüfen    "
                                             : " Überprüfen Sie bitte die Peripherie ";
        r.at(reply, [&] { EXPECT_TRUE(r.hint().starts_with(message)) << r.hint(); });
        if (f.answer != Answer::None)
            r.at(reply + 1, [&] { EXPECT_TRUE(r.hint().starts_with("             <A> ==>  Abbruch")) << r.hint(); });
        r.then(kQuit);
        r.go();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.con.keys_left(), 0u);
        EXPECT_EQ(r.con.beeps(), f.times);

        std::string want;
        if (f.answer == Answer::Retry) want = joined(paper, paper.size());
        else if (f.line == final_eject) want = joined(paper, paper.size() - 1);
        else want = joined(paper, static_cast<std::size_t>(f.line - 1)) + eject;
        EXPECT_EQ(read_file(lpt), want);

        for (auto [field, value] : kCaseInputs) EXPECT_EQ(r.p.pcase.*field, value);
        EXPECT_EQ(r.p.printer.width(), 80);
    }
}

// The faults of the result sheet not met elsewhere; after the key the sheet is printed
// again whole with "D".
TEST_F(FaultMatrix, ResultSheetAfterAPrinterFaultPrintsWholeAgain) {
    const std::string to_print = kNetPayCase + "D{Enter}";
    const Lines sheet = crlf_lines(fault_free(to_print + "{Esc}" + kQuit));
    ASSERT_EQ(sheet.size(), 23u);

    const PrinterFault faults[] = {
        {57, 1, Answer::None},
        {27, 12, Answer::None},
        {57, 23, Answer::None},
        {57, 0, Answer::None},
    };
    for (const PrinterFault& f : faults) {
        SCOPED_TRACE(testing::Message() << "code " << f.code << " at line " << f.line);
        fs::remove_all(lpt);
        ProgramRun r(dir);
        r.then(to_print);
        if (f.line == 0) fs::create_directory(lpt);
        else r.p.printer.inject_fault(f.code, f.line);
        r.at(r.then("x"), [&] {
            EXPECT_TRUE(r.hint().starts_with(f.code == 27 ? " Kein Papier im Drucker !  "
                                                          : " Bitte Gerät/Drucker überprüfen    "));
        });
        r.at(r.then("D{Enter}"), [&] {
            EXPECT_TRUE(r.hint().starts_with("ESC = Hauptmenü  <D> = Drucken")) << r.hint();
            EXPECT_EQ(r.p.screen.row_text(17, 43, 36), "AUSZAHLUNG                   2364.63");
            if (f.line == 0) fs::remove(lpt);
        });
        r.then("{Esc}" + kQuit);
        r.go();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.con.keys_left(), 0u);
        const std::size_t before = f.line == 0 ? 0 : static_cast<std::size_t>(f.line - 1);
        EXPECT_EQ(read_file(lpt), joined(sheet, before) + joined(sheet, sheet.size()));
    }
}

// A printer that takes nothing: LPT1.PRN a FIFO nobody reads. The table stops with the
// time-out, its page eject meets the time-out again, and the program goes on.
TEST_F(FaultMatrix, APrinterFifoWithoutAReaderIsATimeOutNotAHang) {
    ASSERT_EQ(::mkfifo(lpt.c_str(), 0600), 0);
    ProgramRun r(dir);
    r.p.printer.set_timeout(std::chrono::milliseconds(20));
    r.then("{Down}{Down}{Down}{Enter}1{Enter}4000{Enter}4100{Enter}D");
    const int reply = r.then("xx");
    for (int k : {reply, reply + 1})
        r.at(k, [&] { EXPECT_TRUE(r.hint().starts_with(" Überprüfen Sie bitte die Peripherie ")) << r.hint(); });
    r.then(kQuit);
    r.go();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.con.keys_left(), 0u);
    EXPECT_EQ(r.con.beeps(), 2);
}

// A table that would fill the disk stops out of paper before the file system's reserve;
// W after space was made prints on without a loss, A keeps the whole lines printed.
TEST_F(FaultMatrix, ATableThatWouldFillTheDiskStopsOutOfPaper) {
    const std::string to_print = "{Down}{Down}{Down}{Enter}1{Enter}4000{Enter}160000{Enter}D";
    const std::string paper = fault_free(to_print + kQuit);
    constexpr std::uint64_t kWrite = PrinterPort::kFileWriteSize;
    ASSERT_GT(paper.size(), 3 * kWrite) << "more than a few writes of the port";
    constexpr std::uint64_t kSize = std::uint64_t{1} << 30;
    for (const Answer answer : {Answer::Retry, Answer::Abandon}) {
        SCOPED_TRACE(answer == Answer::Retry ? "W" : "A");
        fs::remove_all(lpt);
        ProgramRun r(dir);
        std::uint64_t free = kSize / 100 + kWrite * 3 / 2;  // the reserve and room for about one write
        r.p.printer.set_space_probe([&](int fd, struct statvfs* out) {
            struct stat st {};
            ::fstat(fd, &st);
            *out = {};
            out->f_frsize = 1;
            out->f_blocks = kSize;
            out->f_bavail = free - std::min<std::uint64_t>(free, static_cast<std::uint64_t>(st.st_size));
            return 0;
        });
        r.then(to_print);
        const int reply = r.then(answer == Answer::Retry ? "xW" : "xAx");
        r.at(reply, [&] { EXPECT_TRUE(r.hint().starts_with(" Kein Papier im Drucker !  ")) << r.hint(); });
        r.at(reply + 1, [&] {
            EXPECT_TRUE(r.hint().starts_with("             <A> ==>  Abbruch")) << r.hint();
            EXPECT_LE(read_file(lpt).size(), kWrite * 3 / 2);
            if (answer == Answer::Retry) free = kSize;
        });
        r.then(kQuit);
        r.go();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.con.keys_left(), 0u);
        const std::string printed = read_file(lpt);
        if (answer == Answer::Retry) {
            EXPECT_EQ(printed, paper);
        } else {
            ASSERT_GT(printed.size(), 0u);
            EXPECT_EQ(paper.substr(0, printed.size()), printed);
            EXPECT_TRUE(printed.ends_with("\r\n"));
        }
    }
}

}  // namespace
