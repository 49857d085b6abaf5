#include "job/LineRewriter.h"

#include "job/BillJob.h"
#include "text/AnsiExactCodes.h"
#include "text/ByteSearch.h"
#include "text/TextUtils.h"

#include <QVarLengthArray>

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
constexpr QByteArrayView kTempFolderBytes = "AppData/Roaming/Microsoft/Word/";
constexpr QByteArrayView kTagEndBytes = ">";
constexpr QByteArrayView kParentFolderBytes = "../";
constexpr QByteArrayView kHereBytes = "./";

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

void LineRewriter::Handle(const QString& line)
{
    if (inTagSkip_) {
        Handle(line, QString(), Triggers());
    } else {
        host_.ReadSetting(Setting::RuleSearch, searchSetting_);
        Handle(line, searchSetting_, Triggers());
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
        return false;

    if (found.tempFolder && codes.FindCharacters(kTempFolderBytes, exactLine) >= 0) {
        ReplaceCharacters(codes, exactLine, kParentFolderBytes, QByteArrayView(), repointedBytes_[0]);
        ReplaceCharacters(codes, repointedBytes_[0], kTempFolderBytes, kHereBytes, repointedBytes_[1]);
        target_.AddEncodedLine(repointedBytes_[1]);
        codes.Decode(repointedBytes_[1], repointedText_);
        target_.CheckLink(repointedText_);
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

// Each rule setting is read and converted when a rule line needs it; the first that is not a
// whole number ends the read phase with the conversion error. A document holds many rule lines
// with the same settings, so the tag is only made again when a setting's text changed.
const QString& LineRewriter::RuleTag()
{
    bool changed = false;
    const Setting numbers[3] = {Setting::RuleThickness, Setting::RuleWidth, Setting::RuleLength};
    for (int i = 0; i < 3; ++i) {
        if (host_.ReadSetting(numbers[i], ruleTexts_[i]) || ruleTag_.isNull()) {
            // No tag until every number converts: a text that failed is converted again.
            ruleTag_ = QString();
            ruleNumbers_[i] = StrToInt(ruleTexts_[i]);
            changed = true;
        }
    }
    if (host_.ReadSetting(Setting::RuleColor, ruleTexts_[3]) || changed)
        ruleTag_ = Format(kRuleTemplate, {ruleNumbers_[0], ruleNumbers_[1], ruleNumbers_[2], ruleTexts_[3]});
    return ruleTag_;
}

// The old value runs from "cellspacing=" up to the first blank of the line less its last
// character. Without such a blank the old value is empty and the replace leaves the line as
// it is; either way a rewritten line is not link-checked.
void LineRewriter::RewriteCellSpacing(const QString& line, int spacingPos)
{
    const qsizetype restSize = line.size() - spacingPos;
    const QStringView rest = restSize > 0 ? QStringView(line).sliced(spacingPos - 1, restSize) : QStringView();
    const qsizetype blank = FindEitherUnit(rest, 0, u' ', u' ');
    const QStringView oldString = blank < rest.size() ? rest.first(blank) : QStringView();
    if (oldString == kCellSpacingZero) {
        Keep(line);
        return;
    }
    // The setting is read every time; the new text made again only when it changed.
    if (host_.ReadSetting(Setting::CellSpacing, spacingSetting_) || spacingReplacement_.isNull())
        spacingReplacement_ = kCellSpacing + spacingSetting_;
    target_.AddLine(StringReplace(line, oldString, spacingReplacement_, rfIgnoreCase));
}

} // namespace tarvelo
