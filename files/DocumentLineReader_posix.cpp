// The document reader's system calls on POSIX systems.

#include "files/DocumentLineReaderPlatform.h"

#include "files/FileIdentityPlatform.h"
#include "files/PathUtils.h"
#include "files/SystemErrors.h"

#include <QFileInfo>

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tarvelo {

using document_reader::RaiseIoError;
using document_reader::RaiseNotRegular;

// Reads the next buffer of the file on a thread of its own, and analyses it there, while the
// lines of the buffer before are handled. One read at a time is asked for and waited for.
class document_reader::ReadAhead {
public:
    explicit ReadAhead(int fd) : fd_(fd), thread_([this] { Run(); }) {}
    ~ReadAhead()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    bool inFlight() const { return inFlight_; }

    // Reads up to `room` bytes into `into`; a non-null analyse is then run on them as buffer
    // `slot` of read `fill`.
    void Ask(char* into, size_t room, const DocumentLineReader::BufferAnalysis* analyse, int slot,
             quint64 fill)
    {
        {
            std::lock_guard lock(mutex_);
            into_ = into;
            room_ = room;
            analyse_ = analyse;
            slot_ = slot;
            fill_ = fill;
            asked_ = true;
            done_ = false;
        }
        inFlight_ = true;
        changed_.notify_all();
    }

    // The answer to the last Ask: the bytes read (0 at the end of the file), or -1 with errno in
    // error.
    ssize_t Wait(int& error)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
        inFlight_ = false;
        error = error_;
        return got_;
    }

private:
    void Run()
    {
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || asked_; });
            if (stopping_)
                return;
            asked_ = false;
            lock.unlock();

            ssize_t got;
            do
                got = ::read(fd_, into_, room_);
            while (got < 0 && errno == EINTR);
            const int error = got < 0 ? errno : 0;
            if (got > 0 && analyse_ && *analyse_)
                (*analyse_)(slot_, fill_, QByteArrayView(into_, got));

            lock.lock();
            got_ = got;
            error_ = error;
            done_ = true;
            lock.unlock();
            changed_.notify_all();
        }
    }

    const int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool asked_ = false;
    bool done_ = false;
    bool inFlight_ = false; // the reader's own view: asked and not yet waited for
    char* into_ = nullptr;
    size_t room_ = 0;
    const DocumentLineReader::BufferAnalysis* analyse_ = nullptr;
    int slot_ = 0;
    quint64 fill_ = 0;
    ssize_t got_ = 0;
    int error_ = 0;
    std::thread thread_;
};

void document_reader::EndReadAhead::operator()(ReadAhead* readAhead) const
{
    delete readAhead;
}

int DocumentLineReader::Impl::LastError()
{
    return WindowsErrorCode(errno);
}

void DocumentLineReader::Impl::CloseHandle() noexcept
{
    readAhead.reset();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool DocumentLineReader::Impl::Fill(qsizetype keep)
{
    if (atEof)
        return false;
    if (utf16)
        return FillUtf16(keep);
    if (readAhead && readAhead->inFlight()) {
        // The next buffer was asked for when this one was filled (a whole buffer: keep is 0).
        int error = 0;
        const ssize_t got = readAhead->Wait(error);
        if (got < 0 && error != EPIPE)
            RaiseIoError(WindowsErrorCode(error), path);
        if (got <= 0) {
            atEof = true;
            return false;
        }
        slot = 1 - slot;
        buffer = SlotBuffer(slot);
        ++fill;
        pos = 0;
        len = got;
        if (left > 0)
            left -= got;
        ReadNextAhead();
        return true;
    }
    const qsizetype got = ReadRaw(buffer + keep, RoomAfter(keep));
    if (got == 0) {
        atEof = true;
        return false;
    }
    pos = 0;
    len = keep + got;
    ++fill;
    Analyse();
    if (keep == 0)
        ReadNextAhead();
    return true;
}

qsizetype DocumentLineReader::Impl::ReadRaw(char* into, size_t room)
{
    if (left == 0 || room == 0)
        return 0; // the size the file had when it was opened
    if (left > 0 && (long long)room > left)
        room = size_t(left);
    for (;;) {
        const ssize_t got = ::read(fd, into, room);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE)
                return 0;
            RaiseIoError(LastError(), path);
        }
        if (left > 0)
            left -= got;
        return qsizetype(got);
    }
}

void DocumentLineReader::Impl::ReadNextAhead()
{
    // Once the reader is open (not while Open looks for the UTF-8 mark), and while there is more.
    if (!open || left == 0)
        return;
    if (!readAhead)
        readAhead.reset(new document_reader::ReadAhead(fd));
    readAhead->Ask(SlotBuffer(1 - slot), RoomAfter(0), &analyse, 1 - slot, fill + 1);
}

void DocumentLineReader::Impl::OpenFile(const QString& fileName)
{
    const QByteArray native = NativePath(fileName);
    // Without waiting: a pipe would otherwise hold the open until someone writes to it.
    fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int code = LastError();
        if (errno == ENOENT) {
            // A missing folder on the way is a bad path (3), not a missing file (2).
            const QByteArray folder = NativePath(QFileInfo(fileName).absolutePath());
            struct stat st {};
            if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                code = 3;
        }
        RaiseIoError(code, fileName);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? 5 : LastError();
        CloseHandle();
        RaiseIoError(code, fileName);
    }
    if (!S_ISREG(st.st_mode)) {
        CloseHandle();
        RaiseNotRegular(fileName);
    }
    // Reads of a regular file never wait; the flag only kept the open from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    identity = IdentityFromStat(st);
    left = st.st_size;
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

bool DocumentLineReader::Impl::CloseFile()
{
    readAhead.reset();
    const bool closed = ::close(fd) == 0;
    fd = -1;
    return closed;
}

} // namespace tarvelo
