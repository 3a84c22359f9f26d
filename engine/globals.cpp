// The engine library's shared globals, defined once.
#include "engine/velmor.h"

ParamBlock* PB = nullptr;
int enginestatus = ENGSTAT_NONE;
char xerror[256];

EngineHooks engine_hooks = {nullptr, nullptr};
SearchCalls search_calls = {nullptr, nullptr, nullptr};
