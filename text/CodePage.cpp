// What the code page's two platform halves share: built on their conversion in each direction.

#include "text/CodePage.h"

#include <atomic>

namespace tarvelo {

// The machine's own code page (CodePage_posix.cpp, CodePage_win.cpp).
int MachineCodePage();

namespace {

std::atomic<int> g_replacedSystemCodePage{0};
thread_local int t_scopeCodePage = 0; // 0: no scope on this thread

} // namespace

int SystemCodePage()
{
    const int replaced = g_replacedSystemCodePage.load(std::memory_order_relaxed);
    return replaced ? replaced : MachineCodePage();
}

void ReplaceSystemCodePage(int codePage)
{
    g_replacedSystemCodePage.store(codePage, std::memory_order_relaxed);
}

int AnsiCodePage()
{
    return t_scopeCodePage ? t_scopeCodePage : SystemCodePage();
}

AnsiCodePageScope::AnsiCodePageScope(int codePage) : previous_(t_scopeCodePage)
{
    t_scopeCodePage = codePage;
}

AnsiCodePageScope::~AnsiCodePageScope()
{
    t_scopeCodePage = previous_;
}

QByteArray TextToAnsi(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    AppendTextAsAnsi(out, text);
    return out;
}

QString AnsiRoundTrip(QStringView text)
{
    return AnsiDecode(TextToAnsi(text)).text;
}

QString AnsiRoundTrip(const QString& text)
{
    // ASCII units are written as their own bytes and those bytes decode to the same units.
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return AnsiRoundTrip(QStringView(text));
    }
    return text;
}

} // namespace tarvelo
