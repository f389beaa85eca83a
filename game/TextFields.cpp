/*
 * Turns the text of key:value fields into numbers and bounded strings without failing: null or
 * malformed text gives zero or an empty string. ParseValue builds on ParseDecimal and adds the
 * random and starred forms, drawing from the game's shared random sequence, so the order in which
 * fields are parsed affects later draws.
 */
#include "TextFields.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "GameRandom.h"

int32_t ParseDecimal(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Stops growing once past 2147483648, so the 64-bit value cannot overflow however many digits
    // follow; the rest are skipped. "99999999999" stops at 9999999999 and is then clamped to
    // 2147483647.
    if (value <= static_cast<int64_t>(INT32_MAX) + 1) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

double ParseDecimalValue(const char* text) {
  if (text == nullptr) return 0.0;
  static const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Up to 18 significant digits in an exact integer; further whole digits scale it, further
  // fraction digits are dropped. A quotient of two exact doubles is rounded once, the same way
  // everywhere.
  uint64_t mantissa = 0;
  int digits = 0;
  int scale = 0;  // power of ten to apply
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (digits < 18) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
      // Leading zeros do not use up the 18 digits.
      if (mantissa != 0) ++digits;
    } else {
      ++scale;
    }
  }
  if (*p == '.') {
    for (++p; *p >= '0' && *p <= '9'; ++p) {
      if (digits < 18) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        // Zeros right after the point still lower the scale: "0.00012" ends with mantissa 12 and
        // scale -5, giving 12 / 100000.
        if (mantissa != 0) ++digits;
        --scale;
      }
    }
  }
  double value = static_cast<double>(mantissa);
  // 1e22 is the largest power of ten a double holds exactly, so larger scales are applied in
  // steps.
  while (scale > 22) {
    value *= 1e22;
    scale -= 22;
  }
  while (scale < -22) {
    value /= 1e22;
    scale += 22;
  }
  value = scale >= 0 ? value * kPowersOfTen[scale] : value / kPowersOfTen[-scale];
  return negative ? -value : value;
}

void ParseValue(const char* text, int32_t* out) {
  if (out == nullptr) return;
  if (text == nullptr) {
    *out = 0;
    return;
  }
  if (std::strncmp(text, "random", 6) == 0) {
    // "random6" draws from 0 to 5. "random1" can only give 0 but still takes a draw.
    const int32_t range = ParseDecimal(text + 6);
    *out = range >= 1 ? GameRandomBelow(range) : 0;
  } else if (text[0] == '*') {
    *out = ParseDecimal(text + 1);
  } else {
    *out = ParseDecimal(text);
  }
}

// The answer points into `line`, so it lives only as long as the line; a key with nothing after it
// gives an empty string, not null.
const char* AfterKey(const char* line, const char* key) {
  const size_t length = std::strlen(key);
  return std::strncmp(line, key, length) == 0 ? line + length : nullptr;
}

void CopyText(char* out, size_t size, const char* text) {
  if (size == 0) return;
  if (text == nullptr) text = "";
  size_t n = std::strlen(text);
  // One byte is kept for the terminator: "abcdef" into 4 bytes becomes "abc".
  if (n >= size) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
}
