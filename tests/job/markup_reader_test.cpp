// The markup reader on the markup word-processor and spreadsheet exports hold: pictures in
// conditional sections with their fallback, tags wrapped over lines, quoted values holding the
// other quote and ">", style sheets inside comments, the document's properties.

#include "job/MarkupReader.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace tarvelo;

namespace {

// Each event as one text: "3 img src=a.png" for a tag on line 3, "3 /p" for an end tag, a
// "hidden " before a tag no browser shows, "3 'text'" for text.
class Recorder : public MarkupListener {
public:
    QStringList events;

    void Tag(const MarkupTag& tag) override
    {
        QString event = QString::number(tag.line) + u' ' + (tag.hidden ? QStringLiteral("hidden ") : QString())
            + (tag.end ? QStringLiteral("/") : QString()) + QString::fromUtf8(tag.name);
        for (const MarkupAttribute& a : tag.attributes) {
            event += u' ' + QString::fromUtf8(a.name);
            if (a.hasValue)
                event += u'=' + QString::fromUtf8(a.value);
        }
        events.append(event);
    }
    void Text(QByteArrayView text, int line, bool hidden) override
    {
        const QString shown = QString::fromUtf8(text).trimmed();
        if (!shown.isEmpty())
            events.append(QString::number(line) + (hidden ? QStringLiteral(" hidden '") : QStringLiteral(" '")) + shown
                          + u'\'');
    }
};

// The events of the markup read line by line, checked against reading it as one run of lines.
QStringList Read(const QByteArray& markup, std::vector<QByteArray> tags, bool text = false)
{
    Recorder byLine;
    MarkupReader lineReader(byLine, tags, text);
    const QList<QByteArray> lines = markup.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        lineReader.Line(lines[i], int(i) + 1);
    lineReader.End();

    Recorder byRun;
    MarkupReader runReader(byRun, tags, text);
    EXPECT_EQ(runReader.Lines(markup + '\n', 1), lines.size());
    runReader.End();
    EXPECT_EQ(byLine.events, byRun.events);
    return byLine.events;
}

} // namespace

TEST(MarkupReader, PictureAndItsFallbackOverSeveralLines)
{
    const QByteArray markup = "<p class=MsoNormal><span lang=EN-US><!--[if gte vml 1]><v:shape id=\"Picture_x0020_1\"\n"
                              " style='width:141.3pt;height:14.7pt;visibility:visible'>\n"
                              " <v:imagedata src=\"gian.files/image001.png\" o:title=\"\"\n"
                              "  chromakey=\"white\"/>\n"
                              "</v:shape><![endif]--><![if !vml]><img width=188 height=20\n"
                              "src=\"gian.files/image002.gif\" v:shapes=\"Picture_x0020_1\"><![endif]></span></p>";
    EXPECT_EQ(Read(markup, {"img", "v:imagedata", "p"}),
              (QStringList{"1 p class=MsoNormal", "3 hidden v:imagedata src=gian.files/image001.png o:title= chromakey=white",
                           "5 img width=188 height=20 src=gian.files/image002.gif v:shapes=Picture_x0020_1", "6 /p"}));
}

TEST(MarkupReader, WhatIsNoMarkupIsPassedOver)
{
    struct Row {
        const char* name;
        QByteArray markup;
        QStringList events;
    };
    const Row rows[] = {
        {"a style sheet in a comment inside <style>",
         "<style>\n<!--\n /* Font Definitions */\np.MsoNormal, li.MsoNormal\n\t{margin:0mm;}\na:link\n\t{color:blue;}\n-->\n</style>\n<a href=x.htm>",
         {"10 a href=x.htm"}},
        {"a script holding tags", "<script>document.write('<a href=\"no.htm\">');</script><a href=yes.htm>",
         {"1 a href=yes.htm"}},
        {"comments, empty and holding tags", "<!----><!-- <a href=\"no.htm\"> --><!-- a > b -- c --><a href=1.htm>",
         {"1 a href=1.htm"}},
        {"a comment over lines", "<!--\n<a href=no.htm>\n--><a href=2.htm>", {"3 a href=2.htm"}},
        {"a doctype and an XML declaration", "<!DOCTYPE html>\n<?xml version=\"1.0\"?><a href=3.htm>", {"2 a href=3.htm"}},
        {"< before a blank or a digit is text", "<p>a < b, 1<2</p><a href=4.htm>", {"1 a href=4.htm"}},
        {"an end tag of another name", "</span></a>", {"1 /a"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Read(row.markup, {"a"}), row.events);
    }
}

TEST(MarkupReader, AttributesAsBrowsersReadThem)
{
    struct Row {
        const char* name;
        QByteArray markup;
        QStringList events;
    };
    const Row rows[] = {
        {"the other quote and > inside a value, over a line",
         "<a style='font-family:\"Courier New\";\ncolor:black' title=\"a > b\" href=\"x.htm\">",
         {"1 a style=font-family:\"Courier New\";\ncolor:black title=a > b href=x.htm"}},
        {"upper case names, unquoted values, no value",
         "<A HREF=Shiryou.htm TARGET=_blank download>", {"1 a href=Shiryou.htm target=_blank download"}},
        {"blanks around =", "<a href = \"y.htm\" name= _Toc1>", {"1 a href=y.htm name=_Toc1"}},
        {"a quote inside an unquoted value opens nothing", "<a title=it's href=z.htm>", {"1 a title=it's href=z.htm"}},
        {"a self-closing tag", "<a name=_top/>", {"1 a name=_top/"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Read(row.markup, {"a"}), row.events);
    }
}

TEST(MarkupReader, ConditionalSectionsAndText)
{
    const QByteArray markup = "<!--[if gte mso 9]><xml>\n"
                              " <o:DocumentProperties>\n"
                              "  <o:Author>Yamada</o:Author>\n"
                              " </o:DocumentProperties>\n"
                              "</xml><![endif]-->\n"
                              "<p><![if !supportLists]><span>1.</span><![endif]>Gian <b>No. 1</b></p>";
    EXPECT_EQ(Read(markup, {"*"}, true),
              (QStringList{"1 hidden xml", "2 hidden o:documentproperties", "3 hidden o:author", "3 hidden 'Yamada'",
                           "3 hidden /o:author", "4 hidden /o:documentproperties", "5 hidden /xml", "6 p", "6 span",
                           "6 '1.'", "6 /span", "6 'Gian'", "6 b", "6 'No. 1'", "6 /b", "6 /p"}));
}

// Tags asked for by the attributes they carry, whatever their names: only the tags that carry one
// are reported, however the attribute is written; words that merely hold its name do not count.
TEST(MarkupReader, TagsCarryingAnAttributeAreReportedWhateverTheirNames)
{
    const QByteArray markup
        = "<td width=85 valign=top style='mso-id:1'><div ID=ftn1><p class=x>\n"
          "<a\nhref=\"#a\"><a/name=b><span title=\"x\"id=c></span></a>\n"
          "<p title=' id=x'><img src=a.png></p><!--[if gte vml 1]><v:shape id=s1><![endif]-->";
    Recorder recorder;
    MarkupReader reader(recorder, {"img"}, false, {"id", "name", "href"});
    reader.Lines(markup, 1);
    reader.End();
    EXPECT_EQ(recorder.events,
              (QStringList{"1 div id=ftn1", "2 a href=#a", "3 a name=b", "3 span title=x id=c",
                           "4 img src=a.png", "4 hidden v:shape id=s1"}));
}

// "<!--[if ...]-->" is a whole comment (pages saved again by other programs write the bare
// "<![if ...]>" so): what follows it is shown, and "<!--[endif]-->" is a comment too.
TEST(MarkupReader, AConditionalCommentClosedAtOnceHidesNothing)
{
    const QByteArray markup
        = "<p><!--[if !supportLists]--><span style='mso-list:Ignore'>1.</span><!--[endif]-->\n"
          "<a name=x></a><!--[if gte vml 1]><v:shape id=s1></v:shape><![endif]--><a name=y>";
    EXPECT_EQ(Read(markup, {"span", "a", "v:shape"}),
              (QStringList{"1 span style=mso-list:Ignore", "1 /span", "2 a name=x", "2 /a",
                           "2 hidden v:shape id=s1", "2 hidden /v:shape", "2 a name=y"}));
}
