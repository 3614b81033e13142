/*
 * Holds parsed Fluent resources and the ICU plural rules of the bundle's first locale. Messages
 * and terms are indexed by id in separate maps. The map values point into resources the bundle
 * owns, so the same id may name both a message and a term. format_pattern hands the work to the
 * resolver, which calls back into message(), term() and plural_category() while it writes.
 */
#include "i18n/fluent/bundle.h"

#include "i18n/fluent/detail/resolver.h"

#include <cmath>
#include <functional>
#include <unordered_map>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

namespace files::i18n::fluent {

namespace {

    // is_transparent, together with std::equal_to<>, lets find() take a string_view without
    // building a std::string.
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
    };

    template<typename T> using IdMap = std::unordered_map<std::string, T const*, StringHash, std::equal_to<>>;

    // Returns null when the tag or its rules cannot be made. plural_category then answers "other"
    // for every number.
    std::unique_ptr<icu::PluralRules> make_plural_rules(std::string const& tag, UPluralType type)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale const locale = icu::Locale::forLanguageTag(tag, status);
        if (U_FAILURE(status))
            return nullptr;
        std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(locale, type, status));
        if (U_FAILURE(status))
            return nullptr;
        return rules;
    }

}

struct Bundle::State {
    std::vector<std::string> locales;
    // Resources are held through unique_ptr, so the Message and Term pointers in the maps stay
    // valid when this vector grows.
    std::vector<std::unique_ptr<Resource>> resources;
    IdMap<Message> messages;
    IdMap<Term> terms;
    std::unique_ptr<icu::PluralRules> cardinal;
    std::unique_ptr<icu::PluralRules> ordinal;
};

Bundle::Bundle(std::vector<std::string> locales)
    : m_state(std::make_unique<State>())
{
    m_state->locales = std::move(locales);
    // Only the first locale chooses the plural rules. An empty list falls back to "en-US".
    std::string const tag = m_state->locales.empty() ? std::string("en-US") : m_state->locales.front();
    m_state->cardinal = make_plural_rules(tag, UPLURAL_TYPE_CARDINAL);
    m_state->ordinal = make_plural_rules(tag, UPLURAL_TYPE_ORDINAL);
}

Bundle::~Bundle() = default;
Bundle::Bundle(Bundle&&) noexcept = default;
Bundle& Bundle::operator=(Bundle&&) noexcept = default;

std::vector<std::string> const& Bundle::locales() const { return m_state->locales; }

std::vector<std::string> Bundle::add_resource(Resource resource)
{
    std::vector<std::string> redefined;
    auto& stored = *m_state->resources.emplace_back(std::make_unique<Resource>(std::move(resource)));
    for (auto const& entry : stored.body) {
        if (auto const* message = std::get_if<Message>(&entry)) {
            // The first definition wins, because try_emplace keeps the existing entry. A later
            // duplicate is still stored with its resource but is only reported. Duplicate terms
            // are reported with their "-" prefix, as in "-brand".
            if (!m_state->messages.try_emplace(message->id, message).second)
                redefined.push_back(message->id);
        } else if (auto const* term = std::get_if<Term>(&entry)) {
            if (!m_state->terms.try_emplace(term->id, term).second)
                redefined.push_back("-" + term->id);
        }
    }
    return redefined;
}

Message const* Bundle::message(std::string_view id) const
{
    auto const found = m_state->messages.find(id);
    return found == m_state->messages.end() ? nullptr : found->second;
}

Term const* Bundle::term(std::string_view id) const
{
    auto const found = m_state->terms.find(id);
    return found == m_state->terms.end() ? nullptr : found->second;
}

std::string Bundle::format_pattern(Pattern const& pattern, Arguments const* arguments, FormatErrors& errors) const
{
    return detail::resolve_pattern(*this, pattern, arguments, errors);
}

std::string Bundle::plural_category(Number const& number) const
{
    // Ordinal numbers use the ordinal rules and all others use the cardinal rules. Either set may
    // be null.
    auto const& rules = number.plural_type() == PluralType::Ordinal ? m_state->ordinal : m_state->cardinal;
    if (!rules)
        return "other";
    std::string category;
    // The category belongs to the number as it is shown: "1.0" is not "1",
    // and 1.4 shown without fraction digits is "1". The shown text carries
    // the operands (the visible fraction digits) that the rules look at.
    std::string const shown = number.plain_text();
    auto const dot = shown.find('.');
    double const value = number.as_double();
    // The visible-digit path is taken when the shown text has a dot or the value has a fraction. A
    // whole number shown without a dot goes straight to the plain selection below.
    if (dot != std::string::npos || (std::isfinite(value) && value != std::trunc(value))) {
        // The digit count is the number of characters after the dot. "2.50" gives 2. A value of
        // 1.4 shown as "1" gives 0, so the rules see 1.
        int const fraction_digits = dot == std::string::npos ? 0 : static_cast<int>(shown.size() - dot - 1);
        UErrorCode status = U_ZERO_ERROR;
        // Formatting uses the root locale with no grouping and exactly that many fraction digits.
        // The digits the rules see then match the shown text rather than locale conventions.
        auto const formatted = icu::number::NumberFormatter::withLocale(icu::Locale::getRoot())
                                   .grouping(UNUM_GROUPING_OFF)
                                   .precision(icu::number::Precision::minMaxFraction(fraction_digits, fraction_digits))
                                   .formatDecimal(shown, status);
        if (U_SUCCESS(status)) {
            auto const selected = rules->select(formatted, status);
            if (U_SUCCESS(status)) {
                selected.toUTF8String(category);
                return category;
            }
        }
    }
    // This line also serves as the fallback when ICU fails. In that case the category is chosen
    // from the double value alone.
    rules->select(value).toUTF8String(category);
    return category;
}

}
