// Placeholder until implemented.
#include "common/DocumentLineReader.h"
#include <stdexcept>

namespace tarvelo {
struct DocumentLineReader::Impl {};
DocumentLineReader::DocumentLineReader() = default;
DocumentLineReader::~DocumentLineReader() = default;
void DocumentLineReader::Open(const QString&) { throw std::logic_error("todo"); }
bool DocumentLineReader::AtEnd() { throw std::logic_error("todo"); }
QString DocumentLineReader::ReadLine() { throw std::logic_error("todo"); }
void DocumentLineReader::Close() { throw std::logic_error("todo"); }
bool DocumentLineReader::isOpen() const { return false; }
DocumentEncoding DocumentLineReader::encoding() const { return DocumentEncoding::Ansi; }
} // namespace tarvelo
