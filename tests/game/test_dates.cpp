// The calendar functions against dates worked out by hand, and their round trips.
#include <gtest/gtest.h>

#include "DateUtils.h"

namespace {

TEST(Dates, DayNumbersOfKnownDates) {
  struct Case {
    int32_t day, month, year, number;
  } cases[] = {
      {1, 1, 1900, 693609},   // the anchor of serial days
      {31, 12, 100, 36525},   // 100 Julian years: 25 leap days
      {1, 1, 2000, 730133},   // 1900..1999: 100 years, 24 leap days
      {1, 1, 9, 733421},      // two-digit years: 9 is 2009
      {1, 1, 2009, 733421},
      {1, 1, 75, 721002},     // and 75 is 1975
      {1, 1, 1975, 721002},
      {1, 3, 1700, 620620},   // the Julian rule still counts 1700 as a leap year
      {1, 1, 1753, 639919},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumber(c.day, c.month, c.year), c.number) << c.day << "." << c.month << "." << c.year;
  }
  EXPECT_EQ(SerialDayNumber(1, 1, 1900), 1);
  EXPECT_EQ(SerialDayNumber(1, 1, 2000), 36525);
}

TEST(Dates, DayOfYearAndLeapYears) {
  EXPECT_EQ(DayOfYear(1, 3, 2000), 61);
  EXPECT_EQ(DayOfYear(1, 3, 1900), 60);  // 1900 is not a leap year
  EXPECT_EQ(DayOfYear(1, 3, 1700), 61);  // but 1700 was, by the Julian rule
  EXPECT_EQ(DayOfYear(31, 12, 2009), 365);
  EXPECT_EQ(DayOfYear(31, 12, 2008), 366);
  EXPECT_EQ(DayOfYear(1, 2, 2009), 32);
  struct Leap {
    int32_t year, leap;
  } leaps[] = {{2000, 1}, {1900, 0}, {2008, 1}, {2009, 0}, {1700, 1}, {1752, 1}, {1800, 0}, {8, 1}, {0, 1}, {99, 0}};
  for (const Leap& l : leaps) EXPECT_EQ(IsLeapYear(l.year), l.leap) << l.year;
}

TEST(Dates, DateFromDayNumberGivesTheDateBack) {
  GameDate date;
  DateFromDayNumber(DayNumber(29, 2, 2008), &date);
  EXPECT_EQ(date.day, 29);
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.year, 2008);
  EXPECT_EQ(date.dayOfYear, 60);
  EXPECT_EQ(date.hour, 12);

  DateFromDayNumber(DayNumber(31, 12, 2009), &date);
  EXPECT_EQ(date.day, 31);
  EXPECT_EQ(date.month, 12);
  EXPECT_EQ(date.dayOfYear, 365);
  EXPECT_EQ(date.weekday, 4);  // a Thursday

  DateFromDayNumber(1, &date);  // serial day 1
  EXPECT_EQ(date.day, 1);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.year, 1900);
  EXPECT_EQ(date.weekday, 1);  // a Monday

  DateFromDayNumber(DayNumber(15, 12, 2026), &date);
  EXPECT_EQ(date.weekday, 2);  // a Tuesday

  date.minute = 7;
  DateFromDayNumber(0, &date);
  EXPECT_EQ(date.day, 0);
  EXPECT_EQ(date.month, 0);
  EXPECT_EQ(date.year, 0);
  EXPECT_EQ(date.hour, 0);
  EXPECT_EQ(date.minute, 0);
}

TEST(Dates, EveryDayOfTheCalendarRoundTrips) {
  // From day 65536 (below it serial days take over; that is in year 180) past 9999, day by
  // day: the date of each day number gives the same day number back, and days follow one
  // another without gaps.
  GameDate date;
  GameDate previous;
  DateFromDayNumber(65536, &previous);
  for (int32_t d = 65537; d < DayNumber(31, 12, 10000); ++d) {
    DateFromDayNumber(d, &date);
    ASSERT_EQ(DayNumber(date.day, date.month, date.year), d) << date.day << "." << date.month << "." << date.year;
    ASSERT_EQ(DayOfYear(date.day, date.month, date.year), date.dayOfYear) << d;
    ASSERT_EQ(date.weekday, (previous.weekday + 1) % 7) << d;
    ASSERT_TRUE(date.day >= 1 && date.day <= 31 && date.month >= 1 && date.month <= 12) << d;
    previous = date;
  }
}

TEST(Dates, TheSharedRecordAndTheNoonAndTimeForms) {
  GameDate* shared = DateFromDayNumber(DayNumber(5, 7, 2009));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->day, 5);
  EXPECT_EQ(DateFromDayNumberNoon(DayNumber(6, 7, 2009)), shared);  // the same record, overwritten
  EXPECT_EQ(shared->day, 6);

  GameDate date;
  DateTimeFromDayAndSeconds(DayNumber(15, 12, 2026), 9 * 3600 + 5 * 60 + 3, &date);
  EXPECT_EQ(date.hour, 9);
  EXPECT_EQ(date.minute, 5);
  EXPECT_EQ(date.second, 3);
  EXPECT_EQ(date.day, 15);
  DateTimeFromDayAndSeconds(DayNumber(1, 1, 2027), 0, &date);
  EXPECT_EQ(date.hour, 0);
  EXPECT_EQ(date.minute, 0);
  EXPECT_EQ(date.second, 0);
}

TEST(Dates, SerialDayConversions) {
  EXPECT_EQ(ToDayNumber(1), 693609);
  EXPECT_EQ(ToDayNumber(0), 0);
  EXPECT_EQ(ToDayNumber(65535), 65535 + 693608);
  EXPECT_EQ(ToDayNumber(65536), 65536);
  EXPECT_EQ(ToDayNumber(733421), 733421);
  EXPECT_EQ(ToSerialDay(100), 100);
  EXPECT_EQ(ToSerialDay(70000), 0);  // before 1900
  EXPECT_EQ(ToSerialDay(693609), 1);
}

TEST(Dates, ParseFormsAndTheirEnds) {
  struct Case {
    const char* text;
    int32_t roundUp;
    int32_t expected;
    int consumed;  // characters up to the end position
  } cases[] = {
      {"2009-07", 1, DayNumber(31, 7, 2009), 7},
      {"2009-07", 0, DayNumber(1, 7, 2009), 7},
      {"2009-07-05", 1, DayNumber(5, 7, 2009), 10},
      {"5.7.09", 1, DayNumber(5, 7, 2009), 6},
      {"7.2009", 0, DayNumber(1, 7, 2009), 6},
      {"12.2009", 1, DayNumber(31, 12, 2009), 7},  // December rolls over into the next year
      {"2.2008", 1, DayNumber(29, 2, 2008), 6},
      {"2009", 1, DayNumber(31, 12, 2009), 4},
      {"2009", 0, DayNumber(1, 1, 2009), 4},
      {"  75", 0, DayNumber(1, 1, 1975), 4},
      {"2009-", 0, DayNumber(1, 1, 2009), 4},    // a separator without a digit ends the date
      {"2009-07x", 0, DayNumber(1, 7, 2009), 7},
  };
  for (const Case& c : cases) {
    const char* end = nullptr;
    EXPECT_EQ(ParseDate(c.text, &end, c.roundUp), c.expected) << c.text;
    EXPECT_EQ(end - c.text, c.consumed) << c.text;
  }
  const char* end = nullptr;
  EXPECT_EQ(ParseDate(nullptr, &end, 0), 0);
  EXPECT_EQ(ParseDate("", &end, 0), 0);
  EXPECT_EQ(ParseDate("  x2009", &end, 0), 0);
  // Numbers far beyond the calendar give some day number, never an overflow.
  ParseDate("99999999999999999999-99999999999-9999999999", &end, 1);
  ParseDate("2147483647", &end, 1);
}

TEST(Dates, ParseDateTime) {
  const char* text = "2009-07-05 13:45:10 rest";
  const char* end = nullptr;
  DayAndSeconds at = ParseDateTime(text, &end, 0);
  EXPECT_EQ(at.day, DayNumber(5, 7, 2009));
  EXPECT_EQ(at.seconds, (13 * 60 + 45) * 60 + 10);
  EXPECT_STREQ(end, " rest");

  at = ParseDateTime("5.7.09 8", &end, 0);
  EXPECT_EQ(at.seconds, 8 * 3600);
  EXPECT_STREQ(end, "");
  at = ParseDateTime("5.7.09 8:30", &end, 0);
  EXPECT_EQ(at.seconds, 8 * 3600 + 30 * 60);
  at = ParseDateTime("5.7.09", &end, 0);
  EXPECT_EQ(at.day, DayNumber(5, 7, 2009));
  EXPECT_EQ(at.seconds, 0);
  at = ParseDateTime("noon", &end, 0);
  EXPECT_EQ(at.day, 0);
  EXPECT_EQ(at.seconds, 0);
}

TEST(Dates, SecondsArithmetic) {
  const int32_t d = DayNumber(5, 7, 2009);
  struct Case {
    int32_t seconds, delta, day, result;
  } cases[] = {
      {100, -200, d - 1, 86300},
      {0, -86400, d - 1, 0},
      {0, 86400, d + 1, 0},
      {86399, 1, d + 1, 0},
      {10, 5, d, 15},
      {0, -1, d - 1, 86399},
      {0, 3 * 86400 + 7, d + 3, 7},
  };
  for (const Case& c : cases) {
    const DayAndSeconds r = AddSeconds(d, c.seconds, c.delta);
    EXPECT_EQ(r.day, c.day) << c.seconds << " " << c.delta;
    EXPECT_EQ(r.seconds, c.result) << c.seconds << " " << c.delta;
    EXPECT_EQ(SecondsBetween(d, c.seconds, r.day, r.seconds), c.delta);
  }
  EXPECT_EQ(SecondsBetween(d, 0, d + 30000, 0), static_cast<int32_t>(30000u * 86400u));  // wraps in 32 bits
}

bool fixedClock(LocalTime* out) {
  out->year = 2026;
  out->yearDay = 348;  // 15 December
  out->hour = 9;
  out->minute = 5;
  out->second = 3;
  return true;
}

TEST(Dates, TodayAndNowReadTheLocalClock) {
  SetLocalClock(fixedClock);
  EXPECT_EQ(TodayDayNumber(), DayNumber(15, 12, 2026));
  const DayAndSeconds now = NowDayAndSeconds();
  EXPECT_EQ(now.day, DayNumber(15, 12, 2026));
  EXPECT_EQ(now.seconds, 9 * 3600 + 5 * 60 + 3);
  SetLocalClock(nullptr);
  // The system's clock gives a day of this century.
  EXPECT_GT(TodayDayNumber(), DayNumber(1, 1, 2020));
}

}  // namespace
