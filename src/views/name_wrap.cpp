#include "views/name_wrap.h"

namespace files::views {

namespace {

    // Byte offsets of each character's start, plus the end; continuation
    // bytes never start one, so malformed text still splits safely.
    std::vector<std::size_t> boundaries(std::string_view text)
    {
        std::vector<std::size_t> starts;
        starts.reserve(text.size() + 1);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                starts.push_back(i);
        }
        starts.push_back(text.size());
        return starts;
    }

    // A line may end after a word: before character `index` of `text`.
    bool ends_word(std::string_view text, std::vector<std::size_t> const& starts, std::size_t index)
    {
        char const previous = text[starts[index - 1]];
        return previous == ' ' || previous == '-' || previous == '_';
    }

    // Failing that, a line may end before a dot, which keeps the extension
    // whole.
    bool starts_extension(std::string_view text, std::vector<std::size_t> const& starts, std::size_t index)
    {
        return text[starts[index]] == '.' && text[starts[index - 1]] != '.';
    }

    std::string_view trimmed_end(std::string_view line)
    {
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        return line;
    }

}

std::vector<std::string> wrap_name(
    std::string_view name, double max_width, std::size_t max_lines, MeasureText const& measure)
{
    std::vector<std::string> lines;
    if (name.empty() || max_width <= 0 || max_lines == 0)
        return lines;
    auto const starts = boundaries(name);
    std::size_t const count = starts.size() - 1;
    std::size_t first = 0;
    while (first < count) {
        std::string_view rest = name.substr(starts[first]);
        if (lines.size() + 1 == max_lines || measure(rest) <= max_width) {
            lines.push_back(middle_ellipsis(trimmed_end(rest), max_width, measure));
            break;
        }
        // The most characters from `first` that fit, at least one so the
        // loop always moves on.
        std::size_t low = first + 1;
        std::size_t high = count;
        while (low < high) {
            std::size_t const mid = low + (high - low + 1) / 2;
            if (measure(name.substr(starts[first], starts[mid] - starts[first])) <= max_width)
                low = mid;
            else
                high = mid - 1;
        }
        std::size_t end = low;
        bool found = false;
        for (auto may_break : { ends_word, starts_extension }) {
            for (std::size_t candidate = low; candidate > first + 1 && !found; --candidate) {
                if (may_break(name, starts, candidate)) {
                    end = candidate;
                    found = true;
                }
            }
        }
        lines.emplace_back(trimmed_end(name.substr(starts[first], starts[end] - starts[first])));
        first = end;
        while (first < count && name[starts[first]] == ' ')
            ++first;
    }
    return lines;
}

}
