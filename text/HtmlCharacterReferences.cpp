#include "text/HtmlCharacterReferences.h"

#include "text/TextUtils.h"

namespace tarvelo {

namespace {

struct NamedReference {
    QStringView name;
    char16_t character;
    bool semicolonOptional; // one of the references that older pages write without ";"
};

constexpr NamedReference kNamed[] = {
    {u"amp", u'&', true},          {u"AMP", u'&', true},         {u"lt", u'<', true},
    {u"LT", u'<', true},           {u"gt", u'>', true},          {u"GT", u'>', true},
    {u"quot", u'"', true},         {u"QUOT", u'"', true},        {u"nbsp", u'\u00A0', true},
    {u"copy", u'\u00A9', true},    {u"COPY", u'\u00A9', true},   {u"reg", u'\u00AE', true},
    {u"REG", u'\u00AE', true},     {u"yen", u'\u00A5', true},    {u"shy", u'\u00AD', true},
    {u"middot", u'\u00B7', true},  {u"times", u'\u00D7', true},  {u"divide", u'\u00F7', true},
    {u"laquo", u'\u00AB', true},   {u"raquo", u'\u00BB', true},  {u"apos", u'\'', false},
    {u"ensp", u'\u2002', false},   {u"emsp", u'\u2003', false},  {u"thinsp", u'\u2009', false},
    {u"ndash", u'\u2013', false},  {u"mdash", u'\u2014', false}, {u"lsquo", u'\u2018', false},
    {u"rsquo", u'\u2019', false},  {u"ldquo", u'\u201C', false}, {u"rdquo", u'\u201D', false},
    {u"hellip", u'\u2026', false}, {u"bull", u'\u2022', false},
};

// What a numeric reference to 0x80-0x9F stands for (windows-1252); 0 where it stands for itself.
constexpr char16_t kC1Replacements[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool isAsciiAlphanumeric(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The numeric reference that starts at value[at] ("&#..."): appended to out, with the number of
// characters it took; 0 when there is none (no digit after "&#" or "&#x").
qsizetype DecodeNumeric(QStringView value, qsizetype at, QString& out)
{
    qsizetype i = at + 2;
    const bool hex = i < value.size() && (value[i] == u'x' || value[i] == u'X');
    if (hex)
        ++i;
    const qsizetype digitsStart = i;
    char32_t code = 0;
    for (; i < value.size(); ++i) {
        const int digit = hex ? HexDigitValue(value[i].unicode())
                              : (value[i] >= u'0' && value[i] <= u'9' ? value[i].unicode() - u'0' : -1);
        if (digit < 0)
            break;
        code = code * (hex ? 16 : 10) + char32_t(digit);
        if (code > 0x10FFFF)
            code = 0x110000; // stays too large whatever digits follow
    }
    if (i == digitsStart)
        return 0;
    if (i < value.size() && value[i] == u';')
        ++i;
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    else if (code >= 0x80 && code <= 0x9F && kC1Replacements[code - 0x80] != 0)
        code = kC1Replacements[code - 0x80];
    const char32_t one[1] = {code};
    out.append(QString::fromUcs4(one, 1));
    return i - at;
}

// The named reference that starts at value[at] ("&name"): appended to out, with the number of
// characters it took; 0 when it is not one to decode. The longest name that matches wins.
qsizetype DecodeNamed(QStringView value, qsizetype at, QString& out)
{
    const QStringView rest = value.sliced(at + 1);
    const NamedReference* best = nullptr;
    qsizetype bestLength = 0;
    for (const NamedReference& ref : kNamed) {
        if (!rest.startsWith(ref.name))
            continue;
        const bool semicolon = rest.size() > ref.name.size() && rest[ref.name.size()] == u';';
        if (!semicolon && !ref.semicolonOptional)
            continue;
        const qsizetype length = ref.name.size() + (semicolon ? 1 : 0);
        if (length > bestLength) {
            best = &ref;
            bestLength = length;
        }
    }
    if (!best)
        return 0;
    // In an attribute a reference without ";" followed by "=" or a letter or digit is text.
    if (rest[bestLength - 1] != u';' && bestLength < rest.size()
        && (rest[bestLength] == u'=' || isAsciiAlphanumeric(rest[bestLength])))
        return 0;
    out.append(QChar(best->character));
    return bestLength + 1;
}

} // namespace

QString DecodeAttributeCharacterReferences(QStringView value)
{
    qsizetype amp = value.indexOf(u'&');
    if (amp < 0)
        return value.toString();
    QString out;
    out.reserve(value.size());
    qsizetype done = 0;
    while (amp >= 0) {
        out.append(value.sliced(done, amp - done));
        const bool numeric = amp + 1 < value.size() && value[amp + 1] == u'#';
        const qsizetype taken = numeric ? DecodeNumeric(value, amp, out) : DecodeNamed(value, amp, out);
        if (taken == 0) {
            out.append(u'&');
            done = amp + 1;
        } else {
            done = amp + taken;
        }
        amp = value.indexOf(u'&', done);
    }
    out.append(value.sliced(done));
    return out;
}

} // namespace tarvelo
