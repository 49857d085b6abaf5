#pragma once
// The run log pane: a read-only, unwrapped text view that shows a RunLogModel and follows it.
// Appended lines take the default text colour; a line marked as a problem turns red with its line
// break, one marked as a caution dark orange (the noted lines). One text block per log line, so
// block i is line i and positions count each line break as one character.
//
// The pane follows new lines only while it is scrolled to the bottom: then a marked line is left
// selected and in view, and an appended one leaves the caret at the end. A clerk who scrolled up
// to read, went to a red line, or selected something to copy keeps the place and the selection
// while lines arrive; back at the bottom (scrolling there, Ctrl+End, a click) it follows again.
//
// As in a rich-edit control, the selection is highlighted only while the pane has the keyboard
// focus: without it the pane holds the selection and shows it again when the focus returns. With
// the focus a frame in the selection colour lines the pane and the caret shows, and the keys move
// and select as in a read-only editor.
//
// For reading a long log: F8 and Shift+F8 go to the next and the previous noted line, a problem or
// a caution (around the end), and the view of the problems and cautions shows them alone (new ones
// keep coming in).
// Copying a selection of whole lines carries what a saved log carries (LogExport.h). The context
// menu opens by the mouse, by the menu key or by Shift+F10 (then at the caret's line).

#include "LogExport.h"

#include "job/RunLog.h"
#include "text/Clock.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <optional>
#include <vector>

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
    const RunLogModel& Model() const { return *model_; }

    // The pane's selection, whether highlighted or held while the pane has no focus.
    Selection selection() const;

    // While held, the model's appends and marks are only noted and reach the pane together,
    // the next time events are handled (or when holding ends, or on ShowPending). The window
    // holds the pane during a run: nothing can be seen until events are handled anyway, and a
    // run that logs thousands of lines then lays the pane out once per pause instead of once
    // per line. The pane ends exactly as it would have without holding.
    void HoldUpdates(bool hold);
    void ShowPending();

    // A run starts now (by the clock), its lines from the model's next line on; it has ended with
    // this sum. Kept for the saved and copied log until the log is cleared.
    void NoteRunStarted();
    void NoteRunEnded(const QString& summary);
    const QList<LoggedRun>& Runs() const { return runs_; }
    // What tells when a run started; null: the system's clock. One set here is not owned.
    void SetClock(const Clock* clock) { clock_ = clock ? clock : &SystemClock(); }

    // Selects the next (or previous) problem or caution line after (before) the caret's line,
    // around the end of the log, and brings it into view. False when the log has none.
    bool GoToProblem(bool forward);
    // Shows the problems and cautions alone, or every line again. The line looked at keeps its row in the
    // view when it can: the caret's line when it is in view, else the top one (or the nearest
    // line shown after it); at the bottom, the view stays at the bottom.
    void ShowProblemsOnly(bool problemsOnly);
    bool ProblemsOnly() const { return problemsOnly_; }
    // True while the view is at the bottom and so follows new lines.
    bool AtBottom() const { return following_; }

    // The pane's own context menu, in Japanese: コピー, すべて選択, 次の問題へ, 前の問題へ,
    // 問題と注意だけを表示, ログを保存…, ログを消去. The last two only ask the window
    // (saveRequested, clearRequested) and are offered only while keeping is allowed (no job
    // runs). The caller owns the menu.
    QMenu* CreateContextMenu();
    void SetKeepingAllowed(bool allowed) { keepingAllowed_ = allowed; }
    // The menu open now (from the mouse or the keyboard), if any.
    QMenu* OpenMenu() const { return openMenu_; }

    // The tooltip of a line: why a problem's or a caution's link is broken (or the link as written),
    // when the log knows; else empty.
    QString ToolTipForLine(int index) const;

Q_SIGNALS:
    void saveRequested();
    void clearRequested();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void AppendLines(int first, int count);
    void MarkLine(int index);
    void InsertLines(int first, int count);
    bool ColourLine(int index, int& start, int& stop);
    void ShowPendingLater();
    void SetSelection(int anchor, int position);
    void SetCursorKeepingView(const QTextCursor& cursor);
    void ScrollToLine(int index, int row);
    void ScrollToBottom();
    void UpdateFollowing();
    bool LineShown(int index) const;
    void PopUpMenu(const QPoint& globalPos);
    QPoint CaretMenuPosition() const;

    void Reset();

    RunLogModel* model_ = nullptr;
    const Clock* clock_ = &SystemClock();
    std::optional<Selection> held_;
    QList<LoggedRun> runs_;

    // What a held pane has not shown yet: the model's lines from pendingFrom_ on, then the
    // marks in the order they came. The last change decides the caret (see AppendLines and
    // MarkLine), so only whether it was a mark is kept.
    bool holding_ = false;
    bool showQueued_ = false;
    int pendingFrom_ = -1;
    std::vector<int> pendingMarks_;
    bool lastChangeWasMark_ = false;
    bool keepingAllowed_ = true;
    bool problemsOnly_ = false;
    bool following_ = true;

    QPointer<QMenu> openMenu_;
    QElapsedTimer keyMenuClosed_; // since a menu opened by a key closed
};

// How a log line is shown: every control character as its stand-in (ShownText), as the command
// and the saved log show it, and the text document's frame markers U+FDD0 and U+FDD1 as U+FFFD,
// so that nothing starts a new block and the pane keeps one block per log line.
QString ShownLogLine(const QString& line);

} // namespace tarvelo::app
