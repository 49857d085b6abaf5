// Start-up benchmark: the headless command on an empty folder, and the window from its start to
// its first paint, for one build or several side by side (their runs interleaved), medians of
// several runs.
//
// The window is timed under an X server (DISPLAY set; xvfb-run gives one): from the fork to the
// first drawing into one of its windows, as the X damage extension reports it. Each window is
// killed once it has painted; its settings folder is a temporary one.
//
//   tarvelo-startup-bench [--runs N] [--cli PATH]... [--window PATH]...

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "startup-bench: %s\n", message.c_str());
    std::exit(2);
}

struct Options {
    int runs = 21;
    std::vector<std::string> clis;
    std::vector<std::string> windows;
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            Fail(arg + " needs a value (--runs N, --cli PATH, --window PATH)");
        const std::string value = argv[++i];
        if (arg == "--runs")
            options.runs = std::max(1, std::atoi(value.c_str()));
        else if (arg == "--cli")
            options.clis.push_back(value);
        else if (arg == "--window")
            options.windows.push_back(value);
        else
            Fail("unknown argument " + arg);
    }
    if (options.clis.empty() && options.windows.empty())
        Fail("nothing to time: give --cli PATH or --window PATH");
    return options;
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Starts argv with its output to /dev/null and the given settings folder.
pid_t Start(const std::vector<std::string>& argv, const std::string& configHome)
{
    const pid_t pid = fork();
    if (pid < 0)
        Fail("fork failed");
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// The headless command on an empty folder, from fork to exit.
double TimeCli(const std::string& cli, const std::string& emptyFolder, const std::string& configHome)
{
    const auto start = Clock::now();
    const pid_t pid = Start({cli, emptyFolder}, configHome);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = Clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(cli + " failed on an empty folder");
    return Seconds(start, end);
}

int IgnoreXError(Display*, XErrorEvent*)
{
    return 0; // a window gone before its damage object: nothing to report
}

class WindowTimer {
public:
    WindowTimer()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            Fail("no X display (run under xvfb-run)");
        int errorBase = 0;
        if (!XDamageQueryExtension(display_, &damageEventBase_, &errorBase))
            Fail("the X server has no damage extension");
        XSetErrorHandler(IgnoreXError);
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, True);
    }
    ~WindowTimer() { XCloseDisplay(display_); }

    // From fork to the first drawing into a window created meanwhile.
    double Time(const std::string& window, const std::string& configHome)
    {
        std::vector<Damage> damages;
        const auto start = Clock::now();
        const pid_t pid = Start({window}, configHome);
        double painted = -1;
        while (painted < 0) {
            if (!XPending(display_)) {
                pollfd fd{ConnectionNumber(display_), POLLIN, 0};
                if (poll(&fd, 1, 20000) <= 0)
                    Fail(window + " did not paint within 20 s");
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == CreateNotify) {
                // Watched from its creation on, before it can be drawn into.
                damages.push_back(XDamageCreate(display_, event.xcreatewindow.window, XDamageReportNonEmpty));
            } else if (event.type == damageEventBase_ + XDamageNotify) {
                painted = Seconds(start, Clock::now());
            }
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        for (const Damage damage : damages)
            XDamageDestroy(display_, damage);
        XSync(display_, True); // the events of the killed window's end are dropped
        return painted;
    }

private:
    Display* display_ = nullptr;
    int damageEventBase_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    char folderTemplate[] = "/tmp/tarvelo-startup.XXXXXX";
    const char* root = mkdtemp(folderTemplate);
    if (!root)
        Fail("cannot create a temporary folder");
    const std::string emptyFolder = std::string(root) + "/empty";
    const std::string configHome = std::string(root) + "/config";
    if (mkdir(emptyFolder.c_str(), 0700) != 0 || mkdir(configHome.c_str(), 0700) != 0)
        Fail("cannot create the folders under " + std::string(root));

    std::vector<std::vector<double>> cliTimes(options.clis.size()), windowTimes(options.windows.size());
    std::optional<WindowTimer> timer;
    if (!options.windows.empty())
        timer.emplace();
    for (int run = 0; run < options.runs; ++run) {
        for (size_t i = 0; i < options.clis.size(); ++i)
            cliTimes[i].push_back(TimeCli(options.clis[i], emptyFolder, configHome));
        for (size_t i = 0; i < options.windows.size(); ++i)
            windowTimes[i].push_back(timer->Time(options.windows[i], configHome));
    }
    timer.reset();

    std::printf("medians of %d runs, interleaved\n", options.runs);
    for (size_t i = 0; i < options.clis.size(); ++i)
        std::printf("command on an empty folder  %7.1f ms  %s\n", Median(cliTimes[i]) * 1000,
                    options.clis[i].c_str());
    for (size_t i = 0; i < options.windows.size(); ++i)
        std::printf("window to its first paint   %7.1f ms  %s\n", Median(windowTimes[i]) * 1000,
                    options.windows[i].c_str());
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
