// Placeholder until implemented.
#include "common/PathUtils.h"
#include <stdexcept>

namespace tarvelo {
bool IsPathSeparator(QChar) { throw std::logic_error("todo"); }
QString ExtractFilePath(const QString&) { throw std::logic_error("todo"); }
QString ExtractFileName(const QString&) { throw std::logic_error("todo"); }
QString ExtractFileExt(const QString&) { throw std::logic_error("todo"); }
bool FileExists(const QString&) { throw std::logic_error("todo"); }
bool DirectoryExists(const QString&) { throw std::logic_error("todo"); }
} // namespace tarvelo
