UTF-8


5 
{
	FEN: 4k3/8/8/8/8/8/4P3/4K3
   Moves:     e2-e4 Ke8-d7
}

12 #2 AllSolutions THREADS 2
//#TAGS
//#model mate
//!VARIANTS
//!{Main variant} Qb6-b7 Ka8-b7
//!ENDVARIANTS
//@SortIndications: 1.Qb7+
{
	Description: A small one
	FEN: k7/8/KQ6/8/8/8/8/8
	Answer:  Qb6-b7,  Qb6-a7
}
