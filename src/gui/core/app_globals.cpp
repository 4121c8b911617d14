#include "gui/core/app_globals.h"

#include "platform/clock.h"

std::atomic<uint32_t> StatusRefreshTime{platform::GetTickCount() - 3600u};
