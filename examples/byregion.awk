# Run: quib -f byregion.awk orders.txt
# Files every order under its region: the line "north widget 3" goes to
# north.txt as "widget 3". Redirected output is always appended, so
# remove the files before a second run.
{ printf "%s %s\n", $2, $3 > $1 ".txt" }
END { printf "%d orders filed\n", NR }
