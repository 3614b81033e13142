/*
 * Drives FileExplorerWidget's remote account features against the WebDAV test server of
 * RemoteServerTest. Effects start through start_effect with a files.remote-dav invocation whose
 * payload is a JSON array of strings (operation, account id, then operands); the work finishes off
 * the calling thread, and finish polls take_effect_result until an answer arrives. Only one effect
 * may run at a time. Browsing stores a listing in state().features.remote.listings and publishes
 * files.remote-entry resources whose hrefs the later operations need, and a rename or delete drops
 * that listing. Navigation invocations of files.remote-account show account sheets directly
 * through invoke.
 */
#include "app/explorer_resources.h"
#include "app/file_explorer_widget.h"
#include "app/remote_accounts.h"
#include "remote/remote_fixture.h"
#include "support/explorer_environment.h"
#include "support/scoped_env.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

using namespace files::app;
using namespace remote_test;
using test_support::read_file;

namespace {

// Serialises parts as a JSON array. The kind defaults to Effect; passing Navigation builds the
// refusal case for a wrong kind.
ui::ActionInvocation dav(std::vector<std::string> const& parts, ui::InvocationKind kind = ui::InvocationKind::Effect)
{
    return { "files.remote-dav", static_cast<int>(kind), nlohmann::json(parts).dump(), {} };
}

// Ids from the m_invocations counter are used for effects that should start; 50, 77 and 99 are
// used only where the start is expected to be refused.
ui::InvocationId id_of(std::uint8_t n) { return ui::InvocationId { n }; }

// Addresses of every published resource of the given kind, in the widget's order.
std::vector<std::string> resource_addresses(FileExplorerWidget const& widget, std::string const& kind)
{
    std::vector<std::string> addresses;
    for (auto const& resource : widget.resources()) {
        if (resource.kind() == kind)
            addresses.push_back(resource.address());
    }
    return addresses;
}

// Two lowercase hex digits per byte, high half first: "A" (0x41) gives "41". The test uses it to
// build the expected files.remote-entry address from the account id and href.
std::string hex(std::string const& text)
{
    std::string out;
    for (unsigned char c : text) {
        out += "0123456789abcdef"[c >> 4];
        out += "0123456789abcdef"[c & 15];
    }
    return out;
}

}

class RemoteExplorerTest : public RemoteServerTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because servers() is used below.
        RemoteServerTest::SetUp();
        // The program trusts the test's CA the way a user trusts a private one.
        m_ca.emplace("KESU_REMOTE_CA_FILE", servers().authority->ca_file().string());
        // m_here is where the widget starts and where downloads are expected; m_elsewhere is where
        // the download test navigates away to.
        m_here = m_local.make_folder("here");
        m_elsewhere = m_local.make_folder("elsewhere");
    }

    // The widget reads accounts from the base fixture's config folder, and every test adds its
    // accounts before calling this.
    std::unique_ptr<FileExplorerWidget> explorer()
    {
        auto env = test_support::explorer_environment(m_local, m_here);
        env.accounts_root = m_config.path();
        auto widget = std::make_unique<FileExplorerWidget>(env);
        return widget;
    }

    // The invoker's answer once the worker has finished.
    ui::EffectResult finish(FileExplorerWidget& widget, ui::InvocationId const& id)
    {
        // Polls every 10 ms for up to 40 seconds. On timeout it adds a failure and returns a
        // failed result, so the caller's checks fail instead of the test hanging.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto result = widget.take_effect_result(id))
                return *result;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the remote operation did not finish";
        return ui::EffectResult::failed("", "timeout", false);
    }

    ui::EffectResult run(FileExplorerWidget& widget, std::vector<std::string> const& parts)
    {
        // A fresh id for each run; the uint8_t counter starts at 1.
        auto id = id_of(++m_invocations);
        auto started = widget.start_effect(dav(parts), id);
        EXPECT_EQ(started.outcome, ui::StartEffectResult::Outcome::Started) << started.failure;
        // Checked right after the start, while the operation is still running.
        EXPECT_EQ(widget.state().presentation.notice, "Running remote file operation\u2026");
        return finish(widget, id);
    }

    // Finds the href of the entry called name in the account's last listing. When the account has
    // no listing or no such entry, it adds a failure and returns an empty string.
    std::string href_of(FileExplorerWidget const& widget, std::string const& account, std::string const& name)
    {
        auto const& listings = widget.state().features.remote.listings;
        auto listing = listings.find(account);
        if (listing != listings.end()) {
            for (auto const& entry : listing->second) {
                if (entry.name == name)
                    return entry.href;
            }
        }
        ADD_FAILURE() << "no listed entry " << name;
        return {};
    }

    std::optional<test_support::ScopedEnv> m_ca;
    test_support::TempDir m_local;
    std::filesystem::path m_here;
    std::filesystem::path m_elsewhere;
    std::uint8_t m_invocations { 0 };
};

TEST_F(RemoteExplorerTest, BrowseDownloadRenameAndDelete)
{
    auto const served = servers().dav->dav_folder();
    std::ofstream(served / "report.txt") << "quarterly numbers";
    std::filesystem::create_directories(served / "Photos");
    servers().dav->hand_over();
    auto account = add_account("cloud", "webdav", servers().dav->origin() + "/dav/");
    auto widget = explorer();

    // A second effect waits for the first.
    auto first = id_of(++m_invocations);
    ASSERT_EQ(widget->start_effect(dav({ "browse", account }), first).outcome, ui::StartEffectResult::Outcome::Started);
    EXPECT_EQ(
        widget->start_effect(dav({ "browse", account }), id_of(99)).failure, "another file operation is still running");
    auto browsed = finish(*widget, first);
    EXPECT_TRUE(browsed.success);
    // The served folder holds report.txt and Photos, hence two items.
    EXPECT_EQ(widget->state().presentation.notice, "Loaded 2 remote item(s)");
    ASSERT_TRUE(widget->state().sheet);
    EXPECT_EQ(widget->state().sheet->title, "Test cloud files");
    EXPECT_EQ(widget->state().sheet->summary, "Remote folder");
    auto lines = widget->state().sheet->detail_lines;
    // Sorted so the comparison does not depend on the order the server lists entries in.
    std::ranges::sort(lines);
    EXPECT_EQ(lines, (std::vector<std::string> { "File \u00B7 report.txt", "Folder \u00B7 Photos" }));
    auto const report = href_of(*widget, account, "report.txt");
    auto entries = resource_addresses(*widget, "files.remote-entry");
    EXPECT_EQ(entries.size(), 2u);
    // An entry's address is the account id and the href, each hex-encoded, after
    // "files.remote-account:".
    EXPECT_NE(std::ranges::find(entries, "files.remote-account:" + hex(account) + ":" + hex(report)), entries.end());

    // The download goes to the folder of its start, even after navigating.
    auto download = id_of(++m_invocations);
    ASSERT_EQ(widget->start_effect(dav({ "download", account, report }), download).outcome,
        ui::StartEffectResult::Outcome::Started);
    widget->navigate(m_elsewhere);
    EXPECT_TRUE(finish(*widget, download).success);
    EXPECT_EQ(read_file(m_here / "report.txt"), "quarterly numbers");
    EXPECT_FALSE(std::filesystem::exists(m_elsewhere / "report.txt"));
    EXPECT_EQ(widget->state().presentation.notice, "Downloaded to " + (m_here / "report.txt").string());

    // Never over an existing file.
    widget->navigate(m_here);
    // With a local report.txt in place the download is refused as not retryable, and the local
    // edits stay.
    std::ofstream(m_here / "report.txt", std::ios::trunc) << "local edits";
    auto again = run(*widget, { "download", account, report });
    EXPECT_FALSE(again.success);
    EXPECT_EQ(again.problem_code, "files.remote_dav_failed");
    EXPECT_EQ(again.message, "The remote file changed before this operation completed");
    EXPECT_FALSE(again.retryable);
    EXPECT_EQ(read_file(m_here / "report.txt"), "local edits");

    // After the rename the listing is dropped, so no entries are published and the old href is
    // refused before any work starts.
    auto renamed = run(*widget, { "rename", account, report, "final report.txt" });
    EXPECT_TRUE(renamed.success) << renamed.message;
    EXPECT_EQ(widget->state().presentation.notice, "Renamed remote file");
    EXPECT_EQ(read_file(served / "final report.txt"), "quarterly numbers");
    // The listing is gone with the change: nothing stale is published.
    EXPECT_TRUE(resource_addresses(*widget, "files.remote-entry").empty());
    EXPECT_EQ(widget->start_effect(dav({ "delete", account, report }), id_of(50)).failure,
        "remote file is no longer available");

    // A new browse is needed to learn the renamed file's href before deleting it.
    ASSERT_TRUE(run(*widget, { "browse", account }).success);
    auto deleted = run(*widget, { "delete", account, href_of(*widget, account, "final report.txt") });
    EXPECT_TRUE(deleted.success);
    EXPECT_EQ(widget->state().presentation.notice, "Deleted remote file");
    EXPECT_FALSE(std::filesystem::exists(served / "final report.txt"));
    EXPECT_TRUE(resource_addresses(*widget, "files.remote-entry").empty());

    auto created = run(*widget, { "create-folder", account, "Shared" });
    EXPECT_TRUE(created.success);
    EXPECT_EQ(widget->state().presentation.notice, "Created remote folder");
    EXPECT_TRUE(std::filesystem::is_directory(served / "Shared"));
}

TEST_F(RemoteExplorerTest, EmptyFolderAndRefusalsInOrder)
{
    // The second account is added disabled (last argument false) on the same server.
    auto account = add_account("cloud", "webdav", servers().dav->origin() + "/dav/");
    auto off = add_account("off", "webdav", servers().dav->origin() + "/dav/", test_support::dav_password, {}, false);
    auto widget = explorer();
    ASSERT_TRUE(run(*widget, { "browse", account }).success);
    // An empty folder gives one explanatory line in the sheet and a count of 0.
    EXPECT_EQ(widget->state().sheet->detail_lines, (std::vector<std::string> { "This remote folder is empty." }));
    EXPECT_EQ(widget->state().presentation.notice, "Loaded 0 remote item(s)");
    // After a.txt is added, a second browse lists it, so the href-based cases have a real href to
    // work from.
    std::ofstream(servers().dav->dav_folder() / "a.txt") << "a";
    servers().dav->hand_over();
    ASSERT_TRUE(run(*widget, { "browse", account }).success);
    auto const href = href_of(*widget, account, "a.txt");

    struct Case {
        ui::ActionInvocation invocation;
        std::string failure;
    };
    // One case per refusal, each passing the checks before its own: wrong kind, a payload that is
    // not JSON (only a non-empty failure is checked), no operation, no account id, unknown
    // account, disabled account, unknown href, a rename without its new name, an extra operand,
    // and an unknown operation.
    Case const cases[] = {
        { dav({ "browse", account }, ui::InvocationKind::Navigation), "remote file operations must be effect actions" },
        { { "files.remote-dav", static_cast<int>(ui::InvocationKind::Effect), "{", {} }, "" },
        { dav({}), "missing remote DAV operation" },
        { dav({ "browse" }), "missing remote account id" },
        { dav({ "browse", "nobody" }), "remote account is no longer available" },
        { dav({ "browse", off }), "remote account is disabled" },
        { dav({ "download", account, href + "x" }), "remote file is no longer available" },
        { dav({ "rename", account, href }), "invalid remote file operation" },
        { dav({ "browse", account, "extra" }), "invalid remote file operation" },
        { dav({ "frobnicate", account }), "invalid remote file operation" },
    };
    // The notice from the last browse; none of the refusals may replace it.
    auto const notice = widget->state().presentation.notice;
    for (auto const& c : cases) {
        // The same id serves every case because none of them starts.
        auto started = widget->start_effect(c.invocation, id_of(77));
        EXPECT_EQ(started.outcome, ui::StartEffectResult::Outcome::Failed) << c.failure;
        if (!c.failure.empty()) {
            EXPECT_EQ(started.failure, c.failure);
        } else {
            EXPECT_NE(started.failure, "");
        }
    }
    // Refusals change nothing.
    EXPECT_EQ(widget->state().presentation.notice, notice);
    // No effect is left recorded in the state after the refusals.
    EXPECT_FALSE(widget->state().effect);
}

TEST_F(RemoteExplorerTest, AccountSheetsAndAvailability)
{
    // Neither account is contacted, since only sheets are shown, so their URLs need not reach any
    // server.
    auto account = add_account("cloud", "webdav", "https://Files.Example:8443/dav/");
    auto off = add_account("off", "nextcloud", "https://nc.example/", test_support::dav_password, {}, false);
    auto widget = explorer();
    // Navigation invocations of files.remote-account are answered directly by invoke, without a
    // worker.
    auto show = [&](std::vector<std::string> const& parts) {
        return widget->invoke({ "files.remote-account", static_cast<int>(ui::InvocationKind::Navigation),
            nlohmann::json(parts).dump(), {} });
    };
    EXPECT_TRUE(show({ "details", account }).is_handled());
    EXPECT_EQ(widget->state().sheet->title, "Test cloud files");
    EXPECT_EQ(widget->state().sheet->summary, "Remote account details");
    // The kind's label, then the host lowercased with its port, then the status and its
    // explanation.
    EXPECT_EQ(widget->state().sheet->detail_lines,
        (std::vector<std::string> {
            "WebDAV \u00B7 files.example:8443", "Status: Not checked yet", "The account has not been checked yet" }));
    // Reauthentication stays available on a disabled account; its sheet has four lines, with the
    // status second and the instructions last.
    EXPECT_TRUE(show({ "reauthenticate", off }).is_handled());
    EXPECT_EQ(widget->state().sheet->title, "Sign in again: Test off");
    ASSERT_EQ(widget->state().sheet->detail_lines.size(), 4u);
    EXPECT_EQ(widget->state().sheet->detail_lines[1], "Status: Disabled");
    EXPECT_EQ(widget->state().sheet->detail_lines[3],
        "Open Settings \u2192 External Accounts and choose Sign in again. Credentials stay in the system vault and "
        "are never shown to Files.");
    // Failures are checked in order: no account id, then an unknown account, then an unknown
    // operation on a known account.
    EXPECT_EQ(show({}).failure, "missing remote account id");
    EXPECT_EQ(show({ "details" }).failure, "missing remote account id");
    EXPECT_EQ(show({ "details", "nobody" }).failure, "remote account is no longer available");
    EXPECT_EQ(show({ "open", account }).failure, "missing remote account operation");

    // On every account resource, open-remote-account and reauthenticate are always available, and
    // the other actions only while the account is enabled; an unavailable action gives
    // account_disabled as its reason.
    for (auto const& resource : widget->resources()) {
        if (resource.kind() != "files.remote-account")
            continue;
        bool const disabled = resource.label() == "Test off";
        for (auto const& action : resource.actions()) {
            bool const always = action.operation() == "open-remote-account" || action.operation() == "reauthenticate";
            EXPECT_EQ(action.is_available(), always || !disabled) << resource.label() << " " << action.operation();
            if (!action.is_available()) {
                EXPECT_EQ(action.unavailability()->reason_code, "account_disabled");
            }
        }
    }
}

TEST_F(RemoteExplorerTest, FailuresReachTheInvokerAndTheNextSummaries)
{
    // The right server with a wrong password, and an account on a free loopback port where nothing
    // is expected to listen.
    auto wrong = add_account("wrong", "webdav", servers().dav->origin() + "/dav/", "not the password");
    auto down = add_account(
        "down", "webdav", "https://127.0.0.1:" + std::to_string(test_support::free_loopback_port()) + "/");
    auto widget = explorer();
    // A refused sign-in is not retryable, stores no listing and leaves the account needing
    // sign-in.
    auto refused = run(*widget, { "browse", wrong });
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.message, "Sign in again in Settings before opening remote files");
    EXPECT_FALSE(refused.retryable);
    EXPECT_EQ(widget->state().presentation.notice, "Sign in again in Settings before opening remote files");
    EXPECT_FALSE(widget->state().features.remote.listings.contains(wrong));
    EXPECT_EQ(find_remote_account(widget->state(), wrong)->status, files::remote::AccountStatus::SignInRequired);

    // An unreachable server counts as offline, and that failure is retryable.
    auto offline = run(*widget, { "browse", down });
    EXPECT_EQ(offline.message, "The remote file service is unavailable while offline");
    EXPECT_TRUE(offline.retryable);
    EXPECT_EQ(find_remote_account(widget->state(), down)->status, files::remote::AccountStatus::Offline);
}
