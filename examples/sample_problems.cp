UTF-8
// Direct mates with their keys, from the problem set of the project's benchmarks.
// `make solve` solves them; a regression run compares the keys found with the answers.

1 #2 AllSolutions
{
	Description: Mate in two (pt30)
	FEN: 5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2
	Answer: Nb5-d6
}

2 #2 AllSolutions
{
	Description: Mate in two (pt46)
	FEN: 2Q1b2K/2p3B1/1R6/4N1pp/2rk4/1pNp2P1/2pp2P1/8
	Answer: Qc8-e6
}

3 #2 AllSolutions
{
	Description: Mate in two (ch01)
	FEN: 1Q4n1/1K5B/1B2Pp2/1N3r2/2P1kN1p/1P1pPn2/3bpPP1/3Rq3
	Answer: Nf4-d3
}

4 #3 AllSolutions
{
	Description: Mate in three (iv01)
	FEN: 8/5B2/8/5P2/6p1/1pPRB1p1/1K2p1pp/4kbN1
	Answer: Rd3-d4
}

5 #3 AllSolutions
{
	Description: Mate in three (pt16)
	FEN: 5Q2/8/2P1pP2/4k3/4P3/8/4N3/R3K2R
	Answer: Qf8-e7
}
