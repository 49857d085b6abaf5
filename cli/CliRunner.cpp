// The headless command: tarvelo-cli [--ini FILE] [--json] PATH...
//
// The PATHs are handled as one drop of those items onto the window, by the same intake,
// formatting job and checks. Every line the jobs append to the run log is printed once it is
// final, that is once the next line is appended or the run ends, since only then is it known
// whether the line was marked as an error.

#include "cli/CliRunner.h"

#include "files/IniFile.h"
#include "intake/DropIntake.h"
#include "files/PathUtils.h"
#include "files/SystemErrors.h"
#include "files/WholeFile.h"
#include "job/BillJob.h"
#include "job/RunLog.h"
#include "job/Settings.h"
#include "text/Errors.h"
#include "web/StandardProbe.h"
#include "web/WebProbe.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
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
        if (options.iniFile.isEmpty())
            throw UsageError{QStringLiteral("settings file not found: ")};
        options.iniFile = AbsolutePath(currentDir, options.iniFile);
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

// Prints the log's lines as they become final and remembers whether any was an error. Every
// line goes out at once, to a terminal, a pipe or a file alike, so that a run that is killed
// has printed all it did. Output that can no longer be written (the reader of a pipe is gone)
// is remembered, so that the run can end after the current document.
class LogPrinter {
public:
    LogPrinter(const RunLogModel& log, std::ostream& out, bool json, bool colour)
        : log_(log)
        , out_(out)
        , json_(json)
        , colour_(colour)
    {
    }
    void Flush()
    {
        out_.flush();
        outputLost_ = outputLost_ || out_.fail();
    }

    // All lines but the last: a later mark can only touch the last line.
    void PrintFinal() { PrintUpTo(log_.lineCount() - 1); }
    void PrintAll() { PrintUpTo(log_.lineCount()); }
    bool anyError() const { return anyError_; }
    bool outputLost() const { return outputLost_; }

private:
    void PrintUpTo(int end)
    {
        if (printed_ >= end)
            return;
        for (; printed_ < end; ++printed_)
            Print(log_.lines()[printed_]);
        Flush();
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
    int printed_ = 0;
    bool anyError_ = false;
    bool outputLost_ = false;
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
    bool StopRequested() const override { return stopRequested && stopRequested(); }

    RunLogModel& log() { return log_; }
    std::function<void()> beforeWait;
    std::function<bool()> stopRequested;

private:
    SettingsValues settings_;
    RunLogModel log_;
    WebProbe& probe_;
};

// Why a settings file given with --ini cannot be used, in the user's words.
QString SettingsFileError(const QString& iniFile, int error)
{
    QString reason;
    if (error == kNotRegularFile)
        reason = QStringLiteral("通常のファイルではありません");
    else if (error == kFileTooLarge)
        reason = QStringLiteral("ファイルのサイズが大きすぎます（1 MiB まで）");
    else
        reason = SystemErrorDescription(error);
    return QStringLiteral("設定ファイル %1 を読み込めません。%2").arg(FullDisplayPath(iniFile), reason);
}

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
    // Read once for the whole run. A missing default file gives the defaults: every key falls
    // back to its own. A file given with --ini must be there and readable: formatting with the
    // defaults instead would rewrite every document wrongly.
    IniFile ini(iniFile);
    int iniError = 0;
    const bool iniLoaded = ini.Load(iniError);
    if (options.iniGiven && (!iniLoaded || !FileExists(iniFile))) {
        err << "tarvelo-cli: " << SettingsFileError(iniFile, iniLoaded ? ENOENT : iniError).toStdString() << '\n';
        return 2;
    }
    SettingsValues settings = SettingsValues::FromIni(ini);

    std::unique_ptr<WebProbe> ownProbe;
    WebProbe* probe = env.probe;
    if (!probe) {
        ownProbe = std::make_unique<StandardProbe>();
        probe = ownProbe.get();
    }

    CliHost host(std::move(settings), *probe);
    LogPrinter printer(host.log(), out, options.json, env.colour);
    // A line is final once the next one comes or once it is marked (only the last line can be).
    host.log().setListener({[&printer](int, int) { printer.PrintFinal(); }, [&printer](int) { printer.PrintAll(); }, {}});
    host.beforeWait = [&printer] { printer.PrintAll(); };
    host.stopRequested = [&printer] { return printer.outputLost(); };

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
    if (printer.outputLost())
        return kOutputLostStatus;
    return printer.anyError() ? 1 : 0;
}

} // namespace tarvelo
