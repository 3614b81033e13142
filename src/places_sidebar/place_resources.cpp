/*
 * Publishes the sidebar's places to the desktop search. Each place becomes a ui::Resource with an
 * "open" action, and PlacesSearchProvider keeps those resources alongside a search catalog built
 * from them. refill rebuilds both under the mutex, and activate looks a result's id up among the
 * stored resource addresses.
 */
#include "places_sidebar/place_resources.h"

#include "command/resource_address.h"
#include "i18n/translate.h"
#include "places_sidebar/places_sidebar.h"
#include "ui/icons.h"

#include <nlohmann/json.hpp>

namespace files::places_sidebar {

std::vector<ui::Resource> place_resources(std::vector<favorites::Place> const& places)
{
    std::vector<ui::Resource> resources;
    resources.reserve(places.size());
    for (auto const& place : places) {
        auto address = command::place_address(place.path);
        auto open = ui::ActionSpec("open", "Open", "files.open")
                        .with_payload(nlohmann::json(address).dump())
                        .execution(ui::InvocationKind::Navigation);
        resources.push_back(ui::Resource(place_resource_kind, address, resolve_label(place.label)).with_action(open));
    }
    return resources;
}

PlacesSearchProvider::PlacesSearchProvider()
    : m_title(i18n::translate("files-a11y-places"))
{
}

void PlacesSearchProvider::refill(std::vector<favorites::Place> const& places)
{
    // The resources are built before the lock is taken; the index loop relies on place_resources
    // returning exactly one resource per place, in the same order.
    auto resources = place_resources(places);
    std::scoped_lock lock(m_mutex);
    m_catalog.clear();
    for (std::size_t i = 0; i < places.size(); ++i) {
        auto const& resource = resources[i];
        auto path = places[i].path.string();
        m_catalog.upsert(ui::SearchResult { resource.address(), resource.label(), path,
            std::string(ui::icon_name(ui::Icon::Folder)), "open", resource.label() + '\x1f' + path });
    }
    m_resources = std::move(resources);
}

std::optional<ui::Resource> PlacesSearchProvider::activate(std::string_view result_id, std::string_view operation) const
{
    if (operation != "open")
        return std::nullopt;
    std::scoped_lock lock(m_mutex);
    // A linear search by address; the match is returned as a copy.
    for (auto const& resource : m_resources)
        if (resource.address() == result_id)
            return resource;
    return std::nullopt;
}

}
