/*
 * Carries history reads, reviews, restores and their results over the extended attributes of one
 * opened file. It maps the errno values and attribute read failures it meets onto ReadError or
 * CheckedOutcome. A HistoryTransport keeps its descriptor for its whole life, so every query
 * reaches the file that was opened even if its path later changes. Restore writes a control
 * attribute and then reads the result attribute named after the request's intent id.
 */
#include "history/history_transport.h"

#include "collab/control_attributes.h"
#include "model/attribute_names.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/random.h>

namespace files::history {

namespace attribute = model::attribute;
using collaboration::AttributeReadError;
using collaboration::AttributeReadFailure;

// Any errno value not listed, including 0, maps to Unavailable. ENOENT counts as not visible, the
// same as the permission errors.
ReadError read_error_for(int error)
{
    switch (error) {
    case ENODATA:
        return ReadError::MissingVersion;
    case EBUSY:
        return ReadError::Stale;
    case EPERM:
    case ENOENT:
    case EACCES:
        return ReadError::NotVisible;
    case EINVAL:
        return ReadError::InvalidRequest;
    case E2BIG:
        return ReadError::TooLarge;
    default:
        return ReadError::Unavailable;
    }
}

// Permission errors and a read-only file system all mean ReadOnly here, unlike read_error_for,
// where EPERM and EACCES mean not visible.
CheckedOutcome outcome_for(int error)
{
    switch (error) {
    case EPERM:
    case EACCES:
    case EROFS:
        return outcome::ReadOnly {};
    case ENOENT:
        return outcome::NotVisible {};
    case EAGAIN:
        return outcome::PendingWrites {};
    case EBUSY:
        return outcome::ReviewRequired {};
    case EINVAL:
        return outcome::InvalidRequest {};
    case EOPNOTSUPP:
        return outcome::UnsupportedOwner { unsupported_owner_mapping };
    default:
        return outcome::Unavailable {};
    }
}

Uuid random_uuid()
{
    Uuid id;
    std::size_t filled = 0;
    // getrandom may fill fewer bytes than asked, or fail with -1 (for example on EINTR). The loop
    // keeps asking until every byte of id is filled.
    while (filled < id.bytes.size()) {
        auto const got = ::getrandom(id.bytes.data() + filled, id.bytes.size() - filled, 0);
        if (got > 0)
            filled += static_cast<std::size_t>(got);
    }
    // Sets the version 4 nibble and the RFC 4122 variant bits, so the id reads as a random UUID.
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
    return id;
}

namespace {

    ReadError read_error_of(AttributeReadError const& error)
    {
        switch (error.failure) {
        case AttributeReadFailure::Absent:
            return ReadError::MissingVersion;
        case AttributeReadFailure::TooLarge:
            return ReadError::TooLarge;
        case AttributeReadFailure::OsError:
            break;
        }
        return read_error_for(error.error);
    }

    // The outcome of a failed read of a review or result: an absent
    // attribute is the file system's ENODATA, an oversize value is
    // `oversize`.
    CheckedOutcome outcome_of(AttributeReadError const& error, CheckedOutcome oversize)
    {
        if (error.failure == AttributeReadFailure::TooLarge)
            return oversize;
        return outcome_for(error.error);
    }

}

HistoryTransport::HistoryTransport(std::filesystem::path path, Uuid record_id, base::UniqueFd fd)
    : m_path(std::move(path))
    , m_record_id(record_id)
    , m_instance_id(random_uuid())
    , m_fd(std::move(fd))
{
}

base::Result<std::shared_ptr<HistoryTransport>> HistoryTransport::open(
    std::filesystem::path const& path, Uuid const& record_id)
{
    // O_NOFOLLOW makes a symbolic link at path fail to open instead of reaching its target.
    base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
    if (!fd.valid())
        return base::fail_last_errno();
    return std::shared_ptr<HistoryTransport>(new HistoryTransport(path, record_id, std::move(fd)));
}

std::expected<ReadValue, ReadError> HistoryTransport::read(collab::FileHistoryReadQueryV1 const& query) const
{
    auto const text = collaboration::read_result_attribute(
        m_fd.get(), query.xattr_name().c_str(), collab::max_history_response_size);
    if (!text)
        return std::unexpected(read_error_of(text.error()));
    // A response that cannot be decoded is reported as InvalidRequest. A decoded response carries
    // either the file system's ReadError or the value.
    auto response = collab::decode_read_response(*text);
    if (!response)
        return std::unexpected(ReadError::InvalidRequest);
    if (auto const* error = std::get_if<ReadError>(&*response))
        return std::unexpected(*error);
    return std::get<ReadValue>(std::move(*response));
}

std::expected<std::string, ReadError> HistoryTransport::read_content(collab::FileHistoryReadQueryV1 const& query) const
{
    // Content comes back as raw bytes with no decoding, under the content size bound rather than
    // the response bound.
    auto text = collaboration::read_result_attribute(
        m_fd.get(), query.xattr_name().c_str(), collab::max_history_content_size);
    if (!text)
        return std::unexpected(read_error_of(text.error()));
    return std::move(*text);
}

std::expected<RestoreReview, CheckedOutcome> HistoryTransport::review() const
{
    auto const text = collaboration::read_result_attribute(
        m_fd.get(), attribute::history_review, collab::max_history_response_size);
    std::optional<RestoreReview> decoded;
    if (text)
        decoded = collab::decode_review(*text);
    if (decoded)
        return *decoded;
    // A value that was read but could not be decoded stays InvalidRequest; only a failed read
    // takes the outcome of its error.
    std::expected<RestoreReview, CheckedOutcome> failed(std::unexpect, outcome::InvalidRequest {});
    if (!text)
        failed = std::unexpected(outcome_of(text.error(), outcome::InvalidRequest {}));
    return failed;
}

CheckedOutcome HistoryTransport::restore(RestoreRequest const& request) const
{
    auto const encoded = collab::encode_restore_request(request);
    // An encoding failure and an oversize request both return InvalidRequest without touching the
    // file.
    if (!encoded || encoded->size() > collab::max_history_request_size)
        return outcome::InvalidRequest {};
    auto const written = collaboration::write_control_attribute_fd(m_fd.get(), attribute::history_restore, *encoded);
    if (!written) {
        // The file system has this intent already: nothing changes, and
        // there is no new result to read.
        if (written.error().is_errno(EALREADY))
            return outcome::Unchanged { request.intent_id, request.review };
        return outcome_for(written.error().code());
    }
    // On success, the outcome is whatever the file system wrote to this intent's result attribute.
    return result(request.intent_id);
}

CheckedOutcome HistoryTransport::result(Uuid const& intent_id) const
{
    // The attribute name is the result prefix followed by the intent id's text.
    auto const name = std::string(attribute::history_result_prefix) + intent_id.to_text();
    auto const text = collaboration::read_result_attribute(m_fd.get(), name.c_str(), collab::max_history_response_size);
    if (!text)
        return outcome_of(text.error(), outcome::Unavailable {});
    auto outcome = collab::decode_checked_response(*text);
    if (!outcome)
        return outcome::Unavailable {};
    return std::move(*outcome);
}

}
