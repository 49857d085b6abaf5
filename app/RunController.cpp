/*
 * Runs dropped items as jobs on a worker thread and reports their progress on the window's thread.
 * Receive queues a drop and, when idle, starts a run; StartNextDrop launches the worker and a
 * document counter, and the worker's last act is to post DropEnded, which joins it and goes on to
 * the next drop or to EndRun. The worker reaches the controller through Host, which reads settings
 * and atomics directly but posts changes to run_ as queued calls, so run_ needs no lock.
 * StatusText is computed afresh from that state and, after a run, from its log lines.
 */
#include "RunController.h"

#include "intake/DropIntake.h"
#include "job/JobHost.h"
#include "job/LogFacts.h"
#include "job/RunTotals.h"
#include "text/Errors.h"
#include "web/StandardProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

namespace tarvelo::app {

const QString RunController::kStoppedLine = QStringLiteral("中止しました。");

// What the jobs of a drop see of the window, on the worker thread.
class RunController::Host : public JobHost {
public:
    explicit Host(RunController& controller) : controller_(controller) {}

    const SettingsView& Settings() const override { return controller_.settings_; }
    const WebSettings& Web() const override { return controller_.web_; }
    RunLog& Log() override { return controller_.queuedLog_; }
    // The job's thread uses the pointer as it stands: Receive calls Probe() before the worker
    // starts, so it is set by then.
    WebProbe& Probe() override { return *controller_.probe_; }
    bool StopRequested() const override { return controller_.stopFlag_.load(); }
    bool CheckOnly() const override { return controller_.checkOnly_.load(); }
    void LinkChecked() override { ++controller_.linksChecked_; }
    void WorkbookUnchecked(const QString&) override { ++controller_.workbooksUnchecked_; }
    void DocumentStarted(const QString& fileName) override { controller_.PostDocumentStarted(fileName); }
    void DocumentFinished(const QString&, bool) override { controller_.PostDocumentFinished(); }
    void SheetPageStarted(const QString& fileName) override { controller_.PostSheetPageStarted(fileName); }

private:
    RunController& controller_;
};

// Counts the documents of a drop on a thread of its own, so that the status line can say "n of m"
// once the count is in; given up when the drop ends first.
struct RunController::DocumentCounter {
    std::atomic<bool> cancel{false};
    std::atomic<int> total{-1}; // -1 until counted
    // Declared last so that cancel and total are initialised before the thread that uses them
    // starts.
    std::thread thread;

    explicit DocumentCounter(const QStringList& paths)
        : thread([this, paths] { total = CountDropDocuments(paths, cancel); })
    {
    }
    ~DocumentCounter()
    {
        // Destroying a joinable std::thread ends the program, hence the join; raising the flag
        // first lets the count be given up instead of run to its end.
        cancel = true;
        thread.join();
    }
};

RunController::RunController(RunLogModel& log, const SettingsView& settings, QObject* parent)
    : QObject(parent)
    , log_(log)
    , settings_(settings)
    , queuedLog_([this] {
        QMetaObject::invokeMethod(
            this, [this] { TakeLog(); }, Qt::QueuedConnection);
    })
    , host_(std::make_unique<Host>(*this))
{
}

RunController::~RunController()
{
    if (worker_.joinable()) {
        // The flag is set before the probes are cancelled, so a job woken from a probe finds the
        // stop already asked for. The join must come before the members go, because the worker
        // uses them through Host.
        stopFlag_ = true;
        Probe().CancelPending();
        worker_.join();
    }
    counter_.reset();
}

void RunController::SetProbe(WebProbe* probe)
{
    probe_ = probe;
}

WebProbe& RunController::Probe()
{
    if (!probe_) {
        if (!ownProbe_)
            ownProbe_ = std::make_unique<StandardProbe>(ProbeScheduler::Options{}, web_.proxy);
        probe_ = ownProbe_.get();
    }
    return *probe_;
}

void RunController::TakeWebSettings()
{
    if (nextWeb_.proxy != web_.proxy && ownProbe_) {
        // A standard probe in use is unhooked before it is destroyed, so that probe_ is not left
        // dangling; Probe() then makes another with the new proxy. A probe given to SetProbe stays
        // in place.
        if (probe_ == ownProbe_.get())
            probe_ = nullptr;
        ownProbe_.reset();
    }
    web_ = nextWeb_;
}

void RunController::Receive(const QStringList& paths, const QStringList& notes)
{
    // Queued even when idle, because StartNextDrop takes its drop from this list and calls
    // takeFirst without checking for an empty one.
    waitingDrops_.append(Drop{paths, notes});
    if (running_) {
        Q_EMIT progressed(); // it waits; the status line counts it
        return;
    }
    // This comes before Probe() below, which would otherwise reuse a standard probe made for the
    // old proxy.
    TakeWebSettings();
    run_ = RunProgress();
    run_.firstLogLine = log_.lineCount();
    // The counts before the run serve as a baseline: with 40 asked before and 52 now, the status
    // line shows 12 for this run.
    const ProbeCounts before = Probe().Counts();
    run_.probesAskedBefore = before.asked;
    run_.probesAnsweredBefore = before.answered;
    run_.clock.start();
    linksChecked_ = 0;
    workbooksUnchecked_ = 0;
    stopFlag_ = false;
    stopRequested_ = false;
    droppedByStop_ = 0;
    running_ = true;
    Q_EMIT runStarted();
    StartNextDrop();
}

void RunController::StartNextDrop()
{
    const Drop drop = waitingDrops_.takeFirst();
    const QStringList paths = drop.paths;
    for (const QString& note : drop.notes)
        log_.Add(note);
    counter_ = std::make_unique<DocumentCounter>(paths);
    run_.documentsInDrop = 0;
    run_.documentsDoneInDrop = 0;
    run_.currentDocument.clear();
    run_.currentSheet.clear();
    Q_EMIT progressed();
    // The worker holds its own copy of the paths. Exceptions are caught inside it because one
    // leaving a thread function would end the program.
    worker_ = std::thread([this, paths] {
        // An error that a job lets out ends the drop; the window shows it in the error box.
        QString error;
        try {
            ReceiveDropFiles(*host_, paths);
        } catch (const std::exception& e) {
            error = ErrorMessage(e);
        } catch (...) {
            error = ErrorMessage(std::exception());
        }
        // Posted last, to the same object as the job's other queued calls, so Qt delivers it after
        // them: when DropEnded runs, the document counts are up to date.
        QMetaObject::invokeMethod(
            this, [this, error] { DropEnded(error); }, Qt::QueuedConnection);
    });
}

void RunController::DropEnded(const QString& error)
{
    // The worker has nothing left to do but return, so the wait is brief. It is needed because
    // assigning a new thread to a joinable worker_ would end the program.
    worker_.join();
    counter_.reset();
    TakeLog(); // every line of the drop, before anything else is said
    if (!error.isEmpty())
        Q_EMIT dropFailed(error);
    if (!waitingDrops_.isEmpty() && !stopRequested_) {
        StartNextDrop();
        return;
    }
    EndRun();
}

void RunController::EndRun()
{
    if (stopRequested_) {
        log_.Add(droppedByStop_ > 0 ? kStoppedLine
                         + QStringLiteral("待っていたドロップ %1 件は処理していません。").arg(droppedByStop_)
                                    : kStoppedLine);
        log_.Add(QStringLiteral(" "));
    }
    // The time is fixed before running_ falls, so StatusText already gives the finished sum to a
    // receiver of runEnded.
    run_.took = run_.clock.elapsed();
    running_ = false;
    Q_EMIT runEnded();
    // Cleared after the signal, so that a directly connected receiver can still ask
    // ClosingAfterRun.
    closing_ = false;
}

void RunController::RequestStop(bool closing)
{
    if (!running_)
        return;
    if (closing)
        closing_ = true;
    // A repeated request passes over this block, so the number of dropped drops is not overwritten
    // with 0, though it can still set closing_ above. That number must be read before the list is
    // cleared.
    if (!stopRequested_) {
        stopRequested_ = true;
        stopFlag_ = true;
        droppedByStop_ = int(waitingDrops_.size());
        waitingDrops_.clear();
        if (counter_)
            counter_->cancel = true;
        Probe().CancelPending();
    }
    Q_EMIT progressed();
}

void RunController::ForgetLastRun()
{
    if (running_)
        return;
    run_ = RunProgress();
    Q_EMIT progressed();
}

void RunController::TakeLog()
{
    queuedLog_.TakeInto(log_);
}

void RunController::PostDocumentStarted(const QString& fileName)
{
    QMetaObject::invokeMethod(
        this,
        [this, fileName] {
            TakeLog(); // the document's lines before it stand in the log first
            ++run_.documentsInDrop;
            run_.currentDocument = fileName;
            run_.currentSheet.clear();
            Q_EMIT progressed();
        },
        Qt::QueuedConnection);
}

void RunController::PostDocumentFinished()
{
    QMetaObject::invokeMethod(
        this, [this] { ++run_.documentsDoneInDrop; }, Qt::QueuedConnection);
}

int RunController::DocumentsInDropKnown() const
{
    return running_ && counter_ ? counter_->total.load() : -1;
}

void RunController::PostSheetPageStarted(const QString& fileName)
{
    QMetaObject::invokeMethod(
        this, [this, fileName] { run_.currentSheet = fileName; }, Qt::QueuedConnection);
}

QString RunController::StatusText() const
{
    return running_ ? RunningStatus() : Summary();
}

QString RunController::RunningStatus() const
{
    if (stopRequested_)
        return closing_ ? QStringLiteral("閉じるために中止しています…（いまの議案を書き終えるまで）")
                        : QStringLiteral("中止しています…（いまの議案を書き終えるまで）");
    QString text;
    if (run_.currentDocument.isEmpty()) {
        text = QStringLiteral("議案を探しています…");
    } else {
        const int total = counter_ ? counter_->total.load() : -1;
        // An uncounted total is -1 and fails this test, as does a count smaller than the documents
        // already started. The third document reads 議案 3 / 5 when the total is 5, and 議案 3 件目 when
        // it is -1.
        const QString which = total >= run_.documentsInDrop
            ? QStringLiteral("議案 %1 / %2").arg(run_.documentsInDrop).arg(total)
            : QStringLiteral("議案 %1 件目").arg(run_.documentsInDrop);
        const QFileInfo document(run_.currentDocument);
        const QString name = document.dir().dirName() + u'/' + document.fileName();
        text = run_.currentSheet.isEmpty()
            ? QStringLiteral("%1 を整形中（%2）").arg(which, name)
            : QStringLiteral("%1 のシートを確認中（%2）").arg(which, QFileInfo(run_.currentSheet).fileName());
    }
    const ProbeCounts probes = probe_ ? probe_->Counts() : ProbeCounts{};
    const int asked = probes.asked - run_.probesAskedBefore;
    if (asked > 0)
        text += QStringLiteral("　外部リンク 応答 %1 / %2")
                    .arg(probes.answered - run_.probesAnsweredBefore)
                    .arg(asked);
    if (!waitingDrops_.isEmpty())
        text += QStringLiteral("　待機中のドロップ %1 件").arg(waitingDrops_.size());
    return text;
}

QString RunController::Summary() const
{
    // The clock is invalid before the first run and after ForgetLastRun, when there is nothing to
    // sum up.
    if (!run_.clock.isValid())
        return QString();
    // The run's lines tell what it did (a document checked only is not "not rewritten" here: it
    // was never to be rewritten).
    RunTotals totals;
    for (qsizetype i = run_.firstLogLine; i < log_.lines().size(); ++i)
        totals.Count(log_.lines()[i]);
    QStringList documents;
    // The formatting part is left out for a run of checks alone. With 3 checks started, 2
    // completed and nothing formatted or refused, the list holds the single entry チェック 2 件・チェックできず
    // 1 件.
    if (totals.checksStarted == 0 || totals.documentsFormatted + totals.rewritesRefused > 0)
        documents.append(QStringLiteral("整形 %1 件・書き換えなし %2 件")
                             .arg(totals.documentsFormatted)
                             .arg(totals.rewritesRefused));
    if (totals.checksStarted > 0)
        documents.append(totals.documentsChecked < totals.checksStarted
                             ? QStringLiteral("チェック %1 件・チェックできず %2 件")
                                   .arg(totals.documentsChecked)
                                   .arg(totals.checksStarted - totals.documentsChecked)
                             : QStringLiteral("チェック %1 件").arg(totals.documentsChecked));
    const double seconds = double(run_.took >= 0 ? run_.took : run_.clock.elapsed()) / 1000.0;
    const QString cautions
        = totals.cautions > 0 ? QStringLiteral("・注意 %1 件").arg(totals.cautions) : QString();
    QString summary
        = QStringLiteral("%1：%2・リンク確認 %3 件・問題 %4 件（赤の行）%5・%6 秒")
              .arg(stopRequested_ ? QStringLiteral("中止") : QStringLiteral("完了"), documents.join(u'・'))
              .arg(linksChecked_.load())
              .arg(totals.problems)
              .arg(cautions)
              .arg(seconds, 0, 'f', 1);
    if (totals.linksFixed > 0)
        summary += QStringLiteral("・リンク修正 %1 件").arg(totals.linksFixed);
    if (totals.linksFixable > 0)
        summary += QStringLiteral("・修正できるリンク %1 件").arg(totals.linksFixable);
    // Documents whose workbook sheets went unchecked, each with a note in the log.
    if (const int unchecked = workbooksUnchecked_.load(); unchecked > 0)
        summary += QStringLiteral("・ワークブック未確認 %1 件").arg(unchecked);
    return summary;
}

} // namespace tarvelo::app
