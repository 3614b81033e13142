/*
 * Runs the accounts command-line tool in process against a temporary configuration root and a
 * private secret service, and checks its exit status, what it prints, what it stores in the vault
 * and what it leaves on disk. One test walks an account through add, list, disable, enable and
 * remove. The other feeds it malformed or rejected input and checks that it refuses each one
 * without creating anything.
 */
#include "accounts_tool/accounts_command.h"
#include "services/accounts/account_store.h"
#include "services/accounts/secret_vault.h"
#include "services/accounts/sync_status.h"
#include "support/remote_servers.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace files::accounts_tool;
using namespace services::accounts;
using test_support::TempDir;

namespace {

struct Run {
    int status;
    std::string out;
    std::string err;
};

// Runs one command with in-memory standard streams and captures its status and output. An empty
// input becomes a single newline, so the input stream always has one line to read.
Run run(std::vector<std::string> const& arguments, std::filesystem::path const& root, std::string input = "")
{
    char* out_text = nullptr;
    char* err_text = nullptr;
    std::size_t out_size = 0;
    std::size_t err_size = 0;
    std::FILE* out = ::open_memstream(&out_text, &out_size);
    std::FILE* err = ::open_memstream(&err_text, &err_size);
    if (input.empty())
        input = "\n";
    std::FILE* in = ::fmemopen(input.data(), input.size(), "r");
    int status = run_accounts_command(arguments, root, { in, out, err });
    // Memory streams publish their buffer and size only when flushed or closed, so all three are
    // closed before the result is copied out.
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    Run result { status, std::string(out_text, out_size), std::string(err_text, err_size) };
    // open_memstream allocates these buffers with malloc and leaves them to the caller.
    std::free(out_text);
    std::free(err_text);
    return result;
}

// Every file under the root, as one text.
std::string everything_under(std::filesystem::path const& root)
{
    // Used to show that a password never lands in plain text in any file under the configuration
    // root.
    std::string all;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            all += test_support::read_file(entry.path());
    }
    return all;
}

}

TEST(AccountsCommand, AddListDisableEnableRemove)
{
    TempDir dir;
    // Secrets go to a session keyring under the temporary directory; an empty failure text means
    // the session started.
    test_support::SecretServiceSession keyring(dir / "keyring");
    ASSERT_EQ(keyring.failure(), "");
    auto const root = dir / "config";
    std::string const password = "s3cret words";

    // The first password ends in a newline and the second does not, so both forms of standard
    // input must be accepted; on success the tool prints only the account id and a newline.
    auto added = run({ "add", "--kind", "webdav", "--url", "https://dav.example/files", "--user", "sam", "--name",
                         "Work files", "--id", "work", "--password-stdin" },
        root, password + "\n");
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "work\n");
    auto generated
        = run({ "add", "--kind", "nextcloud", "--url", "https://nc.example", "--user", "sam", "--password-stdin" },
            root, password);
    ASSERT_EQ(generated.status, 0) << generated.err;
    EXPECT_TRUE(generated.out.starts_with("nextcloud-")) << generated.out;
    // Drops the trailing newline to get the generated id.
    auto const nextcloud_id = generated.out.substr(0, generated.out.size() - 1);

    auto vault = SecretVault::open();
    ASSERT_TRUE(vault);
    EXPECT_EQ((*vault->get(*AccountId::from_text("work")))->view(), password);
    EXPECT_EQ(everything_under(root).find(password), std::string::npos);

    // A new account starts out needing sign-in; the list prints tab-separated id, kind, status,
    // name and URL, with an empty name field for the account added without --name.
    ASSERT_TRUE(AccountSyncReporter(root).needs_authentication(*AccountId::from_text("work")));
    auto listed = run({ "list" }, root);
    EXPECT_EQ(listed.out,
        "work\twebdav\tSign-in required\tWork files\thttps://dav.example/files\n" + nextcloud_id
            + "\tnextcloud\tNot checked yet\t\thttps://nc.example\n");

    EXPECT_EQ(run({ "disable", "work" }, root).status, 0);
    EXPECT_TRUE(run({ "list" }, root).out.starts_with("work\twebdav\tDisabled\t"));
    // Enabling again brings back the earlier status rather than a fresh one.
    EXPECT_EQ(run({ "enable", "work" }, root).status, 0);
    EXPECT_TRUE(run({ "list" }, root).out.starts_with("work\twebdav\tSign-in required\t"));

    // Removal clears the secret, the sync status and the stored account; removing the same id
    // again fails with status 1.
    EXPECT_EQ(run({ "remove", "work" }, root).status, 0);
    EXPECT_FALSE(*vault->get(*AccountId::from_text("work")));
    EXPECT_FALSE(AccountSyncStatusStore::load(root).get(*AccountId::from_text("work")));
    EXPECT_EQ(AccountStore::load(root)->accounts().size(), 1u);
    EXPECT_EQ(run({ "remove", "work" }, root).status, 1);
}

TEST(AccountsCommand, RefusesBadInputWithoutWritingAnything)
{
    TempDir dir;
    auto const root = dir / "config";
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int status;
    };
    // Status 2 marks a command line the tool cannot parse, and 1 marks values it parses but
    // rejects, such as a plain http URL, a URL with credentials, an id with a slash, an empty
    // password or a 4097-byte one.
    std::vector<Case> const cases {
        { {}, "", 2 },
        { { "frobnicate" }, "", 2 },
        { { "add", "--kind", "webdav" }, "", 2 },
        { { "add", "--kind", "ftp", "--url", "https://x.example" }, "", 2 },
        { { "add", "--kind", "webdav", "--url", "https://x.example", "--password", "pw" }, "", 2 },
        { { "add", "--kind", "webdav", "--url", "http://x.example", "--password-stdin" }, "pw\n", 1 },
        { { "add", "--kind", "webdav", "--url", "https://u:pw@x.example", "--password-stdin" }, "pw\n", 1 },
        { { "add", "--kind", "nextcloud", "--url", "https://x.example", "--password-stdin" }, "pw\n", 1 },
        { { "add", "--kind", "webdav", "--url", "https://x.example", "--id", "a/b", "--password-stdin" }, "pw\n", 1 },
        { { "add", "--kind", "webdav", "--url", "https://x.example", "--password-stdin" }, "\n", 1 },
        { { "add", "--kind", "webdav", "--url", "https://x.example", "--password-stdin" }, std::string(4097, 'p'), 1 },
        { { "enable", "nobody" }, "", 1 },
    };
    for (auto const& c : cases) {
        auto result = run(c.arguments, root, c.input);
        EXPECT_EQ(result.status, c.status) << (c.arguments.empty() ? "" : c.arguments[0]) << " " << result.err;
        // Every refusal must explain itself on stderr without ever echoing the password it was
        // given on stdin.
        EXPECT_NE(result.err, "");
        EXPECT_EQ(result.err.find("pw\n"), std::string::npos);
    }
    // No refused command may even create the configuration root.
    EXPECT_FALSE(std::filesystem::exists(root));
}
