UTF-8
12 #2 AllSolutions THREADS 2
//#TAGS
//#model mate
//!VARIANTS
//!{Main variant} Qb6-b7 Ka8-b7
//!ENDVARIANTS
//@SortIndications: 1.Qb7+
{
  D: A small one
  W: Ka6, Qb6
  B: Ka8
  A: Qb6-b7, Qb6:a7
}
5
{ FEN: 4k3/8/8/8/8/8/4P3/4K3
 Moves: e2-e4 Ke8-d7
}
