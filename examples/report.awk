# Run: quib -f report.awk hours.txt
# A pay report: a heading, one line per person (name, hours, rate),
# and a total. printf writes no separators of its own.
BEGIN {
    printf "%-8s %5s %8s\n", "name", "hours", "pay"
    printf "%-8s %5s %8s\n", "----", "-----", "---"
}
{
    pay = $2 * $3
    total += pay
    printf "%-8s %5d %8.2f\n", $1, $2, pay
}
END {
    printf "%-8s %5s %8.2f\n", "total", "", total
}
