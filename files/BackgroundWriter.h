#pragma once
// Writes a file's content on a thread of its own and puts it on the disk as it goes, so that the
// caller goes on making the content while the system writes it, and the flush that makes the
// file durable at the end has only the last bytes left to wait for. A flush costs about as much
// as the bytes it carries, so without this the whole file's flush would come after all the work
// that made it instead of beside it.

#include <QByteArray>
#include <QByteArrayView>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvelo {

class BackgroundWriter {
public:
    // Where the bytes go: each call returns false with the system's error on failure. Both are
    // called on the writer's thread only; what they write to must outlive the writer.
    struct Sink {
        std::function<bool(QByteArrayView bytes, int& error)> write; // all of the bytes
        std::function<bool(int& error)> flush;                       // what was written, to the disk
    };
    explicit BackgroundWriter(Sink sink);
    // Stops the thread; pieces still queued are dropped (the content is being abandoned).
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // An empty buffer for the next piece, with the room of one already written when there is one.
    QByteArray TakeBuffer();
    // Queues a piece to be written after those before it. Waits while much is queued, so that
    // a slow disk holds the caller back instead of filling the memory.
    void Write(QByteArray piece);
    // Whether a write or a flush has failed; everything queued after it is dropped.
    bool failed();
    // Waits until every queued piece is written and ends the thread. True when all went well;
    // otherwise false with the first failure's error. The final flush is the caller's.
    bool Finish(int& error);

private:
    // Ends the thread once it has written what is queued, or at once with dropQueued.
    void Stop(bool dropQueued);
    void Run();

    const Sink sink_;
    std::mutex mutex_;
    std::condition_variable queued_;   // a piece was queued, or the writer is to stop
    std::condition_variable unqueued_; // queued pieces were written (or dropped)
    std::deque<QByteArray> queue_;
    std::vector<QByteArray> spare_;
    qsizetype queuedBytes_ = 0;
    bool stopping_ = false;
    bool dropQueued_ = false;
    int error_ = 0;
    std::thread thread_;
};

} // namespace tarvelo
