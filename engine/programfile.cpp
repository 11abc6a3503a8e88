// Program files read through the C library, whose error indicator keeps a failed read
// apart from the end of the file.
#include "programfile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace Vesk {

ProgramFile::ProgramFile(const std::string &name) : std::istream(nullptr) {
    std::error_code ec;
    if (!std::filesystem::is_directory(name, ec))
        buffer_.file = std::fopen(name.c_str(), "r");
    if (buffer_.file && std::filesystem::is_regular_file(name, ec)) {
        std::uintmax_t size = std::filesystem::file_size(name, ec);
        sizeHint_ = ec ? 0 : size;
    }
    if (buffer_.file)
        rdbuf(&buffer_);
    else
        setstate(std::ios_base::failbit);
}

ProgramFile::ProgramFile(std::FILE *stream) : std::istream(nullptr) {
    buffer_.file = stream;
    buffer_.owned = false;
    rdbuf(&buffer_);
}

ProgramFile::~ProgramFile() {
    if (buffer_.file && buffer_.owned)
        std::fclose(buffer_.file);
}

ProgramFile::Buffer::int_type ProgramFile::Buffer::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    errno = 0;
    std::size_t got = std::fread(data.get(), 1, kSize, file);
    if (got == 0) {
        if (std::ferror(file)) {
            error = std::strerror(errno ? errno : EIO);
            // An input operation that meets an exception marks its stream bad: that is
            // how the reader learns that this end is not the end of the file.
            throw std::ios_base::failure(error);
        }
        return traits_type::eof();
    }
    setg(data.get(), data.get(), data.get() + got);
    return traits_type::to_int_type(*gptr());
}

ProgramFile::LineRead ProgramFile::readLine(std::string &line, std::size_t &budget) {
    line.clear();
    // What reading through getline does: no file, no buffer to read (the stream goes
    // bad, which the loader reports); a stream at its end or failed reads nothing.
    if (!buffer_.file) {
        setstate(std::ios_base::badbit);
        return LineRead::End;
    }
    if (!good()) {
        setstate(std::ios_base::failbit);
        return LineRead::End;
    }
    bool taken = false; // a byte of this line
    try {
        for (;;) {
            if (buffer_.gptr() == buffer_.egptr() &&
                Buffer::traits_type::eq_int_type(buffer_.underflow(), Buffer::traits_type::eof())) {
                // As getline leaves a stream at its end.
                setstate(taken ? std::ios_base::eofbit
                               : std::ios_base::eofbit | std::ios_base::failbit);
                return taken ? LineRead::Line : LineRead::End;
            }
            const char *from = buffer_.gptr();
            const auto available = static_cast<std::size_t>(buffer_.egptr() - from);
            const void *feed = std::memchr(from, '\n', available);
            const std::size_t n =
                feed ? static_cast<std::size_t>(static_cast<const char *>(feed) - from) + 1
                     : available;
            if (n > budget) {
                budget = 0;
                return LineRead::OverBound;
            }
            budget -= n;
            line.append(from, feed ? n - 1 : n);
            buffer_.gbump(static_cast<int>(n));
            taken = true;
            if (feed)
                return LineRead::Line;
        }
    } catch (const std::ios_base::failure &) {
        setstate(std::ios_base::badbit); // as an input operation would
        return LineRead::End;
    }
}

std::string readErrorOf(const std::istream &stream) {
    if (const auto *file = dynamic_cast<const ProgramFile *>(&stream);
        file && !file->readError().empty())
        return file->readError();
    return std::strerror(EIO);
}

} // namespace Vesk
