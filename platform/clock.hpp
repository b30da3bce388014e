// Today's date and the time of day. Tests and unattended runs fix them with
// ZQ_TODAY=YYYY-MM-DD and ZQ_TIME=HH:MM:SS.
#pragma once

#include <string>

namespace zq::platform {

struct CalendarDate {
  int year = 1980;
  int month = 1;
  int day = 1;
  bool operator==(const CalendarDate&) const = default;
};

// The local date, or ZQ_TODAY when it holds a valid date.
CalendarDate Today();
// "MM-DD-YYYY", as DATE$ gives it.
std::string DateText(const CalendarDate& date);
// The local time as TIME$ gives it, "HH:MM:SS", or ZQ_TIME when it holds
// a time in that form.
std::string TimeText();
// Parses "YYYY-MM-DD"; false for anything else or an impossible date.
bool ParseIsoDate(const std::string& text, CalendarDate& date);

}  // namespace zq::platform
