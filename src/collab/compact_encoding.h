#pragma once

// The compact binary encoding of service messages: unsigned integers as
// LEB128 varints in their shortest form, u8 as one raw byte, booleans as one
// byte 0 or 1, optionals as a presence byte 0 or 1 and the value, strings as
// a varint byte length and UTF-8 bytes, 128-bit identifiers as the varint 16
// and 16 bytes, 32-byte keys as the bytes alone, sequences as a varint count
// and the elements, structures as their fields in order, enumerations as a
// varint variant index and the fields of the variant.
//
// The encoder and the decoder stand side by side so that every rule is
// written once in each direction. The decoder trusts nothing: every length
// and count is checked against the bytes that remain before anything is
// allocated, over-long varints and booleans other than 0 and 1 are refused,
// and a value must use the whole payload.

#include "base/result.h"
#include "services/collab/collab_types.h"
#include "services/collab/uuid.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace files::collaboration {

using Bytes = std::vector<std::uint8_t>;
using Key32 = ::collab::Digest32;
using ::collab::Uuid;

// Appends encoded values to a byte buffer. The first failure (a string that
// is not UTF-8) is kept and reported by finish(); later values are still
// appended but the buffer must then be discarded.
class CompactEncoder {
public:
    explicit CompactEncoder(Bytes& out)
        : m_out(out)
    {
    }

    void varint(std::uint64_t value);
    void u8(std::uint8_t value) { m_out.push_back(value); }
    void boolean(bool value) { m_out.push_back(value ? 1 : 0); }
    void string(std::string_view text);
    void id(Uuid const& value);
    void key(Key32 const& value);
    void count(std::size_t elements) { varint(elements); }
    void variant(std::uint32_t index) { varint(index); }
    template<typename T, typename Encode> void optional(std::optional<T> const& value, Encode&& encode)
    {
        boolean(value.has_value());
        if (value)
            encode(*value);
    }

    // Success, or the first encoding error.
    [[nodiscard]] base::Result<void> finish() const;

private:
    Bytes& m_out;
    std::optional<std::string> m_error;
};

// Reads values from a payload, front to back. Errors carry a short English
// text; the first one is sticky, so later reads fail too.
class CompactDecoder {
public:
    explicit CompactDecoder(std::span<std::uint8_t const> payload)
        : m_rest(payload)
    {
    }

    [[nodiscard]] base::Result<std::uint16_t> u16();
    [[nodiscard]] base::Result<std::uint32_t> u32();
    [[nodiscard]] base::Result<std::uint64_t> u64();
    [[nodiscard]] base::Result<std::uint8_t> u8();
    [[nodiscard]] base::Result<bool> boolean();
    [[nodiscard]] base::Result<std::string> string();
    [[nodiscard]] base::Result<Uuid> id();
    [[nodiscard]] base::Result<Key32> key();
    // A sequence's element count, refused when even elements of
    // `min_element_size` bytes could not fit in what remains, so a hostile
    // count never sizes an allocation.
    [[nodiscard]] base::Result<std::size_t> count(std::size_t min_element_size);
    // An enumeration's variant index, refused above `last`.
    [[nodiscard]] base::Result<std::uint32_t> variant(std::uint32_t last);
    // An optional value's presence byte.
    [[nodiscard]] base::Result<bool> present() { return presence_byte("optional"); }
    template<typename Decode>
    auto optional(Decode&& decode) -> base::Result<std::optional<typename decltype(decode())::value_type>>
    {
        using Value = typename decltype(decode())::value_type;
        if (!TRY(present()))
            return std::optional<Value>();
        return std::optional<Value>(TRY(decode()));
    }

    // Success when every byte was used; otherwise "N trailing bytes after
    // value".
    [[nodiscard]] base::Result<void> finish();

    std::size_t remaining() const { return m_rest.size(); }

private:
    base::Result<std::uint64_t> varint(unsigned bits);
    base::Result<bool> presence_byte(char const* what);
    base::Result<std::span<std::uint8_t const>> take(std::size_t size);
    std::unexpected<base::Error> fail(std::string text);

    std::span<std::uint8_t const> m_rest;
    bool m_failed { false };
};

}
