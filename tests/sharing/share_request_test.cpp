// The order of the checks before a share request is sent, and what a
// finished job shows.

#include "i18n/translate.h"
#include "sharing/share_job.h"
#include "sharing/share_request.h"

#include <gtest/gtest.h>

namespace files::sharing {
namespace {

    using collaboration::TrustedDevice;
    using collaboration::TrustedIdentities;
    using collaboration::TrustedPerson;

    using ShareCommand = decltype(collaboration::ShareRequest::command);

    Uuid const record = *Uuid::parse("8d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10");
    Uuid const grant = *Uuid::parse("11111111-2222-4333-8444-555555555555");

    Key32 key(std::uint8_t fill)
    {
        Key32 value {};
        value.fill(fill);
        return value;
    }

    // Builds a person keyed by key(fill). Each device fill adds a "Laptop" device whose keys are
    // the person's key and key(device), so repeated fills give duplicate devices.
    TrustedPerson person(std::uint8_t fill, std::string name, std::vector<std::uint8_t> device_fills)
    {
        TrustedPerson result { key(fill), std::move(name), {} };
        for (auto device : device_fills)
            result.devices.push_back(TrustedDevice { "Laptop", key(fill), key(device), {}, 0, std::nullopt });
        return result;
    }

    // Ada lists device key(10) twice; Bo has no devices.
    TrustedIdentities const people { person(1, "Ada", { 10, 10 }), person(2, "Bo", {}) };

    // The defaults make every check pass: no running job, a collaborative file /w/a.txt, and a
    // share service that is found. Each table row changes only what its case needs.
    struct Fixture {
        bool job_running { false };
        std::optional<ShareTarget> target { ShareTarget { "/w/a.txt", record, false } };
        bool endpoint { true };
        int endpoint_lookups { 0 };

        std::expected<PreparedShare, std::string> prepare(ShareChange const& change)
        {
            ShareContext context;
            context.job_running = job_running;
            context.target = target;
            // Counts every lookup and returns a fixed socket path, or nothing when endpoint is
            // false.
            context.endpoint = [this](std::filesystem::path const&) -> std::optional<std::filesystem::path> {
                ++endpoint_lookups;
                return endpoint ? std::optional<std::filesystem::path>("/run/share.sock") : std::nullopt;
            };
            context.people = &people;
            // With now_ms at 1000, a one-day link expires at 1000 + 86'400'000.
            context.now_ms = 1000;
            return prepare_share(change, context);
        }
    };

    ShareChange const link_change = OneTimeLink {};
    // A link with edit permission, a week's expiry and ten uses.
    ShareChange const composer
        = ShareWithOptions { { std::nullopt, Permission::Edit, Expiry::Week, BoundedUses { 10 } } };
    ShareChange const revoke = RevokeGrant { grant };
    // A share to Ada that never expires.
    ShareChange const to_ada = share_with_person(key(1), Permission::View, Expiry::Never);

    TEST(PrepareShare, ChecksRunInOrderAndTheFirstFailureIsTheNotice)
    {
        struct Row {
            char const* name;
            std::function<void(Fixture&)> arrange;
            ShareChange change;
            char const* notice;
        };
        // Some rows break two checks at once to show which check comes first. A running job beats
        // a missing target, and a missing target beats a missing service. Revoking with nothing
        // selected asks for a shared file instead of a collaborative one. The never-expiring link
        // passes every earlier check and fails only on its expiry.
        Row const rows[] = {
            // A running job wins over everything else, even no selection.
            { "one-time link while a job runs", [](Fixture& f) { f.job_running = true, f.target.reset(); }, link_change,
                "files-share-link-pending" },
            { "composer while a job runs", [](Fixture& f) { f.job_running = true; }, composer,
                "files-share-change-pending" },
            { "revoke while a job runs", [](Fixture& f) { f.job_running = true; }, revoke,
                "files-share-change-pending" },
            { "nothing selected", [](Fixture& f) { f.target.reset(), f.endpoint = false; }, link_change,
                "files-select-collaborative-file" },
            { "revoke with nothing selected", [](Fixture& f) { f.target.reset(); }, revoke,
                "files-select-shared-file" },
            { "not collaborative", [](Fixture& f) { f.target->record_id.reset(); }, to_ada,
                "files-select-collaborative-file" },
            { "a folder", [](Fixture& f) { f.target->is_folder = true; }, composer, "files-select-collaborative-file" },
            { "no share service", [](Fixture& f) { f.endpoint = false; }, link_change, "files-sharing-unavailable" },
            { "a person not in the directory", [](Fixture&) {},
                share_with_person(key(3), Permission::View, Expiry::Day), "files-share-recipient-unreachable" },
            { "a person without a device", [](Fixture&) {}, share_with_person(key(2), Permission::View, Expiry::Day),
                "files-share-recipient-unreachable" },
            { "a link that never expires", [](Fixture&) {},
                ShareWithOptions { { std::nullopt, Permission::View, Expiry::Never, OneUse {} } },
                "files-share-link-needs-expiry" },
        };
        for (auto const& row : rows) {
            SCOPED_TRACE(row.name);
            Fixture fixture;
            row.arrange(fixture);
            auto prepared = fixture.prepare(row.change);
            ASSERT_FALSE(prepared.has_value());
            // prepare_share reports the translated notice, not the message id.
            EXPECT_EQ(prepared.error(), i18n::translate(row.notice));
        }
    }

    // Because the file has no record id, the check on the target fails before the service lookup,
    // so the lookup counter stays at 0.
    TEST(PrepareShare, TheServiceIsLookedUpOnlyForAFileThatQualifies)
    {
        Fixture fixture;
        fixture.target->record_id.reset();
        (void)fixture.prepare(link_change);
        EXPECT_EQ(fixture.endpoint_lookups, 0);
    }

    TEST(PrepareShare, RequestsAndProgressNotices)
    {
        Fixture fixture;
        auto one_time = fixture.prepare(link_change);
        ASSERT_TRUE(one_time.has_value()) << one_time.error();
        EXPECT_EQ(one_time->kind, ShareJobKind::OneTimeLink);
        EXPECT_EQ(one_time->socket, "/run/share.sock");
        EXPECT_EQ(one_time->file, "/w/a.txt");
        // The one-time link's command carries an expiry one day after now_ms.
        EXPECT_EQ(one_time->request.command,
            (ShareCommand { collaboration::CreateLink { record, 0, 1000 + 86'400'000, 1 } }));
        EXPECT_EQ(one_time->progress, i18n::translate("files-creating-one-use-link"));

        auto link = fixture.prepare(composer);
        ASSERT_TRUE(link.has_value());
        // A link from the composer has kind Link rather than OneTimeLink and its own progress
        // notice.
        EXPECT_EQ(link->kind, ShareJobKind::Link);
        EXPECT_EQ(link->progress, i18n::translate("files-share-creating"));

        auto shared = fixture.prepare(to_ada);
        ASSERT_TRUE(shared.has_value());
        EXPECT_EQ(shared->kind, ShareJobKind::Person);
        // std::get throws if the command holds any other request kind.
        auto const& with_person = std::get<collaboration::ShareWithPerson>(shared->request.command);
        // Ada's directory entry has the same device twice: it is sent once.
        EXPECT_EQ(with_person.devices, std::vector<Key32> { key(10) });
        // Expiry::Never is sent as no expiry.
        EXPECT_EQ(with_person.expires_at_ms, std::nullopt);
        EXPECT_EQ(shared->progress, i18n::translate_with("files-share-with-progress", { { "person", "Ada" } }));

        auto revoked = fixture.prepare(revoke);
        ASSERT_TRUE(revoked.has_value());
        EXPECT_EQ(revoked->request.command, (ShareCommand { collaboration::Revoke { grant } }));
        EXPECT_EQ(revoked->progress, i18n::translate("files-revoking-access"));
    }

    TEST(ShareOutcome, WhatAFinishedJobShows)
    {
        using namespace collaboration;
        // Three answers to a person share: delivered to Ada, pending for Ada, and delivered to
        // key(4), who is not in the directory.
        ShareCreated delivered;
        delivered.recipient = key(1);
        delivered.delivered = true;
        ShareCreated pending = delivered;
        pending.delivered = false;
        ShareCreated stranger = delivered;
        stranger.recipient = key(4);
        struct Row {
            char const* name;
            ServiceResult<ShareResponse> answer;
            bool succeeded;
            std::string notice;
            std::optional<std::string> link;
        };
        // A recipient not in the directory is named by short_key of its key. Refusals and lost
        // connections are not successes, and their notices carry the refusal code or the error
        // text.
        Row const rows[] = {
            { "link", ShareResponse { 2, LinkCreated { "kesu://share/x" } }, true, i18n::translate("files-link-copied"),
                "kesu://share/x" },
            { "delivered", ShareResponse { 2, delivered }, true,
                i18n::translate_with("files-share-created-delivered", { { "person", "Ada" } }), std::nullopt },
            { "pending", ShareResponse { 2, pending }, true,
                i18n::translate_with("files-share-created-pending", { { "person", "Ada" } }), std::nullopt },
            { "someone unknown", ShareResponse { 2, stranger }, true,
                i18n::translate_with("files-share-created-delivered", { { "person", short_key(key(4)) } }),
                std::nullopt },
            { "revoked", ShareResponse { 2, Revoked { grant, true } }, true, i18n::translate("files-access-revoked"),
                std::nullopt },
            { "already inactive", ShareResponse { 2, Revoked { grant, false } }, true,
                i18n::translate("files-share-inactive"), std::nullopt },
            { "refused", std::unexpected(ServiceCallError { "files-share-refused", std::nullopt, "RecordNotFound" }),
                false, i18n::translate_with("files-share-refused", { { "code", "RecordNotFound" } }), std::nullopt },
            { "no answer",
                std::unexpected(ServiceCallError { "files-share-no-response", "Connection reset", std::nullopt }),
                false, i18n::translate_with("files-share-no-response", { { "error", "Connection reset" } }),
                std::nullopt },
        };
        for (auto const& row : rows) {
            SCOPED_TRACE(row.name);
            // Every row uses kind Link and the same file, so only the answer changes what is
            // shown.
            auto shown = describe_outcome(ShareJobOutcome { ShareJobKind::Link, "/w/a.txt", row.answer }, people);
            EXPECT_EQ(shown.succeeded, row.succeeded);
            EXPECT_EQ(shown.notice, row.notice);
            EXPECT_EQ(shown.link, row.link);
        }
    }

}
}
