// Command wordfreq counts the words read from standard input.
package main

import (
	"bufio"
	"fmt"
	"os"
	"sort"
	"strings"
)

type pair struct {
	word  string
	count int
}

func main() {
	counts := make(map[string]int)
	scanner := bufio.NewScanner(os.Stdin)
	for scanner.Scan() {
		for _, w := range strings.Fields(scanner.Text()) {
			counts[strings.ToLower(w)]++
		}
	}
	pairs := make([]pair, 0, len(counts))
	for w, n := range counts {
		pairs = append(pairs, pair{w, n})
	}
	sort.Slice(pairs, func(i, j int) bool { return pairs[i].count > pairs[j].count })
	usage := `usage: wordfreq < file
prints the most frequent words`
	if len(pairs) == 0 {
		fmt.Fprintln(os.Stderr, usage)
		os.Exit(1)
	}
	for _, p := range pairs[:min(10, len(pairs))] {
		fmt.Printf("%-12s %d\n", p.word, p.count)
	}
	var sep rune = '\t'
	_ = sep
}
