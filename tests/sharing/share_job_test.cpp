// The share job against the workspace simulator: one framed call on its own
// thread, its answer checked against the request, and what the explorer
// shows of it.

#include "collab/share_endpoint.h"
#include "i18n/translate.h"
#include "model/workspace_metadata.h"
#include "sharing/share_job.h"
#include "support/fuse_program.h"
#include "support/temp_dir.h"
#include "support/workspace_sim.h"

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

namespace files::sharing {
namespace {

    using Json = nlohmann::json;
    // The simulator's state and the share target use this same record text, so the two must stay
    // equal for the service to find the file.
    std::string const record_text = "8d1e7a52-3c4b-4e0f-9a61-2b7c5d8e9f10";

    // Returns a Key32 with every byte set to fill, so each fill value gives a distinct key.
    Key32 key(std::uint8_t fill)
    {
        Key32 value {};
        value.fill(fill);
        return value;
    }

    class ShareJobTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // Tests are skipped rather than failed where FUSE or the simulator cannot run.
            if (auto why = test_support::fuse_unavailable())
                GTEST_SKIP() << *why;
            // The simulator starts with one file, /report.txt, whose record id is record_text and
            // whose delivery is pending.
            Json const state { { "files",
                { { "/report.txt", { { "record_id", record_text }, { "delivery", "pending" } } } } } };
            m_sim = std::make_unique<test_support::WorkspaceSim>(m_dir / "workspace", state);
            if (!m_sim->failure().empty())
                GTEST_SKIP() << m_sim->failure();
            // The content is written into the simulator's backing folder; file() reaches the same
            // file under root().
            std::ofstream(m_sim->backing() / "report.txt") << "hello\n";
            // Ada is the only person, with one "Laptop" device whose keys are key(1) and key(10).
            people = { { key(1), "Ada", { { "Laptop", key(1), key(10), {}, 0, std::nullopt } } } };
        }

        std::filesystem::path file() const { return m_sim->root() / "report.txt"; }

        PreparedShare prepared(ShareChange const& change)
        {
            ShareContext context;
            // The trailing false marks the target as a file, not a folder.
            context.target = ShareTarget { file(), Uuid::parse(record_text), false };
            // The share service is resolved with the simulator's root as the only workspace root.
            context.endpoint = [this](std::filesystem::path const& path) {
                return collaboration::share_service_endpoint(path, { m_sim->root() });
            };
            // The context holds only a pointer, so people must stay alive while the context is
            // used.
            context.people = &people;
            // A fixed clock makes expiries exact: a one-day link expires at 1'700'000'000'000 +
            // 86'400'000.
            context.now_ms = 1'700'000'000'000;
            auto result = prepare_share(change, context);
            EXPECT_TRUE(result.has_value()) << result.error();
            return result ? std::move(*result) : PreparedShare {};
        }

        ShareJobOutcome run(ShareChange const& change)
        {
            // The job runs on its own thread. take() on the result slot gives nothing until the
            // job has finished, so the slot is polled every 5 ms for up to 20 s.
            auto job = start_share_job(prepared(change), {});
            auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < give_up) {
                if (auto outcome = job.slot->take())
                    return std::move(*outcome);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // A timeout is a non-fatal failure and returns a default outcome.
            ADD_FAILURE() << "the job did not finish";
            return {};
        }

        collaboration::TrustedIdentities people;
        test_support::TempDir m_dir;
        std::unique_ptr<test_support::WorkspaceSim> m_sim;
    };

    TEST_F(ShareJobTest, ALinkTheServiceIssuedAndTheGrantItAdded)
    {
        auto outcome = run(OneTimeLink {});
        ASSERT_TRUE(outcome.answer.has_value()) << outcome.answer.error().message_id;
        auto const shown = describe_outcome(outcome, people);
        EXPECT_TRUE(shown.succeeded);
        ASSERT_TRUE(shown.link.has_value());
        auto const summary = model::read_share_summary(file().string());
        ASSERT_TRUE(summary.has_value());
        ASSERT_EQ(summary->grants.size(), 1u);
        EXPECT_EQ(*shown.link, "kesu://share/" + summary->grants[0].grant_id.to_text());
        EXPECT_EQ(summary->grants[0].max_redemptions, 1u);
        // 86'400'000 ms is one day after the context's clock.
        EXPECT_EQ(summary->grants[0].expires_at_ms, 1'700'000'000'000u + 86'400'000u);
    }

    TEST_F(ShareJobTest, APersonShareSendsEachDeviceOnceAndReportsDelivery)
    {
        // Ada's device is listed twice in the directory.
        people[0].devices.push_back(people[0].devices[0]);
        auto const outcome = run(share_with_person(key(1), Permission::Edit, Expiry::Never));
        auto const shown = describe_outcome(outcome, people);
        EXPECT_EQ(shown.notice, i18n::translate_with("files-share-created-pending", { { "person", "Ada" } }));
        // The simulator reports the last share request it received. The duplicated device is sent
        // once, and a share that never expires sends expires_at_ms as null.
        auto const seen = Json::parse(m_sim->command("last-request share"));
        EXPECT_EQ(seen["command"], "ShareWithPerson");
        EXPECT_EQ(seen["devices"].size(), 1u) << seen.dump();
        EXPECT_TRUE(seen["expires_at_ms"].is_null());
    }

    TEST_F(ShareJobTest, AnswersTheRequestDoesNotExpectAndRefusals)
    {
        Uuid const grant = *Uuid::parse("11111111-2222-4333-8444-555555555555");
        // Makes the simulator answer with a different kind of response than the request asked for.
        ASSERT_EQ(m_sim->command("share wrong-variant"), "ok");
        // The simulator answers a revocation with a link.
        auto const wrong = describe_outcome(run(RevokeGrant { grant }), people);
        EXPECT_FALSE(wrong.succeeded);
        EXPECT_EQ(wrong.notice, i18n::translate("files-share-wrong-response"));
        EXPECT_EQ(wrong.link, std::nullopt);

        // Makes the simulator refuse; the refusal is shown with its code, RecordNotFound.
        ASSERT_EQ(m_sim->command("share refuse 2"), "ok");
        auto const refused = describe_outcome(run(OneTimeLink {}), people);
        EXPECT_EQ(refused.notice, i18n::translate_with("files-share-refused", { { "code", "RecordNotFound" } }));

        // Returns the simulator to its normal answers.
        ASSERT_EQ(m_sim->command("heal"), "ok");
        // A grant the service does not know is refused, not answered.
        auto const unknown = describe_outcome(run(RevokeGrant { grant }), people);
        EXPECT_EQ(unknown.notice, i18n::translate_with("files-share-refused", { { "code", "RecordNotFound" } }));
    }

    TEST_F(ShareJobTest, RevokingAGrantAlreadyInactiveSaysSo)
    {
        auto const link = describe_outcome(run(OneTimeLink {}), people).link;
        ASSERT_TRUE(link.has_value());
        // The grant id is the text after the link's prefix.
        auto const grant = *Uuid::parse(link->substr(std::string("kesu://share/").size()));
        EXPECT_EQ(describe_outcome(run(RevokeGrant { grant }), people).notice, i18n::translate("files-access-revoked"));
        // Revoking the same grant a second time finds it already inactive.
        EXPECT_EQ(describe_outcome(run(RevokeGrant { grant }), people).notice, i18n::translate("files-share-inactive"));
    }

}
}
