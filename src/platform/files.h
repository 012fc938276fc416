// Opening the files the interpreter reads: the data files and the program
// file. Each is read in blocks straight from its descriptor, as bytes: the
// readers handle line ends and the end-of-text mark themselves
// (platform/text_input.h).
#pragma once

namespace quib {

/// Opens `path` for reading. The descriptor is not passed on to the
/// commands that `system` starts. -1 when the file cannot be opened, and
/// for a directory, which is no file to read (POSIX opens one; Windows
/// does not).
int open_for_reading(const char* path);

}  // namespace quib
