/*
 * Encodes and decodes share-service messages in the compact encoding: a schema version, then a
 * variant index selecting a command or a body, then that alternative's fields in a fixed order.
 * Only position identifies a field, so each encoder visitor and its matching decode function must
 * list the same fields with the same types in the same sequence. Each decode reads one whole
 * payload and fails through finish when bytes are left over.
 */
#include "collab/share_protocol.h"

namespace files::collaboration {

namespace {

    // Writes the command's variant index and then its fields; the indices 0, 1 and 2 must match
    // the cases in decode_share_request.
    struct RequestEncoder {
        CompactEncoder& out;
        void operator()(ShareWithPerson const& command) const
        {
            out.variant(0);
            out.id(command.record_id);
            out.key(command.person);
            out.count(command.devices.size());
            for (auto const& device : command.devices)
                out.key(device);
            out.u8(command.permission);
            // Written as a varint here and read back with in.u64() in decode_share_with_person, so
            // the two must stay paired.
            out.optional(command.expires_at_ms, [&](std::uint64_t value) { out.varint(value); });
        }
        void operator()(CreateLink const& command) const
        {
            out.variant(1);
            out.id(command.record_id);
            out.u8(command.permission);
            // Unlike ShareWithPerson, a link's expiry is not optional and is always written, zero
            // included.
            out.varint(command.expires_at_ms);
            out.optional(command.use_limit, [&](std::uint32_t value) { out.varint(value); });
        }
        void operator()(Revoke const& command) const
        {
            out.variant(2);
            out.id(command.grant_id);
        }
    };

    // Index 3 is the refusal, which decode_body reaches through its default case.
    struct ResponseEncoder {
        CompactEncoder& out;
        void operator()(ShareCreated const& created) const
        {
            out.variant(0);
            out.id(created.grant_id);
            out.id(created.record_id);
            out.id(created.workspace_id);
            out.key(created.recipient);
            out.boolean(created.can_edit);
            out.optional(created.expires_at_ms, [&](std::uint64_t value) { out.varint(value); });
            out.key(created.granted_by);
            // Sent as an enumeration index rather than a boolean: 1 for completed delivery, 0 for
            // pending.
            out.variant(created.delivered ? 1 : 0);
        }
        void operator()(LinkCreated const& created) const
        {
            out.variant(1);
            out.string(created.link);
        }
        void operator()(Revoked const& revoked) const
        {
            out.variant(2);
            out.id(revoked.grant_id);
            out.boolean(revoked.was_active);
        }
        void operator()(ShareRefused const& refused) const
        {
            out.variant(3);
            // Written as the refusal's raw byte; decode_body validates it against
            // last_share_refusal.
            out.u8(static_cast<std::uint8_t>(refused.code));
        }
    };

    constexpr std::size_t key_size = 32;

    base::Result<ShareWithPerson> decode_share_with_person(CompactDecoder& in)
    {
        ShareWithPerson command;
        command.record_id = TRY(in.id());
        command.person = TRY(in.key());
        std::size_t const devices = TRY(in.count(key_size));
        command.devices.reserve(devices);
        for (std::size_t index = 0; index < devices; ++index)
            command.devices.push_back(TRY(in.key()));
        command.permission = TRY(in.u8());
        command.expires_at_ms = TRY(in.optional([&] { return in.u64(); }));
        return command;
    }

    base::Result<CreateLink> decode_create_link(CompactDecoder& in)
    {
        CreateLink command;
        command.record_id = TRY(in.id());
        command.permission = TRY(in.u8());
        command.expires_at_ms = TRY(in.u64());
        command.use_limit = TRY(in.optional([&] { return in.u32(); }));
        return command;
    }

    base::Result<ShareCreated> decode_share_created(CompactDecoder& in)
    {
        ShareCreated created;
        created.grant_id = TRY(in.id());
        created.record_id = TRY(in.id());
        created.workspace_id = TRY(in.id());
        created.recipient = TRY(in.key());
        created.can_edit = TRY(in.boolean());
        created.expires_at_ms = TRY(in.optional([&] { return in.u64(); }));
        created.granted_by = TRY(in.key());
        // Read as an enumeration with highest index 1, matching the encoder; only index 1 means
        // delivered.
        created.delivered = TRY(in.variant(1)) == 1;
        return created;
    }

    base::Result<std::variant<ShareCreated, LinkCreated, Revoked, ShareRefused>> decode_body(CompactDecoder& in)
    {
        // Index 3 falls into the default case, the refusal.
        switch (TRY(in.variant(3))) {
        case 0:
            return TRY(decode_share_created(in));
        case 1:
            return LinkCreated { TRY(in.string()) };
        case 2: {
            Revoked revoked;
            revoked.grant_id = TRY(in.id());
            revoked.was_active = TRY(in.boolean());
            return revoked;
        }
        default: {
            std::uint8_t const code = TRY(in.u8());
            // A byte past the last enumerator is rejected rather than cast. Internal is the sixth
            // enumerator, value 5, so a byte of 6 fails here.
            if (code > last_share_refusal)
                return base::fail("unknown refusal code " + std::to_string(code));
            return ShareRefused { static_cast<ShareRefusal>(code) };
        }
        }
    }

}

// Every enumerator has a case; the trailing return covers any value outside the enumeration.
std::string_view refusal_name(ShareRefusal code)
{
    switch (code) {
    case ShareRefusal::UnsupportedVersion:
        return "UnsupportedVersion";
    case ShareRefusal::InvalidRequest:
        return "InvalidRequest";
    case ShareRefusal::RecordNotFound:
        return "RecordNotFound";
    case ShareRefusal::LimitReached:
        return "LimitReached";
    case ShareRefusal::FrameTooLarge:
        return "FrameTooLarge";
    case ShareRefusal::Internal:
        return "Internal";
    }
    return "Internal";
}

// Appends to out without clearing it, which lets exchange keep header bytes in front; finish gives
// the encoder's result.
base::Result<void> encode_share_request(ShareRequest const& request, Bytes& out)
{
    CompactEncoder encoder(out);
    encoder.varint(request.schema_version);
    std::visit(RequestEncoder { encoder }, request.command);
    return encoder.finish();
}

base::Result<void> encode_share_response(ShareResponse const& response, Bytes& out)
{
    CompactEncoder encoder(out);
    encoder.varint(response.schema_version);
    std::visit(ResponseEncoder { encoder }, response.body);
    return encoder.finish();
}

base::Result<ShareRequest> decode_share_request(std::span<std::uint8_t const> payload)
{
    CompactDecoder in(payload);
    ShareRequest request;
    request.schema_version = TRY(in.u16());
    // Index 2 reaches the default case and is read as Revoke.
    switch (TRY(in.variant(2))) {
    case 0:
        request.command = TRY(decode_share_with_person(in));
        break;
    case 1:
        request.command = TRY(decode_create_link(in));
        break;
    default:
        request.command = Revoke { TRY(in.id()) };
        break;
    }
    // Rejects a payload that has bytes left after the whole message, so it fails instead of being
    // partly read.
    TRY_VOID(in.finish());
    return request;
}

base::Result<ShareResponse> decode_share_response(std::span<std::uint8_t const> payload)
{
    CompactDecoder in(payload);
    ShareResponse response;
    // The version is returned as read, whatever its value.
    response.schema_version = TRY(in.u16());
    response.body = TRY(decode_body(in));
    TRY_VOID(in.finish());
    return response;
}

}
