// Short decimals read at once give what std::from_chars gives, to the bit and
// to the character: chosen cases on both sides of each limit, every whole
// number of a stride up to 2^24 with each count of places, numbers printed
// as programs print them, and random texts of the characters a number is
// made of. Rests on the short decimals (input/short_decimals.h).
#include <gtest/gtest.h>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include "input/short_decimals.h"

namespace {

// ---- Constants ----------------------------------------------------------

constexpr uint64_t WholeStride = 167;       // whole numbers up to 2^24 taken one in this many
constexpr int PrintedNumbers = 300000;      // numbers printed with each format
constexpr int RandomTexts = 1000000;        // random texts compared

// ---- Operations ---------------------------------------------------------

// Empty when the short decimal reading of text, followed by a comma, is none or is from_chars' reading;
// otherwise what differs. read counts the texts read at once.
std::string Disagreement(const std::string& text, long* read) {
    const std::string field = text + ",";
    const char* begin = field.data();
    const char* end = begin + field.size();
    float shortValue = -12345.0f;
    const char* shortEnd = ReadShortDecimal(begin, end, &shortValue);
    if (!shortEnd)
        return shortValue == -12345.0f ? "" : "'" + text + "': value changed though not read";
    ++*read;
    float value = 0.0f;
    const std::from_chars_result number = std::from_chars(begin, end, value);
    if (number.ec != std::errc())
        return "'" + text + "': read at once, refused by from_chars";
    if (number.ptr != shortEnd)
        return "'" + text + "': ends at " + std::to_string(shortEnd - begin) + ", from_chars at " +
               std::to_string(number.ptr - begin);
    if (std::bit_cast<uint32_t>(value) != std::bit_cast<uint32_t>(shortValue)) {
        char both[96];
        std::snprintf(both, sizeof both, "%.9g (%08x) against from_chars %.9g (%08x)", double(shortValue),
                      std::bit_cast<uint32_t>(shortValue), double(value), std::bit_cast<uint32_t>(value));
        return "'" + text + "': " + both;
    }
    return "";
}

}  // namespace

// Texts on both sides of each limit, and texts that are left to from_chars.
TEST(ShortDecimals, ReadWhatFromCharsReadsAndLeaveTheRest) {
    struct Case {
        const char* Text;  // the field, followed by a comma when read
        bool Read;         // true when it is read at once
    };
    const Case cases[] = {
        {"0", true},           {"-0", true},           {"-0.000000", true},     {"1.", true},
        {".5", true},          {"-.5", true},          {"007.250", true},       {"16777216", true},
        {"16777217", false},   {"1677721.7", false},   {"1677721.60", true},    {"0.1677721600", true},
        {"0.12345678901", false}, {"0.0000000001", true}, {"0.00000000001", false}, {"24980.0000", true},
        {"-9.876543", true},   {"99999.99", true},     {"1e5", false},          {"1.5E-3", false},
        {"1.5e", false},       {".", false},           {"-", false},            {"-.", false},
        {"1234567890123456789", false}, {"000000000000000001", true}, {"0000000000000000001", false},
        {"3.4028235e38", false}, {"1.25", true},        {"2.5", true},           {"0.3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        long read = 0;
        EXPECT_EQ(Disagreement(c.Text, &read), "");
        EXPECT_EQ(read, c.Read ? 1 : 0);
    }
    // A number at the very end of the text is left to from_chars, which tells where it ends.
    float value = 0.0f;
    const char text[] = "12.5";
    EXPECT_EQ(ReadShortDecimal(text, text + 4, &value), nullptr);
}

// Whole numbers up to 2^24, each with every count of places from 0 to 10 (the point put in among the
// digits, zeros in front where needed), and with a minus sign.
TEST(ShortDecimals, EveryCountOfPlacesRoundsAsFromChars) {
    long read = 0;
    for (uint64_t whole = 0; whole <= ShortDecimalLargest; whole += WholeStride) {
        const std::string digits = std::to_string(whole);
        for (int places = 0; places <= ShortDecimalPlacesMax; ++places) {
            std::string padded = std::string(places + 1 > int(digits.size()) ? places + 1 - digits.size() : 0, '0') + digits;
            std::string text = places == 0 ? padded : padded.substr(0, padded.size() - places) + "." +
                                                          padded.substr(padded.size() - places);
            const std::string wrong = Disagreement(text, &read) + Disagreement("-" + text, &read);
            ASSERT_EQ(wrong, "");
        }
    }
    EXPECT_GT(read, 2 * 11 * long(ShortDecimalLargest / WholeStride) * 9 / 10);
}

// Numbers as programs print them: %.Nf of random values over many sizes.
TEST(ShortDecimals, PrintedNumbersRoundAsFromChars) {
    std::mt19937 random(20261220);
    const char* formats[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.6f", "%.7f", "%.9f", "%.10f", "%.12f", "%g"};
    long read = 0;
    for (const char* format : formats) {
        for (int i = 0; i < PrintedNumbers; ++i) {
            const double scale = double(uint64_t(1) << (random() % 40)) / double(uint64_t(1) << 20);
            const double value = (double(random()) / 4294967296.0 - 0.5) * scale;
            char text[64];
            std::snprintf(text, sizeof text, format, value);
            ASSERT_EQ(Disagreement(text, &read), "") << format;
        }
    }
    EXPECT_GT(read, PrintedNumbers * 3);
}

// Random texts of digits, points, minus signs and exponent letters.
TEST(ShortDecimals, RandomTextsAreReadAsFromCharsReadsThem) {
    std::mt19937 random(7);
    const char alphabet[] = "0123456789000000.-eE";
    long read = 0;
    for (int i = 0; i < RandomTexts; ++i) {
        std::string text;
        const size_t length = 1 + random() % 22;
        for (size_t k = 0; k < length; ++k)
            text += alphabet[random() % (sizeof alphabet - 1)];
        ASSERT_EQ(Disagreement(text, &read), "");
    }
    EXPECT_GT(read, RandomTexts / 20);
}
