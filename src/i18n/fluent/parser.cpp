/*
 * Parses Fluent-style localization source into a Resource of entries, using a recursive-descent
 * Parser over a single Cursor. parse_resource loops over entries, and each attempt goes through
 * parse_entry_or_junk. On any ParseError, that method turns the source span of the failed entry
 * into a Junk entry, so one bad entry does not stop the rest. Messages, terms, attributes and
 * variants all get their values from parse_optional_pattern, which decides whether the value
 * starts inline or on an indented later line. parse_pattern gathers text, placeables and
 * indentation, and dedent then removes the common indentation. The parser keeps only two pieces of
 * state across methods: the cursor position and the placeable nesting counter.
 */
#include "i18n/fluent/parser.h"

#include "i18n/fluent/detail/cursor.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace files::i18n::fluent {

namespace {

    using detail::Cursor;
    using detail::Parsed;
    using detail::ParseError;

    // Identifiers must start with an ASCII letter; later characters may also be digits, '_' or
    // '-'.
    bool is_identifier_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool is_identifier_char(char c) { return is_identifier_start(c) || (c >= '0' && c <= '9') || c == '_' || c == '-'; }
    bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // Function names allow only upper-case letters, digits, '_' and '-', so "NUMBER" passes and
    // "Number" fails; parse_identifier never yields an empty id here.
    bool is_callee(std::string_view id)
    {
        return std::all_of(id.begin(), id.end(),
            [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
    }

    // Returned directly from any Parsed<T> method to report a failure at a source offset.
    std::unexpected<ParseError> error_at(std::size_t position, std::string reason)
    {
        return std::unexpected(ParseError { position, std::move(reason) });
    }

    // A run of indentation (with the line breaks of the blank lines before it)
    // that is only known to be text once the common indentation is removed.
    struct Indent {
        // Holds the newlines of any blank lines first, then the spaces of the indent, so trimming
        // from the end removes only spaces.
        std::string value;
    };

    using RawElement = std::variant<TextElement, Placeable, Indent>;

    // The recursive-descent parser proper. Each method consumes what it parsed
    // on success; on failure the caller turns the whole entry into junk.
    class Parser {
    public:
        explicit Parser(std::string_view source)
            : m_cursor(source)
        {
        }

        Resource parse_resource();

    private:
        Parsed<Entry> parse_entry();
        Entry parse_entry_or_junk();
        Parsed<Comment> parse_comment();
        Parsed<Message> parse_message();
        Parsed<Term> parse_term();
        Parsed<std::vector<Attribute>> parse_attributes();
        Parsed<std::string> parse_identifier();
        Parsed<std::optional<Pattern>> parse_optional_pattern();
        Parsed<Pattern> parse_pattern(bool block);
        Parsed<Placeable> parse_placeable();
        Parsed<Expression> parse_expression();
        Parsed<Expression> parse_inline_expression();
        Parsed<Expression> parse_identifier_expression();
        Parsed<CallArguments> parse_call_arguments();
        Parsed<std::vector<Variant>> parse_variants();
        Parsed<Variant> parse_variant(bool has_default);
        Parsed<NumberLiteral> parse_number();
        Parsed<StringLiteral> parse_string();
        Parsed<std::variant<StringLiteral, NumberLiteral>> parse_literal();
        std::optional<ParseError> expect(char c);
        std::optional<ParseError> expect_line_end();
        bool is_value_continuation(std::size_t line_start) const;
        bool is_variant_start() const;
        bool is_number_start() const;

        Cursor m_cursor;
        // Counts the placeables currently open; parse_placeable compares it against
        // max_nesting_depth to bound recursion on input like "{{{{...".
        int m_depth { 0 };
    };

    // Consumes c only when it is the current character; otherwise the cursor stays put and the
    // error points at the offending character.
    std::optional<ParseError> Parser::expect(char c)
    {
        if (m_cursor.current() == c) {
            m_cursor.advance();
            return std::nullopt;
        }
        return ParseError { m_cursor.position(), std::string("Expected token: \"") + c + "\"" };
    }

    // End of input also counts as a line end, so the last entry needs no trailing newline.
    std::optional<ParseError> Parser::expect_line_end()
    {
        if (m_cursor.at_end())
            return std::nullopt;
        if (m_cursor.current() == '\n') {
            m_cursor.advance();
            return std::nullopt;
        }
        return ParseError { m_cursor.position(), "Expected a line end" };
    }

    // A single-hash comment followed directly by another entry, with no blank line between, is
    // held back. It becomes the comment of the next message or term, or is emitted on its own
    // before any other entry. For example, "# hi\nkey = v" gives one Message whose comment is
    // "hi", while "# hi\n\nkey = v" gives a Comment and a Message.
    Resource Parser::parse_resource()
    {
        Resource resource;
        std::optional<Comment> pending_comment;
        // Leading blank lines are skipped so each loop pass starts at an entry.
        m_cursor.skip_blank_block();
        while (!m_cursor.at_end()) {
            Entry entry = parse_entry_or_junk();
            bool const blank_lines = m_cursor.skip_blank_block() > 0;
            auto* comment = std::get_if<Comment>(&entry);
            // Group and resource comments, and a comment that ends the input, are never held and
            // go straight into the body.
            if (comment && comment->level == CommentLevel::Comment && !blank_lines && !m_cursor.at_end()) {
                pending_comment = std::move(*comment);
                continue;
            }
            // Reached on the entry right after a held comment, because holding always continues
            // the loop.
            if (pending_comment) {
                if (auto* message = std::get_if<Message>(&entry))
                    message->comment = std::move(pending_comment->content);
                else if (auto* term = std::get_if<Term>(&entry))
                    term->comment = std::move(pending_comment->content);
                else
                    resource.body.emplace_back(std::move(*pending_comment));
                pending_comment.reset();
            }
            resource.body.push_back(std::move(entry));
        }
        return resource;
    }

    // An entry counts as parsed only if it also ends at a line end. Any error, from parsing or
    // from the line end, turns the entry into Junk.
    Entry Parser::parse_entry_or_junk()
    {
        std::size_t const start = m_cursor.position();
        auto entry = parse_entry();
        std::optional<ParseError> error;
        if (entry)
            error = expect_line_end();
        else
            error = entry.error();
        if (!error)
            return std::move(*entry);

        // Resynchronizes from the error position to the next entry start. The Junk text runs from
        // the entry start to that point, but line and column describe the error position.
        m_cursor.seek(error->position);
        m_cursor.skip_to_next_entry_start(start);
        auto const [line, column] = m_cursor.line_and_column(error->position);
        return Junk { std::string(m_cursor.source_slice(start, m_cursor.position())), line, column,
            std::move(error->reason) };
    }

    // Dispatches on the first character: '#' for a comment, '-' for a term, a letter for a
    // message. Anything else fails and becomes junk.
    Parsed<Entry> Parser::parse_entry()
    {
        char const c = m_cursor.current();
        if (c == '#')
            return detail::map_parsed(parse_comment(), [](Comment comment) { return Entry(std::move(comment)); });
        if (c == '-')
            return detail::map_parsed(parse_term(), [](Term term) { return Entry(std::move(term)); });
        if (is_identifier_start(c))
            return detail::map_parsed(parse_message(), [](Message message) { return Entry(std::move(message)); });
        return error_at(m_cursor.position(), "Expected an entry start");
    }

    // The number of hashes on the first line (at most 3) minus one gives the level: "#" is 0, "##"
    // is 1, "###" is 2. Later lines must use the same count. After the hashes there must be a line
    // end or a space, so "#x" and "####" both fail at expect(' '). Lines are joined with '\n'
    // while next_line_is_comment reports a further comment line of this level.
    Parsed<Comment> Parser::parse_comment()
    {
        int level = -1;
        std::string content;
        while (true) {
            int hashes = 0;
            while (m_cursor.current() == '#' && hashes < (level == -1 ? 3 : level + 1)) {
                m_cursor.advance();
                ++hashes;
            }
            if (level == -1)
                level = hashes - 1;
            if (!m_cursor.at_end() && m_cursor.current() != '\n') {
                if (auto error = expect(' '))
                    return std::unexpected(*error);
                content += m_cursor.take_line();
            }
            if (!m_cursor.next_line_is_comment(level + 1))
                break;
            content += '\n';
            // Consumes the newline that ends the current comment line before reading the next one.
            m_cursor.advance();
        }
        return Comment { static_cast<CommentLevel>(level), std::move(content) };
    }

    // A message needs an identifier, '=', and at least one of a value or an attribute; "key ="
    // alone on its line with no attributes is an error.
    Parsed<Message> Parser::parse_message()
    {
        Message message;
        message.id = TRY_PARSE(parse_identifier());
        m_cursor.skip_blank_inline();
        TRY_EXPECT(expect('='));
        message.value = TRY_PARSE(parse_optional_pattern());
        message.attributes = TRY_PARSE(parse_attributes());
        if (!message.value && message.attributes.empty())
            return error_at(
                m_cursor.position(), "Expected message \"" + message.id + "\" to have a value or attributes");
        return message;
    }

    // Unlike a message, a term must have a value; attributes are optional.
    Parsed<Term> Parser::parse_term()
    {
        Term term;
        // Skips the leading '-' already seen by parse_entry.
        m_cursor.advance();
        term.id = TRY_PARSE(parse_identifier());
        m_cursor.skip_blank_inline();
        TRY_EXPECT(expect('='));
        auto value = TRY_PARSE(parse_optional_pattern());
        if (!value)
            return error_at(m_cursor.position(), "Expected term \"-" + term.id + "\" to have a value");
        term.value = std::move(*value);
        term.attributes = TRY_PARSE(parse_attributes());
        return term;
    }

    // Looks past blank space without consuming it. If the next non-blank character is not '.', it
    // returns with the cursor unmoved, leaving the newline for expect_line_end.
    Parsed<std::vector<Attribute>> Parser::parse_attributes()
    {
        std::vector<Attribute> attributes;
        while (true) {
            std::size_t const after_blank = m_cursor.peek_blank(m_cursor.position());
            if (m_cursor.at(after_blank) != '.')
                return attributes;
            m_cursor.seek(after_blank + 1);
            Attribute attribute;
            attribute.id = TRY_PARSE(parse_identifier());
            m_cursor.skip_blank_inline();
            TRY_EXPECT(expect('='));
            auto value = TRY_PARSE(parse_optional_pattern());
            // Each attribute, on messages and terms alike, must have a value.
            if (!value)
                return error_at(m_cursor.position(), "Expected value");
            attribute.value = std::move(*value);
            attributes.push_back(std::move(attribute));
        }
    }

    // Returns at least one character, because the first must be a letter.
    Parsed<std::string> Parser::parse_identifier()
    {
        std::size_t const start = m_cursor.position();
        if (!is_identifier_start(m_cursor.current()))
            return error_at(start, "Expected a character from range: \"a-zA-Z\"");
        while (is_identifier_char(m_cursor.current()))
            m_cursor.advance();
        return std::string(m_cursor.slice(start, m_cursor.position()));
    }

    // Decides whether the line at line_start continues a pattern. A '{' after the indentation
    // always continues, even on an unindented line. Otherwise the line must be indented, must not
    // be at end of input, and must not begin with '}', '.', '[' or '*', which close a placeable or
    // start an attribute or variant. So "  more text" continues, while "  .title = x" and "
    // *[other] x" do not.
    bool Parser::is_value_continuation(std::size_t line_start) const
    {
        std::size_t const after_indent = m_cursor.peek_blank_inline(line_start);
        char const c = m_cursor.at(after_indent);
        if (c == '{')
            return true;
        if (after_indent == line_start || after_indent >= m_cursor.size())
            return false;
        return c != '}' && c != '.' && c != '[' && c != '*';
    }

    // If non-blank text remains on the current line, the pattern starts there inline, with leading
    // spaces dropped. Otherwise it looks past blank lines for a continuation line and starts a
    // block pattern at that line's start. If neither applies, it returns no pattern without moving
    // the cursor.
    Parsed<std::optional<Pattern>> Parser::parse_optional_pattern()
    {
        std::size_t const after_inline = m_cursor.peek_blank_inline(m_cursor.position());
        if (after_inline < m_cursor.size() && m_cursor.at(after_inline) != '\n') {
            m_cursor.seek(after_inline);
            return detail::map_parsed(
                parse_pattern(false), [](Pattern p) { return std::optional<Pattern>(std::move(p)); });
        }
        std::size_t const line_start = m_cursor.peek_blank_block(after_inline).position;
        if (is_value_continuation(line_start)) {
            m_cursor.seek(line_start);
            return detail::map_parsed(
                parse_pattern(true), [](Pattern p) { return std::optional<Pattern>(std::move(p)); });
        }
        return std::optional<Pattern>();
    }

    // Removes the common indentation of a multiline pattern, joins adjacent text
    // and trims trailing white space of the final text.
    Pattern dedent(std::vector<RawElement> elements, std::size_t common_indent)
    {
        Pattern pattern;
        // The index of the text element that following text joins, if any.
        std::optional<std::size_t> open_text;
        for (auto& element : elements) {
            if (auto* placeable = std::get_if<Placeable>(&element)) {
                pattern.elements.emplace_back(std::move(*placeable));
                open_text.reset();
                continue;
            }
            std::string text;
            if (auto* indent = std::get_if<Indent>(&element)) {
                text = std::move(indent->value);
                // Removes common_indent trailing spaces. For example, Indent "\n    " with
                // common_indent 2 becomes "\n  ". The first Indent of a block pattern often
                // becomes empty and is dropped.
                text.resize(text.size() - std::min(common_indent, text.size()));
                if (text.empty())
                    continue;
            } else if (auto* literal = std::get_if<TextElement>(&element)) {
                text = std::move(literal->value);
            }
            if (open_text) {
                // open_text always indexes the TextElement pushed below.
                if (auto* joined = std::get_if<TextElement>(&pattern.elements[*open_text]))
                    joined->value += text;
                continue;
            }
            open_text = pattern.elements.size();
            pattern.elements.emplace_back(TextElement { std::move(text) });
        }
        auto* last = open_text ? std::get_if<TextElement>(&pattern.elements[*open_text]) : nullptr;
        // Trims trailing spaces and newlines only when the text run is the final element, so in "a
        // {$x}" the text "a " keeps its space. Text left empty after trimming is removed.
        if (last && *open_text + 1 == pattern.elements.size()) {
            auto const end = last->value.find_last_not_of(" \n");
            last->value.resize(end == std::string::npos ? 0 : end + 1);
            if (last->value.empty())
                pattern.elements.pop_back();
        }
        return pattern;
    }

    // With block set, the cursor sits at the start of the pattern's first line, and that line's
    // indentation also counts toward the common indent.
    Parsed<Pattern> Parser::parse_pattern(bool block)
    {
        std::vector<RawElement> elements;
        // Starts at the maximum so std::min picks the smallest indent seen. An inline pattern with
        // continuation lines takes the minimum over those lines only: "a\n    b\n  c" gives 2.
        std::size_t common_indent = std::numeric_limits<std::size_t>::max();
        if (block) {
            std::size_t const indent = m_cursor.skip_blank_inline();
            elements.emplace_back(Indent { std::string(indent, ' ') });
            common_indent = indent;
        }
        while (!m_cursor.at_end()) {
            char const c = m_cursor.current();
            // The loop stops at a newline that is not followed by a continuation, leaving the
            // cursor on that '\n' for the caller's line-end check.
            if (c == '\n') {
                auto const blank = m_cursor.peek_blank_block(m_cursor.position());
                if (!is_value_continuation(blank.position))
                    break;
                m_cursor.seek(blank.position);
                std::size_t const indent = m_cursor.skip_blank_inline();
                common_indent = std::min(common_indent, indent);
                // Records the blank lines skipped, as newlines, plus this line's indentation, so
                // dedent can keep the relative indentation.
                elements.emplace_back(Indent { std::string(blank.line_ends, '\n') + std::string(indent, ' ') });
            } else if (c == '{') {
                elements.emplace_back(TRY_PARSE(parse_placeable()));
            } else if (c == '}') {
                // A stray '}' inside text is an error, not literal text.
                return error_at(m_cursor.position(), "Unbalanced closing brace in TextElement");
            } else {
                elements.emplace_back(TextElement { std::string(m_cursor.take_text()) });
            }
        }
        return dedent(std::move(elements), common_indent);
    }

    // The depth check comes before recursing. The counter is decremented before the result is
    // checked, so it is restored on both success and failure.
    Parsed<Placeable> Parser::parse_placeable()
    {
        if (m_depth >= max_nesting_depth)
            return error_at(m_cursor.position(), "Placeables are nested too deeply");
        ++m_depth;
        m_cursor.advance();
        // skip_blank rather than the inline form, so a placeable's expression may start on a later
        // line.
        m_cursor.skip_blank();
        auto expression = parse_expression();
        --m_depth;
        if (!expression)
            return std::unexpected(expression.error());
        m_cursor.skip_blank();
        TRY_EXPECT(expect('}'));
        return Placeable { std::make_unique<Expression>(std::move(*expression)) };
    }

    // Message references (with or without an attribute), plain term references and nested
    // placeables are rejected as selectors. Term attributes, variables, literals and function
    // calls are accepted, so "{ -brand.gender -> ...}" is valid and "{ -brand -> ...}" is not.
    std::optional<std::string> selector_error(Expression const& selector)
    {
        if (auto const* message = std::get_if<MessageReference>(&selector.node))
            return message->attribute ? "Attributes of messages cannot be used as selectors"
                                      : "Message references cannot be used as selectors";
        if (auto const* term = std::get_if<TermReference>(&selector.node); term && !term->attribute)
            return "Terms cannot be used as selectors";
        if (std::holds_alternative<Placeable>(selector.node))
            return "Placeables cannot be used as selectors";
        return std::nullopt;
    }

    // Without a following "->" the inline expression is the whole placeable. A term attribute such
    // as "{ -brand.gender }" is rejected there, because it is allowed only as a selector.
    Parsed<Expression> Parser::parse_expression()
    {
        std::size_t const start = m_cursor.position();
        Expression selector = TRY_PARSE(parse_inline_expression());
        m_cursor.skip_blank();
        if (m_cursor.current() != '-' || m_cursor.at(m_cursor.position() + 1) != '>') {
            if (auto const* term = std::get_if<TermReference>(&selector.node); term && term->attribute)
                return error_at(start, "Attributes of terms cannot be used as placeables");
            return selector;
        }
        if (auto reason = selector_error(selector))
            return error_at(start, std::move(*reason));
        m_cursor.seek(m_cursor.position() + 2);
        m_cursor.skip_blank_inline();
        // After "->" the rest of the line must be blank; the variants follow on later lines.
        TRY_EXPECT(expect_line_end());
        SelectExpression select;
        select.selector = std::make_unique<Expression>(std::move(selector));
        select.variants = TRY_PARSE(parse_variants());
        return Expression { std::move(select) };
    }

    // A '-' counts as a number start only before a digit, so "-5" is a number and "-brand" is a
    // term reference.
    bool Parser::is_number_start() const
    {
        char const c = m_cursor.current();
        return is_digit(c) || (c == '-' && is_digit(m_cursor.at(m_cursor.position() + 1)));
    }

    Parsed<Expression> Parser::parse_inline_expression()
    {
        char const c = m_cursor.current();
        if (c == '{')
            return detail::map_parsed(parse_placeable(), [](Placeable p) { return Expression { std::move(p) }; });
        // The number check must come before the '-' branch, or "-1" would be read as a term.
        if (is_number_start())
            return detail::map_parsed(parse_number(), [](NumberLiteral n) { return Expression { std::move(n) }; });
        if (c == '"')
            return detail::map_parsed(parse_string(), [](StringLiteral s) { return Expression { std::move(s) }; });
        if (c == '$') {
            m_cursor.advance();
            return detail::map_parsed(
                parse_identifier(), [](std::string id) { return Expression { VariableReference { id } }; });
        }
        if (c == '-' || is_identifier_start(c))
            return parse_identifier_expression();
        return error_at(m_cursor.position(), "Expected an inline expression");
    }

    // Term references, function calls and message references.
    Parsed<Expression> Parser::parse_identifier_expression()
    {
        // The start offset is taken after any '-', so errors point at the identifier. For a
        // non-term, a '(' after blank space makes it a function call with an upper-case callee:
        // "NUMBER($n)" is valid, "number($n)" is an error.
        bool const is_term = m_cursor.current() == '-';
        if (is_term)
            m_cursor.advance();
        std::size_t const start = m_cursor.position();
        std::string id = TRY_PARSE(parse_identifier());
        std::size_t const after_blank = m_cursor.peek_blank(m_cursor.position());
        bool const has_call = m_cursor.at(after_blank) == '(';
        if (!is_term && has_call) {
            if (!is_callee(id))
                return error_at(start, "The callee has to be an upper-case identifier or a term");
            m_cursor.seek(after_blank);
            auto arguments = TRY_PARSE(parse_call_arguments());
            return Expression { FunctionReference { std::move(id), std::move(arguments) } };
        }
        std::optional<std::string> attribute;
        if (m_cursor.current() == '.') {
            m_cursor.advance();
            attribute = TRY_PARSE(parse_identifier());
        }
        if (!is_term)
            return Expression { MessageReference { std::move(id), std::move(attribute) } };
        // Terms read their attribute before any arguments, as in "-brand.gender(case: \"x\")"; the
        // arguments stay empty when no '(' follows.
        TermReference term { std::move(id), std::move(attribute), std::nullopt };
        std::size_t const before_call = m_cursor.peek_blank(m_cursor.position());
        if (m_cursor.at(before_call) == '(') {
            m_cursor.seek(before_call);
            term.arguments = TRY_PARSE(parse_call_arguments());
        }
        return Expression { std::move(term) };
    }

    // Each argument is first parsed as an inline expression; a following ':' reinterprets it as a
    // name, which must be a plain identifier not already used. Named values must be literals, and
    // positional arguments may not follow named ones. "(1, 2,)" and "()" are valid; "(a: 1, 2)" is
    // an error.
    Parsed<CallArguments> Parser::parse_call_arguments()
    {
        CallArguments arguments;
        m_cursor.advance();
        m_cursor.skip_blank();
        while (m_cursor.current() != ')') {
            std::size_t const start = m_cursor.position();
            Expression expression = TRY_PARSE(parse_inline_expression());
            m_cursor.skip_blank();
            if (m_cursor.current() == ':') {
                auto const* name = std::get_if<MessageReference>(&expression.node);
                if (!name || name->attribute)
                    return error_at(start, "The argument name has to be a simple identifier");
                bool const duplicate = std::any_of(arguments.named.begin(), arguments.named.end(),
                    [&](NamedArgument const& named) { return named.name == name->id; });
                if (duplicate)
                    return error_at(start, "Named arguments must be unique");
                m_cursor.advance();
                m_cursor.skip_blank();
                auto value = TRY_PARSE(parse_literal());
                arguments.named.push_back(NamedArgument { name->id, std::move(value) });
            } else {
                if (!arguments.named.empty())
                    return error_at(start, "Positional arguments must not follow named arguments");
                arguments.positional.push_back(std::move(expression));
            }
            m_cursor.skip_blank();
            if (m_cursor.current() != ',')
                break;
            m_cursor.advance();
            m_cursor.skip_blank();
        }
        TRY_EXPECT(expect(')'));
        return arguments;
    }

    // Only numbers and strings are accepted, so "style: $x" fails with "Expected literal".
    Parsed<std::variant<StringLiteral, NumberLiteral>> Parser::parse_literal()
    {
        using Literal = std::variant<StringLiteral, NumberLiteral>;
        if (is_number_start())
            return detail::map_parsed(parse_number(), [](NumberLiteral n) { return Literal(std::move(n)); });
        if (m_cursor.current() == '"')
            return detail::map_parsed(parse_string(), [](StringLiteral s) { return Literal(std::move(s)); });
        return error_at(m_cursor.position(), "Expected literal");
    }

    // A variant starts with '[' or "*[", as in "*[other]"; the check does not move the cursor.
    bool Parser::is_variant_start() const
    {
        std::size_t position = m_cursor.position();
        if (m_cursor.at(position) == '*')
            ++position;
        return m_cursor.at(position) == '[';
    }

    // Each variant must end at a line end. The loop stops at the first line that is not a variant,
    // usually the '}' that parse_placeable then expects. The select needs at least one variant and
    // one default, and parse_variant rejects a second default.
    Parsed<std::vector<Variant>> Parser::parse_variants()
    {
        std::vector<Variant> variants;
        bool has_default = false;
        m_cursor.skip_blank();
        while (is_variant_start()) {
            Variant variant = TRY_PARSE(parse_variant(has_default));
            has_default = has_default || variant.is_default;
            variants.push_back(std::move(variant));
            TRY_EXPECT(expect_line_end());
            m_cursor.skip_blank();
        }
        if (variants.empty())
            return error_at(m_cursor.position(), "Expected at least one variant after \"->\"");
        if (!has_default)
            return error_at(m_cursor.position(), "Expected default variant");
        return variants;
    }

    Parsed<Variant> Parser::parse_variant(bool has_default)
    {
        Variant variant;
        // has_default carries the earlier variants' state, so the second '*' is reported where it
        // appears.
        if (m_cursor.current() == '*') {
            if (has_default)
                return error_at(m_cursor.position(), "Only one variant can be marked as default (*)");
            m_cursor.advance();
            variant.is_default = true;
        }
        TRY_EXPECT(expect('['));
        m_cursor.skip_blank();
        // Keys are numbers such as "[1]" or identifiers such as "[one]".
        if (is_number_start())
            variant.key = TRY_PARSE(parse_number());
        else
            variant.key = TRY_PARSE(parse_identifier());
        m_cursor.skip_blank();
        TRY_EXPECT(expect(']'));
        auto value = TRY_PARSE(parse_optional_pattern());
        if (!value)
            return error_at(m_cursor.position(), "Expected value");
        variant.value = std::move(*value);
        return variant;
    }

    // Accepts an optional '-', one or more digits, and an optional '.' followed by one or more
    // digits, so "1." is an error. For "-3.50", source is "-3.50" and fraction_digits is 2.
    Parsed<NumberLiteral> Parser::parse_number()
    {
        std::size_t const start = m_cursor.position();
        if (m_cursor.current() == '-')
            m_cursor.advance();
        auto digits = [&]() -> std::optional<ParseError> {
            if (!is_digit(m_cursor.current()))
                return ParseError { m_cursor.position(), "Expected a character from range: \"0-9\"" };
            while (is_digit(m_cursor.current()))
                m_cursor.advance();
            return std::nullopt;
        };
        TRY_EXPECT(digits());
        NumberLiteral number;
        if (m_cursor.current() == '.') {
            m_cursor.advance();
            std::size_t const fraction_start = m_cursor.position();
            TRY_EXPECT(digits());
            number.fraction_digits = static_cast<int>(m_cursor.position() - fraction_start);
        }
        number.source = std::string(m_cursor.slice(start, m_cursor.position()));
        // value is converted from the same text kept in source.
        std::from_chars(number.source.data(), number.source.data() + number.source.size(), number.value);
        return number;
    }

    // raw keeps the text between the quotes exactly as written, escapes included, while value
    // holds the unescaped characters. A newline or end of input before the closing quote is an
    // error.
    Parsed<StringLiteral> Parser::parse_string()
    {
        m_cursor.advance();
        std::size_t const start = m_cursor.position();
        StringLiteral literal;
        while (true) {
            if (m_cursor.at_end() || m_cursor.current() == '\n')
                return error_at(m_cursor.position(), "Unterminated string expression");
            char const c = m_cursor.current();
            if (c == '"') {
                literal.raw = std::string(m_cursor.slice(start, m_cursor.position()));
                m_cursor.advance();
                return literal;
            }
            if (c != '\\') {
                literal.value += c;
                m_cursor.advance();
                continue;
            }
            // Each backslash sequence is consumed by take_escape, whose result is appended to the
            // value or whose error ends the string.
            auto escape = m_cursor.take_escape();
            if (!escape)
                return std::unexpected(escape.error());
            literal.value += *escape;
        }
    }

}

// A fresh Parser is used per call, and the call itself never fails: parse errors surface as Junk
// entries in the returned Resource.
Resource parse(std::string_view source) { return Parser(source).parse_resource(); }

}
