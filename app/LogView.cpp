#include "LogView.h"

#include "job/ShownText.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QMenu>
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
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    // Drops belong to the window, wherever they land.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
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
    pendingFrom_ = -1;
    pendingMarks_.clear();
    lastChangeWasMark_ = false;
}

QMenu* LogView::CreateContextMenu()
{
    auto* menu = new QMenu(this);
    QAction* copyAction = menu->addAction(QStringLiteral("コピー(&C)"), this, &LogView::copy);
    copyAction->setObjectName(QStringLiteral("copyAction"));
    copyAction->setEnabled(textCursor().hasSelection() || held_.has_value());
    QAction* selectAllAction = menu->addAction(QStringLiteral("すべて選択(&A)"), this, &LogView::selectAll);
    selectAllAction->setObjectName(QStringLiteral("selectAllAction"));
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
    if (!model_ || index < 0 || index >= model_->lineCount() || !model_->lines()[index].error)
        return QString();
    return model_->reason(index);
}

void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    ShowPending();
    const std::unique_ptr<QMenu> menu(CreateContextMenu());
    menu->exec(event->globalPos());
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
    QMetaObject::invokeMethod(this, [this] { ShowPending(); }, Qt::QueuedConnection);
}

void LogView::ShowPending()
{
    showQueued_ = false;
    if (!model_ || (pendingFrom_ < 0 && pendingMarks_.empty()))
        return;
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

    if (lastChangeWasMark_ && lastMarkFound) {
        SetSelection(start, stop);
    } else {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        held_.reset();
        setTextCursor(end);
    }
}

// Each appended line is a text block in the default colour; the caret then stands behind the
// last break with nothing selected.
void LogView::AppendLines(int first, int count)
{
    if (holding_) {
        if (pendingFrom_ < 0)
            pendingFrom_ = first;
        lastChangeWasMark_ = false;
        ShowPendingLater();
        return;
    }
    InsertLines(first, count);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    held_.reset();
    setTextCursor(cursor);
}

void LogView::InsertLines(int first, int count)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat defaultColour; // no colour of its own: the pane's text colour
    for (int i = first; i < first + count; ++i) {
        cursor.insertText(ShownLogLine(model_->lines()[i].text), defaultColour);
        cursor.insertBlock(QTextBlockFormat(), defaultColour);
    }
}

// A marked line turns red with its line break and is left selected, in view.
void LogView::MarkLine(int index)
{
    if (holding_) {
        pendingMarks_.push_back(index);
        lastChangeWasMark_ = true;
        ShowPendingLater();
        return;
    }
    int start = 0, stop = 0;
    if (ColourLine(index, start, stop))
        SetSelection(start, stop);
}

bool LogView::ColourLine(int index, int& start, int& stop)
{
    const QTextBlock block = document()->findBlockByNumber(index);
    if (!block.isValid())
        return false;
    const int end = document()->characterCount() - 1; // behind the last line break
    start = block.position();
    stop = std::min(start + block.length(), end); // the line with its break

    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(stop, QTextCursor::KeepAnchor);
    QTextCharFormat red;
    red.setForeground(kErrorColor);
    cursor.mergeCharFormat(red);
    return true;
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
}

} // namespace tarvelo::app
