# Run: quib -f total.awk items.txt
# Adds up the second column and prints the count, the total and the
# average. OFMT decides how print writes numbers; it starts as "%f".
BEGIN { OFMT = "%.2f" }
{ sum += $2 }
END {
    print "items", NR
    print "total", sum
    print "average", sum / NR
}
