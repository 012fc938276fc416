// The program text as the scanner sees it: a window of the program source
// read in blocks into a buffer that grows with the longest match, with the
// position of the match being scanned. Lines ending in CR LF read as LF.
#pragma once
#include <string_view>

namespace quib {

/// Starts a match at the current position: bytes from here on are kept in
/// the buffer until the match is taken.
void begin_match();
/// Byte `offset` of the current match, or -1 when the program text ends
/// first. Refills the buffer as needed, growing it when the match fills it.
int match_byte(int offset);
/// The first `length` bytes of the current match, which must have been
/// seen by match_byte; the position moves past them. The view lasts until
/// the buffer is next refilled.
std::string_view take_match(int length);

/// The next byte after the current position, or -1 at the end of the text;
/// such bytes belong to no match, so a literal of any length fits.
int read_character();
/// Puts back the byte read_character returned last.
void push_back();

/// Forgets all buffered text so that the next match reads the program
/// source afresh from where it stands (for tests).
void reset_program_text();

}  // namespace quib
