#pragma once

// A window on a widget's list of resources, taken at one moment and built
// later, a range at a time. The automation endpoint writes a long list
// across several turns of the loop: the window holds what it needs to build
// its resources, so the list an answer shows does not change while the
// application goes on (a folder re-read, an entry renamed), and only the
// resources being written exist at any time.

#include "ui/actions.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace ui {

class ResourceWindow {
public:
    virtual ~ResourceWindow() = default;
    // The length of the widget's whole list when the window was taken.
    virtual std::size_t total() const = 0;
    // Where the window starts in the whole list (at most total()).
    virtual std::size_t offset() const = 0;
    // How many resources the window holds.
    virtual std::size_t size() const = 0;
    // Builds `limit` of the window's resources from its `at`-th on (fewer
    // past its end).
    virtual std::vector<Resource> build(std::size_t at, std::size_t limit) const = 0;
};

// A window on a list that is already built: `limit` resources of `all` from
// `offset` on, clamped to the list.
std::unique_ptr<ResourceWindow> built_resource_window(std::vector<Resource> all, std::size_t offset, std::size_t limit);

// The part [begin, end) of a list of `total` that `limit` from `offset` on
// covers, clamped to the list.
struct ResourceSpan {
    std::size_t begin { 0 };
    std::size_t end { 0 };
};
ResourceSpan resource_span(std::size_t total, std::size_t offset, std::size_t limit);

}
