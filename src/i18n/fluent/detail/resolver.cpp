/*
 * Formats a parsed Fluent pattern against a bundle and the caller's arguments. One Scope lives for
 * one formatting call. write_pattern walks a pattern's elements. write_expression handles
 * references and select expressions by writing their output directly. resolve turns inline
 * expressions into a string, a Number or a Missing marker. Problems are appended to `errors` and
 * stand in the output as "{…}" text, and formatting goes on. The Scope also detects cycles, caps
 * placeables per call and swaps in a term's own arguments while the term is expanded.
 */
#include "i18n/fluent/detail/resolver.h"

#include <algorithm>
#include <charconv>

namespace files::i18n::fluent::detail {

namespace {

    // A value that could not be resolved; written as "{text}".
    struct Missing {
        std::string text;
    };

    using Resolved = std::variant<std::string, Number, Missing>;

    Number number_from_literal(NumberLiteral const& literal)
    {
        // A literal with no fraction digits becomes an exact signed integer when its whole text
        // parses as int64. A literal too large for int64 fails from_chars and takes the double
        // path.
        if (literal.fraction_digits == 0) {
            std::int64_t integer = 0;
            auto const* end = literal.source.data() + literal.source.size();
            auto const result = std::from_chars(literal.source.data(), end, integer);
            if (result.ec == std::errc() && result.ptr == end)
                return Number::from_signed(integer);
        }
        Number number = Number::from_double(literal.value);
        // The literal's digit count becomes the minimum, so "1.50" is built with a minimum of 2
        // fraction digits.
        number.set_minimum_fraction_digits(literal.fraction_digits);
        return number;
    }

    class Scope {
    public:
        Scope(Bundle const& bundle, Arguments const* arguments, FormatErrors& errors)
            : m_bundle(bundle)
            , m_arguments(arguments)
            , m_errors(errors)
        {
        }

        void write_pattern(Pattern const& pattern, std::string& out);

    private:
        void write_expression(Expression const& expression, std::string& out);
        void write_resolved(Resolved const& value, std::string& out);
        Resolved resolve(Expression const& expression);
        Resolved resolve_variable(VariableReference const& reference);
        Resolved resolve_function(FunctionReference const& function);
        void write_message(MessageReference const& reference, std::string& out);
        void write_term(TermReference const& reference, std::string& out);
        Variant const& choose_variant(SelectExpression const& select);
        void report(FormatErrorKind kind, std::string text) { m_errors.push_back({ kind, std::move(text) }); }

        Bundle const& m_bundle;
        Arguments const* m_arguments;
        // The named arguments of the term being expanded; inside a term the
        // caller's arguments are not visible.
        Arguments const* m_term_arguments { nullptr };
        bool m_in_term { false };
        FormatErrors& m_errors;
        // This is the stack of patterns being written. Re-entering one of them is a cycle.
        std::vector<Pattern const*> m_active;
        // The count covers the whole call, nested messages and terms included. Once the cap is
        // passed, m_exhausted stops every enclosing pattern too.
        int m_placeables { 0 };
        bool m_exhausted { false };
    };

    void Scope::write_pattern(Pattern const& pattern, std::string& out)
    {
        if (std::find(m_active.begin(), m_active.end(), &pattern) != m_active.end()) {
            report(FormatErrorKind::CyclicReference, "Cyclic reference");
            out += "{???}";
            return;
        }
        m_active.push_back(&pattern);
        for (auto const& element : pattern.elements) {
            if (m_exhausted)
                break;
            if (auto const* text = std::get_if<TextElement>(&element)) {
                out += text->value;
                continue;
            }
            // The count is incremented before the comparison, so the placeable after the
            // max_placeables-th one trips the cap. At most max_placeables are written. Text
            // elements are never counted.
            if (++m_placeables > max_placeables) {
                m_exhausted = true;
                report(FormatErrorKind::TooManyPlaceables, "Too many placeables expanded in one formatting");
                break;
            }
            write_expression(*std::get<Placeable>(element).expression, out);
        }
        // Popping here lets the same pattern appear twice in sequence, as in {b}{b}, without being
        // reported as a cycle.
        m_active.pop_back();
    }

    void Scope::write_resolved(Resolved const& value, std::string& out)
    {
        if (auto const* text = std::get_if<std::string>(&value))
            out += *text;
        else if (auto const* number = std::get_if<Number>(&value))
            out += number->text();
        else
            out += "{" + std::get<Missing>(value).text + "}";
    }

    void Scope::write_expression(Expression const& expression, std::string& out)
    {
        if (auto const* message = std::get_if<MessageReference>(&expression.node))
            return write_message(*message, out);
        if (auto const* term = std::get_if<TermReference>(&expression.node))
            return write_term(*term, out);
        if (auto const* select = std::get_if<SelectExpression>(&expression.node))
            return write_pattern(choose_variant(*select).value, out);
        if (auto const* placeable = std::get_if<Placeable>(&expression.node))
            return write_expression(*placeable->expression, out);
        // Only inline values reach resolve. Anything resolve does not handle itself is sent back
        // to write_expression.
        write_resolved(resolve(expression), out);
    }

    Resolved Scope::resolve(Expression const& expression)
    {
        if (auto const* text = std::get_if<StringLiteral>(&expression.node))
            return text->value;
        if (auto const* number = std::get_if<NumberLiteral>(&expression.node))
            return number_from_literal(*number);
        if (auto const* variable = std::get_if<VariableReference>(&expression.node))
            return resolve_variable(*variable);
        if (auto const* function = std::get_if<FunctionReference>(&expression.node))
            return resolve_function(*function);
        if (auto const* placeable = std::get_if<Placeable>(&expression.node))
            return resolve(*placeable->expression);
        // A message reference, term reference or select used as a value is written out and then
        // treated as a string. A selector that is a message is therefore matched by its text.
        std::string text;
        write_expression(expression, text);
        return text;
    }

    Resolved Scope::resolve_variable(VariableReference const& reference)
    {
        // Inside a term, only the arguments the reference passed are visible. A missing one gives
        // Missing without an error, so a select on it falls to its default variant.
        if (m_in_term) {
            // A term sees only the arguments its reference passed; a missing one
            // falls back quietly so the term's default variant applies.
            Value const* value = m_term_arguments ? find_argument(*m_term_arguments, reference.id) : nullptr;
            if (!value)
                return Missing { "$" + reference.id };
            // The argument value is copied into the Resolved, so changing it later cannot change
            // the caller's argument.
            return std::visit([](auto const& v) -> Resolved { return v; }, *value);
        }
        Value const* value = m_arguments ? find_argument(*m_arguments, reference.id) : nullptr;
        if (!value) {
            report(FormatErrorKind::UnknownVariable, "Unknown variable: $" + reference.id);
            return Missing { "$" + reference.id };
        }
        return std::visit([](auto const& v) -> Resolved { return v; }, *value);
    }

    // NUMBER(value, minimumFractionDigits: n, maximumFractionDigits: n,
    // type: "ordinal") is the one built-in function.
    Resolved Scope::resolve_function(FunctionReference const& function)
    {
        // NUMBER is the only function. Any other name reports an error and writes "{NAME()}".
        if (function.id != "NUMBER") {
            report(FormatErrorKind::UnknownFunction, "Unknown function: " + function.id + "()");
            return Missing { function.id + "()" };
        }
        if (function.arguments.positional.empty()) {
            report(FormatErrorKind::InvalidArgument, "NUMBER() needs a number");
            return Missing { "NUMBER()" };
        }
        // Only the first positional argument is used; any further ones are ignored.
        Resolved argument = resolve(function.arguments.positional.front());
        auto* number = std::get_if<Number>(&argument);
        if (!number) {
            // A Missing argument, such as an unknown variable, was already reported, so it is not
            // reported a second time.
            if (!std::holds_alternative<Missing>(argument))
                report(FormatErrorKind::InvalidArgument, "NUMBER() needs a number");
            return Missing { "NUMBER()" };
        }
        for (auto const& option : function.arguments.named) {
            auto const* count = std::get_if<NumberLiteral>(&option.value);
            // Digit counts are truncated and clamped to 0–20. For example 2.7 gives 2, -1 gives 0
            // and 99 gives 20. Options of the wrong literal kind are ignored. For "type", any
            // string other than "ordinal" means cardinal.
            int const digits = count ? std::clamp(static_cast<int>(count->value), 0, 20) : 0;
            if (option.name == "minimumFractionDigits" && count)
                number->set_minimum_fraction_digits(digits);
            else if (option.name == "maximumFractionDigits" && count)
                number->set_maximum_fraction_digits(digits);
            else if (auto const* text = std::get_if<StringLiteral>(&option.value); option.name == "type" && text)
                number->set_plural_type(text->value == "ordinal" ? PluralType::Ordinal : PluralType::Cardinal);
        }
        // The options changed only this local copy, which is returned with its settings.
        return *number;
    }

    void Scope::write_message(MessageReference const& reference, std::string& out)
    {
        Message const* message = m_bundle.message(reference.id);
        if (!message) {
            report(FormatErrorKind::UnknownMessage, "Unknown message: " + reference.id);
            out += "{" + reference.id + "}";
            return;
        }
        if (reference.attribute) {
            // The first attribute with a matching id is used.
            auto const attribute = std::find_if(message->attributes.begin(), message->attributes.end(),
                [&](Attribute const& a) { return a.id == *reference.attribute; });
            if (attribute == message->attributes.end()) {
                report(FormatErrorKind::UnknownAttribute,
                    "Unknown attribute: " + reference.id + "." + *reference.attribute);
                out += "{" + reference.id + "." + *reference.attribute + "}";
                return;
            }
            return write_pattern(attribute->value, out);
        }
        // A message that defines only attributes has no value and is reported as such.
        if (!message->value) {
            report(FormatErrorKind::NoValue, "No value: " + reference.id);
            out += "{" + reference.id + "}";
            return;
        }
        write_pattern(*message->value, out);
    }

    void Scope::write_term(TermReference const& reference, std::string& out)
    {
        Term const* term = m_bundle.term(reference.id);
        Pattern const* pattern = term ? &term->value : nullptr;
        if (term && reference.attribute) {
            auto const attribute = std::find_if(term->attributes.begin(), term->attributes.end(),
                [&](Attribute const& a) { return a.id == *reference.attribute; });
            pattern = attribute == term->attributes.end() ? nullptr : &attribute->value;
        }
        // A missing term is reported as UnknownTerm. A present term lacking the attribute is
        // reported as UnknownAttribute. Both are written with the "-" prefix, as in
        // "{-brand.gender}".
        if (!pattern) {
            std::string const name = "-" + reference.id + (reference.attribute ? "." + *reference.attribute : "");
            report(term ? FormatErrorKind::UnknownAttribute : FormatErrorKind::UnknownTerm,
                (term ? "Unknown attribute: " : "Unknown term: ") + name);
            out += "{" + name + "}";
            return;
        }
        Arguments term_arguments;
        // Only named arguments reach the term. Positional arguments of a term reference are
        // dropped.
        if (reference.arguments) {
            for (auto const& named : reference.arguments->named) {
                if (auto const* text = std::get_if<StringLiteral>(&named.value))
                    term_arguments.emplace_back(named.name, text->value);
                else
                    term_arguments.emplace_back(named.name, number_from_literal(std::get<NumberLiteral>(named.value)));
            }
        }
        // The outer state is saved and restored, so a term referenced inside another term returns
        // to the outer term's arguments afterwards.
        auto const saved_arguments = m_term_arguments;
        bool const saved_in_term = m_in_term;
        m_term_arguments = &term_arguments;
        m_in_term = true;
        write_pattern(*pattern, out);
        m_term_arguments = saved_arguments;
        m_in_term = saved_in_term;
    }

    bool key_is(VariantKey const& key, std::string_view text)
    {
        auto const* name = std::get_if<std::string>(&key);
        return name && *name == text;
    }

    // An exact key (the same string, or the same number) wins; a number then
    // matches its plural category; otherwise the default variant applies.
    Variant const& Scope::choose_variant(SelectExpression const& select)
    {
        // The selector is resolved once, before any key is compared.
        Resolved const selector = resolve(*select.selector);
        auto const& variants = select.variants;
        auto const fallback
            = std::find_if(variants.begin(), variants.end(), [](Variant const& v) { return v.is_default; });
        auto const* text = std::get_if<std::string>(&selector);
        auto const* number = std::get_if<Number>(&selector);
        // Exact keys win before plural categories. A selector of 1 with variants [one] and [1]
        // picks [1], even when [one] comes first.
        for (auto const& variant : variants) {
            if (text && key_is(variant.key, *text))
                return variant;
            auto const* key_number = std::get_if<NumberLiteral>(&variant.key);
            if (number && key_number && number->equals(number_from_literal(*key_number)))
                return variant;
        }
        // Only numbers are tried against plural categories. A string or Missing selector with no
        // exact match takes the default variant.
        if (number) {
            std::string const category = m_bundle.plural_category(*number);
            for (auto const& variant : variants) {
                if (key_is(variant.key, category))
                    return variant;
            }
        }
        return *fallback;
    }

}

std::string resolve_pattern(
    Bundle const& bundle, Pattern const& pattern, Arguments const* arguments, FormatErrors& errors)
{
    // A pattern of one text element is returned without a Scope, so it is never counted against
    // the placeable cap.
    if (pattern.elements.size() == 1) {
        if (auto const* text = std::get_if<TextElement>(&pattern.elements.front()))
            return text->value;
    }
    std::string out;
    Scope(bundle, arguments, errors).write_pattern(pattern, out);
    return out;
}

}
