/*
 * Encodes and decodes the received-file service's requests and responses with CompactEncoder and
 * CompactDecoder. Each message is the schema version, the index of the active variant alternative,
 * and then that alternative's fields. Records are written by encode_record and read back field for
 * field, in the same order, by decode_record. Decoding checks the decoder's finish after the body
 * and rejects refusal codes past the last enumerator.
 */
#include "collab/received_file_protocol.h"

namespace files::collaboration {

namespace {

    // The field order here is the wire order and must match decode_record: two ids, writable, then
    // expiry, progress and local file. decode_record reads each optional back as a presence flag
    // followed by its value.
    void encode_record(CompactEncoder& out, AdmissionRecord const& record)
    {
        out.id(record.record_id);
        out.id(record.admission_id);
        out.boolean(record.writable);
        out.optional(record.expires_at_ms, [&](std::uint64_t value) { out.varint(value); });
        out.optional(record.progress, [&](auto const& pair) {
            out.u8(pair.first);
            out.varint(pair.second);
        });
        out.optional(record.local_file, [&](auto const& pair) {
            out.string(pair.first);
            out.boolean(pair.second);
        });
    }

    base::Result<AdmissionRecord> decode_record(CompactDecoder& in)
    {
        AdmissionRecord record;
        record.record_id = TRY(in.id());
        record.admission_id = TRY(in.id());
        record.writable = TRY(in.boolean());
        record.expires_at_ms = TRY(in.optional([&] { return in.u64(); }));
        if (TRY(in.present())) {
            // The pair's first member is read into its own variable because the evaluation order
            // of emplace's arguments is unspecified; reading both inside the call could swap the
            // u8 and the u64.
            std::uint8_t const first = TRY(in.u8());
            record.progress.emplace(first, TRY(in.u64()));
        }
        if (TRY(in.present())) {
            // The path is read first for the same reason, so that it comes before the boolean that
            // follows it on the wire.
            std::string path = TRY(in.string());
            record.local_file.emplace(std::move(path), TRY(in.boolean()));
        }
        return record;
    }

    // RetryAdmission and ReleaseAdmission carry the same two id fields, so this one template reads
    // either.
    template<typename Command> base::Result<Command> decode_two_ids(CompactDecoder& in)
    {
        Command command;
        command.record_id = TRY(in.id());
        command.admission_id = TRY(in.id());
        return command;
    }

}

std::string_view refusal_name(ReceivedFileRefusal code)
{
    switch (code) {
    case ReceivedFileRefusal::UnsupportedVersion:
        return "UnsupportedVersion";
    case ReceivedFileRefusal::InvalidRequest:
        return "InvalidRequest";
    case ReceivedFileRefusal::InvalidLink:
        return "InvalidLink";
    case ReceivedFileRefusal::Collision:
        return "Collision";
    case ReceivedFileRefusal::NotFound:
        return "NotFound";
    case ReceivedFileRefusal::LimitReached:
        return "LimitReached";
    case ReceivedFileRefusal::FrameTooLarge:
        return "FrameTooLarge";
    case ReceivedFileRefusal::Internal:
        return "Internal";
    }
    // Reached only for a value outside the enumerators, such as one cast from an unchecked byte.
    return "Internal";
}

base::Result<void> encode_received_file_request(ReceivedFileRequest const& request, Bytes& out)
{
    CompactEncoder encoder(out);
    encoder.varint(request.schema_version);
    // The alternative's position in the std::variant is the wire index, so reordering the
    // variant's alternatives changes the protocol.
    encoder.variant(static_cast<std::uint32_t>(request.command.index()));
    std::visit(
        [&](auto const& command) {
            using Command = std::decay_t<decltype(command)>;
            if constexpr (std::is_same_v<Command, AdmitLink>) {
                encoder.string(command.link);
            } else {
                encoder.id(command.record_id);
                encoder.id(command.admission_id);
            }
        },
        request.command);
    return encoder.finish();
}

base::Result<void> encode_received_file_response(ReceivedFileResponse const& response, Bytes& out)
{
    CompactEncoder encoder(out);
    encoder.varint(response.schema_version);
    encoder.variant(static_cast<std::uint32_t>(response.body.index()));
    std::visit(
        [&](auto const& body) {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<Body, Admitted>) {
                encoder.boolean(body.newly_admitted);
                encode_record(encoder, body.record);
            } else if constexpr (std::is_same_v<Body, AdmissionUpdated>) {
                encode_record(encoder, body.record);
            } else {
                encoder.u8(static_cast<std::uint8_t>(body.code));
            }
        },
        response.body);
    return encoder.finish();
}

base::Result<ReceivedFileRequest> decode_received_file_request(std::span<std::uint8_t const> payload)
{
    CompactDecoder in(payload);
    ReceivedFileRequest request;
    request.schema_version = TRY(in.u16());
    // Index 0 is AdmitLink and 1 is RetryAdmission; any other value that in.variant(2) returns is
    // decoded as ReleaseAdmission.
    switch (TRY(in.variant(2))) {
    case 0:
        request.command = AdmitLink { TRY(in.string()) };
        break;
    case 1:
        request.command = TRY(decode_two_ids<RetryAdmission>(in));
        break;
    default:
        request.command = TRY(decode_two_ids<ReleaseAdmission>(in));
        break;
    }
    TRY_VOID(in.finish());
    return request;
}

base::Result<ReceivedFileResponse> decode_received_file_response(std::span<std::uint8_t const> payload)
{
    CompactDecoder in(payload);
    ReceivedFileResponse response;
    response.schema_version = TRY(in.u16());
    switch (TRY(in.variant(2))) {
    case 0: {
        Admitted admitted;
        admitted.newly_admitted = TRY(in.boolean());
        admitted.record = TRY(decode_record(in));
        response.body = std::move(admitted);
        break;
    }
    case 1:
        response.body = AdmissionUpdated { TRY(decode_record(in)) };
        break;
    default: {
        std::uint8_t const code = TRY(in.u8());
        // Refusal codes run from 0 to last_received_file_refusal. A code of 8 or more fails the
        // whole response rather than becoming an enum value that has no name.
        if (code > last_received_file_refusal)
            return base::fail("unknown refusal code " + std::to_string(code));
        response.body = ReceivedFileRefused { static_cast<ReceivedFileRefusal>(code) };
        break;
    }
    }
    TRY_VOID(in.finish());
    return response;
}

}
