#pragma once
// File helpers used across the program: sizes and existence, whole-file reading, backups
// of files about to be replaced, renames with retries, the autosave files and the
// temporary problem files handed to a second instance. They report failure by their
// result and never throw (except for exhausted memory).
#include <cstdint>
#include <string>
#include <vector>

// Size in bytes; -1 when the file cannot be opened or its size read (directories too).
int64_t GetFileSizeByName(const std::wstring& wsPath);
// The path exists and is not a directory.
bool FileExists(const std::wstring& wsPath);
// Whether the path is an existing directory; the first answer for a path is kept for the
// rest of the run.
bool DirectoryExistsCached(const std::wstring& wsPath);
// False when a file of that name exists; otherwise creates an empty file and returns
// whether that worked.
bool CreateEmptyFileIfAbsent(const std::string& sPath);
// Total physical memory reported by the system.
uint64_t GetPhysicalMemoryBytes();

// Reads the whole file into the buffer (its size becomes the file's size). False when the
// size cannot be read, is 0, or the file cannot be read whole.
bool ReadWholeFile(const std::wstring& wsPath, std::vector<char>& buffer);

// Moves a file to path + ".BAK", or to path + ".BAK" + 1, 2, ... when that name is taken.
// With bDeleteOldBackup the plain ".BAK" file is deleted first. Nothing happens (true)
// when there is no file at the path; false when the move failed.
bool MoveFileToBackup(const std::string& sPath, bool bDeleteOldBackup);
// The same with the plain ".BAK" file always deleted first; the numbered names are used
// only when it could not be deleted.
bool MoveFileToBackupW(const std::wstring& wsPath);
// The same backup names for a copy: the file itself stays where it is (for files that
// are then replaced atomically, so that a failed write leaves the old file in place).
bool CopyFileToBackupW(const std::wstring& wsPath);
// Renames "RegressionTest.log" of the start directory to "RegressionTest.log.BAK"
// (four attempts, waiting 0, 100 and 200 ms between them).
void RotateRegressionLog();
// Renames old to new (replacing new); after failure i (from 0) waits i x 100 ms and tries
// again, at most nRetries times. 0 on success, otherwise the system's error number.
int RenameFileWithRetry(const std::wstring& wsOldPath, const std::wstring& wsNewPath, int nRetries);
// Widens every byte of the file at wsPath to a little-endian 16-bit value. The original
// bytes are kept at wsSourcePath (an older file there is first moved to its backup). On
// any failure the original file is put back at wsPath and the result is false.
bool ConvertByteFileToWordFile(const std::wstring& wsPath, const std::wstring& wsSourcePath);

// Writes a problem text to the first free "tmp/<name><n>.cp" (".cpx" when extended) of the
// start directory, as "UTF-8\n\n" followed by the text in UTF-8 (no text: an empty file),
// and sets sName to the file's path. False when the file cannot be written.
bool WriteTempProblemFile(std::string& sName, const std::wstring* pwsText, bool bExtended);

// The files of the autosave of the temporary register, in "SavedTmpRegisterData".
std::wstring GetAutoSavePendingPath();
std::wstring GetAutoSaveRegisterPath();
std::wstring GetAutoSaveProblemPath();
// Moves the autosaved register file to its ".BAK" (replacing an older one). With
// bOnlyIfOwn, only when the autosave's ini names the running process as its owner.
void BackupAutoSaveRegisterFile(bool bOnlyIfOwn);
// Full path of the main program file of a process; empty when it cannot be read.
std::wstring GetProcessFileName(uint32_t nProcessId);
