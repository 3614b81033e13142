// Conflicts and the merge review through the real program: the workspace
// simulator is mounted, the program started headless on it, and the
// context menu's items are chosen through the automation endpoint as the
// desktop would. What counts is what lands in the backing file.

#include "history/history_fixture.h"
#include "history/version_label.h"
#include "i18n/translate.h"
#include "support/automation_client.h"
#include "support/running_explorer.h"

#include <functional>

namespace {

using namespace history_fixture;
using files::i18n::translate;
using files::i18n::translate_with;

using test_support::find_node;

class HistoryEndpoint : public Workspace {
protected:
    void SetUp() override
    {
        Workspace::SetUp();
        if (IsSkipped())
            return;
        m_program = std::make_unique<test_support::RunningExplorer>(
            m_dir, m_sim->root(), "en_US.UTF-8", m_sim->root().string());
        auto client = test_support::AutomationClient::connect(m_program->socket());
        ASSERT_TRUE(client) << client.error().text();
        m_client.emplace(std::move(*client));
        ask({ { "op", "wait_idle" } });
    }
    // The quit request's answer is cast away, so a program that has already gone adds no failure
    // while the fixture is torn down.
    void TearDown() override
    {
        if (m_client)
            (void)m_client->request({ { "op", "quit" } });
    }

    nlohmann::json ask(nlohmann::json request)
    {
        // A failed request is recorded as a non-fatal failure and yields an empty JSON value, so
        // callers that index into it keep running and report their own mismatch.
        auto answer = m_client->request(request);
        EXPECT_TRUE(answer) << (answer ? "" : answer.error().text());
        return answer ? *answer : nlohmann::json {};
    }
    // Only the tree member of the accessibility answer is kept; the tests search it with
    // find_node.
    nlohmann::json tree() { return ask({ { "op", "accessibility" } })["tree"]; }
    // Each key is followed by wait_idle, so the next accessibility read sees what the key did.
    void key(char const* name)
    {
        ask({ { "op", "event" }, { "type", "key" }, { "key", name } });
        ask({ { "op", "wait_idle" } });
    }

    // Selects draft.txt (the first entry), opens its context menu and
    // chooses the item labelled `label`.
    void choose_on_draft(std::string const& label)
    {
        // Down then Menu: the context menu opens on whatever entry Down selected.
        key("Down");
        key("Menu");
        // The match is on role and exact label, so callers must pass the translated text, not a
        // message id.
        auto const item = find_node(tree(), [&](nlohmann::json const& node) {
            return node.value("role", "") == "menu-item" && node.value("label", "") == label;
        });
        ASSERT_FALSE(item.is_null()) << label << " in " << tree().dump();
        // The item is invoked by its control id, not reached by keys. The payload is the id as a
        // JSON string, serialised again, so an id abc travels as the text "abc" with its quotes.
        auto const chosen = ask({ { "op", "invoke" }, { "action_id", "kesu.ui.control.invoke" }, { "kind", 2 },
            { "payload", nlohmann::json(item["control_id"].get<std::string>()).dump() } });
        // Any outcome other than handled means the menu item did not take the invocation.
        EXPECT_EQ(chosen["outcome"], "handled") << chosen.dump();
        ask({ { "op", "wait_idle" } });
    }

    // The fixture's conflict text is parsed and dereferenced unchecked, so it must be a valid id;
    // the result is the short form the menu labels embed.
    std::string conflict_name() const { return files::history::conflict_short_form(*collab::Uuid::parse(conflict)); }

    std::unique_ptr<test_support::RunningExplorer> m_program;
    std::optional<test_support::AutomationClient> m_client;
};

TEST_F(HistoryEndpoint, UseOtherWritesTheOtherVersion)
{
    choose_on_draft(
        translate_with("files-resolve-use-other", { { "conflict", conflict_name() }, { "device", "090909090909" } }));
    EXPECT_EQ(on_disk("draft.txt"), incoming_text);
    // Besides the file contents, the root's value must show the resolved notice inside the
    // selected-count text for one item.
    EXPECT_EQ(tree()["value"],
        translate_with(
            "files-selected-count", { { "base", translate("files-conflict-resolved-signed") }, { "count", 1 } }));
}

TEST_F(HistoryEndpoint, KeepCurrentKeepsTheLocalVersion)
{
    choose_on_draft(translate_with("files-resolve-keep-current", { { "conflict", conflict_name() } }));
    EXPECT_EQ(on_disk("draft.txt"), local_text);
    // The local text is already on disk before the choice, so the simulator's own record is read
    // to prove the conflict was resolved with KeepCurrent.
    auto const file = nlohmann::json::parse(m_sim->command("file /draft.txt"));
    EXPECT_EQ(file["conflicts"][0]["status"], "Resolved");
    EXPECT_EQ(file["conflicts"][0]["resolution"]["strategy"], "KeepCurrent");
}

TEST_F(HistoryEndpoint, ASafeMergeIsAppliedFromTheReview)
{
    use_preflight(true);
    choose_on_draft(translate("files-merge-review-menu"));
    // The apply button is only looked for here; pressing Enter afterwards is what writes the
    // merged text.
    auto const apply = find_node(tree(), [](nlohmann::json const& node) {
        return node.value("role", "") == "button" && node.value("label", "") == translate("files-merge-apply-safe");
    });
    ASSERT_FALSE(apply.is_null()) << tree().dump();
    key("Enter");
    EXPECT_EQ(on_disk("draft.txt"), merged_text);
}

TEST_F(HistoryEndpoint, AnUnsafeMergeOffersNoApplyButton)
{
    use_preflight(false);
    choose_on_draft(translate("files-merge-review-menu"));
    // The tree is read once, so the title check and the button search look at the same dialog.
    auto const dialog = tree();
    EXPECT_EQ(dialog.value("label", ""), translate_with("files-merge-review-title", { { "name", "draft.txt" } }));
    EXPECT_TRUE(find_node(dialog, [](nlohmann::json const& node) {
        return node.value("role", "") == "button" && node.value("label", "") == translate("files-merge-apply-safe");
    }).is_null());
    // With no apply button offered, Enter must leave the local text in place.
    key("Enter");
    EXPECT_EQ(on_disk("draft.txt"), local_text);
}

}
