#include "cli/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/cp936.h"

Output::Output(std::optional<std::string> path, std::string shownName, std::optional<std::string> convertTo)
    : path_(std::move(path)),
      shownName_(std::move(shownName)),
      buffer_(new char[kBufferBytes]),
      at_(buffer_.get()),
      end_(buffer_.get() + kBufferBytes) {
    if (convertTo) {
        converter_ = iconv_open((*convertTo + "//TRANSLIT").c_str(), "UTF-8");
        if (converter_ == reinterpret_cast<iconv_t>(-1)) converter_ = iconv_open(convertTo->c_str(), "UTF-8");
    }
}

Output::~Output() {
    if (converter_ != reinterpret_cast<iconv_t>(-1)) iconv_close(converter_);
}

int Output::Open() {
    if (!path_) return 0;
    fileFailure_ = file_.Open(*path_);
    return fileFailure_.error;
}

std::string Output::Where() const {
    return path_ ? "'" + ShowableInMessages(shownName_) + "'" : std::string("standard output");
}

std::string Output::Describe(int error) const {
    std::string message = "cannot write " + Where() + ": ";
    message += fileFailure_.target == TargetKind::Socket ? "it is a socket, which cannot be written as a file"
                                                         : strerrordesc_np(error);
    if (!fileFailure_.oldFileIntact) message += "; it was being written in place, so its old content is gone";
    return message;
}

int Output::Send(std::string_view bytes) {
    if (!path_) return WriteAll(STDOUT_FILENO, bytes);
    fileFailure_ = file_.Write(bytes);
    return fileFailure_.error;
}

// For a terminal's character set: what it cannot show becomes "?", since the
// lines are only being read there.
int Output::Convert(std::string_view utf8) {
    converted_.resize(utf8.size() * 4 + 16);
    char* in = const_cast<char*>(utf8.data());
    std::size_t left = utf8.size();
    char* out = converted_.data();
    std::size_t room = converted_.size();
    while (left > 0) {
        if (iconv(converter_, &in, &left, &out, &room) != static_cast<std::size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) return errno;
        // Step over the character that has no place in the set.
        std::size_t length = 1;
        while (length < left && (static_cast<unsigned char>(in[length]) & 0xC0) == 0x80) ++length;
        in += length;
        left -= length;
        *out++ = '?';
        --room;
    }
    return Send(std::string_view(converted_.data(), converted_.size() - room));
}

int Output::Flush() {
    const std::string_view bytes(buffer_.get(), static_cast<std::size_t>(at_ - buffer_.get()));
    at_ = buffer_.get();
    if (error_ || bytes.empty()) return error_;
    error_ = converter_ != reinterpret_cast<iconv_t>(-1) ? Convert(bytes) : Send(bytes);
    return error_;
}

int Output::Write(std::string_view bytes) {
    if (Flush() || bytes.empty()) return error_;
    error_ = converter_ != reinterpret_cast<iconv_t>(-1) ? Convert(bytes) : Send(bytes);
    return error_;
}

int Output::Finish() {
    if (Flush()) return error_;
    if (path_) {
        fileFailure_ = file_.Commit();
        error_ = fileFailure_.error;
    }
    return error_;
}
