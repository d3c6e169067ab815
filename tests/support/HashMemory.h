#pragma once
// Result lines and a temporary home for the hash memory's tests.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "memory/HashMemory.h"
#include "support/TempDir.h"

namespace tavorin::testing {

const std::string kH1 = "0123456789abcdef0123456789abcdef";
const std::string kH2 = "FEDCBA9876543210FEDCBA9876543210";
const std::string kH3 = "00112233445566778899aabbccddeeff";
const std::string kH4 = "ffeeddccbbaa99887766554433221100";
const std::string kShare = "0123456789abcdef0123456789abcdef0123456789";

// Captures of three days, oldest first.
const std::string kDay1 = "20260101120000.TXT";
const std::string kDay2 = "20260102120000.TXT";
const std::string kDay3 = "20260103120000.TXT";

// "post,comment,name,trip,size,hash,capture,kind"
inline std::string ResultLine(const std::string& name, const std::string& hash,
                              const std::string& capture, const std::string& trip = "",
                              const std::string& size = "700", const std::string& kind = "1")
{
    return "001,," + name + "," + trip + "," + size + "," + hash + "," + capture + "," + kind;
}

// The label texts in CP932.
inline std::string Fetched(const char* mmdd)
{
    return std::string("\x8e\xe6\x93\xbe\x8d\xcf ") + mmdd;
}
inline std::string Alias(int n) { return "\x95\xca\x96\xbc" + std::to_string(n); }
inline std::string Seen(int n) { return "\x8a\xf9\x8f\x6f" + std::to_string(n); }

inline std::vector<std::string> Texts(const std::vector<memory::MemoryLabel>& labels)
{
    std::vector<std::string> texts;
    for (const memory::MemoryLabel& l : labels) texts.push_back(l.text);
    return texts;
}

// Every row a search gives, fetched a few at a time.
inline std::vector<memory::HistoryRow> SearchAll(memory::HashMemory& memory,
                                                 const std::string& text)
{
    std::vector<memory::HistoryRow> rows;
    memory::HistoryQuery q = memory.Search(text);
    while (!q.Done()) {
        for (memory::HistoryRow& r : q.Next(2)) rows.push_back(std::move(r));
    }
    return rows;
}

// The local time of a wall-clock moment, for appends at a chosen date.
inline std::time_t LocalTime(int y, int mo, int d, int h, int mi)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace tavorin::testing
