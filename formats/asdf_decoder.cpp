// The ordinate table of a JCAMP-DX file, decoded by the ASDF rules of
// version 4.24, a whole line at a time whatever its length:
//   AFFN   1042663104 1041324224   0.7972,0.7968   1.5E+02
//   PAC    +10160+10159-12        (a sign starts a new value)
//   SQZ    @ A-I a-i              (first digit 0, +1..+9, -1..-9)
//   DIF    % J-R j-r              (a difference to the previous ordinate)
//   DUP    S-Z s                  (the previous value or difference again,
//                                  to a total of that many)
// After a line that ends in a difference, the first ordinate of the next
// line repeats the last one (the Y check value) and is counted once.
// An exponent is read only as "E" or "e" followed by a sign and a digit, so
// that "E" and "e" after a number remain SQZ digits. Blanks, commas,
// semicolons, control characters and anything else separate values.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "formats/internal.h"

namespace formats_detail {

namespace {

constexpr size_t LINE_LIMIT = size_t{1} << 20;  // a longer "line" is no ordinate table
constexpr double DUP_LIMIT = 65536;            // no spectrum repeats a value more often
constexpr int NUMBER_TEXT = 64;
constexpr uint64_t MANTISSA_LIMIT = (uint64_t{1} << 53) / 10;

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_sqz(int c) { return c == '@' || (c >= 'A' && c <= 'I') || (c >= 'a' && c <= 'i'); }
bool is_dif(int c) { return c == '%' || (c >= 'J' && c <= 'R') || (c >= 'j' && c <= 'r'); }
bool is_dup(int c) { return (c >= 'S' && c <= 'Z') || c == 's'; }

// Sign and first digit of a compressed character.
void compressed_digit(int c, int& sign, int& digit) {
  sign = 1;
  if (c == '@' || c == '%') {
    digit = 0;
  } else if (c >= 'A' && c <= 'I') {
    digit = c - 'A' + 1;
  } else if (c >= 'a' && c <= 'i') {
    digit = c - 'a' + 1;
    sign = -1;
  } else if (c >= 'J' && c <= 'R') {
    digit = c - 'J' + 1;
  } else if (c >= 'j' && c <= 'r') {
    digit = c - 'j' + 1;
    sign = -1;
  } else if (c >= 'S' && c <= 'Z') {
    digit = c - 'S' + 1;
  } else {  // 's'
    digit = 9;
  }
}

// Reads the digits (and points, and an exponent where allowed) from p and
// returns the value. Where the digits fit in 2^53 and the power of ten is
// at most 22, mantissa and power are exact doubles and one multiplication
// or division gives the correctly rounded value, the one strtod gives;
// other numbers go to strtod. first_digit < 0: none given by a letter.
double read_general_value(const char*& p, const char* end, bool negative, int first_digit,
                          bool allow_exponent, bool& has_digits);

// Most values are a few digits and nothing more: at most 15 digits are an
// exact double as they stand, the value the general way gives. This part
// is inlined into the token loop; the rest is a call.
inline double read_value(const char*& p, const char* end, bool negative, int first_digit,
                         bool allow_exponent, bool& has_digits) {
  {
    const char* q = p;
    uint64_t whole = first_digit > 0 ? static_cast<uint64_t>(first_digit) : 0;
    const int given = first_digit >= 0 ? 1 : 0;
    const char* limit = end - q > 15 - given ? q + (15 - given) : end;
    for (unsigned digit; q < limit && (digit = static_cast<unsigned char>(*q) - '0') <= 9; ++q) whole = whole * 10 + digit;
    const bool more = q < end && (is_digit(*q) || *q == '.' || (allow_exponent && (*q == 'E' || *q == 'e')));
    if (given + (q - p) > 0 && !more) {
      p = q;
      has_digits = true;
      const double v = static_cast<double>(whole);
      return negative ? -v : v;
    }
  }
  return read_general_value(p, end, negative, first_digit, allow_exponent, has_digits);
}

[[gnu::noinline]] double read_general_value(const char*& p, const char* end, bool negative,
                                            int first_digit, bool allow_exponent, bool& has_digits) {
  const char* start = p;
  uint64_t mantissa = first_digit > 0 ? static_cast<uint64_t>(first_digit) : 0;
  has_digits = first_digit >= 0;
  int scale = 0;
  bool point = false;
  bool exact = true;
  for (; p < end; ++p) {
    char c = *p;
    if (is_digit(c)) {
      has_digits = true;
      if (mantissa < MANTISSA_LIMIT) {
        mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        if (point) --scale;
      } else {
        exact = false;
      }
    } else if (c == '.') {
      if (point) exact = false;
      point = true;
    } else {
      break;
    }
  }
  int exponent = 0;
  if (allow_exponent && end - p >= 3 && (*p == 'E' || *p == 'e') && (p[1] == '+' || p[1] == '-') &&
      is_digit(p[2])) {
    int sign = p[1] == '-' ? -1 : 1;
    p += 2;
    for (; p < end && is_digit(*p); ++p)
      if (exponent < 10000) exponent = exponent * 10 + (*p - '0');
    exponent *= sign;
  }
  if (!has_digits) return 0.0;
  int power = scale + exponent;
  if (exact && power >= -22 && power <= 22) {
    static constexpr double POWERS[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double m = static_cast<double>(mantissa);
    double v = power >= 0 ? m * POWERS[power] : m / POWERS[-power];
    return negative ? -v : v;
  }
  // The slow way: the token's own text.
  char text[NUMBER_TEXT];
  int n = 0;
  if (negative) text[n++] = '-';
  if (first_digit >= 0) text[n++] = static_cast<char>('0' + first_digit);
  if (p - start >= NUMBER_TEXT - 3) return std::numeric_limits<double>::quiet_NaN();
  for (const char* q = start; q < p; ++q) text[n++] = *q;
  text[n] = '\0';
  return std::strtod(text, nullptr);
}

}  // namespace

void OrdinateDecoder::take_absolute(double value) {
  if (abscissa_pending_) {
    abscissa_pending_ = false;
    return;
  }
  line_in_dif_ = false;
  last_was_dif_ = false;
  have_last_ = true;
  last_ = value;
  if (check_pending_) {  // repeats the previous line's last ordinate
    check_pending_ = false;
    return;
  }
  queue(value);
}

void OrdinateDecoder::take_difference(double value) {
  abscissa_pending_ = false;
  check_pending_ = false;
  line_in_dif_ = true;
  last_was_dif_ = true;
  last_difference_ = value;
  last_ = (have_last_ ? handed_out(last_) : 0.0) + value;
  have_last_ = true;
  queue(last_);
}

void OrdinateDecoder::take_duplicate(double count) {
  abscissa_pending_ = false;
  if (!have_last_ || !(count >= 2.0)) return;
  if (count > DUP_LIMIT) count = DUP_LIMIT;
  repeats_left_ = static_cast<int64_t>(count) - 1;
  line_has_values_ = true;
}

// As many of the values a DUP still owes as the batch holds.
void OrdinateDecoder::expand_repeats() {
  last_ = handed_out(last_);
  while (repeats_left_ > 0 && out_len_ < BATCH) {
    --repeats_left_;
    if (last_was_dif_) last_ += last_difference_;
    out_[out_len_++] = last_;
  }
}

bool OrdinateDecoder::next_slow(double& ordinate) {
  for (;;) {
    if (out_pos_ < out_len_) {
      // more ordinates than the header allows
      overflowed_ = true;
      ended_ = true;
      repeats_left_ = 0;
      out_pos_ = out_len_ = 0;
      return false;
    }
    if (!fill()) return false;
    if (produced_ < limit_) {
      ++produced_;
      ordinate = entry(out_pos_++);
      return true;
    }
  }
}

bool OrdinateDecoder::fill() {
  out_pos_ = out_len_ = 0;
  plain_batch_ = false;
  while (out_len_ == 0) {
    if (repeats_left_ > 0) {
      expand_repeats();
    } else if (in_line_ && cur_ < line_end_) {
      decode_tokens();
    } else if (!start_line()) {
      return false;
    } else if (!check_pending_ && take_plain_line(cur_, line_end_)) {   // the commonest line, at once
      cur_ = line_end_;
    }
  }
  return true;
}

bool OrdinateDecoder::start_line() {
  if (in_line_) {
    // After a line that ends in a difference, the next line opens with the
    // check value. Lines without ordinates change nothing.
    if (line_has_values_) check_pending_ = line_in_dif_;
    line_in_dif_ = false;
    in_line_ = false;
  }
  if (ended_) return false;
  size_t size = 0;
  if (!in_.read_line_view(cur_, size, spill_, LINE_LIMIT)) {
    ended_ = true;
    return false;
  }
  line_end_ = cur_ + size;
  if (size >= 2 && cur_[0] == '#' && cur_[1] == '#') {  // the end label or a next block
    ended_ = true;
    return false;
  }
  in_line_ = true;
  line_has_values_ = false;
  abscissa_pending_ = true;
  return true;
}

// The first n lanes (1 to 8, each a digit 0..9) of a little-endian word
// as one number: moved to the top lanes, zeros below them as leading
// zeros, and the eight lanes joined in three multiplications. What
// follows the digits (a borrow from a lower byte) is shifted out.
inline uint32_t joined_lanes(uint64_t lanes, int n) {
  uint64_t v = lanes << (8 * (8 - n));
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
       (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >> 32;
  return static_cast<uint32_t>(v);
}

// The number of digits that open the eight bytes at p, when fewer than
// eight, with their value in whole; 8 otherwise (whole then unset). The
// bytes are taken as one little-endian word: each lane less '0' is a digit
// when it is 0..9. A lane after the first that is not may be disturbed by
// a borrow or carry from it, which changes nothing before it.
inline int leading_digits_of_eight(const char* p, uint64_t& whole) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t word;
  std::memcpy(&word, p, 8);
  const uint64_t lanes = word - 0x3030303030303030ULL;
  const uint64_t not_digit = (lanes | (lanes + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
  if (not_digit == 0) return 8;
  const int n = __builtin_ctzll(not_digit) / 8;
  if (n == 0) {
    whole = 0;
    return 0;
  }
  whole = joined_lanes(lanes, n);
  return n;
#else
  (void)p;
  (void)whole;
  return 8;
#endif
}

// The value of the n digits (1 to 8) at q, with 8 bytes readable there.
inline uint32_t value_of_digits(const char* q, int n) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t word;
  std::memcpy(&word, q, 8);
  return joined_lanes(word - 0x3030303030303030ULL, n);
#else
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + static_cast<uint32_t>(q[i] - '0');
  return v;
#endif
}

// Whole numbers one after another, signed (PAC: "+9876+9875-12") or
// apart (AFFN: "9876 9875,12"), the commonest table of all, in one tight
// loop: each is the absolute value the general token loop gives it (at
// most 15 digits and no point, exponent or further digit after them), taken
// as take_absolute takes it when it is no check value (the line's abscissa
// is passed over). Stops at the first byte that is anything else, for the
// general loop to take, or when the batch is full.
const char* OrdinateDecoder::take_whole_numbers(const char* p, const char* const end) {
  int len = out_len_;
  double value = last_;
  while (p < end && len < BATCH) {
    // The plainest run first: a sign and up to seven digits, and right
    // after them the next value's sign (what the general way below makes
    // of it too, in a few instructions).
    while (!abscissa_pending_ && len < BATCH && end - p >= 9 && (*p == '+' || *p == '-')) {
      uint64_t whole = 0;
      const int n = leading_digits_of_eight(p + 1, whole);
      if (n == 0 || n == 8 || (p[1 + n] != '+' && p[1 + n] != '-')) break;
      const double v = static_cast<double>(whole);
      value = *p == '-' ? -v : v;
      out_[len++] = value;
      p += 1 + n;
    }
    if (p >= end || len >= BATCH) break;
    const char* q = p;
    const char c = *q;
    const bool negative = c == '-';
    if (c == '+' || c == '-') {
      ++q;
    } else if (c == ' ' || c == ',') {
      ++p;
      continue;
    }
    const char* const digits = q;
    uint64_t whole = 0;
    const int counted = end - q >= 8 ? leading_digits_of_eight(q, whole) : 8;
    if (counted < 8) {
      q += counted;
      if (counted == 0) break;
      // The byte after the digits is none (the word said so): no point or
      // exponent may follow either.
      if (*q == '.' || *q == 'E' || *q == 'e') break;
    } else {  // eight digits or more, or the line's last bytes: one by one
      const char* const limit = end - q > 15 ? q + 15 : end;
      whole = 0;
      for (unsigned digit; q < limit && (digit = static_cast<unsigned char>(*q) - '0') <= 9; ++q) whole = whole * 10 + digit;
      if (q == digits) break;
      if (q < end && (is_digit(*q) || *q == '.' || *q == 'E' || *q == 'e')) break;
    }
    p = q;
    if (abscissa_pending_) {   // the line's abscissa, passed over
      abscissa_pending_ = false;
      continue;
    }
    const double v = static_cast<double>(whole);
    value = negative ? -v : v;
    out_[len++] = value;
  }
  if (len > out_len_) {
    out_len_ = len;
    took_absolutes(value);
  }
  return p;
}

// A whole PAC line of the plainest kind, "4000+9876+9900-12": an unsigned
// or signed abscissa of digits, then values of a sign and one to eight
// digits each, signs and digits only up to the line's end. The line's
// bytes are sorted into signs and digits sixteen at a time (from a padded
// copy, so that no read passes its end), which gives every value's place
// at once; each value is then what take_whole_numbers gives it. Called as
// a line starts, with nothing queued and no check value owed. False,
// taking nothing, for any other line (or one of more than 64 bytes).
bool OrdinateDecoder::take_plain_line(const char* line, const char* end) {
  constexpr int MOST = 64;
  const auto n = static_cast<int>(end - line);
  if (n < 3 || n > MOST) return false;
  const int copy = 1 - plain_copy_;
  char* const bytes = plain_lines_[copy];
  std::memcpy(bytes, line, static_cast<size_t>(n));
  std::memset(bytes + n, 0, 16);
  uint64_t signs = 0, digits = 0;
#ifdef __SSE2__
  const __m128i plus = _mm_set1_epi8('+');
  const __m128i minus = _mm_set1_epi8('-');
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  for (int at = 0; at < n; at += 16) {
    const __m128i chunk = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i lanes = _mm_sub_epi8(chunk, zero);
    signs |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(
                 _mm_or_si128(_mm_cmpeq_epi8(chunk, plus), _mm_cmpeq_epi8(chunk, minus)))))
             << at;
    digits |= static_cast<uint64_t>(static_cast<unsigned>(
                  _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(lanes, nine), lanes))))
              << at;
  }
#else
  for (int at = 0; at < n; ++at) {
    if (bytes[at] == '+' || bytes[at] == '-') signs |= uint64_t{1} << at;
    if (is_digit(bytes[at])) digits |= uint64_t{1} << at;
  }
#endif
  const uint64_t whole_line = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
  signs &= whole_line;
  digits &= whole_line;
  if ((signs | digits) != whole_line) return false;       // anything but signs and digits
  const int first = static_cast<int>(signs & 1u);         // the abscissa's sign
  uint64_t values = signs & ~uint64_t{1};                 // where the values start
  if (values == 0) return false;
  const int start = __builtin_ctzll(values);
  if (start == first) return false;                      // an abscissa without digits
  if ((signs & (signs >> 1)) != 0 || (signs >> (n - 1)) != 0) return false;   // a sign alone
  // Nine digits in a row among the values: one too long for value_of_digits.
  uint64_t run = digits & (digits >> 1);
  run &= run >> 2;
  run &= run >> 4;
  run &= digits >> 8;
  if ((run >> start) != 0) return false;
  int len = 0, at = 0;
  while (values != 0) {
    at = __builtin_ctzll(values);
    values &= values - 1;
    starts_[len++] = static_cast<uint8_t>(at);
  }
  starts_[len] = static_cast<uint8_t>(n);
  plain_copy_ = copy;
  plain_batch_ = true;
  out_len_ = len;
  abscissa_pending_ = false;
  took_absolutes(deferred(copy, at, n - at - 1));   // converted where a DIF or DUP needs it
  return true;
}

double OrdinateDecoder::value_at(const char* line, int at, int count) {
  const double v = static_cast<double>(value_of_digits(line + at + 1, count));
  return line[at] == '-' ? -v : v;
}

// Tokens of the current line until it ends, the batch is full, or a DUP
// owes more values than the batch still holds.
void OrdinateDecoder::decode_tokens() {
  const char* p = cur_;
  const char* const end = line_end_;
  while (p < end && out_len_ < BATCH) {
    if (!check_pending_) {
      p = take_whole_numbers(p, end);
      if (p >= end || out_len_ >= BATCH) break;
    }
    const char c = *p;
    if (is_digit(c) || c == '.' || c == '+' || c == '-') {
      bool negative = c == '-';
      if (c == '+' || c == '-') ++p;
      bool has_digits = false;
      double v = read_value(p, end, negative, -1, true, has_digits);
      if (has_digits) take_absolute(v);  // else a lone sign or point
    } else if (is_sqz(c) || is_dif(c) || is_dup(c)) {
      ++p;
      int sign = 1;
      int digit = 0;
      compressed_digit(c, sign, digit);
      bool has_digits = false;
      double v = read_value(p, end, sign < 0, digit, false, has_digits);
      if (is_sqz(c)) {
        take_absolute(v);
      } else if (is_dif(c)) {
        take_difference(v);
      } else {
        take_duplicate(v);
        expand_repeats();
        if (repeats_left_ > 0) break;
      }
    } else if (c == '?') {
      take_absolute(std::numeric_limits<double>::quiet_NaN());
      ++p;
    } else if (c == '$' && p + 1 < end && p[1] == '$') {
      p = end;  // a comment to the end of the line
    } else {
      ++p;
    }
  }
  cur_ = p;
}

}  // namespace formats_detail
