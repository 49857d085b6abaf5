#include "files/StagedContent.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tarvelo {

namespace {

// How much staged content is handed to the writer at a time.
constexpr qsizetype kStagingPiece = 256 * 1024;
// The parts in which a piece longer than kStagingPiece is handed to the writer.
constexpr qsizetype kLongPiecePart = 1024 * 1024;

} // namespace

StagedContent::StagedContent(qsizetype keepInMemory, StartStaging start)
    : keepInMemory_(keepInMemory)
    , start_(std::move(start))
{
}

StagedContent::~StagedContent()
{
    Discard();
}

void StagedContent::Discard()
{
    writer_.reset();
    if (mode_ == Mode::Staging)
        mode_ = Mode::Failed;
}

void StagedContent::BeginStaging()
{
    std::optional<BackgroundWriter::Sink> sink = start_();
    if (!sink) {
        keepInMemory_ = std::numeric_limits<qsizetype>::max();
        return;
    }
    mode_ = Mode::Staging;
    writer_ = std::make_unique<BackgroundWriter>(std::move(*sink));
    HandOverPending();
}

void StagedContent::HandOverPending()
{
    HandOver(std::exchange(bytes_, writer_->TakeBuffer()));
}

void StagedContent::HandOver(QByteArray&& piece)
{
    if (writer_->failed()) {
        // The content can no longer be complete; Finish tells why.
        mode_ = Mode::Failed;
        bytes_ = QByteArray();
        return;
    }
    written_ += piece.size();
    writer_->Write(std::move(piece));
}

void StagedContent::Append(QByteArrayView bytes)
{
    // Staging starts before content that would pass the limit is taken in, so that a very long
    // line is not first gathered in memory.
    if (mode_ == Mode::Memory && bytes_.size() + bytes.size() > keepInMemory_)
        BeginStaging();
    switch (mode_) {
    case Mode::Memory:
        bytes_.append(bytes);
        break;
    case Mode::Staging:
        if (bytes.size() >= kStagingPiece) {
            // A long piece goes to the writer on its own after what came before, a part of
            // kLongPiecePart at a time: the writer's queue holds only so much before it waits, so
            // a line of many megabytes is never copied whole.
            if (!bytes_.isEmpty())
                HandOverPending();
            for (qsizetype at = 0; at < bytes.size() && mode_ == Mode::Staging; at += kLongPiecePart)
                HandOver(bytes.sliced(at, std::min(kLongPiecePart, bytes.size() - at)).toByteArray());
            break;
        }
        bytes_.append(bytes);
        if (bytes_.size() >= kStagingPiece)
            HandOverPending();
        break;
    case Mode::Failed:
        break; // the content can no longer be complete
    }
}

void StagedContent::AppendBuffer(QByteArray&& piece)
{
    if (mode_ == Mode::Staging && bytes_.isEmpty() && piece.size() >= kStagingPiece / 2)
        HandOver(std::move(piece)); // large enough to go as it is
    else
        Append(QByteArrayView(piece));
}

QByteArray StagedContent::SpareBuffer(qsizetype size)
{
    QByteArray buffer = writer_ ? writer_->TakeBuffer() : QByteArray();
    buffer.resize(size);
    return buffer;
}

StagedContent::Outcome StagedContent::Finish(int& error)
{
    error = 0;
    if (writer_) {
        if (mode_ == Mode::Staging && !bytes_.isEmpty())
            HandOverPending();
        if (!writer_->Finish(error))
            mode_ = Mode::Failed;
        writer_.reset();
    }
    switch (mode_) {
    case Mode::Memory:
        return Outcome::InMemory;
    case Mode::Staging:
        return Outcome::Staged;
    case Mode::Failed:
        break;
    }
    return Outcome::Failed;
}

} // namespace tarvelo
