/*
 * Turns id and name attributes into a set of names and decides whether a link's fragment matches
 * one. A fragment is first brought to its escaped address form and then percent-decoded, and
 * FragmentReaches tries both forms against the set. AddAnchorNames is the one place that says
 * which attributes count, so the document being checked and a linked page read by
 * AnchorNamesOfPage follow the same rule.
 */
#include "job/AnchorNames.h"

#include "files/LineList.h"
#include "text/CodePage.h"
#include "text/Errors.h"
#include "text/HtmlCharacterReferences.h"

#include <algorithm>

namespace tarvelo {

namespace {

// The fragment as the address holds it once parsed: UTF-8, with the bytes of the fragment
// percent-encode set escaped (C0 controls, blank, " < > `, and everything beyond "~").
QByteArray AsParsed(const QString& fragment)
{
    // "é" is the bytes C3 A9 and becomes "%C3%A9". "%" itself is not escaped, so escapes already
    // in the link pass unchanged. The unsigned cast matters where char is signed: a negative value
    // would index outside kHex.
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = fragment.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte > 0x7E || c == '"' || c == '<' || c == '>' || c == '`') {
            out.append('%');
            out.append(kHex[byte >> 4]);
            out.append(kHex[byte & 0xF]);
        } else {
            out.append(c);
        }
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%XX" made the byte it stands for; a "%" that starts no such escape stays.
QByteArray PercentDecoded(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Both digits must lie within the bytes, so a trailing "%4" stays as written. "%41" gives
        // 4 * 16 + 1 = 65, "A". The output is not decoded again: "%2541" becomes "%41".
        if (bytes[i] == '%' && i + 2 < bytes.size() && HexValue(bytes[i + 1]) >= 0
            && HexValue(bytes[i + 2]) >= 0) {
            out.append(char(HexValue(bytes[i + 1]) * 16 + HexValue(bytes[i + 2])));
            i += 2;
        } else {
            out.append(bytes[i]);
        }
    }
    return out;
}

} // namespace

AttributeDecoder MakeAttributeDecoder(bool utf8)
{
    if (utf8)
        return [](QByteArrayView value) { return QString::fromUtf8(value); };
    // Names and links are mostly ASCII, which every code page reads as it is.
    return [](QByteArrayView value) {
        const bool ascii = std::all_of(value.begin(), value.end(), [](char c) { return (c & 0x80) == 0; });
        return ascii ? QString::fromLatin1(value) : AnsiToText(value);
    };
}

void AddAnchorNames(const MarkupTag& tag, const AttributeDecoder& decode, QSet<QString>& names)
{
    if (tag.end || tag.hidden)
        return;
    // A browser takes the first of an attribute written twice.
    if (const MarkupAttribute* id = tag.Find("id"); id && !id->value.isEmpty())
        names.insert(DecodeAttributeCharacterReferences(decode(id->value)));
    if (tag.name != "a")
        return;
    if (const MarkupAttribute* name = tag.Find("name"); name && !name->value.isEmpty())
        names.insert(DecodeAttributeCharacterReferences(decode(name->value)));
}

std::optional<QString> LinkFragment(const QString& link)
{
    const qsizetype hash = link.indexOf(u'#');
    if (hash < 0)
        return std::nullopt;
    // Only the first "#" splits the link: "p.htm#a#b" gives "a#b". "p.htm#" gives an empty
    // fragment, which is distinct from having none.
    return link.mid(hash + 1);
}

bool FragmentNeedsNoName(const QString& fragment)
{
    if (fragment.isEmpty() || fragment.contains(u'!'))
        return true;
    // Tested again after decoding, so "t%6Fp" counts as "top" and "RANGE%21A1" as a range.
    const QString decoded = DecodedFragment(fragment);
    return decoded.compare(QLatin1StringView("top"), Qt::CaseInsensitive) == 0 || decoded.contains(u'!');
}

QString DecodedFragment(const QString& fragment)
{
    return QString::fromUtf8(PercentDecoded(AsParsed(fragment)));
}

bool FragmentReaches(const QString& fragment, const QSet<QString>& names)
{
    // The escaped form comes first because a name may itself contain escapes: "#a%20b" reaches the
    // id "a%20b" as well as the id "a b". AsParsed yields only ASCII, so Latin-1 reads it exactly.
    return names.contains(QString::fromLatin1(AsParsed(fragment)))
        || names.contains(DecodedFragment(fragment));
}

std::optional<QSet<QString>> AnchorNamesOfPage(const QString& fileName, qsizetype maxNames,
                                               qsizetype maxUnits, QString& why)
{
    // An empty why together with nullopt tells the caller that the page had too many names, so
    // text left from an earlier call must not survive.
    why.clear();
    QByteArray markup;
    try {
        markup = LoadTextFile(fileName).toUtf8();
    } catch (const Exception& e) {
        why = e.message();
        return std::nullopt;
    }
    // The page's text read back as UTF-8 bytes: one reading whatever the page's own encoding.
    struct Collector : MarkupListener {
        QSet<QString> names;
        qsizetype units = 0;
        qsizetype maxNames = 0;
        qsizetype maxUnits = 0;
        bool over = false;
        const AttributeDecoder decode = MakeAttributeDecoder(true);
        void Tag(const MarkupTag& tag) override
        {
            if (over)
                return;
            const qsizetype before = names.size();
            AddAnchorNames(tag, decode, names);
            if (names.size() == before)
                return;
            for (const char* attribute : {"id", "name"}) {
                if (const MarkupAttribute* found = tag.Find(attribute))
                    units += found->value.size();
            }
            // Once over a bound, the names are released and later tags are ignored, though the
            // reader still runs to the end of the page. A partial set is never returned, since a
            // name missing from it would make a good link look broken.
            over = names.size() > maxNames || units > maxUnits;
            if (over)
                names.clear();
        }
    } collector;
    collector.maxNames = maxNames;
    collector.maxUnits = maxUnits;
    MarkupReader reader(collector, {}, false, {"id", "name"});
    reader.Lines(markup, 1);
    reader.End();
    if (collector.over)
        return std::nullopt;
    // The explicit move is needed: a member of a local object is not moved automatically on
    // return, and the set would be copied.
    return std::move(collector.names);
}

} // namespace tarvelo
