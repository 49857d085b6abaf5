/*
 * Builds the boxes from two tables and keeps several arrays in step, indexed by the setting's enum
 * value: box, validator, comparison text and refused flag. A keystroke only updates a box's frame
 * and tool tip; a finished edit goes on to the view that jobs read. Loading fills the boxes, the
 * view and the comparison copies together. Saving reads the boxes and renews the copies only after
 * the file is written, and Changed() compares the two sides. The check box and menu entries are
 * attached from outside, and loading and saving work without them.
 */
#include "SettingsPanel.h"

#include "SettingValidators.h"

#include "files/IniFile.h"
#include "job/LinkFixSetting.h"
#include "job/SettingRules.h"
#include "job/ShownText.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace tarvelo::app {

namespace {

// The enumerators' values index the array of group boxes in the constructor, which has one place
// per row of kGroups. A new enumerator therefore needs its own row there.
enum class Group { Rule, Spacing, Folder };

struct GroupPlace {
    Group group;
    const char16_t* caption;
    const char* name;
    QRect place; // as designed, before the status row moved it down
};

constexpr GroupPlace kGroups[] = {
    {Group::Rule, u"線の設定", "ruleGroup", QRect(8, 208, 265, 150)},
    {Group::Spacing, u"間隔の設定", "spacingGroup", QRect(293, 209, 156, 56)},
    {Group::Folder, u"フォルダ設定", "folderGroup", QRect(293, 271, 249, 87)},
};

// One row per setting, in the order of the tab cycle; places are within the group. The label's
// text is the setting's own (job/Settings.h), by which messages name the box too.
struct BoxPlace {
    Setting setting;
    Group group;
    const char* labelName;
    QPoint labelPlace;
    const char* boxName;
    QRect boxPlace;
};

// A setting without a row here gets no box, and Load, Save, Changed and CommitAll would then use a
// null pointer, since they go by SettingDefinitions(). The row order also decides the order of
// Refused() and of the tab stops.
constexpr BoxPlace kBoxes[] = {
    {Setting::RuleWidth, Group::Rule, "ruleWidthLabel", QPoint(16, 28), "ruleWidthEdit",
     QRect(56, 24, 57, 21)},
    {Setting::RuleLength, Group::Rule, "ruleLengthLabel", QPoint(16, 70), "ruleLengthEdit",
     QRect(56, 67, 57, 21)},
    {Setting::RuleThickness, Group::Rule, "ruleThicknessLabel", QPoint(144, 28), "ruleThicknessEdit",
     QRect(170, 24, 63, 21)},
    {Setting::RuleColor, Group::Rule, "ruleColorLabel", QPoint(144, 70), "ruleColorEdit",
     QRect(170, 67, 63, 21)},
    {Setting::RuleSearch, Group::Rule, "searchLabel", QPoint(16, 112), "searchEdit", QRect(82, 108, 151, 21)},
    {Setting::CellSpacing, Group::Spacing, "cellSpacingLabel", QPoint(16, 28), "cellSpacingEdit",
     QRect(56, 24, 57, 21)},
    {Setting::BudgetFolder, Group::Folder, "budgetFolderLabel", QPoint(16, 28), "budgetFolderEdit",
     QRect(112, 24, 113, 21)},
    {Setting::SettlementFolder, Group::Folder, "settlementFolderLabel", QPoint(16, 60),
     "settlementFolderEdit", QRect(112, 57, 113, 21)},
};

// The frame of a box whose text its rule refuses; a box its rule takes keeps the style's own look.
constexpr char kRefusedStyle[] = "QLineEdit { border: 2px solid #D00000; background: #FFF0F0; }";

const BoxPlace& RowOf(Setting setting)
{
    for (const BoxPlace& row : kBoxes)
        if (row.setting == setting)
            return row;
    // Reached only for a setting that has no row in the table.
    return kBoxes[0];
}

} // namespace

SettingsPanel::SettingsPanel(QWidget* window, int below, AnchorLayout& anchors) : QObject(window)
{
    QGroupBox* groups[std::size(kGroups)] = {};
    for (const GroupPlace& place : kGroups) {
        auto* group = new QGroupBox(QString::fromUtf16(place.caption), window);
        group->setObjectName(QLatin1String(place.name));
        // With below = 20, for example, the rule group's top moves from 208 to 228; its size stays
        // the same.
        group->setGeometry(place.place.translated(0, below));
        anchors.Add(group, Anchor::Left | Anchor::Bottom); // keeps to the bottom edge
        groups[int(place.group)] = group;
    }
    for (const BoxPlace& row : kBoxes) {
        QGroupBox* group = groups[int(row.group)];
        auto* label = new QLabel(SettingLabel(row.setting), group);
        label->setObjectName(QLatin1String(row.labelName));
        label->setTextFormat(Qt::PlainText);
        label->move(row.labelPlace);
        label->adjustSize(); // labels size themselves to their text

        auto* box = new QLineEdit(DefaultSettingText(row.setting), group);
        box->setObjectName(QLatin1String(row.boxName));
        box->setGeometry(row.boxPlace);
        box->setAcceptDrops(false); // a drop on a box is a drop on the window, not text to insert
        // Full-width forms typed into a number or colour box become ASCII; nothing is refused.
        validators_[std::size_t(row.setting)] = MakeSettingValidator(row.setting, box);
        // The pointer is also kept in validators_ because Load takes the validator off for a
        // moment and has to put the same one back.
        box->setValidator(validators_[std::size_t(row.setting)]);
        boxes_[std::size_t(row.setting)] = box;
        // The default counts as unchanged, so Changed() does not report the boxes of a panel that
        // has not loaded a file yet.
        loadedOrSaved_[std::size_t(row.setting)] = box->text();

        const Setting setting = row.setting;
        // Connected after the box has its default text, so building the panel runs neither
        // handler.
        connect(box, &QLineEdit::textChanged, this, [this, setting] { ShowWhetherRefused(setting); });
        connect(box, &QLineEdit::editingFinished, this, [this, setting] { CommitIfAccepted(setting); });
    }
}

QString SettingsPanel::BoxName(Setting setting)
{
    return QLatin1String(RowOf(setting).boxName);
}

QString SettingsPanel::Text(Setting setting) const
{
    return Box(setting)->text();
}

void SettingsPanel::Load(const QString& iniFile)
{
    const SettingsValues stored = SettingsValues::FromIni(IniFile(iniFile));
    for (const SettingDefinition& definition : SettingDefinitions()) {
        QLineEdit* box = Box(definition.setting);
        // Shown exactly as stored: the validator would turn full-width forms into ASCII, which is
        // for what the clerk types.
        box->setValidator(nullptr);
        // This sends textChanged when the text differs, so a stored value that its rule refuses
        // gets its red frame at once.
        box->setText(stored.text(definition.setting));
        box->setValidator(validators_[std::size_t(definition.setting)]);
        // Read back from the box, not from the stored value, so that Changed() compares box text
        // with box text.
        loadedOrSaved_[std::size_t(definition.setting)] = box->text();
    }
    // Stored texts go in unchecked, even one its rule refuses; Refused() is what finds those
    // before a run.
    view_.setAll(stored);
    const IniFile ini(iniFile);
    web_ = webLoadedOrSaved_ = WebSettings::FromIni(ini);
    fixLinksLoadedOrSaved_ = LinkFixFromIni(ini);
    // Set directly because the check box may not be attached yet, and setChecked sends no signal
    // when the state stays the same.
    view_.setFixLinks(fixLinksLoadedOrSaved_);
    if (fixLinksBox_)
        fixLinksBox_->setChecked(fixLinksLoadedOrSaved_);
    // Must come before ShowCheckGroups(): the entries' handlers compare with checkGroups_, and
    // with the old switches still there a loaded value would pass for the clerk's choice.
    checkGroups_ = checkGroupsLoadedOrSaved_ = CheckGroups::FromIni(ini);
    view_.setCheckGroups(checkGroups_);
    ShowCheckGroups();
}

// May be called before or after Load, since both end by showing the current switches. The array is
// indexed by the CheckGroup value, so its order matters.
void SettingsPanel::AttachCheckGroupActions(const std::array<QAction*, kCheckGroupCount>& actions)
{
    checkGroupActions_ = actions;
    for (const CheckGroupDefinition& definition : CheckGroupDefinitions()) {
        const CheckGroup group = definition.group;
        connect(actions[std::size_t(group)], &QAction::toggled, this, [this, group](bool on) {
            // Only what the clerk chooses: showing the loaded switches changes nothing.
            if (on == checkGroups_.on(group))
                return;
            // A file value that is neither 0 nor 1 reads as on, so showing it returns above and
            // leaves the problem on record. Choosing the entry turns it off, which differs, and
            // the new value is stored here.
            checkGroups_.set(group, on);
            view_.setCheckGroups(checkGroups_);
        });
    }
    ShowCheckGroups();
}

void SettingsPanel::ShowCheckGroups()
{
    for (const CheckGroupDefinition& definition : CheckGroupDefinitions())
        if (QAction* action = checkGroupActions_[std::size_t(definition.group)])
            action->setChecked(checkGroups_.on(definition.group));
}

void SettingsPanel::AttachFixLinksBox(QCheckBox* box)
{
    fixLinksBox_ = box;
    // Done before connecting, so taking over the current state is not sent back to the view.
    box->setChecked(view_.FixLinks());
    connect(box, &QCheckBox::toggled, this, [this](bool on) { view_.setFixLinks(on); });
}

bool SettingsPanel::FixLinksShown() const
{
    // Without a check box the last loaded or saved value stands in, so Save writes it back and
    // Changed() sees no difference.
    return fixLinksBox_ ? fixLinksBox_->isChecked() : fixLinksLoadedOrSaved_;
}

// Box texts are written as they stand, including any their rules refuse.
void SettingsPanel::Save(const QString& iniFile)
{
    QList<IniEntry> entries;
    for (const SettingDefinition& definition : SettingDefinitions())
        entries.append({QString::fromLatin1(definition.section), QString::fromLatin1(definition.key),
                        Box(definition.setting)->text()});
    entries.append(LinkFixEntry(FixLinksShown()));
    entries.append(web_.Entries());
    entries.append(checkGroups_.Entries());
    // If this throws, the comparison copies below stay as they were, and Changed() still reports
    // the unsaved edits.
    IniFile(iniFile).WriteStrings(entries);
    // A value the file held that was neither 0 nor 1 is now the switch as shown.
    for (const CheckGroupDefinition& definition : CheckGroupDefinitions())
        checkGroups_.set(definition.group, checkGroups_.on(definition.group));
    // Copied after the loop above, so that both sides hold the same switches.
    checkGroupsLoadedOrSaved_ = checkGroups_;
    for (const SettingDefinition& definition : SettingDefinitions())
        loadedOrSaved_[std::size_t(definition.setting)] = Box(definition.setting)->text();
    fixLinksLoadedOrSaved_ = FixLinksShown();
    webLoadedOrSaved_ = web_;
}

// Looks at the boxes, not at the view, so a half-typed or refused text counts as a change too.
bool SettingsPanel::Changed() const
{
    for (const SettingDefinition& definition : SettingDefinitions())
        if (Box(definition.setting)->text() != loadedOrSaved_[std::size_t(definition.setting)])
            return true;
    return FixLinksShown() != fixLinksLoadedOrSaved_ || web_ != webLoadedOrSaved_
        || checkGroups_ != checkGroupsLoadedOrSaved_;
}

QList<Setting> SettingsPanel::Refused() const
{
    QList<Setting> refused;
    // Tests the texts afresh and does not rely on the flags kept for the frames.
    for (const BoxPlace& row : kBoxes)
        if (!SettingAccepts(row.setting, Box(row.setting)->text()))
            refused.append(row.setting);
    return refused;
}

void SettingsPanel::FocusBox(Setting setting) const
{
    QLineEdit* box = Box(setting);
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

// The frame and the tool tip change only when the verdict does: a style sheet set anew repolishes
// the box.
void SettingsPanel::ShowWhetherRefused(Setting setting)
{
    QLineEdit* box = Box(setting);
    const bool refused = !SettingAccepts(setting, box->text());
    // A reference, so the assignment below updates the array. Typing 10000 into a box that takes 1
    // to 9999 passes four accepted texts, and the style is set once, at the fifth digit.
    bool& shown = shownRefused_[std::size_t(setting)];
    if (refused == shown)
        return;
    shown = refused;
    box->setStyleSheet(refused ? QLatin1String(kRefusedStyle) : QString());
    box->setToolTip(refused ? SettingAdvice(setting) : QString());
}

QString SettingsPanel::RefusedMessage(const QList<Setting>& refused) const
{
    QString text
        = QStringLiteral("設定に使えない値があるため、処理を始めませんでした（議案は変更していません）。"
                         "赤い枠の欄を直してから、やり直してください。\n");
    for (const Setting setting : refused) {
        const QString value = Text(setting);
        const QString name = SettingLabel(setting);
        const QString what = value.isEmpty() ? QStringLiteral("「%1」が空欄です").arg(name)
                                             : QStringLiteral("「%1」の値 '%2'").arg(name, ShownText(value));
        text += QStringLiteral("\n・%1：%2").arg(what, SettingAdvice(setting));
    }
    return text;
}

// Needed because a drop can arrive while a box still has the focus, before its editingFinished is
// sent. Nothing is checked here, so the caller must have made sure that Refused() is empty.
void SettingsPanel::CommitAll()
{
    for (const SettingDefinition& definition : SettingDefinitions())
        view_.set(definition.setting, Box(definition.setting)->text());
}

void SettingsPanel::CommitIfAccepted(Setting setting)
{
    const QString text = Box(setting)->text();
    // A refused text leaves the view's earlier value in place: if 1748 was committed and the box
    // is then emptied, jobs still see 1748.
    if (SettingAccepts(setting, text))
        view_.set(setting, text);
}

void SettingsPanel::ChainTabStops(const QList<QWidget*>& after) const
{
    QList<QWidget*> stops;
    for (const BoxPlace& row : kBoxes)
        if (row.group != Group::Folder)
            stops.append(Box(row.setting));
    // The second pass keeps the folder boxes last even if their rows are moved up in the table.
    for (const BoxPlace& row : kBoxes)
        if (row.group == Group::Folder)
            stops.append(Box(row.setting));
    stops.append(after);
    // Links neighbours pairwise, so each call builds on the one before and the order of the calls
    // matters.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    stops.first()->setFocus(); // the first focus once the window is activated
}

} // namespace tarvelo::app
