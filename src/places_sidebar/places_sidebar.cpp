/*
 * Implements the places sidebar widget. It holds the favourites and system places, lays out their
 * rows, and tracks hover, keyboard focus, drag and the current location. It queues navigation and
 * context-menu messages, which its owner collects with take_messages. The layout calls store
 * bounds and scale, then refresh_geometry recomputes the rows and clamps the row-index state to
 * the new row count. Rows are numbered favourites first, then system places.
 */
#include "places_sidebar/places_sidebar.h"

#include "base/path_compare.h"
#include "favorites/path_text.h"
#include "i18n/translate.h"

#include <algorithm>
#include <utility>

namespace files::places_sidebar {

using favorites::Place;
using favorites::PlaceKind;

std::string resolve_label(favorites::Label const& label)
{
    // Message labels are catalogue keys and get translated; literal labels, and any other source
    // value, are returned as given.
    switch (label.source) {
    case favorites::Label::Source::Message:
        return i18n::translate(label.text);
    case favorites::Label::Source::Literal:
        return label.text;
    }
    return label.text;
}

ui::Icon place_icon(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::Home:
        return ui::Icon::Home;
    case PlaceKind::Documents:
        return ui::Icon::Documents;
    case PlaceKind::Downloads:
        return ui::Icon::Downloads;
    case PlaceKind::Pictures:
        return ui::Icon::Pictures;
    case PlaceKind::Music:
        return ui::Icon::Music;
    case PlaceKind::Videos:
        return ui::Icon::Videos;
    case PlaceKind::Workspace:
        return ui::Icon::Workspace;
    case PlaceKind::Root:
        return ui::Icon::Root;
    case PlaceKind::Trash:
        return ui::Icon::Trash;
    case PlaceKind::Remote:
        return ui::Icon::Remote;
    case PlaceKind::Folder:
        return ui::Icon::Folder;
    }
    // Any kind not listed above falls back to the folder icon.
    return ui::Icon::Folder;
}

PlacesSidebar::PlacesSidebar(std::vector<favorites::Favourite> const& favourites, std::vector<Place> system_places)
    : m_favourites(favourites)
    , m_system(std::move(system_places))
{
}

void PlacesSidebar::set_current_location(std::filesystem::path path)
{
    // An unchanged location returns early, so navigating to the same path again causes no redraw;
    // the check uses exact path equality.
    if (m_current && *m_current == path)
        return;
    m_current = std::move(path);
    set_needs_redraw();
}

// Hands over the queued messages and leaves the queue empty, so each message is delivered once.
std::vector<SidebarMessage> PlacesSidebar::take_messages() { return std::exchange(m_messages, {}); }

std::vector<Place> PlacesSidebar::places() const { return favorites::sidebar_places(m_favourites, m_system); }

ui::Size PlacesSidebar::measure(ui::Size available, ui::LayoutContext&)
{
    // The width is capped at 240 units, and the full available height is taken.
    return { std::min(available.width, 240.0), available.height };
}

void PlacesSidebar::build_layout(ui::Rect bounds, ui::LayoutContext& context)
{
    m_bounds = bounds;
    // A non-positive text scale falls back to 1; apply_layout keeps whatever scale the last
    // build_layout set.
    m_scale = context.frame.text_scale > 0 ? context.frame.text_scale : 1;
    refresh_geometry();
}

void PlacesSidebar::apply_layout(ui::Rect bounds)
{
    m_bounds = bounds;
    refresh_geometry();
}

void PlacesSidebar::refresh_geometry()
{
    m_geometry = sidebar_geometry(m_bounds, m_favourites.size(), m_system.size(), m_scale);
    auto count = m_geometry.rows.size();
    // After the rows change, the stored indices may point past the last row. Hover is dropped,
    // focus moves to the last row (focus 7 with 5 rows becomes 4, and with no rows it is cleared),
    // and a drag whose source is no longer a favourite row is abandoned.
    if (m_hover && *m_hover >= count)
        m_hover.reset();
    if (m_focus && *m_focus >= count)
        m_focus = count > 0 ? std::optional(count - 1) : std::nullopt;
    if (m_drag && m_drag->from >= m_geometry.favourite_count)
        m_drag.reset(); // the list shrank under the drag
}

bool PlacesSidebar::is_current(std::size_t row) const
{
    if (!m_current)
        return false;
    // Rows below the favourite count are favourites, and later rows index the system places, so
    // row must be below their total. The paths are compared with base::same_path, not with ==.
    auto const& path = row < m_favourites.size() ? m_favourites[row].path : m_system[row - m_favourites.size()].path;
    return base::same_path(path, *m_current);
}

void PlacesSidebar::activate(std::size_t row)
{
    auto all = places();
    // Rows out of range are ignored.
    if (row < all.size())
        m_messages.push_back(NavigateToPlace { all[row].path });
}

void PlacesSidebar::open_menu(std::size_t row)
{
    // Only favourite rows have a context menu; system-place rows do nothing.
    if (row < m_favourites.size())
        m_messages.push_back(FavouriteContextMenu { m_favourites[row].path });
}

void PlacesSidebar::set_focus(bool focused)
{
    ui::Widget::set_focus(focused);
    // On gaining focus with no focused row, focus goes to the row of the current location, or to
    // row 0 when any rows exist; an existing focus is kept.
    if (focused && !m_focus) {
        auto count = m_favourites.size() + m_system.size();
        for (std::size_t row = 0; row < count && !m_focus; ++row) {
            if (is_current(row))
                m_focus = row;
        }
        if (!m_focus && count > 0)
            m_focus = 0;
    }
    set_needs_redraw();
}

}
