# Run: quib -f group.awk sales.txt
# Totals and counts per region. A for-in loop visits the keys in the
# order in which they were first used.
{
    total[$1] += $2
    count[$1]++
}
END {
    printf "%-6s %6s %6s\n", "region", "orders", "amount"
    for (r in total)
        printf "%-6s %6d %6d\n", r, count[r], total[r]
}
