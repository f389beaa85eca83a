// Reading the fields of the game's key:value text files: numbers, keys and bounded copies.
#pragma once

#include <cstddef>
#include <cstdint>

/**
 * A decimal integer as the C runtime reads one: leading blanks skipped, an optional sign, the
 * digits up to the first other character; 0 without digits. Values beyond 32 bits are clamped.
 */
int32_t ParseDecimal(const char* text);

/**
 * A decimal value from the leading valid part of `text`: optional sign, digits, a decimal
 * point and digits (no exponent). The same digits give the same value in every build.
 */
double ParseDecimalValue(const char* text);

/**
 * A number field of a map file: "random" followed by N gives a draw from 0 to N - 1, "*"
 * followed by N gives N, anything else the decimal integer it begins with. "random" with N
 * below 1 has no range and gives 0 (no draw is taken).
 */
void ParseValue(const char* text, int32_t* out);

/** The text after `key` when `line` begins with it (case-sensitive), else nullptr. */
const char* AfterKey(const char* line, const char* key);

/** Copies `text` into `out` of `size` bytes, cut to fit and always terminated. */
void CopyText(char* out, size_t size, const char* text);

template <size_t N>
void CopyText(char (&out)[N], const char* text) { CopyText(out, N, text); }
