// Benchmark of web-link checking: the headless command, run in this process, on a document with 60 web links to
// four loopback servers that answer each request after 200 ms (and to one port where nothing
// listens), once with probes side by side and once one at a time. Prints both times and whether
// the two logs are identical. Goal: side by side at least 15 times faster, logs identical (with six
// probes per host at once, 14 pages of one host take three rounds of answers: about 18 times).
//
//   tarvelo-probe-bench [--delay-ms N]

#include "cli/CliRunner.h"
#include "support/LoopbackHttpServer.h"
#include "text/CodePage.h"
#include "web/StandardProbe.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using tarvelo::test::CannedAnswer;
using tarvelo::test::LoopbackHttpServer;

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "probe-bench: %s\n", message.c_str());
    std::exit(2);
}

// A loopback port that nothing listens on: bound once, then released.
quint16 DeadPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        Fail("cannot find a free loopback port");
    const quint16 port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// 60 links: 14 distinct pages on each of three hosts and 13 on the fourth, interleaved as a bill
// links several sites, and 5 links to the dead port. Side by side the job needs 3 rounds of answers
// per host; one at a time, one round per link.
QByteArray Document(const std::vector<std::unique_ptr<LoopbackHttpServer>>& servers, quint16 deadPort)
{
    QStringList lines{"<html><body>"};
    for (int page = 0; page < 14; ++page) {
        for (std::size_t s = 0; s < servers.size(); ++s) {
            if (page == 13 && s + 1 == servers.size())
                continue;
            lines.append(QStringLiteral("<p><a href=\"%1\">参考資料</a></p>")
                             .arg(servers[s]->url(QStringLiteral("/page%1.htm").arg(page))));
        }
        if (page % 3 == 1)
            lines.append(QStringLiteral("<p><a href=\"http://127.0.0.1:%1/gone%2.htm\">旧資料</a></p>")
                             .arg(deadPort)
                             .arg(page));
    }
    lines.append("</body></html>");
    return tarvelo::TextToAnsi(lines.join("\r\n") + "\r\n");
}

struct Run {
    double seconds = 0;
    QByteArray log;
};

// The headless command on the document, with the web probe's scheduler in either design.
Run RunCli(const QString& document, const QByteArray& bytes, bool oneAtATime)
{
    QFile file(document);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail("cannot write the document");
    file.close();

    tarvelo::ProbeScheduler::Options options;
    options.oneAtATime = oneAtATime;
    tarvelo::StandardProbe probe(options);
    std::ostringstream out;
    std::ostringstream err;
    tarvelo::CliEnvironment env;
    env.currentDir = QDir::currentPath();
    env.program.executableFolder = QDir::currentPath();
    env.out = &out;
    env.err = &err;
    env.probe = &probe;
    QElapsedTimer timer;
    timer.start();
    tarvelo::RunCli({document}, env);
    return Run{timer.nsecsElapsed() / 1e9, QByteArray::fromStdString(out.str())};
}

} // namespace

int main(int argc, char** argv)
{
    int delayMs = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--delay-ms" && i + 1 < argc)
            delayMs = std::atoi(argv[++i]);
        else
            Fail("usage: tarvelo-probe-bench [--delay-ms N]");
    }

    std::vector<std::unique_ptr<LoopbackHttpServer>> servers;
    for (int i = 0; i < 4; ++i) {
        servers.push_back(std::make_unique<LoopbackHttpServer>());
        servers.back()->setDefaultAnswer(
            CannedAnswer::Status(200, "OK").after(std::chrono::milliseconds(delayMs)));
    }
    servers[3]->setAnswer("/page3.htm",
                          CannedAnswer::Status(404, "Not Found").after(std::chrono::milliseconds(delayMs)));

    QTemporaryDir folder;
    if (!folder.isValid())
        Fail("cannot create a temporary folder");
    const QString document = folder.filePath("gian.htm");
    const QByteArray bytes = Document(servers, DeadPort());

    const Run concurrent = RunCli(document, bytes, false);
    int requestsConcurrent = 0;
    for (const auto& server : servers)
        requestsConcurrent += server->connections();
    const Run oneAtATime = RunCli(document, bytes, true);
    int requestsAll = 0;
    for (const auto& server : servers)
        requestsAll += server->connections();

    std::printf("%lld web links, answers after %d ms, 4 servers and one dead port\n",
                qsizetype(bytes.count("href=")) + 0LL, delayMs);
    std::printf("%-14s %8s %10s\n", "design", "seconds", "requests");
    std::printf("%-14s %8.3f %10d\n", "side by side", concurrent.seconds, requestsConcurrent);
    std::printf("%-14s %8.3f %10d\n", "one at a time", oneAtATime.seconds, requestsAll - requestsConcurrent);
    const double speedUp = oneAtATime.seconds / concurrent.seconds;
    std::printf("speed-up: %.1f times (goal >= 15) %s; logs identical: %s (%lld lines)\n", speedUp,
                speedUp >= 15 ? "met" : "NOT met", concurrent.log == oneAtATime.log ? "yes" : "NO",
                qsizetype(concurrent.log.count('\n')) + 0LL);
    return concurrent.log == oneAtATime.log ? 0 : 1;
}
