// The compact encoding's rules in both directions, the frame length check,
// and a round trip of every message of both services.

#include "collab/compact_encoding.h"
#include "collab/frame.h"
#include "collab/received_file_protocol.h"
#include "collab/share_protocol.h"

#include <limits>

#include <gtest/gtest.h>

namespace files::collaboration {
namespace {

    // Encodes one value with the encoder, so the table can compare exact bytes.
    Bytes varint_bytes(std::uint64_t value)
    {
        Bytes out;
        CompactEncoder(out).varint(value);
        return out;
    }

    Uuid uuid_of(std::uint8_t fill)
    {
        Uuid id;
        id.bytes.fill(fill);
        return id;
    }

    Key32 key_of(std::uint8_t fill)
    {
        Key32 key {};
        key.fill(fill);
        return key;
    }

    // Keeps only the error of a read, so readers of every type fit the table's single
    // std::function signature.
    template<typename T> base::Result<void> discard(base::Result<T> read)
    {
        if (!read)
            return std::unexpected(read.error());
        return {};
    }

    TEST(CompactEncoding, VarintsAreShortestLeb128)
    {
        struct Case {
            std::uint64_t value;
            Bytes bytes;
        };
        // Seven bits per byte, low bits first, with the high bit set while more bytes follow. 300
        // is 0b100101100, so its low seven bits 0x2C gain 0x80 to make 0xAC, and the remaining 2
        // becomes 0x02. A full 64-bit value takes ten bytes, the last holding the single top bit.
        Case const cases[] = {
            { 0, { 0x00 } },
            { 127, { 0x7F } },
            { 128, { 0x80, 0x01 } },
            { 300, { 0xAC, 0x02 } },
            { 0xFFFF, { 0xFF, 0xFF, 0x03 } },
            { 0xFFFFFFFF, { 0xFF, 0xFF, 0xFF, 0xFF, 0x0F } },
            { std::numeric_limits<std::uint64_t>::max(),
                { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01 } },
        };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.value);
            EXPECT_EQ(varint_bytes(row.value), row.bytes);
            CompactDecoder in(row.bytes);
            EXPECT_EQ(in.u64().value(), row.value);
            // finish() fails when bytes remain, so the decoder must consume exactly the encoded
            // length.
            EXPECT_TRUE(in.finish().has_value());
        }
    }

    TEST(CompactEncoding, DecoderRefusesWhatTheEncoderNeverWrites)
    {
        struct Case {
            char const* name;
            Bytes bytes;
            std::function<base::Result<void>(CompactDecoder&)> read;
            std::string error;
        };
        auto const u16 = [](CompactDecoder& in) -> base::Result<void> { return discard(in.u16()); };
        auto const u32 = [](CompactDecoder& in) -> base::Result<void> { return discard(in.u32()); };
        auto const u64 = [](CompactDecoder& in) -> base::Result<void> { return discard(in.u64()); };
        auto const boolean = [](CompactDecoder& in) -> base::Result<void> { return discard(in.boolean()); };
        auto const string = [](CompactDecoder& in) -> base::Result<void> { return discard(in.string()); };
        auto const id = [](CompactDecoder& in) -> base::Result<void> { return discard(in.id()); };
        auto const count = [](CompactDecoder& in) -> base::Result<void> { return discard(in.count(32)); };
        // Each row holds a form the encoder never writes. 0x80 0x00 spells zero in two bytes. 0x80
        // 0x80 0x04 is 4 shifted left by 14, that is 0x10000, one past 16 bits. A fourth byte for
        // a u16 is refused for its length before its value is judged. A count of 2 with one byte
        // left is refused before any element is read.
        Case const cases[] = {
            { "over-long zero", { 0x80, 0x00 }, u64, "over-long varint" },
            { "over-long one", { 0x81, 0x80, 0x00 }, u64, "over-long varint" },
            { "u16 of 0x10000", { 0x80, 0x80, 0x04 }, u16, "varint does not fit in 16 bits" },
            { "u16 in four bytes", { 0x80, 0x80, 0x80, 0x01 }, u16, "varint longer than 3 bytes for a 16-bit value" },
            { "u32 of 2^32", { 0x80, 0x80, 0x80, 0x80, 0x10 }, u32, "varint does not fit in 32 bits" },
            { "u64 of 2^64", { 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02 }, u64,
                "varint does not fit in 64 bits" },
            { "cut varint", { 0x80 }, u64, "value ends 1 bytes early" },
            { "boolean 2", { 0x02 }, boolean, "boolean byte 2 is neither 0 nor 1" },
            { "string past the end", { 0x05, 'a' }, string, "string of 5 bytes in 1 remaining" },
            { "string not UTF-8", { 0x02, 0xC3, 0x28 }, string, "string is not valid UTF-8" },
            { "15-byte id", { 0x0F }, id, "identifier of 15 bytes instead of 16" },
            { "count beyond the bytes", { 0x02, 0x00 }, count, "2 elements cannot fit in 1 remaining bytes" },
            { "trailing byte", { 0x01, 0x00 }, boolean, "1 trailing bytes after value" },
        };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.name);
            CompactDecoder in(row.bytes);
            auto result = row.read(in);
            // finish() runs only after a successful read, so each row reports its first error; the
            // trailing-byte row reaches finish() after reading the boolean 1.
            if (result)
                result = in.finish();
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().text(), row.error);
        }
    }

    TEST(CompactEncoding, EncoderRefusesAStringThatIsNotUtf8)
    {
        Bytes out;
        // "\xFF", given with its explicit length, is a single byte that never occurs in UTF-8, so
        // the encoder fails instead of writing it.
        ShareResponse response { share_schema_version, LinkCreated { std::string("\xFF", 1) } };
        auto const encoded = encode_share_response(response, out);
        ASSERT_FALSE(encoded.has_value());
        EXPECT_EQ(encoded.error().text(), "string is not valid UTF-8");
    }

    TEST(CompactEncoding, EveryShareMessageRoundTrips)
    {
        // The rows cover each command with its optional and list fields both filled and empty, so
        // absent values must round-trip too.
        std::vector<ShareRequest> const requests {
            { 2, ShareWithPerson { uuid_of(1), key_of(2), { key_of(3), key_of(4) }, 1, 86400000 } },
            { 2, ShareWithPerson { uuid_of(1), key_of(2), {}, 0, std::nullopt } },
            { 2, CreateLink { uuid_of(5), 0, 1700000000000, 1 } },
            { 2, CreateLink { uuid_of(5), 1, 0, std::nullopt } },
            { 2, Revoke { uuid_of(6) } },
        };
        for (auto const& request : requests) {
            SCOPED_TRACE(request.command.index());
            Bytes bytes;
            ASSERT_TRUE(encode_share_request(request, bytes).has_value());
            // The version 2 fits in one varint byte, so it appears as the first byte unchanged.
            EXPECT_EQ(bytes[0], 2) << "the schema version leads";
            EXPECT_EQ(decode_share_request(bytes).value(), request);
        }
        std::vector<ShareResponse> const responses {
            { 2, ShareCreated { uuid_of(1), uuid_of(2), uuid_of(3), key_of(4), true, 5, key_of(6), true } },
            { 2,
                ShareCreated { uuid_of(1), uuid_of(2), uuid_of(3), key_of(4), false, std::nullopt, key_of(6), false } },
            { 2, LinkCreated { "kesu://share/abc" } },
            { 2, Revoked { uuid_of(7), false } },
            { 2, ShareRefused { ShareRefusal::RecordNotFound } },
        };
        for (auto const& response : responses) {
            SCOPED_TRACE(response.body.index());
            Bytes bytes;
            ASSERT_TRUE(encode_share_response(response, bytes).has_value());
            EXPECT_EQ(decode_share_response(bytes).value(), response);
        }
    }

    TEST(CompactEncoding, EveryReceivedFileMessageRoundTrips)
    {
        std::vector<ReceivedFileRequest> const requests {
            { 1, AdmitLink { "kesu://share/abc" } },
            { 1, RetryAdmission { uuid_of(1), uuid_of(2) } },
            { 1, ReleaseAdmission { uuid_of(3), uuid_of(4) } },
        };
        for (auto const& request : requests) {
            Bytes bytes;
            ASSERT_TRUE(encode_received_file_request(request, bytes).has_value());
            EXPECT_EQ(decode_received_file_request(bytes).value(), request);
        }
        // full sets every optional field; the second Admitted leaves them all empty.
        AdmissionRecord const full { uuid_of(1), uuid_of(2), true, 9, std::pair<std::uint8_t, std::uint64_t> { 3, 4 },
            std::pair<std::string, bool> { "/w/shared/a.txt", false } };
        std::vector<ReceivedFileResponse> const responses {
            { 1, Admitted { true, full } },
            { 1, Admitted { false, AdmissionRecord { uuid_of(1), uuid_of(2), false, {}, {}, {} } } },
            { 1, AdmissionUpdated { full } },
            { 1, ReceivedFileRefused { ReceivedFileRefusal::InvalidLink } },
        };
        for (auto const& response : responses) {
            Bytes bytes;
            ASSERT_TRUE(encode_received_file_response(response, bytes).has_value());
            EXPECT_EQ(decode_received_file_response(bytes).value(), response);
        }
    }

    TEST(CompactEncoding, ResponsesOutsideTheirVariantsAreInvalid)
    {
        struct Case {
            char const* name;
            Bytes bytes;
            bool share;
            std::string error;
        };
        // After the version byte comes the variant index, and 3 selects a share refusal, whose
        // code 6 is refused. In the last row, variant 2 carries a 16-byte id prefixed by its
        // length 0x10, then a boolean 0, and the extra 0 is the trailing byte.
        Case const cases[] = {
            { "share variant 4", { 0x02, 0x04 }, true, "unknown variant 4" },
            { "share refusal 6", { 0x02, 0x03, 0x06 }, true, "unknown refusal code 6" },
            { "received variant 3", { 0x01, 0x03 }, false, "unknown variant 3" },
            { "received refusal 8", { 0x01, 0x02, 0x08 }, false, "unknown refusal code 8" },
            { "revoked with trailing byte",
                { 0x02, 0x02, 0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0 }, true,
                "1 trailing bytes after value" },
        };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.name);
            auto const error = row.share ? decode_share_response(row.bytes).error().text()
                                         : decode_received_file_response(row.bytes).error().text();
            EXPECT_EQ(error, row.error);
        }
        // ShareCreated's delivery flag is an enumeration of two variants.
        Bytes created;
        ASSERT_TRUE(encode_share_response(
            { 2, ShareCreated { uuid_of(1), uuid_of(2), uuid_of(3), key_of(4), true, {}, key_of(6), true } }, created)
                        .has_value());
        // The last encoded byte is that flag's variant index, 0 or 1, so 2 falls outside it.
        created.back() = 2;
        EXPECT_EQ(decode_share_response(created).error().text(), "unknown variant 2");
    }

    TEST(Frame, AnnouncedLengthIsCheckedBeforeAnythingElse)
    {
        struct Case {
            std::uint32_t length;
            bool accepted;
        };
        // In these rows, zero and anything past 131072 are refused, while 1 and 131072 pass.
        Case const cases[] = { { 0, false }, { 1, true }, { 131072, true }, { 131073, false }, { 0xFFFFFFFF, false } };
        for (auto const& row : cases) {
            SCOPED_TRACE(row.length);
            auto const header = frame_header(row.length);
            // announced_length reads the header back, so an accepted length must come back
            // unchanged.
            EXPECT_EQ(announced_length(header).has_value(), row.accepted);
            if (row.accepted) {
                EXPECT_EQ(*announced_length(header), row.length);
            }
        }
        // The header holds the length most significant byte first, so 0x01020304 becomes 1, 2, 3,
        // 4.
        EXPECT_EQ(frame_header(0x01020304), (FrameHeader { 1, 2, 3, 4 }));
    }

}
}
