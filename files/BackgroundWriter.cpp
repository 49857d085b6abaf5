#include "files/BackgroundWriter.h"

namespace tarvelo {

namespace {

// How much may wait in the queue before the caller waits too.
constexpr qsizetype kMaxQueued = 8 * 1024 * 1024;
// How much is written before the thread flushes it; each flush then carries what came in while
// the last one ran.
constexpr qint64 kFlushStep = 1024 * 1024;
// How many written buffers are kept for reuse.
constexpr size_t kMaxSpare = 4;
// A buffer larger than this (a piece that held one very long line) is let go rather than kept
// for reuse, so that its room does not stay taken for the rest of the run.
constexpr qsizetype kLargestSpare = 1024 * 1024;

} // namespace

BackgroundWriter::BackgroundWriter(Sink sink) : sink_(std::move(sink)), thread_([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter()
{
    Stop(true);
}

void BackgroundWriter::Stop(bool dropQueued)
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropQueued_ = dropQueued;
    }
    queued_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

QByteArray BackgroundWriter::TakeBuffer()
{
    std::lock_guard lock(mutex_);
    if (spare_.empty())
        return QByteArray();
    QByteArray buffer = std::move(spare_.back());
    spare_.pop_back();
    return buffer;
}

void BackgroundWriter::Write(QByteArray piece)
{
    std::unique_lock lock(mutex_);
    unqueued_.wait(lock, [this] { return queuedBytes_ < kMaxQueued; });
    queuedBytes_ += piece.size();
    queue_.push_back(std::move(piece));
    lock.unlock();
    queued_.notify_one();
}

bool BackgroundWriter::failed()
{
    std::lock_guard lock(mutex_);
    return error_ != 0;
}

bool BackgroundWriter::Finish(int& error)
{
    Stop(false);
    error = error_;
    return error_ == 0;
}

void BackgroundWriter::Run()
{
    qint64 unflushed = 0;
    std::deque<QByteArray> batch;
    for (;;) {
        bool stopping = false;
        int error = 0;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (dropQueued_)
                return;
            stopping = stopping_;
            error = error_;
            batch.swap(queue_);
        }
        if (batch.empty() && stopping)
            return;

        qsizetype taken = 0;
        for (QByteArray& piece : batch) {
            taken += piece.size();
            if (error == 0 && sink_.write(piece, error))
                unflushed += piece.size();
        }
        // A flush once a good part has come in; the last bytes are left to the caller's final
        // flush, which must come anyway.
        if (error == 0 && !stopping && unflushed >= kFlushStep) {
            (void)sink_.flush(error);
            unflushed = 0;
        }

        {
            std::lock_guard lock(mutex_);
            queuedBytes_ -= taken;
            if (error_ == 0)
                error_ = error;
            for (QByteArray& piece : batch) {
                if (spare_.size() >= kMaxSpare)
                    break;
                if (piece.capacity() > kLargestSpare)
                    continue;
                piece.resize(0); // keeps its room
                spare_.push_back(std::move(piece));
            }
        }
        batch.clear();
        unqueued_.notify_one();
    }
}

} // namespace tarvelo
