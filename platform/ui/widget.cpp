#include "ui/widget.h"

#include <algorithm>
#include <iterator>

namespace ui {

std::optional<Clock::time_point> earliest(std::optional<Clock::time_point> a, std::optional<Clock::time_point> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

std::vector<Resource> Widget::resource_range(std::size_t offset, std::size_t limit) const
{
    auto all = resources();
    if (offset >= all.size())
        return {};
    auto first = all.begin() + static_cast<std::ptrdiff_t>(offset);
    auto last = first + static_cast<std::ptrdiff_t>(std::min(limit, all.size() - offset));
    return { std::make_move_iterator(first), std::make_move_iterator(last) };
}

}
