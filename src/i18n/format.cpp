/*
 * Formats sizes, counts and local times through ICU, keeping per thread one set of formatters for
 * the last locale asked for. A formatter that fails to build stays empty, and each function then
 * falls back to plain ASCII text. Sizes are scaled to a decimal unit and rounded to tenths before
 * ICU sees them. Times beyond the calendar limit, or with no date formatter, go through civil-date
 * arithmetic and a fixed pattern. Epoch milliseconds are first turned into local wall-clock
 * seconds with the C library.
 */
#include "i18n/format.h"

#include "base/hex.h"
#include "i18n/translate.h"

#include <array>
#include <ctime>
#include <limits>
#include <memory>

#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace files::i18n {

namespace {

    // Units step by 1000; EB is the last, so the largest 64-bit count stays in range.
    constexpr std::array<char const*, 7> units { "B", "kB", "MB", "GB", "TB", "PB", "EB" };
    constexpr std::uint64_t unknown_time_threshold = 185480451504000000ULL;
    // Beyond about 275 000 years either way the locale's calendar formatter is
    // not relied on; the fixed pattern takes over.
    constexpr double calendar_limit_ms = 8.64e15;

    // The pseudo-locale is swapped for en-US before formatters are built or cached.
    LanguageId formatting_locale(LanguageId const& locale) { return locale.language == "qps" ? en_us() : locale; }

    // ICU formatters for one locale, built once per thread because making them
    // costs far more than using them.
    struct Formatters {
        std::string tag;
        std::optional<icu::number::LocalizedNumberFormatter> whole;
        std::optional<icu::number::LocalizedNumberFormatter> tenths;
        std::unique_ptr<icu::DateFormat> date_time;
    };

    // Each step needs the previous one; on failure it returns what was built so far, so whole and
    // tenths may exist while date_time is null.
    Formatters build_formatters(std::string tag)
    {
        Formatters formatters;
        formatters.tag = std::move(tag);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale const locale = icu::Locale::forLanguageTag(formatters.tag, status);
        if (U_FAILURE(status))
            return formatters;
        auto const base = icu::number::NumberFormatter::withLocale(locale);
        formatters.whole = base.precision(icu::number::Precision::integer());
        formatters.tenths = base.precision(icu::number::Precision::fixedFraction(1));
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status))
            return formatters;
        // The skeleton asks for year, abbreviated month, day, hour in the locale's preferred cycle
        // and two-digit minutes, with no seconds.
        icu::UnicodeString const pattern = generator->getBestPattern(icu::UnicodeString(u"yMMMdjmm"), status);
        if (U_FAILURE(status))
            return formatters;
        auto date_time = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            return formatters;
        // The value given is already local time, so it is formatted as if in UTC.
        date_time->setTimeZone(*icu::TimeZone::getGMT());
        formatters.date_time = std::move(date_time);
        return formatters;
    }

    Formatters const& formatters_for(LanguageId const& locale)
    {
        // Only one locale is cached per thread: asking for another replaces it, so a reference
        // returned earlier must not be held across a call for a different locale.
        thread_local std::unique_ptr<Formatters> cached;
        std::string tag = formatting_locale(locale).to_string();
        if (!cached || cached->tag != tag)
            cached = std::make_unique<Formatters>(build_formatters(std::move(tag)));
        return *cached;
    }

    std::string plain_tenths(std::uint64_t tenths)
    {
        std::string text = std::to_string(tenths / 10);
        if (tenths % 10 != 0)
            text += "." + std::to_string(tenths % 10);
        return text;
    }

    std::string size_number(LanguageId const& locale, std::uint64_t tenths)
    {
        auto const& formatters = formatters_for(locale);
        // Whole values use the integer formatter so no ".0" appears; 11 tenths goes to the
        // one-digit formatter as 1.1.
        bool const whole = tenths % 10 == 0;
        auto const& formatter = whole ? formatters.whole : formatters.tenths;
        if (!formatter)
            return plain_tenths(tenths);
        UErrorCode status = U_ZERO_ERROR;
        double const value = whole ? static_cast<double>(tenths / 10) : static_cast<double>(tenths) / 10.0;
        icu::UnicodeString const text = formatter->formatDouble(value, status).toString(status);
        if (U_FAILURE(status))
            return plain_tenths(tenths);
        std::string out;
        text.toUTF8String(out);
        return out;
    }

    std::string count_number(LanguageId const& locale, std::uint64_t value)
    {
        auto const& formatter = formatters_for(locale).whole;
        // formatInt takes a signed 64-bit value, so counts above the int64 maximum fall back to
        // ungrouped digits, as a missing formatter or an ICU error does.
        if (!formatter || value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::to_string(value);
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString const text = formatter->formatInt(static_cast<std::int64_t>(value), status).toString(status);
        if (U_FAILURE(status))
            return std::to_string(value);
        std::string out;
        text.toUTF8String(out);
        return out;
    }

    // Days since 1970-01-01 to a proleptic Gregorian date, for any 64-bit day.
    struct CivilDate {
        std::int64_t year;
        unsigned month;
        unsigned day;
    };

    CivilDate civil_from_days(std::int64_t days)
    {
        // The day count is moved to an origin on 1 March of year 0, so each year ends with the
        // leap day. Eras are 146097-day 400-year cycles found by floor division, so negative days
        // land in the earlier era. Day 0 gives era 4, year of era 369, day of year 306 and month
        // index 10, which yields 1970-01-01.
        days += 719468;
        std::int64_t const era = (days >= 0 ? days : days - 146096) / 146097;
        auto const day_of_era = static_cast<std::uint64_t>(days - era * 146097);
        std::uint64_t const year_of_era
            = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
        std::uint64_t const day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
        // Month index 0 is March; indices 10 and 11 are January and February of the next civil
        // year, hence the added year below.
        std::uint64_t const month_index = (5 * day_of_year + 2) / 153;
        auto const day = static_cast<unsigned>(day_of_year - (153 * month_index + 2) / 5 + 1);
        auto const month = static_cast<unsigned>(month_index < 10 ? month_index + 3 : month_index - 9);
        std::int64_t const year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
        return { year, month, day };
    }

    std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day)
    {
        // The inverse of civil_from_days: January and February count toward the previous
        // March-based year.
        year -= month <= 2 ? 1 : 0;
        std::int64_t const era = (year >= 0 ? year : year - 399) / 400;
        auto const year_of_era = static_cast<std::uint64_t>(year - era * 400);
        std::uint64_t const shifted_month = month > 2 ? month - 3 : month + 9;
        std::uint64_t const day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
        std::uint64_t const day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
        return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
    }

    std::string two_digits(std::int64_t value)
    {
        return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
    }

    std::string fixed_pattern(std::chrono::local_seconds time)
    {
        std::int64_t const seconds = time.time_since_epoch().count();
        // Floor division puts times before the epoch on the earlier day: -1 second gives day -1 at
        // 86399 seconds, shown as 23:59.
        std::int64_t const days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
        std::int64_t const of_day = seconds - days * 86400;
        CivilDate const date = civil_from_days(days);
        // The year's magnitude is padded to four digits, with a minus sign for negative years:
        // year 5 gives "0005", and -44 gives "-0044".
        std::string year = std::to_string(date.year < 0 ? -date.year : date.year);
        if (year.size() < 4)
            year.insert(0, 4 - year.size(), '0');
        return (date.year < 0 ? "-" : "") + year + "-" + two_digits(date.month) + "-" + two_digits(date.day) + " "
            + two_digits(of_day / 3600) + ":" + two_digits(of_day / 60 % 60);
    }

}

std::string format_size(std::uint64_t bytes) { return format_size_in(current_locale(), bytes); }

std::string format_size_in(LanguageId const& locale, std::uint64_t bytes)
{
    std::size_t unit = 0;
    std::uint64_t scale = 1;
    // The loop steps up while at least one more thousand of the current scale remains: 1050 bytes
    // stops at kB with scale 1000.
    while (unit + 1 < units.size() && bytes / 1000 >= scale) {
        scale *= 1000;
        ++unit;
    }
    // Below 1000 bytes the value is exact, so tenths is a multiple of ten and no fraction is
    // shown.
    std::uint64_t tenths = bytes * 10;
    if (unit > 0) {
        __extension__ using Wide = unsigned __int128;
        // This rounds half up in 128-bit arithmetic, since bytes times ten can overflow 64 bits.
        // For 1050 it computes (10500 + 500) / 1000 = 11 tenths. For 999950 it gives 10000 tenths
        // and stays in kB, because the unit was chosen before rounding.
        tenths = static_cast<std::uint64_t>((static_cast<Wide>(bytes) * 10 + scale / 2) / scale);
    }
    return size_number(locale, tenths) + "\u00A0" + units[unit];
}

std::string format_count(std::uint64_t value) { return format_count_in(current_locale(), value); }

std::string format_count_in(LanguageId const& locale, std::uint64_t value) { return count_number(locale, value); }

fluent::Number grouped_count(std::uint64_t value)
{
    return fluent::Number::with_display_text(value, format_count(value));
}

std::string format_local_time(std::chrono::local_seconds time) { return format_local_time_in(current_locale(), time); }

std::string format_local_time_in(LanguageId const& locale, std::chrono::local_seconds time)
{
    // The range check and ICU both use this double millisecond value.
    double const milliseconds = static_cast<double>(time.time_since_epoch().count()) * 1000.0;
    auto const& formatters = formatters_for(locale);
    if (!formatters.date_time || milliseconds > calendar_limit_ms || milliseconds < -calendar_limit_ms)
        return fixed_pattern(time);
    icu::UnicodeString text;
    formatters.date_time->format(milliseconds, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string format_epoch_ms(std::uint64_t milliseconds) { return format_epoch_ms_in(current_locale(), milliseconds); }

std::string format_epoch_ms_in(LanguageId const& locale, std::uint64_t milliseconds)
{
    if (milliseconds >= unknown_time_threshold)
        return translate_in(locale, "files-time-unknown", {});
    auto const seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm local {};
    // tzset makes localtime_r use the current TZ setting; a conversion failure reports the time as
    // unknown.
    tzset();
    if (!localtime_r(&seconds, &local))
        return translate_in(locale, "files-time-unknown", {});
    // The local fields are turned back into a seconds count as if UTC, allowing for tm_year's 1900
    // offset and tm_mon's zero base. Because the formatter runs in GMT, these wall-clock fields
    // appear unchanged.
    std::int64_t const days = days_from_civil(static_cast<std::int64_t>(local.tm_year) + 1900,
        static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday));
    std::int64_t const local_seconds = days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return format_local_time_in(locale, std::chrono::local_seconds(std::chrono::seconds(local_seconds)));
}

std::string format_record_id(std::span<std::uint8_t const, 16> uuid) { return base::hex_text(uuid); }

}
