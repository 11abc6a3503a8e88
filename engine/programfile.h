// A program file opened for reading: an input stream over a C file that tells a read
// error from the end of the file, which a file stream takes for the same thing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace Vesk {

class ProgramFile : public std::istream {
public:
    // Opens `name` for reading; a directory is not opened.
    explicit ProgramFile(const std::string &name);
    // Reads from a stream already open (standard input, say), which stays open.
    explicit ProgramFile(std::FILE *stream);
    ~ProgramFile() override;
    ProgramFile(const ProgramFile &) = delete;
    ProgramFile &operator=(const ProgramFile &) = delete;

    bool isOpen() const { return buffer_.file != nullptr; }
    // The size of a regular file when it was opened (0 for other files): what the
    // reader may make room for at once.
    std::uintmax_t sizeHint() const { return sizeHint_; }
    // Why reading stopped before the end of the file (the stream is then bad), or
    // empty while every read succeeded.
    const std::string &readError() const { return buffer_.error; }

    // The next line, without its line feed, into `line`, found in the buffer rather
    // than through getline (a program of short lines spends much of its loading
    // there). Every byte taken, line feed included, is counted off `budget`; a line
    // longer than the budget is abandoned once the budget is passed (OverBound). A
    // read error makes the stream bad and ends the reading (End).
    enum class LineRead { Line, End, OverBound };
    LineRead readLine(std::string &line, std::size_t &budget);

private:
    struct Buffer : std::streambuf {
        std::FILE *file = nullptr;
        bool owned = true;
        std::string error;
        // On the heap: an include nests a file inside a file, each on the stack.
        std::unique_ptr<char[]> data{new char[kSize]};
        static constexpr std::size_t kSize = 65536;
        int_type underflow() override;
        using std::streambuf::egptr;
        using std::streambuf::gbump;
        using std::streambuf::gptr;
    };
    Buffer buffer_;
    std::uintmax_t sizeHint_ = 0;
};

// The reason a stream's reading failed: the file's own when it is a ProgramFile.
std::string readErrorOf(const std::istream &stream);

} // namespace Vesk
