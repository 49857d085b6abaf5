#pragma once
// Reads a page's markup as it streams past, line by line, the way a browser tells tags from text:
// start and end tags with their attributes (any letter case, values quoted with " or ' or not at
// all, a tag running over several lines), text between tags, comments, the raw text of <script>
// and <style>, and the word processor's conditional sections:
//   - <!--[if ...]> ... <![endif]--> is a comment to a browser: nothing in it is shown. Its tags
//     are still reported, marked hidden, since some checks ask for them (the picture that a
//     vector-capable reader would take, the document's properties).
//   - a bare <![if ...]> or <![endif]> is only a marker: what stands between is shown.
// It works on the bytes as written: the delimiters it looks for (<, >, =, quotes, blanks, -, !)
// are ASCII, which no multi-byte character of code page 932 or UTF-8 holds as a trail byte. Tag
// and attribute names are ASCII-lower-cased; values are handed over as written (no character
// references decoded). No tree is built: memory is bounded by the longest tag.

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace tarvelo {

struct MarkupAttribute {
    QByteArray name;  // lower case
    QByteArray value; // as written, without its quotes; a line break inside is "\n"
    bool hasValue = false;
};

struct MarkupTag {
    QByteArray name; // lower case: "img", "v:imagedata", "o:author"
    std::vector<MarkupAttribute> attributes;
    int line = 0;        // the line the tag starts on (1-based, as the document was read)
    bool end = false;    // </name>
    bool hidden = false; // inside a conditional comment: no browser shows it

    // The first attribute of that name (lower case), or null.
    const MarkupAttribute* Find(QByteArrayView attributeName) const;
};

// What a reader of the markup wants to hear of.
class MarkupListener {
public:
    virtual ~MarkupListener() = default;
    // A start or end tag whose name the listener asked for (see MarkupReader).
    virtual void Tag(const MarkupTag& tag) = 0;
    // Text shown between tags (only when asked for), a line's part at a time.
    virtual void Text(QByteArrayView text, int line, bool hidden)
    {
        (void)text;
        (void)line;
        (void)hidden;
    }
};

class MarkupReader {
public:
    // tagNames: the lower-case names of the tags to report (empty: none; "*": every tag).
    // wantsText: whether text between tags is reported. attributeNames: besides those tags, every
    // start tag that carries one of these attributes (lower case), whatever its name: a tag is
    // looked for them before its attributes are read, which costs far less than reading every tag.
    MarkupReader(MarkupListener& listener, std::vector<QByteArray> tagNames, bool wantsText,
                 std::vector<QByteArray> attributeNames = {});

    // One line as the document holds it after the rewrite, without its line end; number: its
    // number as read.
    void Line(QByteArrayView bytes, int number);
    // Whole lines, each ending with LF (a CR before it is part of the line end), the first of
    // them numbered firstNumber. Returns the number of lines taken.
    int Lines(QByteArrayView bytes, int firstNumber);
    // The end of the page: a tag left open is dropped, as a browser drops it.
    void End();

private:
    enum class State {
        Text,        // between tags
        Tag,         // inside <...>, collecting it
        Comment,     // inside <!-- ... -->
        RawText,     // inside <script> or <style>, up to its end tag
        Declaration, // inside <!...> or <?...>, up to >
    };

    void Feed(const char* p, const char* end);
    const char* InText(const char* p, const char* end);
    const char* InTag(const char* p, const char* end);
    const char* InComment(const char* p, const char* end);
    const char* InRawText(const char* p, const char* end);
    const char* InDeclaration(const char* p, const char* end);
    // The tag collected in tag_ is whole: what it is decides what comes next.
    void TagDone();
    bool Wanted(QByteArrayView name) const;
    // Whether the tag's bytes after its name may hold one of attributeNames_ (a blank, "/" or quote
    // before the name, a blank, "=", "/" or ">" after it); a quoted value may give a false yes.
    bool MayCarryWantedAttribute(QByteArrayView inside) const;
    void ParseAttributes(QByteArrayView inside, MarkupTag& tag);

    MarkupListener& listener_;
    const std::vector<QByteArray> tagNames_;
    const bool allTags_;
    const bool wantsText_;
    const std::vector<QByteArray> attributeNames_;

    State state_ = State::Text;
    int line_ = 0;
    int tagLine_ = 0;
    bool hidden_ = false;    // inside a conditional comment
    QByteArray tag_;         // the tag being collected, from its "<" on
    char quote_ = 0;         // the quote a value in tag_ is open with
    int dashes_ = 0;         // comment: how many "-" were seen last
    QByteArray commentHead_; // a comment's first bytes, while they may still open "[if"
    bool commentHeadOpen_ = false;
    QByteArray rawEnd_; // "</script" or "</style"
    qsizetype rawMatched_ = 0;
    MarkupTag scratch_;
    std::vector<MarkupAttribute> spareAttributes_; // room of attributes reported before
};

} // namespace tarvelo
