// The headless command: tarvelo-cli [OPTION]... PATH... (see kHelp for the options).
//
// The PATHs are handled as one drop of those items onto the window, by the same intake,
// formatting job and checks. Every line the jobs append to the run log goes to the printer once
// it is final, that is once the next line is appended, it is marked, or the run ends, since only
// then is it known whether the line was marked as an error; the log keeps nothing else.
//
// Nothing from a name, a link or an argument reaches a terminal as a control character: the plain
// lines and every message on standard error show them as stand-ins, the JSON lines escape them.

#include "cli/CliRunner.h"

#include "cli/LogPrinter.h"
#include "cli/RunSummary.h"

#include "files/IniFile.h"
#include "files/PathUtils.h"
#include "files/SystemErrors.h"
#include "files/WholeFile.h"
#include "intake/DropIntake.h"
#include "job/BillJob.h"
#include "job/CheckGroups.h"
#include "job/LinkFixSetting.h"
#include "job/RunLog.h"
#include "job/SettingsView.h"
#include "job/ShownText.h"
#include "job/WebSettings.h"
#include "text/Clock.h"
#include "text/Errors.h"
#include "web/StandardProbe.h"
#include "web/WebProbe.h"

#include "TarveloVersion.h"

#include <QDir>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>

namespace tarvelo {

namespace {

constexpr const char* kUsage = "usage: tarvelo-cli [OPTION]... PATH... (tarvelo-cli --help tells more)";

constexpr const char* kHelpHead = R"(usage: tarvelo-cli [OPTION]... PATH...

Formats bill documents ("gian.htm") in place for publishing and checks their links and the
sheet pages of their budget and settlement workbooks. The PATHs are taken as one drop of those
items onto the Tarvelo window: a lone file is formatted whatever its name; among several items
only files named exactly "gian.htm" are; folders are walked recursively.

Options:
  --ini FILE      read the settings from FILE (the format of set.ini)
  --check-only    check the links and workbook sheets only: no document is rewritten
  --fix-links     fix the links whose fix is certain as the documents are rewritten (a name in
                  other letter case, "\" between folders, a link into the clerk's own disk
                  through the document's folder); with --check-only, tell what would be fixed.
                  The same as fix=1 under [links] in the settings file
  --json          print each log line as one JSON object (fields: see the README)
  -q, --quiet     print only the lines of problems and cautions (and the summary)
  --color[=WHEN]  show problems in red and cautions in yellow: auto (the default: only on a
                  terminal, and not when NO_COLOR is set to anything or TERM is "dumb"),
                  always, or never; --color alone is --color=always
  -h, --help      print this help and exit
  --version       print the program's name and version and exit
  --              what follows is a PATH, even when it begins with "-"

Settings come from the --ini FILE, else from the set.ini the window keeps, else the defaults;
the command never writes them. The window keeps set.ini beside this program when that folder
can be written, else (and always for a copy put in by the installer) in the user's settings
folder (~/.config/tarvelo, %APPDATA%\Tarvelo on Windows), where until it has one the set.ini
beside this program gives the starting values. Its section [web]
sets the web links' check: proxy= (empty: no proxy; system: the system's proxy settings;
http://host:port), proxy_bypass= (hosts that go straight to their server) and check_web=0
(web links are not checked; each document says how many were left out). Its section
[checks] turns a group of checks off with 0 (1, the default, leaves it on), as references=0:
)";

constexpr const char* kHelpTail = R"(
The run log goes to standard output in UTF-8, one line per log line; a caution is a line that
begins with "注意：". At the end a summary (documents formatted, not rewritten, links checked,
links fixed when links are fixed, problems, cautions when there are some, time) goes to
standard error.

Exit status:
  0  no problem (cautions do not count)
  1  at least one problem (a line shown in red), or an error that ended the run
  2  a usage error, or settings that cannot be used
)";

// The usage, with one line for each group of checks.
std::string HelpText()
{
    std::string help = kHelpHead;
    for (const CheckGroupDefinition& definition : CheckGroupDefinitions()) {
        char line[160];
        std::snprintf(line, sizeof line, "  %-16s%s\n", definition.key, definition.help);
        help += line;
    }
    return help + kHelpTail;
}

struct UsageError {
    QString message;
};

enum class ColourChoice { Auto, Always, Never };

struct CliOptions {
    bool help = false;
    bool version = false;
    bool iniGiven = false;
    QString iniFile;
    bool json = false;
    bool quiet = false;
    bool checkOnly = false;
    bool fixLinks = false;
    ColourChoice colour = ColourChoice::Auto;
    QStringList paths;
};

ColourChoice ParseColourChoice(const QString& when)
{
    if (when == u"auto")
        return ColourChoice::Auto;
    if (when == u"always")
        return ColourChoice::Always;
    if (when == u"never")
        return ColourChoice::Never;
    throw UsageError{QStringLiteral("--color takes auto, always or never, not '") + when + u'\''};
}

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
        } else if (!optionsEnded && (arg == u"--help" || arg == u"-h")) {
            // Asked for help, nothing else counts.
            options.help = true;
            return options;
        } else if (!optionsEnded && arg == u"--version") {
            options.version = true;
            return options;
        } else if (!optionsEnded && arg == u"--json") {
            options.json = true;
        } else if (!optionsEnded && (arg == u"--quiet" || arg == u"-q")) {
            options.quiet = true;
        } else if (!optionsEnded && arg == u"--check-only") {
            options.checkOnly = true;
        } else if (!optionsEnded && arg == u"--fix-links") {
            options.fixLinks = true;
        } else if (!optionsEnded && arg.startsWith(u"--color=")) {
            options.colour = ParseColourChoice(arg.mid(8));
        } else if (!optionsEnded && arg == u"--color") {
            // WHEN only ever follows "=", so that a PATH after a bare --color stays a PATH.
            options.colour = ColourChoice::Always;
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

class CliHost : public JobHost {
public:
    CliHost(const SettingsValues& settings, bool fixLinks, const CheckGroups& checkGroups,
            const WebSettings& web, RunLog& log, WebProbe& probe, bool checkOnly)
        : settings_(settings)
        , web_(web)
        , log_(log)
        , probe_(probe)
        , checkOnly_(checkOnly)
    {
        settings_.setFixLinks(fixLinks);
        settings_.setCheckGroups(checkGroups);
    }

    const SettingsView& Settings() const override { return settings_; }
    const WebSettings& Web() const override { return web_; }
    RunLog& Log() override { return log_; }
    // What is printed so far goes out before the job waits on the web.
    void BeforeWebWait() override
    {
        if (beforeWait)
            beforeWait();
    }
    WebProbe& Probe() override { return probe_; }
    bool StopRequested() const override { return stopRequested && stopRequested(); }
    bool CheckOnly() const override { return checkOnly_; }
    void LinkChecked() override { ++linksChecked_; }

    int linksChecked() const { return linksChecked_; }
    std::function<void()> beforeWait;
    std::function<bool()> stopRequested;

private:
    SettingsView settings_; // set once: the command's values stand still
    const WebSettings web_;
    RunLog& log_;
    WebProbe& probe_;
    const bool checkOnly_;
    int linksChecked_ = 0;
};

bool UseColour(ColourChoice choice, const CliEnvironment& env)
{
    switch (choice) {
    case ColourChoice::Always:
        return true;
    case ColourChoice::Never:
        return false;
    case ColourChoice::Auto:
        break;
    }
    // NO_COLOR counts when it holds anything; set but empty it does not.
    return env.terminal && env.noColor.isEmpty() && env.term != "dumb";
}

// A message for standard error, with any control character of a name or argument in it shown as
// its stand-in.
std::string ErrorText(const QString& message)
{
    return ShownText(message).toStdString();
}

// Why a settings file given with --ini cannot be used, in the user's words.
QString SettingsFileError(const QString& iniFile, const ReadFailure& failure)
{
    QString reason;
    if (failure.kind == ReadFailure::Kind::NotRegularFile)
        reason = QStringLiteral("通常のファイルではありません");
    else if (failure.kind == ReadFailure::Kind::TooLarge)
        reason = QStringLiteral("ファイルのサイズが大きすぎます（1 MiB まで）");
    else
        reason = SystemErrorDescription(failure.systemError);
    return QStringLiteral("設定ファイル %1 を読み込めません。%2").arg(FullDisplayPath(iniFile), reason);
}

} // namespace

int RunCli(const QStringList& args, const CliEnvironment& env)
{
    std::ostream& out = *env.out;
    std::ostream& err = *env.err;

    const Clock& clock = env.clock ? *env.clock : SystemClock();
    const auto started = clock.Ticks();
    CliOptions options;
    try {
        options = ParseArguments(args, env.currentDir);
    } catch (const UsageError& usage) {
        err << "tarvelo-cli: " << ErrorText(usage.message) << " (" << kUsage << ")\n";
        return 2;
    }
    if (options.help) {
        out << HelpText();
        out.flush();
        return 0;
    }
    if (options.version) {
        out << "tarvelo-cli (Tarvelo) " TARVELO_VERSION "\n";
        out.flush();
        return 0;
    }


    // Without --ini, the file the window reads for the same folders: what it saved.
    const QString iniFile = options.iniGiven ? options.iniFile : ChooseSettingsLocation(env.program).readFile;
    // Read once for the whole run. A missing default file gives the defaults: every key falls
    // back to its own. A file given with --ini must be there and readable: formatting with the
    // defaults instead would rewrite every document wrongly.
    IniFile ini(iniFile);
    const std::optional<ReadFailure> iniFailure = ini.Load();
    if (options.iniGiven && (iniFailure || !FileExists(iniFile))) {
        const ReadFailure missing{ReadFailure::Kind::System, ENOENT};
        err << "tarvelo-cli: " << ErrorText(SettingsFileError(iniFile, iniFailure.value_or(missing))) << '\n';
        return 2;
    }
    SettingsValues settings = SettingsValues::FromIni(ini);
    const bool fixLinks = options.fixLinks || LinkFixFromIni(ini);
    // The web settings are all used by every run that meets a web link: a value that cannot be
    // used stops the run before it starts, rather than probing another way than the user set.
    const WebSettings web = WebSettings::FromIni(ini);
    if (const std::optional<QString> problem = web.Problem()) {
        err << "tarvelo-cli: "
            << ErrorText(QStringLiteral("設定ファイル %1 の [web]：%2").arg(FullDisplayPath(iniFile), *problem))
            << '\n';
        return 2;
    }
    // The same for a group of checks: a run with a switch that says neither on nor off could
    // leave out what the user meant to have checked.
    const CheckGroups checkGroups = CheckGroups::FromIni(ini);
    if (const std::optional<QString> problem = checkGroups.Problem()) {
        err << "tarvelo-cli: "
            << ErrorText(
                   QStringLiteral("設定ファイル %1 の [checks]：%2").arg(FullDisplayPath(iniFile), *problem))
            << '\n';
        return 2;
    }

    std::unique_ptr<WebProbe> ownProbe;
    WebProbe* probe = env.probe;
    if (!probe) {
        ownProbe = std::make_unique<StandardProbe>(ProbeScheduler::Options{}, web.proxy);
        probe = ownProbe.get();
    }

    PrinterOptions printing;
    printing.json = options.json;
    printing.colour = UseColour(options.colour, env);
    printing.quiet = options.quiet;
    LogPrinter printer(out, printing);
    RunLogStream log([&printer](const LogLine& line) { printer.Print(line); });
    CliHost host(std::move(settings), fixLinks, checkGroups, web, log, *probe, options.checkOnly);
    host.beforeWait = [&] {
        log.Finish();
        printer.Flush();
    };
    // A reader gone or a failed write: the document in hand is finished whole, then the run ends.
    host.stopRequested = [&printer] { return printer.outputFailed(); };

    bool escaped = false;
    try {
        ReceiveDropFiles(host, options.paths);
    } catch (const std::exception& e) {
        log.Finish();
        printer.Flush();
        err << ErrorText(ErrorBoxText(ErrorMessage(e))) << '\n';
        escaped = true;
    }
    log.Finish();
    printer.Flush();
    const bool writeFailed = printer.outputFailed() && !printer.readerGone();
    if (writeFailed) {
        // Not a reader that went away but an output that cannot take the log (a full disk): said
        // on standard error, since the log itself is incomplete.
        err << "tarvelo-cli: "
            << ErrorText(QStringLiteral("ログを書き込めません：")
                         + SystemErrorDescription(printer.writeError()))
            << '\n';
    }
    const std::chrono::duration<double> elapsed = clock.Ticks() - started;
    // On standard error, so that standard output stays the log alone.
    err << SummaryLine(printer.counts(), host.linksChecked(), options.checkOnly, fixLinks, elapsed.count());
    err.flush();
    if (printer.outputFailed() && printer.readerGone())
        return kOutputLostStatus;
    if (escaped || writeFailed)
        return 1;
    return ExitStatusOfLog(printer.counts());
}

} // namespace tarvelo
