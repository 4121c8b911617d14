#include "engine_version.h"

const char* GetQuarnelVersion()
{
    return QUARNEL_VERSION;
}
