/*
 * Checks the way of the settings between the text of Stamm.dat and MasterData, in both directions.
 * parse_master_data and format_master_data work on strings, and a damaged text gives an empty
 * result; load_master_data and save_master_data work on the program's folder and report failure as
 * a RuntimeError with a code. The number formats come first because the file's bytes depend on
 * them. The shipped file, kShippedStamm, is the yardstick: reading it and writing it again must
 * give the same bytes.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "format/format.h"
#include "masterdata/master_data_file.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "test_support.h"

namespace {

// A number without a mask is its shortest text that reads back as the same double; the
// settings file keeps its 16 significant digits. The two differ only where 16 digits do
// not give the shortest text back (64.26 is the double 64.2600000000000051...).
TEST(NumberFormat, PlainSettingsAndGeneralForms) {
    // The general form puts a blank where a minus would stand and another after the number. All
    // three forms drop the zero before the point, and minus zero prints as 0.
    struct Case { double v; const char* plain; const char* settings; const char* general; };
    // 64.26 cut to 16 digits rounds ...0051 up to 64.26000000000001, while 0.1 + 0.2 needs 17
    // digits and shrinks to .3 in the settings form. The exponent appears between 1e15 and 1e16;
    // the last row's settings text then has fifteen digits.
    const Case cases[] = {
        {64.26, "64.26", "64.26000000000001", " 64.26 "},
        {97233.65, "97233.65", "97233.64999999999", " 97233.65 "},
        {68.15, "68.15", "68.15000000000001", " 68.15 "},
        {77.99, "77.99", "77.98999999999999", " 77.99 "},
        {88.71, "88.71", "88.70999999999999", " 88.71 "},
        {-99.76, "-99.76", "-99.76000000000001", "-99.76 "},
        // 16 digits would read back as another double
        {0.1 + 0.2, ".30000000000000004", ".3", " .30000000000000004 "},
        {0.5, ".5", ".5", " .5 "},       {13, "13", "13", " 13 "},        {-1.5, "-1.5", "-1.5", "-1.5 "},
        {13.40, "13.4", "13.4", " 13.4 "}, {0, "0", "0", " 0 "},           {-0.0, "0", "0", " 0 "},
        {0.15, ".15", ".15", " .15 "},    {1000, "1000", "1000", " 1000 "}, {-0.25, "-.25", "-.25", "-.25 "},
        {3236.2, "3236.2", "3236.2", " 3236.2 "}, {123456.789, "123456.789", "123456.789", " 123456.789 "},
        // the widest and the smallest a form's amount field takes
        {9999999.999, "9999999.999", "9999999.999", " 9999999.999 "},
        {-999999.999, "-999999.999", "-999999.999", "-999999.999 "},
        {.0000000001, ".0000000001", ".0000000001", " .0000000001 "},
        {1.0 / 3, ".3333333333333333", ".3333333333333333", " .3333333333333333 "},
        // beyond what a form takes
        {1e15, "1000000000000000", "1000000000000000", " 1000000000000000 "},
        {1e16, "1E+16", "1E+16", " 1E+16 "},
        {-1.5e-18, "-1.5E-18", "-1.5E-18", "-1.5E-18 "},
        {1.2345678901234568e17, "1.2345678901234568E+17", "1.23456789012346E+17", " 1.2345678901234568E+17 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(brixo95::plain_number(c.v), c.plain) << c.v;
        EXPECT_EQ(brixo95::settings_number(c.v), c.settings) << c.v;
        EXPECT_EQ(format::general_number(c.v), c.general) << c.v;
    }
}

TEST(NumberFormat, Masks) {
    EXPECT_EQ(format::amount(2364.63), "   2364.63");
    EXPECT_EQ(format::amount(-200), "   -200.00");
    EXPECT_EQ(format::amount(0), "      0.00");
    EXPECT_EQ(format::amount(6.000000001), "      6.00");
    // An amount is ten wide with two decimals. 12345678.90 needs eleven places, so it is written
    // in full behind a % and not cut.
    EXPECT_EQ(format::amount(12345678.9), "%12345678.90");
    // The arguments are the places before the point and the decimals: 2 and 1 give 13.4, 12 and 0
    // give 4104 behind eight blanks.
    EXPECT_EQ(brixo95::mask(13.4, 2, 1), "13.4");
    EXPECT_EQ(brixo95::mask(4104, 12, 0), "        4104");
}

// Returns a fresh value each time, so a test may change its copy without touching another's.
payroll::MasterData sample() { return shipped_master_data(); }

TEST(MasterDataFile, WritesTheShippedFormatByteForByte) {
    EXPECT_EQ(masterdata::format_master_data(sample()), kShippedStamm);
    payroll::MasterData m = sample();
    m.fund_name[1] = "";
    m.fund_name[2] = "Neue\xffKasse";
    m.fund_rate[0] = 0.5;
    m.fund_rate[3] = 13;
    m.chamber_max = -1.5;
    // The file keeps its sixteen digits where they are not the shortest text.
    m.church_tax_rate = 8.3;
    // The double nearest .56 is a little above it, .56000000000000005..., so the sixteenth digit
    // rounds up to 1. Read back, that text is the same double again.
    m.chamber_rate = .56;
    const std::string bytes = masterdata::format_master_data(m);
    EXPECT_EQ(bytes,
              "\"AOK\",.5,\"\",12.8,\"Neue\xffKasse\",13.2,\"DAK\",13,\"BEK\",13.5,1\r\n"
              "8.300000000000001,7,.5600000000000001,1000,-1.5,1,0\r\n");
    auto back = masterdata::parse_master_data(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fund_name, m.fund_name);
    EXPECT_EQ(back->fund_rate, m.fund_rate);
    EXPECT_EQ(back->chamber_max, -1.5);
    EXPECT_EQ(back->church_tax_rate, 8.3);
    EXPECT_EQ(back->chamber_rate, .56);
    EXPECT_EQ(masterdata::format_master_data(*back), bytes);  // saving again gives the same bytes
}

TEST(MasterDataFile, ReadsWhateverTheLineBreaks) {
    // The same eighteen values on one line, with a line break after each pair, and with blanks, a
    // tab, an unquoted name and 0.15 for .15. Commas and line breaks both separate values, and
    // saving brings back the shipped layout.
    const char* variants[] = {
        "\"AOK\",13.4,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1,9,7,.15,1000,20,1,0",
        "\"AOK\",13.4\r\n\"BKK\",12.8\r\n\"IKK\",13.2\r\n\"DAK\",13.6\r\n\"BEK\",13.5\r\n1\r\n9\r\n7\r\n.15\r\n1000\r\n20\r\n1\r\n0\r\n",
        "  \"AOK\" ,13.4, \"BKK\"\t,12.8,IKK,13.2,\"DAK\",13.6,\"BEK\",13.5,1\n9,7,0.15,1000,20,1,0\n",
    };
    for (const char* v : variants) {
        auto m = masterdata::parse_master_data(v);
        ASSERT_TRUE(m) << v;
        EXPECT_EQ(masterdata::format_master_data(*m), kShippedStamm) << v;
    }
}

TEST(MasterDataFile, DamagedFilesAreRefused) {
    // Seventeen values; the last, the monitor type, is missing.
    const std::string short_by_one =
        "\"AOK\",13.4,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n9,7,.15,1000,20,1\r\n";
    const std::string not_a_number =
        "\"AOK\",13.4,\"BKK\",1x.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n9,7,.15,1000,20,1,0\r\n";
    // The open quote runs on to the one before BKK, so the first name swallows the first rate and
    // the text after it no longer fits.
    const std::string unterminated =
        "\"AOK,13.4,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n9,7,.15,1000,20,1,0";
    // Complete apart from the name of 300 letters, so its length alone must cause the refusal.
    const std::string long_name = "\"" + std::string(300, 'A') +
        "\",13.4,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n9,7,.15,1000,20,1,0\r\n";
    // Nothing between two commas is damage and is not read as 0.
    const std::string empty_number =
        "\"AOK\",,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n9,7,.15,1000,20,1,0\r\n";
    std::string garbage;
    // 131 is odd, so 256 steps in a row give every byte value once; 4096 bytes hold sixteen such
    // rounds, with zero bytes, quotes and commas among them.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
    for (const std::string& bad : {std::string(), short_by_one, not_a_number, unterminated,
                                   long_name, empty_number, garbage})
        EXPECT_FALSE(masterdata::parse_master_data(bad)) << bad.substr(0, 40);
}

// The shipped file with value `index` (0-17, in file order) written as `text`.
std::string shipped_with(std::size_t index, const std::string& text) {
    std::vector<std::string> v = {"\"AOK\"", "13.4", "\"BKK\"", "12.8", "\"IKK\"", "13.2",
                                  "\"DAK\"", "13.6", "\"BEK\"", "13.5", "1", "9", "7", ".15",
                                  "1000", "20", "1", "0"};
    // The text goes in as it is, so a name must bring its own quotes. The index is not checked and
    // must be below 18.
    v[index] = text;
    std::string out;
    // Values 10 and 17 end the file's two lines; the others are followed by a comma.
    for (std::size_t k = 0; k < v.size(); ++k)
        out += v[k] + (k == 10 || k == 17 ? "\r\n" : ",");
    return out;
}

TEST(MasterDataFile, ValuesTheSettingsFieldsCannotHoldMakeTheFileDamaged) {
    // Positions in the file, as shipped_with counts them; a plain enum, so that they convert to
    // the index by themselves.
    enum : std::size_t { Rate1 = 1, Rate5 = 9, Care = 10, Church = 11, Chamber = 13,
                         Threshold = 14, Max = 15, Printer = 16, Monitor = 17 };
    struct Case { std::size_t index; const char* text; bool loads; };
    // The size decides, not the number of decimals: 99.999 loads, but 999.995 would be 1000.00 at
    // two decimals, one place more than 999.99. A minus takes up a place too: -99.99 loads and
    // -99.995, rounded to -100.00, does not.
    const Case cases[] = {
        {Rate1, "1e308", false},   {Rate1, "nan", false},      {Rate1, "inf", false},
        {Care, "-inf", false},     {Church, "1e309", false},   {Rate5, "1D3", false},
        {Rate1, "999.99", true},   {Rate1, "999.995", false},  {Chamber, "-99.99", true},
        {Chamber, "-99.995", false}, {Rate1, "99.999", true},  {Care, "-9.999", true},
        {Threshold, "999999.99", true}, {Threshold, "1000000", false},
        {Max, "-99999.99", true},  {Max, "-100000", false},    {Max, "99999.999", true},
        // printer and monitor types outside their lists are read as they are
        {Printer, "7", true},      {Monitor, "-1", true},      {Printer, "99", true},
        {Printer, "100", false},   {Monitor, "1e300", false},  {Printer, "nan", false},
    };
    for (const Case& c : cases) {
        const std::string bytes = shipped_with(c.index, c.text);
        const auto m = masterdata::parse_master_data(bytes);
        EXPECT_EQ(m.has_value(), c.loads) << bytes;
        if (m) {
            // What loads must also load after a save, or the program would write a file that its
            // next start refuses.
            EXPECT_EQ(masterdata::parse_master_data(masterdata::format_master_data(*m)).has_value(), true) << bytes;
        }
    }
}

TEST(MasterDataFile, WhatAnEditorLeavesInTheFileLoadsAndSavesBackAsItWasRead) {
    // A byte order mark is skipped and not written again.
    const auto bom = masterdata::parse_master_data("\xEF\xBB\xBF" + kShippedStamm);
    ASSERT_TRUE(bom);
    EXPECT_EQ(bom->fund_name[0], "AOK");
    EXPECT_EQ(masterdata::format_master_data(*bom), kShippedStamm);
    // Only at the start: inside a name it is the name's own bytes.
    const auto inner = masterdata::parse_master_data(shipped_with(2, "\"B\xEF\xBB\xBFK\""));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->fund_name[1], "B\xEF\xBB\xBFK");

    // No name can hold a double quote: such a file is damaged, quoted or not.
    for (const char* name : {"AO\"K", "\"AO\"K\"", "\"AOK\"\"", "AOK\""})
        EXPECT_FALSE(masterdata::parse_master_data(shipped_with(0, name))) << name;

    // More digits than a save writes: read as the save will write them.
    const auto long_digits = masterdata::parse_master_data(shipped_with(1, "13.400000000000001"));
    ASSERT_TRUE(long_digits);
    // The double nearest to these seventeen digits is 13.4 itself, so the save gives the shipped
    // bytes.
    EXPECT_EQ(long_digits->fund_rate[0], 13.4);
    EXPECT_EQ(masterdata::format_master_data(*long_digits), kShippedStamm);
}

struct MasterDataFileOnDisk : HeadlessFixture {};

TEST_F(MasterDataFileOnDisk, LoadRaisesTheClassicCodes) {
    masterdata::load_master_data(p);
    EXPECT_EQ(p.master.fund_name[4], "BEK");
    EXPECT_EQ(p.master.chamber_rate, 0.15);

    // Two values of eighteen. The try blocks below are used because the code inside the exception
    // is checked, and FAIL ends the test if nothing was thrown.
    write_file(dir / "Stamm.dat", "\"AOK\",13.4\r\n");
    try {
        masterdata::load_master_data(p);
        FAIL() << "damaged file accepted";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, err::InputPastEnd);
    }
    // A file that cannot be read (its first page gives EIO) is the same error as a damaged one.
    std::filesystem::remove(dir / "Stamm.dat");
    // On Linux this file opens, but address 0 is not mapped, so the first read fails. The old file
    // is removed first because create_symlink does not replace one.
    std::filesystem::create_symlink("/proc/self/mem", dir / "Stamm.dat");
    // The reader keeps the system's error number, while load_master_data reports the same code as
    // for damaged text.
    EXPECT_EQ(masterdata::read_master_data_file(dir / "Stamm.dat").read_error, EIO);
    try {
        masterdata::load_master_data(p);
        FAIL() << "unreadable file accepted";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, err::InputPastEnd);
    }
    // Removes the link and not what it points to, so now there is no file at all.
    std::filesystem::remove(dir / "Stamm.dat");
    try {
        masterdata::load_master_data(p);
        FAIL() << "missing file accepted";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, err::FileNotFound);
    }
}

TEST_F(MasterDataFileOnDisk, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    masterdata::load_master_data(p);
    // Makes the new bytes differ from the old ones; without a change, an overwritten file would
    // look untouched.
    p.master.fund_rate[0] = 14.1;
    for (int code : {err::WriteProtected, err::DiskFull}) {
        // Must be set again in each round: a fault serves one save, which is why the save after
        // the loop succeeds without clearing anything.
        atomic_file::inject_fault(code);
        try {
            masterdata::save_master_data(p);
            FAIL() << "failure reported as success";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.code, code);
        }
        EXPECT_EQ(read_file(dir / "Stamm.dat"), kShippedStamm);
        // Stamm.dat is the one entry left in the folder, so a temporary file would make it two.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    }
    // The failed saves left the changed rate in memory, so trying again writes 14.1.
    masterdata::save_master_data(p);
    EXPECT_EQ(read_file(dir / "Stamm.dat"),
              "\"AOK\",14.1,\"BKK\",12.8,\"IKK\",13.2,\"DAK\",13.6,\"BEK\",13.5,1\r\n9,7,.15,1000,20,1,0\r\n");
}

TEST_F(MasterDataFileOnDisk, SavingIntoAMissingFolderIsADriveError) {
    // The folder is not created here, and the save must report that and not create it.
    program::Program q(con, dir / "gone");
    q.master = p.master;
    try {
        masterdata::save_master_data(q);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, err::DriveNotReady);
    }
}

}  // namespace
