// Both embedded resources against the declared message table: no junk, the
// same ids in the same order, the same variables, plural selectors on every
// count, and every message formatting cleanly in both languages.

#include "i18n/fluent/bundle.h"
#include "i18n/fluent/parser.h"
#include "i18n/message_ids.h"
#include "i18n/resources.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace files::i18n {
namespace {

    // Checks the embedded en-US and de-DE Fluent sources against declared_messages. Each source
    // must parse without junk into exactly the declared ids in declared order. Each message must
    // reference exactly its declared variables, with a select on every count variable. Each must
    // also format without errors for several counts, with every argument's text visible. The
    // collect overloads walk a message's pattern to gather which variables it references and which
    // ones directly drive a select expression.
    struct NamedResource {
        char const* locale;
        std::string_view source;
    };

    std::vector<NamedResource> resources() { return { { "en-US", en_us_resource() }, { "de-DE", de_de_resource() } }; }

    // Collects variable references and the variables that select expressions
    // switch on, through placeables, selectors and variant values.
    struct VariableUse {
        // Every variable name seen anywhere, selectors included.
        std::set<std::string> referenced;
        // Only variables that are themselves a select's selector. A selector computed by a
        // function call is not counted here.
        std::set<std::string> selected;
    };

    // Declared ahead because expressions recurse into the patterns of variant values.
    void collect(fluent::Pattern const& pattern, VariableUse& use);

    void collect(fluent::Expression const& expression, VariableUse& use)
    {
        if (auto const* variable = std::get_if<fluent::VariableReference>(&expression.node)) {
            use.referenced.insert(variable->id);
        } else if (auto const* select = std::get_if<fluent::SelectExpression>(&expression.node)) {
            if (auto const* selector = std::get_if<fluent::VariableReference>(&select->selector->node))
                use.selected.insert(selector->id);
            // The selector is also walked as an ordinary expression, so a selected variable counts
            // as referenced too.
            collect(*select->selector, use);
            for (auto const& variant : select->variants)
                collect(variant.value, use);
        } else if (auto const* placeable = std::get_if<fluent::Placeable>(&expression.node)) {
            collect(*placeable->expression, use);
        }
    }

    void collect(fluent::Pattern const& pattern, VariableUse& use)
    {
        // Only placeables hold expressions, so text elements are skipped.
        for (auto const& element : pattern.elements) {
            if (auto const* placeable = std::get_if<fluent::Placeable>(&element))
                collect(*placeable->expression, use);
        }
    }

    TEST(Catalogue, ResourcesDeclareExactlyTheTableInOrder)
    {
        auto const declared = declared_messages();
        // The table size is pinned, so adding or removing a message means updating this count as
        // well.
        ASSERT_EQ(declared.size(), 454u);
        for (auto const& [locale, source] : resources()) {
            SCOPED_TRACE(locale);
            fluent::Resource const resource = fluent::parse(source);
            std::vector<fluent::Message const*> messages;
            for (auto const& entry : resource.body) {
                // Junk is reported but does not stop the check, so the message comparison below
                // still runs.
                if (auto const* junk = std::get_if<fluent::Junk>(&entry))
                    ADD_FAILURE() << "junk at " << junk->line << ":" << junk->column << ": " << junk->reason;
                // Only message entries are compared with the table; other entries are ignored.
                if (auto const* message = std::get_if<fluent::Message>(&entry))
                    messages.push_back(message);
            }
            ASSERT_EQ(messages.size(), declared.size());
            for (std::size_t i = 0; i < declared.size(); ++i) {
                SCOPED_TRACE(declared[i].id);
                ASSERT_EQ(messages[i]->id, declared[i].id);
                ASSERT_TRUE(messages[i]->value.has_value());
                VariableUse use;
                collect(*messages[i]->value, use);
                auto const names = declared[i].variable_names();
                // Set equality fails on both a missing and an extra variable.
                EXPECT_EQ(use.referenced, std::set<std::string>(names.begin(), names.end()));
                for (auto const name : names) {
                    // Each count variable must drive a select, so plural forms can differ.
                    if (is_count_variable(name)) {
                        EXPECT_TRUE(use.selected.contains(std::string(name))) << "no plural selector on $" << name;
                    }
                }
            }
        }
    }

    // Number variables get the count. Every other variable gets its own name between guillemets,
    // so each argument's text is distinct and can be searched for in the output.
    fluent::Arguments arguments_for(MessageDeclaration const& declaration, int count)
    {
        fluent::Arguments arguments;
        for (auto const name : declaration.variable_names()) {
            if (is_number_variable(name))
                arguments.emplace_back(name, count);
            else
                arguments.emplace_back(name, "«" + std::string(name) + "»");
        }
        return arguments;
    }

    TEST(Catalogue, EveryMessageFormatsWithoutErrorInBothLanguages)
    {
        for (auto const& [locale, source] : resources()) {
            SCOPED_TRACE(locale);
            fluent::Bundle bundle({ locale });
            EXPECT_TRUE(bundle.add_resource(fluent::parse(source)).empty());
            for (auto const& declaration : declared_messages()) {
                SCOPED_TRACE(declaration.id);
                fluent::Message const* message = bundle.message(declaration.id);
                ASSERT_NE(message, nullptr);
                // Counts include the exact-zero case, one, and several larger numbers, so each
                // message is formatted with a range of plural inputs.
                for (int count : { 0, 1, 2, 5, 21 }) {
                    fluent::FormatErrors errors;
                    auto const arguments = arguments_for(declaration, count);
                    std::string const formatted = bundle.format_pattern(*message->value, &arguments, errors);
                    EXPECT_TRUE(errors.empty()) << errors.front().text;
                    EXPECT_FALSE(formatted.empty());
                    for (auto const& argument : arguments)
                        EXPECT_NE(formatted.find(fluent::value_text(argument.value)), std::string::npos) << formatted;
                }
            }
        }
    }

}
}
