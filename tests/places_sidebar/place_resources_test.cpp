/*
 * Checks how places become command resources and search results. place_resources yields one
 * "files.place" resource per place, addressed by place_address of its path and offering a single
 * "open" action. PlacesSearchProvider indexes the places given to refill, matches queries against
 * a place's label or path, and resolves activations back to those resources. Message labels are
 * resolved through i18n::translate.
 */
#include "command/resource_address.h"
#include "i18n/translate.h"
#include "places_sidebar/place_resources.h"

#include <gtest/gtest.h>

namespace {

using namespace files::favorites;

TEST(PlaceResources, OnePlaceResourceWithAnOpenActionEach)
{
    // One literal label and one message label, so that both kinds get resolved.
    std::vector<Place> const places {
        { Label::literal("Projects"), "/srv/Projects", PlaceKind::Folder, PlaceSection::Favourites },
        { Label::message("files-place-root"), "/", PlaceKind::Root, PlaceSection::System },
    };
    auto resources = files::places_sidebar::place_resources(places);
    ASSERT_EQ(resources.size(), 2u);

    auto const& projects = resources[0];
    EXPECT_EQ(projects.kind(), "files.place");
    EXPECT_EQ(projects.address(), files::command::place_address("/srv/Projects"));
    EXPECT_EQ(projects.label(), "Projects");
    ASSERT_EQ(projects.actions().size(), 1u);
    auto const* open = projects.find_action("open");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->label(), "Open");
    EXPECT_EQ(open->action_id(), "files.open");
    // The payload is the address written as a JSON string, in double quotes.
    EXPECT_EQ(open->payload(), "\"" + projects.address() + "\"");
    EXPECT_EQ(open->kind(), ui::InvocationKind::Navigation);

    EXPECT_EQ(resources[1].label(), files::i18n::translate("files-place-root"));
    // Different paths give different addresses.
    EXPECT_NE(resources[1].address(), projects.address());
}

TEST(PlaceResources, SearchFindsPlacesByLabelOrPathAndOpensThem)
{
    std::vector<Place> const places {
        { Label::literal("Projects"), "/srv/Projects", PlaceKind::Folder, PlaceSection::Favourites },
        { Label::literal("Ablage"), "/srv/Größen", PlaceKind::Folder, PlaceSection::Favourites },
        { Label::message("files-place-root"), "/", PlaceKind::Root, PlaceSection::System },
    };
    files::places_sidebar::PlacesSearchProvider provider;
    // refill fills the index that stats counts and search reads.
    provider.refill(places);
    EXPECT_EQ(provider.title(), files::i18n::translate("files-a11y-places"));
    EXPECT_EQ(provider.stats().entries, 3u);

    // Matching ignores case, so "proj" finds "Projects".
    auto found = provider.search("proj");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title, "Projects");
    EXPECT_EQ(found[0].subtitle, "/srv/Projects");
    EXPECT_EQ(found[0].action(), (ui::ActionAddress { files::command::place_address("/srv/Projects"), "open" }));
    // Found by its path too, without its accents.
    auto by_path = provider.search("grossen");
    ASSERT_EQ(by_path.size(), 1u);
    EXPECT_EQ(by_path[0].title, "Ablage");

    // Activating names the place's resource, whose "open" action opens it.
    auto resource = provider.activate(found[0].id, "open");
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->address(), found[0].id);
    ASSERT_NE(resource->find_action("open"), nullptr);
    EXPECT_EQ(resource->find_action("open")->action_id(), "files.open");
    // Only an action the resource has can be activated, and only for an id that the last refill
    // indexed.
    EXPECT_FALSE(provider.activate(found[0].id, "reveal"));
    EXPECT_FALSE(provider.activate("files.place:unknown", "open"));

    // A refill drops the places that are gone.
    provider.refill({ places[0] });
    EXPECT_TRUE(provider.search("ablage").empty());
    EXPECT_FALSE(provider.activate(by_path[0].id, "open"));
}

}
