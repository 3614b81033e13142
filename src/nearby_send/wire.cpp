/*
 * Converts Nearby Send requests, responses and events to and from JSON text with nlohmann::json.
 * The explorer uses encode_request and decode_incoming; decode_request, encode_response and
 * encode_event serve the opposite side. The helpers in the anonymous namespace each return a
 * base::Result, and TRY passes their failure straight out, so the first bad member ends decoding
 * with a message that names it. Ids travel as arrays of 16 byte values, and the event_names table
 * maps wire names to EventKind in both directions.
 */
#include "nearby_send/wire.h"

#include "base/utf8.h"

#include <nlohmann/json.hpp>

namespace files::nearby_send {

namespace {

    using Json = nlohmann::json;

    // encode_request writes this member and decode_request requires it.
    constexpr char const* application_key = "application";

    Json id_json(Id16 const& id) { return Json(std::vector<int>(id.begin(), id.end())); }

    // Rejects non-arrays and wrong lengths before reading any element, so indexing 0 to 15 stays
    // in range. Each element is read as int64 for the range check, so -1 and 256 both fail while
    // 255 passes. `name` only shapes the error message.
    base::Result<Id16> id_of(Json const& json, char const* name)
    {
        if (!json.is_array() || json.size() != 16)
            return base::fail(std::string(name) + " must be an array of 16 integers from 0 to 255");
        Id16 id {};
        for (std::size_t i = 0; i < 16; ++i) {
            if (!json[i].is_number_integer() || json[i].get<std::int64_t>() < 0 || json[i].get<std::int64_t>() > 255)
                return base::fail(std::string(name) + " must be an array of 16 integers from 0 to 255");
            // The range check above means this cast keeps the value unchanged.
            id[i] = static_cast<std::uint8_t>(json[i].get<int>());
        }
        return id;
    }

    // The returned pointer points into `object` and is valid only while that object lives.
    base::Result<Json const*> member(Json const& object, char const* name)
    {
        auto found = object.find(name);
        if (found == object.end())
            return base::fail(std::string("missing member \"") + name + "\"");
        return &*found;
    }

    base::Result<Id16> id_member(Json const& object, char const* name, char const* what)
    {
        auto const* value = TRY(member(object, name));
        return id_of(*value, what);
    }

    base::Result<std::string> text_member(Json const& object, char const* name)
    {
        auto const* value = TRY(member(object, name));
        if (!value->is_string())
            return base::fail(std::string("member \"") + name + "\" must be a string");
        return value->get<std::string>();
    }

    // A missing or non-string member gives the empty string rather than a failure, so event fields
    // read this way are optional.
    std::string optional_text(Json const& object, char const* name)
    {
        auto found = object.find(name);
        return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
    }

    base::Result<std::uint64_t> count_member(Json const& object, char const* name)
    {
        auto const* value = TRY(member(object, name));
        // Accepts an unsigned number, or a signed one that is at least zero. For example, 5 passes
        // and -3 fails; floating-point numbers fail because they are not integers.
        if (!value->is_number_unsigned() && !(value->is_number_integer() && value->get<std::int64_t>() >= 0))
            return base::fail(std::string("member \"") + name + "\" must be an unsigned integer");
        return value->get<std::uint64_t>();
    }

    base::Result<Json> parse_object(std::string_view text)
    {
        // With exceptions disabled, a syntax error yields a discarded value instead of throwing.
        // Arrays and scalars are rejected as well.
        auto json = Json::parse(text, nullptr, false);
        if (json.is_discarded() || !json.is_object())
            return base::fail("message is not a JSON object");
        return json;
    }

    base::Result<std::vector<Device>> devices_of(Json const& list)
    {
        if (!list.is_array())
            return base::fail("member \"devices\" must be an array");
        std::vector<Device> devices;
        for (auto const& item : list) {
            if (!item.is_object())
                return base::fail("a device must be an object");
            Device device { TRY(id_member(item, "id", "a device id")), TRY(text_member(item, "label")) };
            // can_receive is optional: when it is absent or not a boolean, the device keeps its
            // default value.
            if (auto can = item.find("can_receive"); can != item.end() && can->is_boolean())
                device.can_receive = can->get<bool>();
            devices.push_back(std::move(device));
        }
        return devices;
    }

    base::Result<std::vector<Destination>> destinations_of(Json const& list)
    {
        if (!list.is_array())
            return base::fail("member \"destinations\" must be an array");
        std::vector<Destination> destinations;
        for (auto const& item : list) {
            if (!item.is_object())
                return base::fail("a destination must be an object");
            // One malformed destination fails the whole list.
            destinations.push_back({ TRY(id_member(item, "id", "a destination id")), TRY(text_member(item, "label")) });
        }
        return destinations;
    }

    std::optional<std::string> optional_member_text(Json const& object, char const* name)
    {
        auto found = object.find(name);
        if (found == object.end() || !found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    }

    StagingProblems staging_of(Json const& object)
    {
        auto found = object.find("staging");
        // A missing or non-object "staging" means no problems. Inside it, each field is optional
        // on its own, and a non-string value counts as absent.
        if (found == object.end() || !found->is_object())
            return {};
        return { optional_member_text(*found, "source_restoration_failed"),
            optional_member_text(*found, "staged_data_retained"),
            optional_member_text(*found, "private_staging_location"),
            optional_member_text(*found, "private_staging_reason") };
    }

    struct EventName {
        char const* name;
        EventKind kind;
    };
    // decode_event and encode_event share this table, so a new EventKind needs a row here to be
    // readable or writable.
    constexpr EventName event_names[] {
        { "queued", EventKind::Queued },
        { "sending", EventKind::Sending },
        { "failed", EventKind::Failed },
        { "cancelled", EventKind::Cancelled },
        { "completed", EventKind::Completed },
        { "offer", EventKind::Offer },
        { "withdrawn", EventKind::Withdrawn },
        { "message", EventKind::Message },
    };

    base::Result<Event> decode_event(Json const& json)
    {
        auto name = TRY(text_member(json, "event"));
        Event event;
        bool known = false;
        // The names are distinct, so at most one row matches even though the loop does not stop
        // early.
        for (auto const& [text, kind] : event_names) {
            if (name == text) {
                event.kind = kind;
                known = true;
            }
        }
        if (!known)
            return base::fail("unknown event \"" + name + "\"");
        if (event.kind == EventKind::Message) {
            event.message = TRY(text_member(json, "message"));
            return event;
        }
        // Every event except Message needs a valid transfer id; the text fields read after it
        // default to empty.
        event.transfer = TRY(id_member(json, "transfer", "a transfer id"));
        event.item = optional_text(json, "item");
        event.device = optional_text(json, "device");
        event.reason = optional_text(json, "reason");
        event.detail = optional_text(json, "detail");
        event.staging = staging_of(json);
        if (event.kind == EventKind::Sending) {
            auto percent = TRY(count_member(json, "percent"));
            // Percent must lie in the range 0 to 100, so 101 fails; the check also keeps the cast
            // to int in range.
            if (percent > 100)
                return base::fail("member \"percent\" must be at most 100");
            event.percent = static_cast<int>(percent);
        }
        if (event.kind == EventKind::Offer) {
            // Offers re-read item and device strictly, so an offer missing either one fails
            // instead of keeping the empty default.
            event.item = TRY(text_member(json, "item"));
            event.device = TRY(text_member(json, "device"));
            event.bytes = TRY(count_member(json, "bytes"));
            auto const* destinations = TRY(member(json, "destinations"));
            event.destinations = TRY(destinations_of(*destinations));
        }
        return event;
    }

    base::Result<Response> decode_response(Json const& json)
    {
        Response response;
        response.request_id = TRY(count_member(json, "request_id"));
        // When "error" is present, answer, devices and transfer are not read at all.
        if (auto error = json.find("error"); error != json.end()) {
            if (!error->is_string())
                return base::fail("member \"error\" must be a string");
            response.error = error->get<std::string>();
            return response;
        }
        response.answer = TRY(text_member(json, "answer"));
        if (auto devices = json.find("devices"); devices != json.end())
            response.devices = TRY(devices_of(*devices));
        if (auto transfer = json.find("transfer"); transfer != json.end())
            response.transfer = TRY(id_of(*transfer, "a transfer id"));
        return response;
    }

}

base::Result<std::string> encode_request(Request const& request)
{
    Json json { { application_key, application_id }, { "request_id", request.id },
        { "kind", static_cast<int>(kind_of(request.command)) } };
    if (auto const* send = std::get_if<SendItem>(&request.command)) {
        // The path is checked before it enters the JSON, because nlohmann's default dump throws on
        // invalid UTF-8.
        if (!base::is_valid_utf8(send->item.native()))
            return base::fail("the item's path is not valid UTF-8");
        json["item"] = send->item.native();
        json["device"] = id_json(send->device);
    } else if (auto const* decide = std::get_if<Decide>(&request.command)) {
        json["transfer"] = id_json(decide->transfer);
        // accept is derived from whether a destination is set. A Decide with no destination
        // becomes accept false and destination null, meaning decline; remember is passed through
        // unchanged.
        json["accept"] = decide->destination.has_value();
        json["destination"] = decide->destination ? id_json(*decide->destination) : Json(nullptr);
        json["remember"] = decide->remember;
    } else if (auto const* retry = std::get_if<Retry>(&request.command)) {
        json["transfer"] = id_json(retry->transfer);
    } else if (auto const* cancel = std::get_if<Cancel>(&request.command)) {
        json["transfer"] = id_json(cancel->transfer);
    }
    return json.dump();
}

base::Result<Incoming> decode_incoming(std::string_view text)
{
    auto json = TRY(parse_object(text));
    // "event" is tested first, so an object that has both "event" and "request_id" decodes as an
    // event.
    if (json.contains("event"))
        return Incoming(TRY(decode_event(json)));
    if (json.contains("request_id"))
        return Incoming(TRY(decode_response(json)));
    return base::fail("message is neither a response nor an event");
}

base::Result<Request> decode_request(std::string_view text)
{
    auto json = TRY(parse_object(text));
    // The application member must be a non-empty string; its value is not compared with
    // application_id.
    if (TRY(text_member(json, application_key)).empty())
        return base::fail("missing application id");
    Request request;
    request.id = TRY(count_member(json, "request_id"));
    switch (TRY(count_member(json, "kind"))) {
    case 1:
        request.command = ListDevices {};
        break;
    case 2:
        request.command = SendItem { TRY(text_member(json, "item")), TRY(id_member(json, "device", "device")) };
        break;
    case 3: {
        Decide decide { TRY(id_member(json, "transfer", "transfer")), std::nullopt, false };
        auto const* destination = TRY(member(json, "destination"));
        // The destination member is required, but null is allowed and leaves the decision without
        // a destination.
        if (!destination->is_null())
            decide.destination = TRY(id_of(*destination, "destination"));
        auto const* remember = TRY(member(json, "remember"));
        // A remember value that is not a boolean counts as false rather than as an error.
        decide.remember = remember->is_boolean() && remember->get<bool>();
        request.command = decide;
        break;
    }
    case 4:
        request.command = Retry { TRY(id_member(json, "transfer", "transfer")) };
        break;
    case 5:
        request.command = Cancel { TRY(id_member(json, "transfer", "transfer")) };
        break;
    default:
        return base::fail("unknown request kind");
    }
    return request;
}

std::string encode_response(Response const& response)
{
    Json json { { "request_id", response.request_id } };
    // An error response carries only request_id and error.
    if (response.error) {
        json["error"] = *response.error;
        return json.dump();
    }
    json["answer"] = response.answer;
    // The devices array is written only for the "devices" answer, and then even when it is empty.
    if (response.answer == "devices") {
        auto devices = Json::array();
        for (auto const& device : response.devices)
            devices.push_back(
                { { "id", id_json(device.id) }, { "label", device.label }, { "can_receive", device.can_receive } });
        json["devices"] = std::move(devices);
    }
    if (response.transfer)
        json["transfer"] = id_json(*response.transfer);
    return json.dump();
}

// Mirrors decode_event. item and device are always written, even when empty; reason and detail are
// left out when empty; percent appears only for Sending; and offers add bytes and destinations.
std::string encode_event(Event const& event)
{
    Json json;
    for (auto const& [text, kind] : event_names) {
        if (kind == event.kind)
            json["event"] = text;
    }
    if (event.kind == EventKind::Message) {
        json["message"] = event.message;
        return json.dump();
    }
    json["transfer"] = id_json(event.transfer);
    json["item"] = event.item;
    json["device"] = event.device;
    if (event.kind == EventKind::Sending)
        json["percent"] = event.percent;
    if (!event.reason.empty())
        json["reason"] = event.reason;
    if (!event.detail.empty())
        json["detail"] = event.detail;
    if (event.kind == EventKind::Offer) {
        json["bytes"] = event.bytes;
        auto destinations = Json::array();
        for (auto const& destination : event.destinations)
            destinations.push_back({ { "id", id_json(destination.id) }, { "label", destination.label } });
        json["destinations"] = std::move(destinations);
    }
    // The staging object is emitted only when at least one problem is set, which matches
    // staging_of reading an absent object as no problems.
    auto staging = Json::object();
    auto put = [&](char const* name, std::optional<std::string> const& value) {
        if (value)
            staging[name] = *value;
    };
    put("source_restoration_failed", event.staging.source_restoration_failed);
    put("staged_data_retained", event.staging.staged_data_retained);
    put("private_staging_location", event.staging.private_staging_location);
    put("private_staging_reason", event.staging.private_staging_reason);
    if (!staging.empty())
        json["staging"] = std::move(staging);
    // The replace handler turns invalid UTF-8 in event text into U+FFFD instead of throwing.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}
