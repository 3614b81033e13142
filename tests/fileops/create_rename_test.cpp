/*
 * Tests how names are chosen when a user creates or renames an item. The areas covered are the
 * rename editor's initial selection, validation of typed names, creating folders under numbered
 * free names, running out of numbered names, rename clashes, the editor state and notice after a
 * rename, and creating files from templates. Each test passes `render` as the message resolver.
 * Errors and notices therefore come back as their message id plus arguments, and the expectations
 * compare that exact text. Tests that touch the file system work inside their own `TempDir`.
 */
#include "fileops/create_rename.h"
#include "fileops/create_rename_notices.h"
#include "fileops/create_rename_templates.h"
#include "services/user_dirs/home.h"
#include "support/temp_dir.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace files::fileops;
namespace fs = std::filesystem;
using test_support::read_file;

namespace {

// Shows the chosen message id and its arguments, so tests see exactly which
// message a failure carries.
std::string render(Message const& message)
{
    // Builds the id first, then appends " name=value" for each argument in order. Strings go in as
    // they are and 64-bit integers go through to_string. For example, id files-name-exists with a
    // string argument name = "other.txt" renders as "files-name-exists name=other.txt".
    std::string text = message.id;
    for (auto const& argument : message.arguments) {
        text += " " + argument.name + "=";
        if (auto const* value = std::get_if<std::string>(&argument.value))
            text += *value;
        else
            text += std::to_string(std::get<std::int64_t>(argument.value));
    }
    return text;
}

// Renders instead of translating, so every expectation below matches ids and arguments rather than
// localized wording.
MessageResolver const resolve = render;

// Collapses a path result to "ok" or to its error text, so a single EXPECT_EQ can check which
// failure occurred.
std::string error_of(base::Result<fs::path> const& result) { return result ? "ok" : result.error().text(); }

}

// The cases fix the rules. Folders keep the whole name. A file loses only its last dot part
// (photo.2024.jpeg keeps photo.2024), except that a compression suffix after .tar goes with it,
// ignoring case (backup.TAR.XZ keeps backup). A leading dot never starts an extension, and a
// trailing dot with nothing after it keeps the whole name.
TEST(RenameStemLength, SelectsTheStemOfFilesAndTheWholeNameOtherwise)
{
    struct Case {
        char const* name;
        ItemKind kind;
        char const* selected;
    };
    Case const cases[] = {
        { "Budget.ods", ItemKind::File, "Budget" },
        { "archive.tar.gz", ItemKind::File, "archive" },
        { "backup.TAR.XZ", ItemKind::File, "backup" },
        { "photo.2024.jpeg", ItemKind::File, "photo.2024" },
        { "notes.gz", ItemKind::File, "notes" },
        { "tar.gz", ItemKind::File, "tar" },
        { "README", ItemKind::File, "README" },
        { ".profile", ItemKind::File, ".profile" },
        { "..hidden", ItemKind::File, "..hidden" },
        { ".eslintrc.json", ItemKind::File, ".eslintrc" },
        { "profile.", ItemKind::File, "profile." },
        { "Projects.2024", ItemKind::Folder, "Projects.2024" },
        { "New Folder", ItemKind::Folder, "New Folder" },
        { "Grüße.odt", ItemKind::File, "Grüße" },
        { "", ItemKind::File, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string_view const name(c.name);
        // rename_stem_length returns a byte count, and substr turns it into the selected prefix.
        // For "Grüße.odt" the count is 7, because ü and ß each take two bytes in UTF-8.
        EXPECT_EQ(name.substr(0, rename_stem_length(name, c.kind)), c.selected);
    }
}

// Trimming removes multibyte and no-break spaces and tabs as well as ASCII spaces, but only at the
// ends (the inner narrow space in the last case stays). A name that trims to nothing is empty. "."
// and ".." fail under the slash id. A slash is reported before an embedded NUL. A bidirectional
// control is rejected anywhere, including one that trimming alone would leave behind.
TEST(ValidateName, TrimsAndRejectsWhatIsNotOneName)
{
    struct Case {
        std::string typed;
        char const* expected;
    };
    Case const cases[] = {
        { "  notes.txt  ", "notes.txt" },
        { "\xE3\x80\x80"
          "a b\xC2\xA0\t",
            "a b" },
        { ".hidden", ".hidden" },
        { "...", "..." },
        { "", "error files-name-empty" },
        { "   ", "error files-name-empty" },
        { "\xE2\x80\x83\n", "error files-name-empty" },
        { "a/b", "error files-name-slash" },
        { "/", "error files-name-slash" },
        { ".", "error files-name-slash" },
        { " .. ", "error files-name-slash" },
        { std::string("a\0b", 3), "error files-name-nul" },
        { std::string("a/\0", 3), "error files-name-slash" },
        { "photo\u202Egpj.exe", "error files-name-bidi" },
        { "\u2066x\u2069", "error files-name-bidi" },
        { "a\u200Eb", "error files-name-bidi" },
        { "\u061C", "error files-name-bidi" },
        { "\u2067 ", "error files-name-bidi" },
        // The neighbours of the controls are ordinary characters.
        { "\u2010\u202F\u206A\u0610", "\u2010\u202F\u206A\u0610" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.typed);
        auto name = validate_name(c.typed, resolve);
        // Maps both outcomes to one string, so a valid name and an error id compare against the
        // same column.
        EXPECT_EQ(name ? *name : "error " + name.error().text(), c.expected);
    }
}

TEST(CreateFolder, NumbersTheNameWhenTaken)
{
    // The cases share this folder and run in order, so each folder created takes its name away
    // from the next case.
    test_support::TempDir dir;
    dir.write("notes.txt", "x");
    ::symlink("nowhere", (dir / "dangling").c_str());
    struct Case {
        char const* typed;
        char const* expected;
    };
    // The padded third "New Folder" is trimmed and then numbered 3. For "notes.txt" the number
    // goes before the extension.
    Case const cases[] = {
        { "New Folder", "New Folder" },
        { "New Folder", "New Folder 2" },
        { " New Folder ", "New Folder 3" },
        { "notes.txt", "notes 2.txt" },
        { "dangling", "dangling 2" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        auto created = create_folder(dir.path(), c.typed, resolve);
        ASSERT_TRUE(created) << created.error().text();
        EXPECT_EQ(*created, dir / c.expected);
        // symlink_status checks the created entry itself, so a symlink pointing at a folder would
        // not pass.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(*created)));
    }
}

// An empty name gets the folder-specific id, while slash and ".." errors keep the general name
// ids. A missing parent folder yields the OS text with ENOENT, and the temp folder stays empty.
TEST(CreateFolder, Failures)
{
    test_support::TempDir dir;
    EXPECT_EQ(error_of(create_folder(dir.path(), "  ", resolve)), "files-folder-name-empty");
    EXPECT_EQ(error_of(create_folder(dir.path(), "a/b", resolve)), "files-name-slash");
    EXPECT_EQ(error_of(create_folder(dir.path(), "..", resolve)), "files-name-slash");
    auto missing = create_folder(dir / "missing", "New Folder", resolve);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text(), "No such file or directory");
    EXPECT_TRUE(missing.error().is_errno(ENOENT));
    EXPECT_EQ(dir.listing(), std::vector<std::string> {});
}

TEST(UniqueChildPath, ReportsExhaustedNames)
{
    test_support::TempDir dir;
    dir.write("a", "");
    // Takes every candidate from "a 2" to "a 9999" as well as "a". The exhausted result shows the
    // allocator never tries beyond 9999, while an unrelated base name "b" is still free.
    for (int n = 2; n <= 9999; ++n)
        dir.write("a " + std::to_string(n), "");
    auto path = unique_child_path(dir.path(), "a", resolve);
    EXPECT_EQ(error_of(path), "files-destination-names-exhausted name=a path=" + dir.path().string());
    EXPECT_EQ(*unique_child_path(dir.path(), "b", resolve), dir / "b");
}

// Each case gets a fresh folder holding notes.txt, other.txt, a symlink "link" to notes.txt and a
// hard link "hardlink" to it. Renaming to the same name, or changing only the case, succeeds. Any
// other existing entry clashes, including a symlink or a hard link to the very same file. The
// target other.txt is never overwritten.
TEST(RenameItem, RulesOfTheTarget)
{
    struct Case {
        char const* source;
        char const* typed;
        char const* expected;
    };
    Case const cases[] = {
        { "notes.txt", "  renamed.txt ", "renamed.txt" },
        { "notes.txt", "notes.txt", "notes.txt" },
        { "notes.txt", "other.txt", "error files-name-exists name=other.txt" },
        { "notes.txt", "link", "error files-name-exists name=link" },
        { "link", "notes.txt", "error files-name-exists name=notes.txt" },
        { "notes.txt", "Notes.txt", "Notes.txt" },
        { "notes.txt", "hardlink", "error files-name-exists name=hardlink" },
        { "notes.txt", "..", "error files-name-slash" },
        { "notes.txt", " ", "error files-name-empty" },
        { "notes.txt", "sub/x", "error files-name-slash" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.typed);
        test_support::TempDir dir;
        dir.write("notes.txt", "notes");
        dir.write("other.txt", "other");
        ::symlink("notes.txt", (dir / "link").c_str());
        ::link((dir / "notes.txt").c_str(), (dir / "hardlink").c_str());
        auto renamed = rename_item(dir / c.source, c.typed, resolve);
        EXPECT_EQ(renamed ? renamed->filename().native() : "error " + renamed.error().text(), c.expected);
        EXPECT_EQ(read_file(dir / "other.txt"), "other");
        if (!renamed) {
            // On failure the source must still be there. symlink_status checks the "link" entry
            // itself rather than its target.
            EXPECT_TRUE(fs::exists(fs::symlink_status(dir / c.source)));
        }
    }
}

TEST(RenameItem, NeedsAParentAndReportsOsErrors)
{
    // "/" has no parent folder, so the rename fails with its own id before the file system is
    // touched.
    EXPECT_EQ(error_of(rename_item("/", "x", resolve)), "files-no-parent");
    test_support::TempDir dir;
    auto missing = rename_item(dir / "gone", "new", resolve);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text(), "No such file or directory");
}

// These calls run in sequence on the same file. The unchanged and clashing attempts leave
// notes.txt in place, so the third call still renames it to final.txt.
TEST(CommitRename, EditorStateAndNotices)
{
    test_support::TempDir dir;
    auto notes = dir.write("notes.txt", "n");
    dir.write("other.txt", "o");

    // After trimming, the typed name equals the current one, so the editor closes with no notice
    // and no rename.
    auto unchanged = commit_rename(notes, "  notes.txt ", resolve);
    EXPECT_EQ(unchanged.editor, RenameEditor::Close);
    EXPECT_EQ(unchanged.notice, std::nullopt);

    auto clash = commit_rename(notes, "other.txt", resolve);
    EXPECT_EQ(clash.editor, RenameEditor::StayOpen);
    ASSERT_TRUE(clash.notice);
    // On a clash the failure notice wraps the rename error's text as its error argument, and the
    // editor stays open so the name can be corrected.
    EXPECT_EQ(render(*clash.notice), "files-rename-failed error=files-name-exists name=other.txt");

    auto done = commit_rename(notes, "final.txt", resolve);
    EXPECT_EQ(done.editor, RenameEditor::Close);
    EXPECT_EQ(done.renamed, dir / "final.txt");
    ASSERT_TRUE(done.notice);
    EXPECT_EQ(done.notice->id, "files-renamed");

    // A name that is not UTF-8 never counts as unchanged, so the rename runs.
    auto raw = dir.write("raw\xFF", "r");
    auto same_bytes = commit_rename(raw, "raw\xFF", resolve);
    EXPECT_EQ(same_bytes.editor, RenameEditor::Close);
    ASSERT_TRUE(same_bytes.notice);
    EXPECT_EQ(same_bytes.notice->id, "files-renamed");
}

TEST(NewFolder, CreatesNumberedFoldersWithNotices)
{
    test_support::TempDir dir;
    dir.make_folder("New Folder");
    // The existing "New Folder" pushes the first new one to "New Folder 2", and the next call then
    // takes 3.
    auto second = new_folder(dir.path(), "New Folder", resolve);
    EXPECT_EQ(second.created, dir / "New Folder 2");
    EXPECT_EQ(render(second.notice), "files-created-folder");
    EXPECT_EQ(new_folder(dir.path(), "New Folder", resolve).created, dir / "New Folder 3");

    auto failed = new_folder(dir / "missing", "New Folder", resolve);
    EXPECT_EQ(failed.created, std::nullopt);
    // A failure gives no created path and a notice whose error argument carries the OS text.
    EXPECT_EQ(render(failed.notice), "files-new-folder-failed error=No such file or directory");
}

class Templates : public ::testing::Test {
protected:
    // m_dir is constructed before this body runs. The home override therefore points into it for
    // the whole test and is cleared again on destruction, so no test reads the real home folder.
    Templates() { services::set_home_override(m_dir / "home"); }
    ~Templates() override { services::set_home_override(std::nullopt); }
    test_support::TempDir m_dir;
};

// The argument stands in for an environment value. An unset, empty or whitespace-only value, or
// one that is not UTF-8, falls back to home/Templates. Any other value is trimmed and used as it
// is.
TEST_F(Templates, FolderFromTheEnvironmentOrTheHome)
{
    struct Case {
        char const* value;
        fs::path expected;
    };
    Case const cases[] = {
        { nullptr, m_dir / "home/Templates" },
        { "", m_dir / "home/Templates" },
        { "  \t ", m_dir / "home/Templates" },
        { "/srv/raw\xFF", m_dir / "home/Templates" },
        { "  /srv/templates ", "/srv/templates" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EQ(templates_folder(c.value), c.expected);
    }
}

TEST_F(Templates, OnlyVisibleRegularFilesAreOffered)
{
    auto folder = m_dir.make_folder("home/Templates");
    m_dir.write("home/Templates/.hidden", "h");
    m_dir.write("home/Templates/sub/Inner.txt", "i");
    auto letter = m_dir.write("home/Templates/Letter.odt", "letter");
    m_dir.write("home/Templates/.config.d/x", "");
    ::symlink("Letter.odt", (folder / "Link.odt").c_str());
    auto plain = m_dir.write("home/Templates/Makefile", "all:");

    // Only visible regular files directly in the folder are offered. The hidden file, the hidden
    // folder, the subfolder and the symlink Link.odt are all left out.
    EXPECT_EQ(list_templates(folder), (std::vector<fs::path> { letter, plain }));
    // Labels drop the extension the same way the rename stem does, so a leading-dot name such as
    // .bashrc stays whole. The label is built from the path alone, so the file need not exist.
    EXPECT_EQ(render(template_label(letter)), "files-new-from-template name=Letter");
    EXPECT_EQ(render(template_label(plain)), "files-new-from-template name=Makefile");
    EXPECT_EQ(render(template_label(folder / ".bashrc")), "files-new-from-template name=.bashrc");
    // A missing templates folder gives an empty list, not an error.
    EXPECT_EQ(list_templates(m_dir / "missing"), std::vector<fs::path> {});
}

TEST_F(Templates, NewFileCopiesContentAndPermissions)
{
    auto letter = m_dir.write("home/Templates/Letter.odt", "letter");
    ::chmod(letter.c_str(), 0750);
    auto target = m_dir.make_folder("work");

    auto first = new_file_from_template(letter, target, resolve);
    EXPECT_EQ(first.created, target / "Letter.odt");
    EXPECT_EQ(render(first.notice), "files-created-file");
    // A second copy into the same folder gets a numbered name and the template's content.
    EXPECT_EQ(new_file_from_template(letter, target, resolve).created, target / "Letter 2.odt");
    EXPECT_EQ(read_file(target / "Letter 2.odt"), "letter");
    struct stat info { };
    ASSERT_EQ(::stat((target / "Letter.odt").c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits, which must match the template's 0750.
    EXPECT_EQ(info.st_mode & 0777, 0750u);

    auto failed = new_file_from_template(m_dir / "home/Templates/gone", target, resolve);
    EXPECT_EQ(failed.created, std::nullopt);
    // A missing template yields no created path and the failure notice.
    EXPECT_EQ(failed.notice.id, "files-new-file-failed");
}
