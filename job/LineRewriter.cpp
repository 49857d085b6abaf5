#include "job/LineRewriter.h"

#include "job/BillJob.h"
#include "job/SettingRules.h"
#include "text/AnsiExactCodes.h"
#include "text/ByteSearch.h"
#include "text/TextUtils.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace tarvelo {

namespace {

const QString kCellSpacing = QStringLiteral("cellspacing=");
const QString kCellSpacingZero = QStringLiteral("cellspacing=0");
const QString kTempFolder = QStringLiteral("AppData/Roaming/Microsoft/Word/");
const QString kParentFolder = QStringLiteral("../");
const QString kHere = QStringLiteral("./");
const QString kRuleTemplate
    = QStringLiteral("<hr size=%d width=%d style='width:%dpt' noshade style='color:%s' align=left>");

// The same texts as bytes, for FindTriggers. The link check acts only on a line holding href=".
constexpr QByteArrayView kHrefBytes = "href=\"";
constexpr QByteArrayView kCellSpacingBytes = "cellspacing=";
constexpr QByteArrayView kCellSpacingZeroBytes = "cellspacing=0";
constexpr QByteArrayView kTempFolderBytes = "AppData/Roaming/Microsoft/Word/";
constexpr QByteArrayView kTagEndBytes = ">";
constexpr QByteArrayView kParentFolderBytes = "../";
constexpr QByteArrayView kHereBytes = "./";

// The first place of pattern in ASCII bytes, the case of letters ignored; -1 also for an empty pattern.
qsizetype FindIgnoringAsciiCase(QByteArrayView pattern, QByteArrayView bytes)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (pattern.isEmpty())
        return -1;
    const char first = lower(pattern.front());
    const char firstUpper = first >= 'a' && first <= 'z' ? char(first - 'a' + 'A') : first;
    const qsizetype lastStart = bytes.size() - pattern.size();
    for (qsizetype at = 0; at <= lastStart; ++at) {
        // The next place of the first letter, in either case.
        const auto* lowerAt = static_cast<const char*>(std::memchr(bytes.data() + at, first, size_t(lastStart - at + 1)));
        const auto* upperAt = static_cast<const char*>(std::memchr(bytes.data() + at, firstUpper, size_t(lastStart - at + 1)));
        if (!lowerAt && !upperAt)
            return -1;
        at = (!upperAt || (lowerAt && lowerAt < upperAt) ? lowerAt : upperAt) - bytes.data();
        qsizetype k = 1;
        while (k < pattern.size() && lower(bytes[at + k]) == lower(pattern[k]))
            ++k;
        if (k == pattern.size())
            return at;
    }
    return -1;
}

// exactLine with every place where `from` stands as whole characters replaced by `to`, from the
// left and never overlapping, as StringReplace does to the line's text; into out.
void ReplaceCharacters(const AnsiExactCodes& codes, QByteArrayView exactLine, QByteArrayView from,
                       QByteArrayView to, QByteArray& out)
{
    QVarLengthArray<qsizetype, 8> places;
    for (qsizetype at = codes.FindCharacters(from, exactLine); at >= 0;
         at = codes.FindCharacters(from, exactLine, at + from.size()))
        places.append(at);
    out.resize(exactLine.size() + places.size() * (to.size() - from.size()));
    char* d = out.data();
    const auto copy = [&d](QByteArrayView bytes) {
        if (!bytes.isEmpty())
            std::memcpy(d, bytes.data(), size_t(bytes.size()));
        d += bytes.size();
    };
    qsizetype rest = 0;
    for (const qsizetype at : places) {
        copy(exactLine.sliced(rest, at - rest));
        copy(to);
        rest = at + from.size();
    }
    copy(exactLine.sliced(rest));
}

// Whether the unit stands in the line at or after from (a search for one unit, made for lines).
bool HoldsUnit(QStringView line, qsizetype from, char16_t unit)
{
    return FindEitherUnit(line, from, unit, unit) < line.size();
}

} // namespace

LineRewriter::LineRewriter(JobHost& host, LineRewriteTarget& target)
    : settings_(host.Settings())
    , target_(target)
{
}

void LineRewriter::Handle(const QString& line)
{
    if (inTagSkip_) {
        Handle(line, QString(), Triggers());
    } else {
        settings_.Read(Setting::RuleSearch, searchSetting_);
        Handle(line, searchSetting_.text, Triggers());
    }
}

void LineRewriter::Handle(const QString& line, const QString& search, const Triggers& found)
{
    if (inTagSkip_) {
        if (found.tagEnd && HoldsUnit(line, 0, u'>'))
            inTagSkip_ = false; // the rest of the replaced tag: dropped
        else
            Keep(line);
        return;
    }

    if (const int searchPos = found.search ? Pos(search, line) : 0; searchPos > 0) {
        target_.AddRuleTag(RuleTag());
        // Only a tag left open on this line continues on the next ones. A ">" inside the
        // search text itself closes the tag as well.
        inTagSkip_ = !HoldsUnit(line, searchPos - 1, u'>');
        return;
    }

    if (const int spacingPos = found.cellSpacing ? Pos(kCellSpacing, line) : 0; spacingPos > 0) {
        RewriteCellSpacing(line, spacingPos);
        return;
    }

    if (found.tempFolder && Pos(kTempFolder, line) > 0) {
        QString repointed = StringReplace(line, kParentFolder, QString(), rfReplaceAll);
        repointed = StringReplace(repointed, kTempFolder, kHere, rfReplaceAll);
        target_.AddLine(repointed);
        target_.CheckLink(repointed);
        return;
    }

    Keep(line);
}

bool LineRewriter::CanHandleExact(const AnsiExactCodes& codes)
{
    if (!codes.asciiIsExact())
        return false;
    for (const QByteArrayView text : {kTagEndBytes, kParentFolderBytes, kHereBytes, kTempFolderBytes}) {
        QString decoded;
        if (!codes.IsExact(text) || (codes.Decode(text, decoded), decoded != QLatin1String(text.data(), text.size())))
            return false;
    }
    return true;
}

bool LineRewriter::HandleExact(QByteArrayView exactLine, const ExactSearch& search, const Triggers& found,
                               const AnsiExactCodes& codes)
{
    if (inTagSkip_) {
        // The rest of the replaced tag, dropped; any other line is kept by Handle.
        if (found.tagEnd && codes.FindCharacters(kTagEndBytes, exactLine) >= 0) {
            inTagSkip_ = false;
            return true;
        }
        return false;
    }

    if (found.search) {
        if (!search.bytesStandForText)
            return false;
        if (const qsizetype at = codes.FindCharacters(search.bytes, exactLine); at >= 0) {
            target_.AddRuleTag(RuleTag());
            inTagSkip_ = codes.FindCharacters(kTagEndBytes, exactLine, at) < 0;
            return true;
        }
    }

    if (found.cellSpacing)
        return IsAsciiOnly(exactLine) && RewriteCellSpacingAscii(exactLine);

    if (found.tempFolder && codes.FindCharacters(kTempFolderBytes, exactLine) >= 0) {
        ReplaceCharacters(codes, exactLine, kParentFolderBytes, QByteArrayView(), madeBytes_[0]);
        ReplaceCharacters(codes, madeBytes_[0], kTempFolderBytes, kHereBytes, madeBytes_[1]);
        target_.AddEncodedLine(madeBytes_[1]);
        // Only a line that holds href=" has a link to check, and a line whose bytes do not hold
        // it cannot hold it as text: such a line is not decoded at all.
        if (FindBytes(kHrefBytes, madeBytes_[1]) >= 0) {
            codes.Decode(madeBytes_[1], madeText_);
            target_.CheckLink(madeText_);
        }
        return true;
    }
    return false;
}

LineRewriter::Triggers LineRewriter::FindTriggers(QByteArrayView exactLine, QByteArrayView searchBytes) const
{
    Triggers found;
    found.href = FindBytes(kHrefBytes, exactLine) >= 0;
    if (inTagSkip_) {
        found.search = found.cellSpacing = found.tempFolder = false;
        found.tagEnd = FindBytes(kTagEndBytes, exactLine) >= 0;
    } else {
        found.search = FindBytes(searchBytes, exactLine) >= 0;
        found.cellSpacing = FindBytes(kCellSpacingBytes, exactLine) >= 0;
        found.tempFolder = FindBytes(kTempFolderBytes, exactLine) >= 0;
        found.tagEnd = false;
    }
    return found;
}

void LineRewriter::Keep(const QString& line)
{
    target_.KeepLine(line);
    target_.CheckLink(line);
}

// Each rule setting is read and converted when a rule line needs it, and held to its rule: the
// first that is not a whole number ends the read phase with the conversion error, the first the
// rule refuses (a number out of range, a colour that is not one) with the message naming its box.
// A document holds many rule lines with the same settings, so the tag is only made again when a
// setting's text changed.
const QString& LineRewriter::RuleTag()
{
    bool changed = false;
    const Setting numbers[3] = {Setting::RuleThickness, Setting::RuleWidth, Setting::RuleLength};
    for (int i = 0; i < 3; ++i) {
        if (settings_.Read(numbers[i], ruleTexts_[i]) || ruleTag_.isNull()) {
            // No tag until every setting passes: a text that failed is checked again.
            ruleTag_ = QString();
            ruleNumbers_[i] = RuleLineNumber(numbers[i], ruleTexts_[i].text);
            changed = true;
        }
    }
    if (settings_.Read(Setting::RuleColor, ruleTexts_[3]) || changed) {
        ruleTag_ = QString();
        RequireSettingAccepts(Setting::RuleColor, ruleTexts_[3].text);
        ruleTag_
            = Format(kRuleTemplate, {ruleNumbers_[0], ruleNumbers_[1], ruleNumbers_[2], ruleTexts_[3].text});
    }
    return ruleTag_;
}

// The old value runs from "cellspacing=" up to the first blank of the line less its last
// character. Without such a blank the old value is empty and the replace leaves the line as
// it is; either way a rewritten line is not link-checked.
void LineRewriter::RewriteCellSpacing(const QString& line, int spacingPos)
{
    const qsizetype restSize = line.size() - spacingPos;
    const QStringView rest
        = restSize > 0 ? QStringView(line).sliced(spacingPos - 1, restSize) : QStringView();
    const qsizetype blank = FindEitherUnit(rest, 0, u' ', u' ');
    const QStringView oldString = blank < rest.size() ? rest.first(blank) : QStringView();
    if (oldString == kCellSpacingZero) {
        Keep(line);
        return;
    }
    target_.AddLine(StringReplace(line, oldString, SpacingReplacement(), rfIgnoreCase));
}

// The setting is read every time and held to its rule (digits alone, so ASCII); the new text is
// made again only when it changed.
const QString& LineRewriter::SpacingReplacement()
{
    if (settings_.Read(Setting::CellSpacing, spacingSetting_) || spacingReplacement_.isNull()) {
        spacingReplacement_ = QString();
        RequireSettingAccepts(Setting::CellSpacing, spacingSetting_.text);
        spacingReplacement_ = kCellSpacing + spacingSetting_.text;
        spacingReplacementBytes_ = spacingReplacement_.toLatin1();
    }
    return spacingReplacement_;
}

// The cell spacing rule on a line of ASCII bytes, which are their own text: as RewriteCellSpacing
// does to that text. False, with nothing done, when the line is to be kept as it is (and
// link-checked, which needs its text).
bool LineRewriter::RewriteCellSpacingAscii(QByteArrayView line)
{
    const qsizetype at = FindBytes(kCellSpacingBytes, line);
    if (at < 0)
        return false;
    const qsizetype restSize = line.size() - at - 1;
    const QByteArrayView rest = restSize > 0 ? line.sliced(at, restSize) : QByteArrayView();
    const auto* blank
        = rest.isEmpty() ? nullptr : static_cast<const char*>(std::memchr(rest.data(), ' ', size_t(rest.size())));
    const QByteArrayView oldBytes = blank ? rest.first(blank - rest.data()) : QByteArrayView();
    if (oldBytes == kCellSpacingZeroBytes)
        return false;
    SpacingReplacement();
    if (oldBytes.isEmpty()) {
        target_.AddEncodedLine(line);
        return true;
    }
    // The old value stands where it was found; it may stand before that in other letter cases.
    const qsizetype place = FindIgnoringAsciiCase(oldBytes, line.first(at + oldBytes.size()));
    const QByteArrayView newBytes = spacingReplacementBytes_;
    QByteArray& out = madeBytes_[0];
    out.resize(line.size() - oldBytes.size() + newBytes.size());
    char* d = out.data();
    std::memcpy(d, line.data(), size_t(place));
    std::memcpy(d + place, newBytes.data(), size_t(newBytes.size()));
    std::memcpy(d + place + newBytes.size(), line.data() + place + oldBytes.size(),
                size_t(line.size() - place - oldBytes.size()));
    target_.AddEncodedLine(out);
    return true;
}

} // namespace tarvelo
