UTF-8
/* Every option, block and section the reader knows. */
//!default #3 AllSolutions
// an ordinary comment

1 #2 NoMirror StopOnDual GUICHECK 3 THREADS 4^2 Requires QR ONLYIFAVAIL q AllSolutionsRequires RB
//#TAGS
//#castling
//#Kowalski, Jan
//!VARIANTS
//!{Main variant} Qd1-d7+[the key] Ke8-f8 Qd7-f7x
//!{try} Qd1-h5
//!ENDVARIANTS
//@SortIndications: ~1.Qd1-d7+, 2.Nf7*, e1>g1
{
	Description:   Zażółć gęślą jaźń  
	FEN: 4k3/8/8/8/8/8/8/3QK2R
	Answer:  Qd1-d7,  0-0, Qd1:d8
}

2 s#3 MirrorOnly StopOn3Sol StopOn4Sol UseMainVariantAsSortIndications GUICHECKBESTDEFENCE SAFEMODE RequiresSyzygy AllSolutionsRequiresSyzygy UsePredefinedSettings HybridBruteForce BruteForce NoGlobReg GLOBREGMB 512 SCHEDULERLEVELS 3 LICHESSLEVELS 2 StopRelaxHeuristicsOnFirstSolution SH_FINDFORCEDMATE OFF SH_DONTLETFIGUREUNBLOCK(e4, f5)
{
	D: white and black lists
	White: Kc1, Wa2, Sb3, e2
	Black: Kh8, Ga7
	SWM: e2-e4, Kc1-d1
}

3 #3
{
	White: Ke1
	Black:
}

4
//#TAGS
//#game
{
	FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR
	Moves: e2-e4 e7-e5 Ng1-f3 Nb8-c6 Bf1-c4 Ng8-f6 0-0
	EXPECTEDSORTWHITEMOVESONLY: d2-d4
}
// trailing comment
//# trailing special line
