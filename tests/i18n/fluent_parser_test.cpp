// The Fluent parser: entries, patterns with their indentation rules,
// expressions, comments, and junk recovery with line, column and reason.

#include "i18n/fluent/parser.h"

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

namespace files::i18n::fluent {
namespace {

    // A pattern as text, with placeables shown as their kind, so tests can
    // compare whole patterns at a glance.
    std::string describe(Pattern const& pattern);

    // Renders an expression by trying each alternative of its node variant in turn with
    // std::get_if. Anything that matches none of them is taken to be a Placeable, so std::get
    // throws if the node holds any other alternative. Term arguments collapse to "(…)" and
    // function arguments always to "()", so the cases below check only the callee and not its
    // arguments.
    std::string describe(Expression const& expression)
    {
        if (auto const* variable = std::get_if<VariableReference>(&expression.node))
            return "$" + variable->id;
        // A message attribute is joined with a dot, so { other.title } reads "other.title".
        if (auto const* message = std::get_if<MessageReference>(&expression.node))
            return message->id + (message->attribute ? "." + *message->attribute : "");
        // A term's attribute is not shown at all, so "-term.gender" reads "-term", which the
        // select-on-term-attribute case relies on.
        if (auto const* term = std::get_if<TermReference>(&expression.node))
            return "-" + term->id + (term->arguments ? "(…)" : "");
        if (auto const* text = std::get_if<StringLiteral>(&expression.node))
            return "\"" + text->value + "\"";
        if (auto const* number = std::get_if<NumberLiteral>(&expression.node))
            return number->source;
        if (auto const* function = std::get_if<FunctionReference>(&expression.node))
            return function->id + "()";
        // A select reads as its selector, then " ->", then " [key] value" for each variant, with
        // "*" before the default's bracket. For example, the select case gives "$n -> [one] one
        // [0] zero *[other] many", and the element wraps it in braces.
        if (auto const* select = std::get_if<SelectExpression>(&expression.node)) {
            std::string text = describe(*select->selector) + " ->";
            for (auto const& variant : select->variants) {
                // A variant key is either an identifier string or a NumberLiteral; numeric keys
                // show their source text, so [0] stays "0".
                auto const* key = std::get_if<std::string>(&variant.key);
                text += std::string(" ") + (variant.is_default ? "*" : "") + "["
                    + (key ? *key : std::get<NumberLiteral>(variant.key).source) + "] " + describe(variant.value);
            }
            return text;
        }
        // A nested placeable is wrapped in braces once more, so "{ { $a } }" becomes "{{$a}}"
        // after the pattern adds its own outer braces.
        return "{" + describe(*std::get<Placeable>(expression.node).expression) + "}";
    }

    // Joins text elements as written and puts each placeable in braces with no inner spaces. It is
    // declared ahead of describe(Expression) because select variants recurse into patterns.
    std::string describe(Pattern const& pattern)
    {
        std::string text;
        for (auto const& element : pattern.elements) {
            if (auto const* literal = std::get_if<TextElement>(&element))
                text += literal->value;
            else
                text += "{" + describe(*std::get<Placeable>(element).expression) + "}";
        }
        return text;
    }

    // Expects the resource to hold exactly one entry and that entry to be a Message. If the first
    // entry is something else, the failed EXPECTs are recorded and a static default Message is
    // returned, so callers always get a reference and fail on their own assertions.
    Message const& only_message(Resource const& resource)
    {
        EXPECT_EQ(resource.body.size(), 1u);
        auto const* message = std::get_if<Message>(&resource.body.front());
        EXPECT_NE(message, nullptr);
        static Message const empty;
        return message ? *message : empty;
    }

    TEST(FluentParser, PatternsFollowTheIndentationRules)
    {
        struct Case {
            char const* name;
            char const* source;
            char const* value;
        };
        // Each source holds one message, and value is its pattern as describe renders it. In
        // "common indent removed" the lines are indented 4, 6 and 4 spaces, so 4 are stripped and
        // "two" keeps 2. In "inline first line not counted" only "two" counts, so all 8 of its
        // spaces go. In "block placeable counts for indent" the placeable line has 4 and "b" has
        // 2, so 2 are stripped, leaving "  {$a}".
        Case const cases[] = {
            { "inline", "key = Hello world\n", "Hello world" },
            { "trailing spaces trimmed", "key = Hello   \n", "Hello" },
            { "block starts on the next line", "key =\n    Hello\n", "Hello" },
            { "common indent removed", "key =\n    one\n      two\n    three\n", "one\n  two\nthree" },
            { "inline first line not counted", "key = one\n        two\n", "one\ntwo" },
            { "blank lines inside kept", "key =\n    one\n\n    two\n", "one\n\ntwo" },
            { "trailing blank lines dropped", "key = one\n\n\n", "one" },
            { "CRLF line ends", "key =\r\n    one\r\n    two\r\n", "one\ntwo" },
            { "block placeable counts for indent", "key =\n    { $a }\n  b\n", "  {$a}\nb" },
            { "text after a placeable", "key = a { $b } c\n", "a {$b} c" },
            { "string literal escapes", "key = { \"\\u00E9\\\\\\\"\" }\n", "{\"é\\\"\"}" },
            { "six-digit escape", "key = { \"\\U01F600\" }\n", "{\"😀\"}" },
            { "nested placeable", "key = { { $a } }\n", "{{$a}}" },
            { "message attribute reference", "key = { other.title }\n", "{other.title}" },
            { "term with arguments", "key = { -brand(case: \"dative\") }\n", "{-brand(…)}" },
            { "function", "key = { NUMBER($n, minimumFractionDigits: 2) }\n", "{NUMBER()}" },
            { "select", "key = { $n ->\n    [one] one\n    [0] zero\n   *[other] many\n}\n",
                "{$n -> [one] one [0] zero *[other] many}" },
            { "select on term attribute", "key = { -term.gender ->\n   *[masculine] er\n}\n",
                "{-term -> *[masculine] er}" },
            { "multiline variant", "key = { $n ->\n   *[other]\n        first\n        second\n}\n",
                "{$n -> *[other] first\nsecond}" },
        };
        // SCOPED_TRACE names the failing case. ASSERT_TRUE stops the whole test at the first case
        // whose message has no value.
        for (auto const& test : cases) {
            SCOPED_TRACE(test.name);
            Resource const resource = parse(test.source);
            Message const& message = only_message(resource);
            ASSERT_TRUE(message.value.has_value());
            EXPECT_EQ(describe(*message.value), test.value);
        }
    }

    TEST(FluentParser, ReadsTermsAttributesAndComments)
    {
        // Expects five entries. The resource and group comments stand alone. The single "#"
        // comment directly above -brand attaches to the term instead of becoming an entry. "#
        // Standalone", followed by a blank line, stays its own comment entry.
        Resource const resource = parse("### Resource note\n\n"
                                        "## Group\n\n"
                                        "# About the brand\n"
                                        "-brand = Files\n"
                                        "    .gender = neuter\n"
                                        "# Standalone\n\n"
                                        "menu =\n"
                                        "    .label = Open\n"
                                        "    .key = O\n");
        ASSERT_EQ(resource.body.size(), 5u);
        EXPECT_EQ(std::get<Comment>(resource.body[0]).level, CommentLevel::Resource);
        EXPECT_EQ(std::get<Comment>(resource.body[1]).level, CommentLevel::Group);
        // The term id is stored without its leading hyphen.
        auto const& term = std::get<Term>(resource.body[2]);
        EXPECT_EQ(term.id, "brand");
        EXPECT_EQ(term.comment, "About the brand");
        ASSERT_EQ(term.attributes.size(), 1u);
        EXPECT_EQ(describe(term.attributes[0].value), "neuter");
        EXPECT_EQ(std::get<Comment>(resource.body[3]).content, "Standalone");
        auto const& menu = std::get<Message>(resource.body[4]);
        // menu has attributes but no value, which is accepted, unlike "empty =" in the junk cases,
        // which has neither.
        EXPECT_FALSE(menu.value.has_value());
        ASSERT_EQ(menu.attributes.size(), 2u);
        EXPECT_EQ(menu.attributes[1].id, "key");
    }

    TEST(FluentParser, BrokenEntriesBecomeJunkAndTheRestIsKept)
    {
        struct Case {
            char const* name;
            char const* source;
            std::size_t line;
            std::size_t column;
            char const* reason;
            char const* content;
        };
        // Line and column are 1-based and point where parsing failed; content is the whole broken
        // entry. In "missing equals" the blank is skipped and "v" at column 5 is found instead of
        // "=". In "no value" column 8 is just past "empty =". In "unknown escape" column 10 is the
        // backslash. In "lower-case callee" and the other expression cases, column 9 is where the
        // expression after "{ " starts. In "column counts code points", "ä" is two UTF-8 bytes but
        // still column 2.
        Case const cases[] = {
            { "missing equals", "good = 1\nbad value\nnext = 2\n", 2, 5, "Expected token: \"=\"", "bad value\n" },
            { "no value", "good = 1\nempty =\nnext = 2\n", 2, 8,
                "Expected message \"empty\" to have a value or attributes", "empty =\n" },
            { "unclosed placeable", "good = 1\nbad = { $x\nnext = 2\n", 3, 1, "Expected token: \"}\"", "bad = { $x\n" },
            { "no default variant", "good = 1\nbad = { $n ->\n   [one] x\n}\nnext = 2\n", 4, 1,
                "Expected default variant", "bad = { $n ->\n   [one] x\n}\n" },
            { "message reference as selector", "good = 1\nbad = { msg ->\n  *[a] x\n}\nnext = 2\n", 2, 9,
                "Message references cannot be used as selectors", "bad = { msg ->\n  *[a] x\n}\n" },
            { "term attribute as placeable", "good = 1\nbad = { -t.attr }\nnext = 2\n", 2, 9,
                "Attributes of terms cannot be used as placeables", "bad = { -t.attr }\n" },
            { "lower-case callee", "good = 1\nbad = { number(1) }\nnext = 2\n", 2, 9,
                "The callee has to be an upper-case identifier or a term", "bad = { number(1) }\n" },
            { "unknown escape", "good = 1\nbad = { \"\\q\" }\nnext = 2\n", 2, 10, "Unknown escape sequence: \\q",
                "bad = { \"\\q\" }\n" },
            { "stray closing brace", "good = 1\nbad = a } b\nnext = 2\n", 2, 9,
                "Unbalanced closing brace in TextElement", "bad = a } b\n" },
            { "no entry start", "good = 1\n= bad\nnext = 2\n", 2, 1, "Expected an entry start", "= bad\n" },
            { "comment without space", "good = 1\n#bad\nnext = 2\n", 2, 2, "Expected token: \" \"", "#bad\n" },
            { "column counts code points", "good = 1\nbäd = x\nnext = 2\n", 2, 2, "Expected token: \"=\"",
                "bäd = x\n" },
        };
        // Every case is a good message, one junk entry and then "next". This shows that parsing
        // resumes at the next line that starts an entry, so nothing after the broken one is lost.
        for (auto const& test : cases) {
            SCOPED_TRACE(test.name);
            Resource const resource = parse(test.source);
            ASSERT_EQ(resource.body.size(), 3u);
            EXPECT_EQ(std::get<Message>(resource.body[0]).id, "good");
            auto const* junk = std::get_if<Junk>(&resource.body[1]);
            ASSERT_NE(junk, nullptr);
            EXPECT_EQ(junk->line, test.line);
            EXPECT_EQ(junk->column, test.column);
            EXPECT_EQ(junk->reason, test.reason);
            EXPECT_EQ(junk->content, test.content);
            EXPECT_EQ(std::get<Message>(resource.body[2]).id, "next");
        }
    }

    // Junk is the source as written: a file with CRLF line ends keeps them
    // inside its junk, while positions still count one line end per line.
    TEST(FluentParser, JunkKeepsCarriageReturns)
    {
        Resource const resource = parse("good = 1\r\nbad value\r\n  more\r\nnext = 2\r\nworse\r\n");
        ASSERT_EQ(resource.body.size(), 4u);
        auto const& first = std::get<Junk>(resource.body[1]);
        // The indented "  more" line does not start an entry, so it belongs to the first junk
        // along with its "\r\n".
        EXPECT_EQ(first.content, "bad value\r\n  more\r\n");
        EXPECT_EQ(first.line, 2u);
        EXPECT_EQ(first.column, 5u);
        EXPECT_EQ(std::get<Message>(resource.body[2]).id, "next");
        auto const& last = std::get<Junk>(resource.body[3]);
        EXPECT_EQ(last.content, "worse\r\n");
        EXPECT_EQ(last.line, 5u);
        // A lone carriage return is text, not a line end.
        auto const lone = parse("bad\rvalue\nnext = 2\n");
        ASSERT_EQ(lone.body.size(), 2u);
        // Because "\r" does not end the line, the junk runs to the "\n" and holds one line.
        EXPECT_EQ(std::get<Junk>(lone.body[0]).content, "bad\rvalue\n");
    }

    // Each junk entry costs the text it covers, not the text before it: a
    // file of many broken lines parses in time proportional to its size.
    // Junk positions are counted on from the previous entry rather than from
    // the start of the text; every one must still be right, the last of many
    // included. (bench/i18n measures that the work grows linearly.)
    TEST(FluentParser, ManyJunkEntriesKeepTheirPositions)
    {
        // Every third line, where i % 3 is 0, is broken and ends in CRLF, while the rest are
        // messages ending in LF. Each line is then exactly one entry, so entry i lies on line i +
        // 1 and the body has 20,000 entries.
        std::string source;
        for (std::size_t i = 0; i < 20'000; ++i)
            source += i % 3 == 0 ? "broken line " + std::to_string(i) + "\r\n" : "ok-" + std::to_string(i) + " = x\n";
        Resource const resource = parse(source);
        ASSERT_EQ(resource.body.size(), 20'000u);
        // All checked indices are multiples of 3, so each is a junk line: 9,999 is 3 × 3,333 and
        // 19,998 is 3 × 6,666.
        for (std::size_t i : { std::size_t { 0 }, std::size_t { 3 }, std::size_t { 9'999 }, std::size_t { 19'998 } }) {
            SCOPED_TRACE(i);
            auto const* junk = std::get_if<Junk>(&resource.body[i]);
            ASSERT_NE(junk, nullptr);
            EXPECT_EQ(junk->line, i + 1);
            EXPECT_EQ(junk->content, "broken line " + std::to_string(i) + "\r\n");
        }
    }

    TEST(FluentParser, StringLiteralsKeepTheirTextAsWritten)
    {
        Resource const resource = parse("key = { \"a\\\"b\\u00E9\\\\\" } { \"\" }\n");
        Message const& message = only_message(resource);
        ASSERT_TRUE(message.value.has_value());
        ASSERT_EQ(message.value->elements.size(), 3u);
        auto const& escaped = std::get<StringLiteral>(std::get<Placeable>(message.value->elements[0]).expression->node);
        // value has every escape resolved, while raw keeps the text between the quotes exactly as
        // written.
        EXPECT_EQ(escaped.value, "a\"b\u00e9\\");
        EXPECT_EQ(escaped.raw, "a\\\"b\\u00E9\\\\");
        auto const& empty = std::get<StringLiteral>(std::get<Placeable>(message.value->elements[2]).expression->node);
        EXPECT_EQ(empty.raw, "");
    }

    TEST(FluentParser, DeepNestingIsRejectedWithoutExhaustingTheStack)
    {
        std::string source = "deep = ";
        // 100,000 opening braces would recurse once per level. The parser must stop with a junk
        // reason instead, and the following line must still parse as "next".
        for (int i = 0; i < 100000; ++i)
            source += "{ ";
        source += "\nnext = 2\n";
        Resource const resource = parse(source);
        ASSERT_EQ(resource.body.size(), 2u);
        EXPECT_EQ(std::get<Junk>(resource.body[0]).reason, "Placeables are nested too deeply");
        EXPECT_EQ(std::get<Message>(resource.body[1]).id, "next");
    }

}
}
