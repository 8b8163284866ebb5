#pragma once
// Where account-generator-cli's lines go: standard output, or a file that
// takes its place only when complete (export/file_writer.h), through one
// buffer that the lines are made in.
//
// The lines are made in code page 936, or in UTF-8 (for --encoding utf-8, and
// for a terminal whose locale has another character set, which the UTF-8 is
// then converted to as it is written). Errors are kept as errno values: the
// first one ends the writing.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/engine/line_buffer.h"
#include "cli/locale_text.h"
#include "export/file_writer.h"

class ListComparer;

class Output final : public LineBuffer {
public:
    // `path`: the file's name as the system stores it, and `shownName` the
    // same in UTF-8, for messages. `ownerOnly`: a file made new is readable
    // by its owner only (it holds passwords).
    Output(std::optional<std::string> path, std::string shownName, bool ownerOnly = false);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    int Open();
    // After Open: whether the bytes go to a terminal, whatever the name.
    bool IsTerminal() const;
    // From now on, the UTF-8 made is converted to `characterSet` as it is
    // written; a character cut by a flush is converted whole.
    void ConvertTo(const std::string& characterSet);
    // Instead of writing, the bytes are held against a list read back
    // (--verify); Finish then checks that it ends where they do.
    void CompareWith(ListComparer& comparer) { comparer_ = &comparer; }
    int Flush() override;
    int Write(std::string_view bytes) override;
    int Finish();  // flushes, then puts a file in its place
    // "standard output" or the file's name, for messages.
    std::string Where() const;
    // The message for a failure with errno `error`: where, why, and whether
    // the old content of a file written in place is gone.
    std::string Describe(int error) const;

private:
    int Send(std::string_view bytes);
    int Convert(std::string_view utf8);
    int ConvertPending();

    std::optional<std::string> path_;
    std::string shownName_;
    bool ownerOnly_;
    SafeFileWriter file_;
    std::unique_ptr<Utf8Converter> converter_;
    std::string converted_;
    std::string pending_;  // the start of a character that the last flush cut
    int error_ = 0;
    WriteResult fileFailure_;
    ListComparer* comparer_ = nullptr;
};
