#include "views/name_wrap.h"

#include <gtest/gtest.h>

namespace {

using files::views::wrap_name;

// Every character is 10 px wide; the ellipsis too.
double width_of(std::string_view text)
{
    double width = 0;
    for (unsigned char c : text)
        width += (c & 0xC0) != 0x80 ? 10 : 0;
    return width;
}

TEST(NameWrap, BreaksAtWordsDotsAndCharacters)
{
    struct Case {
        char const* name;
        double width;
        std::size_t lines;
        std::vector<std::string> expected;
    };
    Case const cases[] = {
        { "notes.txt", 100, 3, { "notes.txt" } },
        { "Holiday photos 2024.jpeg", 100, 3, { "Holiday", "photos", "2024.jpeg" } },
        // Words first: the extension stays with the word before it.
        { "quarterly-report.pdf", 100, 3, { "quarterly-", "report.pdf" } },
        { "Budget 2026.ods", 100, 3, { "Budget", "2026.ods" } },
        { "budget_2024_final.ods", 100, 3, { "budget_", "2024_", "final.ods" } },
        // With no word to break after, a dot starts the next line, so the
        // extension stays in one piece.
        { "Screenshot.2026.06.png", 100, 3, { "Screenshot", ".2026.06", ".png" } },
        { "holiday..jpeg", 100, 3, { "holiday", "..jpeg" } },
        // Without a place to break, the line is as full as it can be.
        { "abcdefghijklmnopqrstuvwxyz", 100, 3, { "abcdefghij", "klmnopqrst", "uvwxyz" } },
        // More than three lines' worth: the third keeps the end, with the
        // middle of the rest left out.
        { "A very long name that goes on and on.pdf", 100, 3, { "A very", "long name", "tha…on.pdf" } },
        { "A very long name that goes on and on.pdf", 100, 1, { "A v…on.pdf" } },
        // Several spaces between words leave no blank start or end of a line.
        { "one    two", 50, 3, { "one", "two" } },
        // Characters, not bytes: "ä" is one.
        { "äöüäöüäöüäöü", 50, 3, { "äöüäö", "üäöüä", "öü" } },
        { "", 100, 3, {} },
        { "name", 0, 3, {} },
        { "name", 100, 0, {} },
        // Narrower than one character: one character a line, then "…".
        { "abcd", 5, 2, { "a", "…" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.name << "\" in " << c.width << " px, " << c.lines << " lines");
        EXPECT_EQ(wrap_name(c.name, c.width, c.lines, width_of), c.expected);
    }
}

TEST(NameWrap, EveryLineFitsTheWidth)
{
    std::string const name = "Scans from the archive (box 14) - letters to the editor, 1952-1961.tiff";
    for (double width : { 90.0, 130.0, 200.0 }) {
        SCOPED_TRACE(width);
        auto lines = wrap_name(name, width, 3, width_of);
        ASSERT_FALSE(lines.empty());
        EXPECT_LE(lines.size(), 3u);
        for (auto const& line : lines)
            EXPECT_LE(width_of(line), width) << line;
        EXPECT_TRUE(lines.back().ends_with(".tiff")) << lines.back();
    }
}

}
