#pragma once
// The content of a staged replacement (StagedReplacement in AtomicFile.h) while it is made: kept
// in memory up to a limit, then handed piece by piece to a BackgroundWriter that writes it into
// the temporary file. What the two halves of the replacement share; each makes the temporary file
// and the writer's sink, and ends the replacement its own way.

#include "files/BackgroundWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <memory>
#include <optional>

namespace tarvelo {

class StagedContent {
public:
    // Called once, when the content first outgrows keepInMemory: makes the temporary file and
    // returns the sink that writes into it, or nullopt when it cannot (the content then stays in
    // memory, and the replacement at the end meets the same condition as a plain one would).
    using StartStaging = std::function<std::optional<BackgroundWriter::Sink>()>;

    StagedContent(qsizetype keepInMemory, StartStaging start);
    ~StagedContent();
    StagedContent(const StagedContent&) = delete;
    StagedContent& operator=(const StagedContent&) = delete;

    void Append(QByteArrayView bytes);
    void AppendBuffer(QByteArray&& piece);
    QByteArray SpareBuffer(qsizetype size);

    enum class Outcome {
        InMemory, // all of the content is in bytes()
        Staged,   // all of it is in the temporary file: written() bytes
        Failed,   // a write into the temporary file failed, with error
    };
    // Ends the writing; call once, before the temporary file is used.
    Outcome Finish(int& error);
    // Stops the writer at once, dropping what it has not written: the content is abandoned, and
    // the temporary file may be closed.
    void Discard();
    const QByteArray& bytes() const { return bytes_; }
    qint64 written() const { return written_; }

private:
    enum class Mode { Memory, Staging, Failed };

    void BeginStaging();
    void HandOverPending();
    void HandOver(QByteArray&& piece);

    qsizetype keepInMemory_;
    StartStaging start_;
    Mode mode_ = Mode::Memory;
    QByteArray bytes_; // all content so far (Memory), or the last bytes not yet handed over
    std::unique_ptr<BackgroundWriter> writer_; // while staging
    qint64 written_ = 0;
};

} // namespace tarvelo
