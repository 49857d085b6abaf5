#pragma once
// Percent-decoding of a link as the link check sees it: the text goes through the system ANSI
// code page, "+" is a blank, "%%" is "%", "%XX" a byte, a character outside ASCII stands for its
// own UTF-8 bytes, the bytes are read as strict UTF-8 and the result goes through the code page
// again. A U+FFFD (bytes of the document that were no character) is kept as it is. Errors (positions count from 1 within the link after the first round trip):
//   BadPercentEscape "URL 形式 (%XX) でエンコードされた文字列 (位置 %d) をデコードする際にエラーが発生しました"
//   BadPercentEscape "URL エンコードされた文字 '%s' (位置 %d) は無効です"
//   EncodingError    "Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません"

#include <QString>

namespace tarvelo {

QString DecodeLink(const QString& link);

} // namespace tarvelo
