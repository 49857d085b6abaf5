#include "LogView.h"

#include "job/ShownText.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <memory>

namespace tarvelo::app {

namespace {

const QColor kErrorColor(255, 0, 0);
const QColor kCautionColor(0xB3, 0x59, 0x00); // dark orange: apart from the red, readable on white

// The lines F8 goes to and the view of the problems and cautions shows.
bool Noted(const LogLine& line)
{
    return line.level != LogLevel::Info;
}

} // namespace

QString ShownLogLine(const QString& line)
{
    QString shown = ShownText(line);
    // The text document's frame markers would start a block too.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == QChar(0xFDD0) || shown[i] == QChar(0xFDD1))
            shown[i] = QChar(0xFFFD);
    }
    return shown;
}

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUndoRedoEnabled(false);
    // The caret shows while the pane has the focus, and the keys move and select as in a
    // read-only editor: a clerk without a mouse can see where the pane is and copy from it.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setCursorWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    // Drops belong to the window, wherever they land.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);

    // While it follows, the view stays at the bottom as the log grows. Scrolling (the scroll bar,
    // the wheel) decides anew; so do the keys and the mouse (UpdateFollowing). The editor's own
    // moves of the view (to the caret) do not tell the scroll bar's watchers.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (following_)
            bar->setValue(maximum);
    });
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { following_ = value >= bar->maximum(); });
}

// At the bottom, with no selection the clerk made: a clerk who selects a line to copy it keeps it.
void LogView::UpdateFollowing()
{
    const QScrollBar* bar = verticalScrollBar();
    following_ = bar->value() >= bar->maximum() && !textCursor().hasSelection();
}

void LogView::ScrollToBottom()
{
    following_ = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void LogView::Follow(RunLogModel& model)
{
    if (model_ && model_ != &model)
        model_->setListener({});
    model_ = &model;
    Reset();
    AppendLines(0, model.lineCount());
    model.setListener(RunLogModel::Listener{
        [this](int first, int count) { AppendLines(first, count); },
        [this](int index) { MarkLine(index); },
        [this] { Reset(); },
    });
}

void LogView::Reset()
{
    clear();
    held_.reset();
    runs_.clear();
    pendingFrom_ = -1;
    pendingMarks_.clear();
    lastChangeWasMark_ = false;
}

QMenu* LogView::CreateContextMenu()
{
    ShowPending();
    auto* menu = new QMenu(this);
    QAction* copyAction = menu->addAction(QStringLiteral("コピー(&C)"), this, &LogView::copy);
    copyAction->setObjectName(QStringLiteral("copyAction"));
    copyAction->setEnabled(textCursor().hasSelection() || held_.has_value());
    QAction* selectAllAction = menu->addAction(QStringLiteral("すべて選択(&A)"), this, &LogView::selectAll);
    selectAllAction->setObjectName(QStringLiteral("selectAllAction"));
    menu->addSeparator();

    const bool anyProblem = model_ && std::any_of(model_->lines().begin(), model_->lines().end(), Noted);
    QAction* nextAction
        = menu->addAction(QStringLiteral("次の問題へ(&N)\tF8"), this, [this] { GoToProblem(true); });
    nextAction->setObjectName(QStringLiteral("nextProblemAction"));
    nextAction->setEnabled(anyProblem);
    QAction* previousAction
        = menu->addAction(QStringLiteral("前の問題へ(&P)\tShift+F8"), this, [this] { GoToProblem(false); });
    previousAction->setObjectName(QStringLiteral("previousProblemAction"));
    previousAction->setEnabled(anyProblem);
    QAction* problemsOnlyAction = menu->addAction(QStringLiteral("問題と注意だけを表示(&E)"));
    problemsOnlyAction->setObjectName(QStringLiteral("problemsOnlyAction"));
    problemsOnlyAction->setCheckable(true);
    problemsOnlyAction->setChecked(problemsOnly_);
    connect(problemsOnlyAction, &QAction::toggled, this, &LogView::ShowProblemsOnly);
    menu->addSeparator();

    QAction* saveAction = menu->addAction(QStringLiteral("ログを保存(&S)…"), this, &LogView::saveRequested);
    saveAction->setObjectName(QStringLiteral("saveAction"));
    saveAction->setEnabled(keepingAllowed_);
    QAction* clearAction = menu->addAction(QStringLiteral("ログを消去(&L)"), this, &LogView::clearRequested);
    clearAction->setObjectName(QStringLiteral("clearAction"));
    clearAction->setEnabled(keepingAllowed_);
    return menu;
}

QString LogView::ToolTipForLine(int index) const
{
    if (!model_ || index < 0 || index >= model_->lineCount() || !Noted(model_->lines()[index]))
        return QString();
    return model_->reason(index);
}

void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (event->reason() != QContextMenuEvent::Keyboard) {
        PopUpMenu(event->globalPos());
        return;
    }
    // The system may follow the menu key with a menu event of its own: the key has opened the
    // menu already.
    if (openMenu_ || (keyMenuClosed_.isValid() && keyMenuClosed_.elapsed() < 500))
        return;
    PopUpMenu(CaretMenuPosition());
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F8 && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        event->accept();
        GoToProblem(modifiers == Qt::NoModifier);
        return;
    }
    if ((event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)
        || (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)) {
        event->accept();
        PopUpMenu(CaretMenuPosition());
        if (openMenu_)
            connect(openMenu_, &QMenu::aboutToHide, this, [this] { keyMenuClosed_.start(); });
        return;
    }
    const Selection before = selection();
    const int top = verticalScrollBar()->value();
    QPlainTextEdit::keyPressEvent(event);
    if (selection() != before || verticalScrollBar()->value() != top)
        UpdateFollowing();
}

void LogView::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    UpdateFollowing();
}

// The menu opens and the pane goes on: lines keep arriving while it is open.
void LogView::PopUpMenu(const QPoint& globalPos)
{
    if (openMenu_)
        openMenu_->close();
    QMenu* menu = CreateContextMenu();
    // Deleted once it has done its work: an action runs as the menu hides, before this comes.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    openMenu_ = menu;
    menu->popup(globalPos);
}

// Beside the caret's line, as the menu key opens it in an editor; at the top of the pane when
// the caret's line is out of view.
QPoint LogView::CaretMenuPosition() const
{
    const QRect caret = cursorRect();
    const QPoint inside = viewport()->rect().contains(caret.center()) ? caret.bottomRight() : QPoint(4, 4);
    return viewport()->mapToGlobal(inside);
}

bool LogView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        ShowPending();
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = ToolTipForLine(cursorForPosition(help->pos()).blockNumber());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}

// While the pane has the focus a frame in the selection colour says so, whatever the style draws:
// a caret alone is easy to miss in a pane of many lines.
void LogView::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
}

void LogView::scrollContentsBy(int dx, int dy)
{
    QPlainTextEdit::scrollContentsBy(dx, dy);
    if (hasFocus())
        viewport()->update(); // the frame stays at the edges: it is not scrolled with the text
}

LogView::Selection LogView::selection() const
{
    if (held_)
        return *held_;
    const QTextCursor cursor = textCursor();
    return {cursor.anchor(), cursor.position()};
}

void LogView::HoldUpdates(bool hold)
{
    holding_ = hold;
    if (!hold)
        ShowPending();
}

void LogView::ShowPendingLater()
{
    if (showQueued_)
        return;
    showQueued_ = true;
    // Posted, so it runs at the next handling of events, before the repaints that follow.
    QMetaObject::invokeMethod(
        this, [this] { ShowPending(); }, Qt::QueuedConnection);
}

void LogView::ShowPending()
{
    showQueued_ = false;
    if (!model_ || (pendingFrom_ < 0 && pendingMarks_.empty()))
        return;
    const bool follow = AtBottom();
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    QTextCursor edit(document());
    edit.beginEditBlock(); // laid out once, when the block ends
    if (pendingFrom_ >= 0)
        InsertLines(pendingFrom_, model_->lineCount() - pendingFrom_);
    int start = 0, stop = 0;
    bool lastMarkFound = false;
    for (const int index : pendingMarks_)
        lastMarkFound = ColourLine(index, start, stop);
    edit.endEditBlock();
    pendingFrom_ = -1;
    pendingMarks_.clear();

    if (!follow) {
        // Scrolled up to read: the place and the selection stay.
        horizontalScrollBar()->setValue(x);
        verticalScrollBar()->setValue(y);
    } else if (lastChangeWasMark_ && lastMarkFound) {
        SetSelection(start, stop);
        ScrollToBottom();
    } else {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        held_.reset();
        setTextCursor(end);
        ScrollToBottom();
    }
}

// Each appended line is a text block in the default colour; while the pane follows, the caret
// then stands behind the last break with nothing selected.
void LogView::AppendLines(int first, int count)
{
    if (holding_) {
        if (pendingFrom_ < 0)
            pendingFrom_ = first;
        lastChangeWasMark_ = false;
        ShowPendingLater();
        return;
    }
    if (!AtBottom()) {
        const int x = horizontalScrollBar()->value();
        const int y = verticalScrollBar()->value();
        InsertLines(first, count);
        horizontalScrollBar()->setValue(x);
        verticalScrollBar()->setValue(y);
        return;
    }
    InsertLines(first, count);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    held_.reset();
    setTextCursor(cursor);
    ScrollToBottom();
}

void LogView::InsertLines(int first, int count)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int from = cursor.position();
    const QTextCharFormat defaultColour; // no colour of its own: the pane's text colour
    for (int i = first; i < first + count; ++i) {
        cursor.insertText(ShownLogLine(model_->lines()[i].text.toString()), defaultColour);
        if (problemsOnly_ && !LineShown(i))
            cursor.block().setVisible(false);
        cursor.insertBlock(QTextBlockFormat(), defaultColour);
        cursor.block().setVisible(true); // the empty rest, where the caret goes
    }
    if (problemsOnly_)
        document()->markContentsDirty(from, cursor.position() - from);
}

// A marked line turns red (a caution dark orange) with its line break; while the pane follows it
// is left selected, in view.
void LogView::MarkLine(int index)
{
    if (holding_) {
        pendingMarks_.push_back(index);
        lastChangeWasMark_ = true;
        ShowPendingLater();
        return;
    }
    const bool follow = AtBottom();
    int start = 0, stop = 0;
    if (ColourLine(index, start, stop) && follow) {
        SetSelection(start, stop);
        ScrollToBottom();
    }
}

bool LogView::ColourLine(int index, int& start, int& stop)
{
    QTextBlock block = document()->findBlockByNumber(index);
    if (!block.isValid())
        return false;
    const int end = document()->characterCount() - 1; // behind the last line break
    start = block.position();
    stop = std::min(start + block.length(), end); // the line with its break

    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(stop, QTextCursor::KeepAnchor);
    const LogLevel level = index < model_->lineCount() ? model_->lines()[index].level : LogLevel::Info;
    QTextCharFormat colour; // information keeps the pane's own text colour
    if (level != LogLevel::Info)
        colour.setForeground(level == LogLevel::Caution ? kCautionColor : kErrorColor);
    cursor.setCharFormat(colour);
    if (problemsOnly_ && !block.isVisible()) {
        block.setVisible(true);
        document()->markContentsDirty(start, block.length());
    }
    return true;
}

bool LogView::LineShown(int index) const
{
    return !problemsOnly_ || !model_ || index >= model_->lineCount() || Noted(model_->lines()[index]);
}

void LogView::NoteRunStarted()
{
    ShowPending();
    runs_.append(LoggedRun{model_ ? model_->lineCount() : 0, clock_->Now(), -1, QString()});
}

void LogView::NoteRunEnded(const QString& summary)
{
    if (runs_.isEmpty() || runs_.constLast().endLine >= 0 || !model_)
        return;
    runs_.last().endLine = model_->lineCount();
    runs_.last().summary = summary;
}

bool LogView::GoToProblem(bool forward)
{
    ShowPending();
    if (!model_)
        return false;
    const QList<LogLine>& lines = model_->lines();
    // Places 0 .. count, the last one the empty rest behind the last line (where the caret
    // stands after a run): from there the next problem is the first one.
    const int places = int(lines.size()) + 1;
    const Selection current = selection();
    const int from = document()->findBlock(std::min(current.anchor, current.position)).blockNumber();
    for (int step = 1; step <= places; ++step) {
        const int index = ((forward ? from + step : from - step) % places + places) % places;
        if (index >= places - 1 || !Noted(lines[index]))
            continue;
        const QTextBlock block = document()->findBlockByNumber(index);
        const int stop = std::min(block.position() + block.length(), document()->characterCount() - 1);
        // The caret at the line's start, so that bringing it into view shows the line itself.
        SetSelection(stop, block.position());
        centerCursor();
        following_ = false; // the clerk reads there until going back to the bottom
        return true;
    }
    return false;
}

void LogView::ShowProblemsOnly(bool problemsOnly)
{
    ShowPending();
    if (problemsOnly == problemsOnly_)
        return;
    const bool atBottom = AtBottom();
    // The line the clerk is looking at keeps its row: the caret's when it is in view (a red line
    // gone to), else the top one.
    QTextBlock looked = firstVisibleBlock();
    const QTextBlock caret = textCursor().block();
    if (caret.isVisible() && viewport()->rect().intersects(cursorRect()))
        looked = caret;
    const int row = looked.firstLineNumber() - verticalScrollBar()->value();

    problemsOnly_ = problemsOnly;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        block.setVisible(LineShown(block.blockNumber()));
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
    if (atBottom)
        ScrollToBottom();
    else
        ScrollToLine(looked.blockNumber(), row);
}

// Puts the line (or the first line shown after it, else the last one shown before it) at the
// row of the view.
void LogView::ScrollToLine(int index, int row)
{
    QTextBlock block = document()->findBlockByNumber(index);
    while (block.isValid() && !block.isVisible())
        block = block.next();
    if (!block.isValid()) {
        block = document()->lastBlock();
        while (block.isValid() && !block.isVisible())
            block = block.previous();
    }
    if (block.isValid())
        verticalScrollBar()->setValue(block.firstLineNumber() - row);
}

// A selection inside one line is copied as it stands (a link, a name). One that takes in a line
// break is copied as a saved log shows those lines: with the reasons of its red lines, and with
// the start and the sum of the runs whose first or last line it takes whole.
QMimeData* LogView::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    const Selection chosen = selection();
    const int from = std::min(chosen.anchor, chosen.position);
    const int to = std::max(chosen.anchor, chosen.position);
    if (!model_ || from == to)
        return data;
    const QTextBlock first = document()->findBlock(from);
    const QTextBlock last = document()->findBlock(to);
    if (first == last) {
        data->setText(first.text().mid(from - first.position(), to - from));
        return data;
    }
    const bool firstWhole = from == first.position();
    const bool lastWhole = to == last.position(); // up to a line break: the line before is whole
    const int lastLine = lastWhole ? last.blockNumber() - 1 : last.blockNumber();
    QList<LogPiece> pieces = LogPieces(*model_, runs_, first.blockNumber(), lastLine + 1,
                                       [this](int i) { return LineShown(i); });
    using Kind = LogPiece::Kind;
    if (!firstWhole) {
        while (!pieces.isEmpty() && pieces.constFirst().kind == Kind::RunStarted)
            pieces.removeFirst();
        if (!pieces.isEmpty() && pieces.constFirst().line == first.blockNumber())
            pieces.first().text = first.text().mid(from - first.position());
    }
    bool endsInsideLine = false;
    if (!lastWhole) {
        while (!pieces.isEmpty() && pieces.constLast().kind == Kind::RunSummary)
            pieces.removeLast();
        for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
            if (pieces[i].kind == Kind::Line && pieces[i].line == last.blockNumber()) {
                pieces[i].text = last.text().left(to - last.position());
                endsInsideLine = i == pieces.size() - 1;
                break;
            }
        }
    }
    QString text = PiecesAsText(pieces, QStringLiteral("\n"));
    if (endsInsideLine)
        text.chop(1);
    data->setText(text);
    data->setHtml(PiecesAsHtml(pieces));
    return data;
}

void LogView::SetSelection(int anchor, int position)
{
    QTextCursor cursor(document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    if (hasFocus()) {
        held_.reset();
    } else {
        held_ = Selection{anchor, position};
        cursor.clearSelection();
    }
    setTextCursor(cursor);
    ensureCursorVisible();
}

void LogView::SetCursorKeepingView(const QTextCursor& cursor)
{
    // Showing or hiding the highlight must not scroll away from what the user is looking at.
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    setTextCursor(cursor);
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void LogView::focusInEvent(QFocusEvent* event)
{
    ShowPending();
    QPlainTextEdit::focusInEvent(event);
    viewport()->update(); // the focus frame
    if (held_) {
        const Selection selection = *held_;
        held_.reset();
        QTextCursor cursor(document());
        cursor.setPosition(selection.anchor);
        cursor.setPosition(selection.position, QTextCursor::KeepAnchor);
        SetCursorKeepingView(cursor);
    }
}

void LogView::focusOutEvent(QFocusEvent* event)
{
    ShowPending();
    // A context menu takes the focus only for a moment; its "copy" needs the selection.
    if (event->reason() != Qt::PopupFocusReason) {
        QTextCursor cursor = textCursor();
        if (cursor.hasSelection()) {
            held_ = Selection{cursor.anchor(), cursor.position()};
            cursor.clearSelection();
            SetCursorKeepingView(cursor);
        }
    }
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update(); // the focus frame
}

} // namespace tarvelo::app
