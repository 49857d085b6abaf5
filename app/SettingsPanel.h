#pragma once
// The boxes of the eight settings in their three groups, built from one table (setting, object
// names, place; the rule comes from job/SettingRules.h, the default and the label's text from
// job/Settings.h, where messages find the label too). The panel owns what the boxes do with what
// is typed, how a box shows that its rule refuses its text (a red frame and a tool tip that says
// what it takes), loading and saving "set.ini", whether anything differs from what was loaded or
// saved (what the close prompt asks about), and what jobs see of the boxes.
//
// What jobs see is a SettingsView that the panel keeps. A box's text reaches it only at these
// moments: the settings are loaded; an edit is finished (Enter, or the focus leaves the box)
// with a text the setting's rule takes; a drop starts a run (CommitAll: every box's text as it
// stands; the window starts no run while a box holds a text its rule refuses). A half-typed "17"
// on the way to "1748" therefore never reaches a running job.

#include "Anchors.h"

#include "job/CheckGroups.h"
#include "job/Settings.h"
#include "job/SettingsView.h"
#include "job/WebSettings.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QValidator;
class QWidget;

namespace tarvelo::app {

class SettingsPanel : public QObject {
    Q_OBJECT
public:
    // Builds the groups on the window at their designed places; below: how much lower than
    // designed everything stands (the status row above the boxes).
    SettingsPanel(QWidget* window, int below, AnchorLayout& anchors);

    // The object name of a setting's box, for tests and for finding it in a running window.
    static QString BoxName(Setting setting);

    const SettingsView& View() const { return view_; }
    QString Text(Setting setting) const;

    // The link-fixing switch: a check box the window places. It is loaded, saved and compared
    // with the eight boxes; what it shows reaches jobs at once (a running job takes it as its next
    // document starts).
    void AttachFixLinksBox(QCheckBox* box);

    // The switches of the groups of checks, one checkable entry of the 「設定」 menu each (in the
    // order of CheckGroupDefinitions): loaded, saved and compared with the boxes; what an entry
    // shows reaches jobs at once (a running job takes it as its next document starts). A value of
    // the file that is neither 0 nor 1 shows as on, and Checks().Problem() names it until the
    // entry is chosen or the settings are saved.
    void AttachCheckGroupActions(const std::array<QAction*, kCheckGroupCount>& actions);
    const CheckGroups& Checks() const { return checkGroups_; }

    // How web links are checked (「外部リンクの設定」): loaded, saved and compared with the boxes;
    // the window hands them to the run controller as a drop starts.
    const WebSettings& Web() const { return web_; }
    void SetWeb(const WebSettings& web) { web_ = web; }

    // Every box from the file (defaults for what it lacks), taken as it stands (full-width forms
    // too: only typing turns them into ASCII); not a change.
    void Load(const QString& iniFile);
    // All eight (the switches and the web settings too) into the file at once, changed or not;
    // what was saved is then no change. Throws
    // when it cannot be written.
    void Save(const QString& iniFile);
    // Whether a box's text differs from what was last loaded or saved: an edit taken back is no
    // change.
    bool Changed() const;
    // The settings whose box holds a text their rule refuses, in the order of the tab cycle.
    QList<Setting> Refused() const;
    // The message of a drop that runs nothing: every box of `refused`, with what it holds and
    // what it takes.
    QString RefusedMessage(const QList<Setting>& refused) const;
    // Every box's text as it stands, for the run that starts now.
    void CommitAll();
    // Puts the keyboard focus in the setting's box, its text selected, for the clerk to correct.
    void FocusBox(Setting setting) const;

    // The tab stops: the eight boxes in their designed order (the rule and spacing groups, then
    // the folder boxes), then the window's other stops (`after`, in order), and around again; the
    // first box takes the first focus.
    void ChainTabStops(const QList<QWidget*>& after) const;

private:
    void CommitIfAccepted(Setting setting);
    void ShowWhetherRefused(Setting setting);
    bool FixLinksShown() const;
    void ShowCheckGroups();
    QLineEdit* Box(Setting setting) const { return boxes_[std::size_t(setting)]; }

    SettingsView view_;
    std::array<QLineEdit*, SettingCount> boxes_{};
    std::array<QValidator*, SettingCount> validators_{}; // null for the free-text settings
    std::array<QString, SettingCount> loadedOrSaved_;
    std::array<bool, SettingCount> shownRefused_{};
    QCheckBox* fixLinksBox_ = nullptr;
    bool fixLinksLoadedOrSaved_ = false;
    WebSettings web_;
    WebSettings webLoadedOrSaved_;
    std::array<QAction*, kCheckGroupCount> checkGroupActions_{};
    CheckGroups checkGroups_;
    CheckGroups checkGroupsLoadedOrSaved_;
};

} // namespace tarvelo::app
