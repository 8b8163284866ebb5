/*
 * Carries the lines made in the buffer to where they go: standard output, a file written through
 * SafeFileWriter, or a ListComparer when --verify set one. Write and Flush both drain the bytes
 * already made first, then pass them through Convert when a converter exists, or straight to Send.
 * The first nonzero errno is kept in error_, and every later Write, Flush or Finish returns it
 * without writing more. Finish comes last: it flushes, converts any cut character, then ends the
 * comparison or commits the file.
 */
#include "cli/output.h"

#include <cerrno>
#include <cstring>

#include "cli/engine/list_check.h"
#include "cli/locale_text.h"
#include "cli/messages.h"
#include "cli/system.h"
#include "cli/translation.h"
#include "text/cp936.h"

Output::Output(std::optional<std::string> path, std::string shownName, bool ownerOnly)
    : path_(std::move(path)), shownName_(std::move(shownName)), ownerOnly_(ownerOnly) {}

void Output::ConvertTo(const std::string& characterSet) {
    converter_ = std::make_unique<Utf8Converter>(characterSet);
    // A converter that cannot be made leaves converter_ empty, so the UTF-8 is then sent
    // unchanged.
    if (!converter_->Valid()) converter_.reset();
}

Output::~Output() = default;

int Output::Open() {
    // Standard output needs no opening, so 0 means success here.
    if (!path_) return 0;
    // The whole result is kept so that Describe can later tell a socket, a lost old file or a
    // leftover file apart.
    fileFailure_ = file_.Open(*path_, ownerOnly_);
    return fileFailure_.error;
}

bool Output::IsTerminal() const { return path_ ? file_.IsTerminal() : ::IsTerminal(1); }

std::string Output::Where() const { return path_ ? Quoted(shownName_) : std::string(_("standard output")); }

std::string Output::Describe(int error) const {
    const std::string reason = fileFailure_.target == TargetKind::Socket
                                   ? _("it is a socket, which cannot be written as a file")
                                   : Reason(error);
    std::string message = Format(_("cannot write %s: %s"), Where().c_str(), reason.c_str());
    if (!fileFailure_.oldFileIntact) message += _("; it was being written in place, so its old content is gone");
    if (!fileFailure_.leftover.empty()) {
        message += Format(_("; the unfinished file %s could not be removed (%s): delete it yourself"),
                          Quoted(ArgumentToUtf8(fileFailure_.leftover).value_or(fileFailure_.leftover)).c_str(),
                          Reason(fileFailure_.leftoverError).c_str());
    }
    return message;
}

int Output::Send(std::string_view bytes) {
    // With a comparer set, nothing reaches the file or standard output.
    if (comparer_) return comparer_->Take(bytes);
    if (!path_) return WriteAll(1, bytes);
    fileFailure_ = file_.Write(bytes);
    return fileFailure_.error;
}

// For a terminal's character set: what it cannot show becomes "?", since the
// lines are only being read there. A character that a flush cut in two (a
// line longer than the buffer) waits for the rest of its bytes.
int Output::Convert(std::string_view utf8) {
    if (!pending_.empty()) {
        // The bytes at the front of this chunk that continue the pending character are joined to
        // it.
        const std::size_t rest = Utf8ContinuationBytes(utf8);
        pending_.append(utf8.substr(0, rest));
        utf8.remove_prefix(rest);
        if (utf8.empty()) return 0;  // more of it may come yet
        if (const int error = ConvertPending()) return error;
    }
    // A character cut at the end of this chunk is left in pending_ for the next call.
    if (const int error = converter_->Convert(utf8, converted_, &pending_)) return error;
    return Send(converted_);
}

// The cut character, whole now or never to be.
int Output::ConvertPending() {
    if (pending_.empty()) return 0;
    // Clearing after the move makes pending_ surely empty, even if the conversion below fails.
    const std::string character = std::move(pending_);
    pending_.clear();
    if (const int error = converter_->Convert(character, converted_)) return error;
    return Send(converted_);
}

int Output::Flush() {
    const std::string_view bytes = TakeMade();
    // After an error nothing more is written, and the same error is returned.
    if (error_ || bytes.empty()) return error_;
    error_ = converter_ ? Convert(bytes) : Send(bytes);
    return error_;
}

int Output::Write(std::string_view bytes) {
    // The bytes already made go out before these, so the order of the lines is kept.
    if (Flush() || bytes.empty()) return error_;
    error_ = converter_ ? Convert(bytes) : Send(bytes);
    return error_;
}

int Output::Finish() {
    if (Flush()) return error_;
    if ((error_ = ConvertPending())) return error_;
    // For --verify, End checks that the list read back ends where the bytes did; no file is
    // committed.
    if (comparer_) return error_ = comparer_->End();
    if (path_) {
        // The file takes its place only here, after every byte was written without error.
        fileFailure_ = file_.Commit();
        error_ = fileFailure_.error;
    }
    return error_;
}
