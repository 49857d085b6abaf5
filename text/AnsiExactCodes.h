#pragma once
// Which bytes of the system ANSI code page come back unchanged from a decode followed by an
// encode, and what they decode to. A reader can then keep such bytes as they are instead of
// converting them to text and back: for them AnsiDecode gives exactly the text that
// AppendDecoded gives, and TextToAnsi of that text gives exactly the bytes again.
//
// Not every character qualifies: in code page 932 the NEC and IBM duplicates decode to a
// character whose encoding is the other copy (ED40 comes back as FA5C, 8790 as 81E0), and a byte
// sequence that is no character decodes to the substitute. Such bytes are simply not "exact".
//
// The answers come from AnsiDecode and TextToAnsi themselves, asked once per single byte when the
// table is made and once per two-byte sequence when that sequence is first met. Safe to use from
// several threads at once.

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>

namespace tarvelo {

class AnsiExactCodes {
public:
    // The table of the system ANSI code page; nullptr when that code page has characters of more
    // than two bytes (UTF-8 and the like), which the table cannot describe.
    static const AnsiExactCodes* System();

    // The length of the longest prefix of bytes that is made of whole characters, each of which is
    // valid and encodes back to exactly its own bytes.
    qsizetype ExactPrefix(QByteArrayView bytes) const;
    bool IsExact(QByteArrayView bytes) const { return ExactPrefix(bytes) == bytes.size(); }
    // The same over several lines at once, begun at the start of a line: a CR counts only when an
    // LF follows it (a lone CR is dropped from its line, so that line is not kept as its bytes),
    // and no two-byte code ending in CR or LF is exact (for ExactPrefix neither). A line whose CR-less text lies wholly before the
    // result is then exact on its own, as IsExact would find it.
    qsizetype ExactLinesPrefix(QByteArrayView bytes) const;

    // Appends the text of bytes for which IsExact holds (the text AnsiDecode gives for them).
    void AppendDecoded(QByteArrayView exactBytes, QString& out) const;
    // The same into an emptied out, whose memory is used again.
    void Decode(QByteArrayView exactBytes, QString& out) const;

private:
    AnsiExactCodes();

    // An entry: kKnown set once it was worked out; kExact when the code is exact; the low 16 bits
    // are then its UTF-16 unit. For single bytes kLead marks the first byte of a two-byte code.
    static constexpr std::uint32_t kKnown = 1u << 31;
    static constexpr std::uint32_t kExact = 1u << 30;
    static constexpr std::uint32_t kLead = 1u << 29;

    // The entry of a two-byte code, worked out on first use (the table of all of them lives in
    // zero-filled static storage, so only the pages of the codes met are ever touched).
    static std::uint32_t Pair(unsigned char lead, unsigned char trail);
    static std::uint32_t LearnPair(unsigned char lead, unsigned char trail);
    std::uint32_t LearnBytePair(unsigned char first, unsigned char second) const;
    qsizetype PairRunEnd(const unsigned char* p, qsizetype i, qsizetype n) const;
    void DecodeAt(QByteArrayView exactBytes, QString& out, qsizetype at) const;
    template <bool kWholeLines>
    qsizetype Prefix(QByteArrayView bytes) const;

    std::array<std::uint32_t, 256> single_{};
    bool asciiExact_ = false; // every byte below 0x80 is exact and decodes to itself
};

} // namespace tarvelo
