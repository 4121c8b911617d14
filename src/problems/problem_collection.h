#pragma once
// The open problem file: its problems by number, its path and what is needed to notice
// outside changes; the set of all tags; the upkeep of variants and tags across languages.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/move.h"
#include "platform/files.h"
#include "platform/sync.h"
#include "problems/sort_indications.h"
#include "problems/variant.h"

class TChessProblem;
struct TChessboard;

using TProblemMap = std::map<uint32_t, TChessProblem*>;

class TChessProblemFile {
public:
    TProblemMap m_mapProblems;       // owned
    std::wstring m_wsPath;
    uint64_t m_nLastWrite = 0;       // last-write time when last read or saved
    std::wstring m_wsDirectory;      // "." when the path has no separator
    std::wstring m_wsFileName;
    platform::CDirectoryWatch m_ChangeNotification;

    TChessProblemFile() = default;
    ~TChessProblemFile();
    TChessProblemFile(const TChessProblemFile&) = delete;
    TChessProblemFile& operator=(const TChessProblemFile&) = delete;

    // Deletes every problem and empties the map.
    void ClearProblems();
    // Sets the path and splits it into directory and file name.
    void SetProblemFilePath(const std::wstring& wsPath);
    // Watches the file's directory again and records the file's last-write time.
    void StartWatchingProblemFile();
    // Stops watching (the writer does so while it replaces the file).
    void StopWatchingProblemFile();
};

// Deletes the problems of a map and empties it.
void ClearProblemMap(TProblemMap& map);

// The open collection, the problem shown in the main window (null when none) and the
// tags of every problem of the collection.
extern TChessProblemFile ProblemFile;
extern TChessProblem* CurrentProblem;
extern std::set<std::wstring> AllTags;
// Taken by the reader around storing one problem and by the navigation commands.
extern platform::CriticalSection CollectionLock;
// The tag set of the saved editing state of the shown problem, kept in step by
// TranslateTags; null while the shell keeps none.
extern std::set<std::wstring>* EditStateTags;

// The variant named by the main-variant name of the current language, or null.
TVariant* FindMainVariant(TChessProblem& problem);
// Renames a main variant of another language to the main-variant name of nLanguageId.
void LocalizeMainVariantName(std::map<std::wstring, TVariant>& variants, int32_t nLanguageId);
// Replaces each theme tag of another language by its name in language a, in the problem,
// in AllTags and (with bEditState) in EditStateTags.
void TranslateTags(TChessProblem& problem, int32_t a, bool bEditState);
// TVariant::MirrorFiles on every variant; true only when none had to be cut.
bool MirrorAllVariants(std::map<std::wstring, TVariant>& variants);
// The comment of the move at index (shPliesAtRoot - shPliesRemainingPlusOne); empty when
// there is no such move.
void GetVariantMoveComment(const std::vector<TVariantMove>& moves, int32_t nPliesAtRoot,
                           int32_t nPliesRemainingPlusOne, std::wstring& wsOut);
// True when the two collections differ in their indications, in number, order or any field.
bool SortIndicationsDiffer(const TSortIndications& saved, const TSortIndications& current);

// How many leading moves of the variant agree with the moves played from the root to the
// shown position, continued by the redo list (taken from its last entry to its first).
uint16_t VariantMatchLength(const TChessboard& shown, const std::vector<TMove>& redo,
                            const TVariant& variant);
// The largest match over the problem's variants in name order and the first variant that
// reaches it (when ppVariant is given); 0 without variants.
uint16_t FindBestMatchingVariant(TChessProblem& problem, const TChessboard& shown,
                                 const std::vector<TMove>& redo, const TVariant** ppVariant);
uint16_t MainVariantMatchLength(TChessProblem& problem, const TChessboard& shown,
                                const std::vector<TMove>& redo);
bool IsShownPositionAtEndOfMainVariant(TChessProblem& problem);

// Variants grouped for display: per position of the played line the variants that leave
// it there, and the continuations of the rest by the text of their next move (emptied
// when fewer than two).
using TVariantsByPosition = std::map<const TChessboard*, std::vector<const TVariant*>>;
using TVariantsByMoveText = std::map<std::string, std::vector<const TVariant*>>;
void GroupVariantsForDisplay(TChessProblem& problem, const TChessboard& shown,
                             TVariantsByPosition& alternatives, TVariantsByPosition& variants,
                             TVariantsByMoveText& continuations);
