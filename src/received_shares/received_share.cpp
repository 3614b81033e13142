/*
 * Turns a received share link into the explorer's starting point. open_received_link makes one
 * AdmitLink call and passes the answer through expect_admitted, then reads the record's local
 * file. received_share_start turns that outcome, or its error text, into the opening notice, the
 * folder to open and the item to select.
 */
#include "received_shares/received_share.h"

#include "i18n/translate.h"

namespace files::received_shares {

std::expected<Admission, std::string> open_received_link(
    std::string const& link, portal::RuntimePortal const& portal, std::filesystem::path const& working_folder)
{
    using namespace collaboration;
    ReceivedFileRequest request { received_file_schema_version, AdmitLink { link } };
    auto response = service_call(ReceivedFileEndpoint { portal }, request);
    if (!response)
        return std::unexpected(service_error_text(response.error()));
    auto admitted = expect_admitted(std::move(*response));
    if (!admitted)
        return std::unexpected(service_error_text(admitted.error()));
    Admission admission;
    if (auto const& local = admitted->record.local_file) {
        std::filesystem::path path(local->first);
        // A relative answer such as "Shared/a.txt" with working folder "/home/u" becomes
        // "/home/u/Shared/a.txt".
        admission.path = path.is_absolute() ? path : working_folder / path;
        admission.ready = local->second;
    }
    return admission;
}

ReceivedShareStart received_share_start(std::expected<Admission, std::string> const& outcome)
{
    if (!outcome)
        return { outcome.error(), std::nullopt, std::nullopt };
    if (!outcome->path)
        return { i18n::translate("files-received-admitted"), std::nullopt, std::nullopt };
    ReceivedShareStart start { i18n::translate(
                                   outcome->ready ? "files-received-file" : "files-received-mount-starting"),
        std::nullopt, std::nullopt };
    auto const& path = *outcome->path;
    std::error_code ec;
    // The error_code overload makes a missing path simply not a directory, so a file whose mount
    // is still starting still opens in its parent. "/srv/s/report.pdf" opens "/srv/s" with the
    // file selected; a bare root opens itself.
    if (std::filesystem::is_directory(path, ec) || !path.has_parent_path() || path == path.root_path()) {
        start.folder = path;
    } else {
        start.folder = path.parent_path();
        start.select = path;
    }
    return start;
}

}
