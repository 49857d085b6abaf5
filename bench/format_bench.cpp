// Benchmark of the whole job: the real headless command against `cp` of the same bytes.
//
// It writes a document in code page 932, then, for several runs, times `cp` of the bytes the job
// reads and `tarvelo-cli` on a fresh copy of the document, each as a child process, and reports
// wall time and the child's peak resident memory. Goals: the job within 2 times the time of `cp`,
// peak memory within 4 times the size of the document. The document is one of:
//   - word-processor HTML (the default): paragraphs, rule tags over two lines, tables with cell
//     spacings, temporary-folder image links, local links to a few files that exist; no web links;
//   - --links N: N lines that each hold one local link to one of a few files, some missing.
// With --sheets N the document links to a workbook of N sheet pages, which the job walks; `cp`
// then copies the bill folder with the workbook (cp -r), the same bytes the job reads.
//
//   tarvelo-format-bench [--cli PATH] [--mb N | --links N] [--runs N] [--sheets N] [--keep]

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
    int runs = 5;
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
        else if (arg == "--runs")
            options.runs = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--sheets")
            options.sheets = std::max(0, std::atoi(value().c_str()));
        else if (arg == "--keep")
            options.keep = true;
        else
            Fail("unknown argument " + arg
                 + " (--cli PATH, --mb N, --links N, --runs N, --sheets N, --keep)");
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

// One section of a bill as the word processor saves it; n varies the text from block to block.
QString DocumentBlock(int n)
{
    const QString num = QString::number(n);
    QString s;
    s += QStringLiteral("<p class=MsoNormal align=center style='text-align:center'><span "
                        "style='font-size:14.0pt'>議案第")
        + num + QStringLiteral("号</span></p>\r\n");
    s += QStringLiteral("<p class=MsoNormal>　令和５年度○○市一般会計補正予算（第") + num
        + QStringLiteral("号）は、次に定めるところによる。歳入歳出予算の総額に歳入歳出それぞれ１２３，４５６"
                         "千円を追加する。</p>\r\n");
    s += QStringLiteral("<hr size=2 width=\"100%\" style='width:1311.0pt' noshade\r\nalign=center>\r\n");
    s += QStringLiteral("<table class=MsoTableGrid border=0 cellspacing=3 cellpadding=0 width=1748\r\n");
    s += QStringLiteral(" style='width:1311.0pt;border-collapse:collapse;border:none'>\r\n");
    for (int row = 0; row < 4; ++row) {
        s += QStringLiteral(" <tr style='height:") + QString::number(18 + row) + QStringLiteral(".0pt'>\r\n");
        s += QStringLiteral(
            "  <td width=874 valign=top style='width:655.5pt;padding:0mm 5.4pt 0mm 5.4pt'>\r\n");
        s += QStringLiteral("  <p class=MsoNormal><span style='font-family:\"ＭＳ 明朝\"'>第")
            + QString::number(row + 1)
            + QStringLiteral("款　土木費　道路橋りょう費　道路新設改良費</span></p>\r\n");
        s += QStringLiteral("  </td>\r\n");
        s += QStringLiteral(
            "  <td width=874 valign=top style='width:655.5pt;padding:0mm 5.4pt 0mm 5.4pt'>\r\n");
        s += QStringLiteral("  <p class=MsoNormal align=right style='text-align:right'>")
            + QString::number(1000 * n + row) + QStringLiteral(",456</p>\r\n");
        s += QStringLiteral("  </td>\r\n </tr>\r\n");
    }
    s += QStringLiteral("</table>\r\n");
    s += QStringLiteral("<table class=MsoNormalTable border=0 cellspacing=0 cellpadding=0 "
                        "style='border-collapse:collapse'>\r\n");
    s += QStringLiteral(
        " <tr><td><p class=MsoNormal><a href=\"shiryou/setsumei.htm\">説明資料</a></p></td></tr>\r\n");
    s += QStringLiteral("</table>\r\n");
    s += QStringLiteral("<p class=MsoNormal><img width=320 height=80\r\n");
    s += QStringLiteral(
        "src=\"../../AppData/Roaming/Microsoft/Word/gian.files/image001.png\" alt=\"位置図\"></p>\r\n");
    s += QStringLiteral("<p class=MsoNormal><a href=\"yosan/bench.htm\">予算書</a>　<a "
                        "href=\"shiryou/zu.htm\">図</a></p>\r\n");
    s += QStringLiteral("<p class=MsoNormal><a href=\"shiryou/zu.htm#p") + num
        + QStringLiteral("\">区域図</a></p>\r\n");
    s += QStringLiteral("<p class=MsoNormal><a href=\"gian.files/image002.png\">拡大図</a></p>\r\n");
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
    if (options.links > 0) {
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

Measure RunChild(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        Fail("fork failed");
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, STDOUT_FILENO);
        execv(args[0], args.data());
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

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    const QString bill = root + QStringLiteral("/bill");
    const QString copyFolder = root + QStringLiteral("/copy");
    const long documentKiB = long(QFileInfo(original).size() / 1024);
    // The bytes the job reads: the document, and with a workbook the whole bill folder.
    const long bytesKiB = options.sheets > 0 ? long(FolderSize(bill) / 1024) : documentKiB;

    std::printf("document: %.1f MiB (%s)%s%s\n", double(documentKiB) / 1024, qPrintable(original),
                options.links ? qPrintable(QStringLiteral(", %1 link lines").arg(options.links)) : "",
                options.sheets ? qPrintable(
                    QStringLiteral(", workbook of %1 sheets (cp -r of the bill folder)").arg(options.sheets))
                               : "");
    std::printf("%-4s %10s %10s %8s %14s\n", "run", "cp s", "job s", "ratio", "job peak MiB");

    std::vector<double> cpTimes, jobTimes, ratios;
    long peakKiB = 0;
    for (int run = 1; run <= options.runs; ++run) {
        CopyFile(original, gian);
        Measure cp;
        if (options.sheets > 0) {
            QDir(copyFolder).removeRecursively();
            cp = RunChild({"/bin/cp", "-r", bill.toStdString(), copyFolder.toStdString()});
        } else {
            QFile::remove(copy);
            cp = RunChild({"/bin/cp", original.toStdString(), copy.toStdString()});
        }
        const Measure job = RunChild(
            {options.cli, "--ini", (root + QStringLiteral("/set.ini")).toStdString(), gian.toStdString()});
        if (cp.status != 0 || (job.status != 0 && job.status != 1))
            Fail("a child failed (cp " + std::to_string(cp.status) + ", job " + std::to_string(job.status)
                 + ")");
        cpTimes.push_back(cp.seconds);
        jobTimes.push_back(job.seconds);
        ratios.push_back(job.seconds / cp.seconds);
        peakKiB = std::max(peakKiB, job.peakKiB);
        std::printf("%-4d %10.3f %10.3f %8.2f %14.1f\n", run, cp.seconds, job.seconds,
                    job.seconds / cp.seconds, double(job.peakKiB) / 1024);
    }

    const double timeRatio = Median(jobTimes) / Median(cpTimes);
    const double memoryRatio = double(peakKiB) / double(bytesKiB);
    std::printf("median: cp %.3f s, job %.3f s, ratio %.2f (goal <= 2.00) %s\n", Median(cpTimes),
                Median(jobTimes), timeRatio, timeRatio <= 2.0 ? "met" : "NOT met");
    std::printf("peak memory: %.1f MiB, %.2f times the bytes read (%.1f MiB; goal <= 4.00) %s\n",
                double(peakKiB) / 1024, memoryRatio, double(bytesKiB) / 1024,
                memoryRatio <= 4.0 ? "met" : "NOT met");
    if (options.keep)
        std::printf("kept: %s\n", qPrintable(root));
    return 0;
}
