// Human names of file types from a shared MIME database laid out in a
// temporary folder, and from the system's own.

#include "app/mime_description.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using files::app::mime_type_description;

// Wraps `comments` verbatim in a shared-mime-info document whose root declares `type`; the caller
// passes whole comment elements, so a case can also supply an empty or attribute-carrying one.
std::string type_file(std::string const& type, std::string const& comments)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<mime-type xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\" type=\""
        + type + "\">\n" + comments + "</mime-type>\n";
}

// Each test gets a fresh temporary folder holding a user database and a system database, filled by
// SetUp before the test body runs.
struct MimeDatabase : ::testing::Test {
    test_support::TempDir dir;
    // Declared after `dir` because members are built in declaration order, so `dir` exists when
    // these paths are formed; the user folder comes first, and the layered case expects its entry
    // to win.
    std::vector<std::filesystem::path> folders { dir / "user/mime", dir / "system/mime" };

    void SetUp() override
    {
        // One type with an untranslated comment, a language, a language with region and an empty
        // French comment, so the cases can check each step of the language fallback.
        dir.write("system/mime/application/x-demo.xml",
            type_file("application/x-demo",
                "  <comment>Demo file</comment>\n  <comment xml:lang=\"de\">Demodatei</comment>\n"
                "  <comment xml:lang=\"de_AT\">Demo-Datei aus Wien</comment>\n"
                "  <comment xml:lang=\"fr\"></comment>\n"));
        // The same type sits in both folders with different comment text, so the answer shows
        // which folder was read.
        dir.write("system/mime/text/x-layered.xml", type_file("text/x-layered", "<comment>System's</comment>"));
        dir.write("user/mime/text/x-layered.xml", type_file("text/x-layered", "<comment>Mine</comment>"));
        // The first alias leads to the demo type; the second points at a path-like name that
        // lookup has to refuse rather than follow.
        dir.write("system/mime/aliases", "application/x-old-demo application/x-demo\ntext/x-bad ../../escape\n");
        // Stored under the name text/x-other-type but declaring a different type, so a lookup by
        // file name alone would accept it.
        dir.write("system/mime/text/x-other-type.xml", type_file("text/x-something-else", "<comment>No</comment>"));
        dir.write("system/mime/text/x-broken.xml", "<mime-type type=\"text/x-broken\"><comment>Half");
        // The XML comment alone is 1 << 20 = 1,048,576 bytes, so the file is over 1 MiB although
        // it is well formed.
        dir.write("system/mime/text/x-huge.xml",
            type_file("text/x-huge", "<comment>Huge</comment>\n<!--" + std::string(1 << 20, 'x') + "-->\n"));
        // Well-formed for the name that would reach it, so only the name check keeps it out.
        dir.write("system/secret.xml", type_file("../secret", "<comment>Outside the database</comment>"));
    }
};

TEST_F(MimeDatabase, CommentsByLanguageFolderAndAlias)
{
    struct Case {
        char const* what;
        char const* mime;
        std::vector<std::string> languages;
        std::optional<std::string> description;
    };
    // Worked example: for "../secret", system/mime/../secret.xml is system/secret.xml, and
    // "application/../../secret" lands on the same file. With { "de_DE", "de" } there is no de_DE
    // comment, so the de one is taken.
    Case const cases[] = {
        { "untranslated", "application/x-demo", {}, "Demo file" },
        { "region first", "application/x-demo", { "de_AT", "de" }, "Demo-Datei aus Wien" },
        { "then the language", "application/x-demo", { "de_DE", "de" }, "Demodatei" },
        { "an empty translation is passed over", "application/x-demo", { "fr" }, "Demo file" },
        { "no such translation", "application/x-demo", { "ja" }, "Demo file" },
        { "through an alias", "application/x-old-demo", { "de" }, "Demodatei" },
        { "the user's folder first", "text/x-layered", {}, "Mine" },
        { "unknown type", "application/x-nothing", {}, std::nullopt },
        { "an alias to a malformed name", "text/x-bad", {}, std::nullopt },
        { "a file describing another type", "text/x-other-type", {}, std::nullopt },
        { "broken XML", "text/x-broken", {}, std::nullopt },
        { "larger than 1 MiB", "text/x-huge", {}, std::nullopt },
        { "up out of the database", "../secret", {}, std::nullopt },
        { "a subtype leaving its folder", "application/../../secret", {}, std::nullopt },
        { "no subtype", "application", {}, std::nullopt },
        { "two slashes", "application/x-demo/x", {}, std::nullopt },
        { "empty", "", {}, std::nullopt },
    };
    for (auto const& c : cases) {
        // Labels any failure with the case's name, since all cases share one test.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mime_type_description(c.mime, c.languages, folders), c.description);
    }
}

TEST(MimeDescription, LanguagesAndFoldersFromTheEnvironment)
{
    using files::app::mime_comment_languages;
    // A region tag yields the underscore form first and then the bare language; a bare language
    // yields only itself.
    EXPECT_EQ(
        mime_comment_languages(*files::i18n::parse_language_id("de-DE")), (std::vector<std::string> { "de_DE", "de" }));
    EXPECT_EQ(mime_comment_languages(*files::i18n::parse_language_id("de")), (std::vector<std::string> { "de" }));
    EXPECT_TRUE(mime_comment_languages(*files::i18n::parse_language_id("qps")).empty());

    test_support::ScopedEnv data_home("XDG_DATA_HOME", "/data/home");
    // Relative and empty XDG_DATA_DIRS entries are dropped; XDG_DATA_HOME and each kept entry get
    // "mime" appended, the home one first.
    test_support::ScopedEnv data_dirs("XDG_DATA_DIRS", "/opt/share:relative/ignored::/usr/share");
    EXPECT_EQ(files::app::shared_mime_folders(),
        (std::vector<std::filesystem::path> { "/data/home/mime", "/opt/share/mime", "/usr/share/mime" }));
    // With both variables unset, the home falls back to HOME/.local/share and the data dirs to
    // /usr/local/share and /usr/share.
    test_support::ScopedEnv no_home("XDG_DATA_HOME", std::nullopt);
    test_support::ScopedEnv home("HOME", "/home/u");
    test_support::ScopedEnv no_dirs("XDG_DATA_DIRS", std::nullopt);
    EXPECT_EQ(files::app::shared_mime_folders(),
        (std::vector<std::filesystem::path> {
            "/home/u/.local/share/mime", "/usr/local/share/mime", "/usr/share/mime" }));
}

// The system's database (shared-mime-info) names everyday types.
TEST(MimeDescription, TheSystemDatabaseNamesEverydayTypes)
{
    // Reads the machine's installed database, so this test needs shared-mime-info present at this
    // path.
    std::vector<std::filesystem::path> const system { "/usr/share/mime" };
    for (char const* mime : { "application/vnd.oasis.opendocument.spreadsheet", "application/pdf", "image/png",
             "text/plain", "audio/wav" }) {
        SCOPED_TRACE(mime);
        auto description = mime_type_description(mime, {}, system);
        // ASSERT inside the loop returns from the test at the first missing type, skipping the
        // rest.
        ASSERT_TRUE(description);
        // A real description differs from the raw MIME name and is not empty; its wording is left
        // unchecked.
        EXPECT_NE(*description, mime);
        EXPECT_FALSE(description->empty());
    }
}

}
