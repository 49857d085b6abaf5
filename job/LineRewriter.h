#pragma once
// The line rules of the formatting job, in one place: each line read gets exactly one of five
// rules, tested in this order:
//   1. tag-skip mode (after a rule line whose tag is still open): a line holding ">" closes the
//      old tag and is dropped; any other line is kept and link-checked;
//   2. a line holding the search setting becomes the configured rule tag; the old tag's rest is
//      skipped up to its closing ">" when that ">" is not on this line already;
//   3. a line holding "cellspacing=" gets the configured spacing (a value of 0 is kept);
//   4. a line pointing into the word processor's temporary folder is re-pointed beside the
//      document and link-checked;
//   5. any other line is kept and link-checked.
// When links are fixed, a kept or re-pointed line whose link has a certain fix is written with the
// fixed link instead, and the fixed link is checked.
// Settings are read from the host at the moment each one is needed, never copied up front: the
// window lets the user change them while a job runs. Each setting written into
// the document is held to its rule (SettingRules.h) as it is read; a value refused ends the read
// phase, so the document is left as it was.

#include "job/LinkFix.h"
#include "job/SettingsView.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <vector>

namespace tarvelo {

class JobHost;

// The fixed texts that make the rules or the link check act on a line, spelled once. They are
// ASCII, so the byte loop looks for the same letters among a line's bytes as the rules look for
// in its text.
struct TriggerText {
    static constexpr QLatin1StringView kCellSpacing{"cellspacing="};
    // The word processor's temporary folder, where an unsaved image points.
    static constexpr QLatin1StringView kTempFolder{"AppData/Roaming/Microsoft/Word/"};
    static constexpr QLatin1StringView kTagEnd{">"}; // the end of a replaced rule tag

    static constexpr QByteArrayView Bytes(QLatin1StringView text) { return {text.data(), text.size()}; }
};

// Where the rules send their results, in the order of the lines.
class LineRewriteTarget {
public:
    virtual ~LineRewriteTarget() = default;
    // A line written as given: the rule tag, a rewritten cell spacing, a re-pointed line.
    virtual void AddLine(const QString& line) = 0;
    // The rule tag, added as a line: the same text again and again while the settings stay.
    virtual void AddRuleTag(const QString& tag) { AddLine(tag); }
    // The line being handled, written exactly as it was read.
    virtual void KeepLine(const QString& line) = 0;
    // The link check of a line that is kept or re-pointed (after the line was added).
    virtual void CheckLink(const QString& line) = 0;

    // The fix to make of the link of a line about to be kept or re-pointed, when links are fixed
    // (LinkFix.h); asked before the line is added.
    virtual std::optional<LinkFix> FixLink(const QString& line)
    {
        (void)line;
        return std::nullopt;
    }
    // The line being handled, written as it was read but for its fixed link.
    virtual void KeepFixedLine(const LinkFix& fix) { AddLine(fix.line); }
    // After a line with a fixed link was added: logs the fix and checks the fixed link.
    virtual void CheckFixedLink(const LinkFix& fix) { CheckLink(fix.line); }
};

class LineRewriter {
public:
    LineRewriter(JobHost& host, LineRewriteTarget& target);

    // What could make the rules or the link check act on a line, as found in the line's bytes
    // (see FindTriggers). A text that the bytes do not hold cannot be in the line either.
    struct Triggers {
        bool check = true;       // a text a check looks for (DocumentChecks::LineTriggers)
        bool search = true;      // the search setting
        bool cellSpacing = true; // "cellspacing="
        bool tempFolder = true;  // the word processor's temporary folder
        bool tagEnd = true;      // ">" (looked for in tag-skip mode only)
        bool Any() const { return check || search || cellSpacing || tempFolder || tagEnd; }
    };

    // Applies the rules to one line read. Outside tag-skip mode the search setting is read first.
    void Handle(const QString& line);
    // The same for a caller that has already read the search setting for this line (outside
    // tag-skip mode; ignored in it) and knows which texts the line cannot hold.
    void Handle(const QString& line, const QString& search, const Triggers& found);

    // Tag-skip mode: the lines up to the one holding ">" belong to a replaced rule tag.
    bool inTagSkip() const { return inTagSkip_; }

    // The triggers that a line's bytes in the ANSI code page hold. The bytes must decode to
    // exactly the line's text and encode back to the same bytes; searchBytes is the search setting
    // in that code page (empty when the setting is empty). A text found in such a line is then
    // always found in its bytes, so a trigger found only in the bytes costs the caller no more than
    // a full decode of the line. When none is found (Any() is false) the line is certain to be kept
    // as it is and to hold no link: rule 5, or a kept line in tag-skip mode.
    // checkTriggers: the texts the checks look for.
    Triggers FindTriggers(QByteArrayView exactLine, QByteArrayView searchBytes,
                          const std::vector<QByteArrayView>& checkTriggers) const;

private:
    void Keep(const QString& line);
    const QString& RuleTag();
    void RewriteCellSpacing(const QString& line, qsizetype spacingAt);
    const QString& SpacingReplacement();

    const SettingsView& settings_; // the host's, read for every line
    LineRewriteTarget& target_;
    bool inTagSkip_ = false;

    // The search setting as last read (outside the caller's own reads).
    SettingRead searchSetting_;
    // The last rule tag and the setting texts it was made from: made again only when one changed.
    SettingRead ruleTexts_[4];
    int ruleNumbers_[3] = {};
    QString ruleTag_;
    // The cell spacing setting and the "cellspacing=" text made from it.
    SettingRead spacingSetting_;
    QString spacingReplacement_;
};

} // namespace tarvelo
