/*
 * Cuts a fully built resource list down to one window and serves it a range at a time.
 * built_resource_window clamps the requested range with resource_span, moves only those resources
 * into a BuiltResourceWindow, and records the whole list's length and the window's start.
 */
#include "ui/resource_window.h"

#include <algorithm>
#include <iterator>

namespace ui {

namespace {

    class BuiltResourceWindow final : public ResourceWindow {
    public:
        BuiltResourceWindow(std::vector<Resource> resources, std::size_t total, std::size_t offset)
            : m_resources(std::move(resources))
            , m_total(total)
            , m_offset(offset)
        {
        }

        std::size_t total() const override { return m_total; }
        std::size_t offset() const override { return m_offset; }
        std::size_t size() const override { return m_resources.size(); }

        std::vector<Resource> build(std::size_t at, std::size_t limit) const override
        {
            // The span is taken over the kept resources, so `at` counts from the window's start,
            // not from the start of the whole list.
            auto span = resource_span(m_resources.size(), at, limit);
            return { m_resources.begin() + static_cast<std::ptrdiff_t>(span.begin),
                m_resources.begin() + static_cast<std::ptrdiff_t>(span.end) };
        }

    private:
        std::vector<Resource> m_resources;
        std::size_t m_total;
        std::size_t m_offset;
    };

}

ResourceSpan resource_span(std::size_t total, std::size_t offset, std::size_t limit)
{
    // Clamping begin first keeps total - begin from wrapping: total 10, offset 12, limit 5 gives
    // begin 10, end 10, an empty span.
    std::size_t const begin = std::min(offset, total);
    return { begin, begin + std::min(limit, total - begin) };
}

std::unique_ptr<ResourceWindow> built_resource_window(std::vector<Resource> all, std::size_t offset, std::size_t limit)
{
    auto const span = resource_span(all.size(), offset, limit);
    std::size_t const total = all.size();
    std::vector<Resource> kept { std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(span.begin)),
        std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(span.end)) };
    return std::make_unique<BuiltResourceWindow>(std::move(kept), total, span.begin);
}

}
