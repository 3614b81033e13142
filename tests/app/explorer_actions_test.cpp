/*
 * Tests invoke_action and explorer_resources, the explorer's outside interface. Malformed, stale
 * or wrongly kinded invocations must be refused or left unhandled. A folder must publish its
 * resources with addresses derived from paths. Other cases cover creating a file from a template,
 * favourite changes and new-folder name checks. Resource windows must match slices of the full
 * resource list, even after the listing changes. Each test loads a real temporary folder first,
 * because entry addresses and availability come from the loaded listing.
 */
#include "app/explorer_actions.h"
#include "app/explorer_resources.h"
#include "app/navigation.h"
#include "command/resource_address.h"
#include "i18n/translate.h"
#include "support/temp_dir.h"

#include <cstdlib>

#include <gtest/gtest.h>

using namespace files::app;

namespace {

// Builds an invocation with no arguments; kind 1 is the effect kind and kind 2 the navigation
// kind.
ui::ActionInvocation invocation(std::string id, int kind, std::string payload)
{
    return { std::move(id), kind, std::move(payload), {} };
}

}

TEST(ExplorerActions, RefusalsAndKindChecks)
{
    test_support::TempDir dir;
    dir.write("a.txt", "a");
    ExplorerState state;
    LoadHooks hooks;
    load(state, dir.path(), hooks);
    // This is the address of the only entry, a.txt, so the cases can name a visible entry.
    auto address = entry_address(state.location.entries[0]);

    struct Case {
        char const* name;
        ui::ActionInvocation call;
        ui::InvokeResult::Outcome outcome;
        std::string failure;
    };
    // A Failed case carries its exact failure text. A NotHandled case leaves the failure empty,
    // because the action id or its kind is not claimed.
    Case const cases[] = {
        { "navigation command as effect", invocation("files.folder-command", 1, "\"up\""),
            ui::InvokeResult::Outcome::Failed, "file command has an invalid operation kind" },
        { "unknown folder command", invocation("files.folder-command", 2, "\"dance\""),
            ui::InvokeResult::Outcome::Failed, "file command has an invalid operation kind" },
        { "empty entry command", invocation("files.entry-command", 1, "[]"), ui::InvokeResult::Outcome::Failed,
            "missing file command" },
        { "entry command without resource", invocation("files.entry-command", 1, "[\"copy\"]"),
            ui::InvokeResult::Outcome::Failed, "missing file resource" },
        { "entry no longer visible", invocation("files.entry-command", 1, "[\"copy\",\"files.entry:00\"]"),
            ui::InvokeResult::Outcome::Failed, "file entry is no longer visible" },
        { "entry command with the wrong kind", invocation("files.entry-command", 2, "[\"copy\",\"" + address + "\"]"),
            ui::InvokeResult::Outcome::Failed, "file command has an invalid operation kind" },
        { "paste with an empty clipboard", invocation("files.paste", 1, "null"), ui::InvokeResult::Outcome::Failed,
            "The clipboard is empty" },
        { "open an unknown address", invocation("files.open", 2, "\"files.entry:ff\""),
            ui::InvokeResult::Outcome::Failed, "file location is no longer available" },
        { "record id that is not a UUID", invocation("files.reveal-record", 2, "\"nope\""),
            ui::InvokeResult::Outcome::Failed, "invalid collaborative record id" },
        { "open with the effect kind", invocation("files.open", 1, "\"x\""), ui::InvokeResult::Outcome::NotHandled,
            "" },
        { "unknown action id", invocation("files.dance", 1, "null"), ui::InvokeResult::Outcome::NotHandled, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = invoke_action(state, c.call);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.failure, c.failure);
    }

    // The same entry command with the effect kind and a live address succeeds and puts the one
    // entry on the clipboard.
    auto copied = invoke_action(state, invocation("files.entry-command", 1, "[\"copy\",\"" + address + "\"]"));
    EXPECT_TRUE(copied.is_handled());
    EXPECT_EQ(state.clipboard.items.size(), 1u);
}

TEST(ExplorerActions, ResourcesInOrderWithAddressesThatDependOnThePath)
{
    test_support::TempDir dir;
    dir.write("a.zip", "not really");
    ExplorerState state;
    load(state, dir.path(), LoadHooks {});
    auto resources = explorer_resources(state);
    // At least the folder itself and the one entry.
    ASSERT_GE(resources.size(), 2u);
    EXPECT_EQ(resources.front().kind(), "files.folder");
    EXPECT_EQ(resources.front().address(), files::command::folder_address(dir.path()));
    auto const* paste = resources.front().find_action("paste");
    ASSERT_NE(paste, nullptr);
    // Paste is still published with an empty clipboard, but it carries the reason code
    // clipboard_empty.
    ASSERT_TRUE(paste->unavailability());
    EXPECT_EQ(paste->unavailability()->reason_code, "clipboard_empty");
    EXPECT_NE(resources.front().find_action("add-favorite"), nullptr);

    auto const& entry = resources.back();
    EXPECT_EQ(entry.kind(), "files.entry");
    // An entry address is the files.entry prefix plus resource_key of the full path, so an entry
    // at another path has another address.
    EXPECT_EQ(entry.address(), "files.entry:" + files::command::resource_key((dir / "a.zip").string()));
    // Extract is offered although a.zip holds no real archive data.
    EXPECT_NE(entry.find_action("extract"), nullptr);
}

TEST(ExplorerActions, TemplatesArePublishedAndCreateANewFile)
{
    test_support::TempDir dir;
    dir.write("templates/Letter.odt", "letter");
    dir.make_folder("shown");

    ExplorerState state;
    state.environment.templates_folder = dir / "templates";
    LoadHooks hooks;
    load(state, dir / "shown", hooks);
    auto resources = explorer_resources(state);
    ASSERT_GE(resources.size(), 2u);
    // The template resource comes right after the folder resource, since the shown folder has no
    // entries.
    EXPECT_EQ(resources[1].kind(), "files.template");
    auto const* create = resources[1].find_action("create");
    ASSERT_NE(create, nullptr);
    // The create action's own payload is passed back unchanged, as an outside caller would pass
    // it.
    auto result = invoke_action(state, { "files.new-from-template", 1, *create->payload(), {} });
    EXPECT_TRUE(result.is_handled()) << result.failure;
    EXPECT_EQ(test_support::read_file(dir / "shown" / "Letter.odt"), "letter");
    // Creating from a template opens the rename editor on the new file.
    EXPECT_TRUE(state.rename);

    // A template path that does not exist is refused with its own message.
    auto missing = invoke_action(state, { "files.new-from-template", 1, "\"/nowhere/x\"", {} });
    EXPECT_EQ(missing.failure, "the template is no longer available");
}

// A window of the list is the same as the same window of the whole list,
// across the places before the entries and past the end, and it keeps what
// it covered when the listing changes after it was taken.
TEST(ExplorerActions, ResourceWindowsMatchTheWholeList)
{
    test_support::TempDir dir;
    // Every third file is a zip, so the entries carry different sets of actions for the windows to
    // compare.
    for (int i = 0; i < 12; ++i)
        dir.write("file " + std::to_string(i) + (i % 3 == 0 ? ".zip" : ".txt"), "x");
    ExplorerState state;
    load(state, dir.path(), LoadHooks {});
    auto const whole = explorer_resources(state);
    // leading counts the resources placed before the entries, such as the folder itself.
    std::size_t const leading = whole.size() - state.location.entries.size();
    ASSERT_GE(leading, 1u);

    auto describe = [](ui::Resource const& resource) {
        std::string text = resource.address() + " " + resource.label();
        for (auto const& action : resource.actions())
            text += " " + action.operation() + "=" + action.payload().value_or("");
        return text;
    };
    struct Window {
        std::size_t offset;
        std::size_t limit;
    } const windows[] = { { 0, 1 }, { 0, leading }, { leading - 1, 3 }, { leading, 5 }, { whole.size() - 2, 10 },
        { whole.size(), 4 }, { whole.size() + 7, 4 }, { 3, 0 }, { 0, whole.size() + 100 }, { 2, SIZE_MAX } };
    for (auto const& window : windows) {
        SCOPED_TRACE(std::to_string(window.offset) + "+" + std::to_string(window.limit));
        auto const taken = explorer_resource_window(state, window.offset, window.limit);
        std::size_t const begin = std::min(window.offset, whole.size());
        // The bounds are clamped without adding offset and limit. For example, offset 2 with limit
        // SIZE_MAX gives end equal to whole.size().
        std::size_t const end = begin + std::min(window.limit, whole.size() - begin);
        EXPECT_EQ(taken->total(), whole.size());
        EXPECT_EQ(taken->offset(), begin);
        ASSERT_EQ(taken->size(), end - begin);
        // Built in two parts, as the endpoint builds a long answer.
        std::size_t const half = taken->size() / 2;
        auto part = taken->build(0, half);
        for (auto& resource : taken->build(half, SIZE_MAX))
            part.push_back(std::move(resource));
        ASSERT_EQ(part.size(), end - begin);
        for (std::size_t i = 0; i < part.size(); ++i)
            EXPECT_EQ(describe(part[i]), describe(whole[begin + i]));
        // Building from the window's end yields nothing, whatever the limit.
        EXPECT_TRUE(taken->build(taken->size(), 3).empty());
    }

    // The folder changes after the window was taken: the window still builds
    // the entries it covered, and the next window sees the change.
    auto const taken = explorer_resource_window(state, leading, SIZE_MAX);
    std::filesystem::remove(dir / "file 0.zip");
    // Reloading after deleting file 0.zip leaves 11 entries, yet the window taken before still
    // builds the 12 it covered.
    load(state, dir.path(), LoadHooks {});
    ASSERT_EQ(state.location.entries.size(), 11u);
    auto const built = taken->build(0, SIZE_MAX);
    ASSERT_EQ(built.size(), 12u);
    for (std::size_t i = 0; i < built.size(); ++i)
        EXPECT_EQ(describe(built[i]), describe(whole[leading + i]));
    // A window taken after the reload sees only the 11 remaining entries.
    EXPECT_EQ(explorer_resource_window(state, leading, SIZE_MAX)->size(), 11u);
}

TEST(ExplorerActions, FavouriteChangesSayWhatTheyDid)
{
    test_support::TempDir dir;
    dir.make_folder("shown");
    ExplorerState state;
    state.environment.config_folder = dir / "config";
    load(state, dir / "shown", LoadHooks {});

    auto add = invoke_action(state, invocation("files.folder-command", 1, "\"add-favorite\""));
    EXPECT_TRUE(add.is_handled()) << add.failure;
    ASSERT_EQ(state.environment.favourites.size(), 1u);
    // Each favourite change sets a notice saying what it did.
    EXPECT_EQ(state.presentation.notice, files::i18n::translate("files-added-favourite"));

    auto remove = invoke_action(state, invocation("files.folder-command", 1, "\"remove-favorite\""));
    EXPECT_TRUE(remove.is_handled()) << remove.failure;
    EXPECT_TRUE(state.environment.favourites.empty());
    EXPECT_EQ(state.presentation.notice, files::i18n::translate("files-removed-favourite"));
}

TEST(ExplorerActions, NewFolderAnswersTheCreationsFailure)
{
    test_support::TempDir dir;
    dir.make_folder("shown");
    ExplorerState state;
    load(state, dir / "shown", LoadHooks {});

    struct Case {
        char const* name;
        std::string payload;
        std::optional<std::string> typed;
        std::string failure;
    };
    Case const cases[] = {
        { "empty name", "\"\"", std::nullopt, files::i18n::translate("files-folder-name-empty") },
        { "blank typed name", "\"Folder\"", "  ", files::i18n::translate("files-folder-name-empty") },
        { "a slash", "\"a/b\"", std::nullopt, files::i18n::translate("files-name-slash") },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ActionInvocation call { "files.new-folder", 1, c.payload, {} };
        // When a typed value is present it replaces the payload name: Folder in the payload with a
        // blank typed value fails as empty.
        if (c.typed)
            call.args.set("value", *c.typed);
        auto result = invoke_action(state, call);
        EXPECT_EQ(result.outcome, ui::InvokeResult::Outcome::Failed);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_FALSE(state.rename);
    }
    // No failing case created anything, so the temporary folder still lists only shown.
    EXPECT_EQ(dir.listing(), std::vector<std::string> { "shown" });

    auto made = invoke_action(state, { "files.new-folder", 1, "\"Made\"", {} });
    EXPECT_TRUE(made.is_handled()) << made.failure;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "shown" / "Made"));
    // Success opens the rename editor on the new folder; none of the failures did.
    EXPECT_TRUE(state.rename);
}
