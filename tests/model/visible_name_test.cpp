#include "model/display_name.h"
#include "model/visible_name.h"

#include <gtest/gtest.h>

TEST(VisibleName, ShowsEveryBidirectionalControlAsAMarkedEscapeAndLeavesTheRest)
{
    struct Case {
        std::string name;
        std::string shown;
    };
    for (auto const& c : std::vector<Case> {
             { "photo\u202Egpj.exe", "photo[U+202E]gpj.exe" },
             { "\u202A\u202B\u202C\u202D", "[U+202A][U+202B][U+202C][U+202D]" },
             { "a\u2066b\u2067c\u2068d\u2069", "a[U+2066]b[U+2067]c[U+2068]d[U+2069]" },
             { "\u200E\u200F\u061C", "[U+200E][U+200F][U+061C]" },
             // Their neighbours, right-to-left letters and a plain name stay as they are.
             { "\u200D\u2010\u2029\u202F\u2065\u206A\u061B\u061D", "\u200D\u2010\u2029\u202F\u2065\u206A\u061B\u061D" },
             { "\u05E9\u05DC\u05D5\u05DD.txt", "\u05E9\u05DC\u05D5\u05DD.txt" },
             { "report.txt", "report.txt" },
             { "", "" },
         }) {
        EXPECT_EQ(files::model::visible_name(c.name), c.shown) << c.name;
    }
    // After the repair of invalid UTF-8, a cut-off control is no control.
    EXPECT_EQ(files::model::visible_name(files::model::display_name("x\xE2\x80")), "x\uFFFD");
}
