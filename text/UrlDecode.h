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

// Where the link's text comes from: a document in a code page (the round trips above), or a
// document in UTF-8, whose text every character can stand in (no round trip: the bytes of the
// escapes are read as strict UTF-8 and that is the name).
enum class LinkTextSource { CodePage, Utf8 };

QString DecodeLink(const QString& link, LinkTextSource source);
// The same for the text now being read on this thread (LinkTextSourceScope; by default a code page).
QString DecodeLink(const QString& link);

// What DecodeLink(link) takes on this thread now.
LinkTextSource CurrentLinkTextSource();

// While alive, DecodeLink(link) on this thread takes links to come from a text of this source.
class LinkTextSourceScope {
public:
    explicit LinkTextSourceScope(LinkTextSource source);
    ~LinkTextSourceScope();
    LinkTextSourceScope(const LinkTextSourceScope&) = delete;
    LinkTextSourceScope& operator=(const LinkTextSourceScope&) = delete;

private:
    LinkTextSource previous_;
};

} // namespace tarvelo
