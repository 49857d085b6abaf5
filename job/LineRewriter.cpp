#include "job/LineRewriter.h"

#include <algorithm>

#include "job/BillJob.h"
#include "job/SettingRules.h"
#include "text/ByteSearch.h"
#include "text/TextUtils.h"

namespace tarvelo {

namespace {

const QString kCellSpacing = TriggerText::kCellSpacing;
const QString kCellSpacingZero = kCellSpacing + u'0';
const QString kTempFolder = TriggerText::kTempFolder;
const QString kParentFolder = QStringLiteral("../");
const QString kHere = QStringLiteral("./");
const QString kRuleTemplate
    = QStringLiteral("<hr size=%1 width=%2 style='width:%3pt' noshade style='color:%4' align=left>");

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

    if (const qsizetype searchAt = found.search ? IndexOf(search, line) : -1; searchAt >= 0) {
        target_.AddRuleTag(RuleTag());
        // Only a tag left open on this line continues on the next ones. A ">" inside the
        // search text itself closes the tag as well.
        inTagSkip_ = !HoldsUnit(line, searchAt, u'>');
        return;
    }

    if (const qsizetype spacingAt = found.cellSpacing ? IndexOf(kCellSpacing, line) : -1; spacingAt >= 0) {
        RewriteCellSpacing(line, spacingAt);
        return;
    }

    if (found.tempFolder && IndexOf(kTempFolder, line) >= 0) {
        // Every "../" goes first, then the folder becomes "./": the image beside the document.
        const QString repointed
            = Replaced(Replaced(line, kParentFolder, {}, Qt::CaseSensitive, Occurrences::Every), kTempFolder,
                       kHere, Qt::CaseSensitive, Occurrences::Every);
        if (const std::optional<LinkFix> fix = target_.FixLink(repointed)) {
            target_.AddLine(fix->line);
            target_.CheckFixedLink(*fix);
            return;
        }
        target_.AddLine(repointed);
        target_.CheckLink(repointed);
        return;
    }

    Keep(line);
}

LineRewriter::Triggers LineRewriter::FindTriggers(QByteArrayView exactLine, QByteArrayView searchBytes,
                                                  const std::vector<QByteArrayView>& checkTriggers) const
{
    Triggers found;
    found.check
        = std::any_of(checkTriggers.begin(), checkTriggers.end(),
                      [exactLine](QByteArrayView trigger) { return FindBytes(trigger, exactLine) >= 0; });
    if (inTagSkip_) {
        found.search = found.cellSpacing = found.tempFolder = false;
        found.tagEnd = FindBytes(TriggerText::Bytes(TriggerText::kTagEnd), exactLine) >= 0;
    } else {
        found.search = FindBytes(searchBytes, exactLine) >= 0;
        found.cellSpacing = FindBytes(TriggerText::Bytes(TriggerText::kCellSpacing), exactLine) >= 0;
        found.tempFolder = FindBytes(TriggerText::Bytes(TriggerText::kTempFolder), exactLine) >= 0;
        found.tagEnd = false;
    }
    return found;
}

void LineRewriter::Keep(const QString& line)
{
    if (const std::optional<LinkFix> fix = target_.FixLink(line)) {
        target_.KeepFixedLine(*fix);
        target_.CheckFixedLink(*fix);
        return;
    }
    // Checked before it goes out: a line of many megabytes is then written once the check has let
    // go of its link's texts.
    target_.CheckLink(line);
    target_.KeepLine(line);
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
        // In one pass: the colour's text is not read for place markers again.
        ruleTag_ = kRuleTemplate.arg(QString::number(ruleNumbers_[0]), QString::number(ruleNumbers_[1]),
                                     QString::number(ruleNumbers_[2]), ruleTexts_[3].text);
    }
    return ruleTag_;
}

// The old value runs from "cellspacing=" up to the first blank of the line less its last
// character. Without such a blank the old value is empty and the replace leaves the line as
// it is; either way a rewritten line is not link-checked.
void LineRewriter::RewriteCellSpacing(const QString& line, qsizetype spacingAt)
{
    const qsizetype restSize = line.size() - spacingAt - 1;
    const QStringView rest = restSize > 0 ? QStringView(line).sliced(spacingAt, restSize) : QStringView();
    const qsizetype blank = FindEitherUnit(rest, 0, u' ', u' ');
    const QStringView oldString = blank < rest.size() ? rest.first(blank) : QStringView();
    if (oldString == kCellSpacingZero) {
        Keep(line);
        return;
    }
    target_.AddLine(Replaced(line, oldString, SpacingReplacement(), Qt::CaseInsensitive, Occurrences::First));
}

// The setting is read every time and held to its rule (digits alone, so ASCII); the new text is
// made again only when it changed.
const QString& LineRewriter::SpacingReplacement()
{
    if (settings_.Read(Setting::CellSpacing, spacingSetting_) || spacingReplacement_.isNull()) {
        spacingReplacement_ = QString();
        RequireSettingAccepts(Setting::CellSpacing, spacingSetting_.text);
        spacingReplacement_ = kCellSpacing + spacingSetting_.text;
    }
    return spacingReplacement_;
}

} // namespace tarvelo
