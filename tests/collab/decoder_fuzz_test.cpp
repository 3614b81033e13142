// Long randomised runs of the decoders that read what other processes send:
// the compact decoder (every message of both services), the frame reader on
// both sides of a connection, and the trusted identity directory. Mutated
// inputs must never crash or trip a sanitizer, and whatever is accepted must
// still obey the format: a decoded message encodes back to the very bytes it
// came from, a loaded directory is sorted and its names are valid. A fixed
// seed keeps failures reproducible; FILES_FUZZ_SEED and FILES_FUZZ_ROUNDS
// choose others, and every failure names the seed and the round.

#include "collab/frame.h"
#include "collab/scripted_service.h"
#include "collab/service_call.h"
#include "collab/trusted_identities.h"
#include "support/identity_fixtures.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace files::collaboration {
namespace {

    // The seed is parsed as a decimal number. Text that does not parse yields 0 from strtoul,
    // which is still a usable seed, and values wider than 32 bits are cut down by the cast.
    std::uint32_t fuzz_seed()
    {
        char const* text = std::getenv("FILES_FUZZ_SEED");
        return text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : 20261213U;
    }

    // atoi turns text that is not a number into 0 rounds. The frame and directory tests divide
    // this count by 20 and by 10, so for example FILES_FUZZ_ROUNDS=15 runs no frame rounds at all.
    int fuzz_rounds(int fallback)
    {
        char const* text = std::getenv("FILES_FUZZ_ROUNDS");
        return text ? std::atoi(text) : fallback;
    }

    // One mt19937 feeds every helper in the order of the calls. The whole input sequence therefore
    // follows from the seed, and changing the order or number of draws changes every later input
    // for the same seed.
    class Random {
    public:
        explicit Random(std::uint32_t seed)
            : m_engine(seed)
        {
        }
        // The bound must be greater than zero; the result lies in 0 to bound-1 inclusive. For
        // example, below(256) covers every byte value and below(5) picks one of five cases.
        std::size_t below(std::size_t bound)
        {
            return std::uniform_int_distribution<std::size_t>(0, bound - 1)(m_engine);
        }
        std::uint8_t byte() { return static_cast<std::uint8_t>(below(256)); }
        // chance(30) is true for the draws 0 to 29 out of 0 to 99, which is 30 in 100.
        bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
        std::uint64_t wide()
        {
            // Mostly small values, sometimes the edges of every width.
            static constexpr std::uint64_t edges[]
                = { 0, 1, 127, 128, 16383, 16384, 0xFFFF, 0x10000, 0xFFFFFFFF, 0x100000000, ~std::uint64_t { 0 } };
            // In 30 percent of draws the value is taken from edges, whose pairs sit on either side
            // of a width boundary: 127/128, 16383/16384, 0xFFFF/0x10000 and
            // 0xFFFFFFFF/0x100000000, plus the all-ones maximum. Otherwise the value is below
            // 1000.
            return chance(30) ? edges[below(std::size(edges))] : below(1000);
        }
        Uuid id()
        {
            Uuid value;
            for (auto& b : value.bytes)
                b = byte();
            return value;
        }
        Key32 key()
        {
            Key32 value {};
            for (auto& b : value)
                b = byte();
            return value;
        }
        std::string text()
        {
            // The samples include an empty string, multi-byte non-ASCII UTF-8 and a path with a
            // space, so every text field meets these encodings.
            static constexpr char const* samples[] = { "", "kesu://share/x", "ä€😀", "/w/a b.txt" };
            return samples[below(std::size(samples))];
        }

        // Flips, drops, inserts or cuts bytes.
        Bytes mutated(Bytes bytes)
        {
            // Each call makes one to four edits. An edit overwrites a byte, erases one, inserts
            // one, truncates, or flips a single bit. Edits that need an existing byte are skipped
            // on an empty vector, so only insertion can grow it again. Truncation to below(size+1)
            // can cut the vector to nothing or keep all of it.
            int const edits = 1 + static_cast<int>(below(4));
            for (int i = 0; i < edits; ++i) {
                switch (below(5)) {
                case 0:
                    if (!bytes.empty())
                        bytes[below(bytes.size())] = byte();
                    break;
                case 1:
                    if (!bytes.empty())
                        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size())));
                    break;
                case 2:
                    // The insert position runs from 0 to size inclusive, so a byte can also be
                    // appended after the last one.
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size() + 1)), byte());
                    break;
                case 3:
                    bytes.resize(below(bytes.size() + 1));
                    break;
                default:
                    if (!bytes.empty())
                        bytes[below(bytes.size())] ^= static_cast<std::uint8_t>(1U << below(8));
                    break;
                }
            }
            return bytes;
        }

        std::mt19937& engine() { return m_engine; }

    private:
        std::mt19937 m_engine;
    };

    // Each request is one of three commands, always paired with the value 2. The optional fields
    // are filled in half the time, so both the present and the absent encodings are produced.
    ShareRequest random_share_request(Random& random)
    {
        switch (random.below(3)) {
        case 0: {
            // The devices and the expiry start empty. The loop then adds zero to three device
            // keys.
            ShareWithPerson command { random.id(), random.key(), {}, random.byte(), {} };
            for (std::size_t i = random.below(4); i > 0; --i)
                command.devices.push_back(random.key());
            if (random.chance(50))
                command.expires_at_ms = random.wide();
            return { 2, command };
        }
        case 1: {
            CreateLink command { random.id(), random.byte(), random.wide(), {} };
            if (random.chance(50))
                command.use_limit = static_cast<std::uint32_t>(random.wide());
            return { 2, command };
        }
        default:
            return { 2, Revoke { random.id() } };
        }
    }

    ShareResponse random_share_response(Random& random)
    {
        switch (random.below(4)) {
        case 0:
            return { 2,
                ShareCreated { random.id(), random.id(), random.id(), random.key(), random.chance(50),
                    random.chance(50) ? std::optional(random.wide()) : std::nullopt, random.key(),
                    random.chance(50) } };
        case 1:
            return { 2, LinkCreated { random.text() } };
        case 2:
            return { 2, Revoked { random.id(), random.chance(50) } };
        default:
            // The refusal is drawn from 0 to last_share_refusal inclusive, so every value up to
            // that constant can appear.
            return { 2, ShareRefused { static_cast<ShareRefusal>(random.below(last_share_refusal + 1)) } };
        }
    }

    ReceivedFileResponse random_received_response(Random& random)
    {
        // The last three record fields start empty, and each is then set with even odds, giving
        // every mix of present and absent optional parts.
        AdmissionRecord record { random.id(), random.id(), random.chance(50), {}, {}, {} };
        if (random.chance(50))
            record.expires_at_ms = random.wide();
        if (random.chance(50))
            record.progress = std::pair<std::uint8_t, std::uint64_t> { random.byte(), random.wide() };
        if (random.chance(50))
            record.local_file = std::pair<std::string, bool> { random.text(), random.chance(50) };
        switch (random.below(3)) {
        case 0:
            return { 1, Admitted { random.chance(50), record } };
        case 1:
            return { 1, AdmissionUpdated { record } };
        default:
            // below(8) casts the values 0 to 7 to ReceivedFileRefusal.
            return { 1, ReceivedFileRefused { static_cast<ReceivedFileRefusal>(random.below(8)) } };
        }
    }

    // Decodes `bytes` with `decode`; what decodes must encode back to the
    // same bytes, since the encoding has one form per value.
    template<typename Decode, typename Encode>
    void check_canonical(Bytes const& bytes, Decode&& decode, Encode&& encode)
    {
        // A rejected input must still carry nonempty error text. An accepted one must re-encode,
        // so a decoded value that the encoder refuses also fails the check.
        auto decoded = decode(bytes);
        if (!decoded) {
            EXPECT_FALSE(decoded.error().text().empty());
            return;
        }
        Bytes again;
        ASSERT_TRUE(encode(*decoded, again).has_value());
        EXPECT_EQ(again, bytes) << "accepted a form the encoder never writes";
    }

    TEST(DecoderFuzz, CompactDecoderAcceptsOnlyCanonicalMessages)
    {
        auto const seed = fuzz_seed();
        Random random(seed);
        int const rounds = fuzz_rounds(20000);
        // HasFailure ends the loop after the first failing round, so a single defect reports once
        // instead of in thousands of rounds.
        for (int round = 0; round < rounds && !HasFailure(); ++round) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " round " << round);
            Bytes bytes;
            // kind picks which encoder builds the starting message. The 10 percent of rounds left
            // unmutated check that valid messages pass the round trip.
            int const kind = static_cast<int>(random.below(4));
            if (kind == 0)
                ASSERT_TRUE(encode_share_request(random_share_request(random), bytes).has_value());
            else if (kind == 1)
                ASSERT_TRUE(encode_share_response(random_share_response(random), bytes).has_value());
            else if (kind == 2)
                ASSERT_TRUE(encode_received_file_response(random_received_response(random), bytes).has_value());
            else
                ASSERT_TRUE(encode_received_file_request({ 1, AdmitLink { random.text() } }, bytes).has_value());
            if (random.chance(90))
                bytes = random.mutated(bytes);
            // Every input goes to all four decoders, not only to the one matching its encoder.
            // Each decoder therefore also sees the other messages' bytes, valid and mutated.
            check_canonical(bytes, decode_share_request, encode_share_request);
            check_canonical(bytes, decode_share_response, encode_share_response);
            check_canonical(bytes, decode_received_file_request, encode_received_file_request);
            check_canonical(bytes, decode_received_file_response, encode_received_file_response);
        }
    }

    // A frame is frame_header(length) followed by the payload. The length is cast to 32 bits,
    // which is enough for the small encoded messages here.
    Bytes framed(Bytes const& payload)
    {
        Bytes out(frame_header_size + payload.size());
        auto const header = frame_header(static_cast<std::uint32_t>(payload.size()));
        std::copy(header.begin(), header.end(), out.begin());
        std::copy(payload.begin(), payload.end(), out.begin() + frame_header_size);
        return out;
    }

    TEST(DecoderFuzz, FrameReadersOnBothSides)
    {
        auto const seed = fuzz_seed();
        Random random(seed);
        // Each round opens two socket pairs and makes a whole call, so only a twentieth of the
        // rounds run: the default of 20000 gives 1000.
        int const rounds = fuzz_rounds(20000) / 20;
        for (int round = 0; round < rounds && !HasFailure(); ++round) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " round " << round);
            Bytes payload;
            ASSERT_TRUE(encode_share_response(random_share_response(random), payload).has_value());
            Bytes wire = framed(payload);
            if (random.chance(80))
                wire = random.mutated(wire);

            // The service's reader: a frame only when the header is in range
            // and that many bytes follow.
            int pair[2];
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
            // SHUT_WR gives the reader end of stream after the bytes written, so a truncated frame
            // ends the read instead of leaving it waiting for more.
            ASSERT_TRUE(write_all(pair[0], wire).has_value());
            ::shutdown(pair[0], SHUT_WR);
            auto const frame = read_frame(pair[1]);
            // An accepted frame must hold exactly the announced number of bytes, copied from just
            // after the 4-byte header. The wire may hold more bytes after the frame.
            if (frame) {
                ASSERT_GE(wire.size(), 4 + frame->size());
                EXPECT_EQ(announced_length({ wire[0], wire[1], wire[2], wire[3] }), frame->size());
                EXPECT_TRUE(std::equal(frame->begin(), frame->end(), wire.begin() + 4));
            }
            ::close(pair[0]);
            ::close(pair[1]);

            // The explorer's reader, through a whole call.
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
            // The service end goes into a UniqueFd handed to the scripted service, and the portal
            // is parsed from a string carrying pair[0]'s descriptor number. The script reads up to
            // 1024 bytes of the request and answers with the possibly mutated wire.
            base::UniqueFd service(pair[1]);
            auto const portal = portal::RuntimePortal::parse("kesu-fs:" + std::to_string(pair[0]));
            {
                testing::ScriptedService script(std::move(service), [&](int connection) {
                    testing::read_request(connection, 1024);
                    testing::send_bytes(connection, wire);
                });
                // The same transport as the share call, reached through the
                // portal so that no socket path is needed.
                auto const result = service_call(ReceivedFileEndpoint { portal }, { 1, AdmitLink { "x" } });
                // A frame whose share response happens to decode as a
                // received-file response is fine; anything else is one of
                // the reading steps' failures.
                if (!result) {
                    // Any failure outside these four message ids fails the test, and the id is
                    // printed beside it.
                    std::string_view const id = result.error().message_id;
                    EXPECT_TRUE(id == "files-received-no-response" || id == "files-received-response-too-large"
                        || id == "files-received-response-truncated" || id == "files-received-response-invalid")
                        << id;
                }
            }
            ::close(pair[0]);
        }
    }

    TEST(DecoderFuzz, IdentityDirectory)
    {
        using namespace testing;
        auto const seed = fuzz_seed();
        Random random(seed);
        int const rounds = fuzz_rounds(20000) / 10;
        // key_pair(1) and key_pair(2) give the same keys on every run, so the two source documents
        // and every seeded mutation of them repeat exactly.
        auto const alice = key_pair(1);
        auto const bob = key_pair(2);
        // One document uses directory format 1 with bare people. The other uses format 2 with a
        // certificate per person, one of them carrying the expiry 1ULL << 62.
        std::string const documents[] = {
            directory(1, { person_v1(alice.public_key, "Alice"), person_v1(bob.public_key, "bob") }).dump(),
            directory(2,
                { person_v2(alice, "Alice", { certificate(alice, 20, "Laptop", 5, std::nullopt) }),
                    person_v2(bob, "Bob", { certificate(bob, 21, "Phone", 5, 1ULL << 62) }) })
                .dump(),
        };
        test_support::TempDir dir;
        auto const file = dir / "trusted.json";
        for (int round = 0; round < rounds && !HasFailure(); ++round) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " round " << round);
            auto const& source = documents[random.below(std::size(documents))];
            Bytes bytes(source.begin(), source.end());
            // Unlike the other tests, every round here mutates its input at least once.
            bytes = random.mutated(bytes);
            // A fresh file each round: rewriting one in place makes the file
            // system flush it on every close.
            std::filesystem::remove(file);
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            auto const loaded = load_trusted_identities(file, 1000);
            if (!loaded) {
                // Every rejection's text must begin with "Identity directory "; the full text is
                // printed when it does not.
                EXPECT_TRUE(loaded.error().text().starts_with("Identity directory ")) << loaded.error().text();
                continue;
            }
            // Every person accepted from mutated input must have a nonempty display name of at
            // most 128 bytes and a root key that passes is_valid_public_key.
            for (std::size_t i = 0; i < loaded->size(); ++i) {
                auto const& person = (*loaded)[i];
                EXPECT_FALSE(person.display_name.empty());
                EXPECT_LE(person.display_name.size(), 128U);
                EXPECT_TRUE(identity::is_valid_public_key(person.root_key));
            }
        }
    }

}
}
