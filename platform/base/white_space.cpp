/*
 * Recognises Unicode white space and trims it from both ends of UTF-8 text. Trimming decodes
 * forward from the start, and goes backward from the end through previous_start.
 */
#include "base/white_space.h"

#include "base/utf8.h"

namespace base {

namespace {

    // The start of the well-formed sequence that ends at `end`, or `end` when
    // none does.
    std::size_t previous_start(std::string_view text, std::size_t end)
    {
        // Tries the nearest start first. A candidate counts only if its sequence ends exactly at
        // end, so a continuation byte is never taken alone.
        for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
            auto const sequence = decode_utf8(text, end - back);
            if (sequence.valid && sequence.length == back)
                return end - back;
        }
        return end;
    }

}

bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto const sequence = decode_utf8(text, begin);
        if (!sequence.valid || !is_white_space(sequence.code_point))
            break;
        begin += sequence.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        auto const start = previous_start(text, end);
        // start == end means the bytes before end are ill-formed, and trimming stops there just as
        // it does at a non-space.
        if (start == end || !is_white_space(decode_utf8(text, start).code_point))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}
