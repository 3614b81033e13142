/*
 * Converts between the automation protocol's JSON and the ui types. Accessibility nodes,
 * resources, actions and invocation results become Json values. Request objects are validated
 * member by member into events, action invocations and invocation ids, and each failure carries a
 * message that names the member at fault. append_resource_json writes a resource straight into a
 * string instead of building a Json value. Its append_string escapes the text itself and hands the
 * whole string to the library's dump when a control character or invalid UTF-8 appears. The
 * single-member readers fall back to a default for an absent member where one is given, and fail
 * on a wrong type.
 */
#include "host/automation_json.h"

#include "base/json_nesting.h"
#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace host {

namespace {

    Json rect_json(ui::Rect const& rect) { return Json::array({ rect.left, rect.top, rect.right, rect.bottom }); }

    // Only the states that hold are listed, so a node with none gets an empty array.
    Json states_json(ui::AccessNode const& node)
    {
        Json states = Json::array();
        auto add = [&](bool on, char const* name) {
            if (on)
                states.push_back(name);
        };
        add(node.focusable, "focusable");
        add(node.focused, "focused");
        add(node.selected, "selected");
        add(node.disabled, "disabled");
        // An empty optional means the node is not checkable, so neither word appears.
        if (node.checked)
            states.push_back(*node.checked ? "checked" : "unchecked");
        return states;
    }

    // The optional members parameter, contract, returns and unavailable are left out when absent.
    // payload is always present, as null when there is none. append_action writes the same members
    // by hand.
    Json action_json(ui::ActionSpec const& action)
    {
        Json json = Json::object();
        json["operation"] = action.operation();
        json["label"] = action.label();
        json["action_id"] = action.action_id();
        json["kind"] = static_cast<int>(action.kind());
        json["payload"] = action.payload() ? Json(*action.payload()) : Json(nullptr);
        if (action.parameter_prompt())
            json["parameter"] = { { "prompt", *action.parameter_prompt() }, { "default", action.parameter_default() } };
        if (action.contract())
            json["contract"] = *action.contract();
        json["destructive"] = action.is_destructive();
        if (action.result_type())
            json["returns"] = *action.result_type();
        json["available"] = action.is_available();
        if (auto const& why = action.unavailability())
            json["unavailable"] = { { "reason_code", why->reason_code }, { "reason_text", why->reason_text } };
        return json;
    }

    base::Result<double> number_member(Json const& request, char const* name, double fallback)
    {
        auto it = request.find(name);
        if (it == request.end())
            return fallback;
        // A present member that is not a number fails instead of taking the fallback. An integer
        // is accepted and read as a double.
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return base::fail(fmt::format("\"{}\" must be a number", name));
        return it->get<double>();
    }

    // There is no fallback here: an absent member and a non-string member fail with the same
    // message.
    base::Result<std::string> string_member(Json const& request, char const* name)
    {
        auto it = request.find(name);
        if (it == request.end() || !it->is_string())
            return base::fail(fmt::format("\"{}\" must be a string", name));
        return it->get<std::string>();
    }

    base::Result<ui::Modifiers> modifiers_from_json(Json const& request)
    {
        ui::Modifiers modifiers;
        auto it = request.find("modifiers");
        if (it == request.end())
            return modifiers;
        if (!it->is_array())
            return base::fail("\"modifiers\" must be an array of names");
        for (auto const& item : *it) {
            // A non-string item is named by its JSON text in the error, so 5 gives "unknown
            // modifier: 5". A repeated name just sets its flag again.
            std::string name = item.is_string() ? item.get<std::string>() : item.dump();
            if (name == "shift")
                modifiers.shift = true;
            else if (name == "control")
                modifiers.control = true;
            else if (name == "alt")
                modifiers.alt = true;
            else if (name == "super")
                modifiers.super = true;
            else
                return base::fail("unknown modifier: " + name);
        }
        return modifiers;
    }

    base::Result<ui::PointerButton> button_from_json(Json const& request)
    {
        auto it = request.find("button");
        if (it == request.end())
            return ui::PointerButton::Primary;
        // Only the integers 0 to 2 pass, cast straight to ui::PointerButton. A float such as 1.0
        // fails because it is not an integer in the parsed JSON.
        if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 2)
            return static_cast<ui::PointerButton>(it->get<int>());
        return base::fail("\"button\" must be 0 (primary), 1 (secondary) or 2 (middle)");
    }

    base::Result<int> click_count_from_json(Json const& request)
    {
        auto it = request.find("click_count");
        if (it == request.end())
            return 1;
        // click_count defaults to 1 when absent. Non-integers and values outside 1 to 3 fail.
        if (!it->is_number_integer() || it->get<int>() < 1 || it->get<int>() > 3)
            return base::fail("\"click_count\" must be 1, 2 or 3");
        return it->get<int>();
    }

    base::Result<ui::Event> key_from_json(Json const& request, ui::Modifiers modifiers)
    {
        ui::KeyPressed key;
        key.modifiers = modifiers;
        bool has_key = request.contains("key");
        bool has_text = request.contains("text");
        // Exactly one of key and text is allowed: both present and neither present fail alike.
        if (has_key == has_text)
            return base::fail("a key event needs either \"key\" or \"text\"");
        if (has_key) {
            auto name = TRY(string_member(request, "key"));
            key.key = ui::key_from_name(name);
            // A name that key_from_name does not map fails, with the name quoted in the message.
            if (!key.key)
                return base::fail("unknown key: " + name);
        } else {
            key.text = TRY(string_member(request, "text"));
            if (key.text.empty())
                return base::fail("\"text\" must not be empty");
        }
        // composing is optional, and KeyPressed keeps its default when it is absent.
        if (auto it = request.find("composing"); it != request.end()) {
            if (!it->is_boolean())
                return base::fail("\"composing\" must be true or false");
            key.composing = it->get<bool>();
        }
        return key;
    }

}

std::string nesting_error(std::string_view what)
{
    // Callers pass the member name already quoted, so the message begins with it in quotes.
    return fmt::format("{} nests arrays or objects deeper than {} levels", what, max_request_nesting);
}

// Recurses into children, so the output nests as deeply as the node tree does.
Json access_node_json(ui::AccessNode const& node)
{
    Json json = Json::object();
    json["id"] = node.id;
    json["role"] = ui::access_role_name(node.role);
    json["label"] = node.label;
    json["description"] = node.description;
    json["value"] = node.value;
    json["bounds"] = rect_json(node.bounds);
    json["states"] = states_json(node);
    json["control_id"] = node.control_id;
    json["actions"] = node.actions;
    Json children = Json::array();
    for (auto const& child : node.children)
        children.push_back(access_node_json(child));
    json["children"] = std::move(children);
    return json;
}

// The value-building counterpart of append_resource_json, with the same four members.
Json resource_json(ui::Resource const& resource)
{
    Json actions = Json::array();
    for (auto const& action : resource.actions())
        actions.push_back(action_json(action));
    return { { "kind", resource.kind() }, { "address", resource.address() }, { "label", resource.label() },
        { "actions", std::move(actions) } };
}

namespace {

    using namespace std::string_view_literals;

    // What a byte needs inside a JSON string: nothing, a backslash before it,
    // the library's escape (a control character), or a check of the UTF-8
    // it belongs to.
    enum class ByteNeed : std::uint8_t { Nothing, Backslash, Library, Utf8Check };

    // Built at compile time. Bytes the loop leaves at the zero-initialised default are Nothing,
    // the enum's first value.
    constexpr std::array<ByteNeed, 256> byte_needs = [] {
        std::array<ByteNeed, 256> needs {};
        for (std::size_t byte = 0; byte < needs.size(); ++byte) {
            if (byte < 0x20 || byte == 0x7f)
                needs[byte] = ByteNeed::Library;
            else if (byte == '"' || byte == '\\')
                needs[byte] = ByteNeed::Backslash;
            else if (byte >= 0x80)
                needs[byte] = ByteNeed::Utf8Check;
        }
        return needs;
    }();

    // A JSON string. Text without control characters is written here, with
    // quotes and backslashes escaped and valid UTF-8 kept as it is; anything
    // else is left to the library, so that escapes and the replacement of
    // invalid UTF-8 are exactly its own. Long lists of resources are written
    // through here: the text is read once and copied in runs.
    void append_string(std::string& out, std::string_view text)
    {
        std::size_t const start = out.size();
        out += '"';
        // high records that some byte at 0x80 or above was seen. The full UTF-8 check then runs at
        // most once, and only when it could fail.
        bool high = false;
        // run marks where the next stretch of text not yet copied begins. Text is copied only at a
        // backslash point and at the end.
        std::size_t run = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            switch (byte_needs[static_cast<unsigned char>(text[i])]) {
            case ByteNeed::Nothing:
                continue;
            case ByteNeed::Utf8Check:
                high = true;
                continue;
            // For a"b, reaching i=1 copies a, adds a backslash and sets run to 1. The final append
            // then copies the quote and b.
            case ByteNeed::Backslash:
                out.append(text.data() + run, i - run);
                out += '\\';
                // The quote or backslash itself begins the next run.
                run = i;
                continue;
            case ByteNeed::Library:
                // Everything written since start is dropped, including the opening quote and any
                // escapes so far, and the library writes the whole string.
                out.resize(start);
                out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
                return;
            }
        }
        // Checked only after the scan, because a control character later in the text would send it
        // to the library anyway.
        if (high && base::first_invalid_utf8(text)) {
            out.resize(start);
            out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
        }
        // The tail from the last backslash point is copied in one append, or the whole text if
        // there was none.
        out.append(text.data() + run, text.size() - run);
        out += '"';
    }

    // `member` is the text before the value: a comma, the quoted name and a
    // colon.
    void append_member(std::string& out, std::string_view member, std::string_view text)
    {
        // member carries its own leading comma, so an object's first member goes straight through
        // append_string instead.
        out += member;
        append_string(out, text);
    }

    void append_action(std::string& out, ui::ActionSpec const& action)
    {
        // The same members as action_json, with the member names as literals already quoted. Only
        // the values pass through append_string.
        out += "{\"operation\":"sv;
        append_string(out, action.operation());
        append_member(out, R"(,"label":)"sv, action.label());
        append_member(out, R"(,"action_id":)"sv, action.action_id());
        out += ",\"kind\":"sv;
        // kind is written as its integer, the same int that action_json stores.
        out += std::to_string(static_cast<int>(action.kind()));
        // A present payload is written as a JSON string, and an absent one as the literal null.
        if (action.payload())
            append_member(out, R"(,"payload":)"sv, *action.payload());
        else
            out += ",\"payload\":null"sv;
        if (action.parameter_prompt()) {
            out += ",\"parameter\":{\"prompt\":"sv;
            append_string(out, *action.parameter_prompt());
            append_member(out, R"(,"default":)"sv, action.parameter_default());
            out += '}';
        }
        if (action.contract())
            append_member(out, R"(,"contract":)"sv, *action.contract());
        // Booleans are written as literal text, so no conversion is needed.
        out += action.is_destructive() ? ",\"destructive\":true"sv : ",\"destructive\":false"sv;
        if (action.result_type())
            append_member(out, R"(,"returns":)"sv, *action.result_type());
        out += action.is_available() ? ",\"available\":true"sv : ",\"available\":false"sv;
        if (auto const& why = action.unavailability()) {
            out += ",\"unavailable\":{\"reason_code\":"sv;
            append_string(out, why->reason_code);
            append_member(out, R"(,"reason_text":)"sv, why->reason_text);
            out += '}';
        }
        out += '}';
    }

}

// Appends to out instead of returning, so a long list of resources can share one buffer. first
// keeps commas between actions only, and an empty action list gives [].
void append_resource_json(std::string& out, ui::Resource const& resource)
{
    out += "{\"kind\":"sv;
    append_string(out, resource.kind());
    append_member(out, R"(,"address":)"sv, resource.address());
    append_member(out, R"(,"label":)"sv, resource.label());
    out += ",\"actions\":["sv;
    bool first = true;
    for (auto const& action : resource.actions()) {
        if (!first)
            out += ',';
        first = false;
        append_action(out, action);
    }
    out += "]}"sv;
}

Json invoke_result_json(ui::InvokeResult const& result)
{
    // Starts as not_handled, so an outcome the switch does not match still yields a name.
    char const* outcome = "not_handled";
    switch (result.outcome) {
    case ui::InvokeResult::Outcome::Handled:
        outcome = "handled";
        break;
    case ui::InvokeResult::Outcome::NotHandled:
        outcome = "not_handled";
        break;
    case ui::InvokeResult::Outcome::Failed:
        outcome = "failed";
        break;
    }
    // failure is copied whatever the outcome is.
    return { { "outcome", outcome }, { "failure", result.failure } };
}

Json start_effect_json(ui::StartEffectResult const& result)
{
    Json json = Json::object();
    // Only Immediate carries a nested result, while failure is written for every outcome.
    switch (result.outcome) {
    case ui::StartEffectResult::Outcome::Started:
        json["outcome"] = "started";
        break;
    case ui::StartEffectResult::Outcome::Immediate:
        json["outcome"] = "immediate";
        json["result"] = invoke_result_json(result.immediate);
        break;
    case ui::StartEffectResult::Outcome::Failed:
        json["outcome"] = "failed";
        break;
    case ui::StartEffectResult::Outcome::NotHandled:
        json["outcome"] = "not_handled";
        break;
    }
    json["failure"] = result.failure;
    return json;
}

Json effect_result_json(ui::EffectResult const& result)
{
    Json json = Json::object();
    json["success"] = result.success;
    if (result.success) {
        // The declared result is JSON text; a widget that hands over anything
        // else still gets it through, as a string.
        auto value = Json::parse(result.value_json, nullptr, false);
        // If value_json is 42, the reply holds the number 42. The text abc does not parse, so it
        // is sent as the string "abc". The false argument makes a bad parse give a discarded value
        // instead of throwing.
        json["value"] = value.is_discarded() ? Json(result.value_json) : std::move(value);
    } else {
        // A failed result carries these three members in place of value.
        json["problem_code"] = result.problem_code;
        json["message"] = result.message;
        json["retryable"] = result.retryable;
    }
    return json;
}

base::Result<ui::Event> event_from_json(Json const& request)
{
    // type, modifiers, x and y are read before the type is matched. A bad x or bad modifiers
    // therefore fail even for pointer_left, which uses none of them.
    auto type = TRY(string_member(request, "type"));
    auto modifiers = TRY(modifiers_from_json(request));
    // x and y default to 0.
    ui::Point position { TRY(number_member(request, "x", 0)), TRY(number_member(request, "y", 0)) };
    if (type == "pointer_moved")
        return ui::PointerMoved { position, modifiers };
    if (type == "pointer_pressed")
        return ui::PointerPressed { position, TRY(button_from_json(request)), modifiers,
            TRY(click_count_from_json(request)) };
    if (type == "pointer_released")
        return ui::PointerReleased { position, TRY(button_from_json(request)), modifiers };
    if (type == "pointer_left")
        return ui::PointerLeft {};
    // The scroll offsets dx and dy also default to 0.
    if (type == "scroll")
        return ui::Scrolled { position, TRY(number_member(request, "dx", 0)), TRY(number_member(request, "dy", 0)),
            modifiers };
    if (type == "key")
        return key_from_json(request, modifiers);
    // The unknown name is quoted back, so a typo shows in the error.
    return base::fail("unknown event type: " + type);
}

base::Result<ui::ActionInvocation> invocation_from_json(Json const& request)
{
    ui::ActionInvocation invocation;
    invocation.action_id = TRY(string_member(request, "action_id"));
    auto kind = request.find("kind");
    // A missing or non-integer kind fails. The integer itself is stored as given.
    if (kind == request.end() || !kind->is_number_integer())
        return base::fail("\"kind\" must be an integer (1 effect, 2 navigation)");
    invocation.kind = kind->get<int>();
    // payload defaults to the text null. A string payload is taken as JSON text already, and
    // anything else is serialised. The object {"a":1} and the string "{\"a\":1}" give the same
    // text.
    invocation.payload_json = "null";
    if (auto payload = request.find("payload"); payload != request.end())
        invocation.payload_json = payload->is_string() ? payload->get<std::string>() : payload->dump();
    // The nesting check runs on the resulting text, so deep JSON inside a string payload is caught
    // too.
    if (base::json_nesting_exceeds(invocation.payload_json, max_request_nesting))
        return base::fail(nesting_error("\"payload\""));
    if (auto args = request.find("args"); args != request.end()) {
        if (!args->is_object())
            return base::fail("\"args\" must be an object of strings");
        // Every value must be a string: the first non-string one fails the whole request, even
        // after earlier names were set.
        for (auto const& [name, value] : args->items()) {
            if (!value.is_string())
                return base::fail("\"args\" must be an object of strings");
            invocation.args.set(name, value.get<std::string>());
        }
    }
    return invocation;
}

base::Result<ui::InvocationId> invocation_id_from_json(Json const& request)
{
    auto it = request.find("invocation_id");
    if (it != request.end() && it->is_string()) {
        // An absent id, a non-string id and text that invocation_id_from_hex rejects all fall
        // through to the same message.
        if (auto id = ui::invocation_id_from_hex(it->get<std::string>()))
            return *id;
    }
    return base::fail("\"invocation_id\" must be 32 hexadecimal digits");
}

}
