#pragma once
// The sentences that tell the user why an export failed, from what the writer
// found (export/file_writer.h): the step that failed and its true reason. A
// folder is said to be missing only when it is.

#include <string>

#include "export/file_writer.h"

// How long the window lets a pipe or a device take nothing before an export
// gives up on it.
inline constexpr int kStallSeconds = 10;

// What a failure is called, one row an errno value: the window's sentence,
// and the tool's words where the system has none of its own (Windows; the
// C library of Linux gives them in the user's language), in English to be
// translated. Either may be null.
struct FailureWords {
    int error;
    const char* window;
    const char* tool;
};
const FailureWords* WordsForFailure(int error);  // null for an error without a row

// "数据导出失败：…“path”…。\n" and the reason, in UTF-8; when the file was
// written in place and has lost its old content, the message says so too.
std::string DescribeWriteFailure(const std::string& path, const WriteResult& result);
