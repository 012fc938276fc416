// A private temporary file that no end of the run can leave behind.
#pragma once

namespace quib {

/// Creates the file `name` for reading and writing by its owner only;
/// never opens an existing file or follows a link, and the descriptor is
/// not passed on to the commands that `system` starts. The descriptor, or -1
/// with errno set (EEXIST when the name is taken).
int create_private_file(const char* name);

/// Lets go of the name of a file this run holds open, so that the file
/// ends with the descriptor however the run ends (a kill, a crash, a
/// limit); the descriptor stays usable. Where an open file cannot be
/// deleted (Windows), the file is created to vanish when it is closed, and
/// this only reports that. False when the name stays in place and is still
/// to be removed.
bool release_file_name(const char* name);

}  // namespace quib
