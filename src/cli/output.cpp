#include "cli/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/locale_text.h"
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
    if (const int error = ConvertUtf8Lossy(converter_, utf8, converted_)) return error;
    return Send(converted_);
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
