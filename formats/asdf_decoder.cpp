// The ordinate table of a JCAMP-DX file, decoded by the ASDF rules of
// version 4.24, one byte at a time and without a line length limit:
//   AFFN   1042663104 1041324224   0.7972,0.7968   1.5E+02
//   PAC    +10160+10159-12        (a sign starts a new value)
//   SQZ    @ A-I a-i              (first digit 0, +1..+9, -1..-9)
//   DIF    % J-R j-r              (a difference to the previous ordinate)
//   DUP    S-Z s                  (the previous value or difference again,
//                                  to a total of that many)
// After a line that ends in a difference, the first ordinate of the next
// line repeats the last one (the Y check value) and is counted once.
// An exponent is read only as "E" or "e" followed by a sign and a digit, so
// that "E" and "e" after a number remain SQZ digits.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "formats/internal.h"

namespace formats_detail {

namespace {

constexpr int NUMBER_TEXT = 64;
constexpr long DUP_LIMIT = 1000000;   // no spectrum repeats a value more often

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

}  // namespace

int OrdinateDecoder::get() {
  if (pushback_ >= 0) {
    int c = pushback_;
    pushback_ = -1;
    return c;
  }
  return in_.next();
}

int OrdinateDecoder::peek() { return pushback_ >= 0 ? pushback_ : in_.peek(); }

// Appends digits and decimal points (and an exponent where allowed) to text.
void OrdinateDecoder::read_digits(char* text, int& length, bool allow_exponent) {
  auto put = [&](int c) {
    if (length < NUMBER_TEXT - 1) text[length] = static_cast<char>(c);
    ++length;
  };
  for (;;) {
    int c = peek();
    if (is_digit(c) || c == '.') {
      put(get());
      continue;
    }
    if (allow_exponent && (c == 'E' || c == 'e')) {
      int e = get();
      int s = peek();
      if (s == '+' || s == '-') {
        put(e);
        put(get());
        while (is_digit(peek())) put(get());
      } else {
        pushback_ = e;  // an SQZ digit after the number
      }
    }
    break;
  }
}

bool OrdinateDecoder::read_number(int first, double& value) {
  char text[NUMBER_TEXT];
  int length = 0;
  text[length++] = static_cast<char>(first);
  read_digits(text, length, true);
  bool has_digit = false;
  for (int i = 0; i < length && i < NUMBER_TEXT - 1; ++i) has_digit = has_digit || is_digit(text[i]);
  if (!has_digit) return false;  // a lone sign or point
  if (length >= NUMBER_TEXT) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  text[length] = '\0';
  value = std::strtod(text, nullptr);
  return true;
}

double OrdinateDecoder::read_compressed(int sign, int digit) {
  char text[NUMBER_TEXT];
  int length = 0;
  if (sign < 0) text[length++] = '-';
  text[length++] = static_cast<char>('0' + digit);
  read_digits(text, length, false);
  if (length >= NUMBER_TEXT) return std::numeric_limits<double>::quiet_NaN();
  text[length] = '\0';
  return std::strtod(text, nullptr);
}

OrdinateDecoder::Token OrdinateDecoder::read_token(double& value) {
  if (ended_) return Token::END_OF_TABLE;
  for (;;) {
    int c = get();
    if (c < 0) {
      ended_ = true;
      return Token::END_OF_TABLE;
    }
    if (at_line_start_) {
      at_line_start_ = false;
      if (c == '#' && peek() == '#') {  // the end label or a next block
        ended_ = true;
        return Token::END_OF_TABLE;
      }
    }
    if (c == '\n') {
      at_line_start_ = true;
      return Token::END_OF_LINE;
    }
    if (c == '$' && peek() == '$') {
      in_.skip_rest_of_line();
      at_line_start_ = true;
      return Token::END_OF_LINE;
    }
    if (is_digit(c) || c == '.' || c == '+' || c == '-') {
      if (read_number(c, value)) return Token::ABSOLUTE;
      continue;
    }
    if (c == '?') {
      value = std::numeric_limits<double>::quiet_NaN();
      return Token::ABSOLUTE;
    }
    if (is_sqz(c) || is_dif(c) || is_dup(c)) {
      int sign = 1;
      int digit = 0;
      compressed_digit(c, sign, digit);
      value = read_compressed(sign, digit);
      if (is_sqz(c)) return Token::ABSOLUTE;
      return is_dif(c) ? Token::DIFFERENCE : Token::DUPLICATE;
    }
    // Blanks, commas, semicolons, control characters and anything else
    // separate values.
  }
}

bool OrdinateDecoder::next(double& ordinate) {
  for (;;) {
    if (repeats_ > 0) {
      --repeats_;
      if (last_was_dif_) last_ += last_difference_;
      ordinate = last_;
      return true;
    }
    double value = 0.0;
    switch (read_token(value)) {
      case Token::NONE:
        continue;
      case Token::END_OF_TABLE:
        return false;
      case Token::END_OF_LINE:
        if (line_had_value_) check_pending_ = line_in_dif_;
        line_had_value_ = false;
        line_in_dif_ = false;
        abscissa_pending_ = true;
        continue;
      case Token::ABSOLUTE:
        if (abscissa_pending_) {
          abscissa_pending_ = false;
          continue;
        }
        line_had_value_ = true;
        line_in_dif_ = false;
        last_was_dif_ = false;
        have_last_ = true;
        last_ = value;
        if (check_pending_) {  // repeats the previous line's last ordinate
          check_pending_ = false;
          continue;
        }
        ordinate = value;
        return true;
      case Token::DIFFERENCE:
        abscissa_pending_ = false;
        check_pending_ = false;
        line_had_value_ = true;
        line_in_dif_ = true;
        last_was_dif_ = true;
        last_difference_ = value;
        last_ = (have_last_ ? last_ : 0.0) + value;
        have_last_ = true;
        ordinate = last_;
        return true;
      case Token::DUPLICATE: {
        abscissa_pending_ = false;
        if (!have_last_ || !(value >= 2.0)) continue;
        double count = value > DUP_LIMIT ? DUP_LIMIT : value;
        repeats_ = static_cast<long>(count) - 1;
        continue;
      }
    }
  }
}

}  // namespace formats_detail
