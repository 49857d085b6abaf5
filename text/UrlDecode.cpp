#include "text/UrlDecode.h"

#include "text/CodePage.h"
#include "text/Errors.h"
#include "text/TextUtils.h"

#include <QByteArray>

namespace tarvelo {

namespace {

[[noreturn]] void ThrowTruncated(qsizetype index)
{
    throw BadPercentEscape(
        QStringLiteral(
            "URL 形式 (%XX) でエンコードされた文字列 (位置 %1) をデコードする際にエラーが発生しました")
            .arg(index + 1));
}

// One-pass arg(): the escape itself may hold "%1" and must not be substituted again.
[[noreturn]] void ThrowInvalid(const QString& escape, qsizetype index)
{
    throw BadPercentEscape(QStringLiteral("URL エンコードされた文字 '%1' (位置 %2) は無効です")
                               .arg(escape, QString::number(index + 1)));
}

// Percent-decodes up to the end or the first U+0000. "+" is a blank, "%%" one "%", "%XX" one
// byte; a character outside ASCII stands for its own UTF-8 bytes.
QByteArray PercentDecode(const QString& text)
{
    qsizetype end = text.indexOf(QChar(u'\0'));
    if (end < 0)
        end = text.size();

    QByteArray bytes;
    bytes.reserve(end);
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'+') {
            bytes.append(' ');
        } else if (c == u'%') {
            if (i + 1 < end && text.at(i + 1) == u'%') {
                bytes.append('%');
                ++i;
                continue;
            }
            if (i + 2 >= end)
                ThrowTruncated(i);
            const int high = HexDigitValue(text.at(i + 1).unicode());
            const int low = HexDigitValue(text.at(i + 2).unicode());
            if (high < 0 || low < 0)
                ThrowInvalid(text.mid(i, 3), i);
            bytes.append(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (c < 0x80) {
            bytes.append(static_cast<char>(c));
        } else {
            // A surrogate pair is one character: both halves go into one UTF-8 sequence.
            const qsizetype units
                = (QChar::isHighSurrogate(c) && i + 1 < end && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
            bytes.append(QStringView(text).mid(i, units).toUtf8());
            i += units - 1;
        }
    }
    return bytes;
}

// A link of ASCII without escapes, blanks written as "+" or U+0000 decodes to itself: the code
// page round trips keep ASCII as it is and so does the percent decoding. Most links are such.
bool DecodesToItself(const QString& link)
{
    for (const QChar c : link) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u == u'%' || u == u'+' || u == u'\0')
            return false;
    }
    return true;
}

// The text through the code page and back, each U+FFFD kept: it stands for bytes of the document
// that were no character, which no code page holds and which must still show as such.
QString RoundTripKeepingReplacements(const QString& text)
{
    constexpr QChar kReplacement(0xFFFD);
    if (!text.contains(kReplacement))
        return AnsiRoundTrip(text);
    QString out;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(kReplacement); at >= 0; at = text.indexOf(kReplacement, from)) {
        out += AnsiRoundTrip(QStringView(text).sliced(from, at - from));
        out += kReplacement;
        from = at + 1;
    }
    out += AnsiRoundTrip(QStringView(text).sliced(from));
    return out;
}

} // namespace

QString DecodeLink(const QString& link, LinkTextSource source)
{
    if (DecodesToItself(link))
        return link;
    const bool throughCodePage = source == LinkTextSource::CodePage;
    const QString ansiLink = throughCodePage ? RoundTripKeepingReplacements(link) : link;
    const std::optional<QString> decoded = DecodeUtf8Strict(PercentDecode(ansiLink));
    if (!decoded)
        throw EncodingError(
            QStringLiteral("Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません"));
    return throughCodePage ? RoundTripKeepingReplacements(*decoded) : *decoded;
}

namespace {

thread_local LinkTextSource t_linkTextSource = LinkTextSource::CodePage;

} // namespace

LinkTextSource CurrentLinkTextSource()
{
    return t_linkTextSource;
}

QString DecodeLink(const QString& link)
{
    return DecodeLink(link, t_linkTextSource);
}

LinkTextSourceScope::LinkTextSourceScope(LinkTextSource source) : previous_(t_linkTextSource)
{
    t_linkTextSource = source;
}

LinkTextSourceScope::~LinkTextSourceScope()
{
    t_linkTextSource = previous_;
}

} // namespace tarvelo
