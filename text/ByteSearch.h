#pragma once
// Byte search for the read loop, which asks it several times of every line of a document: made
// for short texts. On x86-64 sixteen positions are tested at once by the pattern's first and last
// byte, and only where both agree is the pattern compared in full.

#include <QByteArrayView>
#include <QStringView>

#include <vector>

namespace tarvelo {

// 0-based index of the first occurrence of pattern in bytes, or -1 (also for an empty pattern).
qsizetype FindBytes(QByteArrayView pattern, QByteArrayView bytes);

// The first byte equal to `byte` in [from, end), or nullptr. Sixteen at a time on x86-64: the C
// library's own search is a loop over single bytes on some systems (Wine's among them), and
// every line of a document is searched for its end and its CR.
const char* FindByte(const char* from, const char* end, char byte);

// Appends to `at` where each byte equal to `byte` stands in bytes, in order: every line end of a
// buffer in one pass.
// The first of the bytes a, b and c at or after from (before end), or nullptr when there is none.
const char* FindAnyOfThree(const char* from, const char* end, char a, char b, char c);
void FindEveryByte(char byte, QByteArrayView bytes, std::vector<const char*>& at);

// The same for UTF-16 text, unit by unit (eight starts at a time on x86-64).
qsizetype FindUnits(QStringView pattern, QStringView text);

// The index of the first unit a or b in text at or after from, or text.size(): a line break
// (CR, LF), or either of two characters that must be there for a longer search to succeed.
qsizetype FindEitherUnit(QStringView text, qsizetype from, char16_t a, char16_t b);

// Whether every byte is below 0x80 (eight at a time): such bytes are their own text in any
// code page the program meets.
bool IsAsciiOnly(QByteArrayView bytes);

} // namespace tarvelo
