// The words of the console's lines, and the numbers among them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console_words.h"

namespace {

using Words = std::vector<std::string>;

struct WordsCase {
    const char* line;
    Words words;
};

TEST(ConsoleWords, BlanksSeparateAndQuotesKeepThem) {
    // Quotes may open inside a word and vanish from it, so the fifth line gives the one word "dir
    // withblank.cur". An empty pair of quotes still makes a word, and the tab and carriage return
    // count as blanks.
    const WordsCase cases[] = {
        {"drop a.cur b.cur", {"drop", "a.cur", "b.cur"}},
        {"  pick   File  ", {"pick", "File"}},
        {"drop \"my cursors/big one.cur\" x.cur", {"drop", "my cursors/big one.cur", "x.cur"}},
        {"choose \"\"", {"choose", ""}},
        {"drop dir\" with\"blank.cur", {"drop", "dir withblank.cur"}},
        {"pick\tAbout...\r", {"pick", "About..."}},
        {"", {}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto words = sim::SplitWords(c.line, error);
        // Tests that there is a result, not that it has words: the empty line gives an engaged
        // optional with an empty list.
        ASSERT_TRUE(words) << c.line;
        EXPECT_EQ(*words, c.words) << c.line;
    }
}

TEST(ConsoleWords, AnOpenQuoteIsAnError) {
    std::string error;
    EXPECT_FALSE(sim::SplitWords("drop \"unclosed.cur", error));
    EXPECT_NE(error.find("quote"), std::string::npos);
}

TEST(ConsoleWords, NumbersAreDecimalOrHexAndWhole) {
    // 12291 and 0x3003 are the same number. nullopt marks a refusal, which 0 could not, being a
    // valid number itself.
    const std::pair<const char*, std::optional<unsigned>> cases[] = {
        {"12291", 12291u}, {"0x3003", 0x3003u}, {"0XF060", 0xF060u}, {"0", 0u},
        {"", std::nullopt},  {"0x", std::nullopt}, {"12a", std::nullopt}, {"-1", std::nullopt},
        {"File", std::nullopt}, {" 7", std::nullopt},
    };
    for (const auto& [word, number] : cases) EXPECT_EQ(sim::ParseNumber(word), number) << word;
}

}  // namespace
