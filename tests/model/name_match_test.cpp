#include "entry_builders.h"
#include "model/name_match.h"

#include <gtest/gtest.h>

namespace files::model {
namespace {

    TEST(FindByPrefix, IgnoresCaseAndAccentsAndTakesTheFirstInListOrder)
    {
        std::vector<Entry> const entries { testing::folder("Été"), testing::file("budget.ods"),
            testing::file("Bücher.txt"), testing::file("BUDGET copy.ods"), testing::file("Ångström.pdf"),
            testing::file("Straße.txt"), testing::file("\xEF\xBF\xBD.bin") };
        struct Case {
            char const* typed;
            std::optional<std::size_t> found;
        };
        Case const cases[] = {
            { "b", 1 },
            { "BU", 1 },
            { "buc", 2 }, // ü is typed as u
            { "bü", 1 }, // accents do not count the other way either
            { "BÜC", 2 },
            { "budget ", 3 }, // the space is part of the name
            { "ete", 0 },
            { "ÉTÉ", 0 },
            { "angs", 4 },
            { "strasse", 5 }, // full case folding: ß is ss
            { "x", std::nullopt },
            { "", std::nullopt },
            { "budgets", std::nullopt },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.typed);
            EXPECT_EQ(find_by_prefix(entries, c.typed), c.found);
        }
    }

    TEST(MatchKey, DecomposedAndComposedFormsAgree)
    {
        // "é" as one code point and as e + combining acute accent.
        EXPECT_EQ(match_key("caf\xC3\xA9"), "cafe");
        EXPECT_EQ(match_key("cafe\xCC\x81"), "cafe");
        EXPECT_EQ(match_key("ÀÉÎÕÜ"), "aeiou");
    }

}
}
