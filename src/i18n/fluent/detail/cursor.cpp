/*
 * Parses over a copy of the source in which each "\r\n" becomes "\n". It records where every
 * dropped return was, so source_slice can map positions back to the text as written. peek_
 * functions look ahead without moving. skip_ and take_ functions move the cursor. at() yields '\0'
 * past the end, so scans stop without separate bounds checks. After an error,
 * skip_to_next_entry_start resumes at a likely entry. line_and_column reuses its last answer,
 * which is cheap when positions rise.
 */
#include "i18n/fluent/detail/cursor.h"

#include "base/hex.h"
#include "base/utf8.h"

#include <algorithm>

namespace files::i18n::fluent::detail {

namespace {

    // A letter can start a message, "-" a term and "#" a comment.
    bool is_entry_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '#'; }

}

Cursor::Cursor(std::string_view source)
{
    m_text.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        // Only a return directly before a line feed is dropped; a lone "\r" stays in the text. The
        // recorded value is the m_text position of the "\n" that lost its return.
        if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') {
            m_dropped_returns.push_back(m_text.size());
            continue;
        }
        m_text += source[i];
    }
    // With nothing dropped, both texts are identical and source_slice reads m_text directly.
    if (!m_dropped_returns.empty())
        m_source = source;
}

std::string_view Cursor::slice(std::size_t begin, std::size_t end) const
{
    return std::string_view(m_text).substr(begin, end - begin);
}

std::size_t Cursor::source_position(std::size_t position) const
{
    // This counts the returns dropped before `position`. For "a\r\nb" the dropped list is {1}.
    // Position 1 (the "\n") maps to 1, the "\r". Position 2 ("b") maps to 3. So source_slice(0, 2)
    // is "a\r\n".
    auto const before = std::lower_bound(m_dropped_returns.begin(), m_dropped_returns.end(), position);
    return position + static_cast<std::size_t>(before - m_dropped_returns.begin());
}

std::string_view Cursor::source_slice(std::size_t begin, std::size_t end) const
{
    if (m_dropped_returns.empty())
        return slice(begin, end);
    std::size_t const from = source_position(begin);
    return std::string_view(m_source).substr(from, source_position(end) - from);
}

std::size_t Cursor::peek_blank_inline(std::size_t from) const
{
    // Only spaces count as inline blank; a tab stops the scan.
    while (at(from) == ' ')
        ++from;
    return from;
}

std::size_t Cursor::peek_blank(std::size_t from) const
{
    while (at(from) == ' ' || at(from) == '\n')
        ++from;
    return from;
}

BlankBlock Cursor::peek_blank_block(std::size_t from) const
{
    BlankBlock block { from, 0 };
    while (true) {
        std::size_t const after_spaces = peek_blank_inline(block.position);
        // A line made only of spaces is consumed whole, newline included. For "  \n\n  x" from 0,
        // the result is position 4 with 2 line ends. The spaces before "x" stay, so the next
        // line's indentation can still be measured.
        if (at(after_spaces) == '\n' && after_spaces < m_text.size()) {
            block.position = after_spaces + 1;
            ++block.line_ends;
            continue;
        }
        // At the end of the text, trailing spaces with no newline are consumed too.
        if (after_spaces >= m_text.size())
            block.position = after_spaces;
        return block;
    }
}

std::size_t Cursor::skip_blank_inline()
{
    std::size_t const start = m_position;
    // Returns how many spaces were skipped.
    m_position = peek_blank_inline(m_position);
    return m_position - start;
}

void Cursor::skip_blank() { m_position = peek_blank(m_position); }

std::size_t Cursor::skip_blank_block()
{
    auto const block = peek_blank_block(m_position);
    m_position = block.position;
    return block.line_ends;
}

std::string_view Cursor::take_line()
{
    std::size_t const start = m_position;
    // The cursor stops on the "\n", which take_line leaves for the caller to consume.
    while (!at_end() && current() != '\n')
        ++m_position;
    return slice(start, m_position);
}

std::string_view Cursor::take_text()
{
    std::size_t const start = m_position;
    while (!at_end() && current() != '\n' && current() != '{' && current() != '}')
        ++m_position;
    return slice(start, m_position);
}

Parsed<std::string> Cursor::take_escape()
{
    // `start` stays on the backslash, so errors point at the whole escape.
    std::size_t const start = m_position;
    ++m_position;
    char const kind = current();
    if (kind == '\\' || kind == '"') {
        ++m_position;
        return std::string(1, kind);
    }
    if (kind != 'u' && kind != 'U')
        return std::unexpected(ParseError { start, "Unknown escape sequence: \\" + std::string(1, kind) });
    ++m_position;
    int const length = kind == 'u' ? 4 : 6;
    char32_t code_point = 0;
    for (int i = 0; i < length; ++i) {
        int const digit = base::hex_value(current());
        if (digit < 0) {
            return std::unexpected(
                ParseError { start, "Invalid Unicode escape sequence: " + std::string(slice(start, m_position + 1)) });
        }
        code_point = code_point * 16 + static_cast<char32_t>(digit);
        ++m_position;
    }
    std::string out;
    base::append_utf8(out, code_point);
    return out;
}

bool Cursor::next_line_is_comment(int hashes) const
{
    // The cursor must be on a line end that is not the end of the text.
    if (current() != '\n' || at_end())
        return false;
    std::size_t position = m_position + 1;
    for (int i = 0; i < hashes; ++i, ++position) {
        if (at(position) != '#')
            return false;
    }
    char const after = at(position);
    // Exactly `hashes` signs are needed. With hashes = 2, "###" fails because the third character
    // is '#'.
    return after == ' ' || after == '\n' || position >= m_text.size();
}

void Cursor::skip_to_next_entry_start(std::size_t junk_start)
{
    // When the junk spans lines, the cursor backs up to the last line end at or before it. The
    // loop then examines the line the cursor is on as a possible entry start instead of skipping
    // past it.
    std::size_t const last_line_end = m_text.rfind('\n', m_position);
    if (last_line_end != std::string::npos && junk_start < last_line_end)
        m_position = last_line_end;
    while (!at_end()) {
        if (current() != '\n') {
            ++m_position;
            continue;
        }
        ++m_position;
        // The loop stops on the first character of a line starting with a letter, "-" or "#".
        // Blank and indented lines stay part of the junk.
        if (is_entry_start(current()))
            break;
    }
}

std::pair<std::size_t, std::size_t> Cursor::line_and_column(std::size_t position) const
{
    // A position past the end is reported as the end of the text.
    position = std::min(position, m_text.size());
    // Errors come in text order, so counting goes on from the last answer.
    if (position < m_last_line_position.position)
        m_last_line_position = LinePosition {};
    auto& counted = m_last_line_position;
    for (; counted.position < position; ++counted.position) {
        unsigned char const c = static_cast<unsigned char>(m_text[counted.position]);
        if (c == '\n') {
            ++counted.line;
            counted.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++counted.column;
        }
    }
    return { counted.line, counted.column };
}

}
