#pragma once
// A whole file written in one go through the safe file writer
// (export/file_writer.h).

#include <initializer_list>

#include "export/file_writer.h"
#include "text/text.h"

// `path` is a Text as the file dialog keeps it; an empty path fails without
// touching the disk.
WriteResult WriteBytesToFile(const Text& path, std::initializer_list<const Bytes*> data, WaitPolicy policy = {});
