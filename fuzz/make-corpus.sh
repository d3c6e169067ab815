#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets: small real-looking inputs in
# CP932 (converted from UTF-8 here with iconv), parts separated by 0xFF.
# Rerun after changing it; the files it writes are kept in the repository.
set -euo pipefail
cd "$(dirname "$0")/corpus"

sjis() { iconv -f UTF-8 -t CP932; }
FF=$'\xff'
H=0123456789abcdef0123456789abcdef
H1=ABCDEF0123456789ABCDEF0123456789
H2=fedcba9876543210fedcba9876543210
RULE='名前 投稿日 ID'

# name, then UTF-8 parts joined by 0xFF; printf escapes in the text are kept.
seed() {
    local file=$1
    shift
    mkdir -p "$(dirname "$file")"
    local first=1
    : >"$file"
    for part in "$@"; do
        ((first)) || printf '\xff' >>"$file"
        first=0
        printf '%b' "$part" | sjis >>"$file"
    done
}
# Raw bytes appended to a seed, for what iconv would refuse.
raw() { printf "$2" >>"$1"; }

THREAD="1 名前：名無しさん 投稿日：2005/01/01(土) 12:00:00 ID:abcdEFGH\r
[新作] 作品名　第01話 (1280x720).avi 123,456,789 AbCdEfGhIj $H\r
\r
2 名前：◆AbCdEfGhIj 投稿日：2005/01/01(土) 12:01:00 ID:xyz12345\r
作品名　第02話.mp4\r
234,567,890 $H1\r
>>1 乙\r
3 名前：名無しさん 投稿日：2005/01/01(土) 12:02:00 ID:qwerty99\r
ｱｲｳｴｵ.zip 1,024 ${H2}0123456789abcdef\r
>>2 それ捏造\r
"

rm -rf hash_scan post_extract profile lists words_net anchors answers
mkdir -p hash_scan post_extract profile lists words_net anchors answers

# The thread scan: header rule, then the capture.
seed hash_scan/thread_crlf "$RULE" "$THREAD"
seed hash_scan/thread_lf "$RULE" "$(printf '%b' "$THREAD" | tr -d '\r')\n"
seed hash_scan/worked_example "$RULE" "作品名　第01話.avi 123,456,789 AbCdEfGhIj $H"
seed hash_scan/edges "$RULE" "movie.avi 1.5GB $H\n$H file.avi 123\nfile.avi 123,$H\nfile.avi 0 $H\nfile.avi 700 123,456 $H\na,b.zip 100 $H\n$H\n${H:0:31}\n${H}]\n${H}${H1:0:8}\n"
seed hash_scan/eof_mark "$RULE" "1 名前：a 投稿日：b ID:c\nx.avi 1 $H\n"
raw hash_scan/eof_mark $'\x1a'"after.avi 2 $H1\n"
seed hash_scan/lone_lead "$RULE" "1 名前：a 投稿日：b ID:c\r\nx.avi 1 $H"
raw hash_scan/lone_lead $'\x82\r\n\x81'"$H1.avi\r\n\x1a"
seed hash_scan/other_rule "名無し -sage" "10 名無しさん age\nfile.rar 99 $H\n11 名無しさん sage\n"

# The post viewer: post number, hash, header rule, capture.
seed post_extract/thread "002" "$H1" "$RULE" "$THREAD"
seed post_extract/first "1" "$H" "$RULE" "$THREAD"
seed post_extract/no_number "abc" "$H" "$RULE" "$THREAD"
seed post_extract/anchors "12" "$H" "$RULE" "12 名前：a 投稿日：b ID:c\nx.avi $H\n13 名前：a 投稿日：b ID:c\n>>12 thx\n14 名前：a 投稿日：b ID:c\n＞13 1,000円 >>12\n\n\n\n15 名前：a 投稿日：b ID:c\n>>120\n"
seed post_extract/missing_post "999" "$H" "$RULE" "$(printf '%b' "$THREAD" | tr -d '\r')"

# The profile file: section, key, value, then the file.
INI="[Main]\r\nDFileName=/home/user/winny/Down Load.txt\r\nResName=名前 投稿日 ID\r\n\r\n[Click]\r\nDClick=2\r\nRClick=0x3\r\n\r\n[Color]\r\nIrowake=1\r\nNetuZoWord=捏造 破損 警告 ウイルス\r\n\r\n[Trip]\r\nFTrip0=AbCdEfGhIj\r\nFTrip1=ｱｲｳｴｵｶｷｸｹｺ\r\n\r\n[Window]\r\nGridWidth0=34\r\nGridWidth1= -100 \r\nResHeight=\$C8\r\nWindowState=\"1\"\r\n"
seed profile/settings "Main" "ResName" "名前 日付" "$INI"
seed profile/new_section "Fuzz1" "key1" "  quoted  " "$INI"
seed profile/integers "Window" "GridWidth0" "0x7FFFFFFF" "[window]\nGRIDWIDTH0=+2147483647\nResHeight=-2147483648\nWindowState=x1F\nDClick=2147483648\n; comment\n[ Click ]\n RClick = '3' \n"
seed profile/skeleton "Trip" "FTrip9" "'a'" "[Main]\r\n\r\n[Click]\r\n\r\n[Color]\r\n\r\n[Trip]\r\n\r\n[Window]"
seed profile/odd_lines "Color" "Irowake" "\"" "[Main\nDFileName\n=x\n[Main]\nDFileName=first\nDFileName=second\n[Color]]\nIrowake==1\r\rlonely\r"

# A saved set's List.TXT, then the download list.
LIST="001,,[新作] 作品名 第01話 (1280x720).avi,AbCdEfGhIj,123.456.789,$H,20050101120000.TXT,1\r
002,,作品名 第02話.mp4,,234.567.890,$H1,20050101120000.TXT,1\r
003,,ｱｲｳｴｵ.zip,,1.024,${H2}0123456789abcdef,20050101120000.TXT,2\r
"
DL="作品名 第01話,,0,0,$H,1\r\n作品名 第,AbCdEfGhIj,100,0,,1\r\n"
seed lists/set "$LIST" "$DL"
seed lists/no_final_break "$LIST" "作品名 第01話,,0,0,$H2,1"
seed lists/odd_fields "\n001\n001,,a.avi\n001,,a.avi,b,1,$H,c.TXT,1,x,y,z,w\nabc,,b.avi,,1,$H1,d.TXT,1\r\r\n" "$H\n\n,,,,\r\n"
seed lists/empty_download "$LIST" ""

# Word rules, then the casting-net boxes: line, title, prefix, first, last,
# suffix, min size, max size, trip.
seed words_net/series "名前 投稿日 ID" "12 名前：名無し 投稿日：2005/01/01 ID:abc" "[アニメ] 作品名" "第" "1" "12" "話" "0" "734003200" "AbCdEfGhIj"
seed words_net/exclusions "avi -mp4 -ｻﾝﾌﾟﾙ" "作品名 第01話.avi" "作品名" "" "001" "013" "" "1,000" "" ""
seed words_net/bad_numbers "  x" "x" "a,b" "前" "１" "2147483647" "後" "abc" "-1" "◆AbCdEfGhI"
seed words_net/wide_range "ID" "ID" "t" "" "0" "99999" "" "0" "0" ""
seed words_net/big_range "" "" "t" "" "2147483640" "2147483647" "" "" "" ""

# Anchor lines, one a line.
seed anchors/kinds ">>12\n>12 乙\n＞＞１２\n≫＞１2\n>>>12\n>>123\n>>12３\n>>2147483648\n>>012\n>>0\n"
seed anchors/ranges ">>12-15\n>>12－15\n>>12―15\n＞＞１２～１５\n>>15-12\n>>1-1000\n>>1-1001\n>>12-\n>>12-015\n"
seed anchors/lists ">>12,14,16\n>>12, 14\n>>12,  14\n>>12，14、16\n>>12-14,20-21\n>>1,000円\n1,000円 >>12\nthx >>12 and >>14\n>>12>>13\n"
seed anchors/bytes "ウイルス>>7 ＼>>8 ー>>9\n"
raw anchors/bytes $'\x81>12\n\x82\x81\x84''12\n>>12\x82\n>\x82\n\x82\x81\x81\x84''5'

# The answers of rows: post number, hash, header rule, warning words, capture.
WORDS='捏造 破損 警告 注意 地雷 途切れ ウイルス 偽 グロ'
WIDE="12 名前：a 投稿日：b ID:c\nx.avi 1 $H\n30 名前：a 投稿日：b ID:c\n＞＞１２ 偽\n31 名前：a 投稿日：b ID:c\n>>10-13\n32 名前：a 投稿日：b ID:c\n1,000円 >>12 ウイルス\n33 名前：a 投稿日：b ID:c\n>>123 捏造\n34 名前：a 投稿日：b ID:c\n>>32, 31\n"
seed answers/wide "12" "$H" "$RULE" "$WORDS" "$WIDE"
seed answers/thread "002" "$H1" "$RULE" "$WORDS" "$THREAD"
seed answers/plain_quirks "1" "$H" "$RULE" "偽  ウイルス" "1 名前：a 投稿日：b ID:c\nx.avi 1 $H\n2 名前：a 投稿日：b ID:c\n>>2,>>1 偽\n3 名前：a 投稿日：b ID:c\n>>10 >>1\n4 名前：a 投稿日：b ID:c\n$H\n>>3 ウイルス\n1 名前：a 投稿日：b ID:c\n>>4\n5 名前：ウイルス 投稿日：b ID:c\n>>4\n"
seed answers/before_and_zero "0" "$H" "$RULE" "注意" "$H 注意\n\n\n7 名前：a 投稿日：b ID:c\n$H\n0 名前：a 投稿日：b ID:c\n>>0 注意\n"
