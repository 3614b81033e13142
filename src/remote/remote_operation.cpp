/*
 * Runs one remote job. The account is resolved, the first argument picks the operation, and the
 * client call's result becomes a RemoteOutcome. Downloads go through download_target and
 * write_new_file: the local file is named after the href's last segment and is created only where
 * nothing is there, so a download never overwrites anything. Every failure comes back as
 * outcome::Failed with its RemoteError, an unknown operation or too few arguments included.
 */
#include "remote/remote_operation.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files::remote {

namespace {

    RemoteOutcome failed(RemoteError error) { return outcome::Failed { error }; }

    // Turns a finished request into Done with the fixed message, or into Failed with the request's
    // error; the value itself is not looked at.
    template<typename T> RemoteOutcome done(RemoteResult<T> const& result, char const* message)
    {
        if (!result)
            return failed(result.error());
        return outcome::Done { message };
    }

    // stat follows links, so a dangling link counts as absent here, and write_new_file's O_EXCL
    // refuses it later. Any error other than ENOENT, such as a permission error, counts as
    // present, so the download stops instead of going on.
    bool exists_following_links(std::filesystem::path const& path)
    {
        struct stat status { };
        return ::stat(path.c_str(), &status) == 0 || errno != ENOENT;
    }

    RemoteOutcome download(RemoteAccountClient& client, RemoteJob const& job)
    {
        auto const& href = job.arguments[2];
        auto target = download_target(job.destination_folder, href);
        if (!target)
            return failed(target.error());
        // Looked at before anything is fetched, and again when the file is
        // made (the folder may change meanwhile).
        if (exists_following_links(*target))
            return failed(RemoteError::Changed);
        auto body = download_entry(client, href);
        if (!body)
            return failed(body.error());
        if (auto written = write_new_file(*target, *body); !written)
            return failed(written.error());
        return outcome::Downloaded { *target };
    }

}

RemoteResult<std::filesystem::path> download_target(std::filesystem::path const& folder, std::string const& href)
{
    auto const slash = href.rfind('/');
    auto const name = slash == std::string::npos ? href : href.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        return remote_failure(RemoteError::InvalidResponse);
    return folder / name;
}

RemoteResult<void> write_new_file(std::filesystem::path const& target, ResponseBody const& body)
{
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // EEXIST from O_EXCL means something is at the target, a dangling link included; any other
    // open error is Failed.
    if (fd < 0)
        return remote_failure(errno == EEXIST ? RemoteError::Changed : RemoteError::Failed);
    bool ok = true;
    for (auto const& block : body.blocks()) {
        std::size_t written = 0;
        while (ok && written < block.size()) {
            auto n = ::write(fd, block.data() + written, block.size() - written);
            // An interrupted write is retried. A write of zero bytes ends the loop as a failure,
            // so it cannot spin.
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            written += ok ? static_cast<std::size_t>(n) : 0;
        }
    }
    // close runs even after a failed write, and an error from close also counts as a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        // Ours, just made: a partial file is not left behind.
        ::unlink(target.c_str());
        return remote_failure(RemoteError::Failed);
    }
    return {};
}

RemoteOutcome run_remote_operation(RemoteJob const& job)
{
    auto client = resolve_remote_account(job.context, job.account_id);
    if (!client)
        return failed(client.error());
    auto const& arguments = job.arguments;
    auto const& operation = arguments.empty() ? std::string() : arguments[0];
    // The number of arguments each operation needs: browse needs the operation and the account id,
    // the others also need an href, and rename also needs the new name. For example, ["rename",
    // id, href] has 3 of 4 and is NeedsAttention.
    std::size_t const needed = operation == "browse"                                         ? 2
        : operation == "rename"                                                              ? 4
        : (operation == "create-folder" || operation == "download" || operation == "delete") ? 3
                                                                                             : 0;
    if (needed == 0 || arguments.size() < needed)
        return failed(RemoteError::NeedsAttention);
    if (operation == "browse") {
        auto listed = list_folder(*client, "");
        if (!listed)
            return failed(listed.error());
        return outcome::Listing { std::move(*listed) };
    }
    if (operation == "create-folder")
        return done(create_folder(*client, arguments[2]), "Created remote folder");
    if (operation == "download")
        return download(*client, job);
    if (operation == "rename")
        return done(rename_entry(*client, arguments[2], arguments[3]), "Renamed remote file");
    // Only delete reaches here, since needed is zero for any other operation name.
    return done(delete_entry(*client, arguments[2]), "Deleted remote file");
}

}
