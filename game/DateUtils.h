// Calendar days as whole numbers and back: the local date and time that stamp a saved game,
// short serial days, dates and times written as text, and (day, seconds) arithmetic.
//
// A day number counts the days from the start of year 1 (1 January of year 1 is day 1), with
// the Julian leap-year rule up to 1752 and the Gregorian rule from 1753 on; 1 January 1900 is
// day 693609. A serial day is a day number minus 693608; numbers from 1 to 65535 are taken as
// serial days wherever a function accepts either. Two-digit years are widened: 0 to 49 mean
// 2000 to 2049, 50 to 99 mean 1950 to 1999.
#pragma once

#include <cstdint>

struct GameDate {
  int32_t day = 0;        // 1 to 31
  int32_t month = 0;      // 1 to 12
  int32_t year = 0;
  int32_t weekday = 0;    // 0 Sunday to 6 Saturday
  int32_t dayOfYear = 0;  // 1 to 366
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
};

/** A day number and the seconds since its midnight (0 to 86399). */
struct DayAndSeconds {
  int32_t day = 0;
  int32_t seconds = 0;
};

constexpr int32_t kSerialDayOffset = 693608;

/** The local clock's reading: the full year, the day of the year from 0, the time of day. */
struct LocalTime {
  int32_t year = 1;
  int32_t yearDay = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
};
/** Test seam: the local clock that the "today" and "now" functions read (nullptr: the system's). */
using LocalClock = bool (*)(LocalTime* out);
void SetLocalClock(LocalClock clock);

/** The year widened by the two-digit rule, then the leap-year rule: 0 or 1. */
int32_t IsLeapYear(int32_t year);
/** The day of the year of a full year (no widening). */
int32_t DayOfYear(int32_t day, int32_t month, int32_t year);
/** The day number of a date; the year is widened first. */
int32_t DayNumber(int32_t day, int32_t month, int32_t year);
int32_t SerialDayNumber(int32_t day, int32_t month, int32_t year);
/** Today's day number by the system's local time. */
int32_t TodayDayNumber();
/** Today's day number and the seconds of the local time since midnight. */
DayAndSeconds NowDayAndSeconds();

/**
 * The date of a day number (a serial day below 65536), time 12:00:00; day 0 gives a record of
 * zeros. Without `out` one program-wide record is filled and returned (the next call overwrites it).
 */
GameDate* DateFromDayNumber(int32_t dayNumber, GameDate* out = nullptr);
GameDate* DateFromDayNumberNoon(int32_t dayNumber, GameDate* out = nullptr);
GameDate* DateTimeFromDayAndSeconds(int32_t dayNumber, uint32_t seconds, GameDate* out = nullptr);

/** x + 693608 for a serial day (x from 1 to 65535), else x. */
int32_t ToDayNumber(int32_t x);
/** x below 65536 as it is; 0 below 1 January 1900; else the serial day. */
int32_t ToSerialDay(int32_t x);

/**
 * A date written "year-month[-day]", "month.year", "day.month.year" or a year alone, after
 * leading white space; 0 when there is none. With `roundUp` an incomplete date gives the last
 * day of the period it names. `end`, when given, receives the position after the last number read.
 */
int32_t ParseDate(const char* text, const char** end, int32_t roundUp);
/** A date, then a time of day "hours[:minutes[:seconds]]"; (0, 0) without a date. */
DayAndSeconds ParseDateTime(const char* text, const char** end, int32_t roundUp);

/** Adds `delta` seconds (possibly negative); the seconds stay below 86400. */
DayAndSeconds AddSeconds(int32_t day, int32_t seconds, int32_t delta);
/** (day2 - day1) * 86400 + seconds2 - seconds1 in 32-bit arithmetic (wrapping as it does). */
int32_t SecondsBetween(int32_t day1, int32_t seconds1, int32_t day2, int32_t seconds2);
