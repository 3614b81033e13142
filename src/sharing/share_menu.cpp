/*
 * Builds the sharing entries of a file's menu. Each entry pairs a translated label with the
 * ShareChange it starts, or with nothing for the entry that opens the sharing sheet. share_offers
 * lists person shares first, then links. The loop order over permissions, expiries and uses sets
 * the order of the composer entries. grant_items adds the access heading and one revoke entry per
 * active grant.
 */
#include "sharing/share_menu.h"

#include "i18n/translate.h"

namespace files::sharing {

namespace {

    // These arrays set both the composer counts and their order: 2×4 person composers and 2×3×2
    // link composers.
    constexpr Permission permissions[] = { Permission::View, Permission::Edit };
    constexpr Expiry link_expiries[] = { Expiry::Day, Expiry::Week, Expiry::Month };
    constexpr Expiry person_expiries[] = { Expiry::Day, Expiry::Week, Expiry::Month, Expiry::Never };
    // 10 lies inside 2 to 1000, so link_request accepts these composers.
    constexpr std::uint32_t composer_bounded_uses = 10;

    std::string permission_text(Permission permission)
    {
        // Any permission other than Edit shows the View text.
        return i18n::translate(permission == Permission::Edit ? "files-share-choice-edit" : "files-share-choice-view");
    }

    std::string expiry_text(Expiry expiry)
    {
        switch (expiry) {
        case Expiry::Day:
            return i18n::translate("files-share-choice-day");
        case Expiry::Week:
            return i18n::translate("files-share-choice-week");
        case Expiry::Month:
            return i18n::translate("files-share-choice-month");
        case Expiry::Never:
            return i18n::translate("files-share-choice-never");
        }
        // Reached only with a value outside the four listed expiries, which then shows an empty
        // label.
        return {};
    }

    std::string uses_text(Uses const& uses)
    {
        // Anything that is not bounded reads as one use. The link composers only build OneUse or
        // BoundedUses.
        if (auto const* bounded = std::get_if<BoundedUses>(&uses))
            return i18n::translate_with("files-share-choice-bounded-uses", { { "count", bounded->count } });
        return i18n::translate("files-share-choice-one-use");
    }

}

std::vector<ShareMenuItem> share_offers(collaboration::TrustedIdentities const& people)
{
    std::vector<ShareMenuItem> items;
    std::size_t offered = 0;
    for (auto const& person : people) {
        // People with no certified device are skipped and do not count toward the limit.
        if (person.devices.empty())
            continue;
        // The count is compared before it is incremented. The 17th person with devices sees 16 ==
        // 16, so the loop stops at exactly 16.
        if (offered++ == max_offered_people)
            break;
        items.push_back({ i18n::translate_with("files-share-with", { { "person", person.display_name } }),
            share_with_person(person.root_key, Permission::View, Expiry::Never) });
        for (auto permission : permissions) {
            for (auto expiry : person_expiries) {
                items.push_back(
                    { i18n::translate_with("files-share-composer-named",
                          { { "person", person.display_name }, { "permission", permission_text(permission) },
                              { "expiry", expiry_text(expiry) } }),
                        share_with_person(person.root_key, permission, expiry) });
            }
        }
    }
    // For two offered people the list holds 2×9 + 1 + 12 = 31 items.
    items.push_back({ i18n::translate("files-copy-one-time-link"), OneTimeLink {} });
    for (auto permission : permissions) {
        for (auto expiry : link_expiries) {
            for (Uses uses : { Uses { OneUse {} }, Uses { BoundedUses { composer_bounded_uses } } }) {
                items.push_back({ i18n::translate_with("files-share-composer-link",
                                      { { "permission", permission_text(permission) },
                                          { "expiry", expiry_text(expiry) }, { "uses", uses_text(uses) } }),
                    ShareWithOptions { ShareOptions { std::nullopt, permission, expiry, uses } } });
            }
        }
    }
    return items;
}

std::vector<ShareMenuItem> grant_items(
    model::ShareSummary const* summary, collaboration::TrustedIdentities const& people, bool service_reachable)
{
    std::vector<ShareMenuItem> items;
    // Without a summary the file has no share projection, and the list is empty.
    if (!summary)
        return items;
    items.push_back({ i18n::translate("files-sharing-access"), std::nullopt });
    // When the service is unreachable, only the heading is shown, because no revoke could be sent.
    if (!service_reachable)
        return items;
    for (auto const& grant : summary->grants) {
        if (grant.status != model::GrantStatus::Active)
            continue;
        // A grant with no person is a link, and is labelled as a shared link.
        auto const subject = grant.person ? collaboration::person_display_name(people, *grant.person)
                                          : i18n::translate("files-shared-link");
        items.push_back({ i18n::translate_with("files-revoke-subject", { { "subject", subject } }),
            RevokeGrant { grant.grant_id } });
    }
    return items;
}

}
