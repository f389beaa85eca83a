#include "DateUtils.h"

#include <cctype>
#include <climits>
#include <ctime>

namespace {

GameDate sharedDate;

// A number kept within 32 bits: dates come from text and saves, and a wild one must not overflow.
int32_t clamp32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The truncation of the calendar formulas, kept within 32 bits for the same reason.
int32_t truncate32(double value) {
  if (!(value < 2147483647.0)) return value != value ? 0 : INT32_MAX;
  if (value < -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t widenYear(int32_t year) {
  if (year < 50) year += 2000;
  if (year < 100) year += 1900;
  return year;
}

int32_t leapRule(int32_t year) {
  if (year > 1752) return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0;
  return year % 4 == 0 ? 1 : 0;
}

// The days before 1 January of `year`: Julian years, less the Gregorian century days from 1700.
int64_t yearStart(int64_t year) {
  const int64_t n = year - 1;
  const int64_t centuries = n >= 1701 ? n / 100 - 17 : 0;
  const int64_t fourCenturies = n >= 1601 ? (n - 1600) / 400 : 0;
  return 365 * n + n / 4 - centuries + fourCenturies;
}

int32_t fullDayNumber(int32_t day, int32_t month, int32_t fullYear) {
  return clamp32(yearStart(fullYear) + DayOfYear(day, month, fullYear));
}

// The local clock read through the C runtime.
bool systemLocalTime(LocalTime* out) {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return false;
  out->year = local->tm_year + 1900;
  out->yearDay = local->tm_yday;
  out->hour = local->tm_hour;
  out->minute = local->tm_min;
  out->second = local->tm_sec;
  return true;
}

LocalClock localClock = nullptr;

LocalTime readLocalTime() {
  LocalTime now;
  if (!(localClock ? localClock(&now) : systemLocalTime(&now))) now = LocalTime{};
  return now;
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Reads the decimal digits at `p`, clamped to 32 bits, and moves `p` past them.
int32_t readNumber(const char*& p) {
  int64_t value = 0;
  while (isDigit(*p)) {
    if (value <= INT32_MAX) value = value * 10 + (*p - '0');
    ++p;
  }
  return clamp32(value);
}

// A separator followed by a digit starts the next number of a date or time.
bool nextNumberAfter(const char* p, char separator) { return p[0] == separator && isDigit(p[1]); }

void skipSpace(const char*& p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
}

}  // namespace

void SetLocalClock(LocalClock clock) { localClock = clock; }

int32_t IsLeapYear(int32_t year) { return leapRule(widenYear(year)); }

int32_t DayOfYear(int32_t day, int32_t month, int32_t year) {
  if (month <= 2) return clamp32((static_cast<int64_t>(month) - 1) * 31 + day);
  return clamp32(static_cast<int64_t>(truncate32(month * 30.6 - 32.3)) + day + leapRule(year));
}

int32_t DayNumber(int32_t day, int32_t month, int32_t year) { return fullDayNumber(day, month, widenYear(year)); }

int32_t SerialDayNumber(int32_t day, int32_t month, int32_t year) {
  return clamp32(static_cast<int64_t>(DayNumber(day, month, year)) - kSerialDayOffset);
}

int32_t TodayDayNumber() {
  const LocalTime now = readLocalTime();
  return clamp32(yearStart(now.year) + now.yearDay + 1);
}

DayAndSeconds NowDayAndSeconds() {
  const LocalTime now = readLocalTime();
  return DayAndSeconds{clamp32(yearStart(now.year) + now.yearDay + 1), (now.hour * 60 + now.minute) * 60 + now.second};
}

GameDate* DateFromDayNumber(int32_t dayNumber, GameDate* out) {
  GameDate& date = out ? *out : sharedDate;
  date = GameDate{};
  if (dayNumber == 0) return &date;
  int64_t d = dayNumber;
  if (d < 65536) d += kSerialDayOffset;
  // The estimate of the year may be one too far; the year start settles it. Its mean year is a
  // little longer than the Gregorian one, so after the year 3000 it falls short instead, by a
  // year more every few thousand years: it is carried forward until the day lies in it.
  int64_t y = truncate32((static_cast<double>(d) + 0.5) / 365.247);
  if (yearStart(y + 1) >= d) --y;
  while (yearStart(y + 2) < d) ++y;
  date.year = clamp32(y + 1);
  date.dayOfYear = clamp32(d - yearStart(y + 1));
  date.weekday = static_cast<int32_t>(((d + 1) % 7 + 7) % 7);
  const int32_t leap = leapRule(date.year);
  int32_t k = date.dayOfYear;
  if (k > 59 && !(leap && k == 60)) {
    if (leap) k -= 1;
    date.month = truncate32((k + 32.3) / 30.6);
    date.day = truncate32(k + 33.3 - date.month * 30.6);
  } else {
    date.month = (k - 1) / 31 + 1;
    date.day = k - 31 * (date.month - 1);
  }
  date.hour = 12;
  return &date;
}

GameDate* DateFromDayNumberNoon(int32_t dayNumber, GameDate* out) {
  GameDate* date = DateFromDayNumber(dayNumber, out);
  date->hour = 12;
  date->minute = 0;
  date->second = 0;
  return date;
}

GameDate* DateTimeFromDayAndSeconds(int32_t dayNumber, uint32_t seconds, GameDate* out) {
  GameDate* date = DateFromDayNumber(dayNumber, out);
  date->hour = static_cast<int32_t>(seconds / 3600);
  date->minute = static_cast<int32_t>(seconds / 60 % 60);
  date->second = static_cast<int32_t>(seconds % 60);
  return date;
}

int32_t ToDayNumber(int32_t x) { return x != 0 && x < 65536 ? clamp32(static_cast<int64_t>(x) + kSerialDayOffset) : x; }

int32_t ToSerialDay(int32_t x) {
  if (x < 65536) return x;
  if (x < kSerialDayOffset + 1) return 0;
  return x - kSerialDayOffset;
}

int32_t ParseDate(const char* text, const char** end, int32_t roundUp) {
  if (end) *end = text;
  if (text == nullptr) return 0;
  const char* p = text;
  skipSpace(p);
  if (!isDigit(*p)) return 0;
  int32_t day = 1, month = 1, year = 0;
  const int32_t first = readNumber(p);
  if (nextNumberAfter(p, '-')) {
    ++p;
    year = first;
    month = readNumber(p);
    if (nextNumberAfter(p, '-')) {
      ++p;
      day = readNumber(p);
      roundUp = 0;
    }
  } else if (nextNumberAfter(p, '.')) {
    ++p;
    const int32_t second = readNumber(p);
    if (nextNumberAfter(p, '.')) {
      ++p;
      day = first;
      month = second;
      year = readNumber(p);
      roundUp = 0;
    } else {
      month = first;
      year = second;
    }
  } else {
    year = first;
    if (roundUp) month = 12;
  }
  if (end) *end = p;
  year = widenYear(year);
  if (!roundUp) return fullDayNumber(day, month, year);
  // The last day of the period named: the day before the first of the following month.
  const int64_t nextMonth = month >= 12 ? 1 : static_cast<int64_t>(month) + 1;
  const int64_t nextYear = month >= 12 ? static_cast<int64_t>(year) + 1 : year;
  return clamp32(static_cast<int64_t>(fullDayNumber(1, clamp32(nextMonth), clamp32(nextYear))) - 1);
}

DayAndSeconds ParseDateTime(const char* text, const char** end, int32_t roundUp) {
  const char* p = text;
  const int32_t day = ParseDate(text, &p, roundUp);
  if (end) *end = p;
  if (day == 0) return DayAndSeconds{};
  const char* last = p;  // no time: the end stays after the date
  skipSpace(p);
  int64_t parts[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (!nextNumberAfter(p, ':')) break;
      ++p;
    }
    if (!isDigit(*p)) break;
    parts[i] = readNumber(p);
    last = p;
  }
  if (end) *end = last;
  return DayAndSeconds{day, clamp32((parts[0] * 60 + parts[1]) * 60 + parts[2])};
}

DayAndSeconds AddSeconds(int32_t day, int32_t seconds, int32_t delta) {
  int64_t k = delta / 86400;
  if (delta < 0) k -= 1;
  const int64_t r = delta - 86400 * k;
  const int64_t t = r + seconds;
  return DayAndSeconds{clamp32(day + k + t / 86400), static_cast<int32_t>(t % 86400)};
}

int32_t SecondsBetween(int32_t day1, int32_t seconds1, int32_t day2, int32_t seconds2) {
  // Wrapping 32-bit arithmetic, as the callers expect, without signed overflow.
  const uint32_t days = static_cast<uint32_t>(day2) - static_cast<uint32_t>(day1);
  const uint32_t total = days * 86400u + static_cast<uint32_t>(seconds2) - static_cast<uint32_t>(seconds1);
  return static_cast<int32_t>(total);
}
