/*
 * Implements the action vocabulary. It provides the fluent ActionSpec and Resource setters, which
 * change the object and return it by lvalue reference, and the lookups of actions and arguments.
 * It also covers the "resource#operation" address text, the 32-character hex form of a 16-byte
 * invocation id, and the standard resource published for a control.
 */
#include "ui/actions.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace ui {

std::optional<InvocationKind> invocation_kind_from_value(int value)
{
    // Only wire values 1 and 2 decode; 0, the default of ActionInvocation::kind, gives nothing.
    switch (value) {
    case 1:
        return InvocationKind::Effect;
    case 2:
        return InvocationKind::Navigation;
    default:
        return std::nullopt;
    }
}

ActionSpec::ActionSpec(std::string operation, std::string label, std::string action_id)
    : m_operation(std::move(operation))
    , m_label(std::move(label))
    , m_action_id(std::move(action_id))
{
}

ActionSpec& ActionSpec::with_payload(std::string json) &
{
    m_payload = std::move(json);
    return *this;
}

ActionSpec& ActionSpec::with_parameter(std::string prompt, std::string default_value) &
{
    m_parameter_prompt = std::move(prompt);
    m_parameter_default = std::move(default_value);
    return *this;
}

ActionSpec& ActionSpec::with_contract(std::string contract) &
{
    m_contract = std::move(contract);
    return *this;
}

ActionSpec& ActionSpec::destructive(bool value) &
{
    m_destructive = value;
    return *this;
}

ActionSpec& ActionSpec::execution(InvocationKind kind) &
{
    m_kind = kind;
    return *this;
}

ActionSpec& ActionSpec::returns(std::string result_type) &
{
    m_result_type = std::move(result_type);
    return *this;
}

ActionSpec& ActionSpec::unavailable(std::string reason_code, std::string reason_text) &
{
    m_unavailable = Unavailable { std::move(reason_code), std::move(reason_text) };
    return *this;
}

Resource::Resource(std::string kind, std::string address, std::string label)
    : m_kind(std::move(kind))
    , m_address(std::move(address))
    , m_label(std::move(label))
{
}

Resource& Resource::with_action(ActionSpec action) &
{
    m_actions.push_back(std::move(action));
    return *this;
}

ActionSpec const* Resource::find_action(std::string const& operation) const
{
    // Linear search returning the first action with that operation; the pointer points into
    // m_actions and is invalidated when with_action grows the vector.
    for (auto const& action : m_actions) {
        if (action.operation() == operation)
            return &action;
    }
    return nullptr;
}

std::string ActionAddress::encode() const { return resource + "#" + operation; }

std::optional<ActionAddress> ActionAddress::decode(std::string const& text)
{
    // Splits at the last '#', so "a#b#c" gives resource "a#b" and operation "c"; an empty side, as
    // in "#open" or "doc#", is refused.
    auto hash = text.rfind('#');
    if (hash == std::string::npos || hash == 0 || hash + 1 == text.size())
        return std::nullopt;
    return ActionAddress { text.substr(0, hash), text.substr(hash + 1) };
}

std::optional<std::string> ActionArgs::get(std::string const& name) const
{
    auto it = m_values.find(name);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

std::string invocation_id_hex(InvocationId const& id)
{
    std::string out;
    out.reserve(32);
    // Each byte gives two lower-case hex digits, 10 becoming "0a", so sixteen bytes give 32
    // characters.
    for (auto byte : id)
        out += fmt::format("{:02x}", byte);
    return out;
}

std::optional<InvocationId> invocation_id_from_hex(std::string const& hex)
{
    if (hex.size() != 32)
        return std::nullopt;
    InvocationId id {};
    for (std::size_t i = 0; i < 16; ++i) {
        int value = 0;
        for (std::size_t j = 0; j < 2; ++j) {
            char c = hex[i * 2 + j];
            int digit = 0;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return std::nullopt;
            // Digits of either case are accepted: "0A" gives 0 * 16 + 10 = 10; any other character
            // refuses the whole text.
            value = value * 16 + digit;
        }
        id[i] = static_cast<std::uint8_t>(value);
    }
    return id;
}

Resource control_resource(std::string const& control_id, std::string const& label)
{
    // The payload is the id serialized as a JSON string, so id ok gives "ok" with its quotes; the
    // invoke action is labelled like the control and runs as Navigation.
    Resource resource(control_resource_kind, std::string("kesu.control:") + control_id, label);
    resource.with_action(ActionSpec("invoke", label, control_invoke_action)
                             .with_payload(nlohmann::json(control_id).dump())
                             .execution(InvocationKind::Navigation));
    return resource;
}

}
