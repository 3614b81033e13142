/*
 * Turns a ShareChange into the PreparedShare a share job sends. job_kind classifies the change.
 * prepare_share runs its checks in order and builds the command and the progress notice. Link
 * kinds use the option checks in share_options. Person shares also need the recipient's certified
 * device keys from `people`. Each refusal is a message id translated into the notice text.
 */
#include "sharing/share_request.h"

#include "i18n/translate.h"

#include <vector>

namespace files::sharing {

namespace {

    std::unexpected<std::string> refuse(std::string_view message_id)
    {
        return std::unexpected(i18n::translate(message_id));
    }

    // Keys come in the person's device order; person_request sorts them and removes duplicates.
    std::vector<Key32> device_keys(collaboration::TrustedPerson const& person)
    {
        std::vector<Key32> keys;
        keys.reserve(person.devices.size());
        for (auto const& device : person.devices)
            keys.push_back(device.device_key);
        return keys;
    }

}

ShareChange share_with_person(Key32 const& person, Permission permission, Expiry expiry)
{
    // Uses must be UnlimitedUses, since person_request refuses anything else.
    return ShareWithOptions { ShareOptions { person, permission, expiry, UnlimitedUses {} } };
}

ShareJobKind job_kind(ShareChange const& change)
{
    if (std::holds_alternative<OneTimeLink>(change))
        return ShareJobKind::OneTimeLink;
    if (std::holds_alternative<RevokeGrant>(change))
        return ShareJobKind::Revoke;
    // A recipient is the only thing that tells a person share from a link composer.
    return std::get<ShareWithOptions>(change).options.recipient ? ShareJobKind::Person : ShareJobKind::Link;
}

std::expected<PreparedShare, std::string> prepare_share(ShareChange const& change, ShareContext const& context)
{
    auto const kind = job_kind(change);
    // The kind is worked out first, so a job already running gets a link-specific or
    // change-specific notice.
    if (context.job_running)
        return refuse(kind == ShareJobKind::OneTimeLink ? "files-share-link-pending" : "files-share-change-pending");
    auto const& target = context.target;
    // A target needs a record id and must not be a folder. Revokes get their own notice.
    if (!target || !target->record_id || target->is_folder)
        return refuse(kind == ShareJobKind::Revoke ? "files-select-shared-file" : "files-select-collaborative-file");
    // The endpoint is asked only after the target qualifies. An empty function counts as no
    // service.
    auto socket = context.endpoint ? context.endpoint(target->path) : std::nullopt;
    if (!socket)
        return refuse("files-sharing-unavailable");

    // The request command and progress text are left empty here and filled by the branch taken
    // below.
    PreparedShare prepared { kind, {}, std::move(*socket), target->path, {} };
    auto const& record = *target->record_id;
    if (auto const* revoke = std::get_if<RevokeGrant>(&change)) {
        prepared.request.command = collaboration::Revoke { revoke->grant_id };
        prepared.progress = i18n::translate("files-revoking-access");
        return prepared;
    }
    if (kind == ShareJobKind::OneTimeLink) {
        // Default options mean no recipient, View, Day and OneUse: a single-use link that expires
        // one day after now_ms.
        auto link = link_request(record, ShareOptions {}, context.now_ms);
        if (!link)
            return refuse(link.error());
        prepared.request.command = *link;
        prepared.progress = i18n::translate("files-creating-one-use-link");
        return prepared;
    }
    auto const& options = std::get<ShareWithOptions>(change).options;
    if (kind == ShareJobKind::Link) {
        auto link = link_request(record, options, context.now_ms);
        if (!link)
            return refuse(link.error());
        prepared.request.command = *link;
        prepared.progress = i18n::translate("files-share-creating");
        return prepared;
    }
    // kind is Person here, so options.recipient is set. With a null `people` the recipient counts
    // as unreachable.
    auto const* person = context.people ? collaboration::find_person(*context.people, *options.recipient) : nullptr;
    if (!person || person->devices.empty())
        return refuse("files-share-recipient-unreachable");
    auto const keys = device_keys(*person);
    auto share = person_request(record, options, keys, context.now_ms);
    if (!share)
        return refuse(share.error());
    prepared.request.command = std::move(*share);
    prepared.progress = i18n::translate_with("files-share-with-progress", { { "person", person->display_name } });
    return prepared;
}

}
