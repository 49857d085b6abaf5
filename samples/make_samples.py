#!/usr/bin/env python3
"""Writes the sample bill folders beside this script.

The pages are written as a word processor and a spreadsheet program save them as web pages:
code page 932 (Shift_JIS), CR LF line ends, rule tags spread over two lines, temporary-folder
image links. Run it again after changing the texts below; the output is committed.
"""

import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent


def write_text(relative, lines):
    path = HERE / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes("".join(line + "\r\n" for line in lines).encode("cp932"))


def write_png(relative, width, height, rgb):
    """A plain one-colour PNG, enough for an image link to point at."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    row = b"\x00" + bytes(rgb) * width
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(row * height, 9))
           + chunk(b"IEND", b""))
    path = HERE / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(png)


TEMP = "../../AppData/Roaming/Microsoft/Word/"

HEAD = [
    "<html>",
    "",
    "<head>",
    "<meta http-equiv=Content-Type content=\"text/html; charset=shift_jis\">",
]


def rule():
    return [
        "<hr size=2 width=\"100%\" style='width:1311.0pt' noshade",
        "align=center>",
    ]


def bill_june():
    folder = "r05-6gatsu/"
    write_text(folder + "gian.htm", HEAD + [
        "<title>議案第１号</title>",
        "<link rel=File-List href=\"gian.files/filelist.xml\">",
        "<style>",
        "<!--",
        " p.MsoNormal, li.MsoNormal, div.MsoNormal",
        "\t{margin:0mm;",
        "\tfont-size:10.5pt;",
        "\tfont-family:\"ＭＳ 明朝\";}",
        "-->",
        "</style>",
        "</head>",
        "",
        "<body lang=JA style='tab-interval:42.0pt;text-justify-trim:punctuation'>",
        "",
        "<div class=WordSection1 style='layout-grid:18.0pt'>",
        "",
        "<p class=MsoNormal align=center style='text-align:center'><a name=top></a><span",
        "style='font-size:14.0pt'>議案第１号</span></p>",
        "",
        "<p class=MsoNormal align=center style='text-align:center'>令和５年度○○市一般会計補正予算（第２号）</p>",
        "",
    ] + rule() + [
        "",
        "<p class=MsoNormal>　令和５年度○○市の一般会計補正予算（第２号）は、次に定めるところによる。</p>",
        "",
        "<p class=MsoNormal>（歳入歳出予算の補正）</p>",
        "",
        "<p class=MsoNormal>第１条　歳入歳出予算の総額に歳入歳出それぞれ１２３，４５６千円を追加し、</p>",
        "",
        "<table class=MsoTableGrid border=0 cellspacing=3 cellpadding=0 width=1748",
        " style='width:1311.0pt;border-collapse:collapse;border:none'>",
        " <tr>",
        "  <td width=874 valign=top style='width:655.5pt;padding:0mm 5.4pt 0mm 5.4pt'>",
        "  <p class=MsoNormal><a href=\"yosan/r05.htm\">予算書（令和５年度補正第２号）</a></p>",
        "  </td>",
        "  <td width=874 valign=top style='width:655.5pt;padding:0mm 5.4pt 0mm 5.4pt'>",
        "  <p class=MsoNormal><a href=\"shiryou/setsumei.htm\">補正予算の説明資料</a></p>",
        "  </td>",
        " </tr>",
        "</table>",
        "",
        "<p class=MsoNormal><img width=320 height=80",
        "src=\"" + TEMP + "gian.files/image001.png\" alt=\"事業の位置図\"></p>",
        "",
        "<p class=MsoNormal><a href=\"shiryou/kuiki-zu.htm\">区域図</a>（未掲載）</p>",
        "",
        "<p class=MsoNormal><a href=\"参考　資料.htm\">参考資料</a></p>",
        "",
        "<p class=MsoNormal><a href=\"shiryou\\setsumei.htm\">説明資料（\\ 区切り）</a></p>",
        "",
        "<p class=MsoNormal><a href=\"shiryou/Setsumei.htm\">説明資料（大文字違い）</a></p>",
        "",
        "<p class=MsoNormal><a href=\"file:///C:/Users/shokuin/Desktop/r05-6gatsu/shiryou/setsumei.htm\">説明資料（ローカル）</a></p>",
        "",
        "<table class=MsoNormalTable border=0 cellspacing=0 cellpadding=0>",
        " <tr>",
        "  <td><p class=MsoNormal>令和５年６月１日提出</p></td>",
        " </tr>",
        "</table>",
        "",
    ] + rule() + [
        "",
        "<p class=MsoNormal><a href=\"#top\">ページの先頭へ</a></p>",
        "",
        "<p class=MsoNormal><a href=\"http://127.0.0.1:9/shisei/\">市政情報</a></p>",
        "",
        "</div>",
        "",
        "</body>",
        "",
        "</html>",
    ])
    write_png(folder + "gian.files/image001.png", 32, 8, (0x40, 0x80, 0xC0))
    write_text(folder + "gian.files/filelist.xml", [
        "<xml>",
        " <MainFile HRef=\"../gian.htm\"/>",
        " <File HRef=\"image001.png\"/>",
        " <File HRef=\"filelist.xml\"/>",
        "</xml>",
    ])
    write_text(folder + "shiryou/setsumei.htm", HEAD + [
        "<title>補正予算の説明資料</title>",
        "</head>",
        "<body>",
        "<p>道路改良事業費の追加について</p>",
        "<p><a href=\"../gian.htm\">議案へ戻る</a></p>",
        "</body>",
        "</html>",
    ])
    write_text(folder + "参考　資料.htm", HEAD + [
        "<title>参考資料</title>",
        "</head>",
        "<body><p>参考資料</p></body>",
        "</html>",
    ])
    workbook(folder + "yosan/", "r05", "令和５年度○○市一般会計補正予算（第２号）", [
        ("歳入歳出予算事項別明細書　総括", [
            "  <td colspan=4 class=xl70>[様式 12]</td>",
        ], ["<a href=\"sheet002.htm\">歳入へ</a>"]),
        ("歳入", [
            "  <td colspan=4 class=xl70>〔様式 5〕</td>",
        ], ["<a href=\"sheet001.htm\">総括へ</a>", "<a href=\"sheet003.htm\">歳出へ</a>"]),
        ("歳出", [
            "  <td colspan=4 class=xl71>款別の内訳</td>",
            "  <td class=xl72>[第 3]</td>",
        ], ["<a href=\"sheet002.htm\">歳入へ</a>", "<a href=\"sheet004.htm\">給与費明細書へ</a>"]),
    ])


def bill_september():
    folder = "r05-9gatsu/"
    write_text(folder + "gian.htm", HEAD + [
        "<title>認定第１号</title>",
        "<link rel=File-List href=\"gian.files/filelist.xml\">",
        "</head>",
        "",
        "<body lang=JA style='tab-interval:42.0pt'>",
        "",
        "<div class=WordSection1>",
        "",
        "<p class=MsoNormal align=center style='text-align:center'>認定第１号</p>",
        "",
        "<p class=MsoNormal align=center style='text-align:center'>令和４年度○○市一般会計歳入歳出決算の認定について</p>",
        "",
    ] + rule() + [
        "",
        "<table class=MsoTableGrid border=1 cellspacing=2 cellpadding=0",
        " style='border-collapse:collapse'>",
        " <tr>",
        "  <td><p class=MsoNormal><a href=\"kessan/r04.htm\">決算書（令和４年度）</a></p></td>",
        "  <td><p class=MsoNormal><img width=32 height=8",
        "  src=\"" + TEMP + "gian.files/image001.png\"></p></td>",
        " </tr>",
        "</table>",
        "",
        "<p class=MsoNormal>令和５年９月１日提出</p>",
        "",
        "</div>",
        "",
        "</body>",
        "",
        "</html>",
    ])
    write_png(folder + "gian.files/image001.png", 32, 8, (0xA0, 0xA0, 0xA0))
    workbook(folder + "kessan/", "r04", "令和４年度○○市一般会計歳入歳出決算書", [
        ("歳入歳出決算事項別明細書", [
            "  <td colspan=3 class=xl70>[様式 21]</td>",
        ], ["<a href=\"../../gian.htm\">議案へ戻る</a>", "<a href=\"sheet002.htm\">実質収支へ</a>"]),
        ("実質収支に関する調書", [
            "  <td colspan=3 class=xl70>〔様式-3〕</td>",
        ], ["<a href=\"../r04.htm\">目次へ</a>"]),
    ])


def workbook(folder, name, title, sheets):
    """The main page of a workbook export and its sheet pages sheet001.htm, sheet002.htm, ..."""
    write_text(folder + name + ".htm", HEAD + [
        "<title>%s</title>" % title,
        "<link rel=File-List href=\"%s.files/filelist.xml\">" % name,
        "</head>",
        "<frameset rows=\"*,39\" border=0 width=0 frameborder=no framespacing=0>",
        " <frame src=\"%s.files/sheet001.htm\" name=\"frSheet\">" % name,
        " <frame src=\"%s.files/tabstrip.htm\" name=\"frTabs\" marginwidth=0 marginheight=0>" % name,
        "</frameset>",
        "</html>",
    ])
    write_text(folder + name + ".files/stylesheet.css", [
        ".xl70\t{font-size:12.0pt;text-align:right;}",
        ".xl71\t{font-size:11.0pt;}",
        ".xl72\t{text-align:right;}",
    ])
    for number, (sheet_title, form_lines, links) in enumerate(sheets, start=1):
        lines = HEAD + [
            "<link id=Main-File rel=Main-File href=\"../%s.htm\">" % name,
            "<link rel=File-List href=filelist.xml>",
            "<link rel=Stylesheet href=stylesheet.css>",
            "</head>",
            "",
            "<body link=blue vlink=purple>",
            "",
            "<table border=0 cellpadding=0 cellspacing=0 width=576 style='border-collapse:",
            " collapse;table-layout:fixed;width:432pt'>",
            " <tr height=18 style='height:13.5pt'>",
            "  <td height=18 class=xl71 width=144 style='height:13.5pt;width:108pt'>%s</td>" % sheet_title,
            " </tr>",
            " <tr height=18 style='height:13.5pt'>",
            "  <td height=18 class=xl71 style='height:13.5pt'>様式</td>",
        ] + form_lines + [
            " </tr>",
            " <tr height=18 style='height:13.5pt'>",
            "  <td class=xl71>款</td><td class=xl71>項</td><td class=xl72>金額（千円）</td>",
            " </tr>",
            " <tr height=18 style='height:13.5pt'>",
            "  <td class=xl71>土木費</td><td class=xl71>道路橋りょう費</td><td class=xl72>123,456</td>",
            " </tr>",
            " <tr height=18 style='height:13.5pt'>",
            "  <td colspan=3 class=xl71>",
        ] + ["  " + link + "<br>" for link in links] + [
            "  </td>",
            " </tr>",
            "</table>",
            "",
            "</body>",
            "",
            "</html>",
        ]
        write_text(folder + name + ".files/sheet%03d.htm" % number, lines)


def settings():
    write_text("set.ini", [
        "[line]",
        "width=1748",
        "length=525",
        "size=1",
        "color=#A0A0A0",
        "search=<hr",
        "[space]",
        "spacing=5",
        "[dir]",
        "yosan=yosan",
        "kessan=kessan",
        "[web]",
        "proxy=",
        "proxy_bypass=",
        "check_web=1",
    ])


if __name__ == "__main__":
    settings()
    bill_june()
    bill_september()
