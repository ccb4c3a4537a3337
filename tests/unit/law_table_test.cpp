// The table of the law's figures: what a later step cites must be there and say where it
// comes from.
#include <gtest/gtest.h>

#include <string>

#include "payroll/law.h"

namespace {

using payroll::law::kLawTable;

// A derived figure names the figures it is made from; each of them must be listed.
TEST(LawTable, ADerivedFigureIsMadeOfListedFigures) {
    for (const payroll::law::Figure& f : payroll::law::kDerivedFigures) {
        SCOPED_TRACE(std::string(f.name));
        std::size_t named = 0;
        const std::string_view s = f.source;
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t end = s.find_first_not_of("abcdefghijklmnopqrstuvwxyz_", i);
            const std::string_view word = s.substr(i, end == std::string_view::npos ? end : end - i);
            if (word.find('_') != std::string_view::npos) {
                EXPECT_NE(payroll::law::find_figure(word), nullptr) << word;
                ++named;
            }
            i = end == std::string_view::npos ? s.size() : end + 1;
        }
        EXPECT_GT(named, 0u);
    }
}

// A written figure has a paragraph, is the program's own, or says that no paragraph is
// known; one that was checked names the text.
TEST(LawTable, AWrittenFigureSaysWhereItComesFrom) {
    for (const payroll::law::Figure& f : payroll::law::kWrittenFigures) {
        SCOPED_TRACE(std::string(f.name));
        const bool paragraph = f.source.find("§ ") != std::string_view::npos;
        const bool own = f.source.starts_with("the program's own");
        const bool unknown = f.source.find("no paragraph known") != std::string_view::npos;
        EXPECT_TRUE(paragraph || own || unknown) << f.source;
        if (!f.checked.empty()) {
            EXPECT_TRUE(paragraph && f.checked.find("rows") != std::string_view::npos);
        }
        EXPECT_TRUE(f.unit == "DM" || f.unit == "DM step" || f.unit == "factor" || f.unit == "days" ||
                    f.unit == "months")
            << f.unit;
        if (f.unit == "factor") {
            EXPECT_EQ(f.period, "") << "a factor has no period";
        }
    }
}

}  // namespace
