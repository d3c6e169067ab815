#!/usr/bin/env python3
"""Writes the thread-file fixtures: one small hash thread in every form a
user may have it in. Every byte goes through an explicit encoder here; run
it again after changing the thread below (python3 make-fixtures.py)."""
import html
import os

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "【ハッシュ】テストスレ Part1"
H1 = "0123456789abcdef0123456789abcdef"
H2 = "fedcba9876543210fedcba9876543210"
H3 = "ABCDEF0123456789ABCDEF0123456789"
SHARE = "0123456789abcdef0123456789abcdef00112233"
REPLY = '<a href="../test/read.cgi/download/1104505200/1" rel="noopener" target="_blank">&gt;&gt;1</a>'

# Each body line is plain text, or a pair (text as copied, markup in a page
# and a .dat log).
POSTS = [
    dict(n=1, name="名無しさん", trip="", mail="", date="2005/01/01(土) 12:00:00.00",
         id="abcdEFGH",
         body=["ハッシュスレです。", "", "作品名　第01話.avi 123,456,789 AbCdEfGhIj " + H1]),
    dict(n=2, name="名無しさん", trip="◆AbCdEfGhIj", mail="sage",
         date="2005/01/01(土) 12:05:00.00", id="xyz12345",
         body=["作品名 第02話.avi", "234,567,890 " + H2]),
    dict(n=3, name="名無しさん", trip="", mail="", date="2005/01/01(土) 12:10:00.00",
         id="abcdEFGH",
         body=[(">>1", REPLY), "乙です & ありがとう <感謝> ～①♥"]),
    dict(n=4, name="うｐ主", trip="", mail="age", date="2005/01/01(土) 12:20:00.00",
         id="QwErTy99",
         body=["作品名 第03話.avi 345,678,901 " + SHARE, "作品名 第04話.avi 456,789,012 " + H3,
               (">>2 " + H2 + " は偽物？", REPLY.replace("/1\"", "/2\"").replace("&gt;1", "&gt;2")
                + " " + H2 + " は偽物？")]),
    dict(n=5, name="名無しさん", trip="", mail="", date="2005/01/01(土) 12:30:00.00",
         id="abcdEFGH", body=["以上"]),
]


def text_of(line):
    return line[0] if isinstance(line, tuple) else line


def markup_of(line):
    return line[1] if isinstance(line, tuple) else html.escape(line, quote=False)


def display_name(p):
    return p["name"] + (" " + p["trip"] if p["trip"] else "")


def copied_lines():
    lines = [TITLE, ""]
    for p in POSTS:
        mail = " [" + p["mail"] + "]" if p["mail"] else ""
        lines.append("%d 名前：%s%s 投稿日：%s ID:%s" % (p["n"], display_name(p), mail, p["date"],
                                                   p["id"]))
        lines += [text_of(l) for l in p["body"]]
        lines.append("")
    return lines


def name_markup(p):
    # The board closes the bold name around the trip, as in its logs.
    name = html.escape(p["name"], quote=False)
    if p["trip"]:
        name += " </b>" + p["trip"] + " <b>"
    return name


def body_markup(p):
    # The blanks the boards put around <br>, and a line break more at the end.
    return " " + " <br> ".join(markup_of(l) for l in p["body"]) + " "


def dat():
    out = []
    for i, p in enumerate(POSTS):
        date = p["date"] + " ID:" + p["id"]
        title = html.escape(TITLE, quote=False) if i == 0 else ""
        out.append("<>".join([name_markup(p), p["mail"], date, body_markup(p), title]))
    return "\n".join(out) + "\n"


def page_dtdd():
    out = ['<html><head><meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">',
           "<title>%s</title></head>" % html.escape(TITLE, quote=False),
           '<body bgcolor=#efefef text=black link=blue alink=red vlink=#660099>',
           '<font size=+1 color=red>%s</font>' % html.escape(TITLE, quote=False),
           '<dl class="thread">']
    for p in POSTS:
        name = "<b>%s</b>" % name_markup(p)
        if p["mail"]:
            name = '<a href="mailto:%s">%s</a>' % (p["mail"], name)
        else:
            name = "<font color=green>%s</font>" % name
        out.append("<dt>%d ：%s：%s ID:%s<dd>%s<br><br>" % (p["n"], name, p["date"], p["id"],
                                                            body_markup(p)))
    out.append("</dl>\n<hr><font color=red face=\"Arial\"><b>128 KB</b></font>\n</body></html>")
    return "\n".join(out) + "\n"


def page_posts():
    out = ['<!DOCTYPE html>', '<html lang="ja"><head><meta charset="UTF-8">',
           "<title>%s</title></head><body>" % html.escape(TITLE, quote=False),
           '<h1 class="title">%s</h1>' % html.escape(TITLE, quote=False), '<div class="thread">']
    for p in POSTS:
        name = "<b>%s</b>" % name_markup(p)
        if p["mail"]:
            name = '<b><a rel="nofollow" href="mailto:%s">%s</a></b>' % (p["mail"],
                                                                        name_markup(p))
        out.append(
            '<div class="post" id="%d" data-date="NG" data-userid="ID:%s" data-id="%d">'
            '<div class="meta"><span class="number">%d</span><span class="name">%s</span>'
            '<span class="date">%s</span><span class="uid">ID:%s</span></div>'
            '<div class="message"><span class="escaped">%s</span></div></div><br>'
            % (p["n"], p["id"], p["n"], p["n"], name, p["date"], p["id"], body_markup(p)))
    out.append("</div></body></html>")
    return "\n".join(out) + "\n"


# Small pages in the markups real saved pages come in, each with its own
# few posts (the text is ours).
def page_dl_posts():
    # One <dl class="post"> per post, its <dt> parts by class without colons.
    dts = [
        (141, "", "2017/09/20(水) 20:30:01.05 ID:Qw3rTyui0", "", " 紅茶派です <br> " + H1 + " "),
        (142, "sage", "2017/09/20(水) 20:38:46.32 ID:6pEsFab60", "", " 緑茶も &gt;&gt;141 "),
        (143, "", "2017/09/20(水) 20:40:00.00", "ID:Zx9Zx9Zx0", " 麦茶 "),
    ]
    out = ['<!DOCTYPE html><html lang="ja"><head><meta charset="UTF-8">',
           "<title>お茶会スレ</title></head><body><div class=\"thread\">"]
    for n, mail, date, uid, body in dts:
        name = "名無したちの午後"
        if mail:
            name = '<a href="mailto:%s">%s</a>' % (mail, name)
        uid = '<span class="uid">%s</span>' % uid if uid else ""
        out.append('<dl class="post" id="%d"><dt><span class="number">%d : </span>'
                   '<span class="name"><b>%s</b></span><span class="date">%s</span>%s</dt>'
                   '<dd class="thread_in">%s</dd></dl>' % (n, n, name, date, uid, body))
    out.append("</div></body></html>")
    return "\n".join(out) + "\n"


def page_uid_words():
    # A board without IDs fills the ID part with other words.
    out = ['<!DOCTYPE html><html><head><meta charset="UTF-8"><title>ID なし</title></head><body>']
    for n, uid in [(1, "Thread"), (2, "0"), (3, "ID:Ab12Cd34"), (4, "")]:
        out.append('<div class="post" id="%d"><div class="meta"><span class="number">%d</span>'
                   '<span class="name"><b>名無し</b></span><span class="date">2020/02/02(日) '
                   '02:02:0%d.00</span><span class="uid">%s</span></div>'
                   '<div class="message"> 本文%d </div></div>' % (n, n, n, uid, n))
    out.append("</body></html>")
    return "\n".join(out) + "\n"


MIRROR = [("名無しさん", "sage", "2012/05/20(日) 01:05:11.13 ID:5Kr2QuCZ0", "ログです"),
          ("名無しさん", "", "2012/05/20(日) 01:06:22.00 ID:9hYt6Vbn0", "空メール " + H2),
          ("名無しさん ◆Tr1p", "age", "2012/05/20(日) 01:07:33.00 ID:Mm0Mm0Mm0", "以上")]


def page_mirror():
    # A log mirror writes the mail between name and date, as the .dat has it.
    out = ['<html><head><meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">',
           "<title>過去ログ</title></head><body><dl>"]
    for i, (name, mail, date, body) in enumerate(MIRROR):
        out.append('<dt>%d ：<span style="color:green"><b>%s</b></span>：[%s]：%s<dd> %s <br><br>'
                   % (i + 1, name, mail, date, body))
    out.append("</dl></body></html>")
    return "\n".join(out) + "\n"


def dat_mirror():
    return "".join("%s<>%s<>%s<> %s <>%s\n" % (name, mail, date, body, "過去ログ" if i == 0 else "")
                   for i, (name, mail, date, body) in enumerate(MIRROR))


def page_unclosed():
    # The first post block lacks its closing </div>.
    out = ['<!DOCTYPE html><html><head><meta charset="UTF-8"><title>閉じ忘れ</title></head><body>']
    for n, h in [(1, H1), (2, H2), (3, H3)]:
        out.append('<div class="post" id="%d"><div class="meta"><span class="number">%d</span>'
                   '<span class="name"><b>名無し</b></span><span class="date">d%d</span>'
                   '<span class="uid">ID:u%d</span></div><div class="message"> %s </div>%s'
                   % (n, n, n, n, h, "" if n == 1 else "</div>"))
    out.append("</body></html>")
    return "\n".join(out) + "\n"


def page_characters():
    # What converters write for Shift_JIS characters, and what it cannot hold.
    body = " \u203e\u203e\u203e\uff3c(^o^)\uff0f\u203e\u203e <br> \u301c\u2016\u2212\u00a2\u00a3\u00ac\u2014 " \
           "<br> 笑\U0001F606 &rlm;右 &copy; 2024 "
    return ('<!DOCTYPE html><html><head><meta charset="UTF-8"><title>文字</title></head><body>'
            '<dl><dt>1 ：<b>名無し</b>：d ID:x<dd>%s</dl></body></html>\n' % body)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    copied = copied_lines()
    crlf = "".join(l + "\r\n" for l in copied)
    # What a copy of the page writes into a capture: CP932, "?" for what it lacks.
    write("thread-copied.txt", crlf.encode("cp932", errors="replace"))
    lf = "".join(l + "\n" for l in copied)
    # A Shift_JIS text with LF line ends, as a Unix editor keeps it.
    write("thread-sjis-lf.txt", lf.encode("cp932", errors="replace"))
    write("thread-utf8.txt", lf.encode("utf-8"))
    write("thread-utf8-bom.txt", b"\xef\xbb\xbf" + crlf.encode("utf-8"))
    write("thread-utf16le.txt", b"\xff\xfe" + crlf.encode("utf-16-le"))
    write("thread-utf16be.txt", b"\xfe\xff" + crlf.encode("utf-16-be"))
    write("thread.dat", dat().encode("cp932", errors="xmlcharrefreplace"))
    write("thread-dtdd.html", page_dtdd().encode("cp932", errors="xmlcharrefreplace"))
    write("thread-posts.html", page_posts().encode("utf-8"))
    write("forms-dl-post.html", page_dl_posts().encode("utf-8"))
    write("forms-uid-words.html", page_uid_words().encode("utf-8"))
    write("forms-mirror.html", page_mirror().encode("cp932"))
    write("forms-mirror.dat", dat_mirror().encode("cp932"))
    write("forms-unclosed.html", page_unclosed().encode("utf-8"))
    write("forms-characters.html", page_characters().encode("utf-8"))


main()
