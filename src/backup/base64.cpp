/*
 * Encodes and decodes padded standard Base64 through tables built once on first use. Encoding
 * looks up two output characters for each 12 input bits. Decoding ORs together four values that
 * are already shifted into place for each group of four characters. No character is branched on
 * alone: each non-alphabet character's table entry carries a flag bit, which is gathered into an
 * accumulator and tested once at the end. isValid and decode share stripPadding, which accepts
 * only lengths that are a multiple of four and removes at most two trailing '='.
 */
#include "backup/base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace velmora::backup::base64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two characters for each 12 bits: half the lookups of one per character.
const std::array<std::array<char, 2>, 4096> &pairs()
{
    // Entry i holds the character for its high six bits and the character for its low six. For
    // example, i = 65 gives 65 >> 6 = 1 and 65 & 63 = 1, which is "BB".
    static const auto table = [] {
        std::array<std::array<char, 2>, 4096> result {};
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] = { alphabet[i >> 6], alphabet[i & 63] };
        return result;
    }();
    return table;
}

// The six bits of a character in each of a group's four positions, already shifted to their
// place; a character outside the alphabet sets a bit no valid group has.
constexpr std::uint32_t invalid = 0x01000000;
struct DecodeTables {
    std::array<std::array<std::uint32_t, 256>, 4> shifted {};
};

const DecodeTables &decodeTables()
{
    static const DecodeTables tables = [] {
        DecodeTables result;
        for (auto &table : result.shifted)
            table.fill(invalid);
        for (std::uint32_t value = 0; value < 64; ++value) {
            const auto c = static_cast<unsigned char>(alphabet[value]);
            result.shifted[0][c] = value << 18;
            result.shifted[1][c] = value << 12;
            result.shifted[2][c] = value << 6;
            result.shifted[3][c] = value;
        }
        return result;
    }();
    return tables;
}

// The text without its padding, when the length and the padding are right.
bool stripPadding(std::string_view text, std::string_view &body, int &padding)
{
    // A length that is not a multiple of four is refused before anything else, for example "QQ="
    // with three characters.
    if (text.size() % 4 != 0)
        return false;
    padding = 0;
    // At most two '=' are stripped. A third one stays in the body and fails there as a
    // non-alphabet character: "Q===" leaves the body "Q=".
    while (padding < 2 && text.size() > std::size_t(padding) && text[text.size() - 1 - std::size_t(padding)] == '=')
        ++padding;
    body = text.substr(0, text.size() - std::size_t(padding));
    return true;
}

} // namespace

void encode(QByteArrayView bytes, char *out)
{
    const auto &table = pairs();
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    // The input rounded down to whole groups of three bytes. For 7 bytes, whole is 6 and rest is
    // 1.
    const qsizetype whole = bytes.size() / 3 * 3;
    for (qsizetype i = 0; i < whole; i += 3, out += 4) {
        // The 24-bit group is split into its top 12 bits and its bottom 12 bits, and each half
        // indexes the pair table.
        const std::uint32_t group = std::uint32_t(in[i]) << 16 | std::uint32_t(in[i + 1]) << 8 | in[i + 2];
        std::memcpy(out, table[group >> 12].data(), 2);
        std::memcpy(out + 2, table[group & 0xfff].data(), 2);
    }
    const qsizetype rest = bytes.size() - whole;
    if (rest == 0)
        return;
    // For example, one last byte 0x4D gives group 0x4D0000, so the characters 19 and 16 are
    // written as "TQ", followed by "==".
    const std::uint32_t group = std::uint32_t(in[whole]) << 16 | (rest == 2 ? std::uint32_t(in[whole + 1]) << 8 : 0);
    out[0] = alphabet[group >> 18];
    out[1] = alphabet[(group >> 12) & 63];
    out[2] = rest == 2 ? alphabet[(group >> 6) & 63] : '=';
    out[3] = '=';
}

bool isValid(std::string_view text)
{
    std::string_view body;
    int padding = 0;
    if (!stripPadding(text, body, padding))
        return false;
    // Without a branch per character, so that the compiler checks many at once.
    unsigned char all = 1;
    for (const char ch : body) {
        const auto c = static_cast<unsigned char>(ch);
        // OR-ing with 0x20 folds upper case onto lower case. The subtraction wraps around for
        // bytes below 'a', so one unsigned comparison checks the whole range.
        const bool letter = static_cast<unsigned char>((c | 0x20) - 'a') < 26;
        const bool digit = static_cast<unsigned char>(c - '0') < 10;
        all &= static_cast<unsigned char>(letter | digit | (c == '+') | (c == '/'));
    }
    return all != 0;
}

bool decode(std::string_view text, QByteArray &out)
{
    std::string_view body;
    int padding = 0;
    if (!stripPadding(text, body, padding))
        return false;
    const auto &t = decodeTables().shifted;
    const auto *in = reinterpret_cast<const unsigned char *>(body.data());
    const std::size_t groups = body.size() / 4;
    // Three bytes per whole group, plus 2 bytes for one '=' or 1 byte for two. For example, "TQ=="
    // leaves the body "TQ", with 0 whole groups and padding 2, so 1 byte.
    const std::size_t size = groups * 3 + (padding == 0 ? 0 : 3 - std::size_t(padding));
    out.resize(qsizetype(size));
    auto *to = reinterpret_cast<unsigned char *>(out.data());
    std::uint32_t bad = 0;
    for (std::size_t g = 0; g < groups; ++g, in += 4, to += 3) {
        // An invalid character brings bit 24 into the group, and `bad` keeps it across all the
        // groups.
        const std::uint32_t group = t[0][in[0]] | t[1][in[1]] | t[2][in[2]] | t[3][in[3]];
        bad |= group;
        to[0] = static_cast<unsigned char>(group >> 16);
        to[1] = static_cast<unsigned char>(group >> 8);
        to[2] = static_cast<unsigned char>(group);
    }
    if (padding > 0) {
        // The last group: two or three characters before its padding.
        std::uint32_t group = t[0][in[0]] | t[1][in[1]];
        if (padding == 1)
            group |= t[2][in[2]];
        bad |= group;
        to[0] = static_cast<unsigned char>(group >> 16);
        if (padding == 1)
            to[1] = static_cast<unsigned char>(group >> 8);
    }
    // `out` has already been written by then, which is why its contents are unspecified on false.
    return (bad & invalid) == 0;
}

} // namespace velmora::backup::base64
