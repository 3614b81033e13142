/*
 * Implements both directions of the compact encoding. The encoder appends to the caller's buffer
 * and keeps only the first UTF-8 error for finish(). The decoder consumes its span from the front
 * through take. Every failure goes through fail, which sets a sticky flag, so each later take and
 * finish fails too. Integers are read through varint, which limits the byte count to what the
 * target width needs and refuses over-long or overflowing forms.
 */
#include "collab/compact_encoding.h"

#include "base/utf8.h"

#include <fmt/format.h>

namespace files::collaboration {

void CompactEncoder::varint(std::uint64_t value)
{
    // Seven bits go into each byte, lowest group first, and the high bit marks that more bytes
    // follow; 300 becomes 0xAC 0x02.
    while (value >= 0x80) {
        m_out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    m_out.push_back(static_cast<std::uint8_t>(value));
}

void CompactEncoder::string(std::string_view text)
{
    // An invalid string is still written, so the layout stays intact; only the first error is
    // kept.
    if (!m_error && !base::is_valid_utf8(text))
        m_error = "string is not valid UTF-8";
    varint(text.size());
    m_out.insert(m_out.end(), text.begin(), text.end());
}

void CompactEncoder::id(Uuid const& value)
{
    varint(value.bytes.size());
    m_out.insert(m_out.end(), value.bytes.begin(), value.bytes.end());
}

// Keys have no length prefix; the decoder always reads exactly 32 bytes.
void CompactEncoder::key(Key32 const& value) { m_out.insert(m_out.end(), value.begin(), value.end()); }

base::Result<void> CompactEncoder::finish() const
{
    if (m_error)
        return base::fail(*m_error);
    return {};
}

std::unexpected<base::Error> CompactDecoder::fail(std::string text)
{
    m_failed = true;
    return base::fail(std::move(text));
}

base::Result<std::span<std::uint8_t const>> CompactDecoder::take(std::size_t size)
{
    if (m_failed)
        return fail("value already invalid");
    // Asking for 4 bytes with 1 left fails with "value ends 3 bytes early" and marks the decoder
    // failed.
    if (size > m_rest.size())
        return fail(fmt::format("value ends {} bytes early", size - m_rest.size()));
    auto taken = m_rest.first(size);
    m_rest = m_rest.subspan(size);
    return taken;
}

base::Result<std::uint64_t> CompactDecoder::varint(unsigned bits)
{
    std::uint64_t value = 0;
    unsigned shift = 0;
    // This allows at most 3 bytes for 16 bits, 5 for 32 and 10 for 64.
    std::size_t const max_bytes = (bits + 6) / 7;
    for (std::size_t index = 0;; ++index) {
        if (index == max_bytes)
            return fail(fmt::format("varint longer than {} bytes for a {}-bit value", max_bytes, bits));
        std::uint8_t const byte = TRY(take(1))[0];
        std::uint64_t const group = byte & 0x7F;
        // The last byte of a wide value may only carry the bits that remain.
        if (shift > 0 && bits - shift < 7 && (group >> (bits - shift)) != 0)
            return fail(fmt::format("varint does not fit in {} bits", bits));
        // For a 16-bit value, the third byte arrives at shift 14, so only groups 0 to 3 pass the
        // check above.
        value |= group << shift;
        if ((byte & 0x80) == 0) {
            // A final zero after other bytes adds no bits, so a shorter form existed; a lone 0x00
            // stays the valid encoding of zero.
            if (index > 0 && byte == 0)
                return fail("over-long varint");
            break;
        }
        shift += 7;
    }
    if (bits < 64 && (value >> bits) != 0)
        return fail(fmt::format("varint does not fit in {} bits", bits));
    return value;
}

// The narrowing casts lose nothing, because varint has already refused values wider than the
// target.
base::Result<std::uint16_t> CompactDecoder::u16() { return static_cast<std::uint16_t>(TRY(varint(16))); }
base::Result<std::uint32_t> CompactDecoder::u32() { return static_cast<std::uint32_t>(TRY(varint(32))); }
base::Result<std::uint64_t> CompactDecoder::u64() { return varint(64); }
base::Result<std::uint8_t> CompactDecoder::u8() { return TRY(take(1))[0]; }

base::Result<bool> CompactDecoder::presence_byte(char const* what)
{
    std::uint8_t const byte = TRY(take(1))[0];
    if (byte > 1)
        return fail(fmt::format("{} byte {} is neither 0 nor 1", what, byte));
    return byte == 1;
}

base::Result<bool> CompactDecoder::boolean() { return presence_byte("boolean"); }

base::Result<std::string> CompactDecoder::string()
{
    // The length is checked against the remaining bytes before any string is built.
    std::uint64_t const length = TRY(varint(64));
    if (length > m_rest.size())
        return fail(fmt::format("string of {} bytes in {} remaining", length, m_rest.size()));
    auto const bytes = TRY(take(static_cast<std::size_t>(length)));
    std::string_view const text(reinterpret_cast<char const*>(bytes.data()), bytes.size());
    if (!base::is_valid_utf8(text))
        return fail("string is not valid UTF-8");
    return std::string(text);
}

base::Result<Uuid> CompactDecoder::id()
{
    std::uint64_t const length = TRY(varint(64));
    // Any prefix other than 16 is refused before its bytes are read, matching the prefix the
    // encoder writes.
    if (length != 16)
        return fail(fmt::format("identifier of {} bytes instead of 16", length));
    auto const bytes = TRY(take(16));
    Uuid value;
    std::copy(bytes.begin(), bytes.end(), value.bytes.begin());
    return value;
}

base::Result<Key32> CompactDecoder::key()
{
    auto const bytes = TRY(take(32));
    Key32 value {};
    std::copy(bytes.begin(), bytes.end(), value.begin());
    return value;
}

base::Result<std::size_t> CompactDecoder::count(std::size_t min_element_size)
{
    std::uint64_t const elements = TRY(varint(64));
    // Each element is taken as at least one byte. With 10 bytes left and a minimum of 4, a count
    // of 2 passes and 3 fails.
    std::size_t const size = std::max<std::size_t>(min_element_size, 1);
    if (elements > m_rest.size() / size)
        return fail(fmt::format("{} elements cannot fit in {} remaining bytes", elements, m_rest.size()));
    return static_cast<std::size_t>(elements);
}

base::Result<std::uint32_t> CompactDecoder::variant(std::uint32_t last)
{
    std::uint32_t const index = TRY(u32());
    if (index > last)
        return fail(fmt::format("unknown variant {}", index));
    return index;
}

base::Result<void> CompactDecoder::finish()
{
    // After an earlier failure this fails even when no bytes remain.
    if (m_failed)
        return fail("value already invalid");
    if (!m_rest.empty())
        return fail(fmt::format("{} trailing bytes after value", m_rest.size()));
    return {};
}

}
