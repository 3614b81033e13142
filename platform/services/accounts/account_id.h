#pragma once

// The id of an external account: 1 to 128 characters from [A-Za-z0-9._-],
// not starting with a full stop. The same text everywhere (store, status
// store, vault attributes, command line).

#include "base/result.h"

#include <compare>
#include <string>
#include <string_view>

namespace services::accounts {

class AccountId {
public:
    // Fails with "invalid account id" for any other text.
    [[nodiscard]] static base::Result<AccountId> from_text(std::string_view text);

    std::string const& text() const { return m_text; }

    auto operator<=>(AccountId const&) const = default;

private:
    explicit AccountId(std::string text)
        : m_text(std::move(text))
    {
    }

    std::string m_text;
};

}
