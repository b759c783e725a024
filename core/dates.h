// The birth and death dates of a slab: a date field holds a real calendar
// date in the form dd-MM-yyyy, or no date at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout.h"

namespace vorna {

class TGestMessaggi;

struct CalendarDate {
    int day = 0;
    int month = 0;
    int year = 0;
    // Earlier dates compare less: year, then month, then day.
    auto operator<=>(const CalendarDate& o) const {
        if (year != o.year) return year <=> o.year;
        if (month != o.month) return month <=> o.month;
        return day <=> o.day;
    }
    bool operator==(const CalendarDate&) const = default;
};

enum class DateState {
    None,        // no date: empty, blank or the empty mask "  -  -    "
    Valid,       // a real calendar date
    Incomplete,  // some digit places left blank ("05-02-    ")
    Impossible,  // every place filled, but no such day (31-04-1950, 29-02-1951, month 13)
};

// Whether the year has a 29 February.
bool IsLeapYear(int year);
// Whether day, month and year name a day of the calendar (years 1 to 9999).
bool IsCalendarDate(const CalendarDate& d);

// The state of a date as a date field shows it ("dd-MM-yyyy", blanks in the
// places not typed yet).
DateState CheckDateText(std::string_view shown);
// The date of a text in the form d-M-yyyy or dd-MM-yyyy; nothing when the
// text holds no real date.
std::optional<CalendarDate> ParseDateText(std::string_view text);
// "dd-MM-yyyy".
std::string FormatDateText(const CalendarDate& d);

enum class DateField { Birth, Death };

// A problem of the dates of a layout.
struct DateProblem {
    enum class Kind {
        NotADate,         // incomplete or impossible: refused
        DeathBeforeBirth  // kept when the operator confirms
    };
    Kind kind = Kind::NotADate;
    DateField field = DateField::Birth;
    std::string text;  // the date as shown
    int number = 0;    // which date row, on a slab with more than one (see DateNumber)
};

// The problems of the dates of a layout (none for layouts without dates),
// date row by date row: first every date that is not a real one, then a
// death date earlier than the birth date when both are real.
std::vector<DateProblem> CheckLayoutDates(const Layout& layout);
// Whether any problem is one that refuses the slab.
bool HasRefusedDate(const std::vector<DateProblem>& problems);

// A date read from a layout file: a real date in the form d-M-yyyy or
// dd-MM-yyyy is kept as dd-MM-yyyy; anything else that is not blank is not a
// date. Clears those dates of the layout and returns them (field and text
// as the file had it).
std::vector<DateProblem> ClearImpossibleDates(Layout& layout);

// The number that tells date row `pair` (0 the first) from the others of a
// layout type: 1, 2, ... where the layout has more than one date row, 0
// where it has one.
int DateNumber(int32_t layoutType, size_t pair);
// The operator's name of a field ("data di nascita"), from the catalogue,
// followed by the number of its date row when there is one ("data di nascita 2").
std::string DateFieldName(const TGestMessaggi& messages, DateField field, int number = 0);
// The message of a problem in the operator's language (Windows-1252).
std::string DateProblemText(const TGestMessaggi& messages, const DateProblem& problem);

}  // namespace vorna
