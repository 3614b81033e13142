#pragma once

// The places as the desktop's search lists them: one `files.place`
// resource per place, with an "open" action that navigates there.

#include "favorites/places.h"
#include "ui/actions.h"
#include "ui/search_provider.h"

#include <mutex>
#include <vector>

namespace files::places_sidebar {

inline constexpr char const* place_resource_kind = "files.place";

// In the order given (favourites, then system places); each labelled in the
// process locale, addressed by its path, and opened through `files.open`
// with the address as its JSON string payload.
std::vector<ui::Resource> place_resources(std::vector<favorites::Place> const& places);

// The places section of the desktop's search, titled `files-a11y-places`:
// one result per place, titled with its label, detailed with its path, found
// by either, pointing at the place's "open" action.
class PlacesSearchProvider final : public ui::SearchProvider {
public:
    PlacesSearchProvider();

    // Replaces every result with those of `places`.
    void refill(std::vector<favorites::Place> const& places);

    std::string id() const override { return "places"; }
    std::string title() const override { return m_title; }
    ui::SearchCatalog const& catalog() const override { return m_catalog; }
    // The place's resource, for "open" only.
    std::optional<ui::Resource> activate(std::string_view result_id, std::string_view operation) const override;

private:
    std::string m_title;
    ui::SearchCatalog m_catalog;
    mutable std::mutex m_mutex;
    std::vector<ui::Resource> m_resources;
};

}
