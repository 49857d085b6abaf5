// The headless command: tarvelo-cli [--ini FILE] [--json] PATH...
//
// The PATHs are handled as one drop of those items onto the window, by the same intake,
// formatting job and checks. Every line the jobs append to the run log is printed once it is
// final, that is once the next line is appended or the run ends, since only then is it known
// whether the line was marked as an error.

#include "cli/CliRunner.h"

#include "files/IniFile.h"
#include "intake/DropIntake.h"
#include "job/BillJob.h"
#include "job/RunLog.h"
#include "job/Settings.h"
#include "text/Errors.h"
#include "web/StandardProbe.h"
#include "web/WebProbe.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <ostream>

namespace tarvelo {

namespace {

constexpr const char* kUsage = "usage: tarvelo-cli [--ini FILE] [--json] PATH...";

struct UsageError {
    QString message;
};

struct CliOptions {
    bool iniGiven = false;
    QString iniFile;
    bool json = false;
    QStringList paths;
};

// Made absolute against currentDir without looking at the file system, so links stay as
// given: only "." segments, doubled and trailing separators go.
QString AbsolutePath(const QString& currentDir, const QString& path)
{
    const QString joined = QDir::isAbsolutePath(path) ? path : currentDir + u'/' + path;
    const QString slashed = QDir::fromNativeSeparators(joined);
    const bool rooted = slashed.startsWith(u'/');
    QStringList kept;
    for (const QString& segment : slashed.split(u'/', Qt::SkipEmptyParts)) {
        if (segment != u".")
            kept.append(segment);
    }
    QString result = (rooted ? QStringLiteral("/") : QString()) + kept.join(u'/');
    if (result.isEmpty())
        result = QStringLiteral("/");
    return QDir::toNativeSeparators(result);
}

CliOptions ParseArguments(const QStringList& args, const QString& currentDir)
{
    CliOptions options;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!optionsEnded && arg == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == u"--json") {
            options.json = true;
        } else if (!optionsEnded && arg == u"--ini") {
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("--ini needs a FILE")};
            options.iniGiven = true;
            options.iniFile = args[++i];
        } else if (!optionsEnded && arg.startsWith(u'-') && arg.size() > 1) {
            throw UsageError{QStringLiteral("unknown option ") + arg};
        } else if (arg.isEmpty()) {
            // A drop never holds an empty path; taken as the current folder it would walk it.
            throw UsageError{QStringLiteral("an empty PATH")};
        } else {
            options.paths.append(AbsolutePath(currentDir, arg));
        }
    }
    if (options.paths.isEmpty())
        throw UsageError{QStringLiteral("no PATH given")};
    if (options.iniGiven) {
        const QFileInfo ini(AbsolutePath(currentDir, options.iniFile));
        if (options.iniFile.isEmpty() || !ini.exists() || ini.isDir())
            throw UsageError{QStringLiteral("settings file not found: ") + options.iniFile};
        options.iniFile = ini.filePath();
    }
    return options;
}

// Control characters would break the one-line-per-line output or reach the terminal as
// commands; a plain line shows them as the replacement character instead.
QString PrintableLine(const QString& text)
{
    QString printable = text;
    for (QChar& c : printable) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || (u >= 0x7f && u <= 0x9f))
            c = QChar(0xfffd);
    }
    return printable;
}

void AppendJsonString(std::string& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text.toStdString()) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Prints the log's lines as they become final and remembers whether any was an error.
class LogPrinter {
public:
    // flushEachLine: for a terminal, where someone watches the lines come; into a pipe or file
    // the lines are flushed when the job is about to wait on the web, and at the end.
    LogPrinter(const RunLogModel& log, std::ostream& out, bool json, bool colour, bool flushEachLine)
        : log_(log)
        , out_(out)
        , json_(json)
        , colour_(colour)
        , flushEachLine_(flushEachLine)
    {
    }
    void Flush() { out_.flush(); }

    // All lines but the last: a later mark can only touch the last line.
    void PrintFinal() { PrintUpTo(log_.lineCount() - 1); }
    void PrintAll() { PrintUpTo(log_.lineCount()); }
    bool anyError() const { return anyError_; }

private:
    void PrintUpTo(int end)
    {
        if (printed_ >= end)
            return;
        for (; printed_ < end; ++printed_)
            Print(log_.lines()[printed_]);
        if (flushEachLine_)
            out_.flush();
    }

    void Print(const RunLogModel::Line& line)
    {
        anyError_ = anyError_ || line.error;
        std::string text;
        if (json_) {
            text = "{\"text\": ";
            AppendJsonString(text, line.text);
            text += line.error ? ", \"error\": true}" : ", \"error\": false}";
        } else if (line.error && colour_) {
            text = "\x1b[31m" + PrintableLine(line.text).toStdString() + "\x1b[0m";
        } else {
            text = PrintableLine(line.text).toStdString();
        }
        text += '\n';
        out_ << text;
    }

    const RunLogModel& log_;
    std::ostream& out_;
    const bool json_;
    const bool colour_;
    const bool flushEachLine_;
    int printed_ = 0;
    bool anyError_ = false;
};

class CliHost : public JobHost {
public:
    CliHost(SettingsValues settings, WebProbe& probe) : settings_(std::move(settings)), probe_(probe) {}

    QString SettingText(Setting setting) const override { return settings_.text(setting); }
    RunLog& Log() override { return log_; }
    // No window messages here; what is printed so far goes out before the job waits on the web.
    void ProcessMessages() override
    {
        if (beforeWait)
            beforeWait();
    }
    WebProbe& Probe() override { return probe_; }

    RunLogModel& log() { return log_; }
    std::function<void()> beforeWait;

private:
    SettingsValues settings_;
    RunLogModel log_;
    WebProbe& probe_;
};

} // namespace

int RunCli(const QStringList& args, const CliEnvironment& env)
{
    std::ostream& out = *env.out;
    std::ostream& err = *env.err;

    CliOptions options;
    try {
        options = ParseArguments(args, env.currentDir);
    } catch (const UsageError& usage) {
        err << "tarvelo-cli: " << usage.message.toStdString() << " (" << kUsage << ")\n";
        return 2;
    }

    const QString iniFile
        = options.iniGiven ? options.iniFile : QDir(env.executableDir).filePath(QStringLiteral("set.ini"));
    // A missing default file gives the defaults: every key falls back to its own.
    SettingsValues settings = SettingsValues::FromIni(IniFile(iniFile));

    std::unique_ptr<WebProbe> ownProbe;
    WebProbe* probe = env.probe;
    if (!probe) {
        ownProbe = std::make_unique<StandardProbe>();
        probe = ownProbe.get();
    }

    CliHost host(std::move(settings), *probe);
    LogPrinter printer(host.log(), out, options.json, env.colour, env.colour);
    host.log().setListener({[&printer](int, int) { printer.PrintFinal(); }, {}});
    host.beforeWait = [&printer] { printer.Flush(); };

    try {
        ReceiveDropFiles(host, options.paths);
    } catch (const std::exception& e) {
        printer.PrintAll();
        printer.Flush();
        err << ErrorBoxText(ErrorMessage(e)).toStdString() << '\n';
        return 1;
    }
    printer.PrintAll();
    printer.Flush();
    return printer.anyError() ? 1 : 0;
}

} // namespace tarvelo
