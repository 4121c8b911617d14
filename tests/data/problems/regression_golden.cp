UTF-8
// The regression test's own checks: empty answers, a selfmate it does not solve, main
// variants replayed right and wrong, and the mirrored pass of each.

// An empty answer is "no solution": ok when no key is found ...
1 #1
{
	FEN: 7k/8/8/8/8/8/8/K7
	Answer:
}
// ... and a failure when one is.
2 #1
{
	FEN: 6k1/8/6K1/8/8/8/8/R7
	Answer:
}
3 s#2
{
	FEN: 6k1/8/6K1/8/8/8/8/R7
	Answer: Ra1-a8
}
4 #2 AllSolutions GUICHECK
//!VARIANTS
//!{Main variant} Kc6-b6 Ka8-b8 Rh1-h8x
//!ENDVARIANTS
{
	FEN: k7/8/2K5/8/8/8/8/7R
	Answer: Kc6-c7, Kc6-b6
}
5 #2 AllSolutions GUICHECK NoMirror
//!VARIANTS
//!{Main variant} Kc6-b6 Ka8-b8 Rh1-h7
//!ENDVARIANTS
{
	FEN: k7/8/2K5/8/8/8/8/7R
	Answer: Kc6-c7, Kc6-b6
}
