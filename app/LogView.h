#pragma once
// The run log pane: a read-only, unwrapped text view that shows a RunLogModel and follows it.
// Appended lines take the default text colour; a marked line turns red with its line break and
// is left selected, the end of the selection brought into view. One text block per log line,
// so block i is line i and positions count each line break as one character.
// As in a rich-edit control, the selection is highlighted only while the pane has the keyboard
// focus: without it the pane holds the selection and shows it again when the focus returns.

#include "job/RunLog.h"

#include <QPlainTextEdit>
#include <optional>
#include <vector>

class QMenu;

namespace tarvelo::app {

class LogView : public QPlainTextEdit {
    Q_OBJECT
public:
    struct Selection {
        int anchor;
        int position;
        friend bool operator==(const Selection&, const Selection&) = default;
    };

    explicit LogView(QWidget* parent = nullptr);

    // Shows the model's lines and follows its appends and marks from now on; a model followed
    // before is let go. The model's listener refers to this view: the model must not change
    // once the view is gone, and must outlive the view while followed.
    void Follow(RunLogModel& model);

    // The pane's selection, whether highlighted or held while the pane has no focus.
    Selection selection() const;

    // While held, the model's appends and marks are only noted and reach the pane together,
    // the next time events are handled (or when holding ends, or on ShowPending). The window
    // holds the pane during a run: nothing can be seen until events are handled anyway, and a
    // run that logs thousands of lines then lays the pane out once per pause instead of once
    // per line. The pane ends exactly as it would have without holding.
    void HoldUpdates(bool hold);
    void ShowPending();

    // The pane's own context menu, in Japanese: コピー, すべて選択, ログを保存…, ログを消去. The
    // last two only ask the window (saveRequested, clearRequested) and are offered only while
    // keeping is allowed (no job runs). The caller owns the menu.
    QMenu* CreateContextMenu();
    void SetKeepingAllowed(bool allowed) { keepingAllowed_ = allowed; }

    // The tooltip of a line: why a red line's link is broken, when the log knows; else empty.
    QString ToolTipForLine(int index) const;

Q_SIGNALS:
    void saveRequested();
    void clearRequested();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void AppendLines(int first, int count);
    void MarkLine(int index);
    void InsertLines(int first, int count);
    bool ColourLine(int index, int& start, int& stop);
    void ShowPendingLater();
    void SetSelection(int anchor, int position);
    void SetCursorKeepingView(const QTextCursor& cursor);

    void Reset();

    RunLogModel* model_ = nullptr;
    std::optional<Selection> held_;

    // What a held pane has not shown yet: the model's lines from pendingFrom_ on, then the
    // marks in the order they came. The last change decides the caret (see AppendLines and
    // MarkLine), so only whether it was a mark is kept.
    bool holding_ = false;
    bool showQueued_ = false;
    int pendingFrom_ = -1;
    std::vector<int> pendingMarks_;
    bool lastChangeWasMark_ = false;
    bool keepingAllowed_ = true;
};

// How a log line is shown: every control character as its stand-in (ShownText), as the command
// and the saved log show it, and the text document's frame markers U+FDD0 and U+FDD1 as U+FFFD,
// so that nothing starts a new block and the pane keeps one block per log line.
QString ShownLogLine(const QString& line);

} // namespace tarvelo::app
