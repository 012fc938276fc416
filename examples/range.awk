# Run: quib -f range.awk session.txt
# Prints each block from a line that begins with "start" through the
# next line that begins with "stop", with its line number. Once the
# start pattern /^start/ has been read, a slash is division again, so
# the end test is written with ~. The range reads the line after "stop"
# itself, and does not test that line again.
/^start/, $0 ~ /^stop/ { printf "%2d  %s\n", NR, $0 }
