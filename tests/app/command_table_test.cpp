/*
 * Checks that the command table maps every Command alternative, rows to commands and back. Each
 * alternative has a row, names are unique within a surface, and every published action, menu item
 * and key binding leads to a row that makes the same alternative with the same invocation kind.
 * Every row marked refused_in_archive is also run inside a browsed archive to confirm the refusal,
 * and clicks and grid arrows are shown to change the selection through apply. The helpers build
 * one default Command per variant alternative and find a published action's row from its action id
 * and payload.
 */
#include "app/command.h"
#include "app/command_table.h"
#include "app/explorer_actions.h"
#include "app/explorer_resources.h"
#include "app/key_map.h"
#include "app/menus.h"
#include "app/navigation.h"
#include "command/payload.h"
#include "fileops/archive.h"
#include "i18n/translate.h"
#include "support/temp_dir.h"

#include <set>
#include <utility>

#include <gtest/gtest.h>

using namespace files::app;
namespace fs = std::filesystem;

namespace {

// The pack expansion yields one Command per alternative index, each default-constructed with
// std::in_place_index, in variant order.
template<std::size_t... I> std::vector<Command> every_alternative(std::index_sequence<I...>)
{
    return { Command { std::in_place_index<I> }... };
}

std::vector<Command> every_alternative()
{
    // For a variant of N alternatives this covers indexes 0 to N-1, so a new alternative in
    // Command is checked without editing the test.
    return every_alternative(std::make_index_sequence<std::variant_size_v<Command>> {});
}

// The row a published action names, or null.
CommandRow const* row_of_action(ui::ActionSpec const& action)
{
    // An action without a payload is looked up as though its payload were the JSON null.
    auto payload = action.payload().value_or("null");
    if (action.action_id() == "files.folder-command") {
        // A folder command carries its name as a JSON string.
        auto name = files::command::decode_string(payload);
        return name ? find_command(Surface::FolderCommand, *name) : nullptr;
    }
    if (action.action_id() == "files.entry-command") {
        // An entry command carries an array whose first element is the command name. The rest,
        // such as the entry address, does not affect the lookup.
        auto parts = files::command::decode_string_array(payload);
        return parts && !parts->empty() ? find_command(Surface::EntryCommand, parts->front()) : nullptr;
    }
    // Any other action is its own row, keyed by its action id on the Action surface.
    return find_command(Surface::Action, action.action_id());
}

}

TEST(CommandTable, EveryCommandHasItsRowAndEveryNameIsUnique)
{
    for (auto const& command : every_alternative()) {
        SCOPED_TRACE(command.index());
        // Each alternative's row must make a Command of that same alternative. SCOPED_TRACE names
        // the index that fails.
        EXPECT_EQ(row_of(command).make().index(), command.index());
    }
    std::set<std::pair<Surface, std::string_view>> names;
    for (auto const& row : command_table()) {
        // The second member of emplace's result is false on a duplicate. A name may therefore
        // appear on two surfaces but never twice on one.
        EXPECT_TRUE(names.emplace(row.surface, row.name).second) << row.name;
        // Rows that make the same command agree on how it is guarded.
        auto const& first = row_of(row.make());
        EXPECT_EQ(first.refused_in_archive, row.refused_in_archive) << row.name;
    }

    struct Kind {
        Surface surface;
        std::string_view name;
        std::optional<ui::InvocationKind> kind;
    };
    // These are spot checks of kinds. An expected nullopt means the name has no row on that
    // surface, so refresh is no folder command and rename is no entry command.
    Kind const kinds[] = {
        { Surface::FolderCommand, "up", ui::InvocationKind::Navigation },
        { Surface::FolderCommand, "terminal", ui::InvocationKind::Effect },
        { Surface::FolderCommand, "refresh", std::nullopt },
        { Surface::EntryCommand, "properties", ui::InvocationKind::Navigation },
        { Surface::EntryCommand, "trash", ui::InvocationKind::Effect },
        { Surface::EntryCommand, "rename", std::nullopt },
    };
    for (auto const& k : kinds) {
        auto const* row = find_command(k.surface, k.name);
        EXPECT_EQ(row ? std::optional(row->kind) : std::nullopt, k.kind) << k.name;
    }
}

TEST(CommandTable, EveryPublishedActionReachesACommandOfItsKind)
{
    // A zip, a subfolder, a template, a trash undo and a non-empty clipboard make the explorer
    // publish as many kinds of action as it can.
    test_support::TempDir dir;
    dir.write("shown/notes.txt", "n");
    dir.write("shown/trip.zip", "PK\x03\x04");
    dir.make_folder("shown/box");
    dir.write("templates/Letter.odt", "l");
    ExplorerState state;
    state.environment.templates_folder = dir / "templates";
    state.trash_undo = files::fileops::TrashUndo { { dir / "gone" } };
    state.clipboard.items = { dir / "shown" / "notes.txt" };
    load(state, dir / "shown", {});

    std::size_t checked = 0;
    // Once as an ordinary folder and once as the Trash, which publishes
    // other commands.
    for (auto trash : { std::optional<fs::path>(), std::optional<fs::path>(dir / "shown") }) {
        // Setting the trash folder to the shown folder makes the listing count as the Trash.
        state.environment.trash_folder = trash;
        for (auto const& resource : explorer_resources(state)) {
            for (auto const& action : resource.actions()) {
                SCOPED_TRACE(resource.address() + " " + action.operation());
                auto const* row = row_of_action(action);
                // ASSERT stops at the first unmapped action, because row is dereferenced next.
                ASSERT_NE(row, nullptr);
                EXPECT_EQ(row->kind, action.kind());
                ++checked;
            }
        }
    }
    // The floor on the count catches the loops quietly checking nothing, for example if no
    // resources were published.
    EXPECT_GT(checked, 60u);
}

TEST(CommandTable, EveryMenuItemAndKeyMakesACommandOfTheTable)
{
    test_support::TempDir dir;
    auto box = dir.make_folder("shown/box");
    dir.write("shown/trip.zip", "PK\x03\x04");
    ExplorerState state;
    load(state, dir / "shown", {});
    // Menus are gathered here with every entry selected and again below with only the first. Items
    // offered for either selection size are therefore both checked.
    state.selection.select_all(state.location.entries.size());
    state.clipboard.items = { box };
    state.trash_undo = files::fileops::TrashUndo { { dir / "gone" } };
    state.environment.favourites = { { {}, dir / "shown", files::favorites::PlaceKind::Folder } };
    // The context carries one template path, which templates_menu_entries turns into items.
    MenuContext const context { { dir / "Letter.odt" }, true };

    std::vector<MenuEntry> items = context_menu_entries(state, context);
    for (auto const& more : { view_menu_entries(state, context), sort_menu_entries(state),
             templates_menu_entries(context.templates), favourite_menu_entries(box) })
        items.insert(items.end(), more.begin(), more.end());
    state.selection.select_only(0);
    for (auto const& more : { context_menu_entries(state, context) })
        items.insert(items.end(), more.begin(), more.end());
    std::size_t commands = 0;
    for (auto const& item : items) {
        // Items that carry no command are skipped and left out of the count.
        if (!item.command)
            continue;
        ++commands;
        EXPECT_EQ(row_of(*item.command).make().index(), item.command->index()) << item.label;
    }
    EXPECT_GT(commands, 25u);

    for (auto const& binding : key_bindings()) {
        // The key event is rebuilt from the binding's chord: Primary sets control, and
        // PrimaryShift sets control and shift.
        ui::KeyPressed key { binding.key, std::string(binding.text), {}, false };
        key.modifiers.alt = binding.chord == Chord::Alt;
        key.modifiers.control = binding.chord == Chord::Primary || binding.chord == Chord::PrimaryShift;
        key.modifiers.shift = binding.chord == Chord::PrimaryShift;
        SCOPED_TRACE(std::string(binding.text) + (binding.key ? "key" : ""));
        auto command = key_command(key);
        ASSERT_TRUE(command);
        // No earlier binding hides this one.
        EXPECT_EQ(*command, binding.make());
        // The command the key produced must also have its own row in the table.
        EXPECT_EQ(row_of(*command).make().index(), command->index());
    }
}

TEST(CommandTable, EveryArchiveRefusedCommandIsRefusedInsideAnArchive)
{
    test_support::TempDir dir;
    auto inside = dir.write("src/inside.txt", "hello");
    ASSERT_TRUE(files::fileops::create_zip(dir / "a.zip", { inside }));
    ExplorerState state;
    // The stub lists the archive as empty, which is enough for load to make a.zip a read-only
    // location.
    LoadHooks hooks;
    hooks.list_archive = [](fs::path const&) -> std::optional<base::Result<std::vector<files::model::Entry>>> {
        return std::vector<files::model::Entry> {};
    };
    load(state, dir / "a.zip", hooks);
    // A real file on the clipboard lets Paste reach the archive refusal.
    state.clipboard.items = { inside };
    auto const read_only = files::i18n::translate("files-archive-read-only");
    auto const before = dir.listing();

    std::size_t refused = 0;
    // The rows come from the table rather than a fixed list, so a row newly marked
    // refused_in_archive is tested as soon as it exists.
    for (auto const& row : command_table()) {
        if (!row.refused_in_archive)
            continue;
        SCOPED_TRACE(row.name);
        ++refused;
        state.presentation.notice.reset();
        auto outcome = files::app::apply(state, row.make());
        ASSERT_FALSE(outcome.result);
        EXPECT_EQ(outcome.result.error().text(), read_only);
        EXPECT_EQ(state.presentation.notice, read_only);
    }
    // At least 13 rows must be refused. Fewer means rows lost their flag.
    EXPECT_GE(refused, 13u);
    // Comparing the listings shows that none of the refusals touched the disk.
    EXPECT_EQ(dir.listing(), before);

    // Refusals reach an invoker from outside as failures, not as success.
    auto copy = invoke_action(state, { "files.paste", 1, "null", {} });
    // The refusal comes back as Failed with the read-only text, so an outside caller cannot
    // mistake it for success.
    EXPECT_EQ(copy.outcome, ui::InvokeResult::Outcome::Failed);
    EXPECT_EQ(copy.failure, read_only);
}

// Clicks and the grid's arrow keys select through commands like every other
// change; an index the listing no longer holds changes nothing.
TEST(CommandTable, ClicksAndGridArrowsSelectThroughCommands)
{
    ExplorerState state;
    // The entries are built by hand with no disk access; substr(3) drops the leading /x/, leaving
    // the names a to d.
    for (char const* name : { "/x/a", "/x/b", "/x/c", "/x/d" }) {
        files::model::Entry entry;
        entry.path = name;
        entry.name = std::string(name).substr(3);
        state.location.entries.push_back(entry);
    }
    (void)apply(state, cmd::ClickEntry { 1, ui::ClickSelect::Replace });
    (void)apply(state, cmd::ClickEntry { 3, ui::ClickSelect::Toggle });
    EXPECT_EQ(state.selection.selected(), (std::vector<std::size_t> { 1, 3 }));
    (void)apply(state, cmd::ClickEntry { 0, ui::ClickSelect::Range });
    EXPECT_EQ(state.selection.selected(), (std::vector<std::size_t> { 0, 1, 2, 3 }));

    // reveal_primary is cleared first so the checks can tell whether SelectOnly set it.
    state.presentation.reveal_primary = false;
    (void)apply(state, cmd::SelectOnly { 9 });
    // Index 9 lies past the four entries, so the selection of four and the cleared flag both stay
    // as they were.
    EXPECT_EQ(state.selection.size(), 4u);
    EXPECT_FALSE(state.presentation.reveal_primary);
    (void)apply(state, cmd::SelectOnly { 2 });
    EXPECT_EQ(state.selection.selected(), (std::vector<std::size_t> { 2 }));
    EXPECT_EQ(state.selection.primary(), std::optional<std::size_t> { 2 });
    // A valid SelectOnly replaces the selection, makes index 2 primary and asks for it to be
    // revealed.
    EXPECT_TRUE(state.presentation.reveal_primary);
}
