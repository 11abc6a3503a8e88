// A program file opened for reading: an input stream over a C file that tells a read
// error from the end of the file, which a file stream takes for the same thing.
#pragma once

#include <cstdio>
#include <istream>
#include <streambuf>
#include <string>

namespace Vesk {

class ProgramFile : public std::istream {
public:
    // Opens `name` for reading; a directory is not opened.
    explicit ProgramFile(const std::string &name);
    ~ProgramFile() override;
    ProgramFile(const ProgramFile &) = delete;
    ProgramFile &operator=(const ProgramFile &) = delete;

    bool isOpen() const { return buffer_.file != nullptr; }
    // Why reading stopped before the end of the file (the stream is then bad), or
    // empty while every read succeeded.
    const std::string &readError() const { return buffer_.error; }

private:
    struct Buffer : std::streambuf {
        std::FILE *file = nullptr;
        std::string error;
        char data[65536];
        int_type underflow() override;
    };
    Buffer buffer_;
};

// The reason a stream's reading failed: the file's own when it is a ProgramFile.
std::string readErrorOf(const std::istream &stream);

} // namespace Vesk
