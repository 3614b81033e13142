/*
 * Derives what an Entry reports: its workspace fields on demand, the local calendar of a
 * modification time, and the identity an entry is recognised by. Time is split in two steps:
 * to_local_date_time asks the process time zone once for the UTC offset, and calendar() later
 * turns instant plus offset into date and time by plain arithmetic, so formatting never consults
 * the zone again. EntryIdentity prefers a record id and falls back to the path, and key() encodes
 * either kind so that equal keys mean matching identities.
 */
#include "model/entry.h"

#include "base/path_compare.h"

#include <algorithm>
#include <ctime>

namespace files::model {

WorkspaceFields const& Entry::workspace() const
{
    // One shared, all-absent instance lets callers read the fields of an entry that has none
    // without a null check or an allocation.
    static WorkspaceFields const none;
    return workspace_fields ? *workspace_fields : none;
}

WorkspaceFields& Entry::edit_workspace()
{
    // Made only on the first edit, so entries never edited keep paying nothing for the fields.
    if (!workspace_fields)
        workspace_fields = WorkspaceFields {};
    return *workspace_fields;
}

namespace {

    // Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
    void civil_from_days(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
    {
        days += 719468;
        // Days are counted in eras of 400 Gregorian years (146097 days), within which the leap
        // pattern repeats; the negative branch rounds the era down for days before the shifted
        // start.
        std::int64_t const era = (days >= 0 ? days : days - 146096) / 146097;
        auto const day_of_era = static_cast<unsigned>(days - era * 146097);
        unsigned const year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
        unsigned const day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
        // Months are counted from March, so the leap day falls at the end of the counted year;
        // January and February then belong to the next civil year, hence the added one when the
        // year is computed.
        unsigned const month_index = (5 * day_of_year + 2) / 153;
        day = day_of_year - (153 * month_index + 2) / 5 + 1;
        month = month_index < 10 ? month_index + 3 : month_index - 9;
        year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
    }

    // Division rounding toward negative infinity, unlike the truncation of C++ division:
    // floor_divide(-1, 86400) is -1, not 0.
    std::int64_t floor_divide(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}

LocalDateTime::Calendar LocalDateTime::calendar() const
{
    std::int64_t const local = unix_seconds + utc_offset_seconds;
    // Floor division keeps a time before midnight in the previous day: local = -1 gives days -1
    // and seconds_of_day 86399, which is 23:59:59.
    std::int64_t const days = floor_divide(local, 86400);
    auto const seconds_of_day = static_cast<unsigned>(local - days * 86400);
    Calendar calendar {};
    civil_from_days(days, calendar.year, calendar.month, calendar.day);
    calendar.hour = seconds_of_day / 3600;
    calendar.minute = seconds_of_day / 60 % 60;
    calendar.second = seconds_of_day % 60;
    return calendar;
}

LocalDateTime to_local_date_time(std::int64_t unix_seconds, std::uint32_t nanoseconds)
{
    LocalDateTime local { unix_seconds, nanoseconds, 0 };
    auto const seconds = static_cast<std::time_t>(unix_seconds);
    std::tm broken_down {};
    // When localtime_r fails the offset stays 0, so the time is shown as UTC.
    if (localtime_r(&seconds, &broken_down))
        local.utc_offset_seconds = static_cast<std::int32_t>(broken_down.tm_gmtoff);
    return local;
}

EntryIdentity EntryIdentity::of(Entry const& entry)
{
    if (entry.workspace().record_id)
        return EntryIdentity(*entry.workspace().record_id);
    return EntryIdentity(entry.path);
}

bool EntryIdentity::matches(EntryIdentity const& other) const
{
    // A record id and a path never match, even when they name the same item.
    if (m_value.index() != other.m_value.index())
        return false;
    if (auto const* record = std::get_if<RecordId>(&m_value))
        return *record == std::get<RecordId>(other.m_value);
    return base::same_path(std::get<std::string>(m_value), std::get<std::string>(other.m_value));
}

std::string EntryIdentity::key() const
{
    if (auto const* record = std::get_if<RecordId>(&m_value)) {
        // The leading letter keeps a record key from ever equalling a path key.
        std::string key(1, 'r');
        key.append(record->bytes.begin(), record->bytes.end());
        return key;
    }
    // Components are joined with NUL, which no file name contains.
    std::string key(1, 'p');
    // Built from components rather than the raw text, in line with matches comparing paths
    // component by component.
    base::PathComponents components(std::get<std::string>(m_value));
    while (auto component = components.next()) {
        key.append(*component);
        key.push_back('\0');
    }
    return key;
}

}
