#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::base {

// Reads a file line by line by the text-file rule: LF ends a line, a CR just
// before it belongs to the line end, any other CR is dropped, 0x1A ends the
// file, lines have no length limit. Throws Error when the file cannot be
// opened or read. The file is closed by the destructor.
class TextFileReader {
public:
    explicit TextFileReader(const std::string& path);
    ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    // False at the end of the file; otherwise the next line, without its end.
    bool ReadLine(std::string& line);

private:
    bool Fill();

    std::string path_;
    int fd_ = -1;
    std::vector<char> buf_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
};

// Applies the text-file rule to bytes already in memory.
std::vector<std::string> SplitTextFileLines(std::string_view bytes);

// The text-file rule's treatment of one raw line (between LFs): drops every
// CR and the trailing CR of the line end.
std::string CleanTextFileLine(std::string_view raw);

// Reads a whole file into memory. Throws Error when it cannot.
std::string ReadWholeFile(const std::string& path);

}  // namespace tavorin::base
