/*
 * Checks and normalises the birth and death dates of a layout, written dd-MM-yyyy. CheckDateText
 * sorts a shown text into none, incomplete, impossible or valid, and ParseDateText does the
 * splitting and calendar check behind it. CheckLayoutDates reports the problems of each date pair
 * of the layout type without changing anything. ClearImpossibleDates instead rewrites valid dates
 * in two-digit form and empties the rest. The problem texts are built from catalogue keys, and
 * fields are numbered only when the layout type has more than one date row.
 */
#include "dates.h"

#include <cstdio>

#include "messages.h"
#include "text.h"

namespace vorna {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits of a part of a date, or -1 when it is not only digits.
int Number(std::string_view s) {
    // No sign is accepted, so "-1" and "+1" both give -1; the size checks of ParseDateText keep a
    // part to at most four digits.
    if (s.empty()) return -1;
    int n = 0;
    for (char c : s) {
        if (!IsDigit(c)) return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsCalendarDate(const CalendarDate& d) {
    if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February has 29 days only in leap years, so 29-02-2023 is refused.
    const int last = d.month == 2 && IsLeapYear(d.year) ? 29 : days[d.month - 1];
    return d.day <= last;
}

DateState CheckDateText(std::string_view shown) {
    bool anyDigit = false;
    for (char c : shown) anyDigit = anyDigit || IsDigit(c);
    // A text with no digit at all, such as an empty field or "  -  -    ", counts as no date.
    if (!anyDigit) return DateState::None;
    // The date field's own form: every place of dd-MM-yyyy must hold a digit.
    if (shown.size() == 10 && shown[2] == '-' && shown[5] == '-') {
        for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
            if (!IsDigit(shown[i])) return DateState::Incomplete;
    }
    // Any other form goes to the parser, so "1-2-2020" is Valid and "31-02-2020" is Impossible.
    return ParseDateText(shown) ? DateState::Valid : DateState::Impossible;
}

std::optional<CalendarDate> ParseDateText(std::string_view text) {
    const std::string t = Trim(text);
    const size_t first = t.find('-');
    const size_t second = first == std::string::npos ? std::string::npos : t.find('-', first + 1);
    // The year is everything after the second dash, so "1-2-20-20" has a five-character year and
    // is refused.
    if (second == std::string::npos) return std::nullopt;
    const std::string_view day = std::string_view(t).substr(0, first);
    const std::string_view month = std::string_view(t).substr(first + 1, second - first - 1);
    const std::string_view year = std::string_view(t).substr(second + 1);
    if (day.size() > 2 || month.size() > 2 || year.size() != 4) return std::nullopt;
    // An empty day or month gives -1 from Number, which IsCalendarDate then refuses.
    const CalendarDate d{Number(day), Number(month), Number(year)};
    if (!IsCalendarDate(d)) return std::nullopt;
    return d;
}

std::string FormatDateText(const CalendarDate& d) {
    char buffer[16];
    // Pads to the field's form, so day 1, month 2, year 2020 gives "01-02-2020".
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", d.day, d.month, d.year);
    return buffer;
}

namespace {

size_t DateRowCount(int32_t layoutType) {
    const LayoutDescription* desc = FindLayoutType(layoutType);
    return desc ? desc->DatesRows().size() : 0;
}

}  // namespace

int DateNumber(int32_t layoutType, size_t pair) {
    // A layout type with one date row leaves its fields unnumbered (0); with more, pair 0 is
    // numbered 1. An unknown type has no rows.
    return DateRowCount(layoutType) > 1 ? static_cast<int>(pair) + 1 : 0;
}

std::vector<DateProblem> CheckLayoutDates(const Layout& layout) {
    std::vector<DateProblem> problems;
    for (size_t pair = 0; pair < DateRowCount(layout.iTipoLastra); ++pair) {
        const LayoutDates& dates = layout.Dates(pair);
        const int number = DateNumber(layout.iTipoLastra, pair);
        const size_t before = problems.size();
        const std::pair<DateField, const std::string*> fields[] = {{DateField::Birth, &dates.birth},
                                                                   {DateField::Death, &dates.death}};
        for (const auto& [field, text] : fields) {
            const DateState s = CheckDateText(*text);
            if (s == DateState::Incomplete || s == DateState::Impossible)
                problems.push_back({DateProblem::Kind::NotADate, field, *text, number});
        }
        // Death before birth is checked only when neither date of the pair was refused, and only
        // when both of them parse.
        if (problems.size() == before) {
            const auto birth = ParseDateText(dates.birth);
            const auto death = ParseDateText(dates.death);
            if (birth && death && *death < *birth)
                problems.push_back({DateProblem::Kind::DeathBeforeBirth, DateField::Death, dates.death, number});
        }
    }
    return problems;
}

bool HasRefusedDate(const std::vector<DateProblem>& problems) {
    // DeathBeforeBirth does not count as refused.
    for (const DateProblem& p : problems)
        if (p.kind == DateProblem::Kind::NotADate) return true;
    return false;
}

std::vector<DateProblem> ClearImpossibleDates(Layout& layout) {
    std::vector<DateProblem> cleared;
    for (size_t pair = 0; pair < DateRowCount(layout.iTipoLastra); ++pair) {
        LayoutDates& dates = layout.Dates(pair);
        for (auto [field, text] : {std::pair{DateField::Birth, &dates.birth}, std::pair{DateField::Death, &dates.death}}) {
            if (CheckDateText(*text) == DateState::None) {
                text->clear();
                continue;
            }
            if (const auto d = ParseDateText(*text)) {
                *text = FormatDateText(*d);
                continue;
            }
            // The trimmed text is recorded before the field is emptied.
            cleared.push_back({DateProblem::Kind::NotADate, field, Trim(*text), DateNumber(layout.iTipoLastra, pair)});
            text->clear();
        }
    }
    return cleared;
}

std::string DateFieldName(const TGestMessaggi& messages, DateField field, int number) {
    const std::string name = messages.Lookup(field == DateField::Birth ? "DataNato" : "DataMorto");
    // For example, number 2 appends " 2" to the DataNato text, while number 0 leaves the plain
    // name.
    return number ? name + " " + std::to_string(number) : name;
}

std::string DateProblemText(const TGestMessaggi& messages, const DateProblem& p) {
    if (p.kind == DateProblem::Kind::DeathBeforeBirth)
        return p.number ? DateFieldName(messages, DateField::Death, p.number) + ": " + messages.Lookup("DataPrima")
                        : messages.Lookup("DataPrima");
    return DateFieldName(messages, p.field, p.number) + " \"" + Trim(p.text) + "\": " + messages.Lookup("DataKO");
}

}  // namespace vorna
