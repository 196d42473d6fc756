/*
 * Converts between field text and numbers, maps case in code page 437, and rewrites the bytes of
 * index keys. The text-to-number calls use Head to cut their input to n bytes, a limit, or the
 * first terminator, and pass the rest to ParseDouble or ParseLong; convertToInt narrows the long
 * result. The number-to-text calls right-align into fixed-width fields that are never terminated,
 * and they fill the field with "*" when the value does not fit. The case, name and key functions
 * work byte by byte and keep no state.
 */
#include "dbase/util/Convert.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/NumText.h"

namespace vx {
namespace {

// Yields the first min(n, limit) bytes, or fewer if a terminator comes first; a zero or negative n
// gives an empty view without reading text at all.
std::string_view Head(const char* text, int n, int limit) {
    if (n <= 0) return {};
    size_t len = size_t(n < limit ? n : limit);
    // A terminator ends the text early, as the standard conversions stop there.
    const void* z = std::memchr(text, '\0', len);
    if (z) len = size_t(static_cast<const char*>(z) - text);
    return std::string_view(text, len);
}

} // namespace

double convertToDouble(const char* text, int n) { return ParseDouble(Head(text, n, 49)); }

long convertToLong(const char* text, int n) { return long(ParseLong(Head(text, n, 127))); }

int convertToInt(const char* text, int n) {
    long v = convertToLong(text, n);
    // The long is clamped rather than truncated, so "99999999999" becomes INT_MAX instead of
    // wrapping.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

void EngineLongToAscii(long value, char* out, int width) {
    bool zeroFill = width < 0;
    int w = zeroFill ? -width : width;
    if (w == 0) return;
    bool negative = value < 0;
    // Negating in unsigned arithmetic keeps LONG_MIN exact, since its magnitude has no positive
    // long.
    unsigned long magnitude = negative ? 0UL - (unsigned long)value : (unsigned long)value;
    char digits[24];
    int nd = 0;
    // Digits are collected lowest first; the do loop still writes one "0" for a zero value.
    do {
        digits[nd++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int needed = nd + (negative ? 1 : 0);
    // With zero fill there is no place for a sign ahead of the zeros, so every negative value is
    // refused: -5 in width -3 gives "***".
    if ((zeroFill && negative) || needed > w) {
        std::memset(out, '*', size_t(w));
        return;
    }
    std::memset(out, zeroFill ? '0' : ' ', size_t(w));
    // Digits go in from the right end and the sign just before the highest digit, so -12 in width
    // 4 gives " -12".
    for (int i = 0; i < nd; ++i) out[w - 1 - i] = digits[i];
    if (negative) out[w - 1 - nd] = '-';
}

int convertDoubleToText(double value, char* out, int width, int decimals) {
    if (width <= 0) return -440;
    int d = decimals;
    if (d > 15) d = 15;
    // At least one byte stays free for the point: width 2 with five decimals keeps one.
    if (d > width - 1) d = width - 1;
    if (d < 0) d = 0;
    if (!std::isfinite(value)) {
        std::memset(out, '*', size_t(width));
        return -440;
    }
    // Half away from zero, not the even rounding of printf.
    double scale = std::pow(10.0, d);
    double scaled = value * scale;
    // Rounding happens here only while the scaled value stays below 9.0e15, where doubles still
    // hold whole numbers exactly; 0.125 with two decimals becomes 12.5, then 13, then 0.13. Larger
    // values keep Format's own rounding.
    if (std::isfinite(scaled) && std::fabs(scaled) < 9.0e15) value = std::round(scaled) / scale;
    std::string text = Format("%.*f", d, value);
    // A result with no nonzero digit loses its minus sign, so -0.001 with two decimals gives
    // "0.00".
    if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
    size_t digits = text[0] == '-' ? 1 : 0;
    // The "0" before the point gives way when the integer part has no room.
    if (text.size() > size_t(width) && d > 0 && text.compare(digits, 2, "0.") == 0)
        text.erase(digits, 1);
    if (text.size() > size_t(width)) {
        std::memset(out, '*', size_t(width));
        return -440;
    }
    size_t pad = size_t(width) - text.size();
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, text.data(), text.size());
    return 0;
}

int convertTrim(char* text, int size) {
    if (size <= 0) return 0;
    const void* z = std::memchr(text, '\0', size_t(size));
    // len stops at the first terminator inside size, so the bytes after it are never touched.
    int len = z ? int(static_cast<const char*>(z) - text) : size;
    int end = len;
    while (end > 0 && text[end - 1] == ' ') --end;
    // Only the blanks between end and len are overwritten.
    for (int i = end; i < len; ++i) text[i] = '\0';
    return end;
}

char convertUpperChar(char c) {
    // Working on the unsigned byte makes values above 0x7F compare as positive even where char is
    // signed.
    unsigned char u = (unsigned char)c;
    if (u >= 'a' && u <= 'z') return char(u - 'a' + 'A');
    switch (u) {
    case 0x81: return char(0x9A);
    case 0x84: return char(0x8E);
    case 0x94: return char(0x99);
    default: return c;
    }
}

char convertLowerChar(char c) {
    unsigned char u = (unsigned char)c;
    if (u >= 'A' && u <= 'Z') return char(u - 'A' + 'a');
    switch (u) {
    case 0x9A: return char(0x81);
    case 0x8E: return char(0x84);
    case 0x99: return char(0x94);
    default: return c;
    }
}

void convertUpper(char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) text[i] = convertUpperChar(text[i]);
}

void convertLower(char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) text[i] = convertLowerChar(text[i]);
}

void convertUpper(char* text) {
    // Stops at the terminator, which is left as it is.
    for (; *text; ++text) *text = convertUpperChar(*text);
}

void convertUpper(std::string& text) { convertUpper(text.data(), text.size()); }

bool isNameChar(char c) {
    unsigned char u = (unsigned char)c;
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return true;
    switch (u) {
    case '&': case '@': case '_':
    // 0xE1 counts as a name character but has no case pair in the mappings above.
    case 0x81: case 0x84: case 0x8E: case 0x94: case 0x99: case 0x9A: case 0xE1:
        return true;
    default:
        return false;
    }
}

void convertNumericKey(char* text, size_t n) {
    bool negative = false;
    // Only the leading run of blanks and minus signs becomes "0"; a minus after the first digit is
    // left alone.
    for (size_t i = 0; i < n && (text[i] == ' ' || text[i] == '-'); ++i) {
        if (text[i] == '-') negative = true;
        text[i] = '0';
    }
    // With 92 - b, '0'..'9' become ','..'#' in descending order, so a larger magnitude gives a
    // smaller key. The leading zeros become ',', which sorts below the '0' or digit that starts
    // every positive key, and the point (46) maps onto itself.
    if (negative)
        for (size_t i = 0; i < n; ++i) text[i] = char(92 - (unsigned char)text[i]);
}

void convertDescend(char* bytes, size_t n) {
    // Negation modulo 256 reverses the order of bytes 1..255, while 0 stays 0; applying it twice
    // restores the key.
    for (size_t i = 0; i < n; ++i) bytes[i] = char(-(unsigned char)bytes[i]);
}

} // namespace vx
