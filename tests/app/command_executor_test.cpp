/*
 * Tests the command executor on a loaded ExplorerState, across three cases. Inside a browsed
 * archive, every change-making command answers the read-only notice and leaves the disk untouched,
 * while extraction still runs. A paste with one missing source reports that failure and still
 * lists what it copied. Copy and cut fill the clipboard from the current selection. Each test
 * first reads a real temporary folder through the loaded helper and then applies commands to that
 * state.
 */
#include "app/command.h"
#include "app/command_executor.h"
#include "app/navigation.h"
#include "fileops/archive.h"
#include "i18n/translate.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace files::app;
namespace fs = std::filesystem;

namespace {

// Reads a folder into a fresh state with empty LoadHooks; the archive test passes its own hooks to
// load instead.
ExplorerState loaded(fs::path const& folder)
{
    ExplorerState state;
    files::app::load(state, folder, LoadHooks {});
    return state;
}

// Linear search by name. A missing name records a test failure but still returns 0, so the test
// keeps running.
std::size_t index_of(ExplorerState const& state, std::string const& name)
{
    for (std::size_t i = 0; i < state.location.entries.size(); ++i) {
        if (state.location.entries[i].name == name)
            return i;
    }
    ADD_FAILURE() << "no entry " << name;
    return 0;
}

}

TEST(CommandExecutor, ArchiveLocationRefusesChangesButExtractsItself)
{
    test_support::TempDir dir;
    dir.write("src/inside.txt", "hello");
    ASSERT_TRUE(files::fileops::create_zip(dir / "a.zip", { dir / "src" / "inside.txt" }));

    LoadHooks hooks;
    // The stub lists any archive as empty, which is enough for load to open a.zip as a read-only
    // location without reading its contents.
    hooks.list_archive = [](fs::path const&) -> std::optional<base::Result<std::vector<files::model::Entry>>> {
        return std::vector<files::model::Entry> {};
    };
    ExplorerState state = loaded(dir.path());
    // A non-empty clipboard makes Paste reach the archive check rather than fail on an empty
    // clipboard.
    state.clipboard.items = { dir / "src" / "inside.txt" };
    files::app::load(state, dir / "a.zip", hooks);
    auto read_only = files::i18n::translate("files-archive-read-only");
    EXPECT_EQ(state.presentation.notice, read_only);

    // Every command the table marks as refused answers the read-only failure
    // and changes nothing; the others still run (checked in the command
    // table test).
    auto before = dir.listing();
    for (auto const& command : std::vector<Command> { cmd::Paste {}, cmd::NewFolder {}, cmd::MoveToTrash {},
             cmd::Copy {}, cmd::DropOnFolder { { dir / "src" / "inside.txt" }, dir / "src" }, cmd::Compress {} }) {
        // Cleared on each turn, so the checks below prove that this command set the notice and not
        // an earlier one.
        state.presentation.notice.reset();
        auto outcome = apply(state, command);
        ASSERT_FALSE(outcome.result);
        EXPECT_EQ(outcome.result.error().text(), read_only);
        EXPECT_EQ(state.presentation.notice, read_only);
        EXPECT_EQ(outcome.notice, read_only);
    }
    // Comparing the whole listing catches any file or folder that a refused command made or
    // removed.
    EXPECT_EQ(dir.listing(), before);

    // Extracting the browsed archive is not refused. It writes beside the archive into a folder
    // named after it, here a/inside.txt.
    extract_browsed(state);
    EXPECT_EQ(state.presentation.notice, files::i18n::translate_with("files-archive-extracted", { { "count", 1 } }));
    EXPECT_EQ(test_support::read_file(dir / "a" / "inside.txt"), "hello");
}

TEST(CommandExecutor, PasteWithOneFailureReportsAndShowsTheNewItems)
{
    test_support::TempDir dir;
    auto one = dir.write("from/one.txt", "1");
    auto two = dir.write("from/two.txt", "2");
    dir.make_folder("to");
    ExplorerState state = loaded(dir / "to");
    // The missing path sits between two real files, so the paste has to carry on past a failure:
    // two of the three items land.
    state.clipboard.items = { one, dir / "from" / "missing.txt", two };

    auto answer = paste_clipboard_here(state);
    ASSERT_FALSE(answer);
    // rfind from position 0 checks that the error text starts with the prefix.
    EXPECT_EQ(answer.error().text().rfind("paste failed: ", 0), 0u) << answer.error().text();
    // The notice ends with why the missing item failed.
    ASSERT_EQ(state.presentation.failures.size(), 1u);
    EXPECT_EQ(state.presentation.failures[0].item, dir / "from" / "missing.txt");
    EXPECT_EQ(state.presentation.notice,
        files::i18n::translate_with("files-pasted-with-failures", { { "count", 2 }, { "failed", 1 } }) + " — "
            + state.presentation.failures[0].text);
    // The folder is re-read after the paste, so both copies show, with one.txt before two.txt.
    ASSERT_EQ(state.location.entries.size(), 2u);
    EXPECT_EQ(state.location.entries[0].name, "one.txt");
    EXPECT_EQ(state.location.entries[1].name, "two.txt");
}

TEST(CommandExecutor, CopyAndCutFollowTheSelection)
{
    test_support::TempDir dir;
    dir.write("a.txt", "a");
    dir.write("b.txt", "b");
    ExplorerState state = loaded(dir.path());
    // A stale item shows that copy replaces the clipboard rather than adding to it. With nothing
    // selected it ends empty and reports a count of 0.
    state.clipboard.items = { dir / "stale" };

    copy_selection(state);
    EXPECT_TRUE(state.clipboard.items.empty());
    EXPECT_EQ(state.presentation.notice, files::i18n::translate_with("files-copied", { { "count", 0 } }));

    state.selection.select_only(index_of(state, "b.txt"));
    // b.txt is selected before a.txt, yet the clipboard lists a.txt first, so the items follow
    // listing order, not the order of selection.
    state.selection.toggle(index_of(state, "a.txt"));
    cut_selection(state);
    EXPECT_TRUE(state.clipboard.cut);
    EXPECT_EQ(state.clipboard.items, (std::vector<fs::path> { dir / "a.txt", dir / "b.txt" }));
    EXPECT_EQ(state.presentation.notice, files::i18n::translate_with("files-cut", { { "count", 2 } }));
}
