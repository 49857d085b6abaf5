// Placeholder until implemented.
#include "common/CodePage.h"
#include <stdexcept>

namespace tarvelo {
AnsiDecoded AnsiDecode(QByteArrayView) { throw std::logic_error("todo"); }
QByteArray TextToAnsi(QStringView) { throw std::logic_error("todo"); }
QString AnsiRoundTrip(QStringView) { throw std::logic_error("todo"); }
std::optional<QString> DecodeUtf8Strict(QByteArrayView) { throw std::logic_error("todo"); }
} // namespace tarvelo
