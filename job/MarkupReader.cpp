/*
 * Splits a page into tags and text with a state machine that is fed piece by piece. Lines go to a
 * loop that hands the bytes to the handler of the current state; the handler takes what it can,
 * may change the state, and returns where to go on. Since all progress is kept in members, a tag,
 * quoted value, comment or script may run over line ends. A tag is collected whole, filtered by
 * name or attribute, and only then parsed and reported to the listener. Lines must come in
 * document order, with End() after the last.
 */
#include "job/MarkupReader.h"

#include "text/ByteSearch.h"

#include <algorithm>

namespace tarvelo {

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Changes ASCII letters only and ignores the locale, so bytes above 127 pass through as they are.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

QByteArray Lowered(QByteArrayView bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    std::transform(bytes.begin(), bytes.end(), out.begin(), Lower);
    return out;
}

// out made the lower-case bytes, in the room it has already (a reader reports many tags).
void AssignLowered(QByteArray& out, QByteArrayView bytes)
{
    out.resize(bytes.size());
    std::transform(bytes.begin(), bytes.end(), out.data(), Lower);
}

void Assign(QByteArray& out, QByteArrayView bytes)
{
    out.resize(bytes.size());
    if (!bytes.isEmpty())
        std::copy(bytes.begin(), bytes.end(), out.data());
}

// Only the first argument is lower-cased here; a prefix holding a capital would never match.
bool StartsWithLower(QByteArrayView bytes, QByteArrayView lowerPrefix)
{
    if (bytes.size() < lowerPrefix.size())
        return false;
    for (qsizetype i = 0; i < lowerPrefix.size(); ++i) {
        if (Lower(bytes[i]) != lowerPrefix[i])
            return false;
    }
    return true;
}

// The end of a tag name or attribute name.
bool EndsName(char c)
{
    return IsBlank(c) || c == '/' || c == '>' || c == '=';
}

} // namespace

const MarkupAttribute* MarkupTag::Find(QByteArrayView attributeName) const
{
    for (const MarkupAttribute& attribute : attributes) {
        if (attribute.name == attributeName)
            return &attribute;
    }
    return nullptr;
}

// allTags_ is computed from the member tagNames_, as the parameter has been moved from by then;
// this relies on tagNames_ being declared before allTags_. The listener is held by reference and
// must outlive the reader.
MarkupReader::MarkupReader(MarkupListener& listener, std::vector<QByteArray> tagNames, bool wantsText,
                           std::vector<QByteArray> attributeNames)
    : listener_(listener)
    , tagNames_(std::move(tagNames))
    , allTags_(std::find(tagNames_.begin(), tagNames_.end(), QByteArray("*")) != tagNames_.end())
    , wantsText_(wantsText)
    , attributeNames_(std::move(attributeNames))
{
}

void MarkupReader::Line(QByteArrayView bytes, int number)
{
    line_ = number;
    Feed(bytes.data(), bytes.data() + bytes.size());
    // The line end, as a browser sees it: a blank inside a tag, a break in text.
    static const char kLineEnd = '\n';
    // Fed under the same line number. Without it, a name at the end of one line would run into the
    // first word of the next.
    Feed(&kLineEnd, &kLineEnd + 1);
}

int MarkupReader::Lines(QByteArrayView bytes, int firstNumber)
{
    int count = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* lf = FindByte(p, end, '\n');
        if (!lf)
            lf = end;
        QByteArrayView line(p, lf);
        if (!line.isEmpty() && line.back() == '\r')
            line.chop(1);
        Line(line, firstNumber + count);
        ++count;
        p = lf + 1;
    }
    return count;
}

// Also leaves any conditional section, so the next page starts out as shown text. The other
// members are set afresh when a tag, comment or script opens.
void MarkupReader::End()
{
    state_ = State::Text;
    hidden_ = false;
    tag_.clear();
}

bool MarkupReader::Wanted(QByteArrayView name) const
{
    if (allTags_)
        return true;
    for (const QByteArray& wanted : tagNames_) {
        // Equal sizes turn the prefix test into a whole-name match, whatever the letter case of
        // name.
        if (wanted.size() == name.size() && StartsWithLower(name, wanted))
            return true;
    }
    return false;
}

// A cheap test before parsing. The bytes start with the delimiter that ended the tag name, so the
// first possible attribute is at index 1. A wanted word inside a quoted value also gives true;
// TagDone settles that by parsing.
bool MarkupReader::MayCarryWantedAttribute(QByteArrayView inside) const
{
    for (qsizetype i = 1; i < inside.size(); ++i) {
        // An attribute starts after a blank, a "/" or a quoted value.
        const char before = inside[i - 1];
        if (!(IsBlank(before) || before == '/' || before == '"' || before == '\''))
            continue;
        const char first = Lower(inside[i]);
        const QByteArrayView rest = inside.sliced(i);
        for (const QByteArray& name : attributeNames_) {
            if (!name.isEmpty() && name.front() == first && StartsWithLower(rest, name)
                && (rest.size() == name.size() || EndsName(rest[name.size()])))
                return true;
        }
    }
    return false;
}

// A handler may return p unmoved after changing the state, so the state is looked at again on
// every turn.
void MarkupReader::Feed(const char* p, const char* end)
{
    while (p < end) {
        switch (state_) {
        case State::Text:
            p = InText(p, end);
            break;
        case State::Tag:
            p = InTag(p, end);
            break;
        case State::Comment:
            p = InComment(p, end);
            break;
        case State::RawText:
            p = InRawText(p, end);
            break;
        case State::Declaration:
            p = InDeclaration(p, end);
            break;
        }
    }
}

const char* MarkupReader::InText(const char* p, const char* end)
{
    const char* lt = FindByte(p, end, '<');
    if (wantsText_ && lt != p)
        listener_.Text(QByteArrayView(p, lt ? lt : end), line_, hidden_);
    if (!lt)
        return end;
    // resize(0) rather than clear() keeps the buffer's room for the next tag.
    tag_.resize(0);
    tag_.append('<');
    // The tag may end lines later, but it is reported under the line of its opening bracket.
    tagLine_ = line_;
    quote_ = 0;
    state_ = State::Tag;
    return lt + 1;
}

const char* MarkupReader::InTag(const char* p, const char* end)
{
    // What follows "<" decides what it opens, before anything is collected for a tag.
    while (tag_.size() < 4 && p < end) {
        const char c = *p;
        if (tag_.size() == 1) {
            if (IsAsciiLetter(c) || c == '/' || c == '!' || c == '?') {
                tag_.append(c);
                ++p;
                continue;
            }
            // "<" before a blank, a digit, ...: text.
            state_ = State::Text;
            if (wantsText_)
                listener_.Text("<", tagLine_, hidden_);
            return p;
        }
        // Collects up to four bytes, one at a time, since a line may end between them. After "!",
        // a third byte other than "-" means a declaration, two dashes mean a comment, and one dash
        // with anything else is again read as a declaration. After "/", only a letter makes an end
        // tag. The bytes stay in tag_, where InDeclaration looks for the conditional markers.
        if (tag_[1] == '!' || (tag_[1] == '/' && tag_.size() == 2)) {
            tag_.append(c);
            ++p;
            if (tag_.size() == 3 && tag_[1] == '/' && !IsAsciiLetter(c)) {
                state_ = State::Declaration; // "</ ...>": a bogus comment to a browser
                return p;
            }
            if (tag_[1] == '!' && tag_.size() >= 3 && tag_[2] != '-') {
                state_ = State::Declaration; // <!DOCTYPE ...>, <![if ...]>, <![endif]>
                return p;
            }
            if (tag_.size() == 4 && tag_.startsWith("<!--")) {
                state_ = State::Comment;
                dashes_ = 0;
                commentHead_.resize(0);
                commentHeadOpen_ = true;
                return p;
            }
            if (tag_.size() == 4) {
                state_ = State::Declaration; // "<!-x": a bogus comment
                return p;
            }
            continue;
        }
        if (tag_[1] == '?') {
            state_ = State::Declaration;
            return p;
        }
        break; // a start or end tag: collected below
    }
    if (tag_.size() < 4 && p == end && !(tag_.size() > 1 && IsAsciiLetter(tag_[1]))
        && !(tag_.size() > 2 && tag_[1] == '/' && IsAsciiLetter(tag_[2])))
        return end; // undecided until the next bytes

    // A start or end tag: up to the ">" that no quoted value holds.
    const char* q = p;
    while (q < end) {
        // quote_ outlives the call, so a value left open on one line goes on in the next and a ">"
        // inside it does not end the tag.
        if (quote_ != 0) {
            const char* close = FindByte(q, end, quote_);
            if (!close) {
                q = end;
                break;
            }
            quote_ = 0;
            q = close + 1;
            continue;
        }
        const char* hit = FindAnyOfThree(q, end, '>', '"', '\'');
        if (!hit) {
            q = end;
            break;
        }
        if (*hit == '>') {
            // The closing bracket is left out, so TagDone sees only the name and what follows it.
            tag_.append(p, hit - p);
            TagDone();
            return hit + 1;
        }
        // A quote opens a value only right after "=" (blanks between allowed); elsewhere it is
        // part of a name or of an unquoted value.
        const char* before = hit;
        while (before > p && IsBlank(before[-1]))
            --before;
        char previous = before > p ? before[-1] : 0;
        // Only blanks lie between the start of this piece and the quote, so the search goes on in
        // the bytes collected earlier. With "href=" at the end of one line and the quote opening
        // the next, tag_ ends in "=" and a line break, and the "=" is found there. In title=it's
        // the byte before the quote is "t", so no value opens.
        if (before == p) {
            qsizetype i = tag_.size();
            while (i > 0 && IsBlank(tag_[i - 1]))
                --i;
            previous = i > 0 ? tag_[i - 1] : 0;
        }
        if (previous == '=')
            quote_ = *hit;
        q = hit + 1;
    }
    tag_.append(p, q - p);
    return end;
}

// The name runs from after the bracket (and the slash of an end tag) to the first delimiter: for
// "br/" it is "br", and "/" is left for the attributes.
void MarkupReader::TagDone()
{
    state_ = State::Text;
    const bool isEnd = tag_.size() > 1 && tag_[1] == '/';
    const qsizetype nameStart = isEnd ? 2 : 1;
    qsizetype nameEnd = nameStart;
    while (nameEnd < tag_.size() && !EndsName(tag_[nameEnd]))
        ++nameEnd;
    const QByteArrayView name = QByteArrayView(tag_).sliced(nameStart, nameEnd - nameStart);
    // The raw text of a script or a style is no markup.
    if (!isEnd && (name.size() == 5 || name.size() == 6)
        && ((name.size() == 6 && StartsWithLower(name, "script"))
            || (name.size() == 5 && StartsWithLower(name, "style")))) {
        // Done before the filters below, so the content of a script or style is skipped even when
        // the listener did not ask for the tag.
        rawEnd_ = "</" + Lowered(name);
        rawMatched_ = 0;
        state_ = State::RawText;
    }
    const QByteArrayView inside = isEnd ? QByteArrayView() : QByteArrayView(tag_).sliced(nameEnd);
    const bool named = Wanted(name);
    // Three steps, from cheap to costly: the name, a scan of the raw bytes, then the parsed
    // attributes. End tags are reported by name alone.
    if (!named && (isEnd || attributeNames_.empty() || !MayCarryWantedAttribute(inside)))
        return;
    ParseAttributes(inside, scratch_);
    if (!named
        && std::none_of(attributeNames_.begin(), attributeNames_.end(),
                        [this](const QByteArray& attribute) { return scratch_.Find(attribute) != nullptr; }))
        return;
    AssignLowered(scratch_.name, name);
    scratch_.line = tagLine_;
    scratch_.end = isEnd;
    scratch_.hidden = hidden_;
    // scratch_ is reused for the next tag, so a listener must copy whatever it wants to keep after
    // the call.
    listener_.Tag(scratch_);
}

void MarkupReader::ParseAttributes(QByteArrayView inside, MarkupTag& tag)
{
    // The last tag's attributes are kept for their room: most tags cost no allocation.
    while (!tag.attributes.empty()) {
        // Moved from last to first, so that the first attribute of the next tag takes back the
        // first one's buffers.
        spareAttributes_.push_back(std::move(tag.attributes.back()));
        tag.attributes.pop_back();
    }
    qsizetype i = 0;
    const qsizetype n = inside.size();
    while (i < n) {
        while (i < n && (IsBlank(inside[i]) || inside[i] == '/'))
            ++i;
        if (i >= n)
            break;
        const qsizetype nameStart = i;
        ++i; // a name's first character may be "=" itself
        while (i < n && !EndsName(inside[i]))
            ++i;
        MarkupAttribute& attribute = tag.attributes.emplace_back();
        if (!spareAttributes_.empty()) {
            attribute = std::move(spareAttributes_.back());
            spareAttributes_.pop_back();
        }
        AssignLowered(attribute.name, inside.sliced(nameStart, i - nameStart));
        // A reused attribute still holds its former value and flag; without this reset, a bare
        // "checked" could show the value of an earlier tag.
        attribute.hasValue = false;
        attribute.value.resize(0);
        // j looks past blanks for an "=" while i stays at the end of the name. If there is none,
        // as in "checked disabled", the next turn starts from i and reads a second attribute.
        qsizetype j = i;
        while (j < n && IsBlank(inside[j]))
            ++j;
        if (j < n && inside[j] == '=') {
            ++j;
            while (j < n && IsBlank(inside[j]))
                ++j;
            // Set before the value is read, so "alt=" counts as having a value, an empty one,
            // unlike a bare "alt".
            attribute.hasValue = true;
            if (j < n && (inside[j] == '"' || inside[j] == '\'')) {
                const char quote = inside[j];
                const qsizetype valueStart = j + 1;
                qsizetype close = inside.sliced(valueStart).indexOf(quote);
                // Without a closing quote the value takes the rest of the tag, and i becomes n +
                // 1, which ends the loop.
                close = close < 0 ? n : valueStart + close;
                Assign(attribute.value, inside.sliced(valueStart, close - valueStart));
                i = close + 1;
            } else {
                const qsizetype valueStart = j;
                // Only a blank ends an unquoted value: src=a/b.gif keeps its slash, and so would a
                // slash at the very end of the tag.
                while (j < n && !IsBlank(inside[j]))
                    ++j;
                Assign(attribute.value, inside.sliced(valueStart, j - valueStart));
                i = j;
            }
        }
    }
}

const char* MarkupReader::InComment(const char* p, const char* end)
{
    // A conditional comment's opening "<!--[if ...]>" ends at its ">": what follows up to
    // "<![endif]-->" is read as markup that no browser shows. Its first bytes tell.
    while (commentHeadOpen_ && p < end) {
        commentHead_.append(*p++);
        // The arguments are turned round on purpose: this asks whether the bytes so far are a
        // beginning of "[if". "[I" still may be, so reading goes on; a third byte decides.
        const bool mayBeConditional = StartsWithLower("[if", Lowered(commentHead_));
        if (mayBeConditional && commentHead_.size() < 3)
            continue;
        commentHeadOpen_ = false;
        if (mayBeConditional) {
            // Puts back the opening in lower case, since InDeclaration recognises a conditional
            // comment by the start of tag_. Dashes are counted anew from here.
            tag_ = "<!--[if";
            dashes_ = 0;
            state_ = State::Declaration; // up to the ">" of "[if ...]>"
            return p;
        }
        // An ordinary comment: the bytes taken may end it already ("<!---->").
        for (const char c : commentHead_) {
            if (c == '>' && dashes_ >= 2) {
                state_ = State::Text;
                return p;
            }
            // The held bytes count towards the closing dashes. In a comment made of four dashes,
            // the first byte held is the third dash, giving 1; the loop below brings it to 2, and
            // the ">" then closes.
            dashes_ = c == '-' ? dashes_ + 1 : 0;
        }
    }
    for (; p < end; ++p) {
        if (*p == '-') {
            ++dashes_;
        } else if (*p == '>' && dashes_ >= 2) {
            // Two or more dashes directly before the ">" close the comment; any other byte between
            // them, a line end included, starts the count over.
            state_ = State::Text;
            return p + 1;
        } else {
            dashes_ = 0;
        }
    }
    return end;
}

const char* MarkupReader::InRawText(const char* p, const char* end)
{
    for (; p < end; ++p) {
        // rawMatched_ is how many bytes of rawEnd_ have been matched in a row. Once all are, only
        // the ">" is looked for, on later lines if need be.
        if (rawMatched_ == rawEnd_.size()) {
            // "</style" seen: the end tag runs to its ">".
            if (*p == '>') {
                state_ = State::Text;
                return p + 1;
            }
            continue;
        }
        if (rawMatched_ == 0) {
            const char* lt = FindByte(p, end, '<');
            if (!lt)
                return end;
            p = lt;
        }
        if (Lower(*p) == rawEnd_[rawMatched_])
            ++rawMatched_;
        else
            rawMatched_ = *p == '<' ? 1 : 0;
    }
    return end;
}

const char* MarkupReader::InDeclaration(const char* p, const char* end)
{
    const char* gt = FindByte(p, end, '>');
    const char* upTo = gt ? gt : end;
    // Sixteen bytes are enough to recognise both conditional markers, so a long declaration is not
    // stored.
    if (tag_.size() < 16)
        tag_.append(p, std::min<qsizetype>(upTo - p, 16 - tag_.size()));
    // At the ">", dashes_ is the number of dashes right before it. "[if mso]" leaves 0, so what
    // follows is hidden; "[if mso]--" leaves 2, so the comment was whole and hidden_ stays as it
    // was.
    for (const char* q = p; q < upTo; ++q)
        dashes_ = *q == '-' ? dashes_ + 1 : 0;
    if (!gt)
        return end;
    state_ = State::Text;
    if (StartsWithLower(QByteArrayView(tag_), "<!--[if")) {
        // A conditional comment opens; but "<!--[if ...]-->" (as pages saved again by other
        // programs write it) is a whole comment, and a browser shows what follows it.
        if (dashes_ < 2)
            hidden_ = true;
    } else if (hidden_ && StartsWithLower(QByteArrayView(tag_), "<![endif]")) {
        hidden_ = false; // ... and ends with "<![endif]-->"
    }
    return gt + 1;
}

} // namespace tarvelo
