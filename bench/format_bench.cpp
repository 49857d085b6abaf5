// Benchmark of the whole job: the real headless command (with --json) against what the same bytes
// cost at the least, side by side in one run, medians of several runs.
//
// It writes a document in code page 932, then for each run times, each in a child process on a
// fresh copy of the document, `cp` of the bytes, the durable floor (what a safe rewrite in place
// cannot do without: copy to a temporary file beside the document, flush it to the disk, rename it
// over the document, flush the folder) and `tarvelo-cli`; it reports wall time and the job's peak
// resident memory. Goals: the job within 1.5 times the durable floor, peak memory no larger than
// the document. The document is one of:
//   - a bill as the word processor exports it (the default): CR LF lines of 62 bytes on average,
//     Japanese text on most, rule tags over two lines, tables with cell spacings, images in the
//     temporary folder, a local link on one line in ten, a quarter of them broken;
//   - --links N: N lines that each hold one local link to one of a few files, some missing;
//   - --broken N: N lines that each hold a local link to a file of its own that is missing, so
//     that the log has a red line for each (a million of them make a document of about 43 MB);
//   - --long-link MB: one line holding one missing local link of MB MiB.
// With --broken and --long-link the goal is the memory of the log: under 100 MB for the million
// broken links, and under 5 times the longest line plus 16 MiB in general. --quiet passes --quiet
// to the command (only the problems are printed).
// With --sheets N the job walks a workbook of N sheet pages that a short document links to; the
// reference is then `cat` of the pages to /dev/null (goal: the job within 2 times that).
//
//   tarvelo-format-bench [--cli PATH] [--mb N | --links N | --broken N | --long-link MB] [--quiet]
//                        [--runs N] [--sheets N] [--keep]

#include "text/CodePage.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    std::string cli = TARVELO_CLI_BINARY;
    int megabytes = 40;
    int links = 0; // a document of this many link lines instead of word-processor HTML
    int broken = 0;   // ... or of this many lines with a missing link each
    int longLink = 0; // ... or of one line with a missing link of this many MiB
    bool quiet = false;
    int runs = 7;
    int sheets = 0; // sheet pages of a linked workbook; 0: the document alone
    bool keep = false;
};

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "format-bench: %s\n", message.c_str());
    std::exit(2);
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--cli")
            options.cli = value();
        else if (arg == "--mb")
            options.megabytes = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--links")
            options.links = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--broken")
            options.broken = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--long-link")
            options.longLink = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "--runs")
            options.runs = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--sheets")
            options.sheets = std::max(0, std::atoi(value().c_str()));
        else if (arg == "--keep")
            options.keep = true;
        else
            Fail("unknown argument " + arg
                 + " (--cli PATH, --mb N, --links N, --broken N, --long-link MB, --quiet, --runs N, --sheets "
                   "N, "
                   "--keep)");
    }
    return options;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail("cannot write " + path.toStdString());
}

// One section of a bill as the word processor exports it: 20 lines, Japanese text on most of them,
// a rule tag over two lines, a table with a cell spacing, an image in the word processor's
// temporary folder and two local links. Every other section's second link is broken, so a quarter
// of the links are, each to one of a few missing files. n varies the text from section to section.
QString DocumentBlock(int n)
{
    const QString num = QString::number(n);
    QString s;
    s += QStringLiteral("<p class=MsoNormal align=center style='text-align:center'>議案第") + num
        + QStringLiteral("号</p>\r\n");
    s += QStringLiteral("<p class=MsoNormal>　令和５年度○○市一般会計補正予算（第") + num
        + QStringLiteral("号）</p>\r\n");
    s += QStringLiteral("<p class=MsoNormal>　歳入歳出予算の総額に歳入歳出それぞれ１２３千円を追加する。</p>\r\n");
    s += QStringLiteral("<p class=MsoNormal>　歳入歳出予算の款項の区分の金額は、別表のとおりとする。</p>\r\n");
    s += QStringLiteral("<hr size=2 width=\"100%\" style='width:1311.0pt' noshade\r\nalign=center>\r\n");
    s += QStringLiteral("<table class=MsoTableGrid border=0 cellspacing=3 cellpadding=0 width=1748>\r\n");
    s += QStringLiteral(" <tr><td width=874><p class=MsoNormal>第１款　土木費</p></td>\r\n");
    s += QStringLiteral(" <td width=874><p class=MsoNormal align=right>") + QString::number(1000 + n % 9000)
        + QStringLiteral("千円</p></td></tr>\r\n");
    s += QStringLiteral(" <tr><td width=874><p class=MsoNormal>第２項　道路橋りょう費</p></td>\r\n");
    s += QStringLiteral(" <td width=874><p class=MsoNormal align=right>５６７千円</p></td></tr>\r\n");
    s += QStringLiteral("</table>\r\n");
    s += QStringLiteral("<p class=MsoNormal>（説明）市道○○線の改良工事によるものである。</p>\r\n");
    s += QStringLiteral("<p class=MsoNormal><a href=\"shiryou/setsumei.htm\">説明資料</a>を参照</p>\r\n");
    s += QStringLiteral("<p class=MsoNormal><img width=320 height=80\r\n");
    s += QStringLiteral("src=\"../../AppData/Roaming/Microsoft/Word/gian.files/image001.png\"></p>\r\n");
    s += QStringLiteral("<p class=MsoNormal>　工事区間の延長は１２０メートルである。</p>\r\n");
    if (n % 2 == 0)
        s += QStringLiteral("<p class=MsoNormal><a href=\"yosan/bench.htm\">予算書</a>の") + num
            + QStringLiteral("頁</p>\r\n");
    else
        s += QStringLiteral("<p class=MsoNormal><a href=\"shiryou/kyu%1.htm\">旧資料</a></p>\r\n")
                 .arg(n % 40);
    s += QStringLiteral("<p class=MsoNormal>　議会の議決を求める。</p>\r\n");
    s += QStringLiteral("<p class=MsoNormal><span lang=EN-US>&nbsp;</span></p>\r\n");
    return s;
}

// As the workbook check names the pages: sheet001.htm to sheet099.htm, then sheet0100.htm, ...
QString SheetName(int number)
{
    return QString::asprintf("sheet0%02d.htm", number);
}

QString SheetPage(int number, int sheets)
{
    QString s = QStringLiteral(
        "<html>\r\n<head>\r\n<meta http-equiv=Content-Type content=\"text/html; charset=shift_jis\">\r\n"
        "<link id=Main-File rel=Main-File href=\"../bench.htm\">\r\n</head>\r\n<body>\r\n"
        "<table border=0 cellpadding=0 cellspacing=0 width=576>\r\n");
    s += QStringLiteral(" <tr><td>様式</td><td>[様式 ") + QString::number(number % 90 + 10)
        + QStringLiteral("]</td></tr>\r\n");
    for (int row = 0; row < 40; ++row)
        s += QStringLiteral(" <tr height=18><td class=xl71>土木費</td><td class=xl72>123,456</td></tr>\r\n");
    s += QStringLiteral(" <tr><td><a href=\"") + SheetName(number % sheets + 1)
        + QStringLiteral(
             "\">次へ</a></td></tr>\r\n <tr><td><a href=\"../../gian.htm\">議案へ</a></td></tr>\r\n"
             "</table>\r\n</body>\r\n</html>\r\n");
    return s;
}

// Lays out the bill folder; returns the path of the pristine document kept beside it.
QString MakeFixture(const QString& root, const Options& options)
{
    const QString bill = root + QStringLiteral("/bill");
    WriteFile(bill + QStringLiteral("/shiryou/setsumei.htm"), "<html></html>\r\n");
    WriteFile(bill + QStringLiteral("/shiryou/zu.htm"), "<html></html>\r\n");
    WriteFile(bill + QStringLiteral("/gian.files/image001.png"), "png");
    WriteFile(bill + QStringLiteral("/yosan/bench.htm"), "<html></html>\r\n");
    for (int i = 1; i <= options.sheets; ++i)
        WriteFile(bill + QStringLiteral("/yosan/bench.files/") + SheetName(i),
                  tarvelo::TextToAnsi(SheetPage(i, options.sheets)));
    WriteFile(root + QStringLiteral("/set.ini"),
              "[line]\r\nwidth=1748\r\nlength=525\r\nsize=1\r\ncolor=#A0A0A0\r\nsearch=<hr\r\n"
              "[space]\r\nspacing=5\r\n[dir]\r\nyosan=yosan\r\nkessan=kessan\r\n");

    QByteArray document;
    document += tarvelo::TextToAnsi(
        QStringLiteral("<html>\r\n<head>\r\n<meta http-equiv=Content-Type content=\"text/html; "
                       "charset=shift_jis\">\r\n<title>議案</title>\r\n</head>\r\n<body lang=JA>\r\n"
                       "<div class=WordSection1>\r\n"));
    if (options.sheets > 0) {
        // The walk alone: a short bill whose one link leads into the workbook.
        document += tarvelo::TextToAnsi(
            QStringLiteral("<p class=MsoNormal><a href=\"yosan/bench.htm\">予算書</a></p>\r\n"));
    } else if (options.broken > 0) {
        const QByteArray label = tarvelo::TextToAnsi(QStringLiteral("資料"));
        document.reserve(qsizetype(options.broken) * 44);
        for (int n = 0; n < options.broken; ++n)
            document += "<p><a href=\"nai/p" + QByteArray::number(n).rightJustified(7, '0') + ".htm\">"
                + label + "</a></p>\r\n";
    } else if (options.longLink > 0) {
        document += "<p><a href=\"nai/" + QByteArray(qsizetype(options.longLink) * 1024 * 1024, 'a')
            + ".htm\">x</a></p>\r\n";
    } else if (options.links > 0) {
        const char* const targets[] = {"shiryou/setsumei.htm", "shiryou/zu.htm#p1", "yosan/bench.htm",
                                       "shiryou/nai.htm", "gian.files/image001.png"};
        for (int n = 0; n < options.links; ++n)
            document
                += tarvelo::TextToAnsi(QStringLiteral("<p class=MsoNormal><a href=\"%1\">資料%2</a></p>\r\n")
                                           .arg(QLatin1String(targets[n % 5]))
                                           .arg(n));
    } else {
        const qsizetype target = qsizetype(options.megabytes) * 1024 * 1024;
        document.reserve(target + 64 * 1024);
        for (int n = 1; document.size() < target; ++n)
            document += tarvelo::TextToAnsi(DocumentBlock(n));
    }
    document += "</div>\r\n</body>\r\n</html>\r\n";
    const QString original = root + QStringLiteral("/original.htm");
    WriteFile(original, document);
    return original;
}

// Runs body in a child process (stdout to /dev/null) and measures it from fork to exit.
template <typename Body>
Measure RunInChild(const Body& body)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        Fail("fork failed");
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, STDOUT_FILENO);
        body();
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        Fail("wait4 failed");
    Measure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakKiB = usage.ru_maxrss;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

Measure RunChild(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return RunInChild([&] { execv(args[0], args.data()); });
}

// The least that a safe rewrite in place costs: the bytes copied to a temporary file beside the
// document, flushed to the disk, renamed over the document, and the folder flushed. Run in a child
// process; exits 0 on success.
[[noreturn]] void DurableRewrite(const std::string& path)
{
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string temp = folder + "/.floor.tmp";
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (in < 0 || out < 0)
        _exit(3);
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0)
            _exit(4);
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out, buffer.data() + done, size_t(got - done));
            if (put <= 0)
                _exit(5);
            done += put;
        }
    }
    close(in);
    if (fsync(out) != 0 || close(out) != 0 || rename(temp.c_str(), path.c_str()) != 0)
        _exit(6);
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0)
        _exit(7);
    _exit(0);
}

void CopyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        Fail("cannot copy " + from.toStdString());
}

qint64 FolderSize(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// This process's resident memory now, from /proc/self/statm; -1 when unknown.
long ResidentKiB()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A fresh copy of the pristine document in place, on the disk before anything is timed, so that
// every timed run starts from the same state.
void ResetDocument(const QString& original, const QString& gian)
{
    CopyFile(original, gian);
    sync();
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    if (access(options.cli.c_str(), X_OK) != 0)
        Fail("no headless command at " + options.cli);

    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/tarvelo-bench.XXXXXX"));
    if (!tmp.isValid())
        Fail("cannot create a temporary folder");
    tmp.setAutoRemove(!options.keep);
    const QString root = tmp.path();
    const QString original = MakeFixture(root, options);
    const QString gian = root + QStringLiteral("/bill/gian.htm");
    const QString copy = root + QStringLiteral("/copy.htm");
    const QString sheetFolder = root + QStringLiteral("/bill/yosan/bench.files");
    const bool walk = options.sheets > 0;

    // A child's peak resident memory counts what it shares with this process when it is forked,
    // so the document is not kept here.
    qint64 documentSize = 0, documentLines = 0, documentLinks = 0, longestLine = 0;
    {
        QFile originalFile(original);
        if (!originalFile.open(QIODevice::ReadOnly))
            Fail("cannot read the document back");
        const QByteArray bytes = originalFile.readAll();
        documentSize = bytes.size();
        documentLines = bytes.count('\n');
        for (qsizetype at = 0; at < bytes.size();) {
            qsizetype end = bytes.indexOf('\n', at);
            end = end < 0 ? bytes.size() : end + 1;
            longestLine = std::max<qint64>(longestLine, end - at);
            at = end;
        }
        documentLinks = bytes.count("href=\"");
    }
    const long documentKiB = long(documentSize / 1024);
    // What the job must at least read: the document, and with a workbook its sheet pages too.
    const long bytesKiB = walk ? long(FolderSize(sheetFolder) / 1024) + documentKiB : documentKiB;

    std::printf("document: %.1f MiB, %lld lines, %lld links (%s)\n", double(documentSize) / (1024 * 1024),
                documentLines + 0LL, documentLinks + 0LL, qPrintable(original));
    if (walk)
        std::printf("workbook: %d sheet pages, %.1f MiB; reference: cat of the pages to /dev/null\n",
                    options.sheets, double(FolderSize(sheetFolder)) / (1024 * 1024));

    std::printf("the benchmark's own resident memory, which a forked child's peak includes: %.1f MiB\n",
                double(ResidentKiB()) / 1024);

    std::vector<std::string> catArgs = {"/bin/cat"};
    for (int i = 1; i <= options.sheets; ++i)
        catArgs.push_back((sheetFolder + u'/' + SheetName(i)).toStdString());
    std::vector<std::string> jobArgs
        = {options.cli, "--json", "--ini", (root + QStringLiteral("/set.ini")).toStdString(),
           gian.toStdString()};
    if (options.quiet)
        jobArgs.insert(jobArgs.begin() + 1, "--quiet");

    if (walk)
        std::printf("%-4s %10s %10s %8s %14s\n", "run", "cat s", "job s", "job/cat", "job peak MiB");
    else
        std::printf("%-4s %8s %8s %8s %9s %14s\n", "run", "cp s", "floor s", "job s", "job/floor",
                    "job peak MiB");

    std::vector<double> cpTimes, floorTimes, catTimes, jobTimes;
    long peakKiB = 0;
    for (int run = 1; run <= options.runs; ++run) {
        Measure job;
        if (walk) {
            const Measure cat = RunChild(catArgs);
            ResetDocument(original, gian);
            job = RunChild(jobArgs);
            if (cat.status != 0)
                Fail("cat failed");
            catTimes.push_back(cat.seconds);
            std::printf("%-4d %10.3f %10.3f %8.2f %14.1f\n", run, cat.seconds, job.seconds,
                        job.seconds / cat.seconds, double(job.peakKiB) / 1024);
        } else {
            QFile::remove(copy);
            const Measure cp = RunChild({"/bin/cp", original.toStdString(), copy.toStdString()});
            ResetDocument(original, gian);
            const std::string gianPath = gian.toStdString();
            const Measure floor = RunInChild([&] { DurableRewrite(gianPath); });
            ResetDocument(original, gian);
            job = RunChild(jobArgs);
            if (cp.status != 0 || floor.status != 0)
                Fail("cp or the durable rewrite failed");
            cpTimes.push_back(cp.seconds);
            floorTimes.push_back(floor.seconds);
            std::printf("%-4d %8.3f %8.3f %8.3f %9.2f %14.1f\n", run, cp.seconds, floor.seconds, job.seconds,
                        job.seconds / floor.seconds, double(job.peakKiB) / 1024);
        }
        if (job.status != 0 && job.status != 1)
            Fail("the job failed (" + std::to_string(job.status) + ")");
        jobTimes.push_back(job.seconds);
        peakKiB = std::max(peakKiB, job.peakKiB);
    }

    if (walk) {
        const double ratio = Median(jobTimes) / Median(catTimes);
        std::printf("median: cat %.3f s, job %.3f s, ratio %.2f (goal <= 2.00) %s\n", Median(catTimes),
                    Median(jobTimes), ratio, ratio <= 2.0 ? "met" : "NOT met");
    } else {
        const double ratio = Median(jobTimes) / Median(floorTimes);
        std::printf("median: cp %.3f s, durable floor %.3f s, job %.3f s, job/floor %.2f (goal <= 1.50) %s\n",
                    Median(cpTimes), Median(floorTimes), Median(jobTimes), ratio, ratio <= 1.5 ? "met" : "NOT met");
    }
    const double memoryRatio = double(peakKiB) / double(bytesKiB);
    std::printf("peak memory: %.1f MiB, %.2f times the bytes read (%.1f MiB; goal <= 1.00) %s\n",
                double(peakKiB) / 1024, memoryRatio, double(bytesKiB) / 1024, memoryRatio <= 1.0 ? "met" : "NOT met");
    if (options.broken > 0 || options.longLink > 0) {
        // The log's own goal: a million red lines must not fill the memory, and a long line costs
        // a small multiple of its length.
        const double goalMiB
            = options.longLink > 0 ? 5.0 * double(longestLine) / (1024 * 1024) + 16 : 100e6 / (1024 * 1024);
        std::printf(
            "the log's goal: the command's peak %.1f MiB, longest line %.1f MiB; goal < %.1f MiB (%s) %s\n",
            double(peakKiB) / 1024, double(longestLine) / (1024 * 1024), goalMiB,
            options.longLink > 0 ? "5 times the longest line and 16 MiB" : "100 MB",
            double(peakKiB) / 1024 < goalMiB ? "met" : "NOT met");
    }
    if (options.keep)
        std::printf("kept: %s\n", qPrintable(root));
    return 0;
}
