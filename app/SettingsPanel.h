#pragma once
// The boxes of the eight settings in their three groups, built from one table (setting, label,
// object names, place; the rule and the default come from job/SettingRules.h and
// job/Settings.h). The panel owns what the boxes accept while the user types, loading and
// saving "set.ini", the changed flag the close prompt asks about, and what jobs see of the boxes.
//
// What jobs see is a SettingsView that the panel keeps. A box's text reaches it only at these
// moments: the settings are loaded; an edit is finished (Enter, or the focus leaves the box)
// with a text the setting's rule takes; a drop starts a run (CommitAll: every box's text as it
// stands, so that a job meets a refused one and names the box). A half-typed "17" on the way to
// "1748" therefore never reaches a running job.

#include "Anchors.h"

#include "job/Settings.h"
#include "job/SettingsView.h"

#include <QObject>
#include <QString>

#include <array>

class QGroupBox;
class QLineEdit;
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

    // Every box from the file (defaults for what it lacks), taken as it stands; not a change.
    void Load(const QString& iniFile);
    // All eight into the file at once, changed or not. Throws when it cannot be written.
    void Save(const QString& iniFile) const;
    // Set by any edit of a box, cleared only when the settings have been loaded.
    bool Changed() const { return changed_; }
    // Every box's text as it stands, accepted or not, for the run that starts now.
    void CommitAll();

    // The tab stops: the boxes of the rule and spacing groups, then logPane, then the folder
    // boxes, in this order and around again; the first box takes the first focus.
    void ChainTabStops(QWidget* logPane) const;

private:
    void CommitIfAccepted(Setting setting);
    QLineEdit* Box(Setting setting) const { return boxes_[std::size_t(setting)]; }

    SettingsView view_;
    std::array<QLineEdit*, SettingCount> boxes_{};
    bool changed_ = false;
};

} // namespace tarvelo::app
