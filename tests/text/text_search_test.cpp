#include "text/TextUtils.h"

#include <gtest/gtest.h>

#include <random>

using namespace tarvelo;

namespace {

// The texts as the jobs see them, over a small alphabet so that near misses abound: ASCII in
// both cases, a letter whose upper case is another unit, one without a one-unit upper case, one
// whose upper case is ASCII (dotless i), and a surrogate pair.
QString RandomText(std::mt19937& rng, int length)
{
    static const QString alphabet
        = QStringLiteral("aAbB<ä\u00DFiI\u0131") + QString::fromUtf16(u"\U0001F600");
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet[pick(rng)];
    return text;
}

QString Upper(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper) {
        const char32_t mapped = QChar::toUpper(char32_t(c.unicode()));
        if (mapped <= 0xFFFF)
            c = QChar(char16_t(mapped));
    }
    return upper;
}

} // namespace

// IndexOf and Replaced (ignoring case) against the plain definitions: the first occurrence by code
// units, and the replacement of the first or every occurrence, left to right, found on upper-case
// copies.
TEST(TextSearchAgainstDefinitions, RandomTexts)
{
    std::mt19937 rng(99);
    for (int i = 0; i < 5000; ++i) {
        const QString text = RandomText(rng, i % 40);
        const QString needle = RandomText(rng, 1 + i % 4);
        ASSERT_EQ(IndexOf(needle, text), text.indexOf(needle)) << qPrintable(needle + u'|' + text);

        const Occurrences which = i % 2 ? Occurrences::Every : Occurrences::First;
        const QString upperText = Upper(text);
        const QString upperNeedle = Upper(needle);
        QString expected;
        qsizetype rest = 0;
        for (qsizetype at = upperText.indexOf(upperNeedle); at >= 0;
             at = upperText.indexOf(upperNeedle, rest)) {
            expected += text.mid(rest, at - rest) + QStringLiteral("#");
            rest = at + needle.size();
            if (which == Occurrences::First)
                break;
        }
        expected += text.mid(rest);
        ASSERT_EQ(Replaced(text, needle, QStringLiteral("#"), Qt::CaseInsensitive, which), expected)
            << qPrintable(needle + u'|' + text);
    }
}
