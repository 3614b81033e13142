// The Fluent formatter: arguments, references, selection, and the errors
// that make a lookup fall back instead of showing a broken text.

#include "i18n/fluent/bundle.h"
#include "i18n/fluent/parser.h"

#include <gtest/gtest.h>

namespace files::i18n::fluent {
namespace {

    // Exercises the Fluent Bundle on a small in-test catalogue. bundle_of parses a source and adds
    // it, expecting no redefinitions. format looks a message up and formats its value with the
    // given arguments, collecting errors. The cases cover term parameters and attributes,
    // exact-number and plural selection, number options, each formatting error with the
    // placeholder text it leaves, the placeable limit, redefinition, and raw argument insertion.
    Bundle bundle_of(char const* locale, std::string_view source)
    {
        Bundle bundle({ locale });
        EXPECT_TRUE(bundle.add_resource(parse(source)).empty());
        return bundle;
    }

    struct Formatted {
        std::string text;
        FormatErrors errors;
    };

    // A message without a value yields empty text and no errors. Only a failed lookup is reported.
    Formatted format(Bundle const& bundle, std::string_view id, Arguments const& arguments = {})
    {
        Formatted result;
        Message const* message = bundle.message(id);
        EXPECT_NE(message, nullptr) << id;
        if (message && message->value)
            result.text = bundle.format_pattern(*message->value, &arguments, result.errors);
        return result;
    }

    // -thing takes a case parameter and defaults to nominative. no-value has only an attribute, so
    // referencing it as a value is an error. cycle-a, cycle-b and self form reference cycles.
    constexpr char const* catalogue = R"(
-brand = Files
    .gender = neuter
-thing = { $case ->
    [dative] dem Ding
   *[nominative] das Ding
}
count = { $n ->
    [0] no items
    [one] { $n } item
   *[other] { $n } items
}
kind = { $kind ->
    [folder] a folder
   *[other] something else
}
about = About { -brand }
gendered = { -brand.gender ->
    [neuter] it
   *[other] they
}
with-thing = mit { -thing(case: "dative") }, ohne { -thing }
outer = [{ inner }]
inner = { $name }
no-value =
    .label = Label
uses-no-value = { no-value }
uses-label = { no-value.label }
missing-ref = { nowhere }
missing-term = { -nowhere }
missing-attribute = { no-value.nothing }
unknown-function = { PLURAL($n) }
number = { $n } / { NUMBER($n, minimumFractionDigits: 2) }
ordinal = { NUMBER($n, type: "ordinal") ->
    [one] { $n }st
    [two] { $n }nd
    [few] { $n }rd
   *[other] { $n }th
}
cycle-a = a { cycle-b }
cycle-b = b { cycle-a }
self = { self }
)";

    TEST(FluentBundle, FormatsArgumentsReferencesAndTerms)
    {
        Bundle const bundle = bundle_of("en-US", catalogue);
        struct Case {
            char const* id;
            Arguments arguments;
            char const* text;
        };
        // The uint64 maximum prints whole in both forms, and minimumFractionDigits pads to two
        // places. 22 selects the ordinal two category.
        Case const cases[] = {
            { "about", {}, "About Files" },
            { "gendered", {}, "it" },
            { "with-thing", {}, "mit dem Ding, ohne das Ding" },
            { "outer", { { "name", "x" } }, "[x]" },
            { "uses-label", {}, "Label" },
            { "kind", { { "kind", "folder" } }, "a folder" },
            { "kind", { { "kind", "file" } }, "something else" },
            { "number", { { "n", 1234567 } }, "1234567 / 1234567.00" },
            { "number", { { "n", 2.5 } }, "2.5 / 2.50" },
            { "number", { { "n", std::uint64_t { 18446744073709551615ULL } } },
                "18446744073709551615 / 18446744073709551615.00" },
            { "ordinal", { { "n", 22 } }, "22nd" },
        };
        for (auto const& test : cases) {
            SCOPED_TRACE(test.id);
            Formatted const result = format(bundle, test.id, test.arguments);
            EXPECT_EQ(result.text, test.text);
            EXPECT_TRUE(result.errors.empty());
        }
    }

    TEST(FluentBundle, ExactNumberKeyWinsOverPluralCategory)
    {
        Bundle const english = bundle_of("en-US", catalogue);
        // The exact key [0] wins over the plural category for 0. A fractional 1.5 falls to other
        // in English.
        EXPECT_EQ(format(english, "count", { { "n", 0 } }).text, "no items");
        EXPECT_EQ(format(english, "count", { { "n", 1 } }).text, "1 item");
        EXPECT_EQ(format(english, "count", { { "n", 2 } }).text, "2 items");
        EXPECT_EQ(format(english, "count", { { "n", 1.5 } }).text, "1.5 items");
        // Polish has a "few" category; without a [few] variant the default wins.
        Bundle const polish = bundle_of("pl", catalogue);
        EXPECT_EQ(format(polish, "count", { { "n", 3 } }).text, "3 items");
        EXPECT_EQ(polish.plural_category(Number::from_signed(3)), "few");
    }

    // The category is chosen on the number as shown: its visible fraction
    // digits count ("1.0" is not "one" in English), and a number rounded for
    // display selects like the number the reader sees.
    TEST(FluentBundle, PluralCategoryFollowsTheShownNumber)
    {
        Bundle const english = bundle_of("en-US", R"(
literal-one = { 1.0 ->
    [one] one
   *[other] other
}
literal-whole = { 1 ->
    [one] one
   *[other] other
}
rounded = { NUMBER($n, maximumFractionDigits: 0) ->
    [one] one { NUMBER($n, maximumFractionDigits: 0) }
   *[other] other { NUMBER($n, maximumFractionDigits: 0) }
}
padded = { NUMBER($n, minimumFractionDigits: 1) ->
    [one] one
   *[other] other
}
plain = { $n ->
    [one] one
   *[other] other
}
)");
        struct Case {
            char const* id;
            Arguments arguments;
            char const* text;
        };
        // For rounded, 1.4 and 0.6 both show as 1 and select one, while 1.6 shows as 2. For
        // padded, 1 is shown as 1.0 and selects other. For plain, a double 1.0 with no options
        // selects one, and so does -1.
        Case const cases[] = {
            { "literal-one", {}, "other" },
            { "literal-whole", {}, "one" },
            { "rounded", { { "n", 1.4 } }, "one 1" },
            { "rounded", { { "n", 0.6 } }, "one 1" },
            { "rounded", { { "n", 1.6 } }, "other 2" },
            { "rounded", { { "n", 1 } }, "one 1" },
            { "padded", { { "n", 1 } }, "other" },
            { "padded", { { "n", 1.0 } }, "other" },
            { "plain", { { "n", 1 } }, "one" },
            { "plain", { { "n", 1.0 } }, "one" },
            { "plain", { { "n", 1.5 } }, "other" },
            { "plain", { { "n", -1 } }, "one" },
        };
        for (auto const& test : cases) {
            SCOPED_TRACE(std::string(test.id) + " " + std::to_string(test.arguments.size()));
            auto const result = format(english, test.id, test.arguments);
            EXPECT_EQ(result.text, test.text);
            EXPECT_TRUE(result.errors.empty());
        }
    }

    TEST(FluentBundle, ReportsEachKindOfFormattingError)
    {
        Bundle const bundle = bundle_of("en-US", catalogue);
        struct Case {
            char const* id;
            FormatErrorKind kind;
            char const* error;
            char const* text;
        };
        Case const cases[] = {
            { "inner", FormatErrorKind::UnknownVariable, "Unknown variable: $name", "{$name}" },
            { "missing-ref", FormatErrorKind::UnknownMessage, "Unknown message: nowhere", "{nowhere}" },
            { "missing-term", FormatErrorKind::UnknownTerm, "Unknown term: -nowhere", "{-nowhere}" },
            { "missing-attribute", FormatErrorKind::UnknownAttribute, "Unknown attribute: no-value.nothing",
                "{no-value.nothing}" },
            { "uses-no-value", FormatErrorKind::NoValue, "No value: no-value", "{no-value}" },
            { "unknown-function", FormatErrorKind::UnknownFunction, "Unknown function: PLURAL()", "{PLURAL()}" },
            { "self", FormatErrorKind::CyclicReference, "Cyclic reference", "{???}" },
            { "cycle-a", FormatErrorKind::CyclicReference, "Cyclic reference", "a b {???}" },
        };
        for (auto const& test : cases) {
            SCOPED_TRACE(test.id);
            Formatted const result = format(bundle, test.id);
            // Exactly one error is expected per message, even where the failure is nested inside a
            // reference.
            ASSERT_EQ(result.errors.size(), 1u);
            EXPECT_EQ(result.errors[0].kind, test.kind);
            EXPECT_EQ(result.errors[0].text, test.error);
            EXPECT_EQ(result.text, test.text);
        }
    }

    TEST(FluentBundle, RunawayExpansionStopsAtThePlaceableLimit)
    {
        // Ten levels of ten references each would expand ten billion times.
        std::string source = "lol0 = lol\n";
        // Level n is ten references to level n-1, so lol10 would multiply the text tenfold per
        // level.
        for (int level = 1; level <= 10; ++level) {
            source += "lol" + std::to_string(level) + " =";
            for (int i = 0; i < 10; ++i)
                source += " { lol" + std::to_string(level - 1) + " }";
            source += "\n";
        }
        Bundle const bundle = bundle_of("en-US", source);
        Formatted const result = format(bundle, "lol10");
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0].kind, FormatErrorKind::TooManyPlaceables);
        // The text returned after hitting the limit stays small as well.
        EXPECT_LT(result.text.size(), 1000u);
    }

    TEST(FluentBundle, RedefinitionKeepsTheFirstAndAddsTheRest)
    {
        Bundle bundle({ "en-US" });
        EXPECT_TRUE(bundle.add_resource(parse("a = first\n-t = term\n")).empty());
        // add_resource returns, in source order, the ids it kept from the first definition (the
        // term with its dash), while a new id such as b is still added.
        auto const redefined = bundle.add_resource(parse("a = second\n-t = again\nb = new\n"));
        EXPECT_EQ(redefined, (std::vector<std::string> { "a", "-t" }));
        EXPECT_EQ(format(bundle, "a").text, "first");
        EXPECT_EQ(format(bundle, "b").text, "new");
    }

    TEST(FluentBundle, InsertsArgumentsWithoutIsolationMarks)
    {
        // No Unicode isolation marks surround the argument, even in a right-to-left locale, so the
        // output is the plain concatenation.
        Bundle const bundle = bundle_of("ar", "m = «{ $name }»\n");
        EXPECT_EQ(format(bundle, "m", { { "name", "ملف" } }).text, "«ملف»");
    }

}
}
