#pragma once
// The headless command, as a function over swappable streams so tests can run it in-process.

#include <QString>
#include <QStringList>
#include <iosfwd>

namespace tarvelo {

class WebProbe;

struct CliEnvironment {
    QString currentDir;    // relative PATHs are made absolute against this
    QString executableDir; // where the default "set.ini" lies
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    bool colour = false;       // mark error lines in red (standard output is a terminal)
    WebProbe* probe = nullptr; // null: the real web probe
};

// The status RunCli returns when its output could no longer be written (the reader of a pipe
// went away): the run stopped after the document in hand, and the command ends quietly as a
// process ended by SIGPIPE does.
inline constexpr int kOutputLostStatus = 141;

// args without the program name. Returns the exit status: 0 no error line, 1 some, 2 usage,
// or kOutputLostStatus.
int RunCli(const QStringList& args, const CliEnvironment& env);

} // namespace tarvelo
