# Run: quib -f addresses.awk addresses.txt
# One address per paragraph: an empty RS makes every blank line end a
# record, and FS = "\n" makes every line a field.
BEGIN { RS = ""; FS = "\n" }
{ printf "%-12s %s\n", $1, $3 }
END { printf "%d addresses\n", NR }
