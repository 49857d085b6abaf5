#include "text/Errors.h"

#include <new>
#include <system_error>

namespace tarvelo {

QString ErrorMessage(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->message();
    // The library's own texts are English: the user sees the condition in Japanese instead.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("メモリが不足しています");
    if (const auto* system = dynamic_cast<const std::system_error*>(&e))
        return QStringLiteral("システム エラー %1 が発生しました").arg(system->code().value());
    return QStringLiteral("予期しないエラーが発生しました");
}

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

} // namespace tarvelo
