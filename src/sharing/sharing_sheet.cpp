/*
 * Builds the translated text of the sharing sheet for one file: a title naming the file, a summary
 * line, and one or more lines per grant. The summary counts only active grants, but the lines
 * cover every grant in the summary's order, so expired or revoked grants still appear with their
 * status. Each grant's subject is resolved against the trusted identities, and a person found
 * there also gets a line listing their certified devices. A null summary, or one with no grants,
 * yields the title and the not-shared text with no lines.
 */
#include "sharing/sharing_sheet.h"

#include "i18n/format.h"
#include "i18n/translate.h"

#include <algorithm>

namespace files::sharing {

namespace {

    using model::GrantStatus;

    // Maps a grant status to its translation id. The return after the switch is reached only for a
    // value outside the four named cases, which then reads as active.
    char const* status_id(GrantStatus status)
    {
        switch (status) {
        case GrantStatus::Active:
            return "files-grant-active";
        case GrantStatus::Expired:
            return "files-grant-expired";
        case GrantStatus::Revoked:
            return "files-grant-revoked";
        case GrantStatus::Exhausted:
            return "files-grant-exhausted";
        }
        return "files-grant-active";
    }

    // Puts a comma and space between parts, never before the first: {"a", "b"} gives "a, b", and
    // an empty list gives an empty string.
    std::string joined(std::vector<std::string> const& parts)
    {
        std::string text;
        for (auto const& part : parts) {
            if (!text.empty())
                text += ", ";
            text += part;
        }
        return text;
    }

}

SharingSheetText sharing_sheet_text(
    std::string_view file_name, model::ShareSummary const* summary, collaboration::TrustedIdentities const& people)
{
    SharingSheetText sheet;
    sheet.title = i18n::translate_with("files-sharing-title", { { "name", file_name } });
    if (!summary || summary->grants.empty()) {
        sheet.summary = i18n::translate("files-not-shared");
        return sheet;
    }
    // Counts Active grants only. For example, a summary with two grants, one of them expired,
    // reports a count of 1 while both still get lines below.
    auto const active = std::ranges::count_if(
        summary->grants, [](model::ShareGrant const& grant) { return grant.status == GrantStatus::Active; });
    sheet.summary = i18n::translate_with("files-sharing-summary", { { "count", active } });
    for (auto const& grant : summary->grants) {
        // A grant without a person is a link open to anyone, so only grants that name a person are
        // looked up.
        collaboration::TrustedPerson const* person
            = grant.person ? collaboration::find_person(people, *grant.person) : nullptr;
        // No person gives the anyone-link text. A person found among the trusted identities gives
        // their display name, and an unknown person falls back to a shortened key.
        std::string const subject = !grant.person ? i18n::translate("files-anyone-link")
            : person                              ? person->display_name
                                                  : collaboration::short_key(*grant.person);
        std::string const expiry = grant.expires_at_ms
            ? i18n::translate_with("files-expires", { { "time", i18n::format_epoch_ms(*grant.expires_at_ms) } })
            : i18n::translate("files-no-expiry");
        sheet.lines.push_back(i18n::translate_with("files-share-grant-line",
            {
                { "subject", subject },
                { "permission",
                    i18n::translate(
                        grant.permission == model::GrantPermission::Edit ? "files-can-edit" : "files-can-view") },
                { "status", i18n::translate(status_id(grant.status)) },
                { "expiry", expiry },
            }));
        // Only persons found among the trusted identities get a device line; an unknown key gets
        // none.
        if (person) {
            sheet.lines.push_back(i18n::translate_with("files-certified-devices",
                { { "person", person->display_name },
                    { "devices", joined(collaboration::describe_devices(*person)) } }));
        }
    }
    return sheet;
}

}
