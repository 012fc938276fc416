# Run: quib -f range.awk session.txt
# Prints each block from a line that begins with "start" through the
# next line that begins with "stop", with its line number. After the
# comma of a range a slash is division, so the end test is written
# with ~. The line after "stop" is read by the range itself and is not
# tested by it again.
/^start/, $0 ~ /^stop/ { printf "%2d  %s\n", NR, $0 }
