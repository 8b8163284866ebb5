#pragma once
// The sentences that tell the user why an export failed, from what the writer
// found (export/file_writer.h): the step that failed and its true reason. A
// folder is said to be missing only when it is.

#include <string>

#include "export/file_writer.h"

// How long the window lets a pipe or a device take nothing before an export
// gives up on it.
inline constexpr int kStallSeconds = 10;

// "数据导出失败：…“path”…。\n" and the reason, in UTF-8; when the file was
// written in place and has lost its old content, the message says so too.
std::string DescribeWriteFailure(const std::string& path, const WriteResult& result);
