#include "job/SettingRules.h"

#include "job/Messages.h"
#include "text/TextUtils.h"

#include <algorithm>
#include <array>

namespace tarvelo {

namespace {

// The names of the colours that browsers know (the CSS and SVG list), "transparent" aside.
// clang-format off
constexpr std::array<QStringView, 147> kColorNames{
    u"aliceblue", u"antiquewhite", u"aqua", u"aquamarine", u"azure", u"beige", u"bisque", u"black",
    u"blanchedalmond", u"blue", u"blueviolet", u"brown", u"burlywood", u"cadetblue", u"chartreuse",
    u"chocolate", u"coral", u"cornflowerblue", u"cornsilk", u"crimson", u"cyan", u"darkblue", u"darkcyan",
    u"darkgoldenrod", u"darkgray", u"darkgreen", u"darkgrey", u"darkkhaki", u"darkmagenta",
    u"darkolivegreen", u"darkorange", u"darkorchid", u"darkred", u"darksalmon", u"darkseagreen",
    u"darkslateblue", u"darkslategray", u"darkslategrey", u"darkturquoise", u"darkviolet", u"deeppink",
    u"deepskyblue", u"dimgray", u"dimgrey", u"dodgerblue", u"firebrick", u"floralwhite", u"forestgreen",
    u"fuchsia", u"gainsboro", u"ghostwhite", u"gold", u"goldenrod", u"gray", u"green", u"greenyellow",
    u"grey", u"honeydew", u"hotpink", u"indianred", u"indigo", u"ivory", u"khaki", u"lavender",
    u"lavenderblush", u"lawngreen", u"lemonchiffon", u"lightblue", u"lightcoral", u"lightcyan",
    u"lightgoldenrodyellow", u"lightgray", u"lightgreen", u"lightgrey", u"lightpink", u"lightsalmon",
    u"lightseagreen", u"lightskyblue", u"lightslategray", u"lightslategrey", u"lightsteelblue",
    u"lightyellow", u"lime", u"limegreen", u"linen", u"magenta", u"maroon", u"mediumaquamarine",
    u"mediumblue", u"mediumorchid", u"mediumpurple", u"mediumseagreen", u"mediumslateblue",
    u"mediumspringgreen", u"mediumturquoise", u"mediumvioletred", u"midnightblue", u"mintcream",
    u"mistyrose", u"moccasin", u"navajowhite", u"navy", u"oldlace", u"olive", u"olivedrab", u"orange",
    u"orangered", u"orchid", u"palegoldenrod", u"palegreen", u"paleturquoise", u"palevioletred",
    u"papayawhip", u"peachpuff", u"peru", u"pink", u"plum", u"powderblue", u"purple", u"red",
    u"rosybrown", u"royalblue", u"saddlebrown", u"salmon", u"sandybrown", u"seagreen", u"seashell",
    u"sienna", u"silver", u"skyblue", u"slateblue", u"slategray", u"slategrey", u"snow", u"springgreen",
    u"steelblue", u"tan", u"teal", u"thistle", u"tomato", u"turquoise", u"violet", u"wheat", u"white",
    u"whitesmoke", u"yellow", u"yellowgreen",
};
// clang-format on

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsHexColor(QStringView text)
{
    return text.size() == 7 && text[0] == u'#'
        && std::all_of(text.begin() + 1, text.end(), [](QChar c) { return HexDigitValue(c.unicode()) >= 0; });
}

// Letters compared in ASCII alone: a case-insensitive compare in Unicode would take "ſnow" (a long
// s) or a Kelvin sign for "snow" and "khaki".
bool IsColorName(QStringView text)
{
    if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return false;
    return std::any_of(kColorNames.begin(), kColorNames.end(),
                       [&](QStringView name) { return text.compare(name, Qt::CaseInsensitive) == 0; });
}

// The number the strict conversion reads from the text, when it lies in the range. (A text that
// is no number reads as the value below the range, which the range refuses.)
bool ReadsAsNumberInRange(const QString& text, const SettingRange& range)
{
    const int value = ParseWholeNumber(text).value_or(range.minimum - 1);
    return value >= range.minimum && value <= range.maximum;
}

} // namespace

std::optional<SettingRange> RangeOfSetting(Setting setting)
{
    switch (setting) {
    case Setting::RuleWidth:  // pixels
    case Setting::RuleLength: // points
        return SettingRange{1, 9999};
    case Setting::RuleThickness:
        return SettingRange{1, 99};
    case Setting::CellSpacing: // pixels; 0 sets the cells edge to edge
        return SettingRange{0, 99};
    case Setting::RuleColor:
    case Setting::RuleSearch:
    case Setting::BudgetFolder:
    case Setting::SettlementFolder:
        break;
    }
    return std::nullopt;
}

std::span<const QStringView> ColorNames()
{
    return kColorNames;
}

bool SettingAccepts(Setting setting, const QString& text)
{
    switch (setting) {
    case Setting::RuleWidth:
    case Setting::RuleLength:
    case Setting::RuleThickness:
        return ReadsAsNumberInRange(text, *RangeOfSetting(setting));
    case Setting::CellSpacing:
        // Written as it stands: digits alone, so that the document gets the number and nothing else.
        return !text.isEmpty() && std::all_of(text.begin(), text.end(), IsAsciiDigit)
            && ReadsAsNumberInRange(text, *RangeOfSetting(setting));
    case Setting::RuleColor:
        return IsHexColor(text) || IsColorName(text);
    case Setting::RuleSearch:
    case Setting::BudgetFolder:
    case Setting::SettlementFolder:
        break;
    }
    return true;
}

int RuleLineNumber(Setting setting, const QString& text)
{
    const int value = WholeNumber(text);
    RequireSettingAccepts(setting, text);
    return value;
}

void RequireSettingAccepts(Setting setting, const QString& text)
{
    if (!SettingAccepts(setting, text))
        throw SettingNotAccepted(messages::SettingRefused(setting, text));
}

} // namespace tarvelo
