// The wire form of Nearby Send messages: what the explorer writes, and what
// it accepts from the service.

#include "nearby_send/wire.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using namespace files::nearby_send;

// Builds an Id16 with every byte set to n, so each test id is distinct and easy to compare.
Id16 id(std::uint8_t n)
{
    Id16 out {};
    out.fill(n);
    return out;
}

}

TEST(NearbyWire, RequestsCarryTheApplicationTheirIdAndKind)
{
    // One request of each command kind, with Decide both with and without a destination.
    std::vector<Request> const requests {
        { 1, ListDevices {} },
        { 2, SendItem { "/home/u/Grüße.txt", id(3) } },
        { 3, Decide { id(4), id(5), true } },
        { 4, Decide { id(4), std::nullopt, false } },
        { 5, Retry { id(6) } },
        { 6, Cancel { id(7) } },
    };
    // Each request must encode, carry its id and the numeric kind_of value of its command, and
    // decode back to an equal request.
    for (auto const& request : requests) {
        auto text = encode_request(request);
        ASSERT_TRUE(text) << text.error().text();
        auto json = nlohmann::json::parse(*text);
        EXPECT_EQ(json["application"], "so.kesu.file-explorer");
        EXPECT_EQ(json["request_id"], request.id);
        EXPECT_EQ(json["kind"], static_cast<int>(kind_of(request.command)));
        auto back = decode_request(*text);
        ASSERT_TRUE(back) << back.error().text();
        EXPECT_EQ(*back, request) << *text;
    }
    // A false accept is written out explicitly as false rather than left out.
    EXPECT_EQ(nlohmann::json::parse(*encode_request({ 4, Decide { id(4), std::nullopt, false } }))["accept"], false);
    // A path that is not valid UTF-8 cannot be encoded, so encode_request returns an error.
    EXPECT_FALSE(encode_request({ 7, SendItem { "/home/u/\xff.txt", id(3) } }));
}

TEST(NearbyWire, ResponsesAndEventsRoundTrip)
{
    // A devices answer with two devices, one of them unable to receive; the whole list must
    // survive the round trip.
    Response devices { 9, std::nullopt, "devices", { { id(1), "Laptop", true }, { id(2), "Phone", false } }, {} };
    auto decoded = decode_incoming(encode_response(devices));
    ASSERT_TRUE(decoded) << decoded.error().text();
    auto const& response = std::get<Response>(*decoded);
    EXPECT_EQ(response.request_id, 9u);
    EXPECT_EQ(response.devices, devices.devices);

    Event offer;
    offer.kind = EventKind::Offer;
    offer.transfer = id(5);
    offer.item = "photo.jpg";
    offer.device = "Phone";
    offer.bytes = 4096;
    offer.destinations = { { id(20), "Downloads" } };
    // The staging data must survive the round trip as well.
    offer.staging.staged_data_retained = "/stage";
    decoded = decode_incoming(encode_event(offer));
    ASSERT_TRUE(decoded) << decoded.error().text();
    auto const& event = std::get<Event>(*decoded);
    EXPECT_EQ(event.kind, EventKind::Offer);
    EXPECT_EQ(event.transfer, id(5));
    EXPECT_EQ(event.bytes, 4096u);
    EXPECT_EQ(event.destinations, offer.destinations);
    EXPECT_EQ(event.staging.staged_data_retained, "/stage");
}

TEST(NearbyWire, MalformedMessagesAreRefused)
{
    // Every text here must fail to decode: a non-object, an object with neither an id nor an
    // event, a negative or answerless request id, an unknown event, transfer ids of the wrong
    // length or with a value above 255, a percent above 100, an offer lacking destinations, a
    // device id that is too short, and text that is not JSON.
    for (std::string text : {
             R"([1,2])",
             R"({"nothing":1})",
             R"({"request_id":-1,"answer":"ok"})",
             R"({"request_id":1})",
             R"({"event":"teleported","transfer":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]})",
             R"({"event":"queued","transfer":[1,2,3]})",
             R"({"event":"queued","transfer":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,256]})",
             R"({"event":"sending","transfer":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],"percent":101})",
             R"({"event":"offer","transfer":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],"item":"a","device":"b","bytes":1})",
             R"({"request_id":1,"answer":"devices","devices":[{"id":[1],"label":"x"}]})",
             "not json",
         })
        EXPECT_FALSE(decode_incoming(text)) << text;
}
