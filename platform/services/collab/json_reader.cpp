/*
 * Implements a pull reader that walks JSON text in place with one cursor and checks each token as
 * it is consumed, without building a tree. Value reads go through peek(), which skips whitespace
 * and classifies the next byte, then hand off to scan_string, scan_number or scan_literal. Objects
 * and arrays share begin_container and next_item, which keep the nesting depth and the first-item
 * flag. skip_value walks any value with its own stack, and copy_compact and is_well_formed build
 * on it. Every error goes through fail_because, which records only the first one, and ObjectFields
 * adds field matching on top of next_member.
 */
#include "services/collab/json_reader.h"

#include "base/hex.h"
#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <limits>

namespace collab::json {

namespace {

    // Only these four bytes count as whitespace; a form feed or vertical tab is treated as an
    // unexpected byte wherever a token is expected.
    bool is_whitespace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // Bytes a string may hold as they are: printable ASCII except the quote
    // and the backslash. Everything else needs a closer look.
    constexpr auto plain_string_bytes = [] {
        // Indexed by the byte as unsigned char. Entries below 0x20 and from 0x80 up stay false, so
        // control bytes are refused and multi-byte UTF-8 goes through the check in scan_string.
        std::array<bool, 256> plain {};
        for (int c = 0x20; c < 0x80; ++c)
            plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        return plain;
    }();

}

void Reader::skip_whitespace()
{
    while (m_position != m_end && is_whitespace(*m_position))
        ++m_position;
}

// Skips whitespace, then consumes exactly `c`; after an earlier error, at the end of text or on
// any other byte it records a failure at the current offset.
bool Reader::expect(char c)
{
    skip_whitespace();
    if (m_failed || m_position == m_end || *m_position != c)
        return fail();
    ++m_position;
    return true;
}

// Classifies by the first byte alone: 't' or 'f' is reported as Bool even when the word is not
// true or false, which scan_literal then catches. A leading '+' or '.' is Invalid, because JSON
// numbers start only with '-' or a digit.
ValueKind Reader::peek()
{
    skip_whitespace();
    if (m_failed || m_position == m_end)
        return ValueKind::Invalid;
    switch (*m_position) {
    case '{':
        return ValueKind::Object;
    case '[':
        return ValueKind::Array;
    case '"':
        return ValueKind::String;
    case 't':
    case 'f':
        return ValueKind::Bool;
    case 'n':
        return ValueKind::Null;
    default:
        return *m_position == '-' || is_digit(*m_position) ? ValueKind::Number : ValueKind::Invalid;
    }
}

bool Reader::begin_container(char open)
{
    if (!expect(open))
        return false;
    // The depth is counted after the bracket is consumed, so max_depth nested containers are
    // accepted: with 128, the 129th nested '[' fails.
    if (++m_depth > max_depth)
        return fail();
    m_at_first_item = true;
    return true;
}

// Returns true when an item follows and false at `close` or on an error; callers tell the two
// apart with ok().
bool Reader::next_item(char close)
{
    skip_whitespace();
    if (m_failed || m_position == m_end)
        return fail();
    if (*m_position == close) {
        ++m_position;
        // Clearing the flag at the close makes the parent require a comma before its next item: in
        // [[1],2] the ',' after the inner ']' is required.
        --m_depth;
        m_at_first_item = false;
        return false;
    }
    // Every item after the first needs a comma, so [1 2] fails here at the '2'. In [1,] the comma
    // is consumed and the value read that follows fails on ']'.
    if (!m_at_first_item) {
        if (*m_position != ',')
            return fail();
        ++m_position;
    }
    m_at_first_item = false;
    return true;
}

bool Reader::begin_object() { return begin_container('{'); }
bool Reader::begin_array() { return begin_container('['); }
bool Reader::next_element() { return next_item(']'); }

// The key view points either into the text or into m_scratch, so the next string that holds
// escapes overwrites it.
bool Reader::next_member(std::string_view& key) { return next_item('}') && scan_key(&key); }

// Without a destination the key is only validated; skip_value uses it this way.
bool Reader::scan_key(std::string_view* key)
{
    skip_whitespace();
    if (m_position == m_end || *m_position != '"')
        return fail();
    return scan_string(key) && expect(':');
}

// At the opening quote. Validates the string and, when `decoded` is given,
// stores its text: a view of the input when it holds no escapes, otherwise the
// decoded copy in m_scratch.
bool Reader::scan_string(std::string_view* decoded)
{
    // Skips the opening quote. `start` is the first content byte: it gives the unescaped view and
    // the plain prefix copied at the first escape.
    ++m_position;
    char const* const start = m_position;
    // Set at the first backslash and never cleared. From then on every plain run and every decoded
    // escape is appended to m_scratch, so the result stays contiguous.
    bool escaped = false;
    while (true) {
        char const* const run = m_position;
        // Consumes the longest run of plain bytes. It stops only at a quote, a backslash, a
        // control byte, a byte from 0x80 up, or the end.
        while (m_position != m_end && plain_string_bytes[static_cast<unsigned char>(*m_position)])
            ++m_position;
        if (escaped && decoded)
            m_scratch.append(run, m_position);
        // Running out of text inside a string means there is no closing quote.
        if (m_position == m_end)
            return fail();
        auto const byte = static_cast<unsigned char>(*m_position);
        if (byte == '"')
            break;
        if (byte < 0x20)
            return fail();
        if (byte < 0x80) {
            // The backslash: everything else below 0x80 was consumed above.
            if (!escaped && decoded)
                m_scratch.assign(start, m_position);
            // The assign just above runs only at the first escape. It copies the plain prefix and
            // replaces whatever an earlier string left in m_scratch.
            escaped = true;
            // The backslash needs at least its escape letter after it, so a lone backslash at the
            // end of the text fails.
            if (m_end - m_position < 2)
                return fail();
            char const kind = m_position[1];
            m_position += 2;
            char simple = 0;
            switch (kind) {
            case '"':
            case '\\':
            case '/':
                simple = kind;
                break;
            case 'b':
                simple = '\b';
                break;
            case 'f':
                simple = '\f';
                break;
            case 'n':
                simple = '\n';
                break;
            case 'r':
                simple = '\r';
                break;
            case 't':
                simple = '\t';
                break;
            case 'u':
                break;
            default:
                return fail();
            }
            if (kind != 'u') {
                if (decoded)
                    m_scratch.push_back(simple);
                continue;
            }
            auto const read_unit = [&](std::uint32_t& unit) {
                if (m_end - m_position < 4)
                    return false;
                unit = 0;
                for (int i = 0; i < 4; ++i) {
                    int const digit = base::hex_value(m_position[i]);
                    if (digit < 0)
                        return false;
                    unit = unit << 4 | static_cast<std::uint32_t>(digit);
                }
                m_position += 4;
                return true;
            };
            std::uint32_t unit = 0;
            // A low surrogate that comes first is refused. A unit outside both surrogate ranges is
            // used as it is.
            if (!read_unit(unit) || (unit >= 0xDC00 && unit <= 0xDFFF))
                return fail();
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                // A high surrogate counts only with the low one after it.
                std::uint32_t low = 0;
                if (m_end - m_position < 2 || m_position[0] != '\\' || m_position[1] != 'u')
                    return fail();
                m_position += 2;
                if (!read_unit(low) || low < 0xDC00 || low > 0xDFFF)
                    return fail();
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            if (decoded)
                base::append_utf8(m_scratch, unit);
            continue;
        }
        // Any byte left here is 0x80 or above. An invalid sequence refuses the document; a valid
        // one is copied when needed and skipped by its decoded length.
        auto const sequence = base::decode_utf8(std::string_view(m_position, m_end), 0);
        if (!sequence.valid)
            return fail();
        std::size_t const length = sequence.length;
        if (escaped && decoded)
            m_scratch.append(m_position, length);
        m_position += length;
    }
    // A string without escapes costs no copy: the view points into the input between the quotes.
    if (decoded)
        *decoded = escaped ? std::string_view(m_scratch) : std::string_view(start, m_position);
    ++m_position;
    return true;
}

// At a minus sign or digit. Checks the number's grammar and gives its value
// when it is a non-negative integer that fits in 64 bits.
bool Reader::scan_number(std::optional<std::uint64_t>* as_unsigned)
{
    // The grammar is an optional minus, then a single 0 or a run of digits, then an optional
    // fraction and exponent. After a leading 0 the number ends, so in 01 the '1' is left for the
    // caller's next step to reject.
    bool const negative = *m_position == '-';
    if (negative)
        ++m_position;
    if (m_position == m_end || !is_digit(*m_position))
        return fail();
    std::uint64_t value = 0;
    bool fits = true;
    if (*m_position == '0') {
        ++m_position;
    } else {
        constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
        while (m_position != m_end && is_digit(*m_position)) {
            auto const digit = static_cast<std::uint64_t>(*m_position - '0');
            // This checks value * 10 + digit <= limit without overflowing. With value
            // 1844674407370955161, digit 5 still fits (it gives the maximum) and digit 6 does not.
            // Later digits are still consumed, so the grammar check continues.
            if (value > (limit - digit) / 10)
                fits = false;
            else
                value = value * 10 + digit;
            ++m_position;
        }
    }
    bool integer = true;
    if (m_position != m_end && *m_position == '.') {
        integer = false;
        ++m_position;
        if (m_position == m_end || !is_digit(*m_position))
            return fail();
        while (m_position != m_end && is_digit(*m_position))
            ++m_position;
    }
    if (m_position != m_end && (*m_position == 'e' || *m_position == 'E')) {
        integer = false;
        ++m_position;
        if (m_position != m_end && (*m_position == '+' || *m_position == '-'))
            ++m_position;
        // The exponent sign is optional, but a digit must follow, so 1e and 1e+ fail.
        if (m_position == m_end || !is_digit(*m_position))
            return fail();
        while (m_position != m_end && is_digit(*m_position))
            ++m_position;
    }
    // A value is given only for a plain integer that fit and is not negative, except that -0
    // yields 0. The numbers 1.0, 1e2, -1 and 18446744073709551616 are all valid but give no value.
    if (as_unsigned) {
        if (integer && fits && (!negative || value == 0))
            *as_unsigned = value;
        else
            as_unsigned->reset();
    }
    return true;
}

// Compares byte for byte and does not look at the byte after the word, so in truex the x is left
// for whatever is read next.
bool Reader::scan_literal(std::string_view word)
{
    if (static_cast<std::size_t>(m_end - m_position) < word.size() || !std::equal(word.begin(), word.end(), m_position))
        return fail();
    m_position += word.size();
    return true;
}

bool Reader::read_null() { return peek() == ValueKind::Null ? scan_literal("null") : fail(); }

bool Reader::read_bool(bool& out)
{
    if (peek() != ValueKind::Bool)
        return fail();
    // peek() has already skipped whitespace and seen 't' or 'f', so m_position points at that
    // byte.
    out = *m_position == 't';
    return scan_literal(out ? "true" : "false");
}

bool Reader::read_string(std::string_view& out) { return peek() == ValueKind::String ? scan_string(&out) : fail(); }

// scan_number checks only the grammar. A well-formed number that is fractional, negative or too
// large is refused here.
bool Reader::read_u64(std::uint64_t& out)
{
    if (peek() != ValueKind::Number)
        return fail();
    std::optional<std::uint64_t> value;
    if (!scan_number(&value) || !value)
        return fail();
    out = *value;
    return true;
}

bool Reader::read_byte_array(std::span<std::uint8_t> out)
{
    if (!begin_array())
        return false;
    // The rule is one to three digits right after the comma and right before
    // the next comma or the bracket. This loop takes those; at anything else
    // (whitespace, a minus sign, a fraction, more digits) the general one
    // below goes on from the element where this one stopped. Locals, because
    // the byte stores may alias the members.
    std::size_t i = 0;
    char const* at = m_position;
    char const* const end = m_end;
    // Fast path example: [12,255,0] into three bytes is taken entirely here, leaving m_position at
    // ']'. For [12, 7], the space stops the second element, `at` returns to its comma, and the
    // general loop resumes at i = 1.
    for (; i < out.size(); ++i) {
        char const* const element = at;
        if (i > 0 && (at == end || *at++ != ','))
            break;
        std::uint32_t value = 0;
        int digits = 0;
        // A leading 0 is a one-digit element, so in 01 the '1' makes it fall back, and the general
        // loop then fails where it expects ',' or ']'.
        if (at != end && *at == '0') {
            ++at;
            digits = 1;
        } else {
            while (digits < 3 && at != end && is_digit(*at)) {
                value = value * 10 + static_cast<std::uint32_t>(*at++ - '0');
                ++digits;
            }
        }
        // Falls back when no digit came, or the digits are not directly followed by ',' or ']': a
        // fourth digit, a space, '.', 'e' or '-'. `at` returns to this element's start, before its
        // comma.
        if (digits == 0 || at == end || (*at != ',' && *at != ']')) {
            at = element;
            break;
        }
        // Three digits can reach 999, so values from 256 to 999 are refused here at once.
        if (value > 255) {
            m_position = at;
            return fail();
        }
        out[i] = static_cast<std::uint8_t>(value);
    }
    m_position = at;
    for (; i < out.size(); ++i) {
        skip_whitespace();
        if (i > 0) {
            if (m_position == m_end || *m_position != ',')
                return fail();
            ++m_position;
        }
        std::uint64_t value = 0;
        if (!read_u64(value))
            return false;
        if (value > 255)
            return fail();
        out[i] = static_cast<std::uint8_t>(value);
    }
    // Exactly out.size() elements are required: an extra one leaves ',' here instead of ']', and a
    // missing one fails at the comma check. The close does what next_item does at a bracket.
    skip_whitespace();
    if (m_position == m_end || *m_position != ']')
        return fail();
    ++m_position;
    --m_depth;
    m_at_first_item = false;
    return true;
}

// Walks a value of any shape without recursion. The first half of the loop starts a value, and the
// second closes finished containers until a comma leads to the next value.
bool Reader::skip_value()
{
    // Containers opened here, innermost last: true for an object. Their
    // depth adds to the levels already open in this reader.
    std::bitset<max_depth> is_object;
    std::size_t depth = 0;
    while (true) {
        // A value starts here.
        switch (peek()) {
        case ValueKind::Object:
        case ValueKind::Array: {
            bool const object = *m_position == '{';
            ++m_position;
            // Refused when this container would exceed max_depth, counting the levels already open
            // in the reader. This also keeps `depth` below max_depth, so the bitset index stays in
            // range.
            if (m_depth + depth >= max_depth)
                return fail();
            is_object[depth++] = object;
            skip_whitespace();
            // An empty container closes at once and counts as a finished value.
            if (m_position != m_end && *m_position == (object ? '}' : ']')) {
                ++m_position;
                --depth;
                break;
            }
            // A non-empty object must start with a key and ':'; the next pass reads the value
            // after it.
            if (object && !scan_key())
                return false;
            continue;
        }
        case ValueKind::String:
            if (!scan_string(nullptr))
                return false;
            break;
        case ValueKind::Number:
            if (!scan_number(nullptr))
                return false;
            break;
        case ValueKind::Bool:
            if (!scan_literal(*m_position == 't' ? "true" : "false"))
                return false;
            break;
        case ValueKind::Null:
            if (!scan_literal("null"))
                return false;
            break;
        case ValueKind::Invalid:
            return fail();
        }
        // A value ended: close containers until one continues with a comma.
        while (true) {
            if (depth == 0)
                return true;
            bool const object = is_object[depth - 1];
            skip_whitespace();
            if (m_position == m_end)
                return fail();
            char const c = *m_position++;
            if (c == (object ? '}' : ']')) {
                --depth;
                continue;
            }
            // Anything but a comma or the matching close is refused, so [1} and a missing comma
            // fail here.
            if (c != ',')
                return fail();
            // After a comma inside an object the next key is read first. A trailing comma leaves
            // peek() facing a close bracket, which is Invalid.
            if (object && !scan_key())
                return false;
            break;
        }
    }
}

// Validates with skip_value first, so `out` is untouched on failure. It then copies the consumed
// bytes again, dropping whitespace outside strings: { "a" : [1, 2] } appends {"a":[1,2]}.
bool Reader::copy_compact(std::string& out)
{
    skip_whitespace();
    char const* const start = m_position;
    if (!skip_value())
        return false;
    // The value is well-formed, so a quote outside a string opens one and an
    // unescaped quote inside closes it.
    bool in_string = false;
    for (char const* at = start; at != m_position; ++at) {
        char const c = *at;
        if (in_string) {
            out.push_back(c);
            // The byte after a backslash is copied without inspection, so an escaped quote does
            // not end the string.
            if (c == '\\') {
                out.push_back(*++at);
            } else if (c == '"') {
                in_string = false;
            }
        } else if (!is_whitespace(c)) {
            out.push_back(c);
            in_string = c == '"';
        }
    }
    return true;
}

// Keeps only the first failure's offset, member and reason; later calls just return false. The
// reason is stored as a view, so its text must outlive the reader.
bool Reader::fail_because(std::string_view reason)
{
    if (!m_failed)
        m_failure = { offset(), m_member, reason };
    m_failed = true;
    return false;
}

// Empty while ok(). A given reason replaces the byte offset, and the member, when set, is added in
// parentheses.
std::string Reader::failure() const
{
    if (!m_failed)
        return {};
    std::string text;
    if (!m_failure.reason.empty())
        text = m_failure.reason;
    else
        text = "refused at byte " + std::to_string(m_failure.offset);
    if (!m_failure.member.empty())
        text += " (in \"" + std::string(m_failure.member) + "\")";
    return text;
}

bool Reader::finish()
{
    skip_whitespace();
    return !m_failed && m_position == m_end;
}

// Opens the object at once. When the next value is not an object the reader has failed, and next()
// returns nothing.
ObjectFields::ObjectFields(Reader& reader, std::span<std::string_view const> names)
    : m_reader(reader)
    , m_names(names)
    , m_open(reader.begin_object())
{
}

// Skips unknown members, checking them with skip_value, until a listed name appears. It then marks
// that name seen and names it in the reader for failure messages. After the object closes or an
// error occurs it stays closed. Keys are matched by linear search over the names.
std::optional<std::size_t> ObjectFields::next()
{
    if (!m_open)
        return std::nullopt;
    std::string_view key;
    while (m_reader.next_member(key)) {
        auto const it = std::find(m_names.begin(), m_names.end(), key);
        if (it == m_names.end()) {
            if (!m_reader.skip_value())
                break;
            continue;
        }
        auto const field = static_cast<std::size_t>(it - m_names.begin());
        // A repeated known field is named in the failure before the reader is refused.
        if (seen(field)) {
            m_reader.enter_member(*it);
            m_reader.fail_because("a field given twice");
            break;
        }
        m_seen |= std::uint64_t { 1 } << field;
        m_reader.enter_member(*it);
        return field;
    }
    m_open = false;
    return std::nullopt;
}

// Meant for after next() has returned nothing; while the object is still open this returns false.
// The first missing field, in the order given in `required`, is named in the failure.
bool ObjectFields::complete(std::initializer_list<std::size_t> required) const
{
    if (!m_reader.ok() || m_open)
        return false;
    auto const missing
        = std::find_if(required.begin(), required.end(), [&](std::size_t field) { return !seen(field); });
    if (missing == required.end())
        return true;
    m_reader.enter_member(m_names[*missing]);
    return m_reader.fail_because("a required field is missing");
}

// Empty text fails in peek(), and anything but whitespace after the value fails in finish().
bool is_well_formed(std::string_view text)
{
    Reader reader(text);
    return reader.skip_value() && reader.finish();
}

}
