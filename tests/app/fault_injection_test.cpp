// Operations that meet a failing file system, as a person meets them: keys
// copy, move and trash a folder to and from a FUSE file system of the tests'
// own that fails chosen operations, and the list of what failed names each
// reason and where the data was kept. No byte is lost on the way.

#include "app/file_explorer_widget.h"
#include "fileops/transfer.h"
#include "i18n/translate.h"
#include "support/explorer_environment.h"
#include "support/fault_fs_mount.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/tree_snapshot.h"
#include "ui/offscreen_renderer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using files::app::FileExplorerWidget;

enum class Place {
    Local,
    Fuse,
    OtherFuse,
};

enum class Operation {
    Copy,
    Move,
    Trash,
};

// `operation` on paths inside the mount at `on` that match `pattern` fails
// with `error`.
struct Rule {
    Place on;
    char const* operation;
    char const* pattern;
    char const* error;
};

struct Case {
    char const* name;
    Operation operation;
    Place from;
    Place to;
    std::vector<Rule> rules;
    // The operating system's text the failure must carry.
    std::string reason;
    // The text that names the place the data was kept in; empty when the
    // failure kept nothing.
    std::string_view kept;
};

void render(FileExplorerWidget& explorer)
{
    ui::RenderOptions options;
    options.size = { 1000, 700 };
    ASSERT_TRUE(ui::OffscreenRenderer::render_resilient(explorer, options));
}

void press(FileExplorerWidget& explorer, std::optional<ui::Key> key, std::string text, ui::Modifiers modifiers = {})
{
    explorer.handle_event(ui::KeyPressed { key, std::move(text), modifiers, false });
}

ui::Modifiers control(bool shift = false)
{
    ui::Modifiers modifiers;
    modifiers.control = true;
    modifiers.shift = shift;
    return modifiers;
}

void select_only(FileExplorerWidget& explorer, std::string const& name)
{
    auto const& entries = explorer.state().location.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name) {
            (void)explorer.run(files::app::cmd::SelectOnly { i });
            return;
        }
    }
    ADD_FAILURE() << name << " is not listed";
}

// The sheet's text with its wrapped lines joined again.
std::string sheet_text(files::app::Sheet const& sheet)
{
    std::string all;
    for (auto const& line : sheet.detail_lines)
        all += line;
    return all;
}

class FaultInjection : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto const* mount : { &m_fuse, &m_other }) {
            if (!mount->failure().empty())
                GTEST_SKIP() << "cannot mount the fault-injecting FUSE file system: " << mount->failure();
        }
    }

    test_support::FaultFsMount& mount(Place place) { return place == Place::OtherFuse ? m_other : m_fuse; }

    fs::path root(Place place) const
    {
        switch (place) {
        case Place::Local:
            return dir / "local";
        case Place::Fuse:
            return m_fuse.path();
        case Place::OtherFuse:
            return m_other.path();
        }
        return {};
    }

    test_support::TempDir dir;
    test_support::ScopedEnv data_home { "XDG_DATA_HOME", (dir / "data").string() };

private:
    // Declared after the folder, so they are unmounted before it is removed.
    test_support::FaultFsMount m_fuse { dir / "backing", dir / "fuse", dir / "work" };
    test_support::FaultFsMount m_other { dir / "backing-other", dir / "fuse-other", dir / "work-other" };
};

TEST_F(FaultInjection, TheDetailsSheetNamesEachReasonAndWhereTheDataIsKept)
{
    using files::fileops::copy_kept_text;
    using files::fileops::quarantine_retained_text;
    using files::fileops::staging_retained_text;
    auto const L = Place::Local;
    auto const F = Place::Fuse;
    auto const G = Place::OtherFuse;
    Case const cases[] = {
        { "copy out, EIO reading the source", Operation::Copy, F, L,
            { { F, "read", "*/outbox/tree/sub/b.bin", "EIO" } }, "Input/output error", {} },
        { "copy in, ENOSPC writing the copy", Operation::Copy, L, F,
            { { F, "write", "*/inbox/.kesu-transfer-*/payload/*", "ENOSPC" } }, "No space left on device", {} },
        { "move out, EACCES unlinking the source", Operation::Move, F, L, { { F, "unlink", "*/outbox/*", "EACCES" } },
            "Permission denied", quarantine_retained_text },
        { "move in, EIO publishing and clearing the staging", Operation::Move, L, F,
            { { F, "rename", "*/inbox/tree", "EIO" }, { F, "unlink", "*/inbox/.kesu-transfer-*", "EIO" } },
            "Input/output error", staging_retained_text },
        { "move across, EIO setting the source aside and taking the copy back", Operation::Move, F, G,
            { { F, "rename", "*/outbox/.kesu-transfer-source-*", "EIO" },
                { G, "rename", "*/inbox/.kesu-transfer-*/payload", "EIO" } },
            "Input/output error", copy_kept_text },
        { "trash, EIO moving into the Trash", Operation::Trash, F, F, { { F, "rename", "*/.Trash-*/files/*", "EIO" } },
            "Input/output error", {} },
    };
    FileExplorerWidget explorer(test_support::explorer_environment(dir, dir.make_folder("local")));
    render(explorer);
    int number = 0;
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto const case_folder = std::to_string(++number);
        auto const outbox = root(row.from) / case_folder / "outbox";
        auto const inbox = root(row.to) / case_folder / "inbox";
        fs::create_directories(inbox);
        dir.write((outbox / "tree/a.txt").lexically_relative(dir.path()).string(), "alpha");
        dir.write((outbox / "tree/sub/b.bin").lexically_relative(dir.path()).string(), std::string(100000, 'b'));
        auto const source = outbox / "tree";
        auto const before = test_support::snapshot(source);

        explorer.navigate(outbox);
        render(explorer);
        select_only(explorer, "tree");
        for (auto const& rule : row.rules)
            mount(rule.on).fail(rule.operation, rule.pattern, rule.error);
        switch (row.operation) {
        case Operation::Copy:
        case Operation::Move:
            press(explorer, std::nullopt, row.operation == Operation::Move ? "x" : "c", control());
            explorer.navigate(inbox);
            render(explorer);
            press(explorer, std::nullopt, "v", control());
            break;
        case Operation::Trash:
            press(explorer, ui::Key::Delete, "");
            break;
        }
        render(explorer);

        auto const& failures = explorer.state().presentation.failures;
        ASSERT_EQ(failures.size(), 1u);
        auto const& text = failures[0].text;
        EXPECT_EQ(failures[0].item, source);
        EXPECT_NE(text.find(row.reason), std::string::npos) << text;
        // The notice names the reason too.
        ASSERT_TRUE(explorer.state().presentation.notice);
        EXPECT_TRUE(explorer.state().presentation.notice->ends_with(text)) << *explorer.state().presentation.notice;

        // The sheet opens from the keyboard and lists the failure in full,
        // with the place its data is kept in.
        press(explorer, std::nullopt, "D", control(true));
        ASSERT_TRUE(explorer.state().sheet);
        EXPECT_EQ(explorer.state().sheet->title, files::i18n::translate("files-failure-details-title"));
        auto const shown = sheet_text(*explorer.state().sheet);
        EXPECT_NE(shown.find(source.string() + ": " + text), std::string::npos) << shown;
        auto const& kept = failures[0].retained;
        EXPECT_EQ(shown.find("Your data is kept at ") != std::string::npos, kept.has_value()) << shown;
        EXPECT_EQ(kept.has_value(), !row.kept.empty());
        if (kept) {
            EXPECT_NE(shown.find("Your data is kept at " + kept->string()), std::string::npos) << shown;
            EXPECT_NE(text.find(std::string(row.kept) + kept->string() + ": "), std::string::npos) << text;
            EXPECT_TRUE(fs::exists(*kept)) << *kept;
            EXPECT_EQ(test_support::snapshot(*kept), before);
        }
        press(explorer, ui::Key::Escape, "");
        EXPECT_FALSE(explorer.state().sheet);

        // Whatever failed, the item is whole at its source or its destination.
        mount(Place::Fuse).heal();
        mount(Place::OtherFuse).heal();
        auto whole = [&](fs::path const& path) { return fs::exists(path) && test_support::snapshot(path) == before; };
        EXPECT_TRUE(whole(source) || whole(inbox / "tree"));
        if (row.operation != Operation::Move) {
            EXPECT_TRUE(whole(source));
        }
        // A copy that kept nothing left nothing behind, not even hidden.
        if (row.operation == Operation::Copy && row.kept.empty()) {
            EXPECT_TRUE(fs::is_empty(inbox));
        }
    }
}

}
