#include "gui/core/app_globals.h"

#include "platform/clock.h"
#include "platform/system_info.h"

std::atomic<uint32_t> DefaultThreadCount{platform::GetPhysicalCoreCount()};
std::atomic<uint32_t> StatusRefreshTime{platform::GetTickCount() - 3600u};
std::atomic<TChessboard*> ShownBoard{nullptr};
std::map<int32_t, CMoveRecordVector> MoveRecordMap;
