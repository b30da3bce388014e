/*
 * Gives the date and the time of day, taken from environment variables when these hold a
 * well-formed value and from the local clock otherwise. The variables are read anew at each call,
 * so a change takes effect at once, and a malformed value is passed over without an error.
 */
#include "platform/clock.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/environment.hpp"

namespace zq::platform {

bool ParseIsoDate(const std::string& text, CalendarDate& date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // With digits alone in these places, stoi below can neither throw nor accept a sign or a blank.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const int year = std::stoi(text.substr(0, 4));
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  const std::chrono::year_month_day ymd{std::chrono::year(year),
                                        std::chrono::month(static_cast<unsigned>(month)),
                                        std::chrono::day(static_cast<unsigned>(day))};
  // Checks the day against the month and leap years: 1994-02-30 fails. The caller's date is
  // written only after this.
  if (!ymd.ok()) return false;
  date = CalendarDate{year, month, day};
  return true;
}

CalendarDate Today() {
  CalendarDate date;
  if (ParseIsoDate(EnvironmentValue("ZQ_TODAY"), date)) return date;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string DateText(const CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

namespace {

bool IsTimeText(const std::string& text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return std::stoi(text.substr(0, 2)) < 24 && std::stoi(text.substr(3, 2)) < 60 &&
         std::stoi(text.substr(6, 2)) < 60;
}

}  // namespace

std::string TimeText() {
  const std::string fixed = EnvironmentValue("ZQ_TIME");
  if (IsTimeText(fixed)) return fixed;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace zq::platform
