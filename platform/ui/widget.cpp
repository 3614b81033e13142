/*
 * Merges optional wake deadlines and gives widgets a default resource window built from their full
 * resource list.
 */
#include "ui/widget.h"

#include <algorithm>

namespace ui {

// Merges two optional wake deadlines, returning the earlier one or whichever is present.
std::optional<Clock::time_point> earliest(std::optional<Clock::time_point> a, std::optional<Clock::time_point> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

std::unique_ptr<ResourceWindow> Widget::resource_window(std::size_t offset, std::size_t limit) const
{
    return built_resource_window(resources(), offset, limit);
}

}
