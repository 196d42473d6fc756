/*
 * Google Test cases that tie the conversions to worked numbers. LongText and DoubleText fill the
 * output with "?" first, so any byte the conversion leaves unwritten shows up in the result, and
 * DoubleText can also return the status code. The cases cover the byte limits of the parsers, the
 * padding, sign and overflow of the fixed-width writers, trimming inside a size, the code page 437
 * case pairs, every byte value for name characters, and the ordering that numeric keys must keep.
 */
#include "dbase/util/Convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace vx {
namespace {

std::string LongText(long v, int width) {
    // The buffer is |width| bytes long, because a negative width only asks for zero fill.
    std::string s(size_t(width < 0 ? -width : width), '?');
    EngineLongToAscii(v, s.data(), width);
    return s;
}

std::string DoubleText(double v, int width, int decimals, int* rc = nullptr) {
    std::string s(size_t(width), '?');
    int r = convertDoubleToText(v, s.data(), width, decimals);
    if (rc) *rc = r;
    return s;
}

TEST(ConvertTest, TextToNumbersUsesOnlyTheGivenBytes) {
    EXPECT_EQ(convertToDouble("  12.50xx", 7), 12.5);
    EXPECT_EQ(convertToDouble("123456", 3), 123.0);
    EXPECT_EQ(convertToLong("  -42  ", 7), -42);
    EXPECT_EQ(convertToLong("4711", 2), 47);
    EXPECT_EQ(convertToInt(" -815x", 6), -815);
    EXPECT_EQ(convertToInt("   ", 3), 0);
    // Beyond an int it stops at the int's limits.
    EXPECT_EQ(convertToInt("99999999999", 11), INT_MAX);
    EXPECT_EQ(convertToInt("-99999999999", 12), INT_MIN);
    // Only the first 49 characters count for a double.
    std::string longText(48, ' ');
    longText += "12";
    // 48 blanks and "12" make 50 characters; the limit of 49 cuts off the "2", so only "1" is
    // parsed.
    EXPECT_EQ(convertToDouble(longText.c_str(), int(longText.size())), 1.0);
}

TEST(ConvertTest, LongToAsciiWorkedCases) {
    EXPECT_EQ(LongText(1234, 3), "***");
    EXPECT_EQ(LongText(-12, 4), " -12");
    EXPECT_EQ(LongText(7, -3), "007");
    // -5 needs two bytes, one of them for the sign, so a width of 1 overflows.
    EXPECT_EQ(LongText(-5, 1), "*");
    EXPECT_EQ(LongText(-5, 3), " -5");
    EXPECT_EQ(LongText(-5, 2), "-5");
    EXPECT_EQ(LongText(-5, -3), "***");
    EXPECT_EQ(LongText(0, 4), "   0");
    EXPECT_EQ(LongText(0, -4), "0000");
    EXPECT_EQ(LongText(123, -3), "123");
    // LONG_MIN takes 19 digits plus the sign when long is 64 bits, as these expectations assume,
    // so width 20 fits and 19 does not.
    EXPECT_EQ(LongText(LONG_MIN, 20), "-9223372036854775808");
    EXPECT_EQ(LongText(LONG_MIN, 19), std::string(19, '*'));
}

TEST(ConvertTest, DoubleToTextPlacesThePointAndRounds) {
    int rc = 1;
    EXPECT_EQ(DoubleText(3.14159, 6, 2, &rc), "  3.14");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(DoubleText(-3.14159, 6, 2), " -3.14");
    EXPECT_EQ(DoubleText(0.5, 5, 2), " 0.50");
    EXPECT_EQ(DoubleText(-0.5, 5, 2), "-0.50");
    // Half away from zero: 2.5 gives 3 and -2.5 gives -3, where printf's even rounding would give
    // 2.
    EXPECT_EQ(DoubleText(2.5, 3, 0), "  3");
    EXPECT_EQ(DoubleText(-2.5, 3, 0), " -3");
    // 0.125 is exact in binary, so the scaled 12.5 is a true half and rounds up to 13.
    EXPECT_EQ(DoubleText(0.125, 5, 2), " 0.13");
    EXPECT_EQ(DoubleText(1234.5, 10, 2), "   1234.50");
    // -0.001 rounds to -0.00, and the sign is dropped because no digit is nonzero.
    EXPECT_EQ(DoubleText(-0.001, 5, 2), " 0.00");
}

TEST(ConvertTest, DoubleToTextWithoutRoomForTheLeadingZero) {
    EXPECT_EQ(DoubleText(0.5, 3, 2), ".50");
    // The minus stays in front of the point when the leading zero gives way.
    EXPECT_EQ(DoubleText(-0.5, 4, 2), "-.50");
    // Decimals are cut to width - 1 and to 15.
    EXPECT_EQ(DoubleText(0.25, 2, 5), ".3");
    // 17 decimals are cut to 15, and "1.000000000000000" is 17 characters, leaving one blank in a
    // width of 18.
    EXPECT_EQ(DoubleText(1.0, 18, 17), " 1.000000000000000");
}

TEST(ConvertTest, DoubleThatDoesNotFitFillsWithStars) {
    int rc = 0;
    EXPECT_EQ(DoubleText(1234.5, 6, 2, &rc), "******");
    EXPECT_EQ(rc, -440);
    // -5 needs two bytes in a one-byte field.
    EXPECT_EQ(DoubleText(-5, 1, 0, &rc), "*");
    EXPECT_EQ(rc, -440);
    // 99.996 rounds to 100.00, which is six characters in a field of five.
    EXPECT_EQ(DoubleText(99.996, 5, 2, &rc), "*****");
    EXPECT_EQ(DoubleText(1e300, 20, 2, &rc), std::string(20, '*'));
    EXPECT_EQ(rc, -440);
    EXPECT_EQ(DoubleText(std::numeric_limits<double>::quiet_NaN(), 5, 1, &rc), "*****");
    EXPECT_EQ(rc, -440);
    std::string none;
    // A zero width returns before anything is written, so the empty string's buffer is never
    // touched.
    EXPECT_EQ(convertDoubleToText(1, none.data(), 0, 0), -440);
}

TEST(ConvertTest, TrimWritesTerminatorsInsideTheSize) {
    struct Case {
        std::string bytes;
        int size, length;
        std::string after;
    };
    const Case cases[] = {
        {"AB   XXX", 5, 2, std::string("AB\0\0\0XXX", 8)}, // the bytes past size stay
        {"ABC", 3, 3, "ABC"},
        {std::string("  \0Q", 4), 4, 0, std::string("\0\0\0Q", 4)}, // the terminator ends it
        {"A B ", 4, 3, std::string("A B\0", 4)},
        {"AB", 0, 0, "AB"},
    };
    for (const Case& c : cases) {
        std::string b = c.bytes;
        EXPECT_EQ(convertTrim(b.data(), c.size), c.length) << c.bytes;
        EXPECT_EQ(b, c.after) << c.bytes;
    }
}

TEST(ConvertTest, CaseInCodePage437) {
    char text[] = "m\x81ller \x84\x94 \xE1z";
    convertUpper(text);
    EXPECT_STREQ(text, "M\x9ALLER \x8E\x99 \xE1Z");
    // Lower case is the reverse, within the given length.
    convertLower(text, 4);
    // Only the first four bytes are lowered, and the rest stays upper case.
    EXPECT_STREQ(text, "m\x81ll" "ER \x8E\x99 \xE1Z");
    convertLower(text, sizeof text - 1);
    EXPECT_STREQ(text, "m\x81ller \x84\x94 \xE1z");
    // Code page 1252 letters are not touched.
    EXPECT_EQ(convertUpperChar('\xFC'), '\xFC');
    EXPECT_EQ(convertLowerChar('\xDC'), '\xDC');
}

TEST(ConvertTest, NameCharacters) {
    // All 256 byte values are checked against the list, so adding a byte to isNameChar or dropping
    // one fails here.
    for (int b = 0; b < 256; ++b) {
        bool letterOrDigit = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
        bool want = letterOrDigit || std::string_view("&@_\x81\x84\x8E\x94\x99\x9A\xE1").find(char(b)) !=
                                         std::string_view::npos;
        EXPECT_EQ(isNameChar(char(b)), want) << b;
    }
}

TEST(ConvertTest, NumericKeysSortAsTheNumbers) {
    std::vector<double> values = {-123.45, -12.5, -3, -0.5, 0, 0.25, 3, 12.5, 123.45, 999.99};
    std::vector<std::string> keys;
    for (double v : values) {
        std::string s(7, ' ');
        // Width 7 with two decimals holds every value in the list, from -123.45 to 999.99.
        ASSERT_EQ(convertDoubleToText(v, s.data(), 7, 2), 0);
        convertNumericKey(s.data(), s.size());
        keys.push_back(s);
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // Sorted with no equal neighbours means strictly ascending, so no two distinct numbers share a
    // key.
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    std::string s = "  -1.5";
    convertNumericKey(s.data(), s.size());
    // "000" then 92 - b on every byte: '0' -> ',', '1' -> '+', '.' stays, '5' -> '''.
    EXPECT_EQ(s, ",,,+.'");
}

TEST(ConvertTest, DescendNegatesBytes) {
    char key[] = "ABC";
    convertDescend(key, 3);
    // 0x100 - 0x41 is 0xBF, and each following letter goes one lower.
    EXPECT_EQ((unsigned char)key[0], 0xBF);
    EXPECT_EQ((unsigned char)key[1], 0xBE);
    EXPECT_EQ((unsigned char)key[2], 0xBD);
    convertDescend(key, 3);
    EXPECT_STREQ(key, "ABC");
}

} // namespace
} // namespace vx
